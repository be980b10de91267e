// The eZ8 in the listing: every opcode row of both pages in both notations, the working
// registers of 8- and 12-bit fields, the prefix before an unassigned byte, the end of the
// image; and cpu ez8 at the prompt, whose listing the simulator does not run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "render/opcode_map.hpp"
#include "test_support.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The instruction at 0100h: its text and its length.
std::string listed(const Bytes& bytes, z8dis::Notation notation, int* length = nullptr) {
    // Starting from zeros gives the bytes a case leaves out a fixed value, and the bound in the
    // loop keeps a long case inside the array.
    std::uint8_t at[z8dis::MAX_INSTRUCTION_LENGTH] = {};
    for (std::size_t k = 0; k < bytes.size() && k < sizeof at; ++k) at[k] = bytes[k];
    z8dis::RenderStyle style;
    style.cpu = isa::CpuId::EZ8;
    style.notation = notation;
    std::string text;
    z8dis::render_instruction(at, 0x0100, text, style);
    // The length is asked with the whole array, because the first byte does not settle it on the
    // eZ8: 1F A2 starts a three-byte instruction, while 1F 00 is a single unassigned byte. The
    // pointer may be null when a caller wants only the text.
    if (length != nullptr) *length = z8dis::instruction_length(at, isa::CpuId::EZ8);
    return text;
}

// The number of bytes in a row is also its expected length, so instructions are given in full;
// only unassigned rows may carry more. Twelve-bit addresses are packed by digits: E8 87 6E E3
// holds source 876 and destination EE3, and EE3 lists as r3. In btj, F6 A7 FD, the digit A is
// 1010, so value 1 and bit 2, and the target is 0103 - 3 = 0100.
struct Case {
    Bytes bytes;
    std::string native;
    std::string zilog;
};

