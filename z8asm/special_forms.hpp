// Indexed LD, JR, DJNZ and JP: the instructions the pattern lists do not fully describe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace z8asm {

struct AssemblerContext;

int encode_indexed_ld(AssemblerContext& ctx);
int encode_jr(AssemblerContext& ctx);
int encode_djnz(AssemblerContext& ctx);
int encode_jp(AssemblerContext& ctx);

// target - (location + 2), modulo 65536, read as signed.
std::int16_t relative_offset(std::uint16_t target, std::uint16_t location);

// Position of the "(" that opens an index, or npos. The character of a character constant
// is passed over, so #'(' is an immediate and not an index.
std::size_t index_paren(std::string_view operand);

}  // namespace z8asm
