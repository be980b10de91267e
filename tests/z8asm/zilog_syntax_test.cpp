// The Zilog-convention syntax: every form of the instruction set against its native twin, the
// register pointer, each notation, operator and directive, labels, and the traps of real code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm_test_support.hpp"
#include "isa_tables.hpp"

namespace {

using z8asm_test::assemble;
using z8asm_test::fatal_message;
using z8asm_test::object_bytes;
using Bytes = std::vector<std::uint8_t>;

// What the tests compare from one run. The bytes carry no load addresses, so code placed at 000C
// looks the same as code at 0000; cases that care about the location store $ with DW.
struct Outcome {
    Bytes bytes;
    std::string fatal;  // the fatal error's message, empty when the run completed
    std::string console;
};

// Assembles the source text with the given options, then decodes the object output into bytes and
// picks the fatal message out of the console text.
Outcome run(const std::string& source, std::vector<std::string> options) {
    const z8asm_test::RunResult result = assemble(source, options);
    return {object_bytes(result.object), fatal_message(result.console), result.console};
}

Outcome zilog(const std::string& source) {
    return run(source, {"--syntax=zilog"});
}

// No option is passed: the native syntax is the default, and the reference the Zilog forms are
// measured against.
Outcome native(const std::string& source) {
    return run(source, {});
}

// ---- Every pattern row, written in both notations ----------------------------------------

// An operand of the mode in each notation; the Zilog one in one of several number spellings.
struct Spelling {
    std::string native, zilog;
};

// Writes one operand for a mode in both notations. The flag for the second operand selects other
// register numbers in most modes, so that swapped operands would change the bytes. The working
// flag writes a working register where the mode also takes a full register address, and the
// variant rotates through the number spellings.
Spelling spell(z8asm::AddressMode mode, bool second, bool as_working, int variant) {
    using namespace z8asm;
    // Five spellings of one value: decimal 32 is 20h, and 49 in the next table is 31h.
    const char* const REGISTER_20[] = {"%20", "20h", "0x20", "32", "020H"};
    const char* const REGISTER_31[] = {"%31", "31H", "0x31", "49", "031h"};
    const std::string reg = second ? REGISTER_31[variant % 5] : REGISTER_20[variant % 5];
    const std::string native_reg = second ? "$31" : "$20";
    const std::string n = second ? "5" : "2";
    switch (mode) {
        case AM_WORK_REG:
            return {"R" + n, "r" + n};
        case AM_WORK_PAIR:
            return {second ? "RR6" : "RR2", second ? "rr6" : "rr2"};
        case AM_IND_WORK_REG:
            return {"@R" + n, "@r" + n};
        case AM_IND_WORK_PAIR:
            return {"@RR" + std::string(second ? "6" : "4"),
                    "@rr" + std::string(second ? "6" : "4")};
        case AM_REG:
            // Gives R12 for the first operand and R15 for the second, so these differ from the R2
            // and R5 of the pure working-register mode.
            if (as_working) return {"R1" + n, "r1" + n};
            return {"R:" + native_reg, reg};
        case AM_IND_REG:
            if (as_working) return {"@R" + n, "@r" + n};
            return {"@R:" + native_reg, "@" + reg};
        case AM_PAIR:
            if (as_working) return {"RR8", "rr8"};
            return {"RR:$24", variant % 2 ? "24h" : "%24"};
        case AM_IND_PAIR:
            if (as_working) return {"@RR10", "@rr10"};
            // The second spelling has a blank after the @, which the Zilog syntax must accept.
            return {"@RR:$22", variant % 2 ? "@22H" : "@ 0x22"};
        case AM_IMMEDIATE:
            return {"#$40", variant % 2 ? "#%40" : "#40h"};
        case AM_DIRECT:
            return {"$1234", variant % 2 ? "1234h" : "%1234"};
        // Modes without operand text, AM_NONE among them, give two empty strings, and add_rows
        // then writes no operand.
        default:
            return {"", ""};
    }
}

struct Twin {
    std::string native, zilog;
};

// Appends two twins for each pattern row of the instruction, one with full register addresses and
// one with working registers. An entry without a pattern table adds nothing.
void add_rows(std::vector<Twin>& twins, const z8asm::OpcodeEntry& entry) {
    using namespace z8asm;
    if (entry.patterns == nullptr) return;
    // Counts across the rows of one instruction and drives every choice of spelling. It goes up
    // after the operands are written but before the mnemonic: the first twin uses "%20" (variant
    // 0), then a lower-case mnemonic after a tab and a blank after the comma (variant 1).
    int variant = 0;
    // The row whose destination mode is AM_NONE ends the table; there is no separate length.
    for (const OperandPattern* row = entry.patterns; row->dest_mode != AM_NONE; ++row) {
        // Modes that ignore the flag yield the same operand twice, though perhaps in another
        // number spelling.
        for (bool as_working : {false, true}) {
            const Spelling d = spell(row->dest_mode, false, as_working, variant);
            const Spelling s = spell(row->source_mode, true, as_working, variant);
            ++variant;
            std::string mnemonic(entry.mnemonic);
            std::string lower;
            for (char c : mnemonic) lower.push_back(static_cast<char>(std::tolower(c)));
            // Every third twin has two blanks and an upper-case mnemonic, the others a tab and a
            // lower-case one, so both kinds of indentation and case are covered.
            Twin twin{"\t" + mnemonic, variant % 3 ? "\t" + lower : "  " + mnemonic};
            if (!d.native.empty()) {
                twin.native += "\t" + d.native;
                twin.zilog += " " + d.zilog;
            }
            if (!s.native.empty()) {
                twin.native += "," + s.native;
                twin.zilog += variant % 2 ? ", " + s.zilog : "," + s.zilog;
            }
            twins.push_back(twin);
        }
    }
}

// The native result serves as the expected value, so no opcode bytes are written down here. Rows
// added to the instruction table are covered without a change to this test.
TEST(ZilogTwins, EveryPatternRowGivesTheNativeBytes) {
    std::vector<Twin> twins;
    for (std::size_t i = 1; i < std::size(z8asm::OPCODES); ++i) add_rows(twins, z8asm::OPCODES[i]);
    // Keeps the loop below from passing on an empty or badly shortened list.
    ASSERT_GT(twins.size(), 150u);
    for (const Twin& twin : twins) {
        SCOPED_TRACE(twin.native + "  <->  " + twin.zilog);
        // Each twin is assembled in a run of its own, so no label, register pointer or location
        // carries over to the next.
        const Outcome n = native(twin.native + "\n");
        const Outcome z = zilog(twin.zilog + "\n");
        // Without a good native result there is nothing to compare with, so the test stops here; a
        // Zilog failure is only recorded and the loop goes on.
        ASSERT_EQ(n.fatal, "");
        EXPECT_EQ(z.fatal, "");
        // Two empty outputs would compare equal, so the reference must hold at least one byte.
        EXPECT_FALSE(n.bytes.empty());
        EXPECT_EQ(z.bytes, n.bytes);
    }
}

// These instructions need the CPU option in either syntax, and each must assemble to a single
// byte.
TEST(ZilogTwins, CmosRowsGiveTheirBytesInBothSyntaxes) {
    std::vector<Twin> twins;
    for (const z8asm::OpcodeEntry& entry : z8asm::CMOS_OPCODES) add_rows(twins, entry);
    for (const Twin& twin : twins) {
        SCOPED_TRACE(twin.zilog);
        const Outcome n = run(twin.native + "\n", {"--cpu=z86c"});
        const Outcome z = run(twin.zilog + "\n", {"--syntax=zilog", "--cpu=z86c"});
        EXPECT_EQ(n.fatal, "");
        EXPECT_EQ(z.bytes, n.bytes);
        EXPECT_EQ(z.bytes.size(), 1u);
    }
}

// The forms outside the pattern rows, at 0100 with the label L there.
const Twin SPECIAL_FORMS[] = {
    {"\tJP\t$1234", "\tjp 1234h"},
    {"\tJP\tZ,$1234", "\tjp z,1234h"},
    {"\tJP\tNC,L", "\tJP NC, L"},
    {"\tJP\tALWAYS,L", "\tjp t,L"},
    {"\tJP\tNEVER,L", "\tjp f,L"},
    {"\tJR\tNEVER,L", "\tjr F,L"},
    {"\tJP\t@RR4", "\tjp @rr4"},
    {"\tJP\t@R:$20", "\tjp @%20"},
    {"\tJR\tL", "\tjr L"},
    {"\tJR\tL", "\tjr $"},
    {"\tJR\tULE,L", "\tjr ule,$"},
    {"\tDJNZ\tR3,L", "\tdjnz r3,L"},
    {"\tDJNZ\tR15,L", "\tDJNZ R15,$"},
    {"\tCALL\t$1234", "\tcall 1234h"},
    {"\tCALL\t@RR:$22", "\tcall @22h"},
    {"\tCALL\t@RR6", "\tcall @rr6"},
    {"\tLD\tR3,R:$10(R4)", "\tld r3,10h(r4)"},
    {"\tLD\tR3,R:$10(R4)", "\tld r3,%10( r4 )"},
    {"\tLD\tR:$10(R4),R3", "\tld 10h(r4),r3"},
    {"\tLD\tR3,R:$FF(R4)", "\tld r3,-1(r4)"},
    {"\tLD\tR3,R:$FF(R4)", "\tld r3,+255(r4)"},
    {"\tLD\tR3,R:$80(R4)", "\tld r3,-128(r4)"},
    {"\tLD\tR3,@R4", "\tld r3,(r4)"},
    {"\tLDE\t@RR0,R3", "\tlde (rr0),r3"},
    {"\tLD\tR3,#$20", "\tld r3,#' '"},
    {"\tLD\tR3,#$3B", "\tld r3,#';'"},
    {"\tLD\tR3,#$2C", "\tld r3,#','"},
    {"\tLD\tR3,#$28", "\tld r3,#'('"},
    {"\tLD\tR3,#$11", "\tld r3,#(4 SHL 2) OR 1"},
    {"\tLD\tR3,#$FF", "\tld r3,#-1"},
    {"\tLD\tR3,#$80", "\tld r3,#-128"},
    {"\tLD\tR3,R:$45", "\tld r3,(%40 + 5)"},  // parentheses that hold no register group
    {"\tSRP\t#$20", "\tsrp #20h"},
};

// Both sources set the origin to 0100 and put L on the tested line, so L and $ name the same
// address and "jr $" can be twinned with "JR L". That jump is two bytes long, so its displacement
// is 0100 - 0102 = -2, or FE.
TEST(ZilogTwins, SpecialFormsGiveTheNativeBytes) {
    for (const Twin& twin : SPECIAL_FORMS) {
        SCOPED_TRACE(twin.zilog);
        const Outcome n = native("\tORG\t$0100\nL:" + twin.native + "\n");
        const Outcome z = zilog("\torg 100h\nL:" + twin.zilog + "\n");
        ASSERT_EQ(n.fatal, "");
        EXPECT_EQ(z.fatal, "");
        EXPECT_EQ(z.bytes, n.bytes);
    }
}

// ---- The register pointer ------------------------------------------------------------------

struct LineCase {
    // Only a pointer: the text must outlive the check, so sources built at run time are kept in a
    // named string or in a temporary of the same full expression.
    const char* source;
    Bytes bytes;
    // Empty by default, so a case with only source and bytes is expected to assemble without a
    // fatal error.
    const char* fatal = "";
};

// Assembles one case, in the Zilog syntax unless other options are given. Passing an empty list
// selects the native syntax.
void check(const LineCase& c, const std::vector<std::string>& options = {"--syntax=zilog"}) {
    // Adds the source text to a failure, since all the cases of a table share the same few checks.
    SCOPED_TRACE(c.source);
    const Outcome outcome = run(c.source, options);
    // Catches both an error that was not expected and an expected one that did not come.
    EXPECT_EQ(outcome.fatal, c.fatal);
    // When an error is expected, whatever bytes came out before it are not compared.
    if (c.fatal[0] == '\0') {
        EXPECT_EQ(outcome.bytes, c.bytes);
    }
}

// With the pointer at 20h, addresses 20h to 2Fh stand for r0 to r15. Where an instruction has a
// short form it is used: "ld 25h,#1" becomes 5C 01, with the 5 in the opcode. Where it takes a
// register byte, E0 plus the register number is stored, so "clr 21h" gives B0 E1. Setting -1 or
// NOTHING brings back B0 21. A CALL target is a program address and is left alone.
const LineCase REGISTER_POINTER_CASES[] = {
    {"\tSETRP 20h\n\tlde 21H,@24H\n", {0x82, 0x14}},  // lde r1,@rr4
    {"\tSETRP 20h\n\tdjnz 21H,$\n", {0x1A, 0xFE}},    // djnz r1,$
    {"\tSETRP 20h\n\tlde 31H,@34H\n", {}, "Syntax Error .. Unable to evaluate.."},
    {"\tSETRP 20h\n\tdjnz 31H,$\n", {}, "Invalid reg. spec"},
    {"\tdjnz 21H,$\n", {}, "Invalid reg. spec"},  // no register pointer known
    {"\tSETRP 20h\n\tld 25h,#1\n", {0x5C, 0x01}},
    {"\tSETRP 20h\n\tclr 21h\n", {0xB0, 0xE1}},
    {"\tSETRP 20h\n\tld 25h,30h\n", {0x58, 0x30}},
    {"\tSETRP 20h\n\tld 30h,25h\n", {0x59, 0x30}},
    {"\tSETRP 20h\n\tadd 24h,26h\n", {0x02, 0x46}},
    {"\tSETRP 20h\n\tld 21h,@22h\n", {0xE3, 0x12}},
    {"\tSETRP 20h\n\tincw 24h\n", {0xA0, 0xE4}},
    {"\tSETRP 20h\n\tinc 2Fh\n", {0xFE}},
    {"\tSETRP 20h\n\tldc @2Eh,@22h\n", {}, "Syntax Error .. Unable to evaluate.."},
    {"\tSETRP 20h\n\tldci @2Eh,@22h\n", {0xC3, 0xE2}},
    {"\tSETRP 2Fh\n\tclr 21h\n", {0xB0, 0xE1}},  // the group is the high nibble
    {"\tSETRP 0\n\tld 2,#5\n", {0x2C, 0x05}},    // working group 0: P2 is r2
    {"\tASSUME RP:20h\n\tclr 21h\n", {0xB0, 0xE1}},
    {"\tassume rp : %20\n\tclr 21h\n", {0xB0, 0xE1}},
    {"\tSETRP 20h\n\tSETRP -1\n\tclr 21h\n", {0xB0, 0x21}},
    {"\tASSUME RP:20h\n\tASSUME RP:NOTHING\n\tclr 21h\n", {0xB0, 0x21}},
    {"\tSETRP 20h\n\tclr 31h\n\tcall 21h\n", {0xB0, 0x31, 0xD6, 0x00, 0x21}},  // an address
    {"\tSETRP 300\n", {}, "value 300 does not fit in a register address"},
    {"\tSETRP LATER\nLATER:\n", {}, "Forward reference in SETRP or ASSUME"},
    {"\tASSUME SP:20h\n", {}, "ASSUME takes RP:value"},
    {"\tASSUME RP:\n", {}, "ASSUME takes RP:value"},
    {"\tASSUME RP: \t\n", {}, "ASSUME takes RP:value"},
};

TEST(ZilogRegisterPointer, WorkingGroupAddressesTakeTheWorkingForm) {
    for (const LineCase& c : REGISTER_POINTER_CASES) check(c);
}

// The first CLR stands before the SETRP and must keep the full address 21 in the output; only the
// second becomes E1.
TEST(ZilogRegisterPointer, EachPassStartsWithoutIt) {
    // Pass 2 must not begin with the pointer pass 1 ended with, or the lengths would differ.
    check({"\tclr 21h\n\tSETRP 20h\n\tclr 21h\n", {0xB0, 0x21, 0xB0, 0xE1}});
}

// ---- Numbers, operators, directives -----------------------------------------------------

const LineCase NOTATION_CASES[] = {
    // numbers
    {"\tdb 255\n", {0xFF}},
    {"\tdb %FF, %ff, %0A\n", {0xFF, 0xFF, 0x0A}},
    {"\tdb 0FFH, 0ffh, 0FFh\n", {0xFF, 0xFF, 0xFF}},
    {"\tdb 1010B, 1010b\n", {0x0A, 0x0A}},
    {"\tdb 0x1F, 0X1f, 0b1010, 0B11\n", {0x1F, 0x1F, 0x0A, 0x03}},
    {"\tdb 0b0000_0100, 1_000B, 0x_1_F\n", {0x04, 0x08, 0x1F}},
    {"\tdb $1F\n", {0x1F}},
    {"\tdb 'A', '\\n', '\\'', '''', ' ', ';', ','\n", {0x41, 0x0A, 0x27, 0x27, 0x20, 0x3B, 0x2C}},
    {"\tdb '\\t', '\\r', '\\0', '\\\\', '\\x7F', '\"'\n", {0x09, 0x0D, 0x00, 0x5C, 0x7F, 0x22}},
    {"\tdb FFH\n", {}, "Undefined label 'FFH'"},  // a hex suffix needs a leading digit
    {"\tdb 12AB\n", {}, "Invalid number '12AB'"},
    {"\tdb 102B\n", {}, "Invalid number '102B'"},
    {"\tdb 0x\n", {}, "Invalid number '0x'"},
    {"\tdw 1_0000_0000H\n", {}, "Number too large '1_0000_0000H'"},
    {"\tdb 'AB'\n\tld r0,#'AB'\n", {}, "Invalid character constant in ''AB''"},
    {"\tdb 'A\n", {}, "Missing closing quote"},
    // the radix of plain numbers
    {"\tRADIX 16\n\tdb 10, 1000b, 0b1, 10d\n", {0x10}, "value 65547 does not fit in a byte"},
    {"\tRADIX 16\n\tdb 10, 0Bh, 11\n\t.radix 10\n\tdb 10\n", {0x10, 0x0B, 0x11, 0x0A}},
    {"\tRADIX 2\n\tdb 101\n", {}, "Invalid radix '2'"},  // only 10 and 16
    {"\tRADIX 8\n", {}, "Invalid radix '8'"},
    {"\tRADIX 12\n", {}, "Invalid radix '12'"},
    {"\tRADIX\n", {}, "Invalid radix ''"},
    // the location counter
    {"\torg 100h\n\tdw $, $+2\n\tdw $\n", {0x01, 0x00, 0x01, 0x02, 0x01, 0x04}},
    {"\torg 100h\n\tjr $+4\n", {0x8B, 0x02}},
    // sums of plain terms, as the expression reader gives them: labels known or not yet,
    // control registers, and HIGH and LOW as operators even where a label has their name
    {"A EQU 10\n\tdb A+1, A-1, A+A-2, 1+2-3, %10+1, P01M+1, A+1 - 2\n",
     {11, 9, 18, 0, 17, 0xF9, 9}},
    {"\tdw X+1, X-1\nX:\tnop\n", {0x00, 0x05, 0x00, 0x03, 0xFF}},
    {"LOW EQU 7\nHIGH EQU 9\n\tdb LOW+1, HIGH+256, HIGH\n", {1, 1, 9}},
    // operators by precedence
    {"\tdb 2+3*4, (2+3)*4, 20/3, 20 MOD 3, 20 mod 6, -3+5\n", {14, 20, 6, 2, 2, 2}},
    {"\tdb 1<<4, 1 SHL 4, 80h>>4, 80h shr 4, 1+1<<2\n", {16, 16, 8, 8, 8}},
    {"\tdb 5=5, 5==5, 5<>6, 5!=5, 4<5, 5<=5, 6>5, 4>=5\n", {1, 1, 1, 0, 1, 1, 1, 0}},
    {"\tdb 6&3, 6 AND 3, 6|1, 6 OR 1, 6^3, 6 XOR 3\n", {2, 2, 7, 7, 5, 5}},
    {"\tdb 2 LAND 4, 0 LAND 4, 0 LOR 3, 0 LOR 0\n", {1, 0, 1, 0}},
    {"\tdb 1|2^3&6, 1 + 2 = 3, ~0 & 0FFh, -(-5), +7\n", {0x01, 0x01, 0xFF, 0x05, 0x07}},
    {"\tdb 1 | 6 & 3\n", {0x03}},  // & binds tighter than |
    {"\tdb HIGH 1234h, LOW 1234h, HIGH(1234h), LOW(1234h)\n", {0x12, 0x34, 0x12, 0x34}},
    {"\tdb hi(1234h), lo(1234h), .H 1234h, .L 1234h, .h(1234h)\n", {0x12, 0x34, 0x12, 0x34, 0x12}},
    {"\tdb HIGH (1234h + 100h), low 1234h + 1\n", {0x13, 0x35}},
    {"\tdb 7 / 0\n", {}, "Division by zero"},
    {"\tdb 7 MOD 0\n", {}, "Division by zero"},
    // the most negative value by -1 killed the run (SIGFPE); both ways are beyond 64 bits
    {"\tdw (1<<62)*2/-1\n", {}, "Division overflow in '(1<<62)*2/-1'"},
    {"\tdw (1<<62)*2 MOD -1\n", {}, "Division overflow in '(1<<62)*2 MOD -1'"},
    {"\tdw ((1<<62)*2+1)/-1 & 0FFFFh, ((1<<62)*2)/1 & 0FFFFh, 7 MOD -1\n",
     {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
    {"\tdb (1 + 2\n", {}, "Missing ')' in '(1 + 2'"},
    {"\tdb 1 +\n", {}, "Missing operand in '1 +'"},
    {"\tdb 1 2\n", {}, "Invalid expression '1 2'"},
    {"\tdb nothing(1)\n", {}, "Unknown function 'nothing'"},
    // 32 bits wide inside, checked where the value is used
    {"\tdw 100000h / 1000h, 10000h - 1, -32768\n", {0x01, 0x00, 0xFF, 0xFF, 0x80, 0x00}},
    {"\tdb 256\n", {}, "value 256 does not fit in a byte"},
    {"\tdb -129\n", {}, "value -129 does not fit in a byte"},
    {"\tdb -128, -1\n", {0x80, 0xFF}},
    {"\tdw 65536\n", {}, "value 65536 does not fit in a word"},
    {"\tdw -32769\n", {}, "value -32769 does not fit in a word"},
    {"\tld r0,#256\n", {}, "value 256 does not fit in a byte"},
    {"\tld r0,#-129\n", {}, "value -129 does not fit in a byte"},
    {"\tld r0,@256\n", {}, "value 256 does not fit in a register address"},
    {"\tld r0,256\n", {}, "Syntax Error .. Unable to evaluate.."},
    {"\tjp 10000h\n", {}, "value 65536 does not fit in a word"},
    // an offset out of range named the base as not absolute ("source INDEX Base not absolute")
    {"\tld r3,256(r4)\n", {}, "value 256 does not fit in an index offset, -128 to 255"},
    {"\tld r3,-129(r4)\n", {}, "value -129 does not fit in an index offset, -128 to 255"},
    {"MINUS1 EQU -1\n\tld r3,#MINUS1\n\tld r3,MINUS1(r4)\n", {0x3C, 0xFF, 0xC7, 0x34, 0xFF}},
    // data directives
    {"\tDB \"a,b;c\"\n", {0x61, 0x2C, 0x62, 0x3B, 0x63}},
    {"\tdb 'a,b;c', 0\n", {0x61, 0x2C, 0x62, 0x3B, 0x63, 0x00}},
    {"\tdb \"OK\",13,10,0\n", {0x4F, 0x4B, 0x0D, 0x0A, 0x00}},
    {"\tdb \"say \"\"hi\"\"\", 'it''s'\n",
     {0x73, 0x61, 0x79, 0x20, 0x22, 0x68, 0x69, 0x22, 0x69, 0x74, 0x27, 0x73}},
    {"\tdb \"a\\tb\\\"\"\n", {0x61, 0x09, 0x62, 0x22}},
    {"\tdb \"a\tb\"\n", {0x61, 0x09, 0x62}},  // a tab inside
    {"\tdb 'A'+1, \"A\"+2\n", {0x42, 0x43}},
    {"\tdefb 1\n\tbyte 2\n\t.ascii \"3\"\n\t.db 4\n", {1, 2, 0x33, 4}},
    {"\tasciz \"ab\"\n\t.ASCIZ 'c', 'd'\n", {0x61, 0x62, 0x00, 0x63, 0x64, 0x00}},
    {"\tdw 1234h, -2\n\tdefw 1\n\t.word 2\n", {0x12, 0x34, 0xFF, 0xFE, 0, 1, 0, 2}},
    {"\tdb 1\n\tds 2\n\tdefs 1\n\tblkb 1\n\t.block 1\n\tdb 2\n\tdw $\n", {1, 2, 0x00, 0x07}},
    {"\torg 101h\n\talign 4\n\tdw $\n\talign 4\n\t.ALIGN 16\n\tdw $\n", {0x01, 0x04, 0x01, 0x10}},
    {"\talign 0\n", {}, "ALIGN needs a boundary above 0"},
    {"\tdb 1,,2\n", {}, "Missing value"},
    {"\t.org 10h\n\tORG 20h\n\t.ORG %30\n\tdw $\n", {0x00, 0x30}},
    {"\tds LATER\nLATER:\n", {}, "Forward reference in ORG, DS or EQU"},
    {"\tds\n", {}, "Missing operand in ''"},
    {"\tds 2, 0FFh\n\tdw $\n", {0x00, 0x02}},
    {"\torg\n", {}, "Missing operand in ''"},
    {"\talign\n", {}, "Missing operand in ''"},
    {"\tSETRP\n", {}, "Missing operand in ''"},
    // names and values
    {"A EQU 5\nB .equ A+1\nC = B*2\n\t.const D = C + 1\nE\tequ\t0FFh\n\tdb A,B,C,D,E\n",
     {5, 6, 12, 13, 0xFF}},
    {"V SET 1\n\tdb V\nV SET V+1\n\tdb V\nV .set 7\n\tdb V\n", {1, 2, 7}},
    {"V EQU 1\nV SET 2\n", {}, "Duplicate define"},
    {"V SET 1\nV EQU 2\n", {}, "Duplicate define"},
    {"A EQU 1\nA EQU 1\n", {}, "Duplicate define"},
    {"\tEQU 5\n", {}, "EQU needs a name"},
    {"twice FUNCTION x, x * 2\nsum FUNCTION a, b, a + b\n\tdb twice(4), sum(1, twice(3))\n",
     {8, 7}},
    {"lo FUNCTION x, x & 0Fh\n\tdb lo(0FFh), LOW 0FFh\n", {0x0F, 0xFF}},
    {"low FUNCTION x, 1\n\tdb LOW 0FFh, low(5)\n", {1, 1}},
    {"f FUNCTION x, f(x)\n\tdb f(1)\n", {}, "Functions nested too deep in 'f(x)'"},
    {"f FUNCTION x, x\n\tdb f(1, 2)\n", {}, "Wrong number of arguments to 'f'"},
    {"\tdb hi(1, 2)\n", {}, "Wrong number of arguments to 'hi'"},
    {"f FUNCTION x, x\nf FUNCTION y, y\n", {}, "Duplicate function"},
    {"\tdb UNDEFINED\n", {}, "Undefined label 'UNDEFINED'"},
    // control registers, which a definition of the source replaces
    {"\tld SPL,#80h\n\tld p01m,#4\n\tclr FLGS\n\tclr flags\n\tld rp,#10h\n",
     {0xE6, 0xFF, 0x80, 0xE6, 0xF8, 0x04, 0xB0, 0xFC, 0xB0, 0xFC, 0xE6, 0xFD, 0x10}},
    {"\tdb P0,P1,P2,P3,SIO,TMR,T1,PRE1,T0,PRE0,P2M,P3M,P01M,IPR,IRQ,IMR,FLAGS,RP,SPH,SPL\n",
     {0x00, 0x01, 0x02, 0x03, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5,
      0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}},
    {"SPL EQU 0FFH\nSP equ 0xFF\n\tld SP,#1\n\tld SPL,#2\n", {0xE6, 0xFF, 0x01, 0xE6, 0xFF, 0x02}},
    {"T0 EQU 30h\n\tclr T0\n", {0xB0, 0x30}},  // the source's own value
    // listing directives are read and passed over
    {"\tTITLE \"x\"\n\t.subttl y\n\tSBTTL\n\tPAGE\n\tEJECT\n\tLIST\n\t.NOLIST\n\tnop\n", {0xFF}},
    // END
    {"\tnop\n\tend\n\tthis is never read\n", {0xFF}},
    {"\tnop\n\t.END start\n\tdb 1\n", {0xFF}},
    // comments: after ";" outside quotes, and whole lines from a "*" in column 1, whatever
    // they hold (an apostrophe there once was an unclosed quote)
    {"* don't \"stop\" here\n\tnop ; isn't read; nor this\n\tdb ';', \";\" ;'\n",
     {0xFF, 0x3B, 0x3B}},
    {"LAB;comment\n\tdw LAB\nX: ; 'y\n\tdw X\n", {0x00, 0x00, 0x00, 0x02}},
    {"\tld r0, (r1) ; a, b, c\n\tld r0,#','\n", {0xE3, 0x01, 0x0C, 0x2C}},
    // data directives cut their items up to the comment themselves
    {"\tdw 1, 2 ; 3, 4\n\tasciz 'a' ;'b'\n\tdb 5 ;\n\tdb ; 6\n\tds 1 ; 2\n\tdb 7\n",
     {0x00, 0x01, 0x00, 0x02, 0x61, 0x00, 0x05, 0x07}},
    {"\tdb 'a ; b\n", {}, "Missing closing quote"},
    // operands
    {"\tld r0,r1,r2\n", {}, "Too many operands"},
    {"\tld r0,r1,\n", {}, "Too many operands"},
    {"\tld r0,\n", {}, "Syntax Error .. Unable to evaluate.."},
    {"\tINCW rr3\n", {}, "Odd register pair 'rr3'"},
    {"\tld r3,@ rr4\n", {}, "Syntax Error .. Unable to evaluate.."},
    {"\tldc r3, @ rr4\n\tLD R3 , R4\n", {0xC2, 0x34, 0x38, 0xE4}},
    {"\tfrob r3\n", {}, "** syntax **"},
};

// Some results depend on reading order. In radix 16 a trailing b is a digit, so 1000b is 1000Bh =
// 65547 and too big for a byte. In 1|2^3&6 the & goes first: 3&6 is 2, 2^2 is 0, 1|0 is 1. With
// HIGH defined as 9, HIGH+256 is still the operator applied to +256 and gives 1, while HIGH alone
// gives 9.
TEST(ZilogNotation, EachNotationOperatorAndDirective) {
    // Reserved space does not show up in the bytes, so those cases end with "dw $". From 101h,
    // align 4 moves to 104h; the word there ends at 106h, the next align gives 108h, and align 16
    // gives 110h.
    for (const LineCase& c : NOTATION_CASES) check(c);
}

// Parentheses and the unary operators - and ~ can each nest without bound. At 100000 levels the
// expression reader must report an error instead of running out of stack, while 200 parentheses
// must still work, so the limit lies between the two.
TEST(ZilogNotation, DeepNestingIsAnErrorNotACrash) {
    for (char c : {'(', '-', '~'}) {
        const std::string source = "\tdb " + std::string(100000, c) + "1\n";
        check({source.c_str(), {}, "Expression nested too deep"});
    }
    // The temporary string lives until the whole statement ends, so the pointer stays valid during
    // the call.
    check({("\tdb " + std::string(200, '(') + "1" + std::string(200, ')') + "\n").c_str(), {1}});
}

// The lines that made the native syntax misread published code.
TEST(ZilogNotation, TheTrapsOfTheNativeSyntax) {
    const LineCase TRAPS[] = {
        {"\tLD R0,#%45\n", {0x0C, 0x45}},
        {"\tORG %C\n\tnop\n", {0xFF}},
        {"\tDB 0FFH,0x20,%FF\n", {0xFF, 0x20, 0xFF}},
        {"\tCP R1,#' '\n\tCP R1,#','\n\tCP R1,#';'\n",
         {0xA6, 0xE1, 0x20, 0xA6, 0xE1, 0x2C, 0xA6, 0xE1, 0x3B}},
        {"\tDB \"a,b;c\"\n", {0x61, 0x2C, 0x62, 0x3B, 0x63}},
    };
    for (const LineCase& c : TRAPS) check(c);
    // The ORG case in the table proves only that a NOP came out, because its bytes carry no
    // address. This run and the next also look at the console and at the object text.
    const Outcome origin = zilog("\tORG %C\n\tnop\n");
    EXPECT_NE(origin.console.find("Assembly Complete"), std::string::npos);
    // In the first record 04 is the byte count, 000C the load address and FF the NOP. The checksum
    // F0 is the complement of the low byte of 04 + 00 + 0C + FF = 10F.
    EXPECT_EQ(z8asm_test::assemble("\tORG %C\n\tnop\n", {"--syntax=zilog"}).object,
              "S104000CFFF0\nS9030000FC\n");
}

// ---- Labels -----------------------------------------------------------------------------

const LineCase LABEL_CASES[] = {
    {"START:\tjr START\nNEXT\tjr NEXT\n", {0x8B, 0xFE, 0x8B, 0xFE}},  // colon or column 1
    {"  START: jr START\n", {0x8B, 0xFE}},                            // a colon anywhere
    {"nop\n", {0xFF}},                                   // a mnemonic in column 1 is one
    {"ORG 10h\nLAB\n\tdw LAB\n", {0x00, 0x10}},          // a directive in column 1 is one
    {"LIST:\tnop\nIF:\tjr LIST\n", {0xFF, 0x8B, 0xFD}},  // a colon makes a label of any name
    {"_a?b$: jr _a?b$\n?x: jr ?x\n", {0x8B, 0xFE, 0x8B, 0xFE}},
    {"\tcall READ\n\tjp RESTOR\n\tjp RR\nREAD: ret\nRESTOR: ret\nRR: ret\n",
     {0xD6, 0x00, 0x09, 0x8D, 0x00, 0x0A, 0x8D, 0x00, 0x0B, 0xAF, 0xAF, 0xAF}},
    {"\tld r16,#1\nr16 equ 30h\n", {0xE6, 0x30, 0x01}},  // r16 is a name
    // .name belongs to the last ordinary label
    {"A: jr .l\n.l: jr .l\nB: jr .l\n.l: jr .l\n",
     {0x8B, 0x00, 0x8B, 0xFE, 0x8B, 0x00, 0x8B, 0xFE}},
    {"A:\n.1: jr .1\nB: jr A.1\n", {}, "Invalid expression 'A.1'"},
    // an owner's name of any length, long and short in turn
    {"A_LABEL_OF_MORE_THAN_THIRTY_TWO_LETTERS: jr .l\n.l: jr .l\nB: jr .l\n.l: jr .l\n"
     "ANOTHER_LABEL_OF_MORE_THAN_THIRTY_TWO: jr .l\n.l: jr .l\n",
     {0x8B, 0x00, 0x8B, 0xFE, 0x8B, 0x00, 0x8B, 0xFE, 0x8B, 0x00, 0x8B, 0xFE}},
    // n$ and __name live between two ordinary labels
    {"A: jr 1$\n1$: jr __x\n__x: nop\nB: jr 1$\n1$: nop\n",
     {0x8B, 0x00, 0x8B, 0x00, 0xFF, 0x8B, 0x00, 0xFF}},
    {"A:\n1$: nop\n1$: nop\n", {}, "Duplicate define"},
    {"A: nop\nB: jr 1$\nC:\n1$: nop\n", {}, "Undefined label '1$'"},
    // an EQU does not start a scope
    {"A: jr .l\nK EQU 3\n.l: nop\n", {0x8B, 0x00, 0xFF}},
    {"A:\nK EQU 3\n.l: db .l\n", {0x00}},
};

// A displacement of 00 shows which local label was chosen: "A: jr .l" takes two bytes and its own
// .l follows directly. B's jump gives 00 again because it finds the .l after B and not the earlier
// one. Names that merely begin like a register or mnemonic, such as RESTOR, RR or r16, are
// ordinary labels.
TEST(ZilogLabels, NamesColumnsAndLocalScopes) {
    for (const LineCase& c : LABEL_CASES) check(c);
}

// ---- The CPU ------------------------------------------------------------------------------

TEST(Processor, CmosInstructionsOnlyForTheCmosParts) {
    // On these parts the CMOS instructions must be unknown. The mixed case shows that part names
    // are matched without regard to case.
    const char* const PARTS[] = {"Z8",    "z8",     "Z8601", "Z8611",  "Z8671",
                                 "Z8681", "UB8830", "U882",  "UB8840", "u881"};
    for (const char* part : PARTS) {
        SCOPED_TRACE(part);
        const std::string cpu = std::string("\tCPU ") + part + "\n";
        // NOP must assemble first, in both syntaxes, so that the error expected from HALT below
        // cannot come from the CPU line itself.
        check({(cpu + "\tnop\n").c_str(), {0xFF}});
        check({(cpu + "\tnop\n").c_str(), {0xFF}}, {});
        check({(cpu + "\thalt\n").c_str(), {}, "** syntax **"});
        check({(cpu + "\tHALT\n").c_str(), {}, "** syntax **"}, {});
    }
    // The CPU line takes effect from where it stands: after Z86C30 the first HALT is accepted, and
    // after the change to Z8 the second is an error. A name that is only part of a known one, such
    // as Z86, is refused.
    const LineCase CASES[] = {
        {"\tCPU Z86C08\n\thalt\n\tstop\n\twdt\n\twdh\n", {0x7F, 0x6F, 0x5F, 0x4F}},
        {"\tcpu z86e04\n\tHALT\n", {0x7F}},
        {"\tPROCESSOR Z86C30\n\tHALT\n\tCPU Z8\n\tHALT\n", {}, "** syntax **"},
        {"\tprocessor z86l71\n\tstop\n", {0x6F}},
        {"\tCPU Z80\n", {}, "Unknown CPU 'Z80'"},
        {"\tCPU 8051\n", {}, "Unknown CPU '8051'"},
        {"\tCPU Z86\n", {}, "Unknown CPU 'Z86'"},
        {"\tCPU\n", {}, "Unknown CPU ''"},
    };
    for (const LineCase& c : CASES) {
        check(c);
        // The same source again in the native syntax, where lower-case cpu and processor
        // directives must work too.
        check(c, {});
    }
    // The command line alone can enable the CMOS instructions, and the option value is accepted in
    // either case.
    check({"\thalt\n\tstop\n", {0x7F, 0x6F}}, {"--syntax=zilog", "--cpu=z86c"});
    check({"\tHALT\n\tSTOP\n\tWDT\n\tWDH\n", {0x7F, 0x6F, 0x5F, 0x4F}}, {"--cpu=Z86C"});
    // A CPU line in the source chooses over the command line.
    check({"\tCPU Z8601\n\tHALT\n", {}, "** syntax **"}, {"--cpu=z86c"});
}

// ---- Both syntaxes ----------------------------------------------------------------------

TEST(BothSyntaxes, EndStopsReadingTheFile) {
    // The text after END would be a syntax error if it were read, and in the next case DB 1 would
    // add a byte. That case also shows that END may carry a label.
    check({"\tNOP\n\tEND\n\tthis is not read\n", {0xFF}}, {});
    check({"\tNOP\nX:\tEND\n\tDB 1\n", {0xFF}}, {});
    const Outcome listed = run("\tNOP\n\tEND\n\tJUNK\n", {"-l"});
    // The END line itself is still listed, the line after it is not. Both lines are padded so that
    // the source starts after 16 characters: 7 plus 9, and 4 plus 12.
    EXPECT_EQ(z8asm_test::listing_of(listed.console),
              "0000 ff" + std::string(9, ' ') + "\tNOP\n0001" + std::string(12, ' ') + "\tEND\n");
}

TEST(BothSyntaxes, NativeLocalLabelsBelongToTheLastLabel) {
    // The same name may be used again after each ordinary label, but not twice under one. In the
    // third case .L1 belongs to A, so the jump after B cannot see it.
    const LineCase CASES[] = {
        {"A:\tJR .L1\n.L1:\tJR .L1\nB:\tJR .L1\n.L1:\tJR .L1\n",
         {0x8B, 0x00, 0x8B, 0xFE, 0x8B, 0x00, 0x8B, 0xFE}},
        {"A:\n.L1:\tDW .L1+1\n", {0x00, 0x01}},
        {"A:\n.L1:\nB:\tJP .L1\n", {}, "Undefined Label"},
        {"A:\n.L1:\n.L1:\n", {}, "Duplicate define"},
    };
    for (const LineCase& c : CASES) check(c, {});
}

}  // namespace

namespace {

// A golden Zilog-syntax program with a native twin (files/twin.asm) gives the twin's bytes.
TEST(ZilogTwins, GoldenProgramsGiveTheBytesOfTheirNativeTwins) {
    namespace fs = std::filesystem;
    // Counts the programs that had a twin, so that the check at the end can tell a pass from a
    // loop that compared nothing.
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(Z8_TEST_DIR) / "golden")) {
        const fs::path twin = entry.path() / "files" / "twin.asm";
        // Most of the test only concerns programs with a native twin beside them; the others are
        // passed over.
        if (!fs::exists(twin)) continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::istringstream args(z8asm_test::read_file(entry.path() / "args"));
        std::string name;
        // The first word of the args file names the main source. The words after it are not used
        // here, because zilog() and native() supply their own options.
        args >> name;
        const std::string source = z8asm_test::read_file(entry.path() / "files" / (name + ".asm"));
        const Outcome z = zilog(source);
        const Outcome n = native(z8asm_test::read_file(twin));
        // Recorded without stopping, so one failing program does not keep the remaining ones from
        // being compared.
        EXPECT_EQ(z.fatal, "");
        EXPECT_EQ(n.fatal, "");
        EXPECT_FALSE(n.bytes.empty());
        EXPECT_EQ(z.bytes, n.bytes);
        ++compared;
    }
    // Fails if the directory is there but fewer than three twins were found, for example after
    // files have been moved or renamed.
    EXPECT_GE(compared, 3);
}

}  // namespace

