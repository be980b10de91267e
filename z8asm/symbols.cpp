// Label and DEF tables and the sorted symbol dump.
#include "symbols.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>

#include "driver.hpp"
#include "scanner.hpp"

namespace z8asm {

namespace {

// Stores names in a shared arena and finds them through a hash index with linear probing, on which
// both the labels and the DEF texts are built. A lookup hashes the name, walks the slots from
// there and stops at a match or a free slot. A label's value sits in its slot, while a define's
// text sits in a vector that runs parallel to the insertion index. Defining checks for a duplicate
// first, because inserting does not, and turns a failed allocation into a fatal error. The dump
// sorts insertion indexes and leaves the tables untouched.
constexpr CharSet LABEL_END("!+-*/|&");
constexpr CharSet DEFINE_END("!+-*/|&(");
constexpr std::size_t SORT_KEY_LENGTH = 14;

// Shifting right and xoring, like multiplying by an odd constant, can be undone, so two different
// inputs never give the same result. The last shift brings high bits down to the low ones that the
// slot mask keeps.
std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93u;
    x ^= x >> 32;
    x *= 0xD6E8FEB86659FD93u;
    x ^= x >> 32;
    return x;
}

// Called inside the callers' try blocks, so a hook that throws std::bad_alloc takes the same path
// as a real allocation failure.
void probe_allocation(AssemblerContext& ctx) {
    if (ctx.hooks.before_table_allocation) ctx.hooks.before_table_allocation();
}

// Grows by doubling, so that the push_back that follows cannot throw.
template <typename Container>
void make_room(Container& c, std::size_t extra) {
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

NameIndex::Head NameIndex::head_of(std::string_view name) {
    const std::size_t n = name.size();
    // The size test is needed because substr throws when its start lies past the end of the name.
    return Head{load_word(name.substr(0, 8)), n > 8 ? load_word(name.substr(8, 8)) : 0};
}

std::uint64_t NameIndex::hash_of(std::string_view name, const Head& head) {
    // The length goes into the hash along with the first 16 bytes. Longer names add one round per
    // further 8 bytes or part of them: a 20-character name takes one more, for bytes 16 to 19.
    std::uint64_t h = mix(head.low ^ (name.size() * 0x9E3779B97F4A7C15u)) ^ head.high;
    for (std::size_t i = 16; i < name.size(); i += 8) h = mix(h) ^ load_word(name.substr(i, 8));
    return mix(h);
}

const NameIndex::Slot* NameIndex::find_slot(std::string_view name) const {
    // Without slots the mask below would wrap around to all ones and index an empty vector.
    if (slots_.empty()) return nullptr;
    const Head head = head_of(name);
    const std::size_t mask = slots_.size() - 1;
    const auto short_length =
        static_cast<std::uint16_t>(std::min<std::size_t>(name.size(), SHORT_LENGTH_MAX));
    for (std::size_t i = hash_of(name, head) & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        // A free slot ends the probe run. Since insert keeps half the slots free, the loop always
        // reaches one.
        if (slot.index_plus_one == 0) return nullptr;
        if (slot.short_length != short_length || !(slot.head == head)) continue;
        // The head holds the whole of a name of up to 16 characters, so only longer ones need the
        // comparison with the arena.
        if (name.size() <= 16 || this->name(slot.index_plus_one - 1) == name) return &slot;
    }
}

std::size_t NameIndex::find(std::string_view name) const {
    const Slot* slot = find_slot(name);
    return slot == nullptr ? NOT_FOUND : slot->index_plus_one - 1;
}

std::uint16_t* NameIndex::find_value(std::string_view name) {
    const Slot* slot = find_slot(name);
    // The pointer leads into the slot array, which grow replaces, so it must not be kept across an
    // insert.
    return slot == nullptr ? nullptr : &const_cast<Slot*>(slot)->value;
}

std::size_t NameIndex::insert(std::string_view name, std::uint16_t value) {
    constexpr std::size_t LIMIT = std::numeric_limits<std::uint32_t>::max();
    // Arena offsets, lengths and index + 1 are stored in 32 bits; a table too large for them is
    // reported like exhausted memory.
    if (arena_.size() + name.size() >= LIMIT || entries_.size() + 1 >= LIMIT / 2) {
        throw std::bad_alloc();
    }
    // Keep the index at most half full, so that probe runs stay short.
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    make_room(entries_, 1);
    make_room(arena_, name.size());
    const auto index = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(
        Entry{static_cast<std::uint32_t>(arena_.size()), static_cast<std::uint32_t>(name.size())});
    arena_.append(name);
    const Head head = head_of(name);
    const auto short_length =
        static_cast<std::uint16_t>(std::min<std::size_t>(name.size(), SHORT_LENGTH_MAX));
    place(Slot{head, index + 1, short_length, value}, hash_of(name, head));
    return index;
}

// Slots lie in hash order; index_plus_one puts each value back at its name's insertion index.
std::vector<std::uint16_t> NameIndex::values() const {
    std::vector<std::uint16_t> result(entries_.size());
    for (const Slot& slot : slots_) {
        if (slot.index_plus_one != 0) result[slot.index_plus_one - 1] = slot.value;
    }
    return result;
}

// Takes the first free slot from the hash onwards without comparing names, so the caller must
// ensure that the name is new and a slot is free.
void NameIndex::place(const Slot& slot, std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    while (slots_[i].index_plus_one != 0) i = (i + 1) & mask;
    slots_[i] = slot;
}

void NameIndex::grow() {
    // Starting at 64 and doubling keeps the size a power of two, which the masks rely on. The new
    // array is allocated before the swap, so a failure here leaves the index intact.
    std::vector<Slot> old(slots_.empty() ? 64 : slots_.size() * 2, Slot{});
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.index_plus_one != 0) place(slot, hash_of(name(slot.index_plus_one - 1), slot.head));
    }
}

