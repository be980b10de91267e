// Operand classification and the table-driven encoders of instruction classes 1 to 3.
#pragma once

#include <cstdint>
#include <string_view>

#include "isa_tables.hpp"

namespace z8asm {

struct AssemblerContext;

struct Operand {
    std::uint16_t mode = AM_NONE;
    std::int16_t value = 0;
    bool working = false;
};

// False when the text fits no addressing mode; the result is then left untouched.
bool classify_operand(AssemblerContext& ctx, std::string_view text, Operand& result);
std::uint16_t widen_mode(std::uint16_t mode);
std::uint8_t register_byte(const Operand& operand);

// The row of a one-operand list that takes `dest`, widening its mode in place when only the
// full-register row exists; -1 when no row does.
int find_dest_pattern(const OperandPattern* patterns, Operand& dest);

// Each returns 1 when encoded, 0 when the operands fit no form (the caller raises the error).
int encode_two_operand(AssemblerContext& ctx);
int encode_one_operand(AssemblerContext& ctx);
int encode_no_operand(AssemblerContext& ctx);

void emit_pattern(AssemblerContext& ctx, const OperandPattern* patterns, int k);

}  // namespace z8asm
