// Cutting a source line into fields, labels by their colon, DEF substitution of operands.
#include "scanner.hpp"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "driver.hpp"
#include "symbols.hpp"

namespace z8asm {

namespace {

constexpr CharSet SEPARATORS(FIELD_SEPARATORS);
constexpr CharSet FIELD_END(" ,\t\n;");
constexpr CharSet DATA_FIELD_END(",\t\n;");

// From the cursor: past the separators, then up to the first of the ends.
std::size_t masked_field(AssemblerContext& ctx, std::string_view& field, std::uint64_t ends) {
    const FieldMasks& masks = ctx.field_masks;
    const std::size_t pos = ctx.line_cursor;
    // Both shifts are below 64 and leave a bit set: bits from size up are no separators but ends.
    const std::size_t start =
        pos + static_cast<std::size_t>(__builtin_ctzll(~masks.separators >> pos));
    const std::size_t end = start + static_cast<std::size_t>(__builtin_ctzll(ends >> start));
    field = std::string_view(ctx.line.data() + start, end - start);
    ctx.line_cursor = end;
    return field.size();
}

// The cursor never passes the line's end, so the masks hold for any cursor.
bool masks_describe_line(const AssemblerContext& ctx) {
    return ctx.field_masks.data == ctx.line.data() && ctx.field_masks.size == ctx.line.size();
}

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

BlockClasses classify_block(const char* block) {
    BlockClasses classes;
#ifdef __SSE2__
    const __m128i newline = _mm_set1_epi8('\n');
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i semicolon = _mm_set1_epi8(';');
    for (int i = 0; i < 4; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        auto bits = [&bytes](__m128i c) {
            return static_cast<std::uint64_t>(
                static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c))));
        };
        const int shift = 16 * i;
        classes.newlines |= bits(newline) << shift;
        classes.blanks |= bits(blank) << shift;
        classes.semicolons |= bits(semicolon) << shift;
        classes.commas_and_tabs |=
            static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, tab)))))
            << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        switch (block[i]) {
            case '\n':
                classes.newlines |= bit;
                break;
            case ' ':
                classes.blanks |= bit;
                break;
            case ',':
            case '\t':
                classes.commas_and_tabs |= bit;
                break;
            case ';':
                classes.semicolons |= bit;
                break;
            default:
                break;
        }
    }
#endif
    return classes;
}

FieldMasks field_masks(const char* data, std::size_t size, const BlockClasses& classes) {
    const std::uint64_t inside = (std::uint64_t{1} << size) - 1;
    const std::uint64_t separators = (classes.blanks | classes.commas_and_tabs) & inside;
    const std::uint64_t semicolons = classes.semicolons & inside;
    return FieldMasks{data, size, separators, separators | semicolons | ~inside,
                      ((classes.commas_and_tabs & inside) | semicolons | ~inside)};
}

std::size_t read_field(AssemblerContext& ctx, std::string_view& field) {
    if (masks_describe_line(ctx)) return masked_field(ctx, field, ctx.field_masks.field_ends);
    return next_field(ctx, field, FIELD_END);
}

std::size_t read_data_field(AssemblerContext& ctx, std::string_view& field) {
    if (masks_describe_line(ctx)) return masked_field(ctx, field, ctx.field_masks.data_ends);
    return next_field(ctx, field, DATA_FIELD_END);
}

bool strip_label_colon(std::string_view& field) {
    if (field.empty() || field.back() != ':') return false;
    field.remove_suffix(1);
    return true;
}

void substitute_define(AssemblerContext& ctx, std::string_view& operand, std::string& storage) {
    DefineMatch match = find_define(ctx, operand);
    if (match.text == nullptr) return;
    // A whole operand is the define's text, used where it is: nothing adds a define before the
    // operands of this line are done with.
    if (!match.tail_set) {
        operand = *match.text;
        return;
    }
    // The tail may lie in storage itself, so the new text is built aside first.
    std::string& replaced = ctx.substitution_scratch;
    replaced.assign(*match.text);
    replaced.append(match.tail);
    storage.swap(replaced);
    operand = storage;
}

}  // namespace z8asm
