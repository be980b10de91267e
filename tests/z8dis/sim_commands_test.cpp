// The simulator's commands where golden sessions cannot look: the state's shape that scripts
// parse, quoted serial text, and runs with live input arriving between slices.
#include "monitor/sim_commands.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "io/loaders.hpp"
#include "io/serial_input.hpp"
#include "test_support.hpp"

namespace {

using z8dis::Cpu;
using z8dis::StopReason;

TEST(SimulatorState, HasTheShapeScriptsParse) {
    const std::string output = z8dis_test::run_session("rs flags a5\nrs r15 7\nr\nx\n");
    static const std::regex state(
        "\nPC=[0-9a-f]{4} SP=[0-9a-f]{4} RP=[0-9a-f]{2} FLAGS=[0-9a-f]{2} IMR=[0-9a-f]{2} "
        "IRQ=[0-9a-f]{2} IPR=[0-9a-f]{2} [Cc] [Zz] [Ss] [Vv] [Dd] [Hh] CYCLES=[0-9]+ STEPS=[0-9]+\n"
        "r0=[0-9a-f]{2}( r[1-7]=[0-9a-f]{2}){7}\nr8=[0-9a-f]{2}( r(9|1[0-5])=[0-9a-f]{2}){7}\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(output, match, state)) << output;
    // a5: C, S, H set; Z, V, D clear.
    EXPECT_NE(match.str().find(" FLAGS=a5 "), std::string::npos) << match.str();
    EXPECT_NE(match.str().find(" C z S v d H "), std::string::npos) << match.str();
    EXPECT_NE(match.str().find(" r15=07\n"), std::string::npos) << match.str();
}

TEST(SimulatorSerialInput, QuotedTextKeepsBlanksCommasAndEscapes) {
    struct Case {
        const char* command;
        const char* queued;
    };
    const Case CASES[] = {
        {"sin \"a, b\"", "4 bytes"},      {"sin \"\\x41\\\"c\\\\\"", "4 bytes"},
        {"sin \"\\r\\n\\t\"", "3 bytes"}, {"sin \"unclosed, text", "14 bytes"},
        {"sin \"\"", "0 bytes"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.command);
        const std::string output = z8dis_test::run_session(std::string(c.command) + "\nx\n");
        EXPECT_NE(output.find(std::string("\n") + c.queued + " of serial input queued\n"),
                  std::string::npos)
            << output;
    }
}

// Live input delivered a piece per poll, then its end; each poll may also act on the CPU.
class ScriptedInput : public z8dis::SerialInput {
public:
    explicit ScriptedInput(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
    bool poll(std::string& bytes) override {
        if (on_poll) on_poll(polls_);
        ++polls_;
        if (next_ < pieces_.size()) bytes += pieces_[next_++];
        return next_ < pieces_.size();
    }
    std::function<void(int)> on_poll;

private:
    std::vector<std::string> pieces_;
    std::size_t next_ = 0;
    int polls_ = 0;
};

z8dis::MemoryImage echo_image() {
    z8dis::MemoryImage image(z8dis::IMAGE_SIZE, 0);
    std::ostringstream messages;
    std::uint16_t start = 0;
    EXPECT_TRUE(z8dis::load_file_by_content(
        image, std::string(Z8_SOURCE_DIR) + "/examples/echo.hex", start, messages));
    return image;
}

// Slices of a million instructions take seconds of simulated time: an idle stop counted while
// input may still come would end the run before the late bytes.
TEST(SimulatorLiveRun, IdleCountsOnlyOnceLiveInputHasEnded) {
    z8dis::MemoryImage image = echo_image();
    std::ostringstream serial;
    z8dis::Simulator sim(image, serial);
    ScriptedInput live({"", "", "", "ab", "c"});
    z8dis::RunRequest request;
    request.idle_ms = 20;
    sim.cpu.restart_input_pacing();
    EXPECT_EQ(z8dis::run_until_stop(sim.cpu, request, &live, serial), StopReason::IDLE);
    EXPECT_EQ(serial.str(), "Z8 echo at 9600 baud\r\nabc");
}

// Every slice is a run of its own, and a run does not stop at a breakpoint on its first
// instruction: between slices the run stops there itself.
TEST(SimulatorLiveRun, BreakpointOnTheFirstInstructionOfASliceStops) {
    std::vector<std::uint8_t> image(z8dis::IMAGE_SIZE, 0);
    image[0x100] = 0x8B;  // jr $, with interrupts on: no stop of its own
    image[0x101] = 0xFE;
    std::ostringstream serial;
    z8dis::Simulator sim(image, serial);
    sim.cpu.set_pc(0x100);
    sim.cpu.write_register(z8dis::REG_IMR, 0x80);
    ScriptedInput live({"", "", ""});
    live.on_poll = [&](int poll) {
        if (poll == 1) sim.cpu.set_breakpoint(0x100);
    };
    z8dis::RunRequest request;
    request.max_steps = 10u << 20;
    EXPECT_EQ(z8dis::run_until_stop(sim.cpu, request, &live, serial), StopReason::BREAKPOINT);
    EXPECT_EQ(sim.cpu.steps(), 1u << 20);
}

// The stop between slices is an arrival like any other: a condition that never holds and a
// count not reached let the run go on (mended: it stopped at the first slice's end).
TEST(SimulatorLiveRun, ConditionAndCountHoldBetweenSlices) {
    std::vector<std::uint8_t> image(z8dis::IMAGE_SIZE, 0);
    image[0x100] = 0x8B;  // jr $, with interrupts on: an arrival at 0100 every instruction
    image[0x101] = 0xFE;
    std::ostringstream serial;
    z8dis::Simulator sim(image, serial);
    z8dis::Breakpoint never;
    never.condition.kind = z8dis::BreakCondition::WORKING;
    never.condition.compare = z8dis::BreakCondition::EQ;
    never.condition.value = 1;  // r0 stays 0
    z8dis::Breakpoint late;
    late.stop_at = (2u << 20) + 3;
    for (const z8dis::Breakpoint& rule : {never, late}) {
        sim.cpu.reset();
        sim.cpu.set_pc(0x100);
        sim.cpu.write_register(z8dis::REG_IMR, 0x80);
        sim.cpu.set_breakpoint(0x100, rule);
        ScriptedInput live({"", "", "", ""});
        z8dis::RunRequest request;
        request.max_steps = 3u << 20;
        const StopReason why = z8dis::run_until_stop(sim.cpu, request, &live, serial);
        if (rule.stop_at == 1) {
            EXPECT_EQ(why, StopReason::STEPS);
            EXPECT_EQ(sim.cpu.steps(), 3u << 20);
        } else {
            EXPECT_EQ(why, StopReason::BREAKPOINT);
            EXPECT_EQ(sim.cpu.steps(), (2u << 20) + 3);  // an arrival after each instruction
        }
    }
}

TEST(SimulatorLiveRun, StepLimitHoldsAcrossSlices) {
    std::vector<std::uint8_t> image(z8dis::IMAGE_SIZE, 0xFF);  // nop everywhere
    std::ostringstream serial;
    z8dis::Simulator sim(image, serial);
    ScriptedInput live({""});
    z8dis::RunRequest request;
    request.max_steps = (3u << 20) + 5;
    EXPECT_EQ(z8dis::run_until_stop(sim.cpu, request, &live, serial), StopReason::STEPS);
    EXPECT_EQ(sim.cpu.steps(), (3u << 20) + 5);
}

// A CPU halted with its interrupts on runs no instruction while the time passes: the run ends
// all the same, under the step cap that fuzzing sets (the session the fuzzer found, minimised).
TEST(SimulatorStepCap, BoundsAHaltThatNothingEnds) {
    static const char session[] =
        "cpu z86c\n"
        "a 100\n"
        "9f 7f e\n"
        ".\n"
        "a xval)   Ater daal\n"
        "\0 (n0\n"
        "wm f1  on\n"
        "ad 0\n"
        "1\n"
        ".\n"
        "d. 0 1\n"
        "b 4\n"
        "g 0\n"
        "blrb \n"
        "rs pc 0\n"
        "t 5\n"
        "p\n"
        "g 0 100\n"
        "b 4\n"
        "g 0\n"
        "bl\n"
        "mwm f1  on\n"
        "ad 0\n"
        "1\n"
        ".\n"
        "d 5\n"
        "p\n"
        "g. b 4\n"
        "g 0\n"
        "0\n"
        "g\n"
        "g\n"
        "gx\n";
    std::istringstream in(std::string(session, sizeof session - 1) + "\nx\n");
    std::ostringstream out;
    z8dis::StreamLineSource source(in, out);
    z8dis::run_monitor(source, out, {}, {}, nullptr, 100000);
    const std::string& text = out.str();
    EXPECT_TRUE(text.find("Halted by HALT") != std::string::npos ||
                text.find("Cycle limit reached") != std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 12), "End Program\n") << text.substr(text.size() - 200);
}

// A loop that counts r0 (register 20) up: 0100 inc r0; 0101 jr 0100. A breakpoint on the jr
// sees r0 after each count.
std::string counting_session(const std::string& commands) {
    return z8dis_test::run_session("a 100\n0e 8b fd\n.\nrs rp 20\nrs r0 0\nrs imr 2\n" + commands +
                                   "\nx\n");
}

TEST(SimulatorBreakpoints, ConditionsAndCountsStopAtTheArrivalTheyName) {
    struct Case {
        const char* commands;
        const char* shown;  // in the session's output
    };
    const std::string stop = "\nBreakpoint at 0101\nPC=0101 ";
    const Case CASES[] = {
        {"b 101 if r0 == 5\ng 100 400", "r0=05 "},
        {"b 101 if r0==5\ng 100 400", "r0=05 "},
        {"b 101 if r0 != 0\ng 100 400", "r0=01 "},
        {"b 101 if r0 >= 7f\ng 100 400", "r0=7f "},
        {"b 101 if r0 <= 0\ng 100 400", "r0=00 "},  // after the wrap
        {"b 101 if R0 & 40\ng 100 400", "r0=40 "},
        {"b 101 if r:20 == 7\ng 100 400", "r0=07 "},
        {"b 101 if Z\ng 100 400", "r0=00 "},
        {"b 101 if z == 0\ng 100 400", "r0=01 "},
        {"b 101 if IMR & 2\ng 100 400", "r0=01 "},
        {"b 101 if m:101 == 8b\ng 100 400", "r0=01 "},
        {"b 101 if d:102 == $fd\ng 100 400", "r0=01 "},
        {"b 101 3\ng 100 400", "r0=03 "},
        {"b 101 10\ng 100 400", "r0=10 "},  // counts are hex, like every number at the prompt
        {"b 101 3 if r0 > 10\ng 100 400", "r0=13 "},
        // From its count on, every arrival stops.
        {"b 101 3\ng 100 400\ng", "r0=04 "},
        // Set again, a breakpoint counts from 0.
        {"b 101 2\ng 100 400\nb 101 2\ng", "r0=04 "},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.commands);
        const std::string output = counting_session(c.commands);
        const std::size_t at = output.rfind(stop);
        ASSERT_NE(at, std::string::npos) << output;
        EXPECT_NE(output.find("\n" + std::string(c.shown), at), std::string::npos) << output;
    }
}

TEST(SimulatorBreakpoints, AConditionThatNeverHoldsNeverStops) {
    const std::string output = counting_session("b 101 if d:100 != 0e\ng 100 400\nbl");
    EXPECT_NE(output.find("\nStopped after 1024 instructions\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\nBreakpoints: 0101 [if d:100 != 0e, hits 0]\n"), std::string::npos)
        << output;
}

TEST(SimulatorBreakpoints, ListShowsConditionsCountsAndHits) {
    struct Case {
        const char* commands;
        const char* listed;
    };
    const Case CASES[] = {
        {"b 101\nbl", "Breakpoints: 0101\n"},
        {"b 101\ng 100 400\nbl", "Breakpoints: 0101 [hits 1]\n"},
        {"b 101 3 if r0 > 10\ng 100 400\nbl",
         "Breakpoints: 0101 [if r0 > 10, stops at hit 3, hits 3]\n"},
        {"b 101 if r0 == 5\nb 200 a\nbl",
         "Breakpoints: 0101 [if r0 == 5, hits 0] 0200 [stops at hit 10, hits 0]\n"},
        {"b 101 if r0 == 5\nb 101\nbl", "Breakpoints: 0101\n"},
        {"b 101 if r0 == 5\nbc 101\nb 101\nbl", "Breakpoints: 0101\n"},
        {"b 101 if r0 == 5\nbc\nbl", "No breakpoints\n"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.commands);
        const std::string output = counting_session(c.commands);
        EXPECT_NE(output.find("\n" + std::string(c.listed)), std::string::npos) << output;
    }
}

TEST(SimulatorBreakpoints, AMalformedCountOrConditionSetsNothing) {
    struct Case {
        const char* command;
        const char* message;
    };
    const Case CASES[] = {
        {"b 101 0", "Breakpoint count '0' is no hex number from 1"},
        {"b 101 many", "Breakpoint count 'many' is no hex number from 1"},
        {"b 101 if", "Use b <addr> (count) (if <condition>)"},
        {"b 101 3 when r0", "Use b <addr> (count) (if <condition>)"},
        {"b 101 if q == 1", "Condition 'q == 1' is none of"},
        {"b 101 if r0 == 100", "Condition 'r0 == 100' is none of"},
        {"b 101 if r0 = 1", "Condition 'r0 = 1' is none of"},
        {"b 101 if r0 == x", "Condition 'r0 == x' is none of"},
        {"b 101 if r:100 == 1", "Condition 'r:100 == 1' is none of"},
        {"b 101 if r16", "Condition 'r16' is none of"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.command);
        int status = 0;
        const std::string output =
            z8dis_test::run_session(std::string(c.command) + "\nbl\nx\n", &status);
        EXPECT_NE(output.find(std::string("\n") + c.message), std::string::npos) << output;
        EXPECT_NE(output.find("\nNo breakpoints\n"), std::string::npos) << output;
    }
}

// A loop that writes each kind of byte: 0100 inc r0 (register 20); 0101 ld IMR,#2 (fb);
// 0104 ldc @rr2,r0 (program 0300); 0106 lde @rr4,r0 (data 0400); 0108 jr 0100.
std::string writing_session(const std::string& commands) {
    return z8dis_test::run_session(
        "a 100\n0e e6 fb 02 d2 02 92 04 8b f6\n.\nrs rp 20\nrs r0 0\nrs r2 3\nrs r3 0\n"
        "rs r4 4\nrs r5 0\nmem data split\n" +
        commands + "\nx\n");
}

TEST(SimulatorWatches, StopAfterTheInstructionThatWroteTheByte) {
    struct Case {
        const char* commands;
        const char* stop;   // the stop line
        const char* state;  // then in the state
    };
    const Case CASES[] = {
        {"watch r:20\ng 100 40", "Watch r:20 written by the instruction at 0100: 00 -> 01",
         "PC=0101 "},
        {"watch IMR\ng 100 40", "Watch r:fb (IMR) written by the instruction at 0101: 00 -> 02",
         "PC=0104 "},
        {"watch imr w\ng 100 40", "Watch r:fb (IMR) written by the instruction at 0101: 00 -> 02",
         "PC=0104 "},
        {"watch m:300\ng 100 40", "Watch m:0300 written by the instruction at 0104: 00 -> 01",
         "PC=0106 "},
        {"watch d:400\ng 100 40", "Watch d:0400 written by the instruction at 0106: 00 -> 01",
         "PC=0108 "},
        // Data memory split: the other space's byte at the address is not written.
        {"watch m:400\ng 100 40", "Stopped after 64 instructions", "PC="},
        {"watch d:300\ng 100 40", "Stopped after 64 instructions", "PC="},
        // A write of the value the byte held stops as well; the second pass writes 02 again.
        {"watch IMR\ng 100 40\ng", "Watch r:fb (IMR) written by the instruction at 0101: 02 -> 02",
         "PC=0104 "},
        // The first of several watches an instruction meets, then the next ones in turn.
        {"watch d:400\nwatch r:20\ng 100 40\ng",
         "Watch d:0400 written by the instruction at 0106: 00 -> 01", "PC=0108 "},
        {"watch r:20\nunwatch r:20\ng 100 40", "Stopped after 64 instructions", "PC="},
        {"watch r:20\nwatch IMR\nunwatch\ng 100 40", "Stopped after 64 instructions", "PC="},
        // t stops its trace at the watch.
        {"watch m:300\nrs pc 100\nt 10",
         "Watch m:0300 written by the instruction at 0104: 00 -> 01", ""},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.commands);
        const std::string output = writing_session(c.commands);
        const std::size_t at = output.find("\n" + std::string(c.stop) + "\n");
        ASSERT_NE(at, std::string::npos) << output;
        EXPECT_NE(output.find(c.state, at), std::string::npos) << output;
    }
}

