// The structure of a source: conditionals, macros, REPT, INCLUDE and INCBIN, from source text
// to bytes, listing lines and errors.
#include "structure.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "asm_test_support.hpp"
#include "fatal.hpp"
#include "source.hpp"

namespace {

using z8asm_test::assemble_tree;
using z8asm_test::TreeRun;
using Bytes = std::vector<std::uint8_t>;

// The cast to an unsigned byte matters where char is signed: 0xFF in the file would otherwise read
// as -1. Embedded zero bytes survive because the string carries its own length.
Bytes bytes_of(const std::string& image) {
    return Bytes(image.begin(), image.end());
}

// The source assembled as a raw image from address 0.
TreeRun assemble_image(const std::string& source, std::vector<std::string> options = {}) {
    // The options come by value, so adding -b does not alter the caller's list. Without it there
    // would be no prog.bin for the callers to read.
    options.push_back("-b");
    return assemble_tree({{"prog.asm", source}}, options);
}

struct BytesCase {
    const char* name;
    const char* source;
    // The complete image, so a byte too many from a skipped branch or a repeated body fails as
    // surely as a wrong one.
    Bytes bytes;
    // Extra command-line options. The default lets rows without any leave the member out.
    std::vector<std::string> options = {};
};

// Two rows worked through. With parameter N and argument 7, the label N1 keeps its name and DB N
// becomes DB 7; JR N1 at address 1 then goes back to 0, and 0 - 3 is -3, or FD. In the EXITM row M
// 1 stops after its first byte, M 0 goes on to the second, and the final DB 3 shows that only the
// expansion ended and not the source.
const BytesCase BYTES_CASES[] = {
    {"IF true", "\tIF 1\n\tNOP\n\tELSE\n\tRET\n\tENDIF\n", {0xFF}},
    {"IF false", "\tIF 0\n\tNOP\n\tELSE\n\tRET\n\tENDIF\n", {0xAF}},
    {"IF of an expression", "N:\tEQU 3\n\tIF N-3\n\tDB 1\n\tELSE\n\tDB 2\n\tENDIF\n", {0x02}},
    {"the first true ELSEIF only",
     "\tIF 0\n\tDB 1\n\tELSEIF 1\n\tDB 2\n\tELSEIF 1\n\tDB 3\n\tELSE\n\tDB 4\n\tENDIF\n",
     {0x02}},
    {"no branch of an IF inside skipped lines",
     "\tIF 0\n\tIF 1\n\tDB 1\n\tELSE\n\tDB 2\n\tENDIF\n\tELSE\n\tDB 3\n\tENDIF\n",
     {0x03}},
    {"directives in any case", "\tif 1\n\tDB 7\n\telse\n\tDB 8\n\tEndIf\n", {0x07}},
    {"a skipped line may be anything",
     "\tIF 0\n\tNO SUCH THING\nX:\tEQU\n\tENDIF\n\tNOP\n",
     {0xFF}},
    {"IFDEF of a label above", "A:\tEQU 1\n\tIFDEF A\n\tDB 1\n\tENDIF\n", {0x01}},
    // Pass 1 decides, and pass 2 does not change its mind once the label is known.
    {"IFDEF of a label below",
     "\tIFDEF L\n\tDB 1\n\tELSE\n\tDB 2\n\tENDIF\nL:\tNOP\n",
     {0x02, 0xFF}},
    {"IFNDEF", "\tIFNDEF NOWHERE\n\tDB 5\n\tENDIF\n", {0x05}},
    {"IFDEF of a DEF", "\tDEF PORT R:2\n\tIFDEF PORT\n\tDB 6\n\tENDIF\n", {0x06}},
    {"-D NAME is 1", "\tIF DEBUG\n\tDB 1\n\tELSE\n\tDB 0\n\tENDIF\n", {0x01}, {"-D", "DEBUG"}},
    {"-D NAME=0", "\tIF DEBUG\n\tDB 1\n\tELSE\n\tDB 0\n\tENDIF\n", {0x00}, {"-DDEBUG=0"}},
    {"-D NAME=VALUE as a constant", "\tDB BAUD\n", {0x96}, {"-D", "BAUD=150"}},
    {"-D and IFDEF", "\tIFDEF DEBUG\n\tDB 1\n\tENDIF\n", {0x01}, {"-D", "DEBUG=$0"}},
    {"macro parameters", "LDI\tMACRO REG,VAL\n\tLD REG,#VAL\n\tENDM\n\tLDI R3,$41\n", {0x3C, 0x41}},
    {"a missing argument is empty", "M\tMACRO A,B\n\tDB A,B\n\tENDM\n\tM 5\n", {0x05}},
    {"parameters replaced as whole names only",
     "M\tMACRO N\nN1:\tDB N\n\tJR N1\n\tENDM\n\tM 7\n",
     {0x07, 0x8B, 0xFD}},
    {"nothing replaced inside quotes", "M\tMACRO A\n\tDB 'A',A\n\tENDM\n\tM 2\n", {0x41, 0x02}},
    {"an argument with blanks and parentheses",
     "M\tMACRO X,Y\n\tLD X,Y\n\tENDM\n\tM R3,R:$10(R2)\n",
     {0xC7, 0x32, 0x10}},
    {"a call whose first argument begins with M",
     "PUT\tMACRO X\n\tDB X\n\tENDM\nMASK:\tEQU 3\nm:\tEQU 3\n\tPUT MASK\n\tPUT m\n",
     {0x03, 0x03}},
    {"a quoted comma and semicolon, then a comment",
     "M\tMACRO A,B\n\tDB A,B\n\tENDM\n\tM ',',';'\t; two, (three\n",
     {0x2C, 0x3B}},
    {"LOCAL labels between calls of a macro without one",
     "N\tMACRO\n\tNOP\n\tENDM\nD\tMACRO\n\tLOCAL L\nL:\tDJNZ R1,L\n\tENDM\n\tD\n\tN\n\tD\n",
     {0x1A, 0xFE, 0xFF, 0x1A, 0xFE}},
    {"LOCAL labels per expansion",
     "D\tMACRO\n\tLOCAL L\nL:\tDJNZ R1,L\n\tENDM\n\tD\n\tD\n",
     {0x1A, 0xFE, 0x1A, 0xFE}},
    {"EXITM ends the expansion",
     "M\tMACRO A\n\tDB 1\n\tIF A\n\tEXITM\n\tENDIF\n\tDB 2\n\tENDM\n\tM 1\n\tM 0\n\tDB 3\n",
     {0x01, 0x01, 0x02, 0x03}},
    {"a macro calls another",
     "IN\tMACRO X\n\tDB X\n\tENDM\nOUT\tMACRO Y\n\tIN Y\n\tIN Y+1\n\tENDM\n\tOUT 5\n",
     {0x05, 0x06}},
    {"a macro defined by an expansion",
     "MK\tMACRO\nIN\tMACRO\n\tDB 9\n\tENDM\n\tENDM\n\tMK\n\tIN\n\tIN\n",
     {0x09, 0x09}},
    {"ENDMAC and MACEND",
     "A\tMACRO\n\tDB 1\n\tENDMAC\nB\tMACRO\n\tDB 2\n\tmacend\n\tB\n\tA\n",
     {0x02, 0x01}},
    {"a label on the call line",
     "M\tMACRO\n\tNOP\n\tENDM\n\tNOP\nL:\tM\n\tJP L\n",
     {0xFF, 0xFF, 0x8D, 0x00, 0x01}},
    {"macro names are case-sensitive",
     "m\tMACRO\n\tDB 1\n\tENDM\nM\tMACRO\n\tDB 2\n\tENDM\n\tM\n",
     {0x02}},
    {"REPT", "\tREPT 3\n\tNOP\n\tENDM\n", {0xFF, 0xFF, 0xFF}},
    {"REPT 0", "\tREPT 0\n\tNOP\n\tENDM\n\tRET\n", {0xAF}},
    {"REPT in a macro", "M\tMACRO N\n\tREPT N\n\tDB N\n\tENDM\n\tENDM\n\tM 2\n", {0x02, 0x02}},
    {"IF around a macro definition",
     "\tIF 0\nM\tMACRO\n\tDB 1\n\tENDM\n\tENDIF\n\tIFDEF M\n"
     "\tDB 1\n\tELSE\n\tDB 2\n\tENDIF\n",
     {0x02}},
};

// The same directives in the Zilog syntax: with or without a leading dot, in column 1 or not,
// conditions read by that syntax's expressions, a name in column 1 before MACRO.
const BytesCase ZILOG_CASES[] = {
    {"IF with a Zilog expression", " .IF 2 == 2\n NOP\n .ELSE\n RET\n .ENDIF\n", {0xFF}},
    {"IF in column 1", "IF 0\n NOP\nELSEIF 1 << 2\n DB 4\nENDIF\n", {0x04}},
    {"IFDEF and -D", " IFDEF DEBUG\n DB 1\n ENDIF\n", {0x01}, {"-D", "DEBUG"}},
    {"a macro in column 1, called with a label",
     "LDI MACRO REG, VAL\n LD REG,#VAL\n .ENDM\nHERE: LDI R3, 41H\n JR HERE\n",
     {0x3C, 0x41, 0x8B, 0xFC}},
    {"LOCAL and REPT",
     "D MACRO\n LOCAL L\nL: DJNZ R1,L\n ENDM\n .REPT 2\n D\n .ENDM\n",
     {0x1A, 0xFE, 0x1A, 0xFE}},
    // The body is read by the Zilog syntax, as its expansions are: once read by the native one,
    // which saw no .LOCAL, so that the second call failed with "label 'again' is defined twice".
    {".LOCAL, the macro called twice",
     "delay MACRO\n .LOCAL again\nagain: djnz r0,again\n ENDM\n delay\n delay\n",
     {0x0A, 0xFE, 0x0A, 0xFE}},
    {"EXITM",
     "M MACRO A\n DB 1\n IF A\n EXITM\n ENDIF\n DB 2\n ENDM\n M 1\n M 0\n",
     {0x01, 0x01, 0x02}},
};

// Runs the table in the other syntax, then two cases that need a check of their own: an included
// file and an unknown word.
TEST(Structure, DirectiveLinesToBytesInTheZilogSyntax) {
    for (const BytesCase& c : ZILOG_CASES) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = c.options;
        // Added to a copy, since the rows are const and some of them bring options such as -D.
        options.push_back("--syntax=zilog");
        const TreeRun run = assemble_image(c.source, options);
        // Must be an assertion: a failed run may leave no prog.bin, and files.at() would then
        // throw instead of showing the messages.
        ASSERT_EQ(run.status, 0) << run.console << run.errors;
        EXPECT_EQ(bytes_of(run.files.at("prog.bin")), c.bytes);
    }
    // P2 is defined only in defs.inc, so the operand byte 02 proves that the included lines were
    // read, and read by the Zilog syntax, since they contain 02H and an EQU without a colon.
    const TreeRun included = assemble_tree(
        {{"prog.asm", " .INCLUDE \"defs.inc\"\n LD P2,#1\n"}, {"defs.inc", "P2 EQU 02H\n"}},
        {"--syntax=zilog", "-b"});
    ASSERT_EQ(included.status, 0) << included.console << included.errors;
    EXPECT_EQ(bytes_of(included.files.at("prog.bin")), (Bytes{0xE6, 0x02, 0x01}));
    // The column counts from 1, and the word stands after one blank, hence 1:2.
    const TreeRun unknown = assemble_tree({{"prog.asm", " NOSUCH 1\n"}}, {"--syntax=zilog"});
    EXPECT_EQ(unknown.errors,
              "prog.asm:1:2: error: 'NOSUCH' is not a mnemonic, directive or macro\n");
}

