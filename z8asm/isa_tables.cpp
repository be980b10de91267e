// The mnemonic table, the operand-pattern lists and the condition names of the Z8.
#include "isa_tables.hpp"

#include <array>
#include <iterator>

namespace z8asm {
namespace {

// Families share their rows; X is the member's high nibble (ADC is 0x10), so X | 0x2 is x2.
// Every list ends with its all-zero row.

// clang-format off
template <std::uint16_t X>
constexpr OperandPattern ARITHMETIC_FAMILY[] = {
    // dest_mode       source_mode       length  opcode    form1        form2
    {AM_WORK_REG,      AM_WORK_REG,      2,      X | 0x2,  EF_PACK_DS,  EF_NONE},    // r1, r2
    {AM_WORK_REG,      AM_IND_WORK_REG,  2,      X | 0x3,  EF_PACK_DS,  EF_NONE},    // r1, @r2
    {AM_REG,           AM_REG,           3,      X | 0x4,  EF_SOURCE,   EF_DEST},    // R1, R2
    {AM_REG,           AM_IND_REG,       3,      X | 0x5,  EF_SOURCE,   EF_DEST},    // R1, @R2
    {AM_REG,           AM_IMMEDIATE,     3,      X | 0x6,  EF_DEST,     EF_SOURCE},  // R1, #IM
    {AM_IND_REG,       AM_IMMEDIATE,     3,      X | 0x7,  EF_DEST,     EF_SOURCE},  // @R1, #IM
    {},
};

template <std::uint16_t X>
constexpr OperandPattern REGISTER_FAMILY[] = {
    // dest_mode       source_mode       length  opcode    form1        form2
    {AM_REG,           AM_NONE,          2,      X | 0x0,  EF_DEST,     EF_NONE},    // R
    {AM_IND_REG,       AM_NONE,          2,      X | 0x1,  EF_DEST,     EF_NONE},    // @R
    {},
};

constexpr OperandPattern INC_LIST[] = {
    // dest_mode       source_mode       length  opcode    form1        form2
    {AM_WORK_REG,      AM_NONE,          1,      0x0E,     EF_OP_DEST,  EF_NONE},    // r
    {AM_REG,           AM_NONE,          2,      0x20,     EF_DEST,     EF_NONE},    // R
    {AM_IND_REG,       AM_NONE,          2,      0x21,     EF_DEST,     EF_NONE},    // @R
    {},
};

// The third row is the Z8's own notation DECW @R / INCW @R for the opcode of the second.
template <std::uint16_t X>
constexpr OperandPattern WORD_LIST[] = {
    // dest_mode       source_mode       length  opcode    form1        form2
    {AM_PAIR,          AM_NONE,          2,      X | 0x0,  EF_DEST,     EF_NONE},    // RR
    {AM_IND_PAIR,      AM_NONE,          2,      X | 0x1,  EF_DEST,     EF_NONE},    // @RR
    {AM_IND_REG,       AM_NONE,          2,      X | 0x1,  EF_DEST,     EF_NONE},    // @R
    {},
};

constexpr OperandPattern CALL_LIST[] = {
    // dest_mode       source_mode       length  opcode    form1        form2
    {AM_DIRECT,        AM_NONE,          3,      0xD6,     EF_DEST,     EF_NONE},    // DA
    {AM_IND_PAIR,      AM_NONE,          2,      0xD4,     EF_DEST,     EF_NONE},    // @RR
    {},
};

constexpr OperandPattern SRP_LIST[] = {
    // dest_mode       source_mode       length  opcode    form1        form2
    {AM_IMMEDIATE,     AM_NONE,          2,      0x31,     EF_DEST,     EF_NONE},    // #IM
    {},
};

// JP's indirect forms; its direct and conditional jumps are a special form.
constexpr OperandPattern JP_LIST[] = {
    // dest_mode       source_mode       length  opcode    form1        form2
    {AM_IND_REG,       AM_NONE,          2,      0x30,     EF_DEST,     EF_NONE},    // @R naming the pair
    {AM_IND_PAIR,      AM_NONE,          2,      0x30,     EF_DEST,     EF_NONE},    // @RR
    {},
};

constexpr OperandPattern LD_LIST[] = {
    // dest_mode       source_mode       length  opcode    form1         form2
    {AM_WORK_REG,      AM_IMMEDIATE,     2,      0x0C,     EF_OP_DEST,   EF_SOURCE},  // r1, #IM
    {AM_WORK_REG,      AM_REG,           2,      0x08,     EF_OP_DEST,   EF_SOURCE},  // r1, R2
    {AM_REG,           AM_WORK_REG,      2,      0x09,     EF_OP_SOURCE, EF_DEST},    // R2, r1
    {AM_WORK_REG,      AM_IND_WORK_REG,  2,      0xE3,     EF_PACK_DS,   EF_NONE},    // r1, @r2
    {AM_IND_WORK_REG,  AM_WORK_REG,      2,      0xF3,     EF_PACK_DS,   EF_NONE},    // @r1, r2
    {AM_REG,           AM_REG,           3,      0xE4,     EF_SOURCE,    EF_DEST},    // R1, R2
    {AM_REG,           AM_IND_REG,       3,      0xE5,     EF_SOURCE,    EF_DEST},    // R1, @R2
    {AM_REG,           AM_IMMEDIATE,     3,      0xE6,     EF_DEST,      EF_SOURCE},  // R1, #IM
    {AM_IND_REG,       AM_IMMEDIATE,     3,      0xE7,     EF_DEST,      EF_SOURCE},  // @R1, #IM
    {AM_IND_REG,       AM_REG,           3,      0xF5,     EF_SOURCE,    EF_DEST},    // @R1, R2
    {},
};

template <std::uint16_t TO_REG, std::uint16_t TO_MEMORY>
constexpr OperandPattern EXTERNAL_LOAD_LIST[] = {
    // dest_mode       source_mode       length  opcode     form1       form2
    {AM_WORK_REG,      AM_IND_WORK_PAIR, 2,      TO_REG,    EF_PACK_DS, EF_NONE},    // r1, @rr2
    {AM_IND_WORK_PAIR, AM_WORK_REG,      2,      TO_MEMORY, EF_PACK_SD, EF_NONE},    // @rr1, r2
    {},
};

template <std::uint16_t TO_REG, std::uint16_t TO_MEMORY>
constexpr OperandPattern EXTERNAL_LOAD_INCREMENT_LIST[] = {
    // dest_mode       source_mode       length  opcode     form1       form2
    {AM_IND_WORK_REG,  AM_IND_WORK_PAIR, 2,      TO_REG,    EF_PACK_DS, EF_NONE},    // @r1, @rr2
    {AM_IND_WORK_PAIR, AM_IND_WORK_REG,  2,      TO_MEMORY, EF_PACK_SD, EF_NONE},    // @rr1, @r2
    {},
};

template <std::uint16_t OPCODE>
constexpr OperandPattern IMPLIED_LIST[] = {
    // dest_mode       source_mode       length  opcode     form1       form2
    {AM_IMPLIED,       AM_NONE,          1,      OPCODE,    EF_NONE,    EF_NONE},
    {},
};
// clang-format on

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// clang-format off
constexpr OpcodeEntry OPCODES[44] = {
    // mnemonic instruction_class   patterns                                   indexed
    {"Invalid", 0,                  nullptr,                                   false},  // never found
    {"ADC",     CLASS_TWO_OPERAND,  ARITHMETIC_FAMILY<0x10>,                   false},
    {"ADD",     CLASS_TWO_OPERAND,  ARITHMETIC_FAMILY<0x00>,                   false},
    {"AND",     CLASS_TWO_OPERAND,  ARITHMETIC_FAMILY<0x50>,                   false},
    {"CALL",    CLASS_ONE_OPERAND,  CALL_LIST,                                 false},
    {"CCF",     CLASS_NO_OPERAND,   IMPLIED_LIST<0xEF>,                        false},
    {"CLR",     CLASS_ONE_OPERAND,  REGISTER_FAMILY<0xB0>,                     false},
    {"COM",     CLASS_ONE_OPERAND,  REGISTER_FAMILY<0x60>,                     false},
    {"CP",      CLASS_TWO_OPERAND,  ARITHMETIC_FAMILY<0xA0>,                   false},
    {"DA",      CLASS_ONE_OPERAND,  REGISTER_FAMILY<0x40>,                     false},
    {"DEC",     CLASS_ONE_OPERAND,  REGISTER_FAMILY<0x00>,                     false},
    {"DECW",    CLASS_ONE_OPERAND,  WORD_LIST<0x80>,                           false},
    {"DI",      CLASS_NO_OPERAND,   IMPLIED_LIST<0x8F>,                        false},
    {"DJNZ",    CLASS_DJNZ,         nullptr,                                   false},
    {"EI",      CLASS_NO_OPERAND,   IMPLIED_LIST<0x9F>,                        false},
    {"INC",     CLASS_ONE_OPERAND,  INC_LIST,                                  false},
    {"INCW",    CLASS_ONE_OPERAND,  WORD_LIST<0xA0>,                           false},
    {"IRET",    CLASS_NO_OPERAND,   IMPLIED_LIST<0xBF>,                        false},
    {"JP",      CLASS_JP,           JP_LIST,                                   false},
    {"JR",      CLASS_JR,           nullptr,                                   false},
    {"LD",      CLASS_TWO_OPERAND,  LD_LIST,                                   true},
    {"LDC",     CLASS_TWO_OPERAND,  EXTERNAL_LOAD_LIST<0xC2, 0xD2>,            false},
    {"LDCI",    CLASS_TWO_OPERAND,  EXTERNAL_LOAD_INCREMENT_LIST<0xC3, 0xD3>,  false},
    {"LDE",     CLASS_TWO_OPERAND,  EXTERNAL_LOAD_LIST<0x82, 0x92>,            false},
    {"LDEI",    CLASS_TWO_OPERAND,  EXTERNAL_LOAD_INCREMENT_LIST<0x83, 0x93>,  false},
    {"NOP",     CLASS_NO_OPERAND,   IMPLIED_LIST<0xFF>,                        false},
    {"OR",      CLASS_TWO_OPERAND,  ARITHMETIC_FAMILY<0x40>,                   false},
    {"POP",     CLASS_ONE_OPERAND,  REGISTER_FAMILY<0x50>,                     false},
    {"PUSH",    CLASS_ONE_OPERAND,  REGISTER_FAMILY<0x70>,                     false},
    {"RCF",     CLASS_NO_OPERAND,   IMPLIED_LIST<0xCF>,                        false},
    {"RET",     CLASS_NO_OPERAND,   IMPLIED_LIST<0xAF>,                        false},
    {"RL",      CLASS_ONE_OPERAND,  REGISTER_FAMILY<0x90>,                     false},
    {"RLC",     CLASS_ONE_OPERAND,  REGISTER_FAMILY<0x10>,                     false},
    {"RR",      CLASS_ONE_OPERAND,  REGISTER_FAMILY<0xE0>,                     false},
    {"RRC",     CLASS_ONE_OPERAND,  REGISTER_FAMILY<0xC0>,                     false},
    {"SBC",     CLASS_TWO_OPERAND,  ARITHMETIC_FAMILY<0x30>,                   false},
    {"SCF",     CLASS_NO_OPERAND,   IMPLIED_LIST<0xDF>,                        false},
    {"SRA",     CLASS_ONE_OPERAND,  REGISTER_FAMILY<0xD0>,                     false},
    {"SRP",     CLASS_ONE_OPERAND,  SRP_LIST,                                  false},
    {"SUB",     CLASS_TWO_OPERAND,  ARITHMETIC_FAMILY<0x20>,                   false},
    {"SWAP",    CLASS_ONE_OPERAND,  REGISTER_FAMILY<0xF0>,                     false},
    {"TCM",     CLASS_TWO_OPERAND,  ARITHMETIC_FAMILY<0x60>,                   false},
    {"TM",      CLASS_TWO_OPERAND,  ARITHMETIC_FAMILY<0x70>,                   false},
    {"XOR",     CLASS_TWO_OPERAND,  ARITHMETIC_FAMILY<0xB0>,                   false},
};

const ConditionCode CONDITION_CODES[20] = {
    // name     code
    {"C",       0x70},
    {"NC",      0xF0},
    {"Z",       0x60},
    {"NZ",      0xE0},
    {"PL",      0xD0},
    {"MI",      0x50},
    {"OV",      0x40},
    {"NOV",     0xC0},
    {"EQ",      0x60},
    {"NE",      0xE0},
    {"GE",      0x90},
    {"LT",      0x10},
    {"GT",      0xA0},
    {"LE",      0x20},
    {"UGE",     0xF0},
    {"ULT",     0x70},
    {"UGT",     0xB0},
    {"ULE",     0x30},
    {"ALWAYS",  CONDITION_ALWAYS},
    {"NEVER",   0x00},
};
// clang-format on

namespace {

// Rows 1 to 43 by the first letter of their mnemonic, from its first row to its last, and the
// length of every mnemonic: a lookup compares a name only with the rows of its letter and
// length, in table order, instead of with all 43.
struct LetterRows {
    std::uint8_t first = 0;
    std::uint8_t end = 0;
};
constexpr std::array<LetterRows, 26> MNEMONIC_ROWS = [] {
    std::array<LetterRows, 26> rows{};
    for (std::size_t i = 1; i < std::size(OPCODES); ++i) {
        LetterRows& letter = rows[static_cast<std::size_t>(OPCODES[i].mnemonic[0] - 'A')];
        if (letter.end == 0) letter.first = static_cast<std::uint8_t>(i);
        letter.end = static_cast<std::uint8_t>(i + 1);
    }
    return rows;
}();
constexpr bool mnemonics_are_upper_case_letters() {
    for (std::size_t i = 1; i < std::size(OPCODES); ++i) {
        for (const char* c = OPCODES[i].mnemonic; *c != '\0'; ++c) {
            if (*c < 'A' || *c > 'Z') return false;
        }
    }
    return true;
}
static_assert(mnemonics_are_upper_case_letters(), "find_mnemonic folds letters only");
constexpr std::array<std::size_t, std::size(OPCODES)> MNEMONIC_LENGTHS = [] {
    std::array<std::size_t, std::size(OPCODES)> lengths{};
    for (std::size_t i = 0; i < std::size(OPCODES); ++i) {
        while (OPCODES[i].mnemonic[lengths[i]] != '\0') ++lengths[i];
    }
    return lengths;
}();

}  // namespace

// The scan of every row was the largest cost of every source line.
int find_mnemonic(std::string_view name) {
    if (name.empty()) return 0;
    char c = name[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return 0;
    const LetterRows& rows = MNEMONIC_ROWS[static_cast<std::size_t>(c - 'A')];
    for (int i = rows.first; i < rows.end; ++i) {
        if (MNEMONIC_LENGTHS[static_cast<std::size_t>(i)] != name.size()) continue;
        // The table's mnemonics are upper-case letters: a character matches as it is or in
        // lower case.
        const char* text = OPCODES[i].mnemonic;
        std::size_t k = 1;
        while (k < name.size() && (name[k] == text[k] || name[k] == text[k] + ('a' - 'A'))) ++k;
        if (k == name.size()) return i;
    }
    return 0;
}

std::optional<std::uint16_t> find_condition_code(std::string_view name) {
    for (const ConditionCode& condition : CONDITION_CODES) {
        if (equal_ignoring_case(name, condition.name)) return condition.code;
    }
    return std::nullopt;
}

}  // namespace z8asm
