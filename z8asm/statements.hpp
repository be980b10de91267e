// One source line: label, mnemonic or pseudo-op dispatch, and the listing line.
#pragma once

#include <string_view>

namespace z8asm {

struct AssemblerContext;

enum PseudoOp : int { PSEUDO_ORG = 1, PSEUDO_DB, PSEUDO_DW, PSEUDO_DS, PSEUDO_EQU, PSEUDO_DEF };

void process_line(AssemblerContext& ctx);
// 1 to 6 (ignoring case), or 0 when the name is no pseudo-op.
int find_pseudo_op(std::string_view name);
void do_pseudo_op(AssemblerContext& ctx, int index);
// Prints the listing line in pass 2 with -l and advances location_counter by stmt_length.
void list_line(AssemblerContext& ctx);

}  // namespace z8asm
