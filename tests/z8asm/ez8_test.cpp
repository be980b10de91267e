// The eZ8 (--cpu=ez8, CPU eZ8): every opcode row of the fact sheet as a Zilog-syntax line and
// the bytes its layout column gives, a spread of them in the native notation, the escapes and
// the shortest-form choices at their edges, the errors for what no form holds, and the choice
// of the CPU itself.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "asm_test_support.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Outcome {
    int status = -1;
    Bytes bytes;
    std::string errors;  // standard error: FILE:LINE:COL: error: ...
};

Outcome run(const std::string& source, std::vector<std::string> options) {
    z8asm_test::TempDir dir;
    z8asm_test::write_file(dir.path() / "prog.asm", source);
    std::vector<std::string> args{dir.base()};
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream console, errors;
    Outcome outcome;
    outcome.status = z8asm::run_assembler(args, console, errors);
    outcome.errors = errors.str();
    const z8asm_test::fs::path object = dir.path() / "prog.hex";
    if (z8asm_test::fs::exists(object))
        outcome.bytes = z8asm_test::object_bytes(z8asm_test::read_file(object));
    return outcome;
}

// One instruction at 0100h, Zilog syntax, --cpu=ez8.
Outcome zilog_ez8(const std::string& line, const std::string& before = "") {
    return run(before + "\tORG 100h\n\t" + line + "\n", {"--syntax=zilog", "--cpu=ez8"});
}

Outcome native_ez8(const std::string& line) {
    return run("\tORG $100\n\t" + line + "\n", {"--cpu=ez8"});
}

struct Row {
    std::string line;
    Bytes bytes;
};

