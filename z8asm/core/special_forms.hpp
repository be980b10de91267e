// Indexed LD, JR, DJNZ and JP's direct and conditional jumps: the instructions the pattern
// lists do not describe. Each sizes itself in pass 1 from the operand text alone and encodes
// in pass 2; every error is fatal.
#pragma once

#include <cstdint>
#include <string_view>

#include "context.hpp"
#include "operands.hpp"

namespace z8asm {

Encoding encode_indexed_ld(const AssemblerContext& ctx, std::string_view operand1,
                           std::string_view operand2);
Encoding encode_jr(const AssemblerContext& ctx, std::string_view operand1,
                   std::string_view operand2);
Encoding encode_djnz(const AssemblerContext& ctx, std::string_view operand1,
                     std::string_view operand2);
Encoding encode_jp(const AssemblerContext& ctx, std::string_view operand1,
                   std::string_view operand2);

// target - (location + 2), modulo 65536, read as signed.
std::int16_t relative_offset(std::uint16_t target, std::uint16_t location);

}  // namespace z8asm
