// The vocabulary of an instruction set: operand modes and where their fields sit in the bytes,
// the operations, a table row per opcode, and the CPU model that ties a table to its names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace isa {

// A register-file address: 8 bits on the Z8, 12 on the eZ8.
using RegisterAddress = std::uint16_t;

enum class CpuId : std::uint8_t { Z8, Z86C, EZ8 };
inline constexpr std::size_t CPU_COUNT = 3;

// The CPUs that have a row, one bit per CpuId.
using CpuSet = std::uint8_t;
constexpr CpuSet cpu_bit(CpuId cpu) {
    return static_cast<CpuSet>(1u << static_cast<unsigned>(cpu));
}
inline constexpr CpuSet Z8_ONLY = cpu_bit(CpuId::Z8);
inline constexpr CpuSet Z86C_ONLY = cpu_bit(CpuId::Z86C);
inline constexpr CpuSet Z8_Z86C = Z8_ONLY | Z86C_ONLY;
inline constexpr CpuSet EZ8_ONLY = cpu_bit(CpuId::EZ8);

// Operand modes as the Zilog notation names them: r, R, @r, @R, rr, RR, @rr, @RR, #IM, DA, RA,
// cc and X(r); the eZ8's ER (a 12-bit register address), @.ER(RR) (LDX's pair that holds a
// 12-bit register address, as the manual writes it for 87 and 97), X(rr), and BIT's and BTJ's
// polarity and bit numbers.
enum class Mode : std::uint8_t {
    NONE,
    WORK_REG,
    REG,
    IND_WORK_REG,
    IND_REG,
    WORK_PAIR,
    PAIR,
    IND_WORK_PAIR,
    IND_PAIR,
    IMMEDIATE,
    DIRECT,
    RELATIVE,
    CONDITION,
    INDEXED,
    EXT_REG,
    IND_EXT_PAIR,
    INDEXED_PAIR,
    POLARITY,
    BIT,
};

// Where an operand's value sits. B2, B3 and B4 are the bytes after the opcode; a working
// register or a condition fills a nibble; an indexed operand's base is B3 and its index register
// B2's low nibble (INDEX) or high nibble (INDEX_HIGH). The eZ8's 12-bit addresses span bytes:
// ER_B2_B3H is B2 and B3's high nibble, ER_B3L_B4 B3's low nibble and B4, ER_B2L_B3 B2's low
// nibble and B3, high bits first. B2_BIT7 and B2_BITS6_4 hold BIT's and BTJ's polarity and bit.
enum class Field : std::uint8_t {
    NONE,
    OP_HIGH,
    B2,
    B2_HIGH,
    B2_LOW,
    B3,
    B2_B3,  // a 16-bit address, high byte first
    INDEX,
    INDEX_HIGH,
    ER_B2_B3H,
    ER_B3L_B4,
    ER_B2L_B3,
    B2_BIT7,
    B2_BITS6_4,
};

struct Slot {
    Mode mode;
    Field field;
};

// What an instruction does, the simulator's dispatch: one per mnemonic. Z8 operations are in
// alphabetical order after INVALID, the CMOS ones after them, the eZ8's own after those.
// clang-format off
enum class Op : std::uint8_t {
    INVALID,
    ADC, ADD, AND, CALL, CCF, CLR, COM, CP, DA, DEC, DECW, DI, DJNZ, EI, INC, INCW, IRET, JP,
    JR, LD, LDC, LDCI, LDE, LDEI, NOP, OR, POP, PUSH, RCF, RET, RL, RLC, RR, RRC, SBC, SCF,
    SRA, SRP, SUB, SWAP, TCM, TM, XOR,
    HALT, STOP, WDH, WDT,
    ADCX, ADDX, ANDX, ATM, BIT, BRK, BSWAP, BTJ, CPC, CPCX, CPX, LDWX, LDX, LEA, MULT, ORX,
    POPX, PUSHX, SBCX, SRL, SUBX, TCMX, TMX, TRAP, XORX,
};
// clang-format on
// The classic parts' operations, which z8asm's tables count; ALL_OP_COUNT adds the eZ8's.
inline constexpr std::size_t OP_COUNT = static_cast<std::size_t>(Op::WDT) + 1;
inline constexpr std::size_t ALL_OP_COUNT = static_cast<std::size_t>(Op::XORX) + 1;

// clang-format off
inline constexpr std::string_view MNEMONICS[] = {
    "INVALID",
    "ADC",  "ADD",  "AND",  "CALL", "CCF",  "CLR",  "COM",  "CP",   "DA",   "DEC",  "DECW",
    "DI",   "DJNZ", "EI",   "INC",  "INCW", "IRET", "JP",   "JR",   "LD",   "LDC",  "LDCI",
    "LDE",  "LDEI", "NOP",  "OR",   "POP",  "PUSH", "RCF",  "RET",  "RL",   "RLC",  "RR",
    "RRC",  "SBC",  "SCF",  "SRA",  "SRP",  "SUB",  "SWAP", "TCM",  "TM",   "XOR",
    "HALT", "STOP", "WDH",  "WDT",
    "ADCX", "ADDX", "ANDX", "ATM",  "BIT",  "BRK",  "BSWAP", "BTJ", "CPC",  "CPCX", "CPX",
    "LDWX", "LDX",  "LEA",  "MULT", "ORX",  "POPX", "PUSHX", "SBCX", "SRL", "SUBX", "TCMX",
    "TMX",  "TRAP", "XORX",
};
// clang-format on
static_assert(sizeof MNEMONICS / sizeof MNEMONICS[0] == ALL_OP_COUNT, "a mnemonic per operation");

