// Label and DEF tables and the sorted symbol dump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fatal.hpp"
#include "source.hpp"
#include "text.hpp"

namespace z8asm {

// Case-sensitive names in one arena, found through an open-addressing index, so that a
// lookup costs the same with ten labels or a million.
class NameIndex {
public:
    static constexpr std::size_t NOT_FOUND = static_cast<std::size_t>(-1);

    // hash is hash_text(name): a caller that inserts the name it did not find hashes it once.
    std::size_t find(std::string_view name, std::uint32_t hash) const;
    std::size_t find(std::string_view name) const { return find(name, hash_text(name)); }
    // The name must not be present yet; returns its index (0, 1, 2, ... in order of insertion).
    std::size_t insert(std::string_view name, std::uint32_t hash);
    std::size_t insert(std::string_view name) { return insert(name, hash_text(name)); }
    std::string_view name(std::size_t index) const;
    std::size_t size() const { return starts_.size(); }

private:
    void place(std::uint64_t slot);
    void grow();

    std::string arena_;
    std::vector<std::uint32_t> starts_;  // name i runs from starts_[i] to the next start
    // The hash of the name in the high half and its index + 1 in the low one, 0 when free: a
    // probe passes over other names without reading them, and growing reads no name at all.
    // The names lie far apart in a large table, and each one read was another cache miss.
    std::vector<std::uint64_t> slots_;
};

class SymbolTable {
public:
    // A pointer to the label's value, or nullptr; valid until the next label is defined.
    std::uint16_t* find(std::string_view name);
    const std::uint16_t* find(std::string_view name) const;
    // The label named by text up to its first of "!+-*/|&".
    const std::uint16_t* find_prefix(std::string_view text) const;
    // The label defined last, which an EQU without a label of its own sets; nullptr when none.
    std::uint16_t* last_defined();
    // Sets the label defined last to an EQU's value; false when there is none.
    bool equate_last(std::uint16_t value);
    // The label met again in pass 2, which meets them in the order pass 1 defined them: found
    // at the next index, without a lookup (a million labels are a million cache misses). Its
    // index, or NOT_FOUND.
    std::size_t revisit(std::string_view name);
    // Whether an EQU set the label (its value is then no address).
    bool equated(std::size_t index) const { return index < equated_.size() && equated_[index]; }
    // A name defined twice is an error with a note at the first definition, when the table
    // knows the line being read (the source reader's, which the driver hands it). A constant
    // (EQU, SET, -D) is a name that stands for no address: the symbol file, which names
    // addresses for the monitor, leaves it out.
    void define(std::string_view name, std::uint16_t value, bool constant = false);
    bool constant(std::size_t index) const {
        return index < constants_.size() && constants_[index];
    }
    void read_sites_from(const Line* line) { where_ = line; }

    // A value wider than a word, outside -32768 to 65535 (the Zilog syntax's EQU, SET and -D
    // keep one): the label's value is its low 16 bits, and the whole of it is kept beside.
    static bool is_wide(std::int64_t value) { return value < -32768 || value > 65535; }
    // The defined name's value as a whole: kept beside when wide, forgotten when not.
    void set_whole_value(std::string_view name, std::int64_t value);
    // The whole value of a name whose value is wide, or nullptr; most runs have none.
    const std::int64_t* wide_value(std::string_view name) const {
        return wide_.empty() ? nullptr : wide_value(names_.find(name));
    }
    const std::int64_t* wide_value(std::size_t index) const;

    std::size_t size() const { return names_.size(); }
    std::string_view name(std::size_t index) const { return names_.name(index); }

    // For the replay: lookups that found no label, and EQUs that changed a value a lookup had
    // already read (an EQU without a label of its own sets the label before it).
    std::size_t misses() const { return misses_; }
    std::size_t revisions() const { return revisions_; }
    std::uint16_t value(std::size_t index) const { return values_[index]; }

    // A seam for tests: called before the table grows, and may throw std::bad_alloc.
    std::function<void()> before_allocation;

private:
    NameIndex names_;
    std::vector<std::uint16_t> values_;
    std::vector<bool> equated_;
    std::unordered_map<std::size_t, std::int64_t> wide_;  // by index
    // Where each label was defined, by its index: the line (0 for none, -D), and the file (an
    // index into site_files_, the reader's kept paths) and column packed, 8 bytes a label.
    struct Site {
        std::uint32_t line;
        std::uint32_t file_and_column;
    };
    static constexpr int SITE_COLUMN_BITS = 12;
    static constexpr std::uint32_t SITE_COLUMN_LIMIT = (1u << SITE_COLUMN_BITS) - 1;
    std::vector<Site> sites_;
    std::vector<std::string_view> site_files_;
    const char* site_file_ = nullptr;  // the last line's file, site_files_[site_file_index_]
    std::uint32_t site_file_index_ = 0;
    const Line* where_ = nullptr;
    Site site_here(std::string_view name);
    void enter_site_file(std::string_view file);
    [[noreturn]] void fail_defined_twice(std::string_view name, std::size_t first) const;
    std::vector<bool> constants_;  // as equated_, up to the last constant
    // The index of the name, or NOT_FOUND; counts a miss.
    std::size_t lookup(std::string_view name) const;

    std::size_t revisited_ = 0;  // the index pass 2 expects next
    // A lookup's record of what it read, which a const lookup keeps too.
    mutable std::size_t misses_ = 0;
    mutable bool last_read_ = false;  // the label defined last was found since
    std::size_t revisions_ = 0;
};

// A define found at the start of an operand, with the operand's rest from its first operator.
struct DefineMatch {
    const std::string* text = nullptr;
    std::string_view tail;
    bool tail_set = false;
};

class DefineTable {
public:
    // The define that begins the operand: its whole text, or its name up to the first of
    // "!+-*/|&(".
    DefineMatch find(std::string_view operand) const {
        // Most operands show by their first byte that no define begins them.
        if (!has_empty_name_ && (operand.empty() || !first_chars_.contains(operand[0]))) return {};
        return find_candidate(operand);
    }
    void add(std::string_view name, std::string_view text);
    std::size_t size() const { return texts_.size(); }

    // A seam for tests: called before the table grows, and may throw std::bad_alloc.
    std::function<void()> before_allocation;

private:
    DefineMatch find_candidate(std::string_view operand) const;
    const std::string* find_exact(std::string_view name) const;

    NameIndex names_;
    std::vector<std::string> texts_;
    // Every operand of every instruction is looked up; most are refused by their first byte.
    CharSet first_chars_;
    bool has_empty_name_ = false;
};

// The first name of the text that is no label (yet), passing over numbers, quotes, the H or L
// of !H, function calls and operators spelt as words: the name a forward reference names, in
// either syntax. Empty when there is none.
std::string_view first_undefined_name(const SymbolTable& symbols, std::string_view text);
// The table's name of a local label: the scope (its ordinary label), a "." and the name.
std::string_view scoped_name(std::string_view scope, std::string_view name, std::string& storage);

// Over at most the first 14 characters, A-Z folded to a-z; 0 for names equal under that rule.
int compare_symbol_names(std::string_view a, std::string_view b);
// The "Symbol Table:" block, sorted by that rule; nothing when the table is empty.
void dump_symbols(const SymbolTable& table, std::ostream& out);
// A "VALUE NAME" line per label but the constants (four hex digits), sorted by value, then by
// name: the symbol file the monitor reads.
void write_symbol_lines(const SymbolTable& table, std::ostream& out);

}  // namespace z8asm
