// The operand classifier and the table-driven encoders of classes 1 to 3, from source lines.
#include "encoder.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "asm_test_support.hpp"
#include "encode_support.hpp"
#include "operands.hpp"

namespace {

using z8asm_test::encode;
using z8asm_test::EncodeSetup;
using z8asm_test::REFUSED;
using z8asm_test::Statement;

using Bytes = std::vector<std::uint8_t>;

struct ClassifyCase {
    const char* text;
    int pass;
    bool classified;
    z8asm::AddressMode mode;
    std::int16_t value;
    bool working;
};

// Labels NUM = 5 and BIG = 0x100 are defined.
const ClassifyCase CLASSIFY_CASES[] = {
    {"R5", 2, true, z8asm::AM_WORK_REG, 5, true},
    {"r5", 2, true, z8asm::AM_WORK_REG, 5, true},
    {"R$5", 2, true, z8asm::AM_WORK_REG, 5, true},
    {"R%101", 2, true, z8asm::AM_WORK_REG, 5, true},
    // A name after R is a label, not R and a label numbering the register (once it was) ...
    {"RNUM", 1, true, z8asm::AM_DIRECT, 0, false},
    // ... but after "@" no label can stand: @RNUM is still @r(NUM).
    {"@RNUM", 2, true, z8asm::AM_IND_WORK_REG, 5, true},
    {"R15", 2, true, z8asm::AM_WORK_REG, 15, true},
    {"R16", 2, false, z8asm::AM_NONE, 0, false},
    {"R:$20", 2, true, z8asm::AM_REG, 0x20, false},
    {"r:255", 2, true, z8asm::AM_REG, 255, false},
    {"@R3", 2, true, z8asm::AM_IND_WORK_REG, 3, true},
    {"@r:$20", 2, true, z8asm::AM_IND_REG, 0x20, false},
    {"@R16", 2, false, z8asm::AM_NONE, 0, false},
    {"@RR4", 2, true, z8asm::AM_IND_WORK_PAIR, 4, true},
    {"@rR:$30", 2, true, z8asm::AM_IND_PAIR, 0x30, false},
    {"RR4", 2, true, z8asm::AM_WORK_PAIR, 4, true},
    {"Rr:$10", 2, true, z8asm::AM_PAIR, 0x10, false},
    {"rr5", 2, true, z8asm::AM_WORK_PAIR, 5, true},
    {"#$41", 2, true, z8asm::AM_IMMEDIATE, 0x41, false},
    {"#255", 2, true, z8asm::AM_IMMEDIATE, 255, false},
    {"#256", 2, false, z8asm::AM_NONE, 0, false},
    {"#$8000", 2, false, z8asm::AM_NONE, 0, false},
    {"#BIG", 2, false, z8asm::AM_NONE, 0, false},
    {"#BIG!L", 2, true, z8asm::AM_IMMEDIATE, 0, false},
    {"$1234", 2, true, z8asm::AM_DIRECT, 0x1234, false},
    {"$9000", 2, true, z8asm::AM_DIRECT, static_cast<std::int16_t>(0x9000), false},
    {"5", 2, true, z8asm::AM_DIRECT, 5, false},
    {"BIG", 2, true, z8asm::AM_DIRECT, 0x100, false},
    {"", 2, false, z8asm::AM_NONE, 0, false},
    // A full form out of range goes on: R:300 is read as the name of a label.
    {"R:300", 1, true, z8asm::AM_DIRECT, 0, false},
    // ... and RR:300 too (once the working register numbered by the label R:300).
    {"RR:300", 1, true, z8asm::AM_DIRECT, 0, false},
    // Forward labels are 0 in pass 1; RFWD is one (once r(FWD)).
    {"RFWD", 1, true, z8asm::AM_DIRECT, 0, false},
    {"#FWD", 1, true, z8asm::AM_IMMEDIATE, 0, false},
};

TEST(ClassifyOperand, ModesValuesAndFailures) {
    for (const ClassifyCase& c : CLASSIFY_CASES) {
        SCOPED_TRACE(c.text);
        std::ostringstream console;
        z8asm::AssemblerContext ctx(console);
        ctx.symbols.define("NUM", 5);
        ctx.symbols.define("BIG", 0x100);
        ctx.pass = c.pass;
        // A failure must leave the result as it was.
        z8asm::Operand operand{z8asm::AM_IMPLIED, 77, true};
        EXPECT_EQ(z8asm::classify_operand(ctx, c.text, operand), c.classified);
        if (c.classified) {
            EXPECT_EQ(operand.mode, c.mode);
            EXPECT_EQ(operand.value, c.value);
            EXPECT_EQ(operand.working, c.working);
        } else {
            EXPECT_EQ(operand.mode, z8asm::AM_IMPLIED);
            EXPECT_EQ(operand.value, 77);
        }
        EXPECT_EQ(console.str(), "");
    }
}

TEST(ClassifyOperand, EvaluatorErrorsAreFatal) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"R:300", "Undefined Label"},  // pass 2: the whole text is a label reference
        {"R", "Invalid constant"},     // a prefix with no number after it
        {"#", "Invalid constant"},    {"-1", "Invalid constant"}, {"@5", "Invalid constant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ostringstream console;
        z8asm::AssemblerContext ctx(console);
        ctx.pass = 2;
        z8asm::Operand operand;
        try {
            z8asm::classify_operand(ctx, c.text, operand);
            ADD_FAILURE() << "no fatal error";
        } catch (const z8asm::FatalError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

struct EncodeCase {
    Statement stmt;
    Bytes bytes;
};

// Pass 2; labels are not used, so pass 1 must give the same bytes.
const EncodeCase ENCODE_CASES[] = {
    // LD: its ten rows and the order of the three searches.
    {{"LD", "R3", "#$41"}, {0x3C, 0x41}},
    {{"LD", "R3", "R5"}, {0x38, 0xE5}},  // r1, R2 in the second search, not R2, r1
    {{"LD", "R3", "R:$20"}, {0x38, 0x20}},
    {{"LD", "R:$20", "R5"}, {0x59, 0x20}},
    {{"LD", "R:$20", "R:$30"}, {0xE4, 0x30, 0x20}},
    {{"LD", "R3", "@R5"}, {0xE3, 0x35}},
    {{"LD", "@R5", "R3"}, {0xF3, 0x53}},
    {{"LD", "@R:$20", "R5"}, {0xF5, 0xE5, 0x20}},
    {{"LD", "@R:$20", "R:$30"}, {0xF5, 0x30, 0x20}},
    {{"LD", "R:$20", "#7"}, {0xE6, 0x20, 0x07}},
    {{"LD", "@R5", "#7"}, {0xE7, 0xE5, 0x07}},
    {{"LD", "@R:$20", "#7"}, {0xE7, 0x20, 0x07}},
    {{"LD", "R:$20", "@R5"}, {0xE5, 0xE5, 0x20}},
    {{"LD", "R:$20", "@R:$30"}, {0xE5, 0x30, 0x20}},
    {{"ld", "r3", "#1"}, {0x3C, 0x01}},
    {{"LD", "r3", "#1"}, {0x3C, 0x01}},
    {{"LD", "R3", "#1"}, {0x3C, 0x01}},
    {{"Ld", "R3", "#255"}, {0x3C, 0xFF}},
    // The arithmetic family.
    {{"ADD", "R3", "R5"}, {0x02, 0x35}},
    {{"ADD", "R3", "@R5"}, {0x03, 0x35}},
    {{"ADD", "R3", "#5"}, {0x06, 0xE3, 0x05}},     // third search
    {{"ADD", "R:$10", "R5"}, {0x04, 0xE5, 0x10}},  // second search
    {{"ADD", "R:$10", "@R5"}, {0x05, 0xE5, 0x10}},
    {{"CP", "@R:$10", "#$FF"}, {0xA7, 0x10, 0xFF}},
    {{"ADC", "R1", "R2"}, {0x12, 0x12}},
    {{"SUB", "R1", "R2"}, {0x22, 0x12}},
    {{"SBC", "R1", "R2"}, {0x32, 0x12}},
    {{"OR", "R1", "R2"}, {0x42, 0x12}},
    {{"AND", "R1", "R2"}, {0x52, 0x12}},
    {{"TCM", "R1", "R2"}, {0x62, 0x12}},
    {{"TM", "R1", "R2"}, {0x72, 0x12}},
    {{"CP", "R1", "R2"}, {0xA2, 0x12}},
    {{"XOR", "R15", "@R14"}, {0xB3, 0xFE}},
    // The register family, INC, the word list.
    {{"INC", "R3"}, {0x3E}},
    {{"INC", "R:$10"}, {0x20, 0x10}},
    {{"INC", "@R3"}, {0x21, 0xE3}},
    {{"CLR", "R3"}, {0xB0, 0xE3}},
    {{"SWAP", "@R:$22"}, {0xF1, 0x22}},
    {{"DEC", "R:$10"}, {0x00, 0x10}},
    {{"PUSH", "R:$FF"}, {0x70, 0xFF}},
    {{"POP", "@R0"}, {0x51, 0xE0}},
    {{"DECW", "RR4"}, {0x80, 0xE4}},
    {{"INCW", "RR:$10"}, {0xA0, 0x10}},
    {{"DECW", "@RR4"}, {0x81, 0xE4}},
    {{"DECW", "RR5"}, {0x80, 0xE5}},  // a pair number is not checked for being even
    {{"INCW", "@RR:$30"}, {0xA1, 0x30}},
    // The Z8's own notation of the indirect word forms.
    {{"DECW", "@R4"}, {0x81, 0xE4}},
    {{"decw", "@r:64"}, {0x81, 0x40}},
    {{"INCW", "@R4"}, {0xA1, 0xE4}},
    {{"INCW", "@R:$30"}, {0xA1, 0x30}},
    // CALL, SRP, the external loads.
    {{"CALL", "$1234"}, {0xD6, 0x12, 0x34}},
    {{"CALL", "$9000"}, {0xD6, 0x90, 0x00}},
    {{"CALL", "@RR4"}, {0xD4, 0xE4}},
    {{"CALL", "@RR:$30"}, {0xD4, 0x30}},
    {{"SRP", "#$10"}, {0x31, 0x10}},
    {{"LDC", "R3", "@RR4"}, {0xC2, 0x34}},
    {{"LDC", "@RR4", "R3"}, {0xD2, 0x34}},
    {{"LDE", "R3", "@RR4"}, {0x82, 0x34}},
    {{"LDE", "@RR4", "R3"}, {0x92, 0x34}},
    {{"LDEI", "@R3", "@RR4"}, {0x83, 0x34}},
    {{"LDEI", "@RR4", "@R3"}, {0x93, 0x34}},
    {{"LDCI", "@R3", "@RR4"}, {0xC3, 0x34}},
    {{"LDCI", "@RR4", "@R3"}, {0xD3, 0x34}},
    // Implied; operands that are present are ignored, and so is an extra one.
    {{"NOP"}, {0xFF}},
    {{"NOP", "R1", "R2"}, {0xFF}},
    {{"CLR", "R3", "JUNK"}, {0xB0, 0xE3}},
    {{"DI"}, {0x8F}},
    {{"iret"}, {0xBF}},
    // A character constant's "(" is no index.
    {{"CP", "R3", "#'('"}, {0xA6, 0xE3, 0x28}},
    {{"LD", "R3", "#'('"}, {0x3C, 0x28}},
};

TEST(PatternEncoder, EncodesEveryForm) {
    for (const EncodeCase& c : ENCODE_CASES) {
        SCOPED_TRACE(z8asm_test::describe(c.stmt));
        for (int pass : {1, 2}) {
            SCOPED_TRACE(pass);
            z8asm_test::Encoded e = encode(c.stmt, {pass});
            EXPECT_EQ(e.fatal, "");
            EXPECT_EQ(e.bytes, c.bytes);
            EXPECT_EQ(e.length, static_cast<int>(c.bytes.size()));
            EXPECT_EQ(e.console, "");
        }
    }
}

struct RefusedCase {
    Statement stmt;
    const char* console;  // printed before the syntax error
};

const RefusedCase REFUSED_CASES[] = {
    {{"LD", "R3", "5"}, ""},  // a bare number is a direct address
    {{"CLR", "5"}, ""},
    {{"LD", "@R3", "@R4"}, ""},
    {{"CALL", "R:$10"}, ""},
    {{"SRP", "R3"}, ""},
    {{"LDC", "R3", "@R4"}, ""},
    {{"DECW", "R4"}, ""},
    {{"LD", "R16", "#1"}, "Eval 1 failed\n"},
    {{"LD", "R3", "#256"}, "Eval 2 failed\n"},
    {{"LD", "R3"}, "Eval 2 failed\n"},
    {{"LD"}, "Eval 1 failed\n"},
    {{"CLR", "@R16"}, "Eval 1 failed\n"},
    {{"INC", ""}, "Eval 1 failed\n"},
    // Only LD takes an indexed operand.
    {{"ADD", "R3", "R:$10(R2)"}, ""},
    {{"CP", "R:$10(R2)", "R3"}, ""},
    {{"LDC", "R3", "@RR4(R2)"}, ""},
};

TEST(PatternEncoder, RefusesFormsWithoutRow) {
    for (const RefusedCase& c : REFUSED_CASES) {
        SCOPED_TRACE(z8asm_test::describe(c.stmt));
        for (int pass : {1, 2}) {
            SCOPED_TRACE(pass);
            z8asm_test::Encoded e = encode(c.stmt, {pass});
            EXPECT_EQ(e.fatal, REFUSED);
            EXPECT_EQ(e.bytes, Bytes{});
            EXPECT_EQ(e.console, c.console);
        }
    }
}

TEST(PatternEncoder, LabelsInOperands) {
    struct Case {
        Statement stmt;
        EncodeSetup setup;
        Bytes bytes;
        const char* fatal;
    };
    const Case cases[] = {
        // Forward labels are 0 in pass 1; the length is the one of pass 2.
        {{"LD", "R3", "#FWD"}, {1}, {0x3C, 0x00}, ""},
        {{"LD", "R3", "#FWD"}, {2, 0, {{"FWD", 0x41}}}, {0x3C, 0x41}, ""},
        {{"CALL", "FWD"}, {1}, {0xD6, 0x00, 0x00}, ""},
        {{"CALL", "FWD"}, {2, 0, {{"FWD", 0x8123}}}, {0xD6, 0x81, 0x23}, ""},
        {{"LD", "R:BUF+1", "#TABLE!H"},
         {2, 0, {{"BUF", 0x40}, {"TABLE", 0x1234}}},
         {0xE6, 0x41, 0x12},
         ""},
        // A value that fits in pass 1 but not in pass 2 ends the run in pass 2.
        {{"LD", "R3", "#FWD"}, {2, 0, {{"FWD", 0x100}}}, {}, REFUSED},
        // A name beginning with R is a label: RESET is no longer r(ESET).
        {{"CALL", "RESET"}, {2, 0, {{"RESET", 0x1000}}}, {0xD6, 0x10, 0x00}, ""},
        {{"CALL", "RESET"}, {2, 0, {{"RESET", 0x1000}, {"ESET", 3}}}, {0xD6, 0x10, 0x00}, ""},
        {{"CALL", "READ"}, {1}, {0xD6, 0x00, 0x00}, ""},
        {{"JP", "READ"}, {2, 0, {{"READ", 0x1234}}}, {0x8D, 0x12, 0x34}, ""},
        {{"INC", "RESET"}, {2, 0, {{"ESET", 3}}}, {}, "Undefined Label"},
        {{"LD", "R3", "R:300"}, {2}, {}, "Undefined Label"},
        {{"LD", "R3", "NOWHERE"}, {2}, {}, "Undefined Label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(z8asm_test::describe(c.stmt) + " in pass " + std::to_string(c.setup.pass));
        z8asm_test::Encoded e = encode(c.stmt, c.setup);
        EXPECT_EQ(e.bytes, c.bytes);
        EXPECT_EQ(e.fatal, c.fatal);
    }
}

// A refused statement ends the whole run: its message lines, then the block naming its line.
TEST(PatternEncoder, RefusalEndsTheRun) {
    struct Case {
        const char* line;
        const char* printed;  // before the block
        const char* message;
    };
    const Case cases[] = {
        {"\tADD\tR3,R:$10(R2)\n", "", "Syntax Error .. Unable to evaluate.."},
        {"\tcp\tR:$10(R2),#1\n", "", "Syntax Error .. Unable to evaluate.."},
        {"\tLD\tR3,5\n", "", "Syntax Error .. Unable to evaluate.."},
        {"\tLD\tR16,#1\n", "Eval 1 failed\n", "Syntax Error .. Unable to evaluate.."},
        {"\tLD\tR3,#256\n", "Eval 2 failed\n", "Syntax Error .. Unable to evaluate.."},
        {"\tLD\tR3\n", "Eval 2 failed\n", "Syntax Error .. Unable to evaluate.."},
        {"\tLD\tR3,#BIG\n", "Eval 2 failed\n", "Syntax Error .. Unable to evaluate.."},
        // RESET is a label, an address, which INC cannot take (once r(ESET), and pass 2
        // found no label ESET).
        {"\tINC\tRESET\n", "", "Syntax Error .. Unable to evaluate.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string source =
            std::string("\tNOP\n") + c.line + "RESET:\tNOP\nBIG:\tEQU\t$100\n";
        const z8asm_test::RunResult run = z8asm_test::assemble(source);
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(run.object_exists);
        const std::string tail = c.printed + z8asm_test::fatal_block(2, c.line, c.message);
        ASSERT_GE(run.console.size(), tail.size()) << run.console;
        EXPECT_EQ(run.console.substr(run.console.size() - tail.size()), tail);
    }
}

}  // namespace