TEST(SimulatorWatches, ListedWithTheBreakpointsAndRefusedWhenMalformed) {
    struct Case {
        const char* commands;
        const char* shown;
    };
    const Case CASES[] = {
        {"watch r:20\nwatch P2\nwatch m:300\nwatch d:400\nbl",
         "No breakpoints\nWatches (writes): r:20 r:02 (P2) m:0300 d:0400\n"},
        {"watch r:20\nwatch r:20\nb 100\nbl", "Breakpoints: 0100\nWatches (writes): r:20\n"},
        {"watch r:20\nunwatch r:20\nbl", "No breakpoints\n"},
        {"unwatch r:20", "No watch at r:20\n"},
        {"watch nothere",
         "Watch address 'nothere' is none of: a control register by name, r:NN, m:NNNN, d:NNNN\n"},
        {"watch r:100", "Watch address 'r:100' is none of"},
        {"watch x:10", "Watch address 'x:10' is none of"},
        // Reads and both were refused ("Only writes are watched"); now each access has its line,
        // and setting a byte again replaces its access.
        {"watch r:20 r\nbl", "No breakpoints\nWatches (reads): r:20\n"},
        {"watch r:20 rw\nbl", "No breakpoints\nWatches (reads and writes): r:20\n"},
        {"watch m:300 rw\nwatch r:20 R\nwatch IMR\nwatch d:400 r\nbl",
         "No breakpoints\nWatches (writes): r:fb (IMR)\nWatches (reads): r:20 d:0400\n"
         "Watches (reads and writes): m:0300\n"},
        {"watch r:20 r\nwatch r:20 w\nbl", "No breakpoints\nWatches (writes): r:20\n"},
        {"watch r:20 rw\nunwatch r:20\nbl", "No breakpoints\n\nEnter Command:"},
        {"watch r:20 x\nbl", "Use watch <addr> (r|w|rw)\n\nEnter Command:\nNo breakpoints\n"},
        {"watch r:20 read\nbl",
         "Use watch <addr> (r|w|rw)\n\nEnter Command:\nNo breakpoints\n"},
        {"watch", "Missing required parameters\n"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.commands);
        const std::string output = writing_session(c.commands);
        EXPECT_NE(output.find("\n" + std::string(c.shown)), std::string::npos) << output;
    }
}