// clang-format off
const Case IRREGULAR[] = {
    {{0x00},                   "brk    ",                  "brk    "},
    {{0x01, 0x2F},             "srp    #47",               "srp    #%2F"},
    {{0x0F},                   "nop    ",                  "nop    "},
    {{0x2F},                   "atm    ",                  "atm    "},
    {{0x5F},                   "wdt    ",                  "wdt    "},
    {{0x6F},                   "stop   ",                  "stop   "},
    {{0x7F},                   "halt   ",                  "halt   "},
    {{0x8F},                   "di     ",                  "di     "},
    {{0x9F},                   "ei     ",                  "ei     "},
    {{0xAF},                   "ret    ",                  "ret    "},
    {{0xBF},                   "iret   ",                  "iret   "},
    {{0xCF},                   "rcf    ",                  "rcf    "},
    {{0xDF},                   "scf    ",                  "scf    "},
    {{0xEF},                   "ccf    ",                  "ccf    "},
    {{0x70, 0x45},             "push   r:69",              "push   %45"},
    {{0x71, 0xE6},             "push   @r6",               "push   @r6"},
    {{0x80, 0x24},             "decw   rr:36",             "decw   %24"},
    {{0x81, 0x24},             "decw   @r:36",             "decw   @%24"},
    {{0xA0, 0xE4},             "incw   rr4",               "incw   rr4"},
    {{0xA1, 0x24},             "incw   @r:36",             "incw   @%24"},
    {{0x82, 0x34},             "lde    r3,@rr4",           "lde    r3,@rr4"},
    {{0x83, 0x34},             "ldei   @r3,@rr4",          "ldei   @r3,@rr4"},
    {{0x92, 0x34},             "lde    @rr4,r3",           "lde    @rr4,r3"},
    {{0x93, 0x34},             "ldei   @rr4,@r3",          "ldei   @rr4,@r3"},
    {{0xC2, 0x34},             "ldc    r3,@rr4",           "ldc    r3,@rr4"},
    {{0xC3, 0x34},             "ldci   @r3,@rr4",          "ldci   @r3,@rr4"},
    {{0xC5, 0x34},             "ldc    @r3,@rr4",          "ldc    @r3,@rr4"},
    {{0xD2, 0x34},             "ldc    @rr4,r3",           "ldc    @rr4,r3"},
    {{0xD3, 0x34},             "ldci   @rr4,@r3",          "ldci   @rr4,@r3"},
    {{0xE3, 0x34},             "ld     r3,@r4",            "ld     r3,@r4"},
    {{0xF3, 0x34},             "ld     @r3,r4",            "ld     @r3,r4"},
    {{0xE4, 0x30, 0x20},       "ld     r:32,r:48",         "ld     %20,%30"},
    {{0xE5, 0x30, 0x20},       "ld     r:32,@r:48",        "ld     %20,@%30"},
    {{0xE6, 0x20, 0x41},       "ld     r:32,#65",          "ld     %20,#%41"},
    {{0xE7, 0x20, 0x41},       "ld     @r:32,#65",         "ld     @%20,#%41"},
    {{0xF5, 0x30, 0x20},       "ld     @r:32,r:48",        "ld     @%20,%30"},
    {{0xC7, 0x34, 0xF0},       "ld     r3,-16(r4)",        "ld     r3,%F0(r4)"},
    {{0xD7, 0x34, 0x10},       "ld     16(r4),r3",         "ld     %10(r4),r3"},
    {{0x84, 0x38, 0x76},       "ldx    r3,r:2166",         "ldx    r3,%876"},
    {{0x85, 0x45, 0x64},       "ldx    @r4,r:1380",        "ldx    @r4,%564"},
    {{0x86, 0x24, 0x31},       "ldx    r:49,@rr:36",       "ldx    %31,@%24"},
    {{0x87, 0xE4, 0x31},       "ldx    @r:49,@.er(rr4)",   "ldx    @%31,@.ER(rr4)"},
    {{0x88, 0x42, 0x21},       "ldx    r4,33(rr2)",        "ldx    r4,%21(rr2)"},
    {{0x89, 0x24, 0xFE},       "ldx    -2(rr2),r4",        "ldx    %FE(rr2),r4"},
    {{0x94, 0x42, 0x34},       "ldx    r:564,r4",          "ldx    %234,r4"},
    {{0x95, 0x42, 0x34},       "ldx    r:564,@r4",         "ldx    %234,@r4"},
    {{0x96, 0x31, 0x24},       "ldx    @rr:36,r:49",       "ldx    @%24,%31"},
    {{0x97, 0x31, 0x24},       "ldx    @.er(rr:36),@r:49", "ldx    @.ER(%24),@%31"},
    {{0xE8, 0x87, 0x6E, 0xE3}, "ldx    r3,r:2166",         "ldx    r3,%876"},
    {{0xE9, 0x35, 0x03, 0x64}, "ldx    r:868,#53",         "ldx    %364,#%35"},
    {{0x98, 0x24, 0x10},       "lea    r2,16(r4)",         "lea    r2,%10(r4)"},
    {{0x99, 0x24, 0x80},       "lea    rr2,-128(rr4)",     "lea    rr2,%80(rr4)"},
    {{0xC4, 0xE8},             "jp     @rr8",              "jp     @rr8"},
    {{0xD4, 0x24},             "call   @rr:36",            "call   @%24"},
    {{0xD6, 0x35, 0x21},       "call   $3521",             "call   %3521"},
    {{0xC8, 0x45, 0x60},       "pushx  r:1110",            "pushx  %456"},
    {{0xD8, 0x45, 0x60},       "popx   r:1110",            "popx   %456"},
    {{0xD5, 0x81},             "bswap  r:129",             "bswap  %81"},
    {{0xE2, 0xB5},             "bit    1,3,r5",            "bit    1,3,r5"},
    {{0xE2, 0x45},             "bit    0,4,r5",            "bit    0,4,r5"},
    {{0xF2, 0x35},             "trap   #53",               "trap   #%35"},
    {{0xF4, 0xEC},             "mult   rr12",              "mult   rr12"},
    {{0xF4, 0xCC},             "mult   rr:204",            "mult   %CC"},
    {{0xF6, 0x57, 0x01},       "btj    0,5,r7,$0104",      "btj    0,5,r7,%0104"},
    {{0xF6, 0xA7, 0xFD},       "btj    1,2,r7,$0100",      "btj    1,2,r7,%0100"},
    {{0xF7, 0xE3, 0x80},       "btj    1,6,@r3,$0083",     "btj    1,6,@r3,%0083"},
    {{0x1F, 0x70, 0x12},       "push   #18",               "push   #%12"},
    {{0x1F, 0xC0, 0x67},       "srl    r:103",             "srl    %67"},
    {{0x1F, 0xC1, 0xE7},       "srl    @r7",               "srl    @r7"},
    {{0x1F, 0xE8, 0x45, 0x63, 0x51}, "ldwx   r:849,r:1110", "ldwx   %351,%456"},
    {{0x1F, 0xA2, 0x57},       "cpc    r5,r7",             "cpc    r5,r7"},
    {{0x1F, 0xA3, 0x57},       "cpc    r5,@r7",            "cpc    r5,@r7"},
    {{0x1F, 0xA4, 0x30, 0x20}, "cpc    r:32,r:48",         "cpc    %20,%30"},
    {{0x1F, 0xA5, 0x30, 0x20}, "cpc    r:32,@r:48",        "cpc    %20,@%30"},
    {{0x1F, 0xA6, 0x20, 0x41}, "cpc    r:32,#65",          "cpc    %20,#%41"},
    {{0x1F, 0xA7, 0x20, 0x41}, "cpc    @r:32,#65",         "cpc    @%20,#%41"},
    {{0x1F, 0xA8, 0x45, 0x63, 0x51}, "cpcx   r:849,r:1110", "cpcx   %351,%456"},
    {{0x1F, 0xA9, 0x35, 0x03, 0x64}, "cpcx   r:868,#53",    "cpcx   %364,#%35"},
    // the working registers: E0h-EFh in a byte, EE0h-EEFh in 12 bits, and their neighbours
    {{0x04, 0xE0, 0xEF},       "add    r15,r0",            "add    r15,r0"},
    {{0x04, 0xDF, 0xF0},       "add    r:240,r:223",       "add    %F0,%DF"},
    {{0xE8, 0xEE, 0x0E, 0xEF}, "ldx    r15,r0",            "ldx    r15,r0"},
    {{0xE8, 0xED, 0xFE, 0xF0}, "ldx    r:3824,r:3807",     "ldx    %EF0,%EDF"},
    {{0x08, 0xE0, 0xE0, 0xE0}, "addx   r:224,r:3598",      "addx   %0E0,%E0E"},
    // the eZ8's control registers are 12-bit addresses: FCh in a byte is no FLAGS
    {{0xE8, 0xFF, 0xCF, 0xFD}, "ldx    r:4093,r:4092",     "ldx    RP,FLAGS"},
    {{0x09, 0x01, 0x0F, 0xFE}, "addx   r:4094,#1",         "addx   SPH,#%01"},
    {{0xC8, 0xFF, 0xF0},       "pushx  r:4095",            "pushx  SPL"},
    {{0x04, 0xFC, 0xFD},       "add    r:253,r:252",       "add    %FD,%FC"},
    {{0x94, 0x30, 0x00},       "ldx    r:0,r3",            "ldx    %000,r3"},
    // 1Fh before an unassigned byte, or last, is one unassigned byte
    {{0x1F, 0x00},             "invalid???",               "invalid???"},
    {{0x1F, 0xFF, 0x12},       "invalid???",               "invalid???"},
    {{0x3F},                   "invalid???",               "invalid???"},
    {{0xC6, 0x12, 0x34},       "invalid???",               "invalid???"},
};
// clang-format on