TEST(Structure, DirectiveLinesToBytes) {
    for (const BytesCase& c : BYTES_CASES) {
        SCOPED_TRACE(c.name);
        const TreeRun run = assemble_image(c.source, c.options);
        ASSERT_EQ(run.status, 0) << run.console << run.errors;
        EXPECT_EQ(bytes_of(run.files.at("prog.bin")), c.bytes);
        // A clean run must also be silent on standard error. This would catch a message that did
        // not change the exit status.
        EXPECT_EQ(run.errors, "");
    }
}

struct ErrorCase {
    const char* source;
    // Looked up in the console as a line of its own, directly followed by the termination line.
    const char* message;  // the fatal block's
    // Given as file, line and column. A null pointer leaves this text unchecked for the row.
    const char* error;    // the line on standard error
};

// Columns count from 1 and a tab is one column, so LATER in a tab, IF, a blank and LATER stands at
// 5. Where the fault is a word, the position is that word. Where a block is never closed, it is
// the line that opened it at column 1, because the end of the file would not tell the reader which
// block was meant.
const ErrorCase ERROR_CASES[] = {
    {"\tIF LATER\n\tENDIF\nLATER:\n", "Forward reference in IF",
     "prog.asm:1:5: error: forward reference to 'LATER' in IF: a condition must be known where "
     "it stands\n"},
    {"\tNOP\n\tENDIF\n", "ENDIF without IF", "prog.asm:2:2: error: ENDIF without IF\n"},
    {"\tELSE\n", "ELSE without IF", "prog.asm:1:2: error: ELSE without IF\n"},
    {"\tIF 1\n\tELSE\n\tELSE\n\tENDIF\n", "ELSE after ELSE",
     "prog.asm:3:2: error: ELSE after the ELSE of the IF at line 1\n"},
    {"\tIF 1\n\tNOP\n\tIF 0\n\tENDIF\n\tNOP\n", "Missing ENDIF for the IF at line # 1",
     "prog.asm:1:1: error: IF without ENDIF\n"},
    {"\tIF\n\tENDIF\n", "IF needs a condition", "prog.asm:1:2: error: IF needs a condition\n"},
    {"NOP\tMACRO\n\tENDM\n", "Macro name is a mnemonic or directive",
     "prog.asm:1:1: error: a macro cannot be named 'NOP': that is a mnemonic or directive\n"},
    {"ORG\tMACRO\n\tENDM\n", "Macro name is a mnemonic or directive",
     "prog.asm:1:1: error: a macro cannot be named 'ORG': that is a mnemonic or directive\n"},
    {"endif\tMACRO\n\tENDM\n", "Macro name is a mnemonic or directive",
     "prog.asm:1:1: error: a macro cannot be named 'endif': that is a mnemonic or directive\n"},
    {"\tMACRO\n", "MACRO without a name",
     "prog.asm:1:2: error: MACRO needs a name: NAME MACRO [param, ...]\n"},
    {"M\tMACRO\n\tNOP\n", "Missing ENDM for the MACRO at line # 1",
     "prog.asm:1:1: error: MACRO without ENDM\n"},
    {"\tREPT 2\n\tNOP\n", "Missing ENDM for the REPT at line # 1",
     "prog.asm:1:1: error: REPT without ENDM\n"},
    {"\tENDM\n", "ENDM without MACRO or REPT", "prog.asm:1:2: error: ENDM without MACRO or REPT\n"},
    {"M\tMACRO\n\tENDM\nM\tMACRO\n\tENDM\n", "Macro defined twice",
     "prog.asm:3:1: error: macro 'M' is defined twice\n"},
    {"\tEXITM\n", "EXITM outside a macro", "prog.asm:1:2: error: EXITM outside a macro\n"},
    {"\tLOCAL X\n", "LOCAL outside a macro", "prog.asm:1:2: error: LOCAL outside a macro\n"},
    {"\tREPT N\n\tENDM\nN:\n", "Forward reference in REPT",
     "prog.asm:1:7: error: forward reference to 'N' in REPT: its count must be known where it "
     "stands\n"},
    {"\tINCLUDE \"none.inc\"\n", "Can't find INCLUDE file",
     "prog.asm:1:11: error: cannot find 'none.inc' beside 'prog.asm'\n"},
    {"\tINCLUDE\n", "INCLUDE needs a file name",
     "prog.asm:1:2: error: INCLUDE needs a file name\n"},
    {"\tFOO 1\n", "** syntax **",
     "prog.asm:1:2: error: 'FOO' is not a mnemonic, directive or macro\n"},
    // A macro that calls itself, or two that call each other.
    {"M\tMACRO\n\tM\n\tENDM\n\tM\n", "Macro expansion nested deeper than 64", nullptr},
};

