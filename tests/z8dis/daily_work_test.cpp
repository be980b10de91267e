// The monitor for daily work: the Zilog notation and the CMOS parts in the renderer, symbols from
// a file into listings and arguments, and the range commands f, m, c, se, wm and wi.
#include <gtest/gtest.h>

#include <sstream>

#include "io/hex.hpp"
#include "io/loaders.hpp"
#include "io/records.hpp"
#include "io/symbols.hpp"
#include "monitor/blocks.hpp"
#include "render/opcode_map.hpp"
#include "test_support.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes that a case leaves out are read as zero, so a row need hold only the instruction itself.
// This goes through the three-byte overload, which is enough for the classic parts; the eZ8 case
// further down has a four-byte instruction and calls the array overload instead.
std::string rendered(const Bytes& bytes, std::uint16_t address, const z8dis::RenderStyle& style) {
    std::string text;
    const auto at = [&bytes](std::size_t k) -> std::uint8_t {
        return k < bytes.size() ? bytes[k] : 0;
    };
    z8dis::render_instruction(at(0), at(1), at(2), address, text, style);
    return text;
}

// Both texts are for the same bytes at address 0100, which matters for relative jumps, as their
// displacement counts from the address after the instruction. 8B FE is two bytes long, so its
// target is 0102 - 2 = 0100, and 1A 02 goes to 0102 + 2 = 0104.
struct NotationCase {
    // The order of operand bytes depends on the opcode. E4 20 02 has the source first and loads
    // r:2 from r:32, while E6 FB 08 has the destination first and the immediate last.
    Bytes bytes;
    const char* native;
    const char* zilog;
};

// clang-format off
const NotationCase NOTATION_CASES[] = {
    {{0xE6, 0xFB, 0x08}, "ld     r:251,#8",      "ld     IMR,#%08"},
    {{0x4C, 0x0A},       "ld     r4,#10",        "ld     r4,#%0A"},
    {{0xE4, 0x20, 0x02}, "ld     r:2,r:32",      "ld     P2,%20"},
    {{0xE4, 0xE3, 0x7F}, "ld     r:127,r3",      "ld     %7F,r3"},
    {{0x6D, 0x12, 0x34}, "jp     z,$1234",       "jp     z,%1234"},
    {{0x8D, 0xAB, 0xCD}, "jp     always,$abcd",  "jp     %ABCD"},
    {{0x0D, 0x00, 0x10}, "jp     never,$0010",   "jp     f,%0010"},
    {{0x8B, 0xFE},       "jr     always,$0100",  "jr     %0100"},
    {{0x1A, 0x02},       "djnz   r1,$0104",      "djnz   r1,%0104"},
    {{0xD6, 0xFF, 0xFF}, "call   $ffff",         "call   %FFFF"},
    {{0x80, 0xE4},       "decw   rr4",           "decw   rr4"},
    {{0x80, 0xE5},       "decw   rr5",           "decw   %E5"},  // no odd pair in that syntax
    {{0xA0, 0xFE},       "incw   rr:254",        "incw   SPH"},
    {{0x30, 0xE6},       "jp     @rr6",          "jp     @rr6"},
    {{0xD4, 0x40},       "call   @rr:64",        "call   @%40"},
    {{0x01, 0xFC},       "dec\t@r:252",          "dec\t@FLAGS"},
    {{0xC7, 0x12, 0xE5}, "ld     r1,r:229(r2)",  "ld     r1,%E5(r2)"},
    {{0xD7, 0x34, 0x80}, "ld     r:128(r4),r3",  "ld     %80(r4),r3"},
    {{0x31, 0xF0},       "srp    #240",          "srp    #%F0"},
    {{0x83, 0x24},       "ldei   @r2,@rr4",      "ldei   @r2,@rr4"},
    {{0xF5, 0x21, 0xF0}, "ld     @r:240,r:33",   "ld     @SIO,%21"},
    {{0x07, 0xE3, 0x05}, "add    @r3,#5",        "add    @r3,#%05"},
    {{0xFF},             "nop   ",               "nop   "},
};
// clang-format on

