// Operand expressions: constants, labels with !H / !L, six operators strictly left to right.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "context.hpp"

namespace z8asm {

struct ExprValue {
    std::uint16_t value = 0;
    bool undefined_label = false;  // pass 1 met a label not defined (yet), counted as 0
};

// Up to four decimal digits, or "$" and up to four hex digits, and nothing else: the value the
// evaluator gives them. Most operands are one such number (R12, #$3F, $1234); read at once,
// they take a tenth less of a whole assembly than through the term reader, and inline in the
// classifier a twentieth less again.
inline std::optional<std::uint16_t> plain_number(std::string_view text) {
    const bool hex = !text.empty() && text[0] == '$';
    const std::size_t first = hex ? 1 : 0;
    if (text.size() == first || text.size() - first > 4) return std::nullopt;
    std::uint16_t value = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            digit = (c | 0x20) - 'a' + 10;
        } else {
            return std::nullopt;
        }
        value = static_cast<std::uint16_t>(value * (hex ? 16 : 10) + digit);
    }
    return value;
}

// Raises "Invalid constant", "Undefined Label" (pass 2) or "Invalid address operator".
ExprValue evaluate(const AssemblerContext& ctx, std::string_view text);

inline std::uint16_t eval_expression(const AssemblerContext& ctx, std::string_view text) {
    return evaluate(ctx, text).value;
}

// The first label the text names that is not defined (yet); empty when there is none.
std::string_view first_undefined_label(const AssemblerContext& ctx, std::string_view text);

// 0 to 15, or -1 when c is no digit of the radix.
int digit_value(char c, int radix);

}  // namespace z8asm
