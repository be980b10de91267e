// Label and DEF tables and the sorted symbol dump.
#include "symbols.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "fatal.hpp"
#include "text.hpp"

namespace z8asm {

namespace {

// Labels and DEFs both rest on NameIndex, which packs names end to end in one arena and finds them
// through an open-addressed hash table. A name's index is its rank of insertion, and the tables
// use it to address their own parallel vectors of values, sites or texts. Defining therefore makes
// room first and inserts the name next, so the vectors stay in step with the index. Reading a
// label through SymbolTable also leaves traces, such as whether the last label was read, which a
// later equate consults. The writers at the end sort indices, not labels, and leave the tables
// untouched.
constexpr CharSet LABEL_END("!+-*/|&");
constexpr CharSet DEFINE_END("!+-*/|&(");
constexpr std::size_t SORT_KEY_LENGTH = 14;

// The length test comes first because memcmp reads a.size() bytes from both names.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    if (a.size() <= 8) return load_word(a) == load_word(b);
    return std::memcmp(a.data(), b.data(), a.size()) == 0;
}

// Grows by doubling, so that the push_back that follows cannot throw.
template <typename Container>
void make_room(Container& c, std::size_t extra) {
    // Doubling keeps repeated single pushes from reallocating each time; the larger of the two
    // sizes covers a long append. With size and capacity 8, one extra element reserves 16 and
    // twenty extra reserve 28.
    if (c.size() + extra > c.capacity()) c.reserve(std::max(c.size() + extra, c.capacity() * 2));
}

char fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Position of the first character of the set, or the text's length.
std::size_t find_first(std::string_view text, const CharSet& set) {
    std::size_t i = 0;
    while (i < text.size() && !set.contains(text[i])) ++i;
    return i;
}

}  // namespace

// Walks the slots from the hash's home position until the name or an empty slot turns up. insert
// keeps at least half the slots empty, so the loop ends even for an unknown name.
std::size_t NameIndex::find(std::string_view name, std::uint32_t hash) const {
    if (slots_.empty()) return NOT_FOUND;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (slot == 0) return NOT_FOUND;
        // The low 32 bits hold the index plus one, the high 32 the full hash. Comparing that hash
        // first spares most text comparisons.
        const std::size_t index = static_cast<std::uint32_t>(slot) - 1;
        if (slot >> 32 == hash && same_name(this->name(index), name)) return index;
    }
}

// Does not look for the name itself, so callers must rule out a duplicate beforehand. The index
// returned is the count of names before the call.
std::size_t NameIndex::insert(std::string_view name, std::uint32_t hash) {
    constexpr std::size_t LIMIT = std::numeric_limits<std::uint32_t>::max();
    // Arena offsets and index plus one must both fit in 32 bits. Passing the limit is reported as
    // a failed allocation, which define and add turn into their fatal error.
    if (arena_.size() + name.size() >= LIMIT || starts_.size() + 1 >= LIMIT / 2) {
        throw std::bad_alloc();
    }
    // Keep the index at most half full, so that probe runs stay short.
    if ((starts_.size() + 1) * 2 > slots_.size()) grow();
    // With growth and both reservations done before anything is appended, a throw leaves the names
    // as they were. As for the slots, 64 of them take 32 names, and the 33rd makes 66 > 64 and
    // doubles them.
    make_room(starts_, 1);
    make_room(arena_, name.size());
    const std::size_t index = starts_.size();
    starts_.push_back(static_cast<std::uint32_t>(arena_.size()));
    arena_.append(name);
    // Storing index + 1 keeps the first name with a hash of 0 from looking like an empty slot.
    place(std::uint64_t{hash} << 32 | (index + 1));
    return index;
}

// A name ends where the next one starts, or at the arena's end for the last. The view points into
// the arena, so an insert that reallocates it leaves the view dangling.
std::string_view NameIndex::name(std::size_t index) const {
    std::size_t begin = starts_[index];
    std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : arena_.size();
    return std::string_view(arena_).substr(begin, end - begin);
}

// Needs at least one free slot, and must probe exactly as find does or the name could not be found
// again.
void NameIndex::place(std::uint64_t slot) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = (slot >> 32) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = slot;
}

void NameIndex::grow() {
    // The new array is allocated before the swap, so a failure leaves the index intact. Sizes stay
    // powers of two, as the masks require, and the stored hashes let slots move without reading
    // the names again.
    std::vector<std::uint64_t> old(slots_.empty() ? 64 : slots_.size() * 2, 0);
    old.swap(slots_);
    for (const std::uint64_t slot : old) {
        if (slot != 0) place(slot);
    }
}