TEST(Notation, BytesToNativeAndZilogText) {
    // Only the notation is set here. The empty braces below stand for the default style, so the
    // native column also pins the defaults: native notation with decimal register numbers.
    z8dis::RenderStyle zilog;
    zilog.notation = z8dis::Notation::ZILOG;
    for (const NotationCase& test : NOTATION_CASES) {
        SCOPED_TRACE(test.native);
        EXPECT_EQ(rendered(test.bytes, 0x0100, {}), test.native);
        EXPECT_EQ(rendered(test.bytes, 0x0100, zilog), test.zilog);
    }
}

// radix 16: the native notation's register numbers and immediates in $hex, as z8asm reads them;
// working registers, bits and addresses are as in radix 10, and the Zilog text is unchanged.
struct RadixCase {
    // No Zilog column is needed, since the test holds the Zilog text with the hex flag on against
    // the same text with it off.
    Bytes bytes;
    const char* native16;
};

// clang-format off
const RadixCase RADIX_CASES[] = {
    {{0xE6, 0xFB, 0x08}, "ld     r:$fb,#$08"},
    {{0x4C, 0x0A},       "ld     r4,#$0a"},
    {{0xE4, 0x20, 0x02}, "ld     r:$02,r:$20"},
    {{0xA0, 0xFE},       "incw   rr:$fe"},
    {{0xD4, 0x40},       "call   @rr:$40"},
    {{0x01, 0xFC},       "dec\t@r:$fc"},
    {{0xC7, 0x12, 0xE5}, "ld     r1,r:$e5(r2)"},
    {{0x31, 0xF0},       "srp    #$f0"},
    {{0x80, 0xE4},       "decw   rr4"},
    {{0x6D, 0x12, 0x34}, "jp     z,$1234"},
};
// clang-format on

TEST(Notation, RadixSixteenWritesNativeNumbersInHexAndLeavesZilogAlone) {
    z8dis::RenderStyle native16;
    native16.hex_numbers = true;
    z8dis::RenderStyle zilog;
    zilog.notation = z8dis::Notation::ZILOG;
    // Copied after the notation is set, so the two Zilog styles differ in the hex flag alone.
    z8dis::RenderStyle zilog16 = zilog;
    zilog16.hex_numbers = true;
    for (const RadixCase& test : RADIX_CASES) {
        SCOPED_TRACE(test.native16);
        EXPECT_EQ(rendered(test.bytes, 0x0100, native16), test.native16);
        EXPECT_EQ(rendered(test.bytes, 0x0100, zilog16), rendered(test.bytes, 0x0100, zilog));
    }
    // The 12-bit register address of the eZ8 takes three digits.
    native16.cpu = isa::CpuId::EZ8;
    // The array overload is needed because E8 is a four-byte instruction. The source address comes
    // first: 35 and the upper digit of 12 make 351, then the lower digit 2 and FF make the
    // destination 2FF. The last FF lies beyond the instruction.
    std::string text;
    const std::uint8_t ldx[z8dis::MAX_INSTRUCTION_LENGTH] = {0xE8, 0x35, 0x12, 0xFF, 0xFF};
    z8dis::render_instruction(ldx, 0, text, native16);
    EXPECT_NE(text.find("r:$351"), std::string::npos) << text;
}

// With the CMOS parts four unassigned opcodes gain their instructions; no other row changes.
TEST(Notation, CmosPartsListTheirOwnInstructions) {
    // Only the part differs from the default style, so a difference in text can come from nothing
    // but the choice of part.
    z8dis::RenderStyle cmos;
    cmos.cpu = isa::CpuId::Z86C;
    const struct {
        std::uint8_t op;
        const char* text;
    } cases[] = {{0x7F, "halt   "}, {0x6F, "stop   "}, {0x5F, "wdt    "}, {0x4F, "wdh    "}};
    for (const auto& test : cases) {
        EXPECT_EQ(rendered({test.op}, 0, {}), "invalid???");
        EXPECT_EQ(rendered({test.op}, 0, cmos), test.text);
        // Text and length come from separate functions, so the part has to reach both. With the
        // right text and a wrong length, a listing would lose step with the code.
        EXPECT_EQ(z8dis::instruction_length(test.op, isa::CpuId::Z86C), 1);
    }
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int op = 0; op < 256; ++op) {
        const auto byte = static_cast<std::uint8_t>(op);
        if (byte == 0x7F || byte == 0x6F || byte == 0x5F || byte == 0x4F) continue;
        SCOPED_TRACE(op);
        // Each opcode gets the same two operand bytes, so rows that read operands are compared by
        // those as well as by their mnemonic.
        EXPECT_EQ(rendered({byte, 0x12, 0x34}, 0x100, cmos),
                  rendered({byte, 0x12, 0x34}, 0x100, {}));
    }
}