// The groups of two operands and of one, and the five families of an opcode nibble, written
// out from their patterns.
std::vector<Case> all_cases() {
    // The rows that follow no pattern come first, copied from the table, and the loops below add
    // the regular ones.
    std::vector<Case> cases(std::begin(IRREGULAR), std::end(IRREGULAR));
    // The number is the upper digit of the opcode. In these rows the lower digits 2 to 9 choose
    // the operand form in the same way for each mnemonic. Upper digits that are absent here do not
    // follow that pattern, and the table above holds opcodes of theirs one by one.
    const std::pair<int, std::string> groups[] = {
        {0x0, "add"}, {0x1, "adc"}, {0x2, "sub"}, {0x3, "sbc"}, {0x4, "or"},
        {0x5, "and"}, {0x6, "tcm"}, {0x7, "tm"},  {0xA, "cp"},  {0xB, "xor"},
    };
    // Pads the mnemonic to the seven columns before the operands. A name longer than seven
    // characters would make the unsigned subtraction wrap and ask for a huge string; the longest
    // one used here has four.
    const auto column = [](const std::string& mnemonic) {
        return mnemonic + std::string(7 - mnemonic.size(), ' ');
    };
    for (const auto& [hi, name] : groups) {
        const auto b = static_cast<std::uint8_t>(hi << 4);
        // The forms with twelve-bit addresses take the same name with an x added, so add becomes
        // addx.
        const std::string m = column(name), x = column(name + "x");
        // One byte holds both working registers, the destination in the upper digit and the source
        // in the lower: 34 is r3,r4.
        cases.push_back({{std::uint8_t(b | 2), 0x34}, m + "r3,r4", m + "r3,r4"});
        cases.push_back({{std::uint8_t(b | 3), 0x34}, m + "r3,@r4", m + "r3,@r4"});
        // The source byte comes first: E8 is working register r8, and 43 is the destination, 67 in
        // decimal. The next form has the same order, so 30 20 reads r:32,@r:48.
        cases.push_back({{std::uint8_t(b | 4), 0xE8, 0x43}, m + "r:67,r8", m + "%43,r8"});
        cases.push_back({{std::uint8_t(b | 5), 0x30, 0x20}, m + "r:32,@r:48", m + "%20,@%30"});
        // With an immediate the order turns round: 20 is the destination r:32 and 41 the value 65.
        cases.push_back({{std::uint8_t(b | 6), 0x20, 0x41}, m + "r:32,#65", m + "%20,#%41"});
        cases.push_back({{std::uint8_t(b | 7), 0x20, 0x41}, m + "@r:32,#65", m + "@%20,#%41"});
        // Three bytes hold two addresses of three digits, source first: 45 63 51 splits into 456
        // and 351, which are 1110 and 849 in decimal.
        cases.push_back(
            {{std::uint8_t(b | 8), 0x45, 0x63, 0x51}, x + "r:849,r:1110", x + "%351,%456"});
        // The immediate 35 comes first, then the destination in the last three digits of 03 64,
        // which is 364 or 868 in decimal.
        cases.push_back(
            {{std::uint8_t(b | 9), 0x35, 0x03, 0x64}, x + "r:868,#53", x + "%364,#%35"});
    }
    // These take one operand, with lower digit 0 for a register and 1 for an indirect one. The
    // upper digits 0, 7, 8 and A are left out because their opcodes, such as push, decw and incw,
    // stand in the table above.
    const std::pair<int, std::string> single[] = {
        {0x1, "rlc"}, {0x2, "inc"}, {0x3, "dec"}, {0x4, "da"},  {0x5, "pop"}, {0x6, "com"},
        {0x9, "rl"},  {0xB, "clr"}, {0xC, "rrc"}, {0xD, "sra"}, {0xE, "rr"},  {0xF, "swap"},
    };
    for (const auto& [hi, name] : single) {
        const auto b = static_cast<std::uint8_t>(hi << 4);
        const std::string m = column(name);
        cases.push_back({{b, 0x67}, m + "r:103", m + "%67"});
        // E7 is in the range of the working registers, so it lists as r7 and not as r:231.
        cases.push_back({{std::uint8_t(b | 1), 0xE7}, m + "@r7", m + "@r7"});
    }
    // The index is the upper digit of the opcode. Each name carries its own comma, because the
    // Zilog notation writes nothing at all for condition 8: 8D 12 34 is jp %1234 there and jp
    // always,$1234 in the native text.
    const char* const native_cc[16] = {"never,", "lt,", "le,",     "ule,", "ov,", "mi,",
                                       "z,",     "c,",  "always,", "ge,",  "gt,", "ugt,",
                                       "nov,",   "pl,", "nz,",     "nc,"};
    const char* const zilog_cc[16] = {"f,", "lt,", "le,", "ule,", "ov,",  "mi,", "z,",  "c,",
                                      "",   "ge,", "gt,", "ugt,", "nov,", "pl,", "nz,", "nc,"};
    // For the lower digits A to E the upper digit is itself an operand, a working register or a
    // condition, so each family has 16 opcodes.
    for (int n = 0; n < 16; ++n) {
        const auto hi = static_cast<std::uint8_t>(n << 4);
        const std::string reg = "r" + std::to_string(n);
        // Displacements count from 0102, the address after these two-byte instructions. FE is -2
        // and leads back to 0100; in the jr rows 10 leads on to 0112.
        cases.push_back({{std::uint8_t(hi | 0xA), 0xFE},
                         "djnz   " + reg + ",$0100",
                         "djnz   " + reg + ",%0100"});
        cases.push_back({{std::uint8_t(hi | 0xB), 0x10},
                         std::string("jr     ") + native_cc[n] + "$0112",
                         std::string("jr     ") + zilog_cc[n] + "%0112"});
        cases.push_back(
            {{std::uint8_t(hi | 0xC), 0x41}, "ld     " + reg + ",#65", "ld     " + reg + ",#%41"});
        cases.push_back({{std::uint8_t(hi | 0xD), 0x12, 0x34},
                         std::string("jp     ") + native_cc[n] + "$1234",
                         std::string("jp     ") + zilog_cc[n] + "%1234"});
        // This inc is one byte long, as its register is in the opcode, unlike the two-byte 20 and
        // 21 among the single-operand rows.
        cases.push_back({{std::uint8_t(hi | 0xE)}, "inc    " + reg, "inc    " + reg});
    }
    return cases;
}

