// Cutting a source line into fields, labels by their colon, DEF substitution of operands.
#include "scanner.hpp"

#include "driver.hpp"
#include "symbols.hpp"

namespace z8asm {

namespace {

constexpr CharSet SEPARATORS(FIELD_SEPARATORS);
constexpr CharSet FIELD_END(" ,\t\n;");
constexpr CharSet DATA_FIELD_END(",\t\n;");

std::size_t next_field(AssemblerContext& ctx, std::string_view& field, const CharSet& end_set) {
    const std::string_view line = ctx.line;
    std::size_t pos = ctx.line_cursor;
    while (pos < line.size() && SEPARATORS.contains(line[pos])) ++pos;
    std::size_t start = pos;
    while (pos < line.size() && !end_set.contains(line[pos])) ++pos;
    field = line.substr(start, pos - start);
    ctx.line_cursor = pos;
    return field.size();
}

}  // namespace

std::size_t read_field(AssemblerContext& ctx, std::string_view& field) {
    return next_field(ctx, field, FIELD_END);
}

std::size_t read_data_field(AssemblerContext& ctx, std::string_view& field) {
    return next_field(ctx, field, DATA_FIELD_END);
}

bool strip_label_colon(std::string_view& field) {
    if (field.empty() || field.back() != ':') return false;
    field.remove_suffix(1);
    return true;
}

void substitute_define(AssemblerContext& ctx, std::string_view& operand, std::string& storage) {
    const DefineTable& defines = ctx.defines;
    if (operand.empty() || (!defines.has_empty_name && !defines.first_chars.contains(operand[0]))) {
        return;
    }
    DefineMatch match = find_define(ctx, operand);
    if (match.text == nullptr) return;
    // The tail may lie in storage itself, so the new text is built aside first.
    std::string& replaced = ctx.substitution_scratch;
    replaced.assign(*match.text);
    if (match.tail_set) replaced.append(match.tail);
    storage.swap(replaced);
    operand = storage;
}

}  // namespace z8asm
