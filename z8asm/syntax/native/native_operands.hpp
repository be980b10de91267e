// The native syntax's operands: the shapes an operand is written in (R5, RR:$20, @R3, #5, an
// address) and where an index opens.
#pragma once

#include <cstddef>
#include <string_view>

#include "context.hpp"
#include "values.hpp"

namespace z8asm {

// False when the text fits no addressing mode; the result is then left untouched. A name that
// starts with R (READ) is a label; with names_are_labels false (an index, which only a register
// can be) it reads as R and a register number that the rest names.
bool classify_native_operand(const AssemblerContext& ctx, std::string_view text, Operand& result,
                             bool names_are_labels);

// Position of the "(" that opens an index, or npos. The character of a character constant
// is passed over, so #'(' is an immediate and not an index.
std::size_t index_paren(std::string_view operand);

}  // namespace z8asm