// Though const, it records the read: a miss is counted, and a hit on the newest label sets
// last_read_ for equate_last. Code that must not count as a read asks names_ directly, as define
// does.
std::size_t SymbolTable::lookup(std::string_view name) const {
    const std::size_t index = names_.find(name);
    if (index == NameIndex::NOT_FOUND) {
        ++misses_;
    } else if (index + 1 == values_.size()) {
        last_read_ = true;
    }
    return index;
}

// The pointer goes into values_, so it holds only until a define makes that vector reallocate.
std::uint16_t* SymbolTable::find(std::string_view name) {
    const std::size_t index = lookup(name);
    return index == NameIndex::NOT_FOUND ? nullptr : &values_[index];
}

const std::uint16_t* SymbolTable::find(std::string_view name) const {
    const std::size_t index = lookup(name);
    return index == NameIndex::NOT_FOUND ? nullptr : &values_[index];
}

// For "LOOP+2" this looks up "LOOP"; a text with no operator is looked up whole.
const std::uint16_t* SymbolTable::find_prefix(std::string_view text) const {
    return find(text.substr(0, find_first(text, LABEL_END)));
}

std::uint16_t* SymbolTable::last_defined() {
    return values_.empty() ? nullptr : &values_.back();
}

bool SymbolTable::equate_last(std::uint16_t value) {
    if (values_.empty()) return false;
    // Changing a value that was already read means earlier uses saw the old one, so it counts as a
    // revision. The test has to precede the assignment below.
    if (last_read_ && values_.back() != value) ++revisions_;
    values_.back() = value;
    // equated_ and constants_ may be shorter than values_. Resizing fills the labels passed over
    // with false and makes back() the last label's entry.
    equated_.resize(values_.size());
    equated_.back() = true;
    constants_.resize(values_.size());
    constants_.back() = true;
    return true;
}

// Guesses that names come back in the order they were defined: after index 4 is found, index 5 is
// tried first, without hashing. A wrong guess falls back to the search, and an unknown name leaves
// the cursor where it was.
std::size_t SymbolTable::revisit(std::string_view name) {
    std::size_t index = revisited_;
    if (index >= names_.size() || names_.name(index) != name) index = names_.find(name);
    if (index != NameIndex::NOT_FOUND) revisited_ = index + 1;
    return index;
}

void SymbolTable::enter_site_file(std::string_view file) {
    // The reader keeps one view of each path, so its pointer names the file.
    std::size_t index = 0;
    while (index < site_files_.size() && site_files_[index].data() != file.data()) ++index;
    if (index == site_files_.size()) site_files_.push_back(file);
    site_file_ = file.data();
    site_file_index_ = static_cast<std::uint32_t>(index);
}

SymbolTable::Site SymbolTable::site_here(std::string_view name) {
    const Line* line = where_;
    if (line == nullptr || line->number <= 0) return {0, 0};
    if (line->file.data() != site_file_) enter_site_file(line->file);
    // Unsigned: a name that is no piece of the line (a local label's key) wraps past the limit.
    const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(name.data()) -
                                  reinterpret_cast<std::uintptr_t>(line->text.data());
    // Columns count from 1, so offset 0 gives column 1. An offset at or past the limit also gives
    // 1, which keeps the column within the bits below the file index.
    const std::uint32_t column =
        offset < SITE_COLUMN_LIMIT ? static_cast<std::uint32_t>(offset) + 1 : 1;
    return {static_cast<std::uint32_t>(line->number),
            site_file_index_ << SITE_COLUMN_BITS | column};
}

void SymbolTable::fail_defined_twice(std::string_view name, std::size_t first) const {
    FatalError error("Duplicate define", "label " + in_quotes(name) + " is defined twice", name);
    if (first < sites_.size() && sites_[first].line != 0) {
        const Site& site = sites_[first];
        error.with_note({std::string(site_files_[site.file_and_column >> SITE_COLUMN_BITS]),
                         static_cast<long>(site.line),
                         static_cast<int>(site.file_and_column & SITE_COLUMN_LIMIT)},
                        "first defined here");
    }
    throw error;
}