// A program of readers, each row's registers and bytes set (RP 20, so r0 is register 20):
// 0100 ld r0,r:30; 0102 add r0,r1; 0104 ld r3,@r2 (r2 = 40); 0106 ldc r8,@rr4 (0300);
// 0108 lde r9,@rr6 (0400); 010a push r1; 010c pop r:31; 010e cp r0,#5; 0111 clr r0;
// 0113 ldc @rr4,r1; 0115 ldci @r2,@rr4; 0117 jp @rr4; 0119 ld r0,r:30(r1); 011c iret.
// At 0300 call 0400, at 0400 ret.
// r:30 = 07, r:33 = 44, r:40 = 09, r:7f = 33, m:0300 = d6, d:0400 = 22 (data memory split), SP 7f
// (internal: P01M bit 2, set by reset).
std::string reading_session(const std::string& commands) {
    return z8dis_test::run_session(
        "a 100\n08 30 02 01 e3 32 c2 84 82 96 70 e1 50 31 a6 e0 05 b0 e0 d2 14 c3 24 30 e4 c7 01 30 bf"
        "\n.\n"
        "a 300\nd6 04 00\n.\na 400\naf\n.\nmem data split\nad 400\n22\n.\n"
        "ar 30\n07\n.\nar 33\n44\n.\nar 40\n09\n.\nar 7f\n33\n.\nrs rp 20\nrs r0 5\nrs r1 3\nrs r2 40\n"
        "rs r4 3\nrs r5 0\nrs r6 4\nrs r7 0\nrs sp 7f\n" +
        commands + "\nx\n");
}

