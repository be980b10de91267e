// Everything the disassembler knows about Z8 opcodes, and the renderer that turns an
// instruction's bytes into its text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace z8dis {

class SymbolTable;

// How an operand field is printed, from the opcode's high nibble (OP.hi) and the two bytes after
// it (B2, B3) or their nibbles. R(x) is the register byte x: rN for 0xE0+N, else r:x in decimal;
// r(n) is the working register rn; RR and rr are pairs printed likewise; @ marks indirect.
enum OperandFormat : std::uint16_t {
    FMT_INVALID = 0,              // ???
    FMT_REG = 1,                  // R(B2)
    FMT_IND_REG = 2,              // @R(B2)
    FMT_WORK_WORK = 3,            // r(B2.hi),r(B2.lo)
    FMT_WORK_IND_WORK = 4,        // r(B2.hi),@r(B2.lo)
    FMT_REG_REG = 5,              // R(B3),R(B2)
    FMT_REG_IND_REG = 6,          // R(B3),@R(B2)
    FMT_REG_IMM = 7,              // R(B2),#B3
    FMT_OPWORK_REG = 8,           // r(OP.hi),R(B2)
    FMT_REG_OPWORK = 9,           // R(B2),r(OP.hi)
    FMT_COND_RELATIVE = 10,       // cc(OP.hi),$target of displacement B2
    FMT_OPWORK_IMM = 11,          // r(OP.hi),#B2
    FMT_COND_DIRECT = 12,         // cc(OP.hi),$B2B3
    FMT_OPWORK = 13,              // r(OP.hi)
    FMT_IND_REG_IMM = 14,         // @R(B2),#B3
    FMT_OPWORK_RELATIVE = 15,     // r(OP.hi),$target of displacement B2
    FMT_NONE = 16,                //
    FMT_IND_PAIR = 17,            // @RR(B2)
    FMT_IMM = 18,                 // #B2
    FMT_PAIR = 19,                // RR(B2)
    FMT_WORK_IND_WPAIR = 20,      // r(B2.hi),@rr(B2.lo)
    FMT_IND_WORK_IND_WPAIR = 21,  // @r(B2.hi),@rr(B2.lo)
    FMT_IND_WPAIR_WORK = 22,      // @rr(B2.lo),r(B2.hi)
    FMT_IND_WPAIR_IND_WORK = 23,  // @rr(B2.lo),@r(B2.hi)
    FMT_WORK_INDEXED = 24,        // r(B2.hi),r:B3(r(B2.lo))
    FMT_INDEXED_WORK = 25,        // r:B3(r(B2.lo)),r(B2.hi)
    FMT_DIRECT = 26,              // $B2B3
    FMT_IND_WORK_WORK = 27,       // @r(B2.hi),r(B2.lo)
    FMT_IND_REG_REG = 28,         // @R(B3),R(B2)
};

struct OpcodeMapEntry {
    const char* mnemonic_text;  // printed verbatim; pads the operand field to its column
    OperandFormat operand_format;
    std::uint16_t length;
};

struct ConditionCodeEntry {
    const char* name;
    std::uint16_t code;  // the condition nibble in the high half of the byte
};

inline constexpr std::size_t OPCODE_MAP_SIZE = 256;
inline constexpr std::size_t CONDITION_TABLE_SIZE = 20;

// Indexed by the opcode byte; every byte has a row.
extern const OpcodeMapEntry opcode_map[];
// Searched in order, so the first of several synonyms is the one printed.
extern const ConditionCodeEntry condition_table[];

// code is the opcode with its low nibble cleared.
const char* condition_name(std::uint8_t code);
inline bool is_working_register(std::uint8_t v) {
    return (v & 0xF0) == 0xE0;
}

// The row of an opcode for the chosen parts: with the CMOS parts, 7F 6F 5F 4F are halt, stop,
// wdt and wdh instead of unassigned.
const OpcodeMapEntry& opcode_row(std::uint8_t op, bool cmos);

// The two notations a listing is written in: the native one, which z8asm reads by default, and
// the Zilog convention of z8asm --syntax=zilog (%hex numbers, control-register names).
enum class Notation { NATIVE, ZILOG };

// How the renderer writes: the notation, the parts, and names for jump and call targets.
struct RenderStyle {
    Notation notation = Notation::NATIVE;
    bool cmos = false;
    const SymbolTable* symbols = nullptr;  // none: every target as its address
};

// The control register at a register-file address (P0 to P3, SIO to SPL), or nullptr.
const char* control_register_name(std::uint8_t address);

// The renderer works on bytes alone: op is the opcode at address, b2 and b3 the two bytes after
// it, whether or not its length takes them. Each appends to sink, without a line end.

// The operand field, without a leading separator.
void render_operands(std::uint8_t op, std::uint8_t b2, std::uint8_t b3, std::uint16_t address,
                     std::string& sink, const RenderStyle& style = {});
// The mnemonic text and the operand field: the instruction as a listing line shows it.
void render_instruction(std::uint8_t op, std::uint8_t b2, std::uint8_t b3, std::uint16_t address,
                        std::string& sink, const RenderStyle& style = {});

}  // namespace z8dis
