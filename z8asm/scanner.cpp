// Cutting a source line into fields, labels by their colon, DEF substitution of operands.
#include "scanner.hpp"

#include "driver.hpp"
#include "symbols.hpp"

namespace z8asm {

namespace {

constexpr CharSet SEPARATORS(FIELD_SEPARATORS);
constexpr CharSet FIELD_END(" ,\t\n;");
constexpr CharSet DATA_FIELD_END(",\t\n;");

std::size_t copy_field(AssemblerContext& ctx, std::string& buffer, const CharSet& end_set) {
    const std::string& line = ctx.line_buffer;
    std::size_t pos = ctx.line_cursor;
    while (pos < line.size() && SEPARATORS.contains(line[pos])) ++pos;
    std::size_t start = pos;
    while (pos < line.size() && !end_set.contains(line[pos])) ++pos;
    buffer.assign(line, start, pos - start);
    ctx.line_cursor = pos;
    return buffer.size();
}

}  // namespace

std::size_t read_field(AssemblerContext& ctx, std::string& buffer) {
    return copy_field(ctx, buffer, FIELD_END);
}

std::size_t read_data_field(AssemblerContext& ctx, std::string& buffer) {
    return copy_field(ctx, buffer, DATA_FIELD_END);
}

bool strip_label_colon(std::string& field) {
    if (field.empty() || field.back() != ':') return false;
    field.pop_back();
    return true;
}

void substitute_define(AssemblerContext& ctx, std::string& operand) {
    if (operand.empty()) return;
    DefineMatch match = find_define(ctx, operand);
    if (match.text == nullptr) return;
    std::string& replaced = ctx.substitution_scratch;
    replaced.assign(*match.text);
    if (match.tail_set) replaced.append(match.tail);
    operand.swap(replaced);
}

}  // namespace z8asm
