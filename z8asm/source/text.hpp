// Small text helpers shared by the scanner, the tables and the writers: character sets, words
// of up to eight bytes, a hash, hex digits and case-insensitive names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace z8asm {

inline constexpr char LOWER_HEX_DIGITS[] = "0123456789abcdef";
inline constexpr char UPPER_HEX_DIGITS[] = "0123456789ABCDEF";

// A set of characters as a table, so that the scanning loops test a byte without a search.
class CharSet {
public:
    constexpr explicit CharSet(std::string_view chars) {
        for (char c : chars) members_[static_cast<unsigned char>(c)] = true;
    }
    constexpr CharSet() = default;
    constexpr bool contains(char c) const { return members_[static_cast<unsigned char>(c)]; }
    void add(char c) { members_[static_cast<unsigned char>(c)] = true; }

private:
    bool members_[256] = {};
};

// 0 to 15, or -1 when c is no digit of the radix.
constexpr int digit_value(char c, int radix) {
    int value = -1;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else {
        const char upper = static_cast<char>(c & 0x5F);
        if (upper >= 'A' && upper <= 'F') value = upper - 'A' + 10;
    }
    return value < radix ? value : -1;
}

constexpr char to_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Letters match their other case; every other character must match exactly.
constexpr int compare_ignoring_case(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(to_upper(a[i]));
        const auto cb = static_cast<unsigned char>(to_upper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A key of a name of up to seven characters: its length and its characters in upper case, a
// byte each, so that two such names are equal ignoring case exactly when their keys are. 0 for
// a longer name (and the empty one), which the caller compares by its spelling.
constexpr std::uint64_t short_name_key(std::string_view name) {
    if (name.size() > 7) return 0;
    std::uint64_t key = name.size();
    for (std::size_t i = 0; i < name.size(); ++i) {
        key |= std::uint64_t{static_cast<unsigned char>(to_upper(name[i]))} << (8 * (i + 1));
    }
    return key;
}

// A row of a table of names, for find_named.
template <typename Value>
struct Named {
    std::string_view name;
    Value value;
    std::uint64_t key;
    constexpr Named() : name(), value(), key(0) {}
    constexpr Named(std::string_view n, Value v) : name(n), value(v), key(short_name_key(n)) {}
};

// The entry of a table of names (each entry with its name and the name's short_name_key) that
// has the name, ignoring case; nullptr when none. Most names are looked up by their key.
template <typename Entry, std::size_t N>
constexpr const Entry* find_named(const Entry (&table)[N], std::string_view name) {
    if (const std::uint64_t key = short_name_key(name)) {
        for (const Entry& entry : table) {
            if (entry.key == key) return &entry;
        }
        return nullptr;
    }
    // A longer name can only be one of the table's longer names, which have no key either.
    for (const Entry& entry : table) {
        if (entry.key == 0 && compare_ignoring_case(name, entry.name) == 0) return &entry;
    }
    return nullptr;
}

// Up to eight bytes of the text as a word, byte i in bits 8i to 8i+7, zero beyond the text's end;
// read without a loop over the bytes, since name lookups start with it.
inline std::uint64_t load_word(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::uint64_t word = 0;
    if (n >= 8) {
        std::memcpy(&word, p, 8);
        if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) word = __builtin_bswap64(word);
    } else if (n >= 4) {
        // Two overlapping reads of four bytes cover four to seven.
        const std::uint64_t low =
            p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint64_t>(p[3]) << 24;
        const unsigned char* q = p + n - 4;
        const std::uint64_t high =
            q[0] | q[1] << 8 | q[2] << 16 | static_cast<std::uint64_t>(q[3]) << 24;
        word = low | high << (8 * (n - 4));
    } else if (n > 0) {
        word = p[0] | static_cast<std::uint64_t>(p[n / 2]) << (8 * (n / 2)) |
               static_cast<std::uint64_t>(p[n - 1]) << (8 * (n - 1));
    }
    return word;
}

// A hash of the text taken eight bytes at a time: names are short, and both passes hash every
// label an operand names.
inline std::uint32_t hash_text(std::string_view text) {
    std::uint64_t h = text.size() * 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i < text.size(); i += 8) {
        h = (h ^ load_word(text.substr(i, 8))) * 0xD6E8FEB86659FD93u;
        h ^= h >> 32;
    }
    h *= 0xD6E8FEB86659FD93u;
    return static_cast<std::uint32_t>(h >> 32);
}

}  // namespace z8asm
