// The table-driven encoders: an instruction's operands against its mnemonic's pattern list.
#pragma once

#include <optional>
#include <string_view>

#include "context.hpp"
#include "isa_tables.hpp"
#include "operands.hpp"

namespace z8asm {

// Each returns the encoding, or nothing when the operands fit no row (the caller raises the
// error). An operand that fits no addressing mode prints "Eval 1 failed" or "Eval 2 failed".
std::optional<Encoding> encode_two_operand(const AssemblerContext& ctx,
                                           const OperandPattern* patterns,
                                           std::string_view operand1, std::string_view operand2);
std::optional<Encoding> encode_one_operand(const AssemblerContext& ctx,
                                           const OperandPattern* patterns,
                                           std::string_view operand);
std::optional<Encoding> encode_no_operand(const OperandPattern* patterns);
// A one-operand row for an operand that fits one; nothing, and no message, otherwise.
std::optional<Encoding> encode_if_row(const AssemblerContext& ctx, const OperandPattern* patterns,
                                      std::string_view operand);

// The bytes of a row for its two operands: the one place a pattern row becomes bytes.
Encoding encode_row(const OperandPattern& row, const Operand& dest, const Operand& source);

}  // namespace z8asm