// An empty output marks a row that must succeed, and the test derives the expected outcome from
// that. A failing row therefore needs its message filled in, and its symbols stay empty.
struct SymbolFileCase {
    const char* what;
    std::string text;
    std::string output;                  // what the reader prints
    std::vector<z8dis::Symbol> symbols;  // when it succeeds
};

// Line numbers in the messages count from 1. One bad line fails the whole file: in the row with
// LOOP 000E the good START before it is not returned either. The line of 2000 x is no hex value as
// well, so its message shows that the length is checked before the value.
const SymbolFileCase SYMBOL_FILE_CASES[] = {
    {"the assembler's lines", "000C START\n000E LOOP\n", "", {{0x000C, "START"}, {0x000E, "LOOP"}}},
    {"blank lines, CR LF, prefixes, comments, tabs",
     "\r\n; symbols\n0x10 A ; first\r\n\t$ffff\tTOP\n  \n20 B\n",
     "",
     {{0x0010, "A"}, {0xFFFF, "TOP"}, {0x0020, "B"}}},
    {"no line end on the last line", "1234 X", "", {{0x1234, "X"}}},
    {"a value that is not hex",
     "000C START\nLOOP 000E\n",
     "Symbol value not hexadecimal at line 2\n",
     {}},
    {"a value above FFFF", "10000 BIG\n", "Symbol value beyond FFFF at line 1\n", {}},
    {"no name", "000C\n", "Symbol name missing at line 1\n", {}},
    {"a third word",
     "000C START here\n",
     "Symbol line has more than a value and a name at line 1\n",
     {}},
    {"a prefix alone", "$ X\n", "Symbol value not hexadecimal at line 1\n", {}},
    {"a line longer than allowed",
     "1 A\n" + std::string(2000, 'x') + "\n",
     "Symbol line too long at line 2\n",
     {}},
};

TEST(SymbolFile, LinesToSymbolsOrError) {
    for (const SymbolFileCase& test : SYMBOL_FILE_CASES) {
        SCOPED_TRACE(test.what);
        std::istringstream in(test.text);
        std::ostringstream out;
        const auto symbols = z8dis::read_symbol_file(in, out);
        EXPECT_EQ(out.str(), test.output);
        // This has to be an ASSERT, because the code below reads the symbols and must not go on
        // after a wrong outcome.
        ASSERT_EQ(symbols.has_value(), test.output.empty());
        if (!symbols) continue;
        ASSERT_EQ(symbols->size(), test.symbols.size());
        // The comparison goes by index, so the symbols must come in file order and not sorted by
        // value: the second row expects 0010, FFFF, 0020.
        for (std::size_t k = 0; k < symbols->size(); ++k) {
            EXPECT_EQ((*symbols)[k].value, test.symbols[k].value);
            EXPECT_EQ((*symbols)[k].name, test.symbols[k].name);
        }
    }
}

TEST(SymbolTable, NamesByAddressAndValuesByName) {
    z8dis::SymbolTable table;
    table.add({0x0100, "MAIN"});
    table.add({0x0100, "ENTRY"});
    table.add({0x0200, "LOOP"});
    table.add({0x0300, "LOOP"});  // defined again: moves
    // Four calls leave three symbols, because the second LOOP replaces the first. MAIN and ENTRY
    // share an address and both count.
    EXPECT_EQ(table.size(), 3u);
    ASSERT_NE(table.name_at(0x0100), nullptr);
    // Where several names share an address, the one added first is the one that name_at gives;
    // names_at lists them all in the order they were added.
    EXPECT_EQ(*table.name_at(0x0100), "MAIN");
    EXPECT_EQ(table.names_at(0x0100), (std::vector<std::string>{"MAIN", "ENTRY"}));
    // Moving LOOP must also take its name away from the old address, or a listing would show the
    // label in two places.
    EXPECT_EQ(table.name_at(0x0200), nullptr);
    EXPECT_EQ(table.value_of("LOOP"), 0x0300);
    EXPECT_EQ(table.value_of("loop"), std::nullopt);  // names keep their case
    table.clear();
    EXPECT_TRUE(table.empty());
}

// The prompt begins with a line feed and has none after it, so a command's output starts right
// behind the colon. Tests cut sessions into commands at this text.
const std::string P = "\nEnter Command:";

