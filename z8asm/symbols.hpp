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
// lookup costs the same with ten labels or a million. A big program's index lies outside the
// cache, so a slot holds the first sixteen bytes of its name and a 16-bit value of the owner's:
// most lookups read one slot and nothing else.
class NameIndex {
public:
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

    std::size_t find(std::string_view name) const;
    // The value stored with the name, or nullptr; valid until the next insert.
    std::uint16_t* find_value(std::string_view name);
    // The name must not be present yet; returns its index (0, 1, 2, ... in order of insertion).
    std::size_t insert(std::string_view name, std::uint16_t value = 0);
    std::string_view name(std::size_t index) const {
        const Entry& entry = entries_[index];
        return std::string_view(arena_).substr(entry.start, entry.length);
    }
    std::size_t size() const { return entries_.size(); }
    // The stored values by index.
    std::vector<std::uint16_t> values() const;

private:
    struct Entry {
        std::uint32_t start;
        std::uint32_t length;
    };
    struct Head {
        std::uint64_t low, high;  // the name's first sixteen bytes, zero beyond its end
        bool operator==(const Head& other) const { return low == other.low && high == other.high; }
    };
    struct Slot {
        Head head;
        std::uint32_t index_plus_one;  // 0 when free
        std::uint16_t short_length;    // the name's length, or SHORT_LENGTH_MAX for any longer
        std::uint16_t value;
    };
    static constexpr std::uint16_t SHORT_LENGTH_MAX = 0xFFFF;

    static Head head_of(std::string_view name);
    static std::uint64_t hash_of(std::string_view name, const Head& head);
    const Slot* find_slot(std::string_view name) const;
    void place(const Slot& slot, std::uint64_t hash);
    void grow();

    std::string arena_;
    std::vector<Entry> entries_;
    std::vector<Slot> slots_;
};

struct SymbolTable {
    NameIndex names;  // each label's value is the value stored with its name
};

struct DefineTable {
    NameIndex names;
    std::vector<std::string> texts;
    // Every operand of every instruction is looked up; most can be refused by their first byte.
    CharSet first_chars;
    bool has_empty_name = false;
};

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
