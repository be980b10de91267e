// The road across both programs: z8asm writes Motorola and Intel records, z8dis loads them in a
// piped session and lists them back as assembly text.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "scratch_dir.hpp"

namespace {

using namespace z8test;

struct ProgramLine {
    const char* source;
    const char* listing;  // the u line of the instruction, or nullptr for a pseudo-op
};

// Two segments, the second below the first, so that the first record's address is not the
// lowest one.
// clang-format off
const ProgramLine PROGRAM[] = {
    {"        ORG     $1000",         nullptr},
    {"START:  LD      R3,#5",         "1000  3c 05     ld     r3,#5"},
    {"        ADD     R3,R:$20",      "1002  04 20 e3  add    r3,r:32"},
    {"        LD      R:$30,@R1",     "1005  e5 e1 30  ld     r:48,@r1"},
    {"LOOP:   DJNZ    R1,LOOP",       "1008  1a fe     djnz   r1,$1008"},
    {"        JR      NZ,START",      "100a  eb f4     jr     nz,$1000"},
    {"        JP      Z,$1234",       "100c  6d 12 34  jp     z,$1234"},
    {"        CALL    SUB",           "100f  d6 10 19  call   $1019"},
    {"        LD      R1,R:$20(R2)",  "1012  c7 12 20  ld     r1,r:32(r2)"},
    {"        ADD     @R3,#5",        "1015  07 e3 05  add    @r3,#5"},
    {"        DI",                    "1018  8f        di     "},
    {"SUB:    INC     R4",            "1019  4e        inc    r4"},
    {"        RET",                   "101a  af        ret    "},
    {"        ORG     $0800",         nullptr},
    {"        SRP     #$10",          "0800  31 10     srp    #16"},
    {"        JP      @RR4",          "0802  30 e4     jp     @rr4"},
    {"        LDC     R2,@RR4",       "0804  c2 24     ldc    r2,@rr4"},
    {"        LD      R5,R:$40",      "0806  58 40     ld     r5,r:64"},
    {"        CP      R2,#255",       "0808  a6 e2 ff  cp     r2,#255"},
    {"        LD      @R:$40,R1",     "080b  f5 e1 40  ld     @r:64,r1"},
};
// clang-format on

struct Road {
    const char* option;
    const char* command;
    const char* loading;
};

const Road ROADS[] = {
    {"-m", "rm", "Loading Motorola Hex file\n"},
    {"-i", "ri", "Loading Intel Hex file\n"},
};

// A page of u: the listed instructions of one segment, then the zero bytes after it, which
// read as dec r:0.
std::string page(std::size_t first, std::size_t count, std::uint16_t next_address) {
    std::string text;
    for (std::size_t i = first; i < first + count; ++i)
        text += PROGRAM[i].listing + std::string("\n");
    static constexpr char DIGITS[] = "0123456789abcdef";
    for (std::size_t line = count; line < 20; ++line) {
        for (int shift = 12; shift >= 0; shift -= 4) text += DIGITS[(next_address >> shift) & 0xF];
        text += "  00 00     dec    r:0\n";
        next_address = static_cast<std::uint16_t>(next_address + 2);
    }
    return text;
}

class RoadTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        std::ofstream source(dir / "road.asm");
        for (const ProgramLine& line : PROGRAM) source << line.source << '\n';
    }
};

TEST_F(RoadTest, AssembledProgramLoadsAndListsAsItsSource) {
    const std::string prompt = "\nEnter Command:";
    for (const Road& road : ROADS) {
        SCOPED_TRACE(road.command);
        fs::remove(dir / "road.hex");
        std::string output;
        ASSERT_EQ(run(quoted(Z8ASM_BINARY) + " road " + road.option, output), 0) << output;
        ASSERT_TRUE(fs::exists(dir / "road.hex"));

        std::ofstream(dir / "session.txt") << road.command << " road.hex\nu 1000\nu 800\nx\n";
        std::string console;
        ASSERT_EQ(run(quoted(Z8DIS_BINARY) + " < session.txt", console), 0);
        const std::size_t menu_end = console.find(prompt);
        ASSERT_NE(menu_end, std::string::npos) << console;
        EXPECT_EQ(console.substr(menu_end), prompt + road.loading +
                                                "\nHex load starting at 1000\n" + prompt +
                                                page(1, 12, 0x101b) + prompt + page(14, 6, 0x080e) +
                                                prompt + "\nEnd Program\n");
    }
}

// The symbol file that z8asm -y writes names the code's addresses only: a constant whose value
// is an address of the code (CR, 13, is 000d) is no label line in u and names no breakpoint.
// Before, u showed "CR:" and "HALFPER:" in the middle of the loop.
TEST_F(RoadTest, TheMonitorNamesTheLabelsOfTheSymbolFileNotItsConstants) {
    std::ofstream(dir / "wait.asm") << "CR:\tEQU 13\nHALFPER: EQU $0F\n\tORG $0B\n"
                                       "START:\tLD R2,#CR\n.loop:\tDJNZ R2,.loop\n"
                                       "\tLD R3,#HALFPER\n\tJR START\n";
    std::string output;
    ASSERT_EQ(run(quoted(Z8ASM_BINARY) + " wait -y", output), 0) << output;
    std::ofstream(dir / "session.txt") << "u b 11\nb HALFPER\nx\n";
    std::string console;
    // The refused b fails the piped session.
    EXPECT_EQ(run(quoted(Z8DIS_BINARY) + " wait.hex wait.sym < session.txt", console), 1);
    EXPECT_NE(console.find("wait.sym: 2 symbols loaded\n"), std::string::npos) << console;
    EXPECT_NE(console.find("START:\n000b  2c 0d     ld     r2,#13\nSTART.loop:\n"
                           "000d  2a fe     djnz   r2,START.loop\n000f  3c 0f     ld     r3,#15\n"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("Not a symbol or hex number: HALFPER"), std::string::npos) << console;
}

}  // namespace
