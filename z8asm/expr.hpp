// Operand expressions: constants, labels with !H / !L, six operators strictly left to right.
#pragma once

#include <cstdint>
#include <string_view>

namespace z8asm {

struct AssemblerContext;

// Raises "Invalid constant", "Undefined Label" (pass 2) or "Invalid address operator".
std::uint16_t eval_expression(AssemblerContext& ctx, std::string_view text);

int digit_value(char c, int radix);

}  // namespace z8asm
