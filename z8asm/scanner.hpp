// Cutting a source line into fields, labels by their colon, DEF substitution of operands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace z8asm {

struct AssemblerContext;

// The fields of the line being assembled: views into the line, or into the texts that DEF
// substitution left in operand1_text and operand2_text; valid until the next line is read.
struct Statement {
    std::string_view opcode;
    std::string_view operand1;
    std::string_view operand2;
    std::string operand1_text;
    std::string operand2_text;
};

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

inline constexpr std::string_view FIELD_SEPARATORS = " ,\t\n";

// The field characters of a line shorter than 64 bytes, a bit per byte, so that a field is found
// by counting bits instead of by a loop whose end is a guess for every field of every line.
// They describe the line at data and size only: the field readers check that before use.
struct FieldMasks {
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint64_t separators = 0;  // " ,\t"
    std::uint64_t field_ends = 0;  // " ,\t;" and every bit from size up
    std::uint64_t data_ends = 0;   // ",\t;" and every bit from size up
};

// The line ends and field characters among the 64 bytes at block, all of which must be readable.
struct BlockClasses {
    std::uint64_t newlines = 0;
    std::uint64_t blanks = 0;           // " "
    std::uint64_t commas_and_tabs = 0;  // ",\t"
    std::uint64_t semicolons = 0;
};
BlockClasses classify_block(const char* block);
// The classes of the block that starts offset bytes later; the bytes past the old block's end
// read as none of the classes.
inline BlockClasses shifted(const BlockClasses& classes, std::size_t offset) {
    return BlockClasses{classes.newlines >> offset, classes.blanks >> offset,
                        classes.commas_and_tabs >> offset, classes.semicolons >> offset};
}
// The masks of the size bytes at data, the start of the block that classes describe; size < 64.
FieldMasks field_masks(const char* data, std::size_t size, const BlockClasses& classes);

// Each sets field to the next field of the line and returns its length, 0 when there is none.
std::size_t read_field(AssemblerContext& ctx, std::string_view& field);
// For DB items: blanks do not end the field.
std::size_t read_data_field(AssemblerContext& ctx, std::string_view& field);
// True when the field ends in ":", which is then removed.
bool strip_label_colon(std::string_view& field);
// Replaces an operand that names a DEF by its text (when the operand goes on past the name,
// storage then holds the new text). The text is valid until the next DEF is added.
void substitute_define(AssemblerContext& ctx, std::string_view& operand, std::string& storage);

// Up to eight bytes of the text as a word, byte i in bits 8i to 8i+7, zero beyond the text's end;
// read without a loop over the bytes, since name lookups start with it.
inline std::uint64_t load_word(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::uint64_t word = 0;
    if (n >= 8) {
        std::memcpy(&word, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        word = __builtin_bswap64(word);
#endif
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

// A hash of the text taken eight bytes at a time: names and lines are short, and both passes
// hash every label an operand names.
inline std::uint32_t hash_text(std::string_view text) {
    std::uint64_t h = text.size() * 0x9E3779B97F4A7C15u;
    for (std::size_t i = 0; i < text.size(); i += 8) {
        h = (h ^ load_word(text.substr(i, 8))) * 0xD6E8FEB86659FD93u;
        h ^= h >> 32;
    }
    h *= 0xD6E8FEB86659FD93u;
    return static_cast<std::uint32_t>(h >> 32);
}

inline bool char_in_set(char c, std::string_view set) {
    return c != '\0' && set.find(c) != std::string_view::npos;
}
inline bool has_char(std::string_view field, char c) {
    return field.find(c) != std::string_view::npos;
}
inline bool is_empty(std::string_view field) {
    return field.empty();
}

}  // namespace z8asm