// What a session prints after its last command, up to the closing prompt.
std::string tail_after(const std::string& output, const std::string& marker) {
    // The last marker counts, and nothing is cut at the end, so callers drop the closing prompt
    // themselves first. Without the check, npos plus the marker's size would wrap to a small
    // number and return unrelated text; the phrase in brackets makes the failed comparison
    // readable instead.
    const std::size_t at = output.rfind(marker);
    return at == std::string::npos ? "(marker not found)" : output.substr(at + marker.size());
}

TEST(Symbols, ListingWithNamesAndTargetsAndNamedArguments) {
    z8dis_test::TempDir dir;
    // Address 0010 gets two names, so the listing must give each its own label line, in file
    // order. The program bytes below contain a zero in the operand of call, which is why that
    // string is built with an explicit length of 11.
    z8dis_test::write_file(dir.file("count.sym"), "000C START\n000E LOOP\n0010 AGAIN\n0010 ALSO\n");
    // START: ld r0,#10 / LOOP: ld r:2,r0 / djnz r0,LOOP / jr START / call START
    z8dis_test::write_file(dir.file("count.bin"),
                           std::string("\x0c\x0a\x09\x02\x0a\xfc\x8b\xf8\xd6\x00\x0c", 11));
    // The program is loaded at 000C, the address that START has in the symbol file. Both must
    // agree, or the labels would fall on other instructions.
    const std::string loads =
        "rb " + dir.file("count.bin") + " c\nls " + dir.file("count.sym") + "\n";
    const std::string output = z8dis_test::run_session(loads + "u START\nx\n");
    EXPECT_NE(output.find("4 symbols loaded\n"), std::string::npos);
    // Cutting at the last prompt drops the end of the session, and the prompt before it then marks
    // where the output of u begins.
    const std::string page = tail_after(output.substr(0, output.rfind(P)), P);
    // Targets are worked out before they are named: 0a fc at 0010 gives 0012 - 4 = 000e, which is
    // LOOP, and 8b f8 at 0012 gives 0014 - 8 = 000c, which is START. The last row is the empty
    // memory behind the program, where 00 00 reads as dec r:0.
    const std::string expected =
        "START:\n"
        "000c  0c 0a     ld     r0,#10\n"
        "LOOP:\n"
        "000e  09 02     ld     r:2,r0\n"
        "AGAIN:\n"
        "ALSO:\n"
        "0010  0a fc     djnz   r0,LOOP\n"
        "0012  8b f8     jr     always,START\n"
        "0014  d6 00 0c  call   START\n"
        "0017  00 00     dec    r:0\n";
    // The page runs on past the program, so only as much of it as the expected text is compared.
    EXPECT_EQ(page.substr(0, expected.size()), expected);

    // lc: the listing is exactly the one without symbols again.
    const std::string plain =
        z8dis_test::run_session("rb " + dir.file("count.bin") + " c\nu c\nx\n");
    const std::string cleared = z8dis_test::run_session(loads + "lc\nu c\nx\n");
    EXPECT_EQ(tail_after(cleared, "u c"), tail_after(plain, "u c"));
    EXPECT_EQ(cleared.substr(cleared.rfind("000c  0c 0a")),
              plain.substr(plain.rfind("000c  0c 0a")));
}

