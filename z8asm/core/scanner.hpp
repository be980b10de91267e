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
    std::string_view next() { return next_until(FIELD_END, false); }
    // A DB item: blanks do not end it, nor does anything inside a quoted string.
    std::string_view next_data_item() { return next_until(DATA_ITEM_END, true); }
    // Whether only blanks and a comment are left.
    bool done() const {
        std::size_t pos = pos_;
        while (pos < text_.size() && SEPARATORS.contains(text_[pos])) ++pos;
        return pos == text_.size() || text_[pos] == ';';
    }
    // What is left before a ";", without its blanks: text no field was read from.
    std::string_view rest_before_comment() const;
    // Everything not read yet.
    std::string_view rest() const { return text_.substr(pos_); }

private:
    static constexpr CharSet SEPARATORS{" ,\t\n"};
    // The quote stops the scan too, so that what it opens is passed over.
    static constexpr CharSet FIELD_END{" ,\t\n;'"};
    static constexpr CharSet DATA_ITEM_END{",\t\n;'"};

    std::string_view next_until(const CharSet& ends, bool strings) {
        std::size_t pos = pos_;
        while (pos < text_.size() && SEPARATORS.contains(text_[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text_.size() && !ends.contains(text_[pos])) ++pos;
        if (pos < text_.size() && text_[pos] == '\'') pos = past_quote(start, pos, ends, strings);
        pos_ = pos;
        return text_.substr(start, pos - start);
    }
    std::size_t past_quote(std::size_t start, std::size_t pos, const CharSet& ends,
                           bool strings) const;

    std::string_view text_;
    std::size_t pos_ = 0;
};

// True when the field ends in ":", which is then removed.
bool strip_label_colon(std::string_view& field);
// Replaces an operand that names a DEF by its text (when the operand goes on past the name,
// storage then holds the new text). The text is valid until the next DEF is added.
// Inline up to the table's first test, which nearly every operand fails: as two calls per
// instruction it cost 2% more instructions of a native-syntax assembly.
void put_define(const DefineMatch& match, std::string_view& operand, std::string& storage);
inline void substitute_define(const DefineTable& defines, std::string_view& operand,
                              std::string& storage) {
    const DefineMatch match = defines.find(operand);
    if (match.text != nullptr) put_define(match, operand, storage);
}

}  // namespace z8asm