// The rows whose layout is their own, as the fact sheet lists them.
// clang-format off
const Row IRREGULAR[] = {
    {"BRK",                  {0x00}},
    {"SRP #20h",             {0x01, 0x20}},
    {"NOP",                  {0x0F}},
    {"ATM",                  {0x2F}},
    {"WDT",                  {0x5F}},
    {"STOP",                 {0x6F}},
    {"HALT",                 {0x7F}},
    {"DI",                   {0x8F}},
    {"EI",                   {0x9F}},
    {"RET",                  {0xAF}},
    {"IRET",                 {0xBF}},
    {"RCF",                  {0xCF}},
    {"SCF",                  {0xDF}},
    {"CCF",                  {0xEF}},
    {"PUSH 45h",             {0x70, 0x45}},
    {"PUSH @r6",             {0x71, 0xE6}},
    {"DECW 24h",             {0x80, 0x24}},
    {"DECW @24h",            {0x81, 0x24}},
    {"INCW rr4",             {0xA0, 0xE4}},
    {"INCW @24h",            {0xA1, 0x24}},
    {"LDE r3,@rr4",          {0x82, 0x34}},
    {"LDEI @r3,@rr4",        {0x83, 0x34}},
    {"LDE @rr4,r3",          {0x92, 0x34}},
    {"LDEI @rr4,@r3",        {0x93, 0x34}},
    {"LDC r3,@rr4",          {0xC2, 0x34}},
    {"LDCI @r3,@rr4",        {0xC3, 0x34}},
    {"LDC @r3,@rr4",         {0xC5, 0x34}},
    {"LDC @rr4,r3",          {0xD2, 0x34}},
    {"LDCI @rr4,@r3",        {0xD3, 0x34}},
    {"LD r3,@r4",            {0xE3, 0x34}},
    {"LD @r3,r4",            {0xF3, 0x34}},
    {"LD 20h,30h",           {0xE4, 0x30, 0x20}},
    {"LD 20h,@30h",          {0xE5, 0x30, 0x20}},
    {"LD 20h,#41h",          {0xE6, 0x20, 0x41}},
    {"LD @20h,#41h",         {0xE7, 0x20, 0x41}},
    {"LD @20h,30h",          {0xF5, 0x30, 0x20}},
    {"LD r3,0F0h(r4)",       {0xC7, 0x34, 0xF0}},
    {"LD 10h(r4),r3",        {0xD7, 0x34, 0x10}},
    {"LDX r3,876h",          {0xE8, 0x87, 0x6E, 0xE3}},  // the manual's: E8 before 84
    {"LDX @r4,564h",         {0x85, 0x45, 0x64}},
    {"LDX 31h,@24h",         {0x86, 0x24, 0x31}},
    {"LDX @31h,@.ER(rr4)",   {0x87, 0xE4, 0x31}},
    {"LDX r4,21h(rr2)",      {0x88, 0x42, 0x21}},
    {"LDX -2(rr2),r4",       {0x89, 0x24, 0xFE}},
    {"LDX 234h,r4",          {0x94, 0x42, 0x34}},
    {"LDX 234h,@r4",         {0x95, 0x42, 0x34}},
    {"LDX @24h,31h",         {0x96, 0x31, 0x24}},
    {"LDX @.ER(24h),@31h",   {0x97, 0x31, 0x24}},
    {"LDX 351h,456h",        {0xE8, 0x45, 0x63, 0x51}},
    {"LDX 364h,#35h",        {0xE9, 0x35, 0x03, 0x64}},
    {"LEA r2,10h(r4)",       {0x98, 0x24, 0x10}},
    {"LEA rr2,10h(rr4)",     {0x99, 0x24, 0x10}},
    {"JP @rr8",              {0xC4, 0xE8}},
    {"CALL @24h",            {0xD4, 0x24}},
    {"CALL 3521h",           {0xD6, 0x35, 0x21}},
    {"PUSHX 456h",           {0xC8, 0x45, 0x60}},
    {"POPX 456h",            {0xD8, 0x45, 0x60}},
    {"BSWAP 81h",            {0xD5, 0x81}},
    {"BIT 1,3,r5",           {0xE2, 0xB5}},
    {"BSET 3,r5",            {0xE2, 0xB5}},
    {"BCLR 4,r5",            {0xE2, 0x45}},
    {"TRAP #35h",            {0xF2, 0x35}},
    {"MULT rr12",            {0xF4, 0xEC}},
    {"MULT 0CCh",            {0xF4, 0xCC}},
    {"BTJ 0,5,r7,$+4",       {0xF6, 0x57, 0x01}},
    {"BTJZ 5,r7,$+4",        {0xF6, 0x57, 0x01}},
    {"BTJNZ 2,r7,$",         {0xF6, 0xA7, 0xFD}},
    {"BTJ 1,6,@r3,83h",      {0xF7, 0xE3, 0x80}},
    {"PUSH #12h",            {0x1F, 0x70, 0x12}},
    {"SRL 67h",              {0x1F, 0xC0, 0x67}},
    {"SRL @67h",             {0x1F, 0xC1, 0x67}},
    {"LDWX 351h,456h",       {0x1F, 0xE8, 0x45, 0x63, 0x51}},
};
// clang-format on

