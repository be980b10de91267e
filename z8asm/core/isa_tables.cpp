// The mnemonic table, the operand-pattern lists and the condition names of the Z8.
#include "isa_tables.hpp"

#include <algorithm>
#include <iterator>

#include "text.hpp"

namespace z8asm {
namespace {

// Families share their rows; X is the member's high nibble (ADC is 0x10), so X | 0x2 is x2.
// Every list ends with its all-zero row.

// clang-format off
template <std::uint8_t X>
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

template <std::uint8_t X>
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
template <std::uint8_t X>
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

template <std::uint8_t TO_REG, std::uint8_t TO_MEMORY>
constexpr OperandPattern EXTERNAL_LOAD_LIST[] = {
    // dest_mode       source_mode       length  opcode     form1       form2
    {AM_WORK_REG,      AM_IND_WORK_PAIR, 2,      TO_REG,    EF_PACK_DS, EF_NONE},    // r1, @rr2
    {AM_IND_WORK_PAIR, AM_WORK_REG,      2,      TO_MEMORY, EF_PACK_SD, EF_NONE},    // @rr1, r2
    {},
};

template <std::uint8_t TO_REG, std::uint8_t TO_MEMORY>
constexpr OperandPattern EXTERNAL_LOAD_INCREMENT_LIST[] = {
    // dest_mode       source_mode       length  opcode     form1       form2
    {AM_IND_WORK_REG,  AM_IND_WORK_PAIR, 2,      TO_REG,    EF_PACK_DS, EF_NONE},    // @r1, @rr2
    {AM_IND_WORK_PAIR, AM_IND_WORK_REG,  2,      TO_MEMORY, EF_PACK_SD, EF_NONE},    // @rr1, @r2
    {},
};

template <std::uint8_t OPCODE>
constexpr OperandPattern IMPLIED_LIST[] = {
    // dest_mode       source_mode       length  opcode     form1       form2
    {AM_IMPLIED,       AM_NONE,          1,      OPCODE,    EF_NONE,    EF_NONE},
    {},
};
// clang-format on

}  // namespace

// clang-format off
constexpr OpcodeEntry OPCODES[44] = {
    // mnemonic instruction_class   patterns                                   indexed
    {"Invalid", CLASS_NONE,         nullptr,                                   false},  // never found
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

constexpr OpcodeEntry CMOS_OPCODES[4] = {
    // mnemonic instruction_class   patterns                                   indexed
    {"HALT",    CLASS_NO_OPERAND,   IMPLIED_LIST<0x7F>,                        false},
    {"STOP",    CLASS_NO_OPERAND,   IMPLIED_LIST<0x6F>,                        false},
    {"WDH",     CLASS_NO_OPERAND,   IMPLIED_LIST<0x4F>,                        false},
    {"WDT",     CLASS_NO_OPERAND,   IMPLIED_LIST<0x5F>,                        false},
};

constexpr ConditionCode CONDITION_CODES[20] = {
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

// Every line looks up its mnemonic, every jump its condition: a name of up to eight characters
// is a word, its first character in the top byte, so that words compare as the names do, and
// its letters folded to upper case by clearing bit 5 of each byte. That makes a non-letter equal
// to an upper-case letter only if it was its lower case, so against the tables' upper-case
// names a key matches exactly the names equal ignoring case.
constexpr std::uint64_t FOLD_TO_UPPER = 0xDFDFDFDFDFDFDFDFu;

constexpr std::uint64_t table_key(std::string_view name) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    }
    return key;
}

std::uint64_t name_key(std::string_view name) {
    return __builtin_bswap64(load_word(name)) & FOLD_TO_UPPER;
}

constexpr bool is_upper_case_word(std::string_view name) {
    for (char c : name) {
        if (c < 'A' || c > 'Z') return false;
    }
    return !name.empty() && name.size() <= 8;
}

// The key of each OPCODES entry; entry 0 is never searched.
constexpr auto MNEMONIC_KEYS = [] {
    struct Keys {
        std::uint64_t key[std::size(OPCODES)];
    } keys{};
    for (std::size_t i = 1; i < std::size(OPCODES); ++i)
        keys.key[i] = table_key(OPCODES[i].mnemonic);
    return keys;
}();

constexpr bool mnemonics_fit_and_are_sorted() {
    for (std::size_t i = 1; i < std::size(OPCODES); ++i) {
        if (!is_upper_case_word(OPCODES[i].mnemonic)) return false;
        if (i > 1 && MNEMONIC_KEYS.key[i - 1] >= MNEMONIC_KEYS.key[i]) return false;
    }
    return true;
}
static_assert(mnemonics_fit_and_are_sorted(),
              "mnemonics are one to eight upper-case letters, in alphabetical order");

constexpr bool condition_names_fit() {
    for (const ConditionCode& condition : CONDITION_CODES) {
        if (!is_upper_case_word(condition.name)) return false;
    }
    return true;
}
static_assert(condition_names_fit(), "condition names are one to eight upper-case letters");

// Every statement looks its mnemonic up. A table hashed by the key finds it in a probe or two
// where a binary search over the sorted keys took six branches that fail at random; it takes
// about a twentieth off a program's time.
constexpr std::size_t MNEMONIC_SLOTS = 256;

constexpr std::size_t mnemonic_slot(std::uint64_t key) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 56);
}

constexpr auto MNEMONIC_INDEX = [] {
    static_assert(std::size(OPCODES) < MNEMONIC_SLOTS / 2, "the index stays at most half full");
    struct Slots {
        std::uint8_t entry[MNEMONIC_SLOTS];  // an OPCODES index, 0 when free
    } slots{};
    for (std::size_t i = 1; i < std::size(OPCODES); ++i) {
        std::size_t slot = mnemonic_slot(MNEMONIC_KEYS.key[i]);
        while (slots.entry[slot] != 0) slot = (slot + 1) % MNEMONIC_SLOTS;
        slots.entry[slot] = static_cast<std::uint8_t>(i);
    }
    return slots;
}();

}  // namespace

int find_mnemonic(std::string_view name) {
    if (name.empty() || name.size() > 8) return 0;
    const std::uint64_t key = name_key(name);
    for (std::size_t slot = mnemonic_slot(key);; slot = (slot + 1) % MNEMONIC_SLOTS) {
        const int index = MNEMONIC_INDEX.entry[slot];
        if (index == 0) return 0;
        if (MNEMONIC_KEYS.key[index] == key) {
            return OPCODES[index].mnemonic.size() == name.size() ? index : 0;
        }
    }
}

const OpcodeEntry* find_instruction(std::string_view name, bool cmos) {
    if (const int mnemonic = find_mnemonic(name)) return &OPCODES[mnemonic];
    if (!cmos) return nullptr;
    for (const OpcodeEntry& entry : CMOS_OPCODES) {
        if (compare_ignoring_case(name, entry.mnemonic) == 0) return &entry;
    }
    return nullptr;
}

std::optional<std::uint16_t> find_condition_code(std::string_view name) {
    if (const ConditionCode* condition = find_named(CONDITION_CODES, name)) return condition->code;
    return std::nullopt;
}

}  // namespace z8asm