TEST(Structure, ErrorsNameTheirLine) {
    for (const ErrorCase& c : ERROR_CASES) {
        SCOPED_TRACE(c.source);
        // No -b here, so the output of a good run would be prog.hex, the file whose absence is
        // checked at the end.
        const TreeRun run = assemble_tree({{"prog.asm", c.source}});
        EXPECT_EQ(run.status, 1);
        // The line feed in front and the termination line behind make this a match on the whole
        // message line, not on a part of a longer one.
        EXPECT_NE(run.console.find(std::string("\n") + c.message + "\nAssembly Terminated\n"),
                  std::string::npos)
            << run.console;
        // The macro that calls itself has no expected text here. Its first error line is checked
        // in the recursion test below.
        if (c.error != nullptr) {
            EXPECT_EQ(run.errors, c.error);
        }
        EXPECT_EQ(run.files.count("prog.hex"), 0u);
    }
}

TEST(Structure, RecursionStopsAtSixtyFourExpansions) {
    // 64 nested expansions are allowed, the 65th is not.
    const std::string countdown =
        "DOWN\tMACRO N\n\tIF N\n\tDB N\n\tDOWN N-1\n\tENDIF\n\tENDM\n\tDOWN ";
    // DOWN 63 expands DOWN 62 and so on to DOWN 0, the 64th.
    const TreeRun deep = assemble_image(countdown + "63\n");
    // Assert first, because the image exists only after a good run.
    ASSERT_EQ(deep.status, 0) << deep.console;
    // The expansions for 63 down to 1 write one byte each. The one for 0 finds its IF false,
    // writes nothing and ends the recursion, so 64 expansions leave 63 bytes.
    EXPECT_EQ(deep.files.at("prog.bin").size(), 63u);
    // One more level makes 65 expansions. The count in the source is finite, so the limit itself
    // stops the run and not an endless loop.
    const TreeRun deeper = assemble_image(countdown + "64\n");
    EXPECT_EQ(deeper.status, 1);
    EXPECT_EQ(deeper.errors.rfind("prog.asm:4:2: error: macro expansion nested deeper than 64 "
                                  "('DOWN' calls itself?)\n",
                                  0),
              0u)
        << deeper.errors;
}

