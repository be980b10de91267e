// The assembler's view of the instruction set: its mnemonics' pattern lists, condition names
// and the opcodes of its special forms, all made at compile time from the tables of isa/.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "isa/codec.hpp"
#include "isa/model.hpp"
#include "isa/z8.hpp"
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
    // A CPU with a table of its own (the eZ8): encoded from its model's forms (form_encoder).
    CLASS_FORMS = 7,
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
    // CLASS_FORMS: the operation whose forms it matches, and the first operand an alias puts
    // before those written (BSET's polarity 1), -1 for none.
    isa::Op op = isa::Op::INVALID;
    std::int8_t first_operand = -1;
};

struct ConditionCode {
    std::string_view name;
    std::uint16_t code = 0;
    std::uint64_t key = 0;  // short_name_key(name), made at compile time
    constexpr ConditionCode() = default;
    constexpr ConditionCode(std::string_view n, std::uint16_t c)
        : name(n), code(c), key(short_name_key(n)) {}
};

// Entry 0 is the placeholder "Invalid"; 1 to 43 are the Z8's mnemonics in alphabetical order,
// each at the index of its isa::Op.
extern const OpcodeEntry (&OPCODES)[44];

// The CMOS parts' sleep and watch-dog instructions, known only once a CMOS CPU is chosen.
extern const OpcodeEntry (&CMOS_OPCODES)[4];

// The native syntax's condition names: the Z8's 18, then "ALWAYS" and "NEVER" so that listed
// code assembles again.
extern const ConditionCode (&CONDITION_CODES)[20];

namespace detail {
constexpr const isa::Row& z8_row(isa::Op op, isa::Mode dest, isa::Mode source) {
    return *isa::find_row({isa::Z8_ROWS, std::size(isa::Z8_ROWS)}, isa::CpuId::Z8, op, dest,
                          source);
}
}  // namespace detail

// The rows of the special forms, which encode them; a condition or a register fills the high
// nibble of the first four's opcodes.
inline constexpr const isa::Row& ROW_LD_INDEXED_SOURCE =  // LD r1, x(r2)
    detail::z8_row(isa::Op::LD, isa::Mode::WORK_REG, isa::Mode::INDEXED);
inline constexpr const isa::Row& ROW_LD_INDEXED_DEST =  // LD x(r2), r1
    detail::z8_row(isa::Op::LD, isa::Mode::INDEXED, isa::Mode::WORK_REG);
inline constexpr const isa::Row& ROW_DJNZ =
    detail::z8_row(isa::Op::DJNZ, isa::Mode::WORK_REG, isa::Mode::RELATIVE);
inline constexpr const isa::Row& ROW_JR =
    detail::z8_row(isa::Op::JR, isa::Mode::CONDITION, isa::Mode::RELATIVE);
inline constexpr const isa::Row& ROW_JP =
    detail::z8_row(isa::Op::JP, isa::Mode::CONDITION, isa::Mode::DIRECT);
inline constexpr std::uint8_t OP_SRP =  // its operand's low nibble is unused
    detail::z8_row(isa::Op::SRP, isa::Mode::IMMEDIATE, isa::Mode::NONE).opcode;
inline constexpr std::uint16_t CONDITION_ALWAYS = isa::Z8_ALWAYS << 4;

// Index 1 to 43 into OPCODES, or 0 when the name (compared ignoring case) is no Z8 mnemonic.
int find_mnemonic(std::string_view name);

// Whether the model's instructions are the classic family's, which the pattern lists above
// encode; any other model (the eZ8) is encoded from its own forms.
inline bool has_classic_tables(const isa::CpuModel& cpu) {
    return cpu.forms.data == isa::Z8_FORMS;
}

// The mnemonic's entry in OPCODES or CMOS_OPCODES when the CPU has it, or for a CPU of its own
// table the CLASS_FORMS entry of its mnemonic or alias; nullptr when none.
const OpcodeEntry* find_instruction(std::string_view name, const isa::CpuModel& cpu);
// Whether the name is a mnemonic of any CPU of the family.
bool is_any_mnemonic(std::string_view name);

// The condition's code (already in the high nibble) in the syntax, or nothing when the syntax
// knows no such name.
std::optional<std::uint16_t> find_condition_code(std::string_view name,
                                                 isa::NameUse syntax = isa::NATIVE_SYNTAX);

}  // namespace z8asm
