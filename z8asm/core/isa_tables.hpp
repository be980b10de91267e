// Everything the assembler knows about the Z8 instruction set, as constant tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "text.hpp"

namespace z8asm {

enum AddressMode : std::uint16_t {
    AM_NONE = 0,
    AM_WORK_REG = 1,
    AM_REG = 2,
    AM_IND_WORK_REG = 3,
    AM_IND_REG = 4,
    AM_IND_WORK_PAIR = 5,
    AM_IND_PAIR = 6,
    AM_PAIR = 9,
    AM_IMMEDIATE = 10,
    AM_DIRECT = 11,
    AM_IMPLIED = 12,
    AM_WORK_PAIR = 13,
    // Shapes of the Zilog syntax that no row names: a bare expression and "@" one, which the
    // encoders read as each mode they can stand for (operand_readings).
    AM_EXPRESSION = 14,
    AM_IND_EXPRESSION = 15,
};

enum EmitForm : std::uint16_t {
    EF_NONE = 0,
    EF_PACK_DS = 1,
    EF_OP_DEST = 2,
    EF_SOURCE = 3,
    EF_DEST = 4,
    EF_OP_SOURCE = 6,
    EF_PACK_SD = 9,
};

enum InstructionClass : std::uint16_t {
    CLASS_NONE = 0,  // the placeholder entry 0
    CLASS_TWO_OPERAND = 1,
    CLASS_ONE_OPERAND = 2,
    CLASS_NO_OPERAND = 3,
    CLASS_JR = 4,
    CLASS_DJNZ = 5,
    CLASS_JP = 6,
};

struct OperandPattern {
    AddressMode dest_mode;
    AddressMode source_mode;
    std::uint8_t length;
    std::uint8_t opcode_byte;
    EmitForm form1;
    EmitForm form2;
};

struct OpcodeEntry {
    std::string_view mnemonic;
    InstructionClass instruction_class;
    const OperandPattern* patterns;  // nullptr for JR and DJNZ
    bool indexed;                    // also has the indexed forms x(r2) (LD only)
};

struct ConditionCode {
    std::string_view name;
    std::uint16_t code;
    std::uint64_t key;  // short_name_key(name), made at compile time
    constexpr ConditionCode(std::string_view n, std::uint16_t c)
        : name(n), code(c), key(short_name_key(n)) {}
};

// Entry 0 is the placeholder "Invalid"; 1 to 43 are the mnemonics in alphabetical order.
extern const OpcodeEntry OPCODES[44];

// The CMOS parts' sleep and watch-dog instructions, known only once a CMOS CPU is chosen.
extern const OpcodeEntry CMOS_OPCODES[4];

// The 18 Z8 condition names, then "ALWAYS" and "NEVER" so that listed code assembles again.
extern const ConditionCode CONDITION_CODES[20];

// Opcodes of the special forms; a condition code is or-ed into the high nibble of the jumps.
inline constexpr std::uint8_t OP_LD_INDEXED_SOURCE = 0xC7;  // LD r1, x(r2)
inline constexpr std::uint8_t OP_LD_INDEXED_DEST = 0xD7;    // LD x(r2), r1
inline constexpr std::uint8_t OP_DJNZ = 0x0A;               // the register in the high nibble
inline constexpr std::uint8_t OP_JR = 0x0B;
inline constexpr std::uint8_t OP_JP = 0x0D;
inline constexpr std::uint8_t OP_SRP = 0x31;  // its operand's low nibble is unused
inline constexpr std::uint16_t CONDITION_ALWAYS = 0x80;

// Index 1 to 43 into OPCODES, or 0 when the name (compared ignoring case) is no mnemonic.
int find_mnemonic(std::string_view name);

// The mnemonic's entry in OPCODES or, when cmos, in CMOS_OPCODES; nullptr when none.
const OpcodeEntry* find_instruction(std::string_view name, bool cmos);

// The condition's code (already in the high nibble), or nothing when the name is unknown.
std::optional<std::uint16_t> find_condition_code(std::string_view name);

}  // namespace z8asm
