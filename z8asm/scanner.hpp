// Cutting a source line into fields, labels by their colon, DEF substitution of operands.
#pragma once

#include <cstddef>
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

// Each sets field to the next field of the line and returns its length, 0 when there is none.
std::size_t read_field(AssemblerContext& ctx, std::string_view& field);
// For DB items: blanks do not end the field.
std::size_t read_data_field(AssemblerContext& ctx, std::string_view& field);
// True when the field ends in ":", which is then removed.
bool strip_label_colon(std::string_view& field);
// Replaces an operand that names a DEF by its text; storage then holds the new text.
void substitute_define(AssemblerContext& ctx, std::string_view& operand, std::string& storage);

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