// Mended: an instruction that hit two watches told one, and the other hit was lost; a watch
// stop at a breakpoint did not count its arrival, which the next run passes over; a handler's
// first instruction was named by the instruction the interrupt came after.
TEST(SimulatorWatches, EveryHitIsToldAtTheInstructionThatMadeIt) {
    const std::string both = reading_session("watch r:20 r\nwatch r:21 r\ng 102 1");
    EXPECT_NE(both.find("\nWatch r:20 read by the instruction at 0102: 05\n"
                        "Watch r:21 read by the instruction at 0102: 03\nPC=0104 "),
              std::string::npos)
        << both;
    const std::string arrival = reading_session("watch r:30 r\nb 102 2\ng 100 1\nbl");
    EXPECT_NE(arrival.find("\nWatch r:30 read by the instruction at 0100: 07\nPC=0102 "),
              std::string::npos)
        << arrival;
    EXPECT_NE(arrival.find("0102 [stops at hit 2, hits 1]"), std::string::npos) << arrival;
    const std::string stops = reading_session("watch r:30 r\nb 102\ng 100 1");
    EXPECT_NE(stops.find("\nWatch r:30 read by the instruction at 0100: 07\n"
                         "Breakpoint at 0102\nPC=0102 "),
              std::string::npos)
        << stops;
    // IRQ0's handler at 0100 reads r:30 first; the interrupt comes at the loop at 0201.
    const std::string handler = z8dis_test::run_session(
        "a 0\n01 00\n.\na 100\n08 30 bf\n.\na 200\n9f 8b fe\n.\nrs P01M 04\nrs SP 80\n"
        "rs IMR 81\nrs PC 200\nt\nwatch r:30 r\nirq 0\ng\nx\n");
    EXPECT_NE(handler.find("\nWatch r:30 read by the instruction at 0100: 00\nPC=0102 "),
              std::string::npos)
        << handler;
}