// The character just before the source text tells where a line came from: a blank for the source
// itself, = for an included file and + for an expansion.
TEST(Structure, ListingMarksIncludedAndExpandedLines) {
    const TreeRun run = assemble_tree(
        {{"prog.asm",
          "\tINCLUDE defs.inc\n\tTWICE\n\tIF 0\n\tNOP\n\tENDIF\n\tREPT 1\n\tRET\n\tENDM\n"},
         {"defs.inc", "TWICE\tMACRO\n\tNOP\n\tNOP\n\tENDM\n"}},
        {"-l"});
    ASSERT_EQ(run.status, 0) << run.console;
    // A macro or REPT body is listed once as it is read, without bytes and with the counter
    // standing still, and again with + for each expansion, where the bytes appear. RET is
    // therefore listed twice but assembled once, at 0002.
    EXPECT_EQ(z8asm_test::listing_of(run.console),
              "0000            \tINCLUDE defs.inc\n"
              "0000           =TWICE\tMACRO\n"
              "0000           =\tNOP\n"
              "0000           =\tNOP\n"
              "0000           =\tENDM\n"
              "0000            \tTWICE\n"
              "0000 ff        +\tNOP\n"
              "0001 ff        +\tNOP\n"
              "0002            \tIF 0\n"
              "0002            \tNOP\n"  // skipped: listed without bytes
              "0002            \tENDIF\n"
              "0002            \tREPT 1\n"
              "0002            \tRET\n"
              "0002            \tENDM\n"
              "0002 af        +\tRET\n");
}