// The hash is computed once and serves both the duplicate check and the insert.
void SymbolTable::define(std::string_view name, std::uint16_t value, bool constant) {
    const std::uint32_t hash = hash_text(name);
    if (const std::size_t first = names_.find(name, hash); first != NameIndex::NOT_FOUND) {
        fail_defined_twice(name, first);
    }
    try {
        if (before_allocation) before_allocation();
        // Room in every vector first, so that a failure leaves no half-entered label.
        make_room(values_, 1);
        // sites_ follows the capacity of values_, so its push_back after the insert cannot throw
        // either.
        if (sites_.capacity() < values_.capacity()) sites_.reserve(values_.capacity());
        // Taken before the insert because noting a new file may allocate and throw.
        const Site site = site_here(name);
        // A false entry past the last label, should the insert fail, is no constant.
        if (constant) constants_.resize(values_.size() + 1);
        names_.insert(name, hash);
        values_.push_back(value);
        sites_.push_back(site);
        // The resize above made the vector one longer than the old label count, so back() is this
        // label: with five labels before, entry 5.
        if (constant) constants_.back() = true;
        last_read_ = false;
    } catch (const std::bad_alloc&) {
        fatal_error("Unable to allocte symbol table mem.");
    }
}

void SymbolTable::set_whole_value(std::string_view name, std::int64_t value) {
    if (wide_.empty() && !is_wide(value)) return;  // every SET asks, and most runs have none
    // Searches names_ rather than calling lookup, so that setting a label is not taken for reading
    // it.
    const std::size_t index = names_.find(name);
    if (index == NameIndex::NOT_FOUND) return;
    if (is_wide(value)) {
        try {
            wide_[index] = value;
        } catch (const std::bad_alloc&) {
            fatal_error("Unable to allocte symbol table mem.");
        }
    } else {
        // Drops the wide value of an earlier set, which would otherwise still be reported by
        // wide_value.
        wide_.erase(index);
    }
}

// Null means that the 16-bit entry in values_ is all there is for this label.
const std::int64_t* SymbolTable::wide_value(std::size_t index) const {
    const auto found = wide_.find(index);
    return found == wide_.end() ? nullptr : &found->second;
}

const std::string* DefineTable::find_exact(std::string_view name) const {
    std::size_t index = names_.find(name);
    return index == NameIndex::NOT_FOUND ? nullptr : &texts_[index];
}

// For "TAB(3)" the name looked up is "TAB" and the tail is "(3)". The tail is set only when a DEF
// matched and something follows its name.
DefineMatch DefineTable::find_candidate(std::string_view operand) const {
    DefineMatch match;
    std::size_t end = find_first(operand, DEFINE_END);
    match.text = find_exact(operand.substr(0, end));
    if (match.text != nullptr && end != operand.size()) {
        match.tail = operand.substr(end);
        match.tail_set = true;
    }
    return match;
}

void DefineTable::add(std::string_view name, std::string_view text) {
    if (find(name).text != nullptr) {
        fatal_error("Duplicate def", "DEF " + in_quotes(name) + " is defined twice", name);
    }
    try {
        if (before_allocation) before_allocation();
        // Copied before the name is inserted, since the copy may throw; the move into the reserved
        // room cannot, so names and texts stay paired.
        std::string copy(text);
        make_room(texts_, 1);
        names_.insert(name);
        texts_.push_back(std::move(copy));
        // An empty name has no name[0] to record, so a flag stands for it.
        if (name.empty()) {
            has_empty_name_ = true;
        } else {
            first_chars_.add(name[0]);
        }
    } catch (const std::bad_alloc&) {
        fatal_error("Unable to alloc symbol table mem.");
    }
}

