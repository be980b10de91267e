// An instruction of a CPU with a table of its own (the eZ8), encoded from its model's forms:
// each operand read as the modes its text and value allow, the first form that takes them all.
#pragma once

#include <string_view>

#include "context.hpp"
#include "isa/codec.hpp"
#include "isa_tables.hpp"

namespace z8asm {

// The bytes of the instruction for its operands as written (count of them, at most
// isa::MAX_OPERANDS; an alias's first operand is the entry's). The forms are tried in the
// model's order, the shorter first, so an operand's value decides the shortest form that holds
// it: a working register (rN, EE0h-EEFh, or an address in the working group of the assumed
// register pointer), an 8-bit address (one in the assumed page, page 0 when none is assumed),
// then a 12-bit one. Fatal, pointing at the operand at fault, when no form takes them.
isa::Bytes encode_from_forms(const AssemblerContext& ctx, const OpcodeEntry& entry,
                             const std::string_view* operands, int count);

}  // namespace z8asm
