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

// The parts of a line: a label (with or without its colon), the opcode field and what follows
// it. An instruction's operands are cut into items at once; the other opcodes read theirs.
struct ZilogFields {
    // All empty, at the start of the line's text. Views that are not null are stored one by
    // one: zeroed whole first (a string instruction), they cost 0.7% more instructions of a
    // Zilog-syntax assembly.
    explicit ZilogFields(const char* at)
        : label(at, 0), opcode(at, 0), rest(at, 0), items{{at, 0}, {at, 0}} {}

    std::string_view label;
    std::string_view opcode;
    std::string_view rest;                     // after the opcode, to the line's end
    const OpcodeEntry* instruction = nullptr;  // the opcode's entry when it is a mnemonic
    // An instruction's operands cut at their commas outside strings and parentheses, without
    // blanks: the first two, and how many there are (3 for three or more).
    std::string_view items[2];
    int item_count = 0;
};

// The mnemonics are the CPU's.
ZilogFields read_zilog_fields(std::string_view text, const isa::CpuModel& cpu);
// The operand text after the opcode, up to the comment, without blanks at its ends.
std::string_view zilog_operand_text(const ZilogFields& fields);

// Assembles the source's lines as assemble_statements does the native ones.
StatementsStop assemble_zilog_statements(AssemblerContext& ctx, SourceReader& source);

}  // namespace z8asm
