// Indexed LD, JR, DJNZ and JP: encodings, pass-1 sizing and their fatal errors.
#include "special_forms.hpp"

#include <gtest/gtest.h>

#include "asm_test_support.hpp"
#include "encode_support.hpp"
#include "native_operands.hpp"
#include "operands.hpp"

namespace {

using z8asm_test::encode;
using z8asm_test::EncodeSetup;
using z8asm_test::Statement;

using Bytes = std::vector<std::uint8_t>;

// The expected offset is target minus the address after the two-byte instruction, taken modulo
// 65536 and read as a signed 16-bit number. The function only computes. 0x0182 from 0x0100 gives
// 128, which no relative branch can hold, and the range check shows up in the encoding cases
// further down.
TEST(RelativeOffset, WrapsAroundTheAddressSpace) {
    struct Case {
        std::uint16_t target, location;
        std::int16_t offset;
    };
    // Worked through the wrap: 0x0010 from 0xFFF0 is 0x0010 - 0xFFF2, which is 0x001E modulo
    // 65536, a short jump forward across the top of memory. 0x8102 from 0x0100 leaves 0x8000, the
    // most negative value the result type can hold.
    const Case cases[] = {
        {0x0100, 0x0100, -2},  {0x0105, 0x0100, 3},   {0x0082, 0x0100, -128},
        {0x0181, 0x0100, 127}, {0x0182, 0x0100, 128}, {0x0010, 0xFFF0, 0x1E},
        {0xFFF0, 0x0010, -34}, {0x0000, 0xFFFE, 0},   {0x8102, 0x0100, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.target << " from " << c.location);
        EXPECT_EQ(z8asm::relative_offset(c.target, c.location), c.offset);
    }
}

// An opening parenthesis counts as the start of an index only when it is not the character of a
// constant such as '('. Without that distinction an immediate like #'(' would be taken for an
// indexed operand.
TEST(IndexParen, PassesOverCharacterConstants) {
    struct Case {
        const char* operand;
        std::size_t position;
    };
    constexpr std::size_t NONE = std::string_view::npos;
    // A quote takes the next character whatever it is, and needs no closing quote: in '((R2) the
    // first parenthesis belongs to the constant, so the answer is 2. A quote at the very end must
    // not lead to a read past the text.
    const Case cases[] = {
        {"R:$10(R2)", 5}, {"R3", NONE}, {"#'('", NONE}, {"#'(", NONE}, {"'((R2)", 2},
        {"#'''+(", 5},    {"(", 0},     {"", NONE},     {"#'", NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        EXPECT_EQ(z8asm::index_paren(c.operand), c.position);
    }
}

struct JumpCase {
    Statement stmt;
    // The members are the pass, the location counter and the known labels, in that order, so {2,
    // 0xFFF0} is pass 2 at 0xFFF0 with no labels.
    EncodeSetup setup;
    // Serves both passes: pass 2 must emit exactly these bytes, and pass 1 must arrive at the same
    // count.
    Bytes bytes;
};

// The location counter is 0x0100 unless the setup says otherwise.
const JumpCase JUMP_CASES[] = {
    {{"JR", "$0100"}, {}, {0x8B, 0xFE}},
    {{"JR", "NZ", "$0105"}, {}, {0xEB, 0x03}},
    {{"JR", "$0082"}, {}, {0x8B, 0x80}},  // offset -128
    {{"JR", "$0181"}, {}, {0x8B, 0x7F}},  // offset 127
    {{"jr", "ule", "$0110"}, {}, {0x3B, 0x0E}},
    {{"JR", "$0010"}, {2, 0xFFF0}, {0x8B, 0x1E}},
    {{"JR", "$FFF0"}, {2, 0x0010}, {0x8B, 0xDE}},
    {{"JR", "NZ", "LOOP"}, {2, 0x0100, {{"LOOP", 0x0100}}}, {0xEB, 0xFE}},
    {{"JR", "always", "$0105"}, {}, {0x8B, 0x03}},
    {{"JR", "NEVER", "$0105"}, {}, {0x0B, 0x03}},
    {{"JR", "Never", "$0100"}, {}, {0x0B, 0xFE}},
    {{"JR", "C", "$0105"}, {}, {0x7B, 0x03}},
    {{"JR", "ULT", "$0105"}, {}, {0x7B, 0x03}},
    {{"DJNZ", "R3", "$00F0"}, {}, {0x3A, 0xEE}},
    {{"djnz", "r15", "$0102"}, {}, {0xFA, 0x00}},
    {{"DJNZ", "R0", "LOOP"}, {2, 0x0100, {{"LOOP", 0x0082}}}, {0x0A, 0x80}},
    {{"JP", "$1234"}, {}, {0x8D, 0x12, 0x34}},
    {{"JP", "Z", "$1234"}, {}, {0x6D, 0x12, 0x34}},
    {{"JP", "ULE", "$9000"}, {}, {0x3D, 0x90, 0x00}},
    {{"JP", "always", "$1234"}, {}, {0x8D, 0x12, 0x34}},
    {{"jp", "NeVeR", "$1234"}, {}, {0x0D, 0x12, 0x34}},
    {{"JP", "nc", "FWD"}, {2, 0x0100, {{"FWD", 0xFFFF}}}, {0xFD, 0xFF, 0xFF}},
    {{"JP", "@R4"}, {}, {0x30, 0xE4}},
    {{"JP", "@R:$20"}, {}, {0x30, 0x20}},
    {{"JP", "@RR4"}, {}, {0x30, 0xE4}},
    {{"JP", "@RR:$20"}, {}, {0x30, 0x20}},
    {{"jp", "@rr:32"}, {}, {0x30, 0x20}},
    {{"LD", "R:$10(R2)", "R3"}, {}, {0xD7, 0x32, 0x10}},
    {{"LD", "R3", "R:$10(R2)"}, {}, {0xC7, 0x32, 0x10}},
    {{"ld", "r1", "r:32(r2)"}, {}, {0xC7, 0x12, 0x20}},
    {{"LD", "r:255(r15)", "r0"}, {}, {0xD7, 0x0F, 0xFF}},
    // Labels name the base and the index register.
    {{"LD", "R3", "R:BUF(R2)"}, {2, 0, {{"BUF", 0x40}}}, {0xC7, 0x32, 0x40}},
    {{"LD", "R:BUF+1(RIDX)", "R3"}, {2, 0, {{"BUF", 0x40}, {"IDX", 5}}}, {0xD7, 0x35, 0x41}},
};

// Each row is encoded twice, first as its setup says and then as pass 1 would see it. The two
// lengths have to agree, because labels get their addresses from pass 1 sizes. One byte of
// difference would shift the labels that follow.
TEST(SpecialForms, EncodesInPass2AndSizesAlikeInPass1) {
    for (const JumpCase& c : JUMP_CASES) {
        SCOPED_TRACE(z8asm_test::describe(c.stmt));
        z8asm_test::Encoded e = encode(c.stmt, c.setup);
        EXPECT_EQ(e.fatal, "");
        EXPECT_EQ(e.bytes, c.bytes);
        EXPECT_EQ(e.length, static_cast<int>(c.bytes.size()));
        EXPECT_EQ(e.console, "");

        // A copy keeps the row's location counter, so only the pass and the labels differ between
        // the two runs.
        EncodeSetup sizing = c.setup;
        sizing.pass = 1;
        sizing.labels.clear();  // pass 1 knows no label defined further down
        z8asm_test::Encoded sized = encode(c.stmt, sizing);
        EXPECT_EQ(sized.fatal, "");
        EXPECT_EQ(sized.length, static_cast<int>(c.bytes.size()));
    }
}

// There is no byte column, since many of these rows have no valid encoding. Only the size and the
// absence of an error are checked.
struct SizingCase {
    Statement stmt;
    // JR and DJNZ take 2 bytes and indexed LD takes 3 whatever the operands hold. JP depends on
    // the text: a register pair or register after @ gives 2, other targets give 3. @RFWD counts as
    // a register although FWD is unknown, while @R16 is no working register and falls back to 3.
    int length;
};

// Pass 1 accepts these and sizes them without reading what it need not, though pass 2 refuses
// most of them.
const SizingCase SIZING_CASES[] = {
    {{"JR", "XX", "NOWHERE"}, 2},
    {{"JR", "C", "$0182"}, 2},
    {{"JR"}, 2},
    {{"DJNZ", "R16", "$00F0"}, 2},
    {{"DJNZ", "#3", "-1"}, 2},
    {{"LD", "R3", "$10(R2)"}, 3},
    {{"LD", "R:$10(R:2)", "#5"}, 3},
    {{"LD", "(", ""}, 3},
    {{"JP", "@R4"}, 2},
    {{"JP", "@R:$20"}, 2},
    {{"JP", "@RR4"}, 2},
    {{"JP", "@RR:$20"}, 2},
    {{"JP", "@RFWD"}, 2},
    {{"JP", "@R16"}, 3},
    {{"JP", "R4"}, 3},
    {{"JP", "RR4"}, 3},
    {{"JP", "FWD"}, 3},
    {{"JP", "C", "LABEL"}, 3},  // the condition name reads as a direct address
    {{"JP", "always", "LABEL"}, 3},
};

TEST(SpecialForms, Pass1SizesFromTheText) {
    for (const SizingCase& c : SIZING_CASES) {
        SCOPED_TRACE(z8asm_test::describe(c.stmt));
        // Only the pass is given, so the location counter and the labels keep their defaults.
        z8asm_test::Encoded e = encode(c.stmt, {1});
        EXPECT_EQ(e.fatal, "");
        EXPECT_EQ(e.length, c.length);
        EXPECT_EQ(e.console, "");
    }
}

struct FatalCase {
    Statement stmt;
    // Compared as a whole, so rows with several faults also fix which check comes first. JR
    // XX,NOWHERE reports the label and not the condition code.
    const char* message;
};

// Pass 2 at 0x0100; no label is defined.
const FatalCase FATAL_CASES[] = {
    {{"JR", "C", "$0182"}, "Relative branch out of range!!"},  // offset 128
    {{"JR", "$0081"}, "Relative branch out of range!!"},       // offset -129
    {{"JR", "XX", "$0105"}, "Condition code invalid!!"},
    {{"JR", "T", "$0105"}, "Condition code invalid!!"},
    {{"JR", "XX", "NOWHERE"}, "Undefined Label"},  // the target is evaluated first
    {{"JR"}, "Invalid constant"},
    {{"JP", "XX", "$1234"}, "Condition code invalid!!"},
    {{"JP", "@R4", "$1234"}, "Condition code invalid!!"},
    {{"JP", "NOWHERE"}, "Undefined Label"},
    {{"JP", "@R16"}, "Invalid constant"},  // not indirect, so a target it cannot be
    {{"JP", "Z", "@R4"}, "Invalid constant"},
    {{"DJNZ", "R:$10", "$00F0"}, "Invalid reg. spec"},
    {{"DJNZ", "#3", "$00F0"}, "Invalid reg. spec"},
    {{"DJNZ", "@R3", "$00F0"}, "Invalid reg. spec"},
    {{"DJNZ", "R16", "$00F0"}, "Syntax error"},
    {{"DJNZ", "R3", "$0200"}, "Relative branch out of range!!"},
    {{"LD", "R3", "$10(R2)"}, "source INDEX Base not absolute"},
    {{"LD", "R3", "R4(R2)"}, "source INDEX Base not absolute"},
    {{"LD", "R3", "R:$10(R:2)"}, "source INDEX must be working reg."},
    {{"LD", "R3", "R:$10(R16)"}, "source INDEX must be working reg."},
    {{"LD", "R:$10", "R:$20(R2)"}, "dest must be working reg."},
    {{"LD", "$10(R2)", "R3"}, "dest INDEX Base not absolute"},
    {{"LD", "R:$10(R:2)", "R3"}, "dest INDEX must be working reg."},
    {{"LD", "R:$10(R2)", "#5"}, "source must be working reg."},
    {{"LD", "R:$10(R2)", ""}, "source must be working reg."},
};

TEST(SpecialForms, Pass2Errors) {
    for (const FatalCase& c : FATAL_CASES) {
        SCOPED_TRACE(z8asm_test::describe(c.stmt));
        z8asm_test::Encoded e = encode(c.stmt);
        EXPECT_EQ(e.fatal, c.message);
        // A refused statement must leave nothing behind, not even an opcode byte emitted before
        // the faulty operand was reached.
        EXPECT_EQ(e.bytes, Bytes{});
    }
}

// Source lines through the whole assembler: labels both ways, the object bytes in order.
TEST(SpecialForms, AssembledProgram) {
    // The offsets follow from the addresses on the right. DJNZ at 0105 goes to 0102, and 0102 -
    // 0107 is -5, or FB. JR Z at 0109 goes to 0112, and 0112 - 010B is 7. TABLE and DONE are used
    // above their definitions, so pass 1 must size those lines without their values.
    const std::string source =
        "\tORG\t$0100\n"
        "START:\tLD\tR2,#3\n"          // 0100: 2C 03
        "LOOP:\tLD\tR3,R:TABLE(R2)\n"  // 0102: C7 32 20
        "\tDJNZ\tR2,LOOP\n"            // 0105: 2A FB
        "\tJR\tnever,START\n"          // 0107: 0B F7
        "\tJR\tZ,DONE\n"               // 0109: 6B 07
        "\tJP\t@RR:$30\n"              // 010B: 30 30
        "\tJP\tC,DONE\n"               // 010D: 7D 01 12
        "\tINCW\t@R4\n"                // 0110: A1 E4
        "DONE:\tJP\talways,START\n"    // 0112: 8D 01 00
        "TABLE:\tEQU\t$20\n";
    const z8asm_test::RunResult run = z8asm_test::assemble(source);
    ASSERT_EQ(run.status, 0) << run.console;
    // One S1 record of 21 bytes at 0x0100, then the end record.
    const std::string data = "2C03C732202AFB0BF76B0730307D0112A1E48D0100";
    // The count 0x18 is 24: two address bytes, 21 data bytes and one checksum byte. The assertion
    // also ensures that the text is long enough for the substr(8) that follows, which would throw
    // on a shorter one.
    ASSERT_EQ(run.object.substr(0, 8), "S1180100") << run.object;
    // Only the data digits are compared; the checksum and the end record after them are left out
    // here.
    EXPECT_EQ(run.object.substr(8, data.size()), data);
}

}  // namespace