std::uint16_t* find_label(AssemblerContext& ctx, std::string_view name) {
    return ctx.symbols.names.find_value(name);
}

std::uint16_t* find_label_prefix(AssemblerContext& ctx, std::string_view text) {
    // "FOO+1" looks up "FOO"; text without an operator is looked up whole.
    return find_label(ctx, text.substr(0, find_first(text, LABEL_END)));
}

void define_label(AssemblerContext& ctx, std::string_view name, std::uint16_t value) {
    if (find_label(ctx, name) != nullptr) fatal_error(ctx, "Duplicate define");
    SymbolTable& table = ctx.symbols;
    try {
        probe_allocation(ctx);
        table.names.insert(name, value);
    } catch (const std::bad_alloc&) {
        fatal_error(ctx, "Unable to allocte symbol table mem.");
    }
}

const std::string* find_define_exact(AssemblerContext& ctx, std::string_view name) {
    const DefineTable& table = ctx.defines;
    // The empty name has no first character to filter by, hence its own flag.
    if (name.empty() ? !table.has_empty_name : !table.first_chars.contains(name[0])) {
        return nullptr;
    }
    std::size_t index = ctx.defines.names.find(name);
    return index == NameIndex::NOT_FOUND ? nullptr : &ctx.defines.texts[index];
}

DefineMatch find_define(AssemblerContext& ctx, std::string_view operand) {
    DefineMatch match;
    const DefineTable& table = ctx.defines;
    if (!table.has_empty_name && (operand.empty() || !table.first_chars.contains(operand[0]))) {
        return match;
    }
    // For "FOO(R1)" end is 3: "FOO" is looked up, and on a match the tail is "(R1)", its stop
    // character included.
    std::size_t end = find_first(operand, DEFINE_END);
    if (end == operand.size()) {
        match.text = find_define_exact(ctx, operand);
        return match;
    }
    match.text = find_define_exact(ctx, operand.substr(0, end));
    if (match.text != nullptr) {
        match.tail = operand.substr(end);
        match.tail_set = true;
    }
    return match;
}

void add_define(AssemblerContext& ctx, std::string_view name, std::string_view text) {
    // This check cuts the name at an operator as operands are cut, so once FOO is defined, FOO(X)
    // counts as a duplicate too.
    if (find_define(ctx, name).text != nullptr) fatal_error(ctx, "Duplicate def");
    DefineTable& table = ctx.defines;
    try {
        probe_allocation(ctx);
        // The copy and the room in texts are made before the name is inserted, so that push_back
        // cannot fail after it. Otherwise names and texts would fall out of step.
        std::string copy(text);
        make_room(table.texts, 1);
        table.names.insert(name);
        table.texts.push_back(std::move(copy));
        if (name.empty()) {
            table.has_empty_name = true;
        } else {
            // Lookups reject a name whose first character is not in this set.
            table.first_chars.add(name[0]);
        }
    } catch (const std::bad_alloc&) {
        fatal_error(ctx, "Unable to alloc symbol table mem.");
    }
}

int compare_symbol_names(std::string_view a, std::string_view b) {
    std::size_t n = std::min({a.size(), b.size(), SORT_KEY_LENGTH});
    for (std::size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not char is
        // signed.
        auto ca = static_cast<unsigned char>(fold(a[i]));
        auto cb = static_cast<unsigned char>(fold(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    std::size_t la = std::min(a.size(), SORT_KEY_LENGTH);
    std::size_t lb = std::min(b.size(), SORT_KEY_LENGTH);
    // Reached when the shared part is equal: "Loop" sorts before "LOOPS" (4 < 5), while two names
    // that first differ at the 15th character give 0.
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

void dump_symbols(AssemblerContext& ctx) {
    const SymbolTable& table = ctx.symbols;
    if (!ctx.symbol_dump || table.names.size() == 0) return;
    const std::vector<std::uint16_t> values = table.names.values();
    std::vector<std::size_t> order(table.names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&table](std::size_t x, std::size_t y) {
        std::string_view a = table.names.name(x);
        std::string_view b = table.names.name(y);
        int c = compare_symbol_names(a, b);
        // Names that tie under the folded 14-character key are ordered by their full,
        // case-sensitive text, so the listing does not depend on how std::sort places equal
        // elements.
        return c != 0 ? c < 0 : a < b;
    });
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string line;
    ctx.out << "\n\nSymbol Table:\n\n";
    for (std::size_t i : order) {
        std::uint16_t v = values[i];
        line.assign(" ");
        // Four digits, high nibble first: 0x1A2F is shifted by 12, 8, 4 and 0 to give "1A2F".
        for (int shift = 12; shift >= 0; shift -= 4) line.push_back(DIGITS[(v >> shift) & 0xF]);
        line.append(" -- ");
        line.append(table.names.name(i));
        line.push_back('\n');
        ctx.out << line;
    }
}

}  // namespace z8asm