namespace {

// ---- Errors that name the value and its place ---------------------------------------------

struct PlacedCase {
    const char* source;
    std::vector<std::string> options;
    Bytes bytes;
    const char* error = nullptr;  // after "prog.asm:", nullptr when the run completes
};

void check_placed(const PlacedCase& c) {
    SCOPED_TRACE(c.source);
    const z8asm_test::TreeRun run = z8asm_test::assemble_tree({{"prog.asm", c.source}}, c.options);
    if (c.error == nullptr) {
        EXPECT_EQ(run.errors, "");
        ASSERT_EQ(run.status, 0) << run.console;
        EXPECT_EQ(object_bytes(run.files.at("prog.hex")), c.bytes);
        return;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, std::string("prog.asm:") + c.error + "\n");
}

// An index's offset out of its byte was told as a base not written as a register, in every
// syntax and CPU where an offset is written as a value.
TEST(IndexOffset, OutOfRangeNamesTheValueAndTheRange) {
    const std::vector<std::string> ZILOG = {"--syntax=zilog"};
    const std::vector<std::string> ZILOG_EZ8 = {"--syntax=zilog", "--cpu=ez8"};
    const std::vector<std::string> NATIVE_EZ8 = {"--cpu=ez8"};
    const std::string RANGE = " does not fit in an index offset, -128 to 255";
    const std::string AT_8 = "1:8: error: value ", AT_2_8 = "2:8: error: value ";
    // clang-format off
    const struct {
        const char* source;
        const std::vector<std::string>& options;
        Bytes bytes;
        std::string error;
    } CASES[] = {
        {"\tld r3,-129(r8)\n",                ZILOG,      {}, AT_8 + "-129" + RANGE},
        {"\tld r3,256(r8)\n",                 ZILOG,      {}, AT_8 + "256" + RANGE},
        {"\tld 256(r8),r3\n",                 ZILOG,      {}, "1:5: error: value 256" + RANGE},
        // wider than the operand's 16 bits would show it
        {"\tld r3,40000(r8)\n",               ZILOG,      {}, AT_8 + "40000" + RANGE},
        {"T equ 300\n\tld r3,T-44(r8)\n",     ZILOG,      {}, AT_2_8 + "256" + RANGE},
        {"\tld r3,-128(r8)\n\tld r3,255(r8)\n\tld r3,0FFFFh(r8)\n", ZILOG,
         {0xC7, 0x38, 0x80, 0xC7, 0x38, 0xFF, 0xC7, 0x38, 0xFF}, ""},
        // a base that is no value keeps its message
        {"\tld r3,r4(r8)\n",                  ZILOG,      {}, "1:8: error: source INDEX Base not absolute"},
        {"\tld r3,-129(r8)\n",                ZILOG_EZ8,  {}, AT_8 + "-129" + RANGE},
        {"\tlea rr2,256(rr4)\n",              ZILOG_EZ8,  {}, "1:10: error: value 256" + RANGE},
        {"\tLD R3,-129(R2)\n",                NATIVE_EZ8, {}, AT_8 + "-129" + RANGE},
        {"\tLD R3,$100(R2)\n",                NATIVE_EZ8, {}, AT_8 + "256" + RANGE},
        {"\tLD R3,-128(R2)\n\tLD R3,$FF(R2)\n", NATIVE_EZ8, {0xC7, 0x32, 0x80, 0xC7, 0x32, 0xFF}, ""},
    };
    // clang-format on
    for (const auto& c : CASES) {
        check_placed({c.source, c.options, c.bytes, c.error.empty() ? nullptr : c.error.c_str()});
    }
}

// A name in column 1 before a directive that defines a name is that name, whatever it spells:
// a mnemonic there was read as the instruction (TM EQU 18H: "Invalid expression 'EQU 18H'").
TEST(ZilogLabels, ANameBeforeADefiningDirectiveWhateverItSpells) {
    const std::vector<std::string> ZILOG = {"--syntax=zilog"};
    // clang-format off
    const PlacedCase CASES[] = {
        // mnemonics
        {"TM EQU 18H\n\tdb TM\n",                   ZILOG, {0x18}},
        {"LD = 2\nAND SET 3\nAND SET AND+1\n\tdb LD, AND\n", ZILOG, {0x02, 0x04}},
        {"ld .equ 5\n\tld r0,#ld\n",                ZILOG, {0x0C, 0x05}},
        {"JP FUNCTION x, x+1\n\tdb JP(1)\n",          ZILOG, {0x02}},
        // directive and structure names
        {"ORG EQU 6\nDB EQU 8\nEND EQU 9\nIF EQU 7\nENDM EQU 1\n\tdb ORG, DB, END, IF, ENDM\n",
         ZILOG, {6, 8, 9, 7, 1}},
        // condition codes and control registers
        {"Z EQU 4\nNC equ 5\nULT = 6\nSPL EQU 10\n\tdb Z, NC, ULT, SPL\n", ZILOG, {4, 5, 6, 10}},
        // the name is then the name, and the mnemonic elsewhere the mnemonic
        {"TM EQU 18H\n\ttm r0,#TM\n",                ZILOG, {0x76, 0xE0, 0x18}},
        // a macro of such a name is refused by the macro's rule, not read as the instruction
        {"TM MACRO\n\tENDM\n", ZILOG, {},
         "1:1: error: a macro cannot be named 'TM': that is a mnemonic or directive"},
        // not in column 1 a mnemonic stays the opcode
        {"\tTM EQU 18H\n", ZILOG, {}, "1:5: error: Invalid expression 'EQU 18H'"},
        {"nop\n", ZILOG, {0xFF}},
    };
    // clang-format on
    for (const PlacedCase& c : CASES) check_placed(c);
}

// EQU, SET and = refused a value wider than a word where it was defined ("value 16000000 does
// not fit in a word" at ZOOM equ 16000000); a name keeps the whole value, and the range is
// checked where it becomes a byte, a word, an address or a register. A value inside a word is
// kept as before, as 16 bits (M equ -1 reads as FFFF).
TEST(ZilogValues, ANameKeepsAValueWiderThanAWord) {
    const std::vector<std::string> ZILOG = {"--syntax=zilog"};
    const std::string ZOOM = "ZOOM equ 16000000\n";
    const std::string COUNTED =
        "cnt set 65530\n\trept 2\n\trept 5\ncnt set cnt+1\n\tendm\n\tendm\n";
    // clang-format off
    const struct {
        std::string source;
        Bytes bytes;
        const char* error = nullptr;
    } CASES[] = {
        {ZOOM + "\tld r0,#(ZOOM>>16)&255\n",                       {0x0C, 0xF4}},
        {"XTAL equ 7372800\nBAUD = 9600\n\tdb XTAL/(BAUD*32)\n",   {0x18}},
        {COUNTED + "\tdw cnt>>16, cnt & 0FFFFh\n",                   {0x00, 0x01, 0x00, 0x04}},
        {"BIG = 70000\n\tdw BIG-10000\n",                            {0xEA, 0x60}},
        {"\t.CONST BIG = 100000\n\tdw BIG/2\n",                      {0xC3, 0x50}},
        {"NEG equ -100000\n\tdw NEG/-10\n",                          {0x27, 0x10}},
        {"V set 70000\nV set V-70000+5\n\tdb V\n",                   {0x05}},
        {"A:\n.w equ 100000\n\tdw .w/4\n",                           {0x61, 0xA8}},
        {"BIG equ 100000\n\tif BIG > 65535\n\tdb 1\n\telse\n\tdb 0\n\tendif\n", {0x01}},
        {"M equ -1\n\tdw M/2\n",                                     {0x7F, 0xFF}},
        // the use names the value
        {ZOOM + "\tld r0,#ZOOM\n",  {}, "2:8: error: value 16000000 does not fit in a byte"},
        {ZOOM + "\tdb ZOOM>>8\n",   {}, "2:5: error: value 62500 does not fit in a byte"},
        {ZOOM + "\tdw ZOOM\n",      {}, "2:5: error: value 16000000 does not fit in a word"},
        {ZOOM + "\tjp ZOOM\n",      {}, "2:5: error: value 16000000 does not fit in a word"},
        {ZOOM + "\tld r0,@ZOOM\n",  {}, "2:8: error: value 16000000 does not fit in a register address"},
        {ZOOM + "\torg ZOOM\n",     {}, "2:6: error: value 16000000 does not fit in a word"},
        {COUNTED + "\tdb cnt\n",     {}, "7:5: error: value 65540 does not fit in a byte"},
    };
    // clang-format on
    for (const auto& c : CASES) check_placed({c.source.c_str(), ZILOG, c.bytes, c.error});
    // The native syntax's values stay 16 bits: 70000 is 1170h there.
    check_placed({"BIG: EQU 70000\n\tDW BIG\n", {}, {0x11, 0x70}});
}

// -s prints a wide value in full, eight hex digits or sixteen; -y, the monitor's addresses,
// leaves out every constant, wide or not.
TEST(ZilogValues, AWideValueInTheSymbolTableAndFile) {
    const z8asm_test::TreeRun run = z8asm_test::assemble_tree(
        {{"prog.asm", "ZOOM equ 16000000\nNEG equ -100000\nSMALL equ 1234h\nSTART:\tnop\n"}},
        {"--syntax=zilog", "-s", "-y"});
    ASSERT_EQ(run.status, 0) << run.console << run.errors;
    EXPECT_NE(run.console.find("\n FFFFFFFFFFFE7960 -- NEG\n 1234 -- SMALL\n 0000 -- START\n"
                               " 00F42400 -- ZOOM\n"),
              std::string::npos)
        << run.console;
    EXPECT_EQ(run.files.at("prog.sym"), "0000 START\n");
}

}  // namespace