// Returns a view into text, empty when nothing is undefined, and stops at a semicolon outside
// quotes. Its lookups go through SymbolTable::find, so they count as misses and reads like others.
std::string_view first_undefined_name(const SymbolTable& symbols, std::string_view text) {
    const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto in_name = [&](char c) {
        return is_letter(c) || is_digit(c) || c == '_' || c == '.' || c == '?' || c == '$';
    };
    // The Zilog syntax's operators and functions spelt as words are no names.
    const auto is_word_operator = [](std::string_view word) {
        for (std::string_view op : {"AND", "OR", "XOR", "LOR", "LAND", "SHL", "SHR", "MOD", "NOT",
                                    "HIGH", "LOW", "HI", "LO"}) {
            if (compare_ignoring_case(word, op) == 0) return true;
        }
        return false;
    };
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != ';') {
        const char c = text[pos];
        if (c == '\'' || c == '"') {
            const std::size_t close = text.find(c, pos + 1);
            // An unclosed quote swallows the rest of the text.
            pos = close == std::string_view::npos ? text.size() : close + 1;
        } else if (is_digit(c) || c == '$' || c == '%') {
            // Takes the whole number at once, so that the letters in 0FFH are not read as a name.
            while (++pos < text.size() && in_name(text[pos])) {
            }
        } else if (c == '!' && pos + 1 < text.size() &&
                   std::string_view("HhLl").find(text[pos + 1]) != std::string_view::npos &&
                   (pos + 2 == text.size() || !in_name(text[pos + 2]))) {
            // "!H" is skipped as an operator only when no name character follows. In "!HIGHER" the
            // branch is refused, the '!' is passed over alone and HIGHER is checked as a name.
            pos += 2;  // the H or L of !H / !L
        } else if (is_letter(c) || c == '_' || c == '.' || c == '?') {
            const std::size_t start = pos;
            while (++pos < text.size() && in_name(text[pos])) {
            }
            const std::string_view term = text.substr(start, pos - start);
            std::size_t next = pos;
            while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
            // A name before a parenthesis, even with blanks between, is taken as a call and not
            // looked up.
            const bool call = next < text.size() && text[next] == '(';
            if (!call && !is_word_operator(term) && symbols.find(term) == nullptr) return term;
        } else {
            ++pos;
        }
    }
    return {};
}

// Both "loop" and ".loop" in scope "MAIN" give "MAIN.loop". The name must not be empty, neither
// argument may view storage, which is overwritten first, and the result lasts only until storage
// changes.
std::string_view scoped_name(std::string_view scope, std::string_view name, std::string& storage) {
    storage.assign(scope);
    if (name.front() != '.') storage.push_back('.');
    storage.append(name);
    return storage;
}

// Ignores ASCII case and everything past 14 characters, so different names can compare equal. When
// one key is a prefix of the other the shorter sorts first: "Alpha" before "alphabet".
int compare_symbol_names(std::string_view a, std::string_view b) {
    std::size_t n = std::min({a.size(), b.size(), SORT_KEY_LENGTH});
    for (std::size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(fold(a[i]));
        auto cb = static_cast<unsigned char>(fold(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    std::size_t la = std::min(a.size(), SORT_KEY_LENGTH);
    std::size_t lb = std::min(b.size(), SORT_KEY_LENGTH);
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

void dump_symbols(const SymbolTable& table, std::ostream& out) {
    if (table.size() == 0) return;
    std::vector<std::size_t> order(table.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&table](std::size_t x, std::size_t y) {
        std::string_view a = table.name(x);
        std::string_view b = table.name(y);
        int c = compare_symbol_names(a, b);
        // Names alike in their sort key are ordered by their full text, since std::sort promises
        // no order among equals.
        return c != 0 ? c < 0 : a < b;
    });
    std::string line;
    out << "\n\nSymbol Table:\n\n";
    for (std::size_t i : order) {
        // A wide value in eight hex digits, or sixteen (a negative one, two's complement).
        const std::int64_t* wide = table.wide_value(i);
        const auto v = wide != nullptr ? static_cast<std::uint64_t>(*wide) : table.value(i);
        const int digits = wide == nullptr ? 4 : v >> 32 == 0 ? 8 : 16;
        line.assign(" ");
        // Starts at the top digit: four digits begin at shift 12. A wide 0x12345 prints as
        // 00012345.
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
            line.push_back(UPPER_HEX_DIGITS[(v >> shift) & 0xF]);
        }
        line.append(" -- ");
        line.append(table.name(i));
        line.push_back('\n');
        out << line;
    }
}

}  // namespace z8asm

namespace z8asm {

// Writes the labels that are not constants by ascending value, then by name, one per line, such as
// "1F00 START".
void write_symbol_lines(const SymbolTable& table, std::ostream& out) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!table.constant(i)) order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&table](std::size_t x, std::size_t y) {
        if (table.value(x) != table.value(y)) return table.value(x) < table.value(y);
        return table.name(x) < table.name(y);
    });
    std::string line;
    for (std::size_t i : order) {
        // No address is wider than a word, and the monitor reads four digits.
        if (table.wide_value(i) != nullptr) continue;
        const std::uint16_t v = table.value(i);
        line.clear();
        for (int shift = 12; shift >= 0; shift -= 4) {
            line.push_back(UPPER_HEX_DIGITS[(v >> shift) & 0xF]);
        }
        line.push_back(' ');
        line.append(table.name(i));
        line.push_back('\n');
        out << line;
    }
}

}  // namespace z8asm