// Include search: beside the including file first, then each -I folder in order.
TEST(Include, SearchOrder) {
    // The two copies of a.inc hold different bytes, as do the two of c.inc, so the image tells
    // which file was opened. No a.inc lies beside prog.asm, which leaves it to the -I folders.
    const std::map<std::string, std::string> tree = {
        {"prog.asm", "\tINCLUDE \"a.inc\"\n\tINCLUDE 'sub/b.inc'\n"},
        {"one/a.inc", "\tDB 1\n"},
        {"two/a.inc", "\tDB 2\n"},
        {"sub/b.inc", "\tINCLUDE c.inc\n"},  // c.inc beside b.inc, not beside prog.asm
        {"sub/c.inc", "\tDB $C1\n"},
        {"c.inc", "\tDB $C0\n"},
    };
    // Uses both spellings of the option, with the folder as a separate argument and joined to -I.
    // {dir} stands for the folder that holds the tree.
    const TreeRun in_order = assemble_tree(tree, {"-b", "-I", "{dir}/one", "-I{dir}/two"});
    ASSERT_EQ(in_order.status, 0) << in_order.console << in_order.errors;
    // 01 is the copy in the first folder given. C1 comes from sub/c.inc: the search starts beside
    // the file that holds the INCLUDE, not beside the main source, which would have given C0.
    EXPECT_EQ(bytes_of(in_order.files.at("prog.bin")), (Bytes{0x01, 0xC1}));
    // The same folders the other way round give 02, so their order on the command line decides.
    const TreeRun reversed = assemble_tree(tree, {"-b", "-I", "{dir}/two", "-I", "{dir}/one"});
    EXPECT_EQ(bytes_of(reversed.files.at("prog.bin")), (Bytes{0x02, 0xC1}));
    // A copy of the tree with an a.inc next to prog.asm. It must win over the folder given with
    // -I.
    std::map<std::string, std::string> beside = tree;
    beside["a.inc"] = "\tDB $AA\n";
    const TreeRun first = assemble_tree(beside, {"-b", "-I", "{dir}/one"});
    EXPECT_EQ(bytes_of(first.files.at("prog.bin")), (Bytes{0xAA, 0xC1}));
    // Without any -I folder there is nowhere else to look, and the message names the including
    // file as the place that was searched.
    const TreeRun none = assemble_tree(tree, {"-b"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.errors, "prog.asm:1:11: error: cannot find 'a.inc' beside 'prog.asm'\n");
}

TEST(Include, CyclesAndDepthNameTheChain) {
    // The cycle closes in b.inc, two levels below the source and not in a file that includes
    // itself directly, so the check has to look at the whole chain of open files.
    const TreeRun cycle = assemble_tree({{"prog.asm", "\tINCLUDE a.inc\n"},
                                         {"a.inc", "\tNOP\n\tINCLUDE b.inc\n"},
                                         {"b.inc", "\tINCLUDE a.inc\n"}});
    EXPECT_EQ(cycle.status, 1);
    // Inside an included file the block adds the file name to the line number, since a number
    // alone would be read as one in the source.
    EXPECT_NE(cycle.console.find(" ** Fatal Error ** at line # 1 in b.inc\n\tINCLUDE a.inc\n"
                                 "Include cycle: prog.asm -> a.inc -> b.inc -> a.inc\n"),
              std::string::npos)
        << cycle.console;
    // The error comes first, at the innermost INCLUDE, and each note after it goes one level out
    // until the source is reached.
    EXPECT_EQ(cycle.errors,
              "b.inc:1:2: error: Include cycle: prog.asm -> a.inc -> b.inc -> a.inc\n"
              "a.inc:2: note: in the file 'b.inc' included here\n"
              "prog.asm:1: note: in the file 'a.inc' included here\n");
    // A file that includes itself is a cycle too.
    const TreeRun itself = assemble_tree({{"prog.asm", "\tINCLUDE prog.asm\n"}});
    EXPECT_EQ(itself.errors.rfind("prog.asm:1:2: error: Include cycle: prog.asm -> prog.asm\n", 0),
              0u)
        << itself.errors;

    // prog.asm includes i1.inc, which includes i2.inc, ...: 32 levels are allowed, 33 are not.
    auto chain = [](int depth) {
        std::map<std::string, std::string> files{{"prog.asm", "\tINCLUDE i1.inc\n"}};
        // Each file but the last includes the next one, and the last holds a NOP. A depth of 32
        // thus opens 32 files below prog.asm, the deepest nesting still accepted.
        for (int i = 1; i <= depth; ++i) {
            files["i" + std::to_string(i) + ".inc"] =
                i < depth ? "\tINCLUDE i" + std::to_string(i + 1) + ".inc\n" : "\tNOP\n";
        }
        return files;
    };
    EXPECT_EQ(assemble_tree(chain(32)).status, 0);
    const TreeRun deep = assemble_tree(chain(33));
    EXPECT_EQ(deep.status, 1);
    // Only the beginning of the chain is compared, as the full text would list more than thirty
    // names.
    EXPECT_NE(deep.console.find("Include nesting deeper than 32: prog.asm -> i1.inc -> "),
              std::string::npos);
}

// An included file is read to its end whatever its size and last line, each time it is
// included: a small one is read in one piece the size of the file, a large one in blocks.
TEST(Include, EachFileReadWholeEveryTime) {
    // The first comment line alone is longer than a 64 KiB block, so both the line and the file
    // cross block boundaries, and DB 3 lies beyond the first one. A reader that lost or repeated
    // text at a boundary would miss a statement or read part of a comment as one.
    const std::string big =
        std::string(70000, ';') + "\n\tDB 3\n" + std::string(70000, ';') + "\n\tDB 4\n";
    // Each row varies how the text ends or begins. A missing line end must not join the last line
    // to the next one of the including file, a lone CR ends a line, text after Ctrl-Z is not read,
    // and a byte-order mark does not count as part of the first line.
    const struct {
        const char* name;
        std::string text;
        Bytes bytes;
    } cases[] = {
        {"a line", "\tDB 1\n", {1}},
        {"no line end", "\tDB 1", {1}},
        {"a CR last", "\tDB 1\r", {1}},
        {"a lone CR between", "\tDB 1\r\tDB 2", {1, 2}},
        {"CR LF", "\tDB 1\r\n\tDB 2\r\n", {1, 2}},
        {"empty", "", {}},
        {"ended by Ctrl-Z", "\tDB 1\n\x1a\tDB 2\n", {1}},
        {"a byte-order mark first", "\xEF\xBB\xBF\tDB 1\n", {1}},
        {"larger than a block", big, {3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Three inclusions, two of them back to back, with the marker bytes AA, BB and CC around
        // them. A line lost at the end of the file or carried over into the source would displace
        // a marker.
        const TreeRun run = assemble_tree({{"prog.asm",
                                            "\tDB $AA\n\tINCLUDE a.inc\n\tDB $BB\n"
                                            "\tINCLUDE a.inc\n\tINCLUDE a.inc\n\tDB $CC\n"},
                                           {"a.inc", c.text}},
                                          {"-b"});
        ASSERT_EQ(run.status, 0) << run.errors;
        // Built the way the source is laid out. For a file that yields 1 the image is AA 01 BB 01
        // 01 CC, and for the empty file just the three markers.
        Bytes expected{0xAA};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        expected.push_back(0xBB);
        for (int i = 0; i < 2; ++i) expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        expected.push_back(0xCC);
        EXPECT_EQ(bytes_of(run.files.at("prog.bin")), expected);
    }
}

// A small included file is read from the file system once in a run: every later INCLUDE of it,
// pass 2's among them, reads the text the first one read, even when the file has changed or gone
// meanwhile (before, the file was found, opened and read again each time). A file of a block or
// more, and the source itself, are read again each time.
TEST(Include, SmallFileReadOnceInARun) {
    // This test drives the reader directly, without the assembler, so that files can be removed
    // and rewritten between two inclusions.
    const struct {
        const char* name;
        std::string text;
        // Whether the text is remembered after the first reading. The third row is made to hit the
        // limit exactly: 65529 semicolons and the seven characters after them make 65536 bytes,
        // one full block, which is already too large to be kept.
        bool kept;
    } cases[] = {
        {"a small file", "\tDB 1\n\tDB 2\n", true},
        {"a small file without a line end", "\tDB 1", true},
        {"a file of a block", std::string(64 * 1024 - 7, ';') + "\n\tDB 1\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        z8asm_test::TempDir dir;
        const std::string source = (dir.path() / "prog.asm").string();
        const std::string included = (dir.path() / "a.inc").string();
        z8asm_test::write_file(source, "\tNOP\n");
        z8asm_test::write_file(included, c.text);
        z8asm::SourceReader reader;
        ASSERT_TRUE(reader.open(source));
        // Reads the current file to its end and then returns to the one that included it. The
        // order matters: leave() may come only after next_line() has returned null, and without it
        // the next include() would nest inside a file already finished.
        auto read_included = [&reader]() {
            std::string text;
            for (const z8asm::Line* line; (line = reader.next_line()) != nullptr;) {
                // The bar marks the end of each line, so the same text divided into other lines
                // would not compare equal.
                text.append(line->text).append("|");
            }
            EXPECT_TRUE(reader.leave());
            return text;
        };
        const std::vector<std::string> none;
        // Must succeed first, as the path found here is the one opened next.
        ASSERT_EQ(reader.find_included("a.inc", source, none), included);
        reader.include(included);
        const std::string first = read_included();
        // With the file gone, whatever is still found or read below can only come from what the
        // reader remembers.
        std::filesystem::remove(included);
        // Stands before the branch on kept and so holds for the large file too: where a file was
        // found is remembered whatever its size, only its text is not.
        EXPECT_EQ(reader.find_included("a.inc", source, none), included);
        if (!c.kept) {
            // The path is still known but the text has to come from the disk again, and that fails
            // with the fatal error. The remaining checks need remembered text, so the row ends
            // here.
            EXPECT_THROW(reader.include(included), z8asm::FatalError);
            continue;
        }
        reader.include(included);
        EXPECT_EQ(read_included(), first);
        // A file that comes back with other text is still read as it was.
        z8asm_test::write_file(included, "\tDB 3\n");
        reader.include(included);
        EXPECT_EQ(read_included(), first);
    }
    // The source is opened again for pass 2, and read as it is then.
    z8asm_test::TempDir dir;
    const std::string source = (dir.path() / "prog.asm").string();
    z8asm_test::write_file(source, "\tNOP\n");
    z8asm::SourceReader reader;
    ASSERT_TRUE(reader.open(source));
    std::filesystem::remove(source);
    // The main source is never served from memory: once removed, it cannot be opened a second
    // time, although the first time succeeded.
    EXPECT_FALSE(reader.open(source));
}

// A cycle is found however the file is reached again: through a link to it or to its folder,
// through another path text; and after the same paths were included and left before.
TEST(Include, CyclesThroughLinksAndOtherPaths) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        // The other way to write a.inc, used both in prog.asm and in a.inc itself.
        const char* again;
    } cases[] = {
        {"a link to the file", "link.inc"},
        {"a link to its folder", "dir/a.inc"},
        {"dot-dot", "sub/../a.inc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each row, since the links and files created below would clash with
        // those of the row before.
        z8asm_test::TempDir dir;
        // The first time round ONCE is not defined yet, and a.inc includes nothing.
        z8asm_test::write_file(dir.path() / "prog.asm", std::string("\tINCLUDE a.inc\n\tINCLUDE ") +
                                                            c.again +
                                                            "\nONCE:\tEQU 1\n\tINCLUDE a.inc\n");
        z8asm_test::write_file(
            dir.path() / "a.inc",
            std::string("\tNOP\n\tIFDEF ONCE\n\tINCLUDE ") + c.again + "\n\tENDIF\n");
        // The folder stays empty. It has to exist so that sub/../a.inc can be resolved by the file
        // system.
        fs::create_directory(dir.path() / "sub");
        fs::create_symlink("a.inc", dir.path() / "link.inc");
        // A link to the folder it lies in, so dir/a.inc is the same file as a.inc although neither
        // name is itself a link to a file.
        fs::create_directory_symlink(".", dir.path() / "dir");
        std::ostringstream console, errors;
        // Called directly, because a map of file names and texts has no way to describe links.
        EXPECT_EQ(z8asm::run_assembler({dir.base()}, console, errors), 1);
        const std::string message = z8asm_test::without_dir(errors.str(), dir.path().string());
        // The chain shows the path as the INCLUDE wrote it, not the file it resolves to, so a
        // reader can find that text in the source. Only the first line is compared.
        EXPECT_EQ(
            message.rfind(std::string("a.inc:3:2: error: Include cycle: prog.asm -> a.inc -> ") +
                              c.again + "\n",
                          0),
            0u)
            << message;
    }
}

// An error at each depth: in the source, in an included file, in an expansion inside one.
TEST(Include, ErrorLinesAtEachDepth) {
    // The macro is defined in the included file and called from the source, so the faulty line and
    // the call that leads to it lie in different files.
    const std::map<std::string, std::string> tree = {
        {"prog.asm", "\tNOP\n\tINCLUDE lib/io.inc\n\tPUT\n"},
        {"lib/io.inc", "PUT\tMACRO\n\tLD R3,#300\n\tENDM\n\tSRP #$10\n"},
    };
    const TreeRun in_expansion = assemble_tree(tree);
    EXPECT_EQ(in_expansion.status, 1);
    EXPECT_NE(in_expansion.console.find(" ** Fatal Error ** at line # 2 in lib/io.inc\n"
                                        "\tLD R3,#300\nSyntax Error .. Unable to evaluate..\n"),
              std::string::npos)
        << in_expansion.console;
    // The column is that of the operand: tab, LD, blank, R3 and the comma fill columns 1 to 7, and
    // #300 starts at 8. One note gives the call. There is none for the INCLUDE, as that file had
    // already been read to its end when PUT was called.
    EXPECT_EQ(in_expansion.errors,
              "lib/io.inc:2:8: error: value 300 does not fit in a byte\n"
              "prog.asm:3: note: in the expansion of macro 'PUT' called here\n");

    // Here the fault is in the included file itself, while it is still open, so the note names the
    // INCLUDE line instead of a macro call.
    const TreeRun in_file = assemble_tree(
        {{"prog.asm", "\tNOP\n\tINCLUDE lib/io.inc\n"}, {"lib/io.inc", "\tNOP\n\tJP NOWHERE\n"}});
    EXPECT_NE(in_file.console.find(" ** Fatal Error ** at line # 2 in lib/io.inc\n"),
              std::string::npos);
    EXPECT_EQ(in_file.errors,
              "lib/io.inc:2:5: error: undefined label 'NOWHERE'\n"
              "prog.asm:2: note: in the file 'lib/io.inc' included here\n");

    const TreeRun in_source = assemble_tree({{"prog.asm", "\tNOP\n\tJP   NOWHERE\n"}});
    // The line feed right after the number matters: for the source itself no file name may follow
    // it.
    EXPECT_NE(in_source.console.find("\n ** Fatal Error ** at line # 2\n\tJP   NOWHERE\n"),
              std::string::npos);
    // The three blanks after JP are counted one by one, which puts NOWHERE at column 7.
    EXPECT_EQ(in_source.errors, "prog.asm:2:7: error: undefined label 'NOWHERE'\n");
}

TEST(Include, IncbinAndDependencies) {
    // The length 4 has to be given for font.bin. Its first byte is zero, and a string built from
    // the literal alone would end there and be empty.
    const TreeRun run = assemble_tree(
        {{"prog.asm", "\tORG 1\nFONT:\tINCBIN \"font.bin\"\n\tINCLUDE defs.inc\n\tDB FONT\n"},
         {"font.bin", std::string("\x00\x7f\xff\x10", 4)},
         {"defs.inc", "\tINCBIN font.bin\n"}},
        {"-b", "-M", "-l"});
    ASSERT_EQ(run.status, 0) << run.console << run.errors;
    // The image starts at the first address used, with no filler for address 0. It holds the font
    // twice, once from the source and once from defs.inc, and then 01, the value of FONT after ORG
    // 1.
    EXPECT_EQ(bytes_of(run.files.at("prog.bin")),
              (Bytes{0x00, 0x7F, 0xFF, 0x10, 0x00, 0x7F, 0xFF, 0x10, 0x01}));
    // Each input is named once, in the order of first use, although font.bin is read at two
    // places. The target is the output file of this run, prog.bin because of -b.
    EXPECT_EQ(run.files.at("prog.d"), "prog.bin: prog.asm font.bin defs.inc\n");
    // INCBIN is listed like DB, three bytes to a line, with the fourth on a line of its own at
    // 0004.
    EXPECT_NE(z8asm_test::listing_of(run.console)
                  .find("0001 00 7f ff   FONT:\tINCBIN \"font.bin\"\n0004 10 \n"),
              std::string::npos)
        << run.console;
}

}  // namespace