// The families: two operands in ten rows and CPC on the second page, one operand in twelve,
// and the opcode-nibble rows of each register or condition.
std::vector<Row> every_row() {
    std::vector<Row> rows(std::begin(IRREGULAR), std::end(IRREGULAR));
    const std::pair<int, std::string> alu[] = {
        {0x0, "ADD"}, {0x1, "ADC"}, {0x2, "SUB"}, {0x3, "SBC"}, {0x4, "OR"},
        {0x5, "AND"}, {0x6, "TCM"}, {0x7, "TM"},  {0xA, "CP"},  {0xB, "XOR"}, {0x1A, "CPC"},
    };
    for (const auto& [hi, name] : alu) {
        const Bytes page = hi > 0xF ? Bytes{0x1F} : Bytes{};
        const auto b = static_cast<std::uint8_t>((hi & 0xF) << 4);
        const auto row = [&, name = name](const std::string& operands, Bytes tail, bool x) {
            Bytes bytes = page;
            bytes.insert(bytes.end(), tail.begin(), tail.end());
            rows.push_back({name + (x ? "X " : " ") + operands, bytes});
        };
        row("r3,r4", {std::uint8_t(b | 2), 0x34}, false);
        row("r3,@r4", {std::uint8_t(b | 3), 0x34}, false);
        row("43h,r8", {std::uint8_t(b | 4), 0xE8, 0x43}, false);
        row("20h,@30h", {std::uint8_t(b | 5), 0x30, 0x20}, false);
        row("20h,#41h", {std::uint8_t(b | 6), 0x20, 0x41}, false);
        row("@20h,#41h", {std::uint8_t(b | 7), 0x20, 0x41}, false);
        row("351h,456h", {std::uint8_t(b | 8), 0x45, 0x63, 0x51}, true);
        row("364h,#35h", {std::uint8_t(b | 9), 0x35, 0x03, 0x64}, true);
    }
    const std::pair<int, std::string> single[] = {
        {0x1, "RLC"}, {0x2, "INC"}, {0x3, "DEC"}, {0x4, "DA"},  {0x5, "POP"}, {0x6, "COM"},
        {0x9, "RL"},  {0xB, "CLR"}, {0xC, "RRC"}, {0xD, "SRA"}, {0xE, "RR"},  {0xF, "SWAP"},
    };
    for (const auto& [hi, name] : single) {
        const auto b = static_cast<std::uint8_t>(hi << 4);
        rows.push_back({name + " 67h", {b, 0x67}});
        rows.push_back({name + " @r7", {std::uint8_t(b | 1), 0xE7}});
    }
    const char* const cc[16] = {"F,",  "LT,",  "LE,", "ULE,", "OV,", "MI,", "Z,",  "C,",
                                "",    "GE,",  "GT,", "UGT,", "NOV,", "PL,", "NZ,", "NC,"};
    for (int n = 0; n < 16; ++n) {
        const auto hi = static_cast<std::uint8_t>(n << 4);
        const std::string r = "r" + std::to_string(n);
        rows.push_back({"DJNZ " + r + ",$", {std::uint8_t(hi | 0xA), 0xFE}});
        rows.push_back({std::string("JR ") + cc[n] + "$+12h", {std::uint8_t(hi | 0xB), 0x10}});
        rows.push_back({"LD " + r + ",#41h", {std::uint8_t(hi | 0xC), 0x41}});
        rows.push_back({std::string("JP ") + cc[n] + "1234h", {std::uint8_t(hi | 0xD), 0x12, 0x34}});
        rows.push_back({"INC " + r, {std::uint8_t(hi | 0xE)}});
    }
    return rows;
}

TEST(Ez8Assembler, EveryOpcodeRowInTheZilogNotation) {
    for (const Row& row : every_row()) {
        SCOPED_TRACE(row.line);
        const Outcome out = zilog_ez8(row.line);
        EXPECT_EQ(out.status, 0) << out.errors;
        EXPECT_EQ(out.bytes, row.bytes);
    }
}