TEST(Symbols, FailedLoadKeepsTheTableAndFailsTheSession) {
    z8dis_test::TempDir dir;
    z8dis_test::write_file(dir.file("good.sym"), "0100 MAIN\n");
    // The first line is valid and the second is not. QUIT must not reach the table, which the
    // command a QUIT at the end of the session shows.
    z8dis_test::write_file(dir.file("bad.sym"), "0200 QUIT\nzz TOP\n");
    // Starts at a value that is neither of the two statuses the tests expect, so a status left
    // unset cannot pass for a result.
    int status = -1;
    const std::string output =
        z8dis_test::run_session("ls " + dir.file("good.sym") + "\nls " + dir.file("bad.sym") +
                                    "\nls " + dir.file("none.sym") + "\nls\na MAIN\n.\na QUIT\n.\n",
                                &status);
    // One failed command is enough for status 1, although a MAIN succeeds after the failures.
    EXPECT_EQ(status, 1);
    // The four replies are matched as one string with the prompts between them, which fixes their
    // order and rules out extra output. The count message has no singular form, hence 1 symbols.
    EXPECT_NE(output.find(P + "1 symbols loaded\n" + P +
                          "Symbol value not hexadecimal at line 2\nNo symbols loaded\n" + P +
                          "Can't open symbol file\n" + P + "\nMissing required parameters\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("0100: 00 "), std::string::npos);  // a MAIN
    // Mended: QUIT, no symbol and no hex number, was address 0000.
    EXPECT_NE(output.find("\nNot a symbol or hex number: QUIT\n"), std::string::npos);
    EXPECT_EQ(output.find("0000: 00 "), std::string::npos);
}

// SYMBOL+N and SYMBOL-N, N hex, wherever an address goes; the name must be a loaded symbol and
// N a hex number.
TEST(Symbols, AnAddressIsASymbolPlusOrMinusHex) {
    z8dis_test::TempDir dir;
    z8dis_test::write_file(dir.file("prog.sym"), "0100 MAIN\n0010 rx_isr\n");
    const std::string alter = "\nAlter memory -- Enter '.' to exit\n";
    struct Case {
        const char* typed;
        std::string printed;  // after the load, up to the end of the session
    };
    // The offset is hex with or without a prefix: MAIN+10 is 0110, and rx_isr+$1f is 0010 + 1f =
    // 002f. Results wrap at 16 bits, so rx_isr-11 is ffff. MAINE+1 shows that the whole name must
    // match, and +1 that an empty name is refused. The row with b starts with a prompt because
    // setting a breakpoint prints nothing.
    const Case cases[] = {
        {"a MAIN+3\n.\n", alter + "0103: 00 " + P},
        {"a MAIN-1\n.\n", alter + "00ff: 00 " + P},
        {"a rx_isr+$1f\n.\n", alter + "002f: 00 " + P},
        {"a rx_isr-11\n.\n", alter + "ffff: 00 " + P},
        {"b MAIN+10\nbl\n", P + "\nBreakpoints: 0110\n" + P},
        {"a MAIN+zz\n", "\nNot a symbol or hex number: MAIN+zz\n" + P},
        {"a MAIN+\n", "\nNot a symbol or hex number: MAIN+\n" + P},
        {"a MAINE+1\n", "\nNot a symbol or hex number: MAINE+1\n" + P},
        {"a +1\n", "\nNot a symbol or hex number: +1\n" + P},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed);
        // No x is sent; the session ends with its input and still prints End Program, which the
        // cut below relies on.
        const std::string output =
            z8dis_test::run_session("ls " + dir.file("prog.sym") + "\n" + test.typed);
        const std::string loaded = "2 symbols loaded\n" + P;
        const std::size_t after_load = output.find(loaded) + loaded.size();
        const std::size_t end = output.rfind("\nEnd Program\n");
        EXPECT_EQ(output.substr(after_load, end - after_load), test.printed) << output;
    }
}

// Each row starts from a fresh session, so rows do not see each other's memory. The overlapping
// moves have patterns that catch a copy in the wrong direction: m 1000 1003 1002 must leave 00 01
// 00 01 02 03, where copying byte by byte from the bottom would leave 00 01 00 01 00 01.
struct RangeCase {
    const char* what;
    std::string commands;  // after the memory holds 00 01 02 ... ff from 1000 on
    // Left empty, it turns this comparison off and only the status is checked.
    std::string printed;   // what the last command prints up to the next prompt
    int status;
};

// clang-format off
const RangeCase RANGE_CASES[] = {
    {"fill, then its bytes", "f 1010 1013 aa\nc 1010 1013 2010\n",
     "\n1010: aa  2010: 00\n1011: aa  2011: 00\n1012: aa  2012: 00\n1013: aa  2013: 00\n4 differences\n", 0},
    {"compare a range with itself", "c 1000 10ff 1000\n",                 "\n0 differences\n", 0},
    {"one difference is singular", "a 2005\n5\n.\nm 1000 10ff 2000\na 2005\n6\n.\nc 1005 1005 2005\n",
     "\n1005: 05  2005: 06\n1 difference\n", 0},
    {"move up over itself", "m 1000 1003 1002\nse 1000 1005 00 01 00 01 02 03\n",
     "\n1000\n1 match\n", 0},
    {"move down over itself", "m 1002 1005 1000\nse 1000 1005 02 03 04 05 04 05\n",
     "\n1000\n1 match\n", 0},
    {"move across ffff wraps", "m 1000 1003 fffe\nse fffe fffe 00 01 02 03\nd 0\n",
     "", 0},
    {"search: every address, eight to a line, then the count",
     "f 2000 20ff 5a\nse 2000 2009 5a\n",
     "\n2000 2001 2002 2003 2004 2005 2006 2007\n2008 2009\n10 matches\n", 0},
    {"search: a pattern may run past end, none found", "se 10fe 10fe fe ff\nse 1000 10ff 99 77\n",
     "\n0 matches\n", 0},
    {"search across ffff", "a ffff\n12 34\n.\nse ffff ffff 12 34\n", "\nffff\n1 match\n", 0},
    {"end below start refused", "f 1001 1000 0\n",                       "\nEnd address below start address\n", 1},
    {"m, c and se refuse it alike", "m 2 1 0\nc 2 1 0\nse 2 1 0\n",      "\nEnd address below start address\n", 1},
    {"missing arguments", "se 1000 1001\n",                              "\nMissing required parameters\n", 1},
    {"wm without a range", "wm f 1000\n",                                "\nMissing required parameters\n", 1},
    {"addresses take 0x and $", "f 0x1000 $1001 0x0\nc 1000 1001 0\n",   "\n0 differences\n", 0},
};
// clang-format on

TEST(RangeCommands, SessionsAndTheirOutput) {
    // The 256 values go in as one line of two-digit hex numbers after the a command, and the line
    // with a dot leaves that command again.
    std::string counting = "a 1000\n";
    for (int k = 0; k < 256; ++k) counting += z8dis::hex_text(static_cast<unsigned>(k), 2) + " ";
    counting += "\n.\n";
    for (const RangeCase& test : RANGE_CASES) {
        SCOPED_TRACE(test.what);
        int status = -1;
        const std::string output =
            z8dis_test::run_session(counting + test.commands + "x\n", &status);
        EXPECT_EQ(status, test.status);
        // The x that ends the session is read at the last prompt, so what stands between the last
        // two prompts belongs to the row's last command.
        const std::string before_end = output.substr(0, output.rfind(P));
        if (!test.printed.empty()) {
            EXPECT_EQ(tail_after(before_end, P), test.printed);
        }
    }
}

TEST(RangeCommands, MoveAcrossTheTopOfMemoryWraps) {
    z8dis::MemoryImage image = z8dis_test::image_with(0, {{0x1000, {1, 2, 3, 4}}});
    // The destinations are FFFE, FFFF, 0000 and 0001: the address is counted in 16 bits and goes
    // on at the bottom of memory.
    z8dis::move_memory(image, 0x1000, 0x1003, 0xFFFE);
    EXPECT_EQ(image[0xFFFE], 1);
    EXPECT_EQ(image[0xFFFF], 2);
    EXPECT_EQ(image[0x0000], 3);
    EXPECT_EQ(image[0x0001], 4);
    // The comparison has to wrap in the same way, or it would not find the moved bytes at 0000 and
    // 0001.
    EXPECT_EQ(z8dis::compare_memory(image, 0x1000, 0x1003, 0xFFFE).size(), 0u);
}

// What wm and wi write, rm and ri load again into the same bytes, at the range's ends too.
TEST(WrittenRecords, LoadBackIntoTheSameBytes) {
    z8dis_test::Bench written;
    for (std::size_t a = 0; a < z8dis::IMAGE_SIZE; ++a) {
        // The product alone would repeat every 256 bytes, so the page number is mixed in and a
        // record loaded to the wrong page shows up. Address 1001 gives 07 ^ 10 = 17 in hex.
        written.image[a] = static_cast<std::uint8_t>(a * 7 ^ a >> 8);
    }
    // The whole image, a single byte, the last 16 bytes up to the top, and 17 bytes.
    const struct {
        std::uint16_t start, end;
    } ranges[] = {{0x0000, 0xFFFF}, {0x1234, 0x1234}, {0xFFF0, 0xFFFF}, {0x0100, 0x0110}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(z8dis::hex_text(range.start, 4) + "-" + z8dis::hex_text(range.end, 4));
        for (const bool motorola : {true, false}) {
            z8dis_test::TempDir dir;
            const std::string text =
                motorola ? z8dis::motorola_records(written.image, range.start, range.end)
                         : z8dis::intel_records(written.image, range.start, range.end);
            z8dis_test::write_file(dir.file("out.hex"), text);
            // A new image for each load, so bytes outside the range must still be zero and nothing
            // remains from the other format.
            z8dis_test::Bench loaded;
            const bool ok = motorola ? z8dis::load_motorola_hex(loaded.image, dir.file("out.hex"),
                                                                loaded.hex_load_start, loaded.out)
                                     : z8dis::load_intel_hex(loaded.image, dir.file("out.hex"),
                                                             loaded.hex_load_start, loaded.out);
            EXPECT_TRUE(ok) << loaded.out.str();
            EXPECT_EQ(loaded.hex_load_start, range.start);
            for (unsigned a = 0; a < z8dis::IMAGE_SIZE; ++a) {
                const bool inside = a >= range.start && a <= range.end;
                // ASSERT stops at the first wrong byte; EXPECT could report up to 65536 of them.
                ASSERT_EQ(loaded.image[a], inside ? written.image[a] : 0) << a;
            }
        }
    }
    // The S1 count 05 covers two address bytes, two data bytes and the checksum. In hex, 05 + 10 +
    // 00 + 10 + 17 = 3C, and its complement is C3.
    EXPECT_EQ(z8dis::motorola_records(written.image, 0x1000, 0x1001),
              "S0030000FC\nS10510001017C3\nS9030000FC\n");
    // Here the count 02 covers the data alone. In hex, 02 + 10 + 00 + 00 + 10 + 17 = 39, and the
    // checksum C7 brings the sum to zero in the low byte.
    EXPECT_EQ(z8dis::intel_records(written.image, 0x1000, 0x1001),
              ":021000001017C7\n:00000001FF\n");
}

// Mended: a record or a text line without end was read whole (ri /dev/zero took gigabytes).
TEST(BoundedLines, TooLongRecordOrLineIsAnErrorAtItsLine) {
    z8dis_test::TempDir dir;
    // The count FF means 255 data bytes, which are 510 digits. With the data all zero the checksum
    // is 01, as FF + 01 is zero in the low byte. The limit on record length must let these 521
    // characters through.
    const std::string longest_intel = ":FF000000" + std::string(510, '0') + "01";
    z8dis_test::write_file(dir.file("longest.hex"), longest_intel + "\n:00000001FF\n");
    // The record itself is valid and short; only the blanks after it pass the limit, so they count
    // towards the length.
    z8dis_test::write_file(dir.file("long.hex"), ":00000001FF" + std::string(600, ' ') + "\n");
    z8dis_test::write_file(dir.file("long.s19"), "S0030000FC\n" + std::string(100000, 'S'));
    z8dis_test::write_file(dir.file("long.bas"), "10 A\n20 " + std::string(70000, 'x') + "\n");
    // The rows on /dev/zero get input that has no line feed and no end, so the reader must give up
    // at its limit for the test to finish at all.
    const struct {
        const char* what;
        std::string command;
        std::string printed;
    } cases[] = {
        {"the longest Intel record loads", "ri " + dir.file("longest.hex"),
         "Loading Intel Hex file\n\nHex load starting at 0000\n"},
        {"blanks past the limit", "ri " + dir.file("long.hex"),
         "Loading Intel Hex file\nRecord too long at line 1\nUnable to load file (not Intel "
         "format?)\n"},
        {"a record without end", "rm " + dir.file("long.s19"),
         "Loading Motorola Hex file\nRecord too long at line 2\n"
         "Unable to load file (not Motorola format?)\n"},
        {"a BASIC line past 64 KiB", "bf " + dir.file("long.bas"), "Line too long at line 2\n"},
        {"a device without line ends", "bf /dev/zero", "Line too long at line 1\n"},
        {"a device without line ends, as records", "ri /dev/zero",
         "Loading Intel Hex file\nRecord too long at line 1\nUnable to load file (not Intel "
         "format?)\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        int status = -1;
        const std::string output = z8dis_test::run_session(test.command + "\n", &status);
        const std::string before_end = output.substr(0, output.rfind(P));
        EXPECT_EQ(tail_after(before_end, P), test.printed);
        // The expected status is read off the expected text: the word starting occurs only in the
        // row that loads. A new row that succeeds with other words would need this changed.
        EXPECT_EQ(status, test.printed.find("starting") != std::string::npos ? 0 : 1);
    }
}

}  // namespace
