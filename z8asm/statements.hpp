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
// to the console (pass 2 with -l), and the location counter moves past it. False for a line
// whose opcode is no mnemonic nor pseudo-op (its label is defined all the same): the structure
// directives and macro calls take it from there.
bool assemble_statement(AssemblerContext& ctx, const Line& line);
// The error for an opcode that nothing knows.
[[noreturn]] void fail_unknown_opcode(AssemblerContext& ctx, std::string_view opcode);
[[noreturn]] void fail_unknown_line(AssemblerContext& ctx, const Line& line);

// A line that must be a statement (the tests').
inline void process_line(AssemblerContext& ctx, const Line& line) {
    if (!assemble_statement(ctx, line)) fail_unknown_line(ctx, line);
}

// Where assemble_statements stopped: at the end of the source's innermost level (no line), at
// a line that is no statement (not assembled), or after a line that left warnings or failed to
// be written.
struct StatementsStop {
    const Line* line = nullptr;
    bool assembled = false;
};

// Assembles the source's lines, one statement after another, until one of those stops. The
// loop over the lines is here, beside assemble_statement, so that the one inlines into the
// other: as a call per line it cost a tenth of an assembly.
StatementsStop assemble_statements(AssemblerContext& ctx, SourceReader& source);

// The listing line of a line without bytes (a directive, a skipped or recorded line).
void list_plain_line(AssemblerContext& ctx, const Line& line);
// Bytes as DB writes them: through the object writer, three to a listing line.
void emit_data_bytes(AssemblerContext& ctx, const Line& line, const std::uint8_t* bytes,
                     std::size_t count);

// The pseudo-op the name is (ignoring case), or PSEUDO_NONE.
PseudoOp find_pseudo_op(std::string_view name);

}  // namespace z8asm
