// Label and DEF tables and the sorted symbol dump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace z8asm {

struct AssemblerContext;

struct SymbolTable {
    std::unordered_map<std::string, std::uint16_t> values;
};

struct DefineTable {
    std::unordered_map<std::string, std::string> texts;
};

// Returns a pointer to the label's value, or nullptr.
std::uint16_t* find_label(AssemblerContext& ctx, std::string_view name);
void define_label(AssemblerContext& ctx, const std::string& name, std::uint16_t value);
void add_define(AssemblerContext& ctx, const std::string& name, const std::string& text);
void dump_symbols(AssemblerContext& ctx);

}  // namespace z8asm