TEST(Ez8Listing, EveryOpcodeRowInBothNotations) {
    for (const Case& c : all_cases()) {
        SCOPED_TRACE(c.native);
        int length = 0;
        // The length is taken once, from the native call, since the notation plays no part in it.
        EXPECT_EQ(listed(c.bytes, z8dis::Notation::NATIVE, &length), c.native);
        EXPECT_EQ(listed(c.bytes, z8dis::Notation::ZILOG), c.zilog);
        // An unassigned opcode is listed as one byte whatever follows it, so the size of the row
        // does not count there. The text itself marks such rows.
        const bool unassigned = c.native == "invalid???";
        EXPECT_EQ(length, unassigned ? 1 : static_cast<int>(c.bytes.size()));
    }
}

// The Z8's listing of every opcode is the same whatever the eZ8 added.
TEST(Ez8Listing, TheClassicPartsListAsBefore) {
    // The first byte is replaced in the loop. E5 falls in the range of the working registers and
    // 30 does not, so both kinds of operand occur in the comparison. The last two bytes lie beyond
    // what the three-byte overload gets.
    std::uint8_t bytes[z8dis::MAX_INSTRUCTION_LENGTH] = {0, 0xE5, 0x30, 0x12, 0x34};
    for (int op = 0; op < 256; ++op) {
        bytes[0] = static_cast<std::uint8_t>(op);
        for (isa::CpuId cpu : {isa::CpuId::Z8, isa::CpuId::Z86C}) {
            z8dis::RenderStyle style;
            style.cpu = cpu;
            std::string by_bytes, by_fields;
            z8dis::render_instruction(bytes, 0x100, by_bytes, style);
            // This overload sees only the first three bytes. Equal text shows that the array
            // overload does not let the fourth and fifth into a classic listing.
            z8dis::render_instruction(bytes[0], bytes[1], bytes[2], 0x100, by_fields, style);
            EXPECT_EQ(by_bytes, by_fields) << op;
            // For the classic parts the opcode alone settles the length, so both ways of asking
            // must agree.
            EXPECT_EQ(z8dis::instruction_length(bytes, cpu),
                      z8dis::instruction_length(bytes[0], cpu));
        }
    }
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A last line without a line feed is kept, and empty text gives no lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines of u after a prompt session's commands; the menu and prompts are left out.
std::vector<std::string> listing_lines(const std::string& commands) {
    std::vector<std::string> found;
    // The x that ends the session is added here, so callers pass only their own commands, the last
    // one with its line feed.
    for (std::string line : lines_of(z8dis_test::run_session(commands + "x\n"))) {
        const std::string prompt = "Enter Command:";
        // The prompt has no line feed behind it, so the first row of a listing stands on the same
        // line. Without this cut that row would be lost, and the indexes in the tests would be off
        // by one.
        if (line.compare(0, prompt.size(), prompt) == 0) line.erase(0, prompt.size());
        // A listing row starts with four hex digits and two blanks. The rows that a prints have a
        // colon after the address and so drop out. The size is tested first, because the
        // characters after it are read by index.
        const bool address = line.size() > 6 && line[4] == ' ' && line[5] == ' ' &&
                             std::all_of(line.begin(), line.begin() + 4, [](char c) {
                                 // The cast is needed because std::isxdigit is undefined for
                                 // negative values, which a plain char may hold.
                                 return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                             });
        if (address) found.push_back(line);
    }
    return found;
}

TEST(Ez8Listing, UnderCpuEz8AtThePrompt) {
    // The bytes put an unassigned pair, 1f 00, between valid instructions, to show where the
    // listing picks up again. Both u commands list the same address, so their rows can be compared
    // across the notations.
    const std::vector<std::string> lines = listing_lines(
        "cpu ez8\n"
        "a 100\n1f a8 45 63 51 1f 00 e2 b5 e8 87 6e e3 0f\n.\n"
        "u 100\n"
        "sx zilog\nu 100\n");
    // The rows are read by index up to 24, so the test has to stop here if the listing is shorter.
    ASSERT_GE(lines.size(), 26u);
    EXPECT_EQ(lines[0], "0100  1f a8 45 63 51  cpcx   r:849,r:1110");
    // After 1f only one byte is passed over. The 00 behind it is listed as an instruction of its
    // own at 0106, and the rows after it are in step again.
    EXPECT_EQ(lines[1], "0105  1f              invalid???");
    EXPECT_EQ(lines[2], "0106  00              brk    ");
    EXPECT_EQ(lines[3], "0107  e2 b5           bit    1,3,r5");
    EXPECT_EQ(lines[4], "0109  e8 87 6e e3     ldx    r3,r:2166");
    EXPECT_EQ(lines[5], "010d  0f              nop    ");
    // One u gives 20 rows, so row 20 is the first under the Zilog notation and row 24 is the
    // counterpart of row 4.
    EXPECT_EQ(lines[20], "0100  1f a8 45 63 51  cpcx   %351,%456");
    EXPECT_EQ(lines[24], "0109  e8 87 6e e3     ldx    r3,%876");
}

// An instruction cut by the end of the image reads its bytes on from address 0000, as the
// classic listing does.
TEST(Ez8Listing, CutByTheEndOfTheImage) {
    // The first instruction has three bytes below the top of memory and two from 0000 on. The
    // second has only its prefix at ffff, so even the byte that decides whether 1f is assigned
    // comes from the other end.
    const std::vector<std::string> lines = listing_lines(
        "cpu ez8\n"
        "a fffd\n1f e8 45\n.\na 0\n63 51\n.\n"
        "u fffd\n"
        "a ffff\n1f\n.\na 0\na2 57\n.\n"
        "u ffff\n");
    ASSERT_GE(lines.size(), 21u);
    EXPECT_EQ(lines[0], "fffd  1f e8 45 63 51  ldwx   r:849,r:1110");
    // The address wraps along with the bytes: fffd + 5 is 0002 in 16 bits. Memory there is still
    // zero, which lists as brk.
    EXPECT_EQ(lines[1], "0002  00              brk    ");
    EXPECT_EQ(lines[20], "ffff  1f a2 57        cpc    r5,r7");
}

// The menu names the eZ8; the run commands refuse it in one line each, and fail the session.
TEST(Ez8Monitor, CpuEz8ListsButDoesNotRun) {
    int status = 0;
    // The commands t, p and g 0 are each tried under ez8. The last t comes after the change to z8,
    // with the program counter set to the same two bytes.
    const std::string output = z8dis_test::run_session(
        "cpu ez8\na 0\n8b fe\n.\nt\np\ng 0\ncpu z8\nrs pc 0\nt\nx\n", &status);
    EXPECT_NE(output.find("cpu (z8|z86c|ez8)"), std::string::npos);
    EXPECT_NE(output.find("\nCPU: ez8\n"), std::string::npos);
    const std::string refusal = "\nThe simulator runs z8 and z86c code only, not ez8\n";
    std::size_t count = 0;
    // The search goes on one character past the last hit, so no later refusal can be skipped.
    for (std::size_t at = output.find(refusal); at != std::string::npos;
         at = output.find(refusal, at + 1))
        ++count;
    // One for each of the three run commands, which also shows that the t under cpu z8 is not
    // refused.
    EXPECT_EQ(count, 3u);
    // The refusals decide the status, although the commands after them succeed.
    EXPECT_EQ(status, 1);
    // Back under cpu z8 the same bytes run: jr always to itself.
    EXPECT_NE(output.find("0000  8b fe"), std::string::npos);

    // The name has to match as a whole: ez80 begins with ez8 and is still refused.
    const std::string unknown = z8dis_test::run_session("cpu ez80\nx\n", &status);
    EXPECT_NE(unknown.find("Unknown cpu: ez80 (z8, z86c or ez8)"), std::string::npos);
    EXPECT_EQ(status, 1);
}

// The program counter is set before the refused g and shown after it. Had g run anything before
// refusing, r would be likely to show another address than 0123.
TEST(Ez8Monitor, ARefusedRunLeavesTheMachineAsItWas) {
    const std::string output = z8dis_test::run_session("cpu ez8\nrs pc 123\ng\nr\nx\n");
    EXPECT_NE(output.find("PC=0123"), std::string::npos) << output;
}

}  // namespace