TEST(SimulatorWatches, ReadWatchesStopAfterTheInstructionThatReadTheByte) {
    struct Case {
        const char* commands;
        const char* stop;   // the stop line
        const char* state;  // then in the state
    };
    const Case CASES[] = {
        // The bytes an instruction names: a source, both operands of ADD, the destination of
        // CP, a pointer and the register it points to, the pair of LDC, LDE and JP @rr.
        {"watch r:30 r\ng 100 1", "Watch r:30 read by the instruction at 0100: 07", "PC=0102 "},
        {"watch r:20 r\ng 102 1", "Watch r:20 read by the instruction at 0102: 05", "PC=0104 "},
        {"watch r:21 r\ng 102 1", "Watch r:21 read by the instruction at 0102: 03", "PC=0104 "},
        {"watch r:22 r\ng 104 1", "Watch r:22 read by the instruction at 0104: 40", "PC=0106 "},
        {"watch r:40 r\ng 104 1", "Watch r:40 read by the instruction at 0104: 09", "PC=0106 "},
        {"watch r:25 r\ng 106 1", "Watch r:25 read by the instruction at 0106: 00", "PC=0108 "},
        {"watch r:20 r\ng 10e 1", "Watch r:20 read by the instruction at 010e: 05", "PC=0111 "},
        {"watch r:24 r\ng 117 1", "Watch r:24 read by the instruction at 0117: 03", "PC=0300 "},
        // Indexed: the index register and the register it reaches from the base.
        {"watch r:21 r\ng 119 1", "Watch r:21 read by the instruction at 0119: 03", "PC=011c "},
        {"watch r:33 r\ng 119 1", "Watch r:33 read by the instruction at 0119: 44", "PC=011c "},
        {"watch r:30 r\ng 119 1", "Stopped after 1 instructions", "PC=011c "},
        // Memory: LDC's program byte, LDE's data byte, LDCI's; the other space is not read.
        {"watch m:300 r\ng 106 1", "Watch m:0300 read by the instruction at 0106: d6", "PC=0108 "},
        {"watch d:400 r\ng 108 1", "Watch d:0400 read by the instruction at 0108: 22", "PC=010a "},
        {"watch m:300 r\ng 115 1", "Watch m:0300 read by the instruction at 0115: d6", "PC=0117 "},
        {"watch d:300 r\ng 106 1", "Stopped after 1 instructions", "PC=0108 "},
        {"watch m:400 r\ng 108 1", "Stopped after 1 instructions", "PC=010a "},
        // One space when data memory is program memory: LDE reads m:0400.
        {"mem data same\nwatch m:400 r\ng 108 1",
         "Watch m:0400 read by the instruction at 0108: af", "PC=010a "},
        // The stack: PUSH reads its source, POP the byte at SP (internal: the register file),
        // RET the bytes CALL pushed (external: data memory).
        {"watch r:21 r\ng 10a 1", "Watch r:21 read by the instruction at 010a: 03", "PC=010c "},
        {"watch r:7f r\ng 10c 1", "Watch r:7f read by the instruction at 010c: 33", "PC=010e "},
        {"rs sp 7d\nwatch r:7f r\ng 11c 1", "Watch r:7f read by the instruction at 011c: 33",
         "SP=0080 "},
        {"rs p01m 49\nrs sp 1000\nwatch d:ffe r\ng 300 2",
         "Watch d:0ffe read by the instruction at 0400: 03", "PC=0303 "},
        // Not reads: a destination written alone (LD, CLR), the fetch of the instruction's
        // bytes, the flags and RP an instruction reads without naming them.
        {"watch r:20 r\ng 100 1", "Stopped after 1 instructions", "PC=0102 "},
        {"watch r:20 r\ng 111 1", "Stopped after 1 instructions", "PC=0113 "},
        {"watch m:100 r\ng 100 1", "Stopped after 1 instructions", "PC=0102 "},
        {"watch m:101 r\ng 100 1", "Stopped after 1 instructions", "PC=0102 "},
        {"watch FLAGS r\nwatch RP r\ng 102 1", "Stopped after 1 instructions", "PC=0104 "},
        // rw: a read alone gives its value, a write the old and the new, both says both.
        {"watch r:20 rw\ng 102 1",
         "Watch r:20 read and written by the instruction at 0102: 05 -> 08", "PC=0104 "},
        {"watch r:21 rw\ng 102 1", "Watch r:21 read by the instruction at 0102: 03", "PC=0104 "},
        {"watch r:20 rw\ng 100 1", "Watch r:20 written by the instruction at 0100: 05 -> 07",
         "PC=0102 "},
        {"watch m:300 rw\ng 113 1", "Watch m:0300 written by the instruction at 0113: d6 -> 03",
         "PC=0115 "},
        // A write watch stays a write watch: ADD's read of r1 does not stop it.
        {"watch r:21\ng 102 1", "Stopped after 1 instructions", "PC=0104 "},
        // The run goes on to the next reader, and t stops its trace at one.
        {"watch r:20 r\ng 100 20\ng", "Watch r:20 read by the instruction at 010e: 0a",
         "PC=0111 "},
        {"watch r:24 r\nrs pc 104\nt 5", "Watch r:24 read by the instruction at 0106: 03", ""},
        {"watch r:30 r\nunwatch r:30\ng 100 1", "Stopped after 1 instructions", "PC=0102 "},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.commands);
        const std::string output = reading_session(c.commands);
        const std::size_t at = output.find("\n" + std::string(c.stop) + "\n");
        ASSERT_NE(at, std::string::npos) << output;
        EXPECT_NE(output.find(c.state, at), std::string::npos) << output;
    }
}

}  // namespace

