// Indexed LD, JR, DJNZ and JP: the instructions the pattern lists do not describe.
#pragma once

#include <cstdint>

namespace z8asm {

struct AssemblerContext;

int encode_indexed_ld(AssemblerContext& ctx);
int encode_jr(AssemblerContext& ctx);
int encode_djnz(AssemblerContext& ctx);
int encode_jp(AssemblerContext& ctx);

// target - (location + 2), modulo 65536, read as signed.
std::int16_t relative_offset(std::uint16_t target, std::uint16_t location);

}  // namespace z8asm
