// Label and DEF tables and the sorted symbol dump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scanner.hpp"

namespace z8asm {

struct AssemblerContext;

// Case-sensitive names in one arena, found through an open-addressing index, so that a
// lookup costs the same with ten labels or a million.
class NameIndex {
public:
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

    std::size_t find(std::string_view name) const;
    // The name must not be present yet; returns its index (0, 1, 2, ... in order of insertion).
    std::size_t insert(std::string_view name);
    std::string_view name(std::size_t index) const;
    std::size_t size() const { return starts_.size(); }

private:
    void place(std::uint32_t index);
    void grow();

    std::string arena_;
    std::vector<std::uint32_t> starts_;  // name i runs from starts_[i] to the next start
    std::vector<std::uint32_t> slots_;   // index + 1 of the name hashed there, 0 when free
};

struct SymbolTable {
    NameIndex names;
    std::vector<std::uint16_t> values;
};

struct DefineTable {
    NameIndex names;
    std::vector<std::string> texts;
    // Every operand of every instruction is looked up; most can be refused by their first byte.
    CharSet first_chars;
    bool has_empty_name = false;
};

// False when no define can begin the operand; most operands show that by their first byte.
inline bool may_name_define(const DefineTable& table, std::string_view operand) {
    return table.has_empty_name || (!operand.empty() && table.first_chars.contains(operand[0]));
}

// A define found at the start of an operand, with the operand's rest from its first operator.
struct DefineMatch {
    const std::string* text = nullptr;
    std::string_view tail;
    bool tail_set = false;
};

// A pointer to the label's value, or nullptr; valid until the next label is defined.
std::uint16_t* find_label(AssemblerContext& ctx, std::string_view name);
// The label named by text up to its first of "!+-*/|&".
std::uint16_t* find_label_prefix(AssemblerContext& ctx, std::string_view text);
void define_label(AssemblerContext& ctx, std::string_view name, std::uint16_t value);

const std::string* find_define_exact(AssemblerContext& ctx, std::string_view name);
DefineMatch find_define(AssemblerContext& ctx, std::string_view operand);
void add_define(AssemblerContext& ctx, std::string_view name, std::string_view text);

// Over at most the first 14 characters, A-Z folded to a-z; 0 for names equal under that rule.
int compare_symbol_names(std::string_view a, std::string_view b);
void dump_symbols(AssemblerContext& ctx);

}  // namespace z8asm
