// Whole statements through both passes: labels, pseudo-ops, the listing and fatal errors.
#include "statements.hpp"

#include <gtest/gtest.h>

#include "asm_test_support.hpp"
#include "native_statements.hpp"

namespace {

using z8asm_test::assemble;
using z8asm_test::fatal_block;
using z8asm_test::listing_of;

// Fixes the listing columns: a four-digit address, up to three bytes, then the source text.
// 'HELLO',0 makes six bytes, so a second line at 0010 carries the rest without repeating the
// source, and DW starts at 000d + 6 = 0013.
TEST(Listing, FiveLineExample) {
    auto run = assemble("\tORG\t$0C\nSTART:\tDI\nMSG:\tDB\t'HELLO',0\n\tDW\t$1234\n", {"-l", "-s"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(listing_of(run.console),
              "000c            \tORG\t$0C\n"
              "000c 8f         START:\tDI\n"
              "000d 48 45 4c   MSG:\tDB\t'HELLO',0\n"
              "0010 4c 4f 00 \n"
              "0013 12 34      \tDW\t$1234\n");
    // MSG stands before START although it is defined later, because the table goes by name. Its
    // addresses are in upper-case hex, unlike those of the listing.
    EXPECT_NE(run.console.find(" 000D -- MSG\n 000C -- START\n"), std::string::npos);
}

TEST(Listing, RoadOfOneJump) {
    auto run = assemble("\tORG $0100\nLOOP: JR NZ,LOOP\n", {"-l", "-s"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(listing_of(run.console),
              "0100            \tORG $0100\n"
              "0100 eb fe      LOOP: JR NZ,LOOP\n");
    // The checksum is the ones' complement of the low byte of the sum over count, address and
    // data: 05 + 01 + 00 + EB + FE is 1EF, and EF inverted is 10. The count 05 covers two address
    // bytes, two data bytes and the checksum.
    EXPECT_EQ(run.object, "S1050100EBFE10\nS9030000FC\n");
    EXPECT_NE(run.console.find(" 0100 -- LOOP\n"), std::string::npos);
}

struct ListingCase {
    const char* name;
    const char* source;
    // The full listing text, compared exactly, so a stray line or blank fails the case.
    const char* listing;
};

// Several rows turn on where the counter stands. A label alone does not move it, DS shows the
// address before it reserves, and bytes written at FFFF carry on at 0000, so the NOP after two of
// them lists at 0001. Statements that yield no bytes, such as DB '' or a bare DW, have no listing
// line, while ORG, EQU, DEF and comments do have one. A string left open ends with its line.
const ListingCase LISTING_CASES[] = {
    {"label alone defines and does not move", "\tORG $10\nHERE:\n\tJP HERE\n",
     "0010            \tORG $10\n"
     "0010            HERE:\n"
     "0010 8d 00 10   \tJP HERE\n"},
    {"names in any case", "\torg $10\n\tNoP\nX:\tdB 1\n\tds 1\n",
     "0010            \torg $10\n"
     "0010 ff         \tNoP\n"
     "0011 01         X:\tdB 1\n"
     "0012            \tds 1\n"},
    {"extra operands are ignored", "\tNOP R1,R2\n\tCLR R3,JUNK\n",
     "0000 ff         \tNOP R1,R2\n"
     "0001 b0 e3      \tCLR R3,JUNK\n"},
    {"string items", "\tDB 'AB'C\n\tDB ''\n\tDB 'AB\n\tDB 'A B',0\n",
     "0000 41 42      \tDB 'AB'C\n"
     "0002 41 42      \tDB 'AB\n"
     "0004 41 20 42   \tDB 'A B',0\n"
     "0007 00 \n"},
    {"DB and DW without items list nothing", "E1:\tDB\nE2:\tDW ; none\n\tNOP\n",
     "0000 ff         \tNOP\n"},
    {"seven bytes over three lines", "\tDB 1,2,3,4,5,6,7\n",
     "0000 01 02 03   \tDB 1,2,3,4,5,6,7\n"
     "0003 04 05 06 \n"
     "0006 07 \n"},
    {"DB items end at commas only; low 8 bits", "\tDB 1+1 , $1FF,0-1\n",
     "0000 02 ff ff   \tDB 1+1 , $1FF,0-1\n"},
    {"DW one word per line, high byte first", "\tDW $8000,1,LAB\nLAB:\n",
     "0000 80 00      \tDW $8000,1,LAB\n"
     "0002 00 01 \n"
     "0004 00 06 \n"
     "0006            LAB:\n"},
    {"DS lists the address before the reservation", "\tORG $0100\n\tDS 10\nNEXT:\tNOP\n",
     "0100            \tORG $0100\n"
     "0100            \tDS 10\n"
     "010a ff         NEXT:\tNOP\n"},
    {"EQU lists with the counter unchanged", "\tORG 5\nK:\tEQU $1234\n\tDW K\n",
     "0005            \tORG 5\n"
     "0005            K:\tEQU $1234\n"
     "0005 12 34      \tDW K\n"},
    {"DEF lists and substitutes", "\tDEF PORT R5\n\tCLR PORT\n",
     "0000            \tDEF PORT R5\n"
     "0000 b0 e5      \tCLR PORT\n"},
    {"DEF below its use applies in pass 2", "\tJP TARGET\n\tDEF TARGET $1234\n",
     "0000 8d 12 34   \tJP TARGET\n"
     "0003            \tDEF TARGET $1234\n"},
    {"comment and blank lines", "; header\n\n   \n\tNOP ; tail\n",
     "0000            ; header\n"
     "0000            \n"
     "0000               \n"
     "0000 ff         \tNOP ; tail\n"},
    {"last line without a line end", "\tNOP\n\tRET",
     "0000 ff         \tNOP\n0001 af         \tRET"},
    {"counter wraps at the top", "\tORG $FFFF\n\tDB 1,2\n\tNOP\n",
     "ffff            \tORG $FFFF\n"
     "ffff 01 02      \tDB 1,2\n"
     "0001 ff         \tNOP\n"},
};

// One run per row with -l alone. The console text is attached to the status check because a fatal
// error would be explained there.
TEST(Listing, StatementsToListingLines) {
    for (const auto& c : LISTING_CASES) {
        SCOPED_TRACE(c.name);
        auto run = assemble(c.source, {"-l"});
        EXPECT_EQ(run.status, 0) << run.console;
        EXPECT_EQ(listing_of(run.console), c.listing);
    }
}

TEST(Listing, LongLineIsOneLine) {
    // A comment tail far out must never be read as a statement of its own.
    std::string line = "\tNOP" + std::string(200, ' ') + "; tail with NOP in it\n";
    auto run = assemble(line + "\tRET\n", {"-l"});
    EXPECT_EQ(run.status, 0);
    // Had the line been cut at some buffer size, its tail would appear as a listing line of its
    // own, and any bytes from it would push RET beyond 0001.
    EXPECT_EQ(listing_of(run.console), "0000 ff         " + line + "0001 af         \tRET\n");
}

struct SymbolCase {
    const char* name;
    const char* source;
    // Addresses in four hex digits, one symbol per line, in name order.
    const char* table;  // the dump after its heading
};

// A label takes the counter before its statement acts, so A on ORG $40 stays at 0020 and only B
// sees 0040. EQU without a label overwrites the most recent one: LAST was 0000 from its NOP,
// becomes 0055, and LAST+1 then gives 0056.
const SymbolCase SYMBOL_CASES[] = {
    {"label on ORG gets the address before it", "\tORG $20\nA:\tORG $40\nB:\n",
     " 0020 -- A\n 0040 -- B\n"},
    {"label on DS gets the first reserved address", "\tORG $20\nBUF:\tDS 4\nEND:\n",
     " 0020 -- BUF\n 0024 -- END\n"},
    {"EQU without its own label sets the last one", "LAST:\tNOP\n\tEQU $55\nX:\tEQU LAST+1\n",
     " 0055 -- LAST\n 0056 -- X\n"},
    {"EQU of a value below it", "A:\tEQU 3\nB:\tEQU A*2\n", " 0003 -- A\n 0006 -- B\n"},
    {"DB and DW without items keep their label", "\tNOP\nE1:\tDB\nE2:\tDW\n",
     " 0001 -- E1\n 0001 -- E2\n"},
    {"forward labels in data are fine", "\tDW LATER!H,LATER!L\nLATER:\tEQU $0\n\tNOP\n",
     " 0000 -- LATER\n"},
};

TEST(Symbols, ValuesThroughARun) {
    for (const auto& c : SYMBOL_CASES) {
        SCOPED_TRACE(c.name);
        auto run = assemble(c.source, {"-s"});
        EXPECT_EQ(run.status, 0) << run.console;
        std::string heading = "\n\nSymbol Table:\n\n";
        std::size_t at = run.console.find(heading);
        // This has to stop the test. With npos, the addition below would wrap round to a small
        // index and compare unrelated text.
        ASSERT_NE(at, std::string::npos) << run.console;
        // There is no length argument, so the comparison runs to the end of the console text and
        // nothing may follow the table.
        EXPECT_EQ(run.console.substr(at + heading.size()), c.table);
    }
}

// With no label defined yet, EQU has nothing to set. That is reported once, in pass 1, and is not
// fatal: the run ends with status 0 and the NOP after it is still assembled.
TEST(Equate, WithoutAnyLabelGoesOn) {
    auto run = assemble("\tEQU 5\n\tNOP\n", {"-l"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, std::string(z8asm_test::BANNER) +
                               "Pass 1:\ncan't find symbol for equate \nPass 2:\n"
                               "0000            \tEQU 5\n"
                               "0000 ff         \tNOP\n"
                               "\n\tAssembly Complete..\n\t1 Bytes Generated.\n");
    // One NOP at address 0: the count is 04, and 04 + FF is 103, whose low byte 03 inverts to the
    // checksum FC.
    EXPECT_EQ(run.object, "S1040000FFFC\nS9030000FC\n");
}

struct FatalCase {
    const char* source;
    // Counted from 1 in the source text.
    long line;
    const char* source_line;  // as the block prints it, with its line end
    const char* message;
    int passes;                // how many "Pass n:" lines precede the block
    // Empty by default, as many failing statements print nothing of their own ahead of the block.
    const char* printed = "";  // what the failing statement printed before the block
};

// The pass count shows when a fault can be known. DW NOWHERE has to wait for pass 2, since the
// label might still be defined further down. ORG, DS and EQU need their value in pass 1, because
// the counter or a symbol depends on it at once, so a label below them is refused there.
const FatalCase FATAL_CASES[] = {
    {"\tNOP\nSTART LD R1,R2\n", 2, "START LD R1,R2\n", "** syntax **", 1,
     "Syntax error, START is not a valid opcode or pseudo op\n"},
    {"X:\n\tFOO", 2, "\tFOO\n", "** syntax **", 1,
     "Syntax error, FOO is not a valid opcode or pseudo op\n"},  // a line end is added
    {"\tLD R3,5\n", 1, "\tLD R3,5\n", "Syntax Error .. Unable to evaluate..", 1},
    {"\tLD R16,#1\n", 1, "\tLD R16,#1\n", "Syntax Error .. Unable to evaluate..", 1,
     "Eval 1 failed\n"},
    {"A:\tNOP\nA:\tNOP\n", 2, "A:\tNOP\n", "Duplicate define", 1},
    {"\tDEF C 5\n\tDEF C 6\n", 2, "\tDEF C 6\n", "Duplicate def", 1},
    {"\tDB -1\n", 1, "\tDB -1\n", "Invalid constant", 1},
    {"\tDW\t1,,2+\n", 1, "\tDW\t1,,2+\n", "Invalid constant", 1},
    {"\tNOP\n\tDW NOWHERE\n", 2, "\tDW NOWHERE\n", "Undefined Label", 2},
    // A "$" alone is no number: JR $ once jumped to 0000.
    {"\tNOP\n\tJR $\n", 2, "\tJR $\n", "Invalid constant", 2},
    {"T:\tDW T!X\n", 1, "T:\tDW T!X\n", "Invalid address operator", 1},
    {"\tORG LATER\nLATER:\n", 1, "\tORG LATER\n", "Forward reference in ORG, DS or EQU", 1},
    {"\tDS LATER-1\nLATER:\n", 1, "\tDS LATER-1\n", "Forward reference in ORG, DS or EQU", 1},
    {"A:\tEQU B\nB:\tEQU 5\n", 1, "A:\tEQU B\n", "Forward reference in ORG, DS or EQU", 1},
    {"\tNOP\n\tORG NOWHERE\n", 2, "\tORG NOWHERE\n", "Forward reference in ORG, DS or EQU", 1},
    {"\tORG 1\n\tDS $0\n\tORG 'A'-$FF!H\n", 3, "\tORG 'A'-$FF!H\n",
     "Forward reference in ORG, DS or EQU", 1},
};

// The expected console is built in the order in which the assembler prints: banner, pass lines,
// the statement's own message, then the block. Comparing the whole text also proves that nothing
// is printed after the block.
TEST(FatalErrors, MessageLineAndStatus) {
    for (const auto& c : FATAL_CASES) {
        SCOPED_TRACE(c.source);
        auto run = assemble(c.source);
        EXPECT_EQ(run.status, 1);
        std::string expected = z8asm_test::BANNER;
        expected += "Pass 1:\n";
        if (c.passes == 2) expected += "Pass 2:\n";
        expected += c.printed + fatal_block(c.line, c.source_line, c.message);
        EXPECT_EQ(run.console, expected);
        // A failed run must not leave an object file that a later build step could pick up.
        EXPECT_FALSE(run.object_exists);
    }
}

// Neither a longer name nor a prefix matches: DEFS is not DEF, and OR, EQ and D are nothing. CPU
// and PROCESSOR are two spellings of one pseudo-op. ENDM gives PSEUDO_NONE, so this lookup does
// not cover the directives that close a block.
TEST(FindPseudoOp, WholeNameInAnyCase) {
    const struct {
        const char* name;
        z8asm::PseudoOp op;
    } cases[] = {
        {"ORG", z8asm::PSEUDO_ORG}, {"org", z8asm::PSEUDO_ORG},   {"Db", z8asm::PSEUDO_DB},
        {"DW", z8asm::PSEUDO_DW},   {"ds", z8asm::PSEUDO_DS},     {"EQU", z8asm::PSEUDO_EQU},
        {"def", z8asm::PSEUDO_DEF}, {"DEFS", z8asm::PSEUDO_NONE}, {"OR", z8asm::PSEUDO_NONE},
        {"", z8asm::PSEUDO_NONE},   {"EQ", z8asm::PSEUDO_NONE},   {"Cpu", z8asm::PSEUDO_CPU},
        {"processor", z8asm::PSEUDO_CPU}, {"PROCESSORS", z8asm::PSEUDO_NONE},
        {"ENDM", z8asm::PSEUDO_NONE}, {"D", z8asm::PSEUDO_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(z8asm::find_pseudo_op(c.name), c.op);
    }
}

}  // namespace
