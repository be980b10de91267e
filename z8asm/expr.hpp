// Operand expressions: constants, labels with !H / !L, six operators strictly left to right.
#pragma once

#include <cstdint>
#include <string_view>

namespace z8asm {

struct AssemblerContext;

// Raises "Invalid constant", "Undefined Label" (pass 2) or "Invalid address operator".
// In pass 1 an undefined label counts 0 and sets ctx.undefined_label_seen.
std::uint16_t eval_expression(AssemblerContext& ctx, std::string_view text);

// 0 to 15, or -1 when c is no digit of the radix.
int digit_value(char c, int radix);

}  // namespace z8asm