// The native notation: registers as R:value of 8 or 12 bits, X(rr) with a signed X.
TEST(Ez8Assembler, ASpreadOfRowsInTheNativeNotation) {
    // clang-format off
    const Row rows[] = {
        {"LDX R:$351,R:$456",       {0xE8, 0x45, 0x63, 0x51}},
        {"ldx r3,r:2166",           {0xE8, 0x87, 0x6E, 0xE3}},
        {"ldx r:564,r4",            {0x94, 0x42, 0x34}},
        {"ldx r4,33(rr2)",          {0x88, 0x42, 0x21}},
        {"ldx -2(rr2),r4",          {0x89, 0x24, 0xFE}},
        {"ldx @r:49,@.er(rr4)",     {0x87, 0xE4, 0x31}},
        {"ldx @.er(rr:36),@r:49",   {0x97, 0x31, 0x24}},
        {"ldx r:49,@rr:36",         {0x86, 0x24, 0x31}},
        {"ld r3,-16(r4)",           {0xC7, 0x34, 0xF0}},
        {"lea rr2,-128(rr4)",       {0x99, 0x24, 0x80}},
        {"addx r:868,#53",          {0x09, 0x35, 0x03, 0x64}},
        {"add r:67,r8",             {0x04, 0xE8, 0x43}},
        {"cpc r5,@r7",              {0x1F, 0xA3, 0x57}},
        {"cpcx r:849,r:1110",       {0x1F, 0xA8, 0x45, 0x63, 0x51}},
        {"ldwx r:849,r:1110",       {0x1F, 0xE8, 0x45, 0x63, 0x51}},
        {"bit 1,3,r5",              {0xE2, 0xB5}},
        {"bclr 4,r5",               {0xE2, 0x45}},
        {"btj 0,5,r7,$0104",        {0xF6, 0x57, 0x01}},
        {"btjnz 6,@r3,$0083",       {0xF7, 0xE3, 0x80}},
        {"mult rr:204",             {0xF4, 0xCC}},
        {"push #18",                {0x1F, 0x70, 0x12}},
        {"pushx r:1110",            {0xC8, 0x45, 0x60}},
        {"srl @r7",                 {0x1F, 0xC1, 0xE7}},
        {"trap #53",                {0xF2, 0x35}},
        {"jp always,$1234",         {0x8D, 0x12, 0x34}},
        {"jr never,$0112",          {0x0B, 0x10}},
        {"dec r1",                  {0x30, 0xE1}},
        {"atm",                     {0x2F}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        const Outcome out = native_ez8(row.line);
        EXPECT_EQ(out.status, 0) << out.errors;
        EXPECT_EQ(out.bytes, row.bytes);
    }
}

// Where one form ends and the next begins: E0h-EFh is a working register in an 8-bit field
// only, EE0h-EEFh in a 12-bit one; an 8-bit field reaches the assumed RP's page (page 0 when
// none is assumed), and the RP's working group is reached as working registers.
TEST(Ez8Assembler, EscapesAndShortestFormsAtTheirEdges) {
    // clang-format off
    const struct {
        std::string before, line;
        Bytes bytes;
    } cases[] = {
        {"", "ADD 0DFh,r1",        {0x04, 0xE1, 0xDF}},
        {"", "ADD 0E0h,r1",        {0x04, 0xE1, 0xE0}},        // the byte E0h is r0
        {"", "ADD 0EFh,r1",        {0x04, 0xE1, 0xEF}},
        {"", "ADD 0F0h,r1",        {0x04, 0xE1, 0xF0}},
        {"", "LDX 0E0h,r1",        {0x94, 0x10, 0xE0}},        // register E0h of page 0
        {"", "LDX 0EDFh,r1",       {0x94, 0x1E, 0xDF}},
        {"", "LDX 0EE0h,r1",       {0x94, 0x1E, 0xE0}},        // r0, the 12-bit escape
        {"", "LDX 0EEFh,r1",       {0x94, 0x1E, 0xEF}},
        {"", "LDX 0EF0h,r1",       {0x94, 0x1E, 0xF0}},
        {"", "LD 0EE5h,#1",        {0x5C, 0x01}},              // EE5h is r5, in any form
        {"", "ADD 0EE5h,#1",       {0x06, 0xE5, 0x01}},
        {"", "LDX r3,r5",          {0x94, 0x5E, 0xE3}},        // r3 in an ER field is EE3h
        {"", "ADD 0FFh,#1",        {0x06, 0xFF, 0x01}},
        {"", "ADDX 0FFh,#1",       {0x09, 0x01, 0x00, 0xFF}},
        {"", "ADDX 100h,#1",       {0x09, 0x01, 0x01, 0x00}},
        {"", "ADDX 0FFFh,#1",      {0x09, 0x01, 0x0F, 0xFF}},
        {"", "LDX FLAGS,RP",       {0xE8, 0xFF, 0xDF, 0xFC}},  // at FFCh and FFDh
        {"", "PUSHX SPL",          {0xC8, 0xFF, 0xF0}},
        {"\tASSUME RP:20h\n", "ADD 25h,2Fh",   {0x02, 0x5F}},  // the working group 020h-02Fh
        {"\tASSUME RP:20h\n", "ADD 30h,2Fh",   {0x04, 0x2F, 0x30}},  // 2Fh as written
        {"\tASSUME RP:20h\n", "LD 1Fh,#5",     {0xE6, 0x1F, 0x05}},
        {"\tSETRP 21h\n",     "ADD 125h,126h", {0x02, 0x56}},  // group 2 of page 1
        {"\tSETRP 21h\n",     "ADD 130h,#1",   {0x06, 0x30, 0x01}},
        {"\tSETRP 21h\n",     "ADD 1FFh,#1",   {0x06, 0xFF, 0x01}},
        {"\tSETRP 21h\n",     "ADDX 025h,#1",  {0x09, 0x01, 0x00, 0x25}},
        {"\tSETRP 21h\n",     "LDX 125h,r1",   {0x94, 0x11, 0x25}},  // a 12-bit field as written
        {"\tASSUME RP:NOTHING\n", "ADD 25h,2Fh", {0x04, 0x2F, 0x25}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + c.line);
        const Outcome out = zilog_ez8(c.line, c.before);
        EXPECT_EQ(out.status, 0) << out.errors;
        EXPECT_EQ(out.bytes, c.bytes);
    }
}

// A value that no form holds, named at its column.
TEST(Ez8Assembler, WhatNoFormHoldsIsAnErrorAtItsOperand) {
    // clang-format off
    const struct {
        std::string before, line, error;  // the line stands in line 3, after a blank and ORG
    } cases[] = {
        {"", "ADD 351h,#1",    "3:6: error: no form of ADD holds register 351h: an 8-bit field "
                               "reaches 000h to 0FFh, the page of the assumed RP"},
        {"", "ADD 100h,#1",    "3:6: error: no form of ADD holds register 100h: an 8-bit field "
                               "reaches 000h to 0FFh, the page of the assumed RP"},
        {"\tSETRP 21h\n", "ADD 30h,#1", "4:6: error: no form of ADD holds register 030h: an "
                               "8-bit field reaches 100h to 1FFh, the page of the assumed RP"},
        {"", "LDX r3,1000h",   "3:9: error: no form of LDX holds register 1000h: a register "
                               "address has 12 bits, 000h to FFFh"},
        {"", "MULT 0CDh",      "3:7: error: register pair 0CDh is odd: a pair starts at an even "
                               "register"},
        {"", "BTJ 0,2,25h,$",  "3:10: error: no form of BTJ holds register 025h: it takes a "
                               "working register there"},
        {"", "BIT 2,3,r5",     "3:6: error: no form of BIT takes 2 there: a polarity is 0 or 1, "
                               "a bit number 0 to 7"},
        {"", "BSET 8,r5",      "3:7: error: no form of BSET takes 8 there: a polarity is 0 or 1, "
                               "a bit number 0 to 7"},
        {"", "JR XX,$",        "3:5: error: invalid condition code 'XX'"},
        {"", "JR $+200",       "3:5: error: relative branch to 01C8 out of range: 198 bytes, "
                               "-128 to 127 reach"},
        {"", "LD r3,#300",     "3:8: error: value 300 does not fit in a byte"},
        {"", "ADD r1,r2,r3",   "3:12: error: Too many operands"},
        {"", "BTJ 0,1,r2,$,r3,r4", "3:15: error: Too many operands"},
        {"", "ADDX @r1,#2",    "3:7: error: no form of ADDX takes '@r1' there"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const Outcome out = zilog_ez8(c.line, "\n" + c.before);
        EXPECT_NE(out.status, 0);
        EXPECT_NE(out.errors.find("prog.asm:" + c.error), std::string::npos) << out.errors;
    }
}

// CPU eZ8 in any case, with or without its dot, and the Z8 Encore! parts by name, select the
// eZ8's table: DEC r1 is 30 E1 there, where the classic parts' 00 E1 is the eZ8's BRK.
TEST(Ez8Assembler, TheCpuIsChosenByOptionOrDirective) {
    const std::string dec = "\tDEC r1\n";
    EXPECT_EQ(run(dec, {"--syntax=zilog"}).bytes, (Bytes{0x00, 0xE1}));
    EXPECT_EQ(run(dec, {"--syntax=zilog", "--cpu=ez8"}).bytes, (Bytes{0x30, 0xE1}));
    for (const char* directive : {"CPU eZ8", "cpu EZ8", ".cpu ez8", ".CPU Z8F0822"}) {
        SCOPED_TRACE(directive);
        EXPECT_EQ(run("\t" + std::string(directive) + "\n" + dec, {"--syntax=zilog"}).bytes,
                  (Bytes{0x30, 0xE1}));
    }
    EXPECT_EQ(run("\tCPU ez8\n\tdec r1\n", {}).bytes, (Bytes{0x30, 0xE1}));
    // And back to the classic table.
    EXPECT_EQ(run("\tCPU eZ8\n\tCPU Z8\n" + dec, {"--syntax=zilog"}).bytes, (Bytes{0x00, 0xE1}));
    // Mnemonics of the eZ8 alone are none of the classic parts'.
    EXPECT_NE(run("\tLDX r3,876h\n", {"--syntax=zilog"}).status, 0);
}

// The classic parts' control registers are no names under the eZ8; FLAGS, RP, SPH and SPL are,
// at its addresses, and a label may still take one of the classic names.
TEST(Ez8Assembler, ControlRegisterNamesAreTheEz8s) {
    EXPECT_EQ(run("\tLD P01M,#1\n", {"--syntax=zilog"}).bytes, (Bytes{0xE6, 0xF8, 0x01}));
    const Outcome p01m = run("\tLD P01M,#1\n", {"--syntax=zilog", "--cpu=ez8"});
    EXPECT_NE(p01m.status, 0);
    EXPECT_NE(p01m.errors.find("'P01M'"), std::string::npos) << p01m.errors;
    EXPECT_EQ(run("P01M EQU 20h\n\tLD P01M,#1\n", {"--syntax=zilog", "--cpu=ez8"}).bytes,
              (Bytes{0xE6, 0x20, 0x01}));
    EXPECT_EQ(run("\tLDX SPH,#12h\n\tLDX r0,SPL\n", {"--syntax=zilog", "--cpu=ez8"}).bytes,
              (Bytes{0xE9, 0x12, 0x0F, 0xFE, 0xE8, 0xFF, 0xFE, 0xE0}));
}

// Labels before and after, the listing's wider byte column, the structure and the replay
// work as for the Z8: a macro of eZ8 lines expanded twice, a forward jump.
TEST(Ez8Assembler, StructureAndPassesAsForTheZ8) {
    const std::string source =
        "\tCPU eZ8\n"
        "\tORG 100h\n"
        "CLEAR\tMACRO reg\n"
        "\tLDX reg,#0\n"
        "\tENDM\n"
        "START:\tCLEAR 351h\n"
        "\tCLEAR FLAGS\n"
        "\tBTJZ 0,r2,DONE\n"
        "\tJP START\n"
        "DONE:\tLDWX 200h,START\n";
    const Outcome out = run(source, {"--syntax=zilog"});
    EXPECT_EQ(out.status, 0) << out.errors;
    EXPECT_EQ(out.bytes, (Bytes{0xE9, 0x00, 0x03, 0x51, 0xE9, 0x00, 0x0F, 0xFC, 0xF6, 0x02,
                                0x03, 0x8D, 0x01, 0x00, 0x1F, 0xE8, 0x10, 0x02, 0x00}));
}

}  // namespace
