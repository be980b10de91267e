// The native syntax's expressions: constants, labels with !H / !L, six operators strictly left to right.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "context.hpp"
#include "text.hpp"
#include "values.hpp"

namespace z8asm {

// Up to four decimal digits, or "$" and up to four hex digits, and nothing else: the value the
// evaluator gives them. Most operands are one such number (R12, #$3F, $1234); through the term
// reader they cost a native-syntax assembly 6% more instructions.
inline std::optional<std::uint16_t> plain_number(std::string_view text) {
    const int radix = !text.empty() && text[0] == '$' ? 16 : 10;
    const std::size_t first = radix == 16 ? 1 : 0;
    if (text.size() == first || text.size() - first > 4) return std::nullopt;
    std::uint16_t value = 0;
    for (std::size_t i = first; i < text.size(); ++i) {
        const int digit = digit_value(text[i], radix);
        if (digit < 0) return std::nullopt;
        value = static_cast<std::uint16_t>(value * radix + digit);
    }
    return value;
}

// The native syntax's expressions. Raises "Invalid constant", "Undefined Label" (pass 2) or
// "Invalid address operator".
ExprValue evaluate_native(const AssemblerContext& ctx, std::string_view text);


}  // namespace z8asm
