// The native syntax's reader: a line's fields (a label by its colon, the opcode, operands ended
// by a blank), its pseudo-ops, DEF substitution; instructions and data then take the
// statements' shared steps. NATIVE_SYNTAX (syntax.hpp) is its value.
#pragma once

#include <string_view>

#include "context.hpp"
#include "source.hpp"
#include "syntax.hpp"

namespace z8asm {

enum PseudoOp : int {
    PSEUDO_NONE = 0,
    PSEUDO_ORG,
    PSEUDO_DB,
    PSEUDO_DW,
    PSEUDO_DS,
    PSEUDO_EQU,
    PSEUDO_DEF,
    PSEUDO_END,
    PSEUDO_CPU
};

// The pseudo-op the name is (ignoring case), or PSEUDO_NONE.
PseudoOp find_pseudo_op(std::string_view name);

// One line; its loop over the source's lines.
LineResult assemble_statement(AssemblerContext& ctx, const Line& line);
StatementsStop assemble_statements(AssemblerContext& ctx, SourceReader& source);

// A first field ending in ":" is the label.
Statement native_statement(std::string_view text);

}  // namespace z8asm
