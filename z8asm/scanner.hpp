// Cutting a source line into fields, labels by their colon, DEF substitution of operands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "symbols.hpp"

namespace z8asm {

// The fields of one line's text, left to right: each read passes over blanks, commas and tabs,
// then takes the field up to its end; a ";" ends the line's fields. A quoted character ('x' or
// 'x) stays whole inside its field, so that #' ', #',' and #';' are constants.
class FieldReader {
public:
    explicit FieldReader(std::string_view text) : text_(text) {}
    // The next field, ended by a blank, comma, tab or ";"; empty when there is none.
    std::string_view next();
    // A DB item: blanks do not end it, nor does anything inside a quoted string.
    std::string_view next_data_item();
    // What is left before a ";", without its blanks: text no field was read from.
    std::string_view rest_before_comment() const;
    // Everything not read yet.
    std::string_view rest() const { return text_.substr(pos_); }

private:
    std::string_view next_until(const CharSet& ends, bool strings);

    std::string_view text_;
    std::size_t pos_ = 0;
};

// True when the field ends in ":", which is then removed.
bool strip_label_colon(std::string_view& field);
// Replaces an operand that names a DEF by its text (when the operand goes on past the name,
// storage then holds the new text). The text is valid until the next DEF is added.
void substitute_define(const DefineTable& defines, std::string_view& operand, std::string& storage);

}  // namespace z8asm
