// One source line: label, mnemonic or pseudo-op dispatch, and the listing line.
#pragma once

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

// The pseudo-op the name is (ignoring case), or PSEUDO_NONE.
PseudoOp find_pseudo_op(std::string_view name);

}  // namespace z8asm
