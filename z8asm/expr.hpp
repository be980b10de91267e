// Operand expressions: constants, labels with !H / !L, six operators strictly left to right.
#pragma once

#include <cstdint>
#include <string_view>

#include "context.hpp"

namespace z8asm {

struct ExprValue {
    std::uint16_t value = 0;
    bool undefined_label = false;  // pass 1 met a label not defined (yet), counted as 0
};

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
