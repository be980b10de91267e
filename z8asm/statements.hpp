// One source line: label, mnemonic or pseudo-op dispatch, and the listing line.
#pragma once

#include <string_view>

namespace z8asm {

struct AssemblerContext;

void process_line(AssemblerContext& ctx);
int find_pseudo_op(std::string_view name);
void list_line(AssemblerContext& ctx);

}  // namespace z8asm