// The mnemonic of an operation, in upper case; "INVALID" for an unassigned opcode.
constexpr std::string_view mnemonic(Op op) {
    return MNEMONICS[static_cast<std::size_t>(op)];
}

// FIXED: first is every execution's count. BRANCH: first when the jump is taken, second when
// not. STACK: first with the stack in the register file, second with it in data memory.
enum class Timing : std::uint8_t { FIXED, BRANCH, STACK };

struct Cycles {
    Timing timing;
    std::uint8_t first;
    std::uint8_t second;
};
constexpr Cycles fixed(std::uint8_t n) {
    return {Timing::FIXED, n, n};
}
constexpr Cycles branch(std::uint8_t taken, std::uint8_t not_taken) {
    return {Timing::BRANCH, taken, not_taken};
}
constexpr Cycles stack(std::uint8_t internal, std::uint8_t external) {
    return {Timing::STACK, internal, external};
}
// Not counted: the eZ8's rows, whose cycles the fact sheet does not give and which the
// simulator does not run.
inline constexpr Cycles UNTIMED{Timing::FIXED, 0, 0};

// Most instructions have two operands; BTJ p,bit,r,RA has the most.
inline constexpr std::size_t MAX_OPERANDS = 4;

// One opcode. Operands in assembly order, destination first; length counts every byte,
// a page's prefix included.
struct Row {
    std::uint8_t page;
    std::uint8_t opcode;
    Op op;
    Slot operand[MAX_OPERANDS];
    std::uint8_t length;
    Cycles cycles;
    CpuSet cpus;
};

// Who reads or writes a name: the assembler's two syntaxes, a listing's two notations (each
// prints one name per code, or none) and the simulator's commands.
enum NameUse : std::uint8_t {
    NATIVE_SYNTAX = 1,
    ZILOG_SYNTAX = 2,
    NATIVE_LISTING = 4,
    ZILOG_LISTING = 8,
    MONITOR = 16,  // the simulator's commands
};

struct Condition {
    std::string_view name;  // upper case
    std::uint8_t code;      // the condition field, 0 (never) to 15
    std::uint8_t uses;      // NameUse bits
};

struct ControlRegister {
    std::string_view name;  // upper case
    RegisterAddress address;
    std::uint8_t uses;  // NameUse bits
};

template <typename T>
struct Table {
    const T* data;
    std::size_t size;
    constexpr const T* begin() const { return data; }
    constexpr const T* end() const { return data + size; }
    constexpr const T& operator[](std::size_t i) const { return data[i]; }
};

// The rows of one opcode page, by the opcode's byte: an index into the model's rows. Page 0
// has no prefix.
struct Page {
    std::uint8_t prefix;
    std::array<std::uint16_t, 256> row;
};

// The assembler's forms of a mnemonic: a row and the modes the assembler matches it under,
// which may differ from the row's own (DECW @RR for the row DECW @R).
struct Form {
    Op op;
    Mode mode[MAX_OPERANDS];
    std::uint8_t page;
    std::uint8_t opcode;
};

// A mnemonic's forms: first and count index the model's forms.
struct FormRange {
    std::uint16_t first;
    std::uint16_t count;
};

// A mnemonic that is another's notation only: BSET b,r is BIT 1,b,r. The assembler reads its
// operands, puts first_operand before them and matches the forms of op.
struct Alias {
    std::string_view name;  // upper case
    Op op;
    std::uint8_t first_operand;
};

enum Feature : std::uint32_t {
    FEATURE_HALT_STOP = 1,    // HALT and STOP
    FEATURE_WATCHDOG = 2,     // WDT and WDH
    FEATURE_PREFIX_PAGE = 4,  // a second opcode page behind a prefix byte
};

struct CpuModel {
    CpuId id;
    std::string_view name;  // as the command lines spell it, lower case
    std::uint32_t features;
    unsigned register_address_bits;
    unsigned interrupt_cycles;  // taking an interrupt
    Table<ControlRegister> control_registers;
    Table<Condition> conditions;
    Table<Row> rows;  // every row of the family's table, this CPU's and others'
    Table<Page> pages;
    Table<Form> forms;  // the family's; forms() gives those of the model
    const std::array<FormRange, ALL_OP_COUNT>* form_ranges;  // by Op
    Table<Alias> aliases;

    bool has(Feature feature) const { return (features & feature) != 0; }
};

// The model of a CPU id, and of a name ignoring case ("z8", "Z86C", "eZ8"); nullptr when none
// is called so.
const CpuModel& cpu_model(CpuId id);
const CpuModel* find_cpu(std::string_view name);

}  // namespace isa