namespace {

// echo.hex set up to the idle loop at 0031, its receive interrupt masked, and a call at 0400 to
// a routine that polls IRQ3 for a byte and stores it in register 30. The key reaches the routine
// only from live input that p reads while the call runs; without it the call runs to the cap.
std::string step_over_a_call_that_waits_for_a_key(const std::vector<std::string>& pieces) {
    std::istringstream in(
        "b 31\ng c\nrs imr 0\n"
        "a 300\n76\nfa\n08\n6b\nfb\n56\nfa\nf7\ne4\nf0\n30\naf\n.\n"
        "a 400\nd6\n03\n00\n.\n"
        "rs pc 400\np\nx\n");
    std::ostringstream out;
    z8dis::StreamLineSource source(in, out);
    ScriptedInput live(pieces);
    z8dis::run_monitor(source, out, {}, {std::string(Z8_SOURCE_DIR) + "/examples/echo.hex"}, &live,
                       1u << 22);
    return out.str();
}

}  // namespace

TEST(SimulatorLiveRun, StepOverACallReadsTheKeysTypedWhileItRuns) {
    // The first poll is g's; the key comes at p's, and the call returns with it stored.
    const std::string keyed = step_over_a_call_that_waits_for_a_key({"", "Z", ""});
    EXPECT_NE(keyed.find("0400  d6 03 00  call   $0300            30=5a "), std::string::npos)
        << keyed;
    EXPECT_EQ(keyed.find("PC=0300"), std::string::npos) << keyed;
    // No key typed: the call still waits when the cap ends it, as p did before with any keys.
    const std::string unkeyed = step_over_a_call_that_waits_for_a_key({"", ""});
    EXPECT_EQ(unkeyed.find("30=5a"), std::string::npos) << unkeyed;
    EXPECT_NE(unkeyed.find("\nPC=030"), std::string::npos) << unkeyed;
}

