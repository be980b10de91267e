// Cutting a source line into fields, labels by their colon, DEF substitution of operands.
#include "scanner.hpp"

#include <algorithm>

namespace z8asm {

namespace {

constexpr CharSet OPENS_CONSTANT("#+-*/|&!(:@");

}  // namespace

// Past what a quote at pos opens: a string runs to its closing quote; one with none, and a
// character, is the quote, the character and a closing quote if there is one. A quote after a
// name or number closes something and opens nothing.
std::size_t FieldReader::past_quote(std::size_t start, std::size_t pos, const CharSet& ends,
                                    bool strings) const {
    while (pos < text_.size() && text_[pos] == '\'') {
        const std::size_t close = strings ? text_.find('\'', pos + 1) : std::string_view::npos;
        if (!strings && pos > start && !OPENS_CONSTANT.contains(text_[pos - 1])) {
            ++pos;
        } else if (close != std::string_view::npos) {
            pos = close + 1;
        } else {
            pos = std::min(pos + 2, text_.size());
            if (pos < text_.size() && text_[pos] == '\'') ++pos;
        }
        while (pos < text_.size() && !ends.contains(text_[pos])) ++pos;
    }
    return pos;
}

std::string_view FieldReader::rest_before_comment() const {
    std::size_t begin = pos_;
    while (begin < text_.size() && SEPARATORS.contains(text_[begin])) ++begin;
    std::size_t end = begin;
    while (end < text_.size() && text_[end] != ';') {
        if (text_[end] == '\'' && end + 1 < text_.size()) ++end;
        ++end;
    }
    end = std::min(end, text_.size());
    while (end > begin && SEPARATORS.contains(text_[end - 1])) --end;
    return text_.substr(begin, end - begin);
}

bool strip_label_colon(std::string_view& field) {
    if (field.empty() || field.back() != ':') return false;
    field.remove_suffix(1);
    return true;
}

void put_define(const DefineMatch& match, std::string_view& operand, std::string& storage) {
    // A whole operand is the define's text, used where it is: nothing adds a define before the
    // operands of this line are done with.
    if (!match.tail_set) {
        operand = *match.text;
        return;
    }
    // The tail may lie in storage itself, so the new text is built aside first.
    std::string replaced = *match.text;
    replaced.append(match.tail);
    storage.swap(replaced);
    operand = storage;
}

}  // namespace z8asm
