// One source line: label, mnemonic or pseudo-op dispatch, and the listing line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "context.hpp"
#include "source.hpp"

namespace z8asm {

enum PseudoOp : int {
    PSEUDO_NONE = 0,
    PSEUDO_ORG,
    PSEUDO_DB,
    PSEUDO_DW,
    PSEUDO_DS,
    PSEUDO_EQU,
    PSEUDO_DEF
};

// Assembles the line in the context's pass: its bytes go to the object writer, its listing line
// to the console (pass 2 with -l), and the location counter moves past it.
void process_line(AssemblerContext& ctx, const Line& line);
// The same, but false for a line whose opcode is no mnemonic nor pseudo-op (its label is
// defined all the same): the structure directives and macro calls take it from there.
bool assemble_statement(AssemblerContext& ctx, const Line& line);
// The error for an opcode that nothing knows.
[[noreturn]] void fail_unknown_opcode(AssemblerContext& ctx, std::string_view opcode);

// The listing line of a line without bytes (a directive, a skipped or recorded line).
void list_plain_line(AssemblerContext& ctx, const Line& line);
// Bytes as DB writes them: through the object writer, three to a listing line.
void emit_data_bytes(AssemblerContext& ctx, const Line& line, const std::uint8_t* bytes,
                     std::size_t count);

// The pseudo-op the name is (ignoring case), or PSEUDO_NONE.
PseudoOp find_pseudo_op(std::string_view name);

}  // namespace z8asm
