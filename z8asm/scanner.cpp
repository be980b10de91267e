// Cutting a source line into fields, labels by their colon, DEF substitution of operands.
#include "scanner.hpp"

namespace z8asm {

namespace {

constexpr CharSet SEPARATORS(" ,\t\n");
constexpr CharSet FIELD_END(" ,\t\n;");
constexpr CharSet DATA_ITEM_END(",\t\n;");

}  // namespace

std::string_view FieldReader::next_until(const CharSet& ends) {
    std::size_t pos = pos_;
    while (pos < text_.size() && SEPARATORS.contains(text_[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text_.size() && !ends.contains(text_[pos])) ++pos;
    pos_ = pos;
    return text_.substr(start, pos - start);
}

std::string_view FieldReader::next() {
    return next_until(FIELD_END);
}

std::string_view FieldReader::next_data_item() {
    return next_until(DATA_ITEM_END);
}

bool strip_label_colon(std::string_view& field) {
    if (field.empty() || field.back() != ':') return false;
    field.remove_suffix(1);
    return true;
}

void substitute_define(const DefineTable& defines, std::string_view& operand,
                       std::string& storage) {
    const DefineMatch match = defines.find(operand);
    if (match.text == nullptr) return;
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
