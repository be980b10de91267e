// A source line in the Zilog syntax: its label, opcode and operands read by that syntax's rules,
// its directives; instructions and data then take the native statements' path.
#pragma once

#include <string_view>

#include "context.hpp"
#include "isa_tables.hpp"
#include "source.hpp"
#include "statements.hpp"
#include "structure.hpp"

namespace z8asm {

// The parts of a line: a label (with or without its colon), the opcode field and the operand
// text, without the comment.
struct ZilogFields {
    std::string_view label;
    std::string_view opcode;
    std::string_view operands;
    const OpcodeEntry* instruction = nullptr;  // the opcode's entry when it is a mnemonic
    // The operands cut at their commas outside strings and parentheses, without blanks: the
    // first two, and how many there are (3 for three or more).
    std::string_view items[2];
    int item_count = 0;
};

// With cmos, HALT, STOP, WDT and WDH are mnemonics.
ZilogFields read_zilog_fields(std::string_view text, bool cmos);

// Assembles the source's lines as assemble_statements does the native ones.
StatementsStop assemble_zilog_statements(AssemblerContext& ctx, SourceReader& source);

}  // namespace z8asm
