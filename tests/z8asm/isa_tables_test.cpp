// The instruction set tables: lookups, invariants over every row, and every Z8 opcode reachable.
#include "isa_tables.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "encode_support.hpp"

namespace {

using z8asm::OPCODES;
using z8asm::OperandPattern;
using z8asm_test::encode;
using z8asm_test::Statement;

using Bytes = std::vector<std::uint8_t>;

// find_mnemonic gives an index into OPCODES, with 0 for a name that is no mnemonic. Real entries
// therefore start at index 1.
TEST(FindMnemonic, WholeNameIgnoringCase) {
    struct Case {
        const char* name;
        std::string_view mnemonic;  // empty: no mnemonic
    };
    // Besides the plain names, the rows try one that is cut short (L), ones with something added
    // (LDX, LDCIX, "LD " with a space), directives, and a byte outside ASCII, which must not upset
    // the folding of case.
    const Case cases[] = {
        {"ld", "LD"},   {"Ld", "LD"},   {"LD", "LD"},     {"lD", "LD"},    {"LDX", ""},
        {"L", ""},      {"", ""},       {"LD ", ""},      {"Invalid", ""}, {"INVALID", ""},
        {"adc", "ADC"}, {"XOR", "XOR"}, {"djnz", "DJNZ"}, {"Jp", "JP"},    {"jr", "JR"},
        {"ORG", ""},    {"DB", ""},     {"LDCIX", ""},    {"ld\xE9", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int index = z8asm::find_mnemonic(c.name);
        // Index 0 is turned into an empty name before the comparison, so the text stored in entry
        // 0 plays no part in the result.
        EXPECT_EQ(index == 0 ? std::string_view() : OPCODES[index].mnemonic, c.mnemonic);
    }
    // A NUL byte is no end of the name.
    EXPECT_EQ(z8asm::find_mnemonic(std::string_view("LD\0", 3)), 0);
}

TEST(FindMnemonic, EveryMnemonicInEitherCase) {
    // Each name has to lead back to its own index, which also proves that no two entries share a
    // mnemonic: the later of two equal names would get the index of the earlier, or the other way
    // round.
    for (std::size_t i = 1; i < std::size(OPCODES); ++i) {
        SCOPED_TRACE(OPCODES[i].mnemonic);
        std::string lower(OPCODES[i].mnemonic);
        // Shifts the letter by the distance between the cases: 'L' is 76, and 76 - 65 + 97 = 108
        // is 'l'. This holds for A to Z only, so a mnemonic with a digit in it would need another
        // way to lower it.
        for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
        EXPECT_EQ(z8asm::find_mnemonic(OPCODES[i].mnemonic), static_cast<int>(i));
        EXPECT_EQ(z8asm::find_mnemonic(lower), static_cast<int>(i));
    }
}

TEST(FindConditionCode, NamesIgnoringCase) {
    struct Case {
        const char* name;
        // Optional, because 0x00 is a real code, that of "never", and so cannot also mean that the
        // name is unknown.
        std::optional<std::uint16_t> code;
    };
    // Several names share a code: NZ and NE are both 0xE0, ULT and C both 0x70, UGE and NC both
    // 0xF0. The names that must fail include a lone N and ALWAY, so a mere beginning of a name is
    // not enough.
    const Case cases[] = {
        {"nz", 0xE0},
        {"NE", 0xE0},
        {"ULT", 0x70},
        {"C", 0x70},
        {"c", 0x70},
        {"UGE", 0xF0},
        {"nc", 0xF0},
        {"eq", 0x60},
        {"ule", 0x30},
        {"Gt", 0xA0},
        {"always", 0x80},
        {"ALWAYS", 0x80},
        {"never", 0x00},
        {"NeVeR", 0x00},
        {"T", std::nullopt},
        {"F", std::nullopt},
        {"NEVERX", std::nullopt},
        {"n\xC3", std::nullopt},
        {"", std::nullopt},
        {"NZ ", std::nullopt},
        {"N", std::nullopt},
        {"ALWAY", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(z8asm::find_condition_code(c.name), c.code);
    }
}

TEST(FindConditionCode, EveryConditionNibbleHasAName) {
    std::set<std::uint16_t> codes;
    std::set<std::string> names;
    for (const z8asm::ConditionCode& condition : z8asm::CONDITION_CODES) {
        SCOPED_TRACE(condition.name);
        // The mask leaves out bits 4 to 7, the only ones a code may use, since it is the high
        // nibble of an opcode. 0xE0 passes; 0x0E and 0x1E0 do not.
        EXPECT_EQ(condition.code & 0xFF0F, 0);
        EXPECT_TRUE(names.insert(std::string(condition.name)).second) << "name twice";
        codes.insert(condition.code);
    }
    // Codes may repeat, because of the synonyms, but a nibble has only 16 values. Sixteen
    // different codes therefore mean that none is left without a name.
    EXPECT_EQ(codes.size(), 16u);
}

// The values 7 and 8 lie inside the range but may not appear in a row. AM_NONE has to pass, since
// rows without a second operand carry it as their source mode.
bool is_address_mode(std::uint16_t mode) {
    return mode <= z8asm::AM_WORK_PAIR && mode != 7 && mode != 8;
}

// The forms a table row may use are the run up to EF_DEST and two single values after it. Any
// other value above EF_DEST is refused, so a new form for the tables has to be added here.
bool is_emit_form(std::uint16_t form) {
    return form <= z8asm::EF_DEST || form == z8asm::EF_OP_SOURCE || form == z8asm::EF_PACK_SD;
}

TEST(PatternLists, RowsAreWellFormed) {
    for (int i = 1; i < 44; ++i) {
        const z8asm::OpcodeEntry& entry = OPCODES[i];
        SCOPED_TRACE(entry.mnemonic);
        // Entries of the classes up to CLASS_NO_OPERAND are encoded from their pattern list and
        // must have one. Those of later classes may have none and are then passed over, but a list
        // they do have is held to the same rules.
        const bool table_driven = entry.instruction_class <= z8asm::CLASS_NO_OPERAND;
        if (table_driven) {
            ASSERT_NE(entry.patterns, nullptr);
        }
        if (entry.patterns == nullptr) continue;
        std::set<std::pair<std::uint16_t, std::uint16_t>> mode_pairs;
        // Declared outside the loop because it is needed afterwards, as the index of the end row
        // and as the number of rows before it.
        int k = 0;
        for (; entry.patterns[k].dest_mode != z8asm::AM_NONE; ++k) {
            // A list has no stored length, only an end row whose destination mode is AM_NONE. The
            // bound stops the walk when that row was forgotten, instead of reading on into
            // whatever follows the list.
            ASSERT_LT(k, 16) << "list without its end row";
            const OperandPattern& row = entry.patterns[k];
            SCOPED_TRACE(k);
            EXPECT_TRUE(is_address_mode(row.dest_mode));
            EXPECT_TRUE(is_address_mode(row.source_mode));
            // The length counts the opcode as well, so it is 1 for a bare opcode and at most 3, as
            // in CALL with a 16-bit address.
            EXPECT_GE(row.length, 1);
            EXPECT_LE(row.length, 3);
            EXPECT_TRUE(is_emit_form(row.form1));
            EXPECT_TRUE(is_emit_form(row.form2));
            // The operand modes are all that tells the rows of a list apart, so of two rows with
            // the same pair one could never be chosen.
            EXPECT_TRUE(mode_pairs.insert({row.dest_mode, row.source_mode}).second)
                << "mode pair twice";
            if (entry.instruction_class != z8asm::CLASS_TWO_OPERAND) {
                EXPECT_EQ(row.source_mode, z8asm::AM_NONE);
            } else {
                EXPECT_NE(row.source_mode, z8asm::AM_NONE);
            }
            // Compares two truth values, so it checks both directions: an entry without operands
            // has only implied rows, and no other entry has one.
            EXPECT_EQ(row.dest_mode == z8asm::AM_IMPLIED,
                      entry.instruction_class == z8asm::CLASS_NO_OPERAND);
        }
        const OperandPattern& end = entry.patterns[k];
        // The OR of the fields is zero only if every one of them is. The destination mode needs no
        // check here, since its being AM_NONE ended the loop.
        EXPECT_EQ(end.source_mode | end.length | end.opcode_byte | end.form1 | end.form2, 0)
            << "the end row is not all zero";
        EXPECT_GE(k, 1);
        if (entry.instruction_class == z8asm::CLASS_NO_OPERAND) {
            EXPECT_EQ(k, 1);
        }
    }
}

// Operand text of each mode, and the value that text has.
struct ModeText {
    std::uint16_t mode;
    const char* text;
    int nibble;  // the value a packed field or an opcode nibble carries
};

// clang-format off
const ModeText MODE_TEXTS[] = {
    // mode                     text      nibble
    {z8asm::AM_WORK_REG,        "R5",     5},
    {z8asm::AM_REG,             "R:$20",  0},
    {z8asm::AM_IND_WORK_REG,    "@R5",    5},
    {z8asm::AM_IND_REG,         "@R:$20", 0},
    {z8asm::AM_IND_WORK_PAIR,   "@RR4",   4},
    {z8asm::AM_IND_PAIR,        "@RR:$30", 0},
    {z8asm::AM_PAIR,            "RR:$10", 0},
    {z8asm::AM_IMMEDIATE,       "#$41",   0},
    {z8asm::AM_DIRECT,          "$1234",  0},
    {z8asm::AM_WORK_PAIR,       "RR4",    4},
    {z8asm::AM_IMPLIED,         "",       0},
    {z8asm::AM_NONE,            "",       0},
};
// clang-format on

const ModeText& text_of(std::uint16_t mode) {
    for (const ModeText& m : MODE_TEXTS) {
        if (m.mode == mode) return m;
    }
    // The function has to return a reference, which rules out the ASSERT macros, as they return
    // nothing. It records a failure and falls back to the first entry, so the caller can go on
    // without a null to handle.
    ADD_FAILURE() << "no text for mode " << mode;
    return MODE_TEXTS[0];
}

// Written in its own modes, every row is the one the encoder picks: no row is shadowed
// by another, and each emits exactly its length in bytes.
TEST(PatternLists, EveryRowIsReachableAndEmitsItsLength) {
    for (int i = 1; i < 44; ++i) {
        const z8asm::OpcodeEntry& entry = OPCODES[i];
        if (entry.patterns == nullptr) continue;
        for (int k = 0; entry.patterns[k].dest_mode != z8asm::AM_NONE; ++k) {
            const OperandPattern& row = entry.patterns[k];
            const ModeText& dest = text_of(row.dest_mode);
            const ModeText& source = text_of(row.source_mode);
            // AM_NONE and AM_IMPLIED have empty texts, so a row with one operand or none gives a
            // statement with those operands left blank.
            const Statement stmt{entry.mnemonic, dest.text, source.text};
            SCOPED_TRACE(z8asm_test::describe(stmt));
            const z8asm_test::Encoded e = encode(stmt);
            ASSERT_EQ(e.fatal, "") << e.console;
            ASSERT_EQ(e.length, row.length);
            // These are assertions because the first byte is read below. With a row length of at
            // least 1, a match means that there is such a byte.
            ASSERT_EQ(e.bytes.size(), row.length);
            // Where the form packs a register into the opcode, its number goes in the high nibble:
            // an opcode byte of 0x0E with R5 gives 0x0E + 5 * 16 = 0x5E. The sum is an int, so one
            // that ran past 0xFF would show up as a mismatch and not wrap round.
            int opcode = row.opcode_byte;
            if (row.form1 == z8asm::EF_OP_DEST) opcode += dest.nibble * 16;
            if (row.form1 == z8asm::EF_OP_SOURCE) opcode += source.nibble * 16;
            EXPECT_EQ(e.bytes[0], opcode);
        }
    }
}

struct OpcodeCase {
    Statement stmt;
    Bytes bytes;
};

// The opcodes the Z8 leaves unassigned: no source can produce them.
// clang-format off
const std::uint8_t UNASSIGNED_OPCODES[] = {
    0x0F, 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F,
    0x84, 0x85, 0x86, 0x87, 0x94, 0x95, 0x96, 0x97,
    0xC4, 0xC5, 0xC6, 0xD5, 0xE2, 0xF2, 0xF4, 0xF6, 0xF7,
};

// The opcodes outside the regular families, in opcode order. Pass 2 at 0x0100.
const OpcodeCase IRREGULAR_OPCODES[] = {
    {{"INC",  "R:$20"},           {0x20, 0x20}},
    {{"INC",  "@R:$20"},          {0x21, 0x20}},
    {{"JP",   "@RR:$20"},         {0x30, 0x20}},
    {{"SRP",  "#$20"},            {0x31, 0x20}},
    {{"DECW", "RR:$20"},          {0x80, 0x20}},
    {{"DECW", "@RR:$20"},         {0x81, 0x20}},
    {{"LDE",  "R3", "@RR4"},      {0x82, 0x34}},
    {{"LDEI", "@R3", "@RR4"},     {0x83, 0x34}},
    {{"DI"},                      {0x8F}},
    {{"LDE",  "@RR4", "R3"},      {0x92, 0x34}},
    {{"LDEI", "@RR4", "@R3"},     {0x93, 0x34}},
    {{"EI"},                      {0x9F}},
    {{"INCW", "RR:$20"},          {0xA0, 0x20}},
    {{"INCW", "@RR:$20"},         {0xA1, 0x20}},
    {{"RET"},                     {0xAF}},
    {{"IRET"},                    {0xBF}},
    {{"LDC",  "R3", "@RR4"},      {0xC2, 0x34}},
    {{"LDCI", "@R3", "@RR4"},     {0xC3, 0x34}},
    {{"LD",   "R3", "R:$20(R4)"}, {0xC7, 0x34, 0x20}},
    {{"RCF"},                     {0xCF}},
    {{"LDC",  "@RR4", "R3"},      {0xD2, 0x34}},
    {{"LDCI", "@RR4", "@R3"},     {0xD3, 0x34}},
    {{"CALL", "@RR:$20"},         {0xD4, 0x20}},
    {{"CALL", "$1234"},           {0xD6, 0x12, 0x34}},
    {{"LD",   "R:$20(R4)", "R3"}, {0xD7, 0x34, 0x20}},
    {{"SCF"},                     {0xDF}},
    {{"LD",   "R3", "@R4"},       {0xE3, 0x34}},
    {{"LD",   "R:$20", "R:$30"},  {0xE4, 0x30, 0x20}},
    {{"LD",   "R:$20", "@R:$30"}, {0xE5, 0x30, 0x20}},
    {{"LD",   "R:$20", "#$41"},   {0xE6, 0x20, 0x41}},
    {{"LD",   "@R:$20", "#$41"},  {0xE7, 0x20, 0x41}},
    {{"CCF"},                     {0xEF}},
    {{"LD",   "@R3", "R4"},       {0xF3, 0x34}},
    {{"LD",   "@R:$20", "R:$30"}, {0xF5, 0x30, 0x20}},
    {{"NOP"},                     {0xFF}},
};

// Columns x0 and x1: the register family, with its high nibble.
const std::pair<const char*, std::uint8_t> REGISTER_FAMILY[] = {
    {"DEC", 0x00}, {"RLC", 0x10}, {"DA",  0x40}, {"POP",  0x50}, {"COM", 0x60}, {"PUSH", 0x70},
    {"RL",  0x90}, {"CLR", 0xB0}, {"RRC", 0xC0}, {"SRA",  0xD0}, {"RR",  0xE0}, {"SWAP", 0xF0},
};

// Columns x2 to x7: the arithmetic family.
const std::pair<const char*, std::uint8_t> ARITHMETIC_FAMILY[] = {
    {"ADD", 0x00}, {"ADC", 0x10}, {"SUB", 0x20}, {"SBC", 0x30}, {"OR", 0x40},
    {"AND", 0x50}, {"TCM", 0x60}, {"TM",  0x70}, {"CP",  0xA0}, {"XOR", 0xB0},
};

// The condition name of each nibble, for columns xB and xD.
const char* const CONDITION_OF_NIBBLE[16] = {
    "never", "LT", "LE", "ULE", "OV", "MI", "Z", "C",
    "always", "GE", "GT", "UGT", "NOV", "PL", "NZ", "NC",
};
// clang-format on

std::vector<OpcodeCase> every_opcode_case() {
    // Static, so that the pointers taken from these strings below stay valid after the function
    // returns, when the test encodes the cases.
    static const std::string WORKING[16] = {"R0", "R1", "R2",  "R3",  "R4",  "R5",  "R6",  "R7",
                                            "R8", "R9", "R10", "R11", "R12", "R13", "R14", "R15"};
    std::vector<OpcodeCase> cases(std::begin(IRREGULAR_OPCODES), std::end(IRREGULAR_OPCODES));
    for (const auto& [mnemonic, x] : REGISTER_FAMILY) {
        cases.push_back({{mnemonic, "R:$20"}, {x, 0x20}});
        // The indirect form is the opcode next to the direct one: DEC is 0x00 for R:$20 and 0x01
        // for @R:$20.
        cases.push_back({{mnemonic, "@R:$20"}, {std::uint8_t(x | 0x1), 0x20}});
    }
    for (const auto& [mnemonic, x] : ARITHMETIC_FAMILY) {
        cases.push_back({{mnemonic, "R3", "R4"}, {std::uint8_t(x | 0x2), 0x34}});
        cases.push_back({{mnemonic, "R3", "@R4"}, {std::uint8_t(x | 0x3), 0x34}});
        // With two full register addresses the source byte goes out before the destination byte,
        // so 0x30 precedes 0x20 although it is written second. With an immediate value the
        // destination comes first, followed by the data.
        cases.push_back({{mnemonic, "R:$20", "R:$30"}, {std::uint8_t(x | 0x4), 0x30, 0x20}});
        cases.push_back({{mnemonic, "R:$20", "@R:$30"}, {std::uint8_t(x | 0x5), 0x30, 0x20}});
        cases.push_back({{mnemonic, "R:$20", "#$41"}, {std::uint8_t(x | 0x6), 0x20, 0x41}});
        cases.push_back({{mnemonic, "@R:$20", "#$41"}, {std::uint8_t(x | 0x7), 0x20, 0x41}});
    }
    for (std::uint8_t n = 0; n < 16; ++n) {
        const char* r = WORKING[n].c_str();
        // Builds an opcode from its column: with n = 3, op(0x8) is 0x38. The shift binds tighter
        // than the OR, so no brackets are needed.
        const auto op = [n](int low) { return static_cast<std::uint8_t>(n << 4 | low); };
        cases.push_back({{"LD", r, "R:$20"}, {op(0x8), 0x20}});
        cases.push_back({{"LD", "R:$20", r}, {op(0x9), 0x20}});
        // The jump is relative to the address after the instruction. At 0x0100 with two bytes that
        // is 0x0102, and going back to 0x0100 takes -2, which is 0xFE. JR below works out the
        // same.
        cases.push_back({{"DJNZ", r, "$0100"}, {op(0xA), 0xFE}});
        cases.push_back({{"JR", CONDITION_OF_NIBBLE[n], "$0100"}, {op(0xB), 0xFE}});
        cases.push_back({{"LD", r, "#$41"}, {op(0xC), 0x41}});
        cases.push_back({{"JP", CONDITION_OF_NIBBLE[n], "$1234"}, {op(0xD), 0x12, 0x34}});
        cases.push_back({{"INC", r}, {op(0xE)}});
    }
    // The 35 irregular cases, 12 * 2 of the register family, 10 * 6 of the arithmetic family and
    // 16 * 7 of the columns make 231, which together with the 25 unassigned opcodes gives 256.
    return cases;
}

TEST(OpcodeCoverage, EveryAssignedOpcodeHasASource) {
    std::set<int> produced;
    for (const OpcodeCase& c : every_opcode_case()) {
        SCOPED_TRACE(z8asm_test::describe(c.stmt));
        const z8asm_test::Encoded e = encode(c.stmt);
        EXPECT_EQ(e.fatal, "");
        EXPECT_EQ(e.bytes, c.bytes);
        // A case that failed to encode may have no bytes to read. Its opcode then stays out of the
        // set and is reported once more by the last loop.
        if (!e.bytes.empty()) produced.insert(e.bytes[0]);
    }
    std::set<int> unassigned;
    for (const std::uint8_t opcode : UNASSIGNED_OPCODES) unassigned.insert(opcode);
    // Guards the list itself: an opcode entered twice would make the set smaller than 25.
    EXPECT_EQ(unassigned.size(), 25u);
    for (int opcode = 0; opcode < 256; ++opcode) {
        SCOPED_TRACE(testing::Message() << "opcode 0x" << std::hex << opcode);
        // In a set each count is 0 or 1, so their being unequal means that the opcode is in
        // exactly one of the two: neither missing from both nor produced although unassigned.
        EXPECT_NE(produced.count(opcode), unassigned.count(opcode));
    }
}

}  // namespace