namespace {

// IRQ0's vector to an IRET at 0100; at 0200 EI and a jump to itself. Two interrupts are taken
// under the IPR given (empty: IPR as reset left it), each by irq 0 and a trace of two.
std::string two_interrupts_under(const std::string& ipr) {
    const std::string set_ipr = ipr.empty() ? "" : "rs IPR " + ipr + "\n";
    return z8dis_test::run_session("a 0\n01 00\n.\na 100\nbf\n.\na 200\n9f 8b fe\n.\nrs P01M 04\nrs SP 80\n" +
                                   set_ipr + "rs IMR 81\nrs PC 200\nt\nirq 0\nt 2\nirq 0\nt 2\nx\n");
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

// IPR bits 4, 3 and 0 at 000 or 111 are reserved: the first interrupt taken under them is told,
// with the order the simulator takes instead; the orders the chip defines are silent, and so is
// the 00 that reset leaves, which stands for the chip's undefined value and no program's choice.
TEST(SimulatorInterrupts, AReservedPriorityIsToldOnceWithWhatTheSimulatorDoes) {
    const struct {
        const char* ipr;
        const char* warning;  // nullptr: none
    } cases[] = {
        {"00",
         "Warning: an interrupt was taken with IPR=00, whose priority 000 (bits 4, 3, 0) "
         "is reserved; the simulator orders it as 001\n"},
        {"19",
         "Warning: an interrupt was taken with IPR=19, whose priority 111 (bits 4, 3, 0) "
         "is reserved; the simulator orders it as 110\n"},
        {"01", nullptr},
        {"3e", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ipr);
        const std::string output = two_interrupts_under(c.ipr);
        EXPECT_EQ(count_of(output, "IRQ0 taken"), 2u) << output;
        EXPECT_EQ(count_of(output, "Warning:"), c.warning == nullptr ? 0u : 1u) << output;
        if (c.warning != nullptr) {
            // Told by the trace that took the first interrupt, before the second is taken.
            const std::size_t first = output.find("IRQ0 taken");
            const std::size_t told = output.find(c.warning);
            ASSERT_NE(told, std::string::npos) << output;
            EXPECT_LT(first, told);
            EXPECT_LT(told, output.find("IRQ0 taken", first + 1));
        }
    }
}
