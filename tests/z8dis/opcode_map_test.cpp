// The opcode map and the operand renderer: bytes to instruction text, and the table's invariants.
#include "render/opcode_map.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace z8dis {
namespace {

// The mnemonic text and operand field of the instruction at address, as a listing prints them;
// bytes past those given are zero, as in a fresh image.
std::string instruction_text(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    // The renderer takes three bytes whatever the instruction's length, so a short case is padded
    // here; {0x0F} is passed on as 0F 00 00.
    const auto byte = [&bytes](std::size_t i) -> std::uint8_t {
        return i < bytes.size() ? bytes[i] : 0;
    };
    std::string sink;
    // Both calls append to the same string, so the mnemonic must come first; its padding is what
    // separates it from the operands.
    append_mnemonic(byte(0), sink);
    render_operands(byte(0), byte(1), byte(2), address, sink);
    std::string whole;
    // The one-call form is built into its own string from the same bytes, so each case that passes
    // through here also ties the two ways of rendering together.
    render_instruction(byte(0), byte(1), byte(2), address, whole);
    // A mismatch is recorded without ending the test, and the text of the two-step path is still
    // returned for the caller's own comparison.
    EXPECT_EQ(whole, sink) << "render_instruction is the mnemonic and the operands";
    return sink;
}

struct RenderCase {
    // Where the first byte stands. It matters to relative jumps, whose target counts from the byte
    // after the two-byte instruction: 7B 80 at 0x0100 gives 0x0100 + 2 - 128 = 0x0082, and 8B 10
    // at 0xFFFE wraps to 0x0010.
    std::uint16_t address;
    std::vector<std::uint8_t> bytes;
    // Compared character for character, padding included: the mnemonic normally fills seven
    // columns, while nop fills six and three opcodes end in a tab instead.
    const char* text;
};

// clang-format off
const RenderCase RENDER_CASES[] = {
    // the worked examples
    {0x0000, {0x04, 0x20, 0xE3}, "add    r3,r:32"},
    {0x0000, {0xE5, 0xE1, 0x30}, "ld     r:48,@r1"},
    {0x1000, {0x8B, 0xFE},       "jr     always,$1000"},
    {0x0000, {0x6D, 0x12, 0x34}, "jp     z,$1234"},
    {0x0000, {0xC7, 0x12, 0x20}, "ld     r1,r:32(r2)"},
    {0x0000, {0x0F},             "invalid???"},
    // format 1 and the edges of the working-register test
    {0x0000, {0x00, 0xE0},       "dec    r0"},
    {0x0000, {0x00, 0xEF},       "dec    r15"},
    {0x0000, {0x00, 0xDF},       "dec    r:223"},
    {0x0000, {0x00, 0xF0},       "dec    r:240"},
    {0x0000, {0xB0, 0xFF},       "clr    r:255"},
    // the tab-padded texts
    {0x0000, {0x01, 0xE7},       "dec\t@r7"},
    {0x0000, {0x81, 0x40},       "decw\t@r:64"},
    {0x0000, {0xA1, 0xE4},       "incw\t@r4"},
    {0x0000, {0x02, 0x35},       "add    r3,r5"},
    {0x0000, {0xE3, 0x35},       "ld     r3,@r5"},
    {0x0000, {0x14, 0xE3, 0xE4}, "adc    r4,r3"},
    {0x0000, {0x05, 0xE1, 0x30}, "add    r:48,@r1"},
    {0x0000, {0x06, 0xE2, 0xFF}, "add    r2,#255"},
    {0x0000, {0x76, 0x10, 0x00}, "tm     r:16,#0"},
    // format 14: indirect destination B2, immediate B3
    {0x0000, {0x07, 0xE3, 0x05}, "add    @r3,#5"},
    {0x0000, {0xE7, 0x20, 0x80}, "ld     @r:32,#128"},
    {0x0000, {0x38, 0xE5},       "ld     r3,r5"},
    {0x0000, {0x38, 0x20},       "ld     r3,r:32"},
    {0x0000, {0x39, 0x20},       "ld     r:32,r3"},
    {0x0000, {0x5C, 0x2A},       "ld     r5,#42"},
    {0x0000, {0xFD, 0xAB, 0xCD}, "jp     nc,$abcd"},
    {0x0000, {0x8D, 0x00, 0x0C}, "jp     always,$000c"},
    {0x0000, {0xFE},             "inc    r15"},
    // relative targets, their sign and their wrap
    {0x0100, {0x1A, 0xFE},       "djnz   r1,$0100"},
    {0x0100, {0xEB, 0x7F},       "jr     nz,$0181"},
    {0x0100, {0x7B, 0x80},       "jr     c,$0082"},
    {0x0000, {0x0B, 0x80},       "jr     never,$ff82"},
    {0xFFFE, {0x8B, 0x10},       "jr     always,$0010"},
    // a direct address does not depend on where the instruction stands
    {0xFFFF, {0xD6, 0x12, 0x34}, "call   $1234"},
    {0x0000, {0x8F},             "di     "},
    {0x0000, {0xFF},             "nop   "},
    {0x0000, {0x30, 0xE4},       "jp     @rr4"},
    {0x0000, {0xD4, 0x40},       "call   @rr:64"},
    {0x0000, {0x31, 0x70},       "srp    #112"},
    {0x0000, {0x80, 0xE2},       "decw   rr2"},
    {0x0000, {0xA0, 0x10},       "incw   rr:16"},
    {0x0000, {0x82, 0x34},       "lde    r3,@rr4"},
    {0x0000, {0xC2, 0x34},       "ldc    r3,@rr4"},
    {0x0000, {0x83, 0x34},       "ldei   @r3,@rr4"},
    {0x0000, {0x92, 0x34},       "lde    @rr4,r3"},
    {0x0000, {0xD3, 0x34},       "ldci   @rr4,@r3"},
    // the indexed base is never a working register
    {0x0000, {0xC7, 0x12, 0xE5}, "ld     r1,r:229(r2)"},
    {0x0000, {0xD7, 0x12, 0x20}, "ld     r:32(r2),r1"},
    {0x0000, {0xF3, 0x12},       "ld     @r1,r2"},
    {0x0000, {0xF5, 0xE1, 0x30}, "ld     @r:48,r1"},
    {0x0000, {0xF5, 0x20, 0xE3}, "ld     @r3,r:32"},
};
// clang-format on

TEST(RenderOperands, BytesToInstructionText) {
    for (const RenderCase& c : RENDER_CASES) {
        // The cases share one assertion, so the expected text in the trace is what tells a reader
        // which of them failed.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(instruction_text(c.address, c.bytes), c.text);
    }
}

// A code and the code eight above it are opposites, as 1 is lt and 9 is ge, or 6 is z and E is nz,
// so a name in the wrong place breaks a pair.
TEST(ConditionName, FirstMatchingRowOfEveryNibble) {
    const char* const names[16] = {"never",  "lt", "le", "ule", "ov",  "mi", "z",  "c",
                                   "always", "ge", "gt", "ugt", "nov", "pl", "nz", "nc"};
    for (int nibble = 0; nibble < 16; ++nibble) {
        SCOPED_TRACE(nibble);
        std::string name;
        append_condition_name(static_cast<unsigned>(nibble), name);
        EXPECT_EQ(name, names[nibble]);
        // Conditional jumps print the same name through the renderer.
        const auto jp = static_cast<std::uint8_t>(nibble << 4 | 0x0D);
        // The condition is the opcode's high nibble: nibble 6 gives opcode 6D and the text "jp
        // z,$1234".
        EXPECT_EQ(instruction_text(0, {jp, 0x12, 0x34}),
                  std::string("jp     ") + names[nibble] + ",$1234");
    }
}

// Takes the opcode as unsigned so that callers can loop up to 256; an 8-bit counter would wrap to
// 0 and never end the loop.
std::string mnemonic_text(unsigned op) {
    std::string text;
    append_mnemonic(static_cast<std::uint8_t>(op), text);
    return text;
}

TEST(OpcodeMap, EveryRowIsWellFormed) {
    for (unsigned op = 0; op < 256; ++op) {
        SCOPED_TRACE(op);
        const std::string text = mnemonic_text(op);
        const int length = instruction_length(static_cast<std::uint8_t>(op), isa::CpuId::Z8);
        EXPECT_GE(length, 1);
        EXPECT_LE(length, 3);

        // A seven-letter mnemonic such as "invalid" has no blank after it; the search then returns
        // npos and substr keeps the whole text.
        const std::string mnemonic = text.substr(0, text.find_first_of(" \t"));
        // The checks below have nothing to work on without a mnemonic, so this one ends the test
        // instead of carrying on.
        ASSERT_FALSE(mnemonic.empty());
        for (char ch : mnemonic) EXPECT_TRUE(ch >= 'a' && ch <= 'z') << text;
        // These are the indirect forms dec @R, decw @R and incw @R, whose text carries a tab where
        // the other rows have spaces.
        if (op == 0x01 || op == 0x81 || op == 0xA1) {
            EXPECT_EQ(text, mnemonic + "\t");
        } else if (op == 0xFF) {
            EXPECT_EQ(text, "nop   ");
        } else {
            // The padding fills up to seven columns, so ld gets five spaces and invalid none. The
            // subtraction is unsigned and relies on no mnemonic being longer than seven letters.
            EXPECT_EQ(text, mnemonic + std::string(7 - mnemonic.size(), ' '));
        }
        std::string operands;
        render_operands(static_cast<std::uint8_t>(op), 0, 0, 0, operands);
        EXPECT_EQ(mnemonic == "invalid", operands == "???");
    }
}

TEST(OpcodeMap, TheTwentyFiveUnassignedOpcodes) {
    const std::set<unsigned> unassigned = {0x0F, 0x1F, 0x2F, 0x3F, 0x4F, 0x5F, 0x6F, 0x7F, 0x84,
                                           0x85, 0x86, 0x87, 0x94, 0x95, 0x96, 0x97, 0xC4, 0xC5,
                                           0xC6, 0xD5, 0xE2, 0xF2, 0xF4, 0xF6, 0xF7};
    // A set drops duplicates, so an opcode listed twice above would show up here as a size below
    // 25.
    ASSERT_EQ(unassigned.size(), 25u);
    for (unsigned op = 0; op < 256; ++op) {
        SCOPED_TRACE(op);
        const bool invalid = mnemonic_text(op) == "invalid";
        // Equality of the two conditions catches a listed opcode that has a mnemonic as well as an
        // unlisted one that has none.
        EXPECT_EQ(invalid, unassigned.count(op) == 1);
        if (invalid) {
            EXPECT_EQ(instruction_text(0, {static_cast<std::uint8_t>(op)}), "invalid???");
        }
    }
}

// In these columns the row nibble selects a register or a condition, so the mnemonic cannot depend
// on it. Column F is left out because its rows differ: 8F is di and FF is nop.
TEST(OpcodeMap, ColumnsEightToEAreTheSameInEveryRow) {
    const char* const columns[7] = {"ld     ", "ld     ", "djnz   ", "jr     ",
                                    "ld     ", "jp     ", "inc    "};
    for (unsigned row = 0; row < 16; ++row) {
        for (unsigned column = 8; column <= 0xE; ++column) {
            const unsigned op = row << 4 | column;
            SCOPED_TRACE(op);
            // The table starts at column 8, so opcode 5C, row 5 and column C, is checked against
            // entry 4.
            EXPECT_EQ(mnemonic_text(op), columns[column - 8]);
        }
    }
}

}  // namespace
}  // namespace z8dis
