// The simulator core: instruction groups as tables of state before, bytes and state after
// (flags, result, cycles); interrupts, timers, serial port and the run loop's stop reasons.
#include "sim/cpu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace {

using z8dis::Change;
using z8dis::Cpu;
using z8dis::RunOptions;
using z8dis::StopReason;
using namespace z8dis;  // register and flag names

using Regs = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
using Bytes = std::vector<std::uint8_t>;
using Memory = std::vector<std::pair<std::uint16_t, std::uint8_t>>;

// The reset value is 4D, and 4D without the bit of value 04 is 49. With that bit clear the stack
// lies in data memory and uses all 16 bits of SP.
constexpr std::uint8_t P01M_EXTERNAL_STACK = 0x49;  // reset value with bit 2 clear

// A machine with its image, working registers at 10-1F, code loaded at 0100.
struct Sim {
    // FF is the opcode of nop, so a program that runs past its loaded bytes goes on harmlessly
    // instead of meeting an unassigned opcode.
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(Z8_MEMORY_SIZE, 0xFF);
    // The CPU works on this image through the pointer, which is why bytes stored after
    // construction are executed. The image must be declared first, since members are built in that
    // order, and must not be resized.
    Cpu cpu{image.data()};

    Sim() {
        // Selects the group 10-1F, so r1 in an instruction is register 11. A reset sets RP back to
        // 00, and a test that calls reset() and uses working registers has to write it again.
        cpu.write_register(REG_RP, 0x10);
        // Clear of the interrupt vectors at 0000-000B, the reset entry at 000C and the two bytes
        // unfreeze_irq() puts at 0040.
        cpu.set_pc(0x0100);
    }
    // Stores straight into the image without touching PC, cycles or registers. The address is 16
    // bits wide and would wrap from FFFF to 0000.
    void load(std::uint16_t at, const Bytes& bytes) {
        for (std::uint8_t b : bytes) image[at++] = b;
    }
    // Writes in list order, so for a register listed twice the last value stays.
    void set(const Regs& regs) {
        for (const auto& [a, v] : regs) cpu.write_register(a, v);
    }
    // Executes n instructions and returns STEPS unless something stops the run earlier. A pending
    // interrupt is entered as part of the step, which then also executes the handler's first
    // instruction.
    StopReason step(std::uint64_t n = 1) {
        RunOptions options;
        options.max_steps = n;
        // A jump to itself must count as an ordinary instruction here; run() below keeps the
        // default and ends on one when interrupts are off.
        options.stop_at_self_jump = false;
        return cpu.run(options);
    }
    // The step limit turns a program that never reaches its end into a wrong stop reason instead
    // of a test that hangs.
    StopReason run(std::uint64_t max_steps = 100000) {
        RunOptions options;
        options.max_steps = max_steps;
        return cpu.run(options);
    }
    // Programs that poll IRQ with interrupts off run EI and DI first: the register is frozen.
    void unfreeze_irq() {
        // PC is put back at the end, but the 12 cycles and 2 steps of EI and DI stay counted.
        // Tests that measure time after this call therefore work with differences from a start
        // value.
        const std::uint16_t pc = cpu.pc();
        load(0x0040, {0x9F, 0x8F});
        cpu.set_pc(0x0040);
        step(2);
        cpu.set_pc(pc);
    }
    // Reads all 256 addresses, control registers included; the absent ones at 80-EF read as FF.
    // The values are ints because hex2() takes an int.
    std::vector<int> register_file() {
        std::vector<int> file;
        // The counter is wider than a byte, since a byte would wrap from FF to 00 and never reach
        // 256.
        for (unsigned a = 0; a < 256; ++a)
            file.push_back(cpu.read_register(static_cast<std::uint8_t>(a)));
        return file;
    }
};

// Uses the low eight bits only: A5 gives "A5", and 1A5 would give the same.
std::string hex2(int v) {
    static const char* digits = "0123456789ABCDEF";
    return {digits[(v >> 4) & 15], digits[v & 15]};
}

// The whole register file after the step: the listed registers hold their values, every other
// one is as it was.
void expect_register_file(Sim& sim, std::vector<int> before, const Regs& after) {
    // The copy taken before the step becomes the expected state. Entries are applied in order, so
    // one added at the end of the list replaces an earlier one for the same register.
    for (const auto& [a, v] : after) before[a] = v;
    const std::vector<int> now = sim.register_file();
    // Compared as hex text so that a failure shows register values in the notation of the tables.
    for (unsigned a = 0; a < 256; ++a)
        EXPECT_EQ(hex2(now[a]), hex2(before[a])) << "register " << hex2(static_cast<int>(a));
}

// One instruction with its effect. The tables hold no jumps, because run_cases() expects PC right
// behind the bytes.
struct InstructionCase {
    const char* what;
    // The complete instruction, opcode first. Its length also gives the expected PC: three bytes
    // at 0100 must leave 0103.
    Bytes bytes;
    Regs before;
    // FLAGS counts as one of these registers. From the top its bits are C 80, Z 40, S 20, V 10, D
    // 08 and H 04, with F1 at 01. So 35 means S, V, H and F1, and AC means C, S, D and H. A case
    // without a FLAGS entry claims that the flags did not change.
    Regs after;  // every register not listed keeps its value
    unsigned cycles;
};

void run_cases(const std::vector<InstructionCase>& cases) {
    for (const InstructionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each case, so nothing carries over and the cycle and step counters
        // start at zero, as the absolute comparisons below need.
        Sim sim;
        sim.set(c.before);
        sim.load(0x0100, c.bytes);
        // Taken after the setup and before the step, so that only the instruction's own changes
        // can differ from it.
        const std::vector<int> before = sim.register_file();
        EXPECT_EQ(sim.step(), StopReason::STEPS);
        EXPECT_EQ(sim.cpu.cycles(), c.cycles);
        EXPECT_EQ(sim.cpu.steps(), 1u);
        EXPECT_EQ(sim.cpu.pc(), 0x0100 + c.bytes.size());
        expect_register_file(sim, before, c.after);
    }
}

// r1 is register 11, r2 12 and so on; FC is FLAGS.
TEST(CpuInstructions, ArithmeticAndLogic) {
    // Two-nibble operands name the destination first: 02 12 is add r1,r2. The three-byte register
    // forms name the source first: 24 12 11 subtracts register 12 from register 11. With an
    // immediate the destination comes first again. As a worked case, 7F + 01 is 80, a sign change
    // from two positive numbers and a carry out of bit 3, giving S, V and H; D is cleared and F1
    // stays, so 09 becomes 35.
    run_cases({
        {"add r,r: S V H set, D cleared, F1 kept",
         {0x02, 0x12},
         {{0x11, 0x7F}, {0x12, 0x01}, {REG_FLAGS, 0x09}},
         {{0x11, 0x80}, {REG_FLAGS, 0x35}},
         6},
        {"add r,r: carry out to zero",
         {0x02, 0x12},
         {{0x11, 0xFF}, {0x12, 0x01}},
         {{0x11, 0x00}, {REG_FLAGS, 0xC4}},
         6},
        {"add R,#IM through a working-register escape",
         {0x06, 0xE1, 0x01},
         {{0x11, 0x01}},
         {{0x11, 0x02}},
         10},
        {"add @R,#IM: half carry",
         {0x07, 0x20, 0x08},
         {{0x20, 0x30}, {0x30, 0x08}},
         {{0x30, 0x10}, {REG_FLAGS, 0x04}},
         10},
        {"adc r,@r adds the carry",
         {0x13, 0x12},
         {{0x11, 0x0F}, {0x12, 0x30}, {0x30, 0x00}, {REG_FLAGS, 0x80}},
         {{0x11, 0x10}, {REG_FLAGS, 0x04}},
         6},
        {"adc R,R: two negatives overflow",
         {0x14, 0x20, 0x21},
         {{0x20, 0x80}, {0x21, 0x80}, {REG_FLAGS, 0x80}},
         {{0x21, 0x01}, {REG_FLAGS, 0x90}},
         10},
        {"sub r,r: borrow out of bits 7 and 3, D set",
         {0x22, 0x12},
         {{0x11, 0x00}, {0x12, 0x01}},
         {{0x11, 0xFF}, {REG_FLAGS, 0xAC}},
         6},
        {"sub r,@r: no borrow",
         {0x23, 0x12},
         {{0x11, 0x50}, {0x12, 0x30}, {0x30, 0x20}},
         {{0x11, 0x30}, {REG_FLAGS, 0x08}},
         6},
        {"sub R,R: signed overflow",
         {0x24, 0x12, 0x11},
         {{0x11, 0x80}, {0x12, 0x01}},
         {{0x11, 0x7F}, {REG_FLAGS, 0x1C}},
         10},
        {"sub R,@R: half borrow only",
         {0x25, 0x20, 0x21},
         {{0x20, 0x30}, {0x30, 0x01}, {0x21, 0x10}},
         {{0x21, 0x0F}, {REG_FLAGS, 0x0C}},
         10},
        {"sbc R,@R: borrow in to zero",
         {0x35, 0x20, 0x11},
         {{0x11, 0x10}, {0x20, 0x30}, {0x30, 0x0F}, {REG_FLAGS, 0x80}},
         {{0x11, 0x00}, {REG_FLAGS, 0x4C}},
         10},
        {"sbc R,#IM: borrow in passes through",
         {0x36, 0x11, 0x00},
         {{0x11, 0x00}, {REG_FLAGS, 0x80}},
         {{0x11, 0xFF}, {REG_FLAGS, 0xAC}},
         10},
        {"sbc @R,#IM without carry",
         {0x37, 0x20, 0x01},
         {{0x20, 0x30}, {0x30, 0x05}},
         {{0x30, 0x04}, {REG_FLAGS, 0x08}},
         10},
        {"sbc r,r: 80 - 00 - 1 overflows",
         {0x32, 0x12},
         {{0x11, 0x80}, {0x12, 0x00}, {REG_FLAGS, 0x80}},
         {{0x11, 0x7F}, {REG_FLAGS, 0x1C}},
         6},
        {"cp r,r: C S, D and H kept, nothing stored",
         {0xA2, 0x12},
         {{0x11, 0x05}, {0x12, 0x06}, {REG_FLAGS, 0x0C}},
         {{REG_FLAGS, 0xAC}},
         6},
        {"cp R,#IM: equal",
         {0xA6, 0x11, 0x42},
         {{0x11, 0x42}, {REG_FLAGS, 0x80}},
         {{REG_FLAGS, 0x40}},
         10},
        {"cp @R,#IM: signed overflow",
         {0xA7, 0x20, 0x01},
         {{0x20, 0x30}, {0x30, 0x80}},
         {{REG_FLAGS, 0x10}},
         10},
        {"or r,r: V cleared, C kept",
         {0x42, 0x12},
         {{0x11, 0x80}, {0x12, 0x01}, {REG_FLAGS, 0x90}},
         {{0x11, 0x81}, {REG_FLAGS, 0xA0}},
         6},
        {"or R,@R",
         {0x45, 0x20, 0x21},
         {{0x20, 0x30}, {0x30, 0x0F}, {0x21, 0x30}},
         {{0x21, 0x3F}},
         10},
        {"and R,#IM to zero",
         {0x56, 0x11, 0x0F},
         {{0x11, 0xF0}},
         {{0x11, 0x00}, {REG_FLAGS, 0x40}},
         10},
        {"and r,@r", {0x53, 0x12}, {{0x11, 0xF3}, {0x12, 0x30}, {0x30, 0x3C}}, {{0x11, 0x30}}, 6},
        {"tcm r,r: zero when every mask bit is set",
         {0x62, 0x12},
         {{0x11, 0xFF}, {0x12, 0x81}, {REG_FLAGS, 0x10}},
         {{REG_FLAGS, 0x40}},
         6},
        {"tcm R,#IM: a mask bit clear",
         {0x66, 0x11, 0x81},
         {{0x11, 0x01}},
         {{REG_FLAGS, 0x20}},
         10},
        {"tm R,#IM: nothing stored", {0x76, 0x11, 0x80}, {{0x11, 0x81}}, {{REG_FLAGS, 0x20}}, 10},
        {"tm r,r: zero", {0x72, 0x12}, {{0x11, 0xF0}, {0x12, 0x0F}}, {{REG_FLAGS, 0x40}}, 6},
        {"xor @R,#IM",
         {0xB7, 0x20, 0xFF},
         {{0x20, 0x30}, {0x30, 0x0F}},
         {{0x30, 0xF0}, {REG_FLAGS, 0x20}},
         10},
        {"xor R,R",
         {0xB4, 0x20, 0x21},
         {{0x20, 0x55}, {0x21, 0x55}},
         {{0x21, 0x00}, {REG_FLAGS, 0x40}},
         10},
        {"add to FLAGS: the stored result wins",
         {0x06, REG_FLAGS, 0x01},
         {},
         {{REG_FLAGS, 0x01}},
         10},
    });
}

// The even opcodes of a pair name the register itself and the odd ones a register that holds its
// address. The 16-bit incw and decw set their flags from the whole word: 00FF to 0100 leaves Z
// clear although the low byte is 00, and 7FFF to 8000 sets S and V.
TEST(CpuInstructions, OneOperand) {
    // In the rotates C takes the bit that falls out and V tells whether the sign changed: rr of 01
    // gives 80 with C, S and V, which is B0. An sra copies bit 7 instead, so 81 becomes C0, the
    // sign cannot change and V is clear.
    run_cases({
        {"dec R to zero, C kept",
         {0x00, 0x11},
         {{0x11, 0x01}, {REG_FLAGS, 0x80}},
         {{0x11, 0x00}, {REG_FLAGS, 0xC0}},
         6},
        {"dec @R: 80 overflows",
         {0x01, 0x20},
         {{0x20, 0x30}, {0x30, 0x80}},
         {{0x30, 0x7F}, {REG_FLAGS, 0x10}},
         6},
        {"inc R: 7F overflows", {0x20, 0xE1}, {{0x11, 0x7F}}, {{0x11, 0x80}, {REG_FLAGS, 0x30}}, 6},
        {"inc @R wraps to zero",
         {0x21, 0x20},
         {{0x20, 0x30}, {0x30, 0xFF}},
         {{0x30, 0x00}, {REG_FLAGS, 0x40}},
         6},
        {"inc r3, H kept", {0x3E}, {{0x13, 0x41}, {REG_FLAGS, 0x04}}, {{0x13, 0x42}}, 6},
        {"rl: C from bit 7, V on a sign change",
         {0x90, 0x11},
         {{0x11, 0x80}},
         {{0x11, 0x01}, {REG_FLAGS, 0x90}},
         6},
        {"rl @R", {0x91, 0x20}, {{0x20, 0x30}, {0x30, 0x40}}, {{0x30, 0x80}, {REG_FLAGS, 0x30}}, 6},
        {"rlc takes C in",
         {0x10, 0x11},
         {{0x11, 0x40}, {REG_FLAGS, 0x80}},
         {{0x11, 0x81}, {REG_FLAGS, 0x30}},
         6},
        {"rlc @R to zero",
         {0x11, 0x20},
         {{0x20, 0x30}, {0x30, 0x80}},
         {{0x30, 0x00}, {REG_FLAGS, 0xD0}},
         6},
        {"rr: bit 0 to C and bit 7",
         {0xE0, 0x11},
         {{0x11, 0x01}},
         {{0x11, 0x80}, {REG_FLAGS, 0xB0}},
         6},
        {"rr @R",
         {0xE1, 0x20},
         {{0x20, 0x30}, {0x30, 0x02}, {REG_FLAGS, 0x80}},
         {{0x30, 0x01}, {REG_FLAGS, 0x00}},
         6},
        {"rrc to zero", {0xC0, 0x11}, {{0x11, 0x01}}, {{0x11, 0x00}, {REG_FLAGS, 0xC0}}, 6},
        {"rrc @R takes C in",
         {0xC1, 0x20},
         {{0x20, 0x30}, {0x30, 0x00}, {REG_FLAGS, 0x80}},
         {{0x30, 0x80}, {REG_FLAGS, 0x30}},
         6},
        {"sra keeps the sign, clears V",
         {0xD0, 0x11},
         {{0x11, 0x81}, {REG_FLAGS, 0x10}},
         {{0x11, 0xC0}, {REG_FLAGS, 0xA0}},
         6},
        {"sra @R", {0xD1, 0x20}, {{0x20, 0x30}, {0x30, 0x02}}, {{0x30, 0x01}}, 6},
        {"com: V cleared, C kept",
         {0x60, 0x11},
         {{0x11, 0x0F}, {REG_FLAGS, 0x90}},
         {{0x11, 0xF0}, {REG_FLAGS, 0xA0}},
         6},
        {"com @R to zero",
         {0x61, 0x20},
         {{0x20, 0x30}, {0x30, 0xFF}},
         {{0x30, 0x00}, {REG_FLAGS, 0x40}},
         6},
        {"swap keeps C and V", {0xF0, 0x11}, {{0x11, 0x12}, {REG_FLAGS, 0x90}}, {{0x11, 0x21}}, 6},
        {"swap @R to zero",
         {0xF1, 0x20},
         {{0x20, 0x30}, {0x30, 0x00}, {REG_FLAGS, 0x20}},
         {{REG_FLAGS, 0x40}},
         6},
        {"clr keeps the flags", {0xB0, 0x11}, {{0x11, 0x55}, {REG_FLAGS, 0xFF}}, {{0x11, 0x00}}, 6},
        {"clr @R", {0xB1, 0x20}, {{0x20, 0x30}, {0x30, 0x55}}, {{0x30, 0x00}}, 6},
        {"da @R", {0x41, 0x20}, {{0x20, 0x30}, {0x30, 0x0A}}, {{0x30, 0x10}}, 8},
        {"incw: 7FFF overflows, C kept",
         {0xA0, 0x20},
         {{0x20, 0x7F}, {0x21, 0xFF}, {REG_FLAGS, 0x80}},
         {{0x20, 0x80}, {0x21, 0x00}, {REG_FLAGS, 0xB0}},
         10},
        {"incw rr2: FFFF to zero",
         {0xA0, 0xE2},
         {{0x12, 0xFF}, {0x13, 0xFF}},
         {{0x12, 0x00}, {0x13, 0x00}, {REG_FLAGS, 0x40}},
         10},
        {"incw carries into the high byte",
         {0xA0, 0x20},
         {{0x20, 0x00}, {0x21, 0xFF}},
         {{0x20, 0x01}, {0x21, 0x00}},
         10},
        {"incw @R", {0xA1, 0x30}, {{0x30, 0x20}, {0x20, 0x12}, {0x21, 0x34}}, {{0x21, 0x35}}, 10},
        {"incw of an odd pair uses n and n+1",
         {0xA0, 0x21},
         {{0x21, 0x00}, {0x22, 0xFF}},
         {{0x21, 0x01}, {0x22, 0x00}},
         10},
        {"incw rr15 reaches into the next group",
         {0xA0, 0xEF},
         {{0x1F, 0x00}, {0x20, 0xFF}},
         {{0x1F, 0x01}, {0x20, 0x00}},
         10},
        {"decw: 8000 overflows",
         {0x80, 0x20},
         {{0x20, 0x80}, {0x21, 0x00}},
         {{0x20, 0x7F}, {0x21, 0xFF}, {REG_FLAGS, 0x10}},
         10},
        {"decw 0001 to zero",
         {0x80, 0x20},
         {{0x20, 0x00}, {0x21, 0x01}},
         {{0x21, 0x00}, {REG_FLAGS, 0x40}},
         10},
        {"decw 0000 wraps",
         {0x80, 0x20},
         {{0x20, 0x00}, {0x21, 0x00}},
         {{0x20, 0xFF}, {0x21, 0xFF}, {REG_FLAGS, 0x20}},
         10},
        {"decw @R",
         {0x81, 0x30},
         {{0x30, 0x20}, {0x20, 0x01}, {0x21, 0x00}},
         {{0x20, 0x00}, {0x21, 0xFF}},
         10},
    });
}

// No load touches FLAGS unless FLAGS is its target, which the cases check by leaving it out of
// their results.
TEST(CpuInstructions, LoadsAndAddressing) {
    // An operand byte of E0-EF in the instruction means a working register: E5 is r5, register 15
    // here. The same value found in a pointer register is a plain address, so E1 there reads the
    // absent register and gives FF. The index base is an operand byte and is translated: E3 is 13,
    // plus 02 is 15. The indexed sum is cut to eight bits, so F8 + 10 reaches 08.
    run_cases({
        {"ld r,R", {0x18, 0x20}, {{0x20, 0x42}}, {{0x11, 0x42}}, 6},
        {"ld r,R through a working-register escape",
         {0x18, 0xE5},
         {{0x15, 0x42}},
         {{0x11, 0x42}},
         6},
        {"ld R,r", {0x19, 0x20}, {{0x11, 0x42}}, {{0x20, 0x42}}, 6},
        {"ld r,#IM", {0xFC, 0x42}, {}, {{0x1F, 0x42}}, 6},
        {"ld r,@r", {0xE3, 0x12}, {{0x12, 0x30}, {0x30, 0x42}}, {{0x11, 0x42}}, 6},
        {"ld r,@r: a pointer of E0-EF is an address, not a working register",
         {0xE3, 0x12},
         {{0x12, 0xE1}},
         {{0x11, 0xFF}},
         6},
        {"ld @r,r", {0xF3, 0x12}, {{0x11, 0x30}, {0x12, 0x42}}, {{0x30, 0x42}}, 6},
        {"ld R,R", {0xE4, 0x20, 0x21}, {{0x20, 0x42}}, {{0x21, 0x42}}, 10},
        {"ld R,@R", {0xE5, 0x20, 0x21}, {{0x20, 0x30}, {0x30, 0x42}}, {{0x21, 0x42}}, 10},
        {"ld R,#IM", {0xE6, 0x21, 0x42}, {}, {{0x21, 0x42}}, 10},
        {"ld @R,#IM", {0xE7, 0x21, 0x42}, {{0x21, 0x30}}, {{0x30, 0x42}}, 10},
        {"ld @R,R", {0xF5, 0x20, 0x21}, {{0x20, 0x42}, {0x21, 0x30}}, {{0x30, 0x42}}, 10},
        {"ld r,X(r)", {0xC7, 0x12, 0x30}, {{0x12, 0x05}, {0x35, 0x42}}, {{0x11, 0x42}}, 10},
        {"ld r,X(r) wraps modulo 256",
         {0xC7, 0x12, 0xF8},
         {{0x12, 0x10}, {0x08, 0x42}},
         {{0x11, 0x42}},
         10},
        {"ld r,X(r): a base of E0-EF is a working register",
         {0xC7, 0x12, 0xE3},
         {{0x12, 0x02}, {0x15, 0x42}},
         {{0x11, 0x42}},
         10},
        {"ld X(r),r", {0xD7, 0x12, 0x30}, {{0x11, 0x42}, {0x12, 0x05}}, {{0x35, 0x42}}, 10},
        {"80-EF absent: a read gives FF", {0x18, 0x90}, {}, {{0x11, 0xFF}}, 6},
        {"80-EF absent: a write is lost", {0xE6, 0x90, 0x42}, {}, {}, 10},
        {"srp keeps the whole byte", {0x31, 0x25}, {}, {{REG_RP, 0x25}}, 6},
        {"rcf", {0xCF}, {{REG_FLAGS, 0xFF}}, {{REG_FLAGS, 0x7F}}, 6},
        {"scf", {0xDF}, {}, {{REG_FLAGS, 0x80}}, 6},
        {"ccf", {0xEF}, {{REG_FLAGS, 0x85}}, {{REG_FLAGS, 0x05}}, 6},
        {"nop", {0xFF}, {{REG_FLAGS, 0x55}}, {}, 6},
        {"di", {0x8F}, {{REG_IMR, 0x81}}, {{REG_IMR, 0x01}}, 6},
        {"ei", {0x9F}, {{REG_IMR, 0x01}}, {{REG_IMR, 0x81}}, 6},
    });
}

TEST(CpuInstructions, WorkingRegistersFollowRp) {
    Sim sim;
    // In 1C the high nibble is the register number, so the same opcode reaches register 21 after
    // the srp and would have reached 11 before it.
    sim.load(0x0100, {0x31, 0x25, 0x1C, 0x42});  // srp #25; ld r1,#42
    sim.step(2);
    EXPECT_EQ(sim.cpu.read_register(0x21), 0x42);  // RP 25 selects group 20
    // The group selected by the constructor must be untouched, which shows that the new RP already
    // applies to the very next instruction.
    EXPECT_EQ(sim.cpu.read_register(0x11), 0x00);
}

TEST(CpuInstructions, ExtendedRegistersWhenEnabled) {
    Sim sim;
    // With the setting off, this program's write is lost and its read gives FF; the value that
    // arrives in r1 proves both directions.
    sim.cpu.set_extended_registers(true);
    sim.load(0x0100, {0xE6, 0x90, 0x42, 0x18, 0x90});  // ld 90,#42; ld r1,90
    sim.step(2);
    // Read through r1 so that the check covers the program's own read of register 90 and not just
    // its write.
    EXPECT_EQ(sim.cpu.read_register(0x11), 0x42);
}

// DA after ADD (D = 0) and SUB (D = 1): the manual's table, then outside it. V, D, H stay.
TEST(CpuInstructions, DecimalAdjust) {
    // DA sees only the byte and the flags the addition or subtraction left, so a case needs no
    // first operand pair. Example: 9B without flags has both digits too large, and 9B + 66 is 101,
    // stored as 01 with C set. After a subtraction, 66 with C and H becomes 66 - 66 = 00 and gains
    // Z.
    struct DaCase {
        std::uint8_t value, flags_before, result, flags_after;
    };
    const DaCase cases[] = {
        {0x45, 0x00, 0x45, 0x00},  // D=0 inside: nothing to correct
        {0x4B, 0x00, 0x51, 0x00},  // low digit above 9: +06
        {0x42, 0x04, 0x48, 0x04},  // H: +06
        {0xA5, 0x00, 0x05, 0x80},  // high digit above 9: +60, carry
        {0x9B, 0x00, 0x01, 0x80},  // both: +66
        {0xA2, 0x04, 0x08, 0x84},  // H and high above 9: +66
        {0x25, 0x80, 0x85, 0xA0},  // C: +60, C stays
        {0x2C, 0x80, 0x92, 0xA0},  // C and low above 9: +66
        {0x31, 0x84, 0x97, 0xA4},  // C and H: +66
        {0x00, 0x80, 0x60, 0x80},  // 99 + 01 came out 00 with carry
        {0x45, 0x08, 0x45, 0x08},  // D=1 inside: nothing
        {0x48, 0x0C, 0x42, 0x0C},  // H: -06 (FA)
        {0x75, 0x88, 0x15, 0x88},  // C: -60 (A0)
        {0x66, 0x8C, 0x00, 0xCC},  // C and H: -66 (9A), zero
        {0x48, 0x04, 0x4E, 0x04},  // outside, D=0: H with a low digit of 8
        {0xFF, 0x00, 0x65, 0x80},  // outside, D=0: +66 carries out
        {0x05, 0x0C, 0xFF, 0xAC},  // outside, D=1: -06 borrows
        {0xA0, 0x08, 0x40, 0x08},  // outside, D=1: above 99 without C: -60, no borrow
        {0x9A, 0x10, 0x00, 0xD0},  // V is left as it was
    };
    for (const DaCase& c : cases) {
        SCOPED_TRACE("da " + hex2(c.value) + " flags " + hex2(c.flags_before));
        Sim sim;
        // The flags are placed directly instead of being produced by an ADD or SUB, which also
        // allows combinations no valid BCD operation would leave.
        sim.set({{0x11, c.value}, {REG_FLAGS, c.flags_before}});
        // E1 is the escape for r1, that is register 11.
        sim.load(0x0100, {0x40, 0xE1});
        sim.step();
        EXPECT_EQ(hex2(sim.cpu.read_register(0x11)), hex2(c.result));
        EXPECT_EQ(hex2(sim.cpu.read_register(REG_FLAGS)), hex2(c.flags_after));
        EXPECT_EQ(sim.cpu.cycles(), 8u);
    }
}

// Every condition code taken and not taken, by JR and JP: PC and cycles.
TEST(CpuInstructions, ConditionCodes) {
    // The upper eight codes are the opposites of the lower eight: code n + 8 is taken exactly when
    // code n is not, as with 1 for lt and 9 for ge.
    struct ConditionCase {
        unsigned code;
        // Bits used here are C 80, Z 40, S 20 and V 10. Many cases set all the flags the condition
        // should ignore, so a test of the wrong bit shows.
        std::uint8_t flags;
        bool taken;
    };
    const ConditionCase cases[] = {
        {0x0, 0xF0, false}, {0x0, 0x00, false},                      // f
        {0x1, 0x20, true},  {0x1, 0x30, false},                      // lt: S xor V
        {0x2, 0x40, true},  {0x2, 0x10, true},  {0x2, 0x30, false},  // le: Z or (S xor V)
        {0x3, 0x80, true},  {0x3, 0x40, true},  {0x3, 0x30, false},  // ule: C or Z
        {0x4, 0x10, true},  {0x4, 0xE0, false},                      // ov
        {0x5, 0x20, true},  {0x5, 0xD0, false},                      // mi
        {0x6, 0x40, true},  {0x6, 0xB0, false},                      // z
        {0x7, 0x80, true},  {0x7, 0x70, false},                      // c
        {0x8, 0x00, true},  {0x8, 0xF0, true},                       // t
        {0x9, 0x30, true},  {0x9, 0x20, false},                      // ge
        {0xA, 0x30, true},  {0xA, 0x70, false}, {0xA, 0x10, false},  // gt
        {0xB, 0x00, true},  {0xB, 0x80, false}, {0xB, 0x40, false},  // ugt
        {0xC, 0xE0, true},  {0xC, 0x10, false},                      // nov
        {0xD, 0xD0, true},  {0xD, 0x20, false},                      // pl
        {0xE, 0xB0, true},  {0xE, 0x40, false},                      // nz
        {0xF, 0x70, true},  {0xF, 0x80, false},                      // nc
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE("condition " + hex2(static_cast<int>(c.code)) + " flags " + hex2(c.flags));
        // The condition is the high nibble of the opcode; the low nibble is B for JR and D for JP.
        // Code 6 gives 6B for jr z and 6D for jp z.
        const auto op = static_cast<std::uint8_t>(c.code << 4);
        Sim jr;
        jr.set({{REG_FLAGS, c.flags}});
        // The displacement is signed and counts from the address after the instruction: F0 is -16,
        // and 0102 - 10 in hex is 00F2.
        jr.load(0x0100, {static_cast<std::uint8_t>(op | 0x0B), 0xF0});  // to 00F2
        jr.step();
        EXPECT_EQ(jr.cpu.pc(), c.taken ? 0x00F2 : 0x0102);
        EXPECT_EQ(jr.cpu.cycles(), c.taken ? 12u : 10u);
        // A second machine, because the first one has already moved its PC and counted cycles.
        Sim jp;
        jp.set({{REG_FLAGS, c.flags}});
        // The target follows high byte first, so 12 34 jumps to 1234. When not taken, the jump
        // still passes over all three bytes.
        jp.load(0x0100, {static_cast<std::uint8_t>(op | 0x0D), 0x12, 0x34});
        jp.step();
        EXPECT_EQ(jp.cpu.pc(), c.taken ? 0x1234 : 0x0103);
        EXPECT_EQ(jp.cpu.cycles(), c.taken ? 12u : 10u);
        // Testing a condition must leave the flags as they were.
        EXPECT_EQ(jp.cpu.read_register(REG_FLAGS), c.flags);
    }
}

TEST(CpuInstructions, DjnzAndJpIndirect) {
    // Unlike InstructionCase this carries its own PC, since a taken jump does not end behind its
    // bytes.
    struct JumpCase {
        const char* what;
        Bytes bytes;
        Regs before, after;
        std::uint16_t pc;
        unsigned cycles;
    };
    // djnz decrements first and tests afterwards. A register of 01 therefore falls through with
    // 00, while 00 wraps to FF and jumps, which gives 256 passes. The displacement FE is -2 and
    // leads back to the instruction itself; 10 from 0102 leads to 0112.
    const JumpCase cases[] = {
        {"djnz taken", {0x5A, 0xFE}, {{0x15, 0x02}}, {{0x15, 0x01}}, 0x0100, 12},
        {"djnz not taken at zero", {0x5A, 0xFE}, {{0x15, 0x01}}, {{0x15, 0x00}}, 0x0102, 10},
        {"djnz from 00 counts 256", {0x0A, 0x10}, {{0x10, 0x00}}, {{0x10, 0xFF}}, 0x0112, 12},
        {"djnz keeps the flags",
         {0x0A, 0x10},
         {{0x10, 0x01}, {REG_FLAGS, 0x00}},
         {{0x10, 0x00}, {REG_FLAGS, 0x00}},
         0x0102,
         10},
        {"jp @RR", {0x30, 0x20}, {{0x20, 0x12}, {0x21, 0x34}}, {}, 0x1234, 8},
        {"jp @rr4", {0x30, 0xE4}, {{0x14, 0xAB}, {0x15, 0xCD}}, {}, 0xABCD, 8},
    };
    for (const JumpCase& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim;
        sim.set(c.before);
        sim.load(0x0100, c.bytes);
        const std::vector<int> before = sim.register_file();
        // One step only, so a djnz that jumps to itself is seen after a single pass.
        sim.step();
        EXPECT_EQ(sim.cpu.pc(), c.pc);
        EXPECT_EQ(sim.cpu.cycles(), c.cycles);
        expect_register_file(sim, before, c.after);
    }
}

// The stack, internal (P01M bit 2 set: SPL in the register file) and external (SPH:SPL in
// data memory), with memory split so that a write in the wrong space shows.
TEST(CpuInstructions, Stack) {
    // Both memories, the register file and the whole SP are compared after each case, so a byte
    // pushed to the wrong place is found wherever it lands.
    struct StackCase {
        const char* what;
        Bytes bytes;
        // Chooses P01M: the reset value leaves the stack in the register file, and
        // P01M_EXTERNAL_STACK moves it to data memory.
        bool internal;
        // All 16 bits, even for an internal stack, where only the low byte addresses the
        // registers: from 1270 a push stores at 6F and leaves SP at 126F with the high byte
        // unchanged.
        std::uint16_t sp_before;
        Regs before;
        Memory data_before;
        Regs after;
        Memory data_after;
        // SP is checked as the register pair SPH and SPL. An external pop from 1FFF has to carry
        // between them and give 2000.
        std::uint16_t sp_after, pc_after;
        unsigned cycles;
    };
    // A push decrements SP and then stores; a pop reads and then increments. For call at 0100 the
    // return address is 0103: 03 goes to 6F, 01 to 6E, and SP ends at 6E. iret reads FLAGS at 6D,
    // then the high and the low byte of PC. Of the instructions listed for both kinds of stack,
    // push R alone differs in time, with 10 cycles internal and 12 external.
    const StackCase cases[] = {
        {"push R, internal",
         {0x70, 0x20},
         true,
         0x1270,
         {{0x20, 0x42}},
         {},
         {{0x6F, 0x42}},
         {},
         0x126F,
         0x0102,
         10},
        {"push R, external",
         {0x70, 0x20},
         false,
         0x2000,
         {{0x20, 0x42}},
         {},
         {},
         {{0x1FFF, 0x42}},
         0x1FFF,
         0x0102,
         12},
        {"push @R, internal",
         {0x71, 0x20},
         true,
         0x0070,
         {{0x20, 0x30}, {0x30, 0x42}},
         {},
         {{0x6F, 0x42}},
         {},
         0x006F,
         0x0102,
         10},
        {"push @R, external",
         {0x71, 0x20},
         false,
         0x2000,
         {{0x20, 0x30}, {0x30, 0x42}},
         {},
         {},
         {{0x1FFF, 0x42}},
         0x1FFF,
         0x0102,
         10},
        {"pop R, internal",
         {0x50, 0x20},
         true,
         0x006F,
         {{0x6F, 0x42}},
         {},
         {{0x20, 0x42}},
         {},
         0x0070,
         0x0102,
         10},
        {"pop R, external",
         {0x50, 0x20},
         false,
         0x1FFF,
         {},
         {{0x1FFF, 0x42}},
         {{0x20, 0x42}},
         {},
         0x2000,
         0x0102,
         10},
        {"pop @R, internal",
         {0x51, 0x20},
         true,
         0x006F,
         {{0x6F, 0x42}, {0x20, 0x30}},
         {},
         {{0x30, 0x42}},
         {},
         0x0070,
         0x0102,
         10},
        {"pop, external, SPL carries into SPH",
         {0x50, 0x20},
         false,
         0x1FFF,
         {},
         {{0x1FFF, 0x07}},
         {{0x20, 0x07}},
         {},
         0x2000,
         0x0102,
         10},
        {"call DA, internal: low byte at SP-1, high at SP-2",
         {0xD6, 0x12, 0x34},
         true,
         0x0070,
         {},
         {},
         {{0x6F, 0x03}, {0x6E, 0x01}},
         {},
         0x006E,
         0x1234,
         20},
        {"call DA, external",
         {0xD6, 0x12, 0x34},
         false,
         0x2000,
         {},
         {},
         {},
         {{0x1FFF, 0x03}, {0x1FFE, 0x01}},
         0x1FFE,
         0x1234,
         20},
        {"call @RR, internal",
         {0xD4, 0x20},
         true,
         0x0070,
         {{0x20, 0xAB}, {0x21, 0xCD}},
         {},
         {{0x6F, 0x02}, {0x6E, 0x01}},
         {},
         0x006E,
         0xABCD,
         20},
        {"ret, internal",
         {0xAF},
         true,
         0x006E,
         {{0x6E, 0x12}, {0x6F, 0x34}},
         {},
         {},
         {},
         0x0070,
         0x1234,
         14},
        {"ret, external",
         {0xAF},
         false,
         0x1FFE,
         {},
         {{0x1FFE, 0x12}, {0x1FFF, 0x34}},
         {},
         {},
         0x2000,
         0x1234,
         14},
        {"iret: FLAGS, then PC; IMR bit 7 set",
         {0xBF},
         true,
         0x006D,
         {{0x6D, 0xC5}, {0x6E, 0x12}, {0x6F, 0x34}, {REG_IMR, 0x01}},
         {},
         {{REG_FLAGS, 0xC5}, {REG_IMR, 0x81}},
         {},
         0x0070,
         0x1234,
         16},
        {"iret, external",
         {0xBF},
         false,
         0x1FFD,
         {},
         {{0x1FFD, 0x45}, {0x1FFE, 0x12}, {0x1FFF, 0x34}},
         {{REG_FLAGS, 0x45}, {REG_IMR, 0x80}},
         {},
         0x2000,
         0x1234,
         16},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim;
        // Without the split, data memory would be the program image, and a push into the wrong one
        // of the two could not be told apart.
        sim.cpu.set_split_data_memory(true);
        if (!c.internal) sim.cpu.write_register(REG_P01M, P01M_EXTERNAL_STACK);
        sim.cpu.set_sp(c.sp_before);
        sim.set(c.before);
        // Stack contents for the external cases; those of the internal cases are part of the
        // register list.
        for (const auto& [a, v] : c.data_before) sim.cpu.data_memory()[a] = v;
        sim.load(0x0100, c.bytes);
        std::vector<int> before = sim.register_file();
        before[REG_SPH] = sim.cpu.sp() >> 8;
        Regs after = c.after;
        // Added to each case here so that the table need not repeat SP as two registers. For 126F
        // these entries are SPH 12 and SPL 6F.
        after.push_back({REG_SPH, static_cast<std::uint8_t>(c.sp_after >> 8)});
        after.push_back({REG_SPL, static_cast<std::uint8_t>(c.sp_after)});
        // A full copy of the data memory, patched with the expected writes, so that an extra write
        // at some other address also fails.
        std::vector<std::uint8_t> data(sim.cpu.data_memory(), sim.cpu.data_memory() + 0x10000);
        for (const auto& [a, v] : c.data_after) data[a] = v;
        // No stack instruction may change program memory, so the image is expected back exactly as
        // it was.
        const std::vector<std::uint8_t> program = sim.image;
        sim.step();
        EXPECT_EQ(sim.cpu.pc(), c.pc_after);
        EXPECT_EQ(sim.cpu.cycles(), c.cycles);
        expect_register_file(sim, before, after);
        // std::equal inside EXPECT_TRUE keeps a mismatch from printing 65536 bytes.
        EXPECT_TRUE(std::equal(data.begin(), data.end(), sim.cpu.data_memory()));
        EXPECT_EQ(sim.image, program);
    }
}

// LDC reads and writes program memory, LDE data memory (split here); the I forms step both
// pointers; an odd pair is (n, n+1).
TEST(CpuInstructions, ProgramAndDataMemory) {
    // The two memories get separate lists before and after, so each case states which of them is
    // read or written.
    struct MemoryCase {
        const char* what;
        Bytes bytes;
        Regs before;
        Memory program_before, data_before;
        Regs after;
        Memory program_after, data_after;
        unsigned cycles;
    };
    // The second byte has the same layout in both directions: the high nibble is the single
    // register, the low nibble the first of the address pair. So 12 means r1 and rr2, where
    // register 12 holds the high byte and 13 the low byte. In the first two cases the memories
    // hold 42 and 55 at the same address, and the value loaded tells which one was read. From 20FF
    // the stepping forms carry into the high byte and give 2100.
    const MemoryCase cases[] = {
        {"ldc r,@rr",
         {0xC2, 0x12},
         {{0x12, 0x20}, {0x13, 0x00}},
         {{0x2000, 0x42}},
         {{0x2000, 0x55}},
         {{0x11, 0x42}},
         {},
         {},
         12},
        {"lde r,@rr",
         {0x82, 0x12},
         {{0x12, 0x20}, {0x13, 0x00}},
         {{0x2000, 0x42}},
         {{0x2000, 0x55}},
         {{0x11, 0x55}},
         {},
         {},
         12},
        {"ldc @rr,r",
         {0xD2, 0x12},
         {{0x11, 0x42}, {0x12, 0x20}, {0x13, 0x00}},
         {},
         {},
         {},
         {{0x2000, 0x42}},
         {},
         12},
        {"lde @rr,r",
         {0x92, 0x12},
         {{0x11, 0x42}, {0x12, 0x20}, {0x13, 0x00}},
         {},
         {},
         {},
         {},
         {{0x2000, 0x42}},
         12},
        {"ldci @r,@rr steps both",
         {0xC3, 0x12},
         {{0x11, 0x30}, {0x12, 0x20}, {0x13, 0xFF}},
         {{0x20FF, 0x42}},
         {},
         {{0x30, 0x42}, {0x11, 0x31}, {0x12, 0x21}, {0x13, 0x00}},
         {},
         {},
         18},
        {"ldei @r,@rr",
         {0x83, 0x12},
         {{0x11, 0x30}, {0x12, 0x20}, {0x13, 0x00}},
         {},
         {{0x2000, 0x42}},
         {{0x30, 0x42}, {0x11, 0x31}, {0x13, 0x01}},
         {},
         {},
         18},
        {"ldci @rr,@r",
         {0xD3, 0x12},
         {{0x11, 0x30}, {0x30, 0x42}, {0x12, 0x20}, {0x13, 0x00}},
         {},
         {},
         {{0x11, 0x31}, {0x13, 0x01}},
         {{0x2000, 0x42}},
         {},
         18},
        {"ldei @rr,@r",
         {0x93, 0x12},
         {{0x11, 0x30}, {0x30, 0x42}, {0x12, 0x20}, {0x13, 0x00}},
         {},
         {},
         {{0x11, 0x31}, {0x13, 0x01}},
         {},
         {{0x2000, 0x42}},
         18},
        {"ldc r,@rr3: an odd pair is r3, r4",
         {0xC2, 0x13},
         {{0x13, 0x20}, {0x14, 0x01}},
         {{0x2001, 0x42}},
         {},
         {{0x11, 0x42}},
         {},
         {},
         12},
    };
    for (const MemoryCase& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim;
        // Must come before data_memory() is used below, since the split gives the CPU a separate
        // data space.
        sim.cpu.set_split_data_memory(true);
        sim.set(c.before);
        for (const auto& [a, v] : c.program_before) sim.image[a] = v;
        for (const auto& [a, v] : c.data_before) sim.cpu.data_memory()[a] = v;
        // Placed after the case's own bytes in program memory; the snapshots that follow then
        // include the instruction itself.
        sim.load(0x0100, c.bytes);
        const std::vector<int> before = sim.register_file();
        // Expected images are built from the state before the step plus the listed writes, and are
        // compared in full afterwards.
        std::vector<std::uint8_t> program = sim.image;
        std::vector<std::uint8_t> data(sim.cpu.data_memory(), sim.cpu.data_memory() + 0x10000);
        for (const auto& [a, v] : c.program_after) program[a] = v;
        for (const auto& [a, v] : c.data_after) data[a] = v;
        sim.step();
        EXPECT_EQ(sim.cpu.cycles(), c.cycles);
        expect_register_file(sim, before, c.after);
        EXPECT_EQ(sim.image, program);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), sim.cpu.data_memory()));
    }
}

// The same LDE that reaches separate memory in the split cases has to land in the program image on
// a machine left at its default.
TEST(CpuInstructions, DataMemoryIsProgramMemoryUnlessSplit) {
    Sim sim;
    sim.set({{0x11, 0x42}, {0x12, 0x20}, {0x13, 0x00}});
    sim.load(0x0100, {0x92, 0x12});  // lde @rr2,r1
    sim.step();
    EXPECT_EQ(sim.image[0x2000], 0x42);
    // Splitting does not copy: the 42 just written stays in the image and is not visible in the
    // new space.
    sim.cpu.set_split_data_memory(true);
    EXPECT_EQ(sim.cpu.data_memory()[0x2000], 0x00);  // a split space starts all 00
}

// Unassigned opcodes stop with PC on them and nothing executed; the CMOS ones exist on z86c.
TEST(CpuInstructions, UnassignedAndCmosOpcodes) {
    const std::uint8_t unassigned[] = {0x0F, 0x1F, 0x2F, 0x3F, 0x84, 0x85, 0x86, 0x87, 0x94,
                                       0x95, 0x96, 0x97, 0xC4, 0xC5, 0xC6, 0xD5, 0xE2, 0xF2,
                                       0xF4, 0xF6, 0xF7, 0x4F, 0x5F, 0x6F, 0x7F};
    int count = 0;
    for (unsigned op = 0; op < 256; ++op) {
        Sim sim;
        sim.load(0x0100, {static_cast<std::uint8_t>(op), 0x00, 0x00});
        const bool expected =
            std::find(std::begin(unassigned), std::end(unassigned), op) != std::end(unassigned);
        const StopReason why = sim.step();
        if (why == StopReason::UNASSIGNED) ++count;
        EXPECT_EQ(why == StopReason::UNASSIGNED, expected)
            << "opcode " << hex2(static_cast<int>(op));
        if (expected) {
            EXPECT_EQ(sim.cpu.pc(), 0x0100);
            EXPECT_EQ(sim.cpu.cycles(), 0u);
            EXPECT_EQ(sim.cpu.steps(), 0u);
        }
    }
    EXPECT_EQ(count, 25);

    struct CmosCase {
        std::uint8_t op;
        StopReason why;
    };
    for (const CmosCase& c : {CmosCase{0x4F, StopReason::STEPS}, CmosCase{0x5F, StopReason::STEPS},
                              CmosCase{0x6F, StopReason::STOP}, CmosCase{0x7F, StopReason::HALT}}) {
        SCOPED_TRACE(hex2(c.op));
        Sim sim;
        sim.cpu.set_cpu(isa::CpuId::Z86C);
        sim.load(0x0100, {c.op});
        EXPECT_EQ(sim.step(), c.why);
        EXPECT_EQ(sim.cpu.pc(), 0x0101);
        EXPECT_EQ(sim.cpu.cycles(), 6u);
    }
}

// Registers are changed and an instruction is executed first, so that the checks after the reset
// cannot pass on a machine that was merely new.
TEST(CpuMachine, Reset) {
    Sim sim;
    sim.set({{0x20, 0x42}, {REG_IMR, 0x8F}, {REG_PRE0, 0x11}, {REG_P01M, 0x00}});
    sim.load(0x0100, {0xFF});
    sim.step();
    sim.cpu.reset();
    // The first address after the six interrupt vectors, which take two bytes each from 0000 to
    // 000B.
    EXPECT_EQ(sim.cpu.pc(), 0x000C);
    EXPECT_EQ(sim.cpu.cycles(), 0u);
    EXPECT_EQ(sim.cpu.steps(), 0u);
    EXPECT_EQ(sim.cpu.read_register(0x20), 0x42);  // general registers kept
    // The control registers F0-FF get fixed values: P01M 4D, P2M FF and 00 for the others. That
    // includes IMR and PRE0, written above, and RP, which the constructor had set to 10.
    for (unsigned a = 0xF0; a <= 0xFF; ++a) {
        const int expected = a == REG_P01M ? 0x4D : a == REG_P2M ? 0xFF : 0x00;
        EXPECT_EQ(sim.cpu.read_register(static_cast<std::uint8_t>(a)), expected) << hex2(a);
    }
}

// Until the first EI the IRQ register latches nothing and ignores the program's writes.
TEST(CpuInterrupts, IrqFrozenUntilFirstEi) {
    // This test does not call unfreeze_irq(), because the frozen state is its subject.
    Sim sim;
    sim.load(0x0100, {0xE6, REG_IRQ, 0x04, 0x9F, 0x8F, 0xE6, REG_IRQ, 0x04});
    // Raised too early on purpose. The later reading of 04 and not 06 shows that this request was
    // dropped and not kept for after the EI.
    sim.cpu.raise_irq(1);
    sim.step();  // ld IRQ,#04
    EXPECT_EQ(sim.cpu.read_register(REG_IRQ), 0x00);
    sim.step(3);  // ei; di; ld IRQ,#04
    EXPECT_EQ(sim.cpu.read_register(REG_IRQ), 0x04);
    sim.cpu.raise_irq(1);
    // The same call now counts: request 1 is the bit of value 02, which joins the 04 written by
    // the program.
    EXPECT_EQ(sim.cpu.read_register(REG_IRQ), 0x06);
}

// All six requests pending, each handler an IRET: the order taken is the priority order.
TEST(CpuInterrupts, PriorityOrders) {
    // The six requests form three groups: A is 5 and 3, B is 2 and 0, C is 1 and 4. Bits 4, 3 and
    // 0 of IPR, read as one number, choose the order of the groups: 11 gives 101, that is C B A.
    // Bit 5 puts 3 before 5 within A, and with bits 1 and 2 both set B and C are reversed inside
    // too.
    struct PriorityCase {
        std::uint8_t ipr;
        std::vector<int> order;
    };
    const PriorityCase cases[] = {
        {0x01, {1, 4, 5, 3, 2, 0}},  // 001: C A B
        {0x08, {5, 3, 2, 0, 1, 4}},  // 010: A B C
        {0x09, {5, 3, 1, 4, 2, 0}},  // 011: A C B
        {0x10, {2, 0, 1, 4, 5, 3}},  // 100: B C A
        {0x11, {1, 4, 2, 0, 5, 3}},  // 101: C B A
        {0x18, {2, 0, 5, 3, 1, 4}},  // 110: B A C
        {0x00, {1, 4, 5, 3, 2, 0}},  // 000 acts as 001
        {0x19, {2, 0, 5, 3, 1, 4}},  // 111 acts as 110
        {0x27, {4, 1, 3, 5, 0, 2}},  // C A B, each group's second member first
        {0x28, {3, 5, 2, 0, 1, 4}},  // A B C, IRQ3 before IRQ5
    };
    for (const PriorityCase& c : cases) {
        SCOPED_TRACE("IPR " + hex2(c.ipr));
        Sim sim;
        sim.unfreeze_irq();
        for (int n = 0; n < 6; ++n) {
            // Vector n is stored at 2n, high byte first, and leads to 0200 + 10n in hex. For n = 3
            // that is 02 at 0006 and 30 at 0007, so the handler is at 0230.
            sim.image[2 * n] = 0x02;
            sim.image[2 * n + 1] = static_cast<std::uint8_t>(0x00 + 0x10 * n);
            sim.image[0x0200 + 0x10 * n] = 0xBF;  // iret
        }
        sim.load(0x0100, {0xFF});
        sim.cpu.set_sp(0x0070);
        // IRQ 3F makes all six requests pending, and IMR BF enables the six together with
        // interrupts as a whole in bit 7.
        sim.set({{REG_IPR, c.ipr}, {REG_IRQ, 0x3F}, {REG_IMR, 0xBF}});
        std::vector<Change> changes;
        sim.cpu.set_change_recorder(&changes);
        // Each step enters one handler and executes its iret, which sets IMR bit 7 again and so
        // lets the next request in. The nop at 0100 is not reached within six steps.
        sim.step(6);
        // An INTERRUPT entry carries the request number in its address, so the recorded changes
        // give the order directly.
        std::vector<int> order;
        for (const Change& change : changes)
            if (change.kind == Change::INTERRUPT) order.push_back(change.address);
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(sim.cpu.pc(), 0x0100);
        // Each request was cleared when it was taken, so none is left after six entries.
        EXPECT_EQ(sim.cpu.read_register(REG_IRQ), 0x00);
    }
}

// Two requests are pending and one is enabled, so the test also shows that IMR masks a request
// without clearing it.
TEST(CpuInterrupts, EntryPushesPcAndFlagsAndTakes24Cycles) {
    Sim sim;
    sim.unfreeze_irq();
    sim.image[0x0006] = 0x03;  // IRQ3 vector: 0345
    sim.image[0x0007] = 0x45;
    sim.load(0x0345, {0xFF});
    sim.load(0x0100, {0xFF});
    sim.cpu.set_sp(0x0070);
    // IMR 88 is bit 7 with the bit of request 3. IRQ 09 holds requests 0 and 3; request 0 is not
    // enabled and must still be pending at the end.
    sim.set({{REG_FLAGS, 0xA5}, {REG_IMR, 0x88}, {REG_IRQ, 0x09}});
    std::vector<Change> changes;
    sim.cpu.set_change_recorder(&changes);
    // Counted from here because unfreeze_irq() has already used cycles.
    const std::uint64_t start = sim.cpu.cycles();
    sim.step();
    EXPECT_EQ(sim.cpu.pc(), 0x0346);                // the handler's first instruction ran
    EXPECT_EQ(sim.cpu.cycles() - start, 24u + 6u);  // entry plus nop
    EXPECT_EQ(sim.cpu.read_register(0x6F), 0x00);   // PC low
    EXPECT_EQ(sim.cpu.read_register(0x6E), 0x01);   // PC high
    EXPECT_EQ(sim.cpu.read_register(0x6D), 0xA5);   // FLAGS at SP-3
    EXPECT_EQ(sim.cpu.sp(), 0x006D);
    EXPECT_EQ(sim.cpu.read_register(REG_IMR), 0x08);  // bit 7 cleared
    EXPECT_EQ(sim.cpu.read_register(REG_IRQ), 0x01);  // only the request taken is cleared
    // The entry's changes end with its INTERRUPT entry; the nop changed nothing after it.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().kind, Change::INTERRUPT);
    EXPECT_EQ(changes.back().address, 3);
    // The entry's value is the address read from the vector, not the PC after the step.
    EXPECT_EQ(changes.back().value, 0x0345);
}

// IRQ0's handler enables interrupts and raises IRQ1, which is taken inside it; both IRETs
// come back in order.
TEST(CpuInterrupts, NestedEntryAndIret) {
    Sim sim;
    sim.unfreeze_irq();
    sim.image[0x0000] = 0x02;  // IRQ0 -> 0200
    sim.image[0x0001] = 0x00;
    sim.image[0x0002] = 0x03;  // IRQ1 -> 0300
    sim.image[0x0003] = 0x00;
    sim.load(0x0100, {0x9F, 0xFF});                       // ei; nop
    sim.load(0x0200, {0x46, REG_IRQ, 0x02, 0x9F, 0xBF});  // or IRQ,#02; ei; iret
    sim.load(0x0300, {0xFF, 0xBF});                       // nop; iret
    sim.cpu.set_sp(0x0070);
    // Both requests are enabled but bit 7 is clear, so nothing is taken until the program's own
    // ei.
    sim.set({{REG_IMR, 0x03}, {REG_IRQ, 0x01}, {REG_FLAGS, 0x11}});
    // One PC per step. Step 2 enters at 0200 and executes the three-byte or, giving 0203. Step 4
    // enters at 0300 and executes the nop, giving 0301. The inner iret returns to 0204, the
    // address of the outer iret, and that one returns to 0101, where the nop has not run yet.
    std::vector<std::uint16_t> pcs;
    for (int i = 0; i < 6; ++i) {
        sim.step();
        pcs.push_back(sim.cpu.pc());
    }
    // ei; [IRQ0] or; ei; [IRQ1] nop; iret; iret
    EXPECT_EQ(pcs, (std::vector<std::uint16_t>{0x0101, 0x0203, 0x0204, 0x0301, 0x0204, 0x0101}));
    // Two entries took three bytes each and the two irets gave them back.
    EXPECT_EQ(sim.cpu.sp(), 0x0070);
    EXPECT_EQ(sim.cpu.read_register(REG_FLAGS), 0x11);
    // The 03 written at the start plus bit 7, which iret sets.
    EXPECT_EQ(sim.cpu.read_register(REG_IMR), 0x83);
}

// T0 loaded at cycle 12: prescaler 2, count 3, single pass. The prescaler ticks every 4
// cycles of the table, so T0 counts every 8 and then stays 00 with IRQ4 raised once.
TEST(CpuTimers, SinglePassCountsInTableCycles) {
    Sim sim;
    sim.cpu.reset();  // cycle 0; EI then DI at 000C free the IRQ register
    sim.load(0x000C, {0x9F, 0x8F, 0xE6, REG_TMR, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // Written after the reset, which clears PRE0. The prescaler's count is held from bit 2 up and
    // bit 0 selects modulo-N: 08 is a count of 2 with single pass, while the 05 used in other
    // tests is a count of 1 with modulo-N.
    sim.set({{REG_PRE0, 0x08}, {REG_T0, 0x03}});
    sim.step(2);  // ei; di: 12 cycles
    struct Sample {
        std::uint64_t cycles;
        int t0, irq;
    };
    // ld TMR at 12 (tick 3), then nops; counts at ticks 5, 7 and 9 (cycles 20, 28, 36).
    const Sample samples[] = {{22, 2, 0x00}, {28, 1, 0x00}, {34, 1, 0x00},
                              {40, 0, 0x10}, {46, 0, 0x10}, {52, 0, 0x10}};
    for (const Sample& s : samples) {
        sim.step();
        SCOPED_TRACE(s.cycles);
        EXPECT_EQ(sim.cpu.cycles(), s.cycles);
        EXPECT_EQ(sim.cpu.read_register(REG_T0), s.t0);
        EXPECT_EQ(sim.cpu.read_register(REG_IRQ), s.irq);
    }
}

// A T0 interrupt handler counting: modulo-N goes on, single pass ends after one; T1 counts
// only on the internal clock (PRE1 bit 1).
TEST(CpuTimers, ModuloAndSinglePassInterrupts) {
    // The handler adds one to r5 for each interrupt, and the run is cut off by cycles, so register
    // 15 tells how many ends of count were served.
    struct TimerCase {
        const char* what;
        // TMR 03 loads and starts T0, and 0C does the same for T1. The pre value goes to the
        // matching prescaler register: 05 and 07 repeat, 04 stops after one pass, and only 07 has
        // the internal clock bit for T1.
        std::uint8_t tmr, pre;
        // The 50th end of count falls at 36 + 50 * 400 = 20036. A limit 100 cycles later leaves
        // room for the entry, inc and iret, 46 cycles together; a limit 4 cycles earlier must
        // still give 49.
        std::uint64_t cycle_limit;
        int count;
    };
    // The timer is loaded at cycle 36 and ends its count every 100 * 4 cycles.
    const TimerCase cases[] = {
        {"T0 modulo-N", 0x03, 0x05, 36 + 50 * 400 + 100, 50},
        {"T0 modulo-N, not yet at the 50th", 0x03, 0x05, 36 + 50 * 400 - 4, 49},
        {"T0 single pass", 0x03, 0x04, 36 + 50 * 400 + 100, 1},
        {"T1 modulo-N, internal clock", 0x0C, 0x07, 36 + 50 * 400 + 100, 50},
        {"T1 on its external input", 0x0C, 0x05, 36 + 50 * 400 + 100, 0},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim;
        // Any of T1's two bits in TMR selects T1's prescaler and counter registers for the program
        // below.
        const bool t1 = c.tmr & 0x0C;
        sim.image[0x0008] = 0x02;  // IRQ4 and IRQ5 -> 0200: inc r5; iret
        sim.image[0x0009] = 0x00;
        sim.image[0x000A] = 0x02;
        sim.image[0x000B] = 0x00;
        sim.load(0x0200, {0x5E, 0xBF});
        // The loads take 10 cycles each and ei takes 6, so the load of TMR begins at cycle 36; the
        // numbers at the right are these start cycles. IMR 30 enables both timers' requests, and
        // bit 7 is added by the ei.
        sim.load(0x000C, {0xE6, static_cast<std::uint8_t>(t1 ? REG_PRE1 : REG_PRE0), c.pre,  // 0
                          0xE6, static_cast<std::uint8_t>(t1 ? REG_T1 : REG_T0), 100,        // 10
                          0xE6, REG_IMR, 0x30,                                               // 20
                          0x9F,                                                              // 30
                          0xE6, REG_TMR, c.tmr,                                              // 36
                          0x8B, 0xFE});                                                      // jr $
        // Moves PC to 000C, where the program was placed, and starts the cycle count at zero so
        // that the limits can be absolute.
        sim.cpu.reset();
        // The reset cleared RP, and with it at 00 the handler's r5 would be register 05.
        sim.cpu.write_register(REG_RP, 0x10);
        sim.cpu.set_sp(0x0070);
        RunOptions options;
        // The closing jr $ does not end the run, since interrupts are on, so this limit is what
        // stops it.
        options.cycle_limit = c.cycle_limit;
        EXPECT_EQ(sim.cpu.run(options), StopReason::CYCLE_LIMIT);
        EXPECT_EQ(sim.cpu.read_register(0x15), c.count);
    }
}

// With serial I/O on, a byte written to SIO goes out at once and IRQ4 comes 10 bits later,
// a bit being 16 ends of count of T0; a program polling IRQ4 sends one byte after the other.
TEST(CpuSerial, TransmitRaisesIrq4AfterTenBits) {
    Sim sim;
    std::vector<std::pair<char, std::uint64_t>> sent;
    // The callback notes each byte with the cycle count at that moment, from which the distance
    // between the two is taken.
    sim.cpu.set_serial_output([&](std::uint8_t b) {
        sent.push_back({static_cast<char>(b), sim.cpu.cycles()});
    });
    // The program polls IRQ with interrupts off, and without this the register would stay frozen
    // and the wait loop would never see its bit.
    sim.unfreeze_irq();
    // T0: prescaler 1, count 1, modulo: an end of count every 4 cycles, a byte in 640.
    sim.load(0x0100, {0xE6, REG_P3M, 0x40,    0xE6, REG_PRE0, 0x05,    0xE6, REG_T0,
                      0x01, 0xE6,    REG_TMR, 0x03, 0xE6,     REG_IRQ, 0x00,  // 010C: clear IRQ4
                      0xE6, REG_SIO, 'O',                                     // 010F
                      0x76, REG_IRQ, 0x10,                           // 0112: wait: tm IRQ,#10
                      0x6B, 0xFB,                                    //        jr z,wait
                      0xE6, REG_IRQ, 0x00,                           // 0117
                      0xE6, REG_SIO, 'K',     0x76, REG_IRQ,  0x10,  // 011D
                      0x6B, 0xFB,    0x8B,    0xFE});                // jr $
    EXPECT_EQ(sim.run(), StopReason::SELF_JUMP);
    // The lines below index both entries, so the test has to stop here if a byte is missing.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 'O');
    EXPECT_EQ(sent[1].first, 'K');
    const std::uint64_t gap = sent[1].second - sent[0].second;
    // One end of count every 4 cycles, 16 of them to a bit and 10 bits to a byte make 640. The
    // second byte cannot be written sooner, because the program waits for the request first.
    EXPECT_GE(gap, 640u);
    EXPECT_LT(gap, 640u + 60u);  // at most two passes of the wait loop and the two loads
}

// Input bytes arrive in SIO with IRQ3: the first a line delay after the run starts, the next
// a character time after the program read the previous one, or a line delay after a line end.
TEST(CpuSerial, ReceivePacing) {
    Sim sim;
    sim.cpu.set_line_delay_ms(1);  // 4000 cycles at 8 MHz
    sim.unfreeze_irq();
    // T0 as above: a character is 640 cycles. The program copies each byte to 40, 41, ...
    sim.load(0x0100, {0xE6,   REG_P3M, 0x40, 0xE6,    REG_PRE0, 0x05, 0xE6,
                      REG_T0, 0x01,    0xE6, REG_TMR, 0x03,     0x1C, 0x40,  // ld r1,#40
                      0x76,   REG_IRQ, 0x08,  // 010E: wait: tm IRQ,#08
                      0x6B,   0xFB,           //        jr z,wait
                      0xE6,   REG_IRQ, 0x00,  // clear IRQ3
                      0x08,   REG_SIO,        // ld r0,SIO
                      0xF3,   0x10,           // ld @r1,r0
                      0x1E,                   // inc r1
                      0x8B,   0xF1});         // jr wait
    sim.cpu.queue_serial_input("a\rb");
    // Restarted after the setup, so that the first line delay is measured from the start cycle
    // taken next and not from the cycles unfreeze_irq() used.
    sim.cpu.restart_input_pacing();
    const std::uint64_t start = sim.cpu.cycles();
    // The limit is an absolute cycle count, hence the added start. Each call goes on where the
    // previous one stopped.
    auto run_until = [&](std::uint64_t cycle) {
        RunOptions options;
        options.cycle_limit = start + cycle;
        return sim.cpu.run(options);
    };
    struct Moment {
        std::uint64_t cycle;
        int received;  // bytes stored by the program so far
    };
    // Checks come in pairs, shortly before and shortly after a byte is due, with a margin for the
    // polling loop. The byte after 'a' is due 640 cycles after the program read it, a little past
    // 4640, so 4600 still shows one byte and 4800 shows two.
    const Moment moments[] = {
        {3990, 0},  // just before the line delay
        {4100, 1},  // 'a' arrived at 4000 and was stored
        {4600, 1},  // a character time after it was read is not over
        {4800, 2},  // CR
        {8600, 2},  // a line delay after the CR was read is not over
        {8900, 3},  // 'b'
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.cycle);
        EXPECT_EQ(run_until(m.cycle), StopReason::CYCLE_LIMIT);
        EXPECT_EQ(sim.cpu.read_register(0x11), 0x40 + m.received);
    }
    EXPECT_EQ(sim.cpu.read_register(0x40), 'a');
    EXPECT_EQ(sim.cpu.read_register(0x41), '\r');
    EXPECT_EQ(sim.cpu.read_register(0x42), 'b');
    EXPECT_EQ(sim.cpu.serial_input_queued(), 0u);
}

TEST(CpuSerial, IdleStopsWhenInputIsUsedUpAndNothingIsSent) {
    Sim sim;
    sim.load(0x0100, {0xE6, REG_P3M, 0x40, 0x8B, 0xFE});  // serial on; jr $ (runs forever)
    // No line delay, so the wait before the stop is the idle time alone.
    sim.cpu.set_line_delay_ms(0);
    RunOptions options;
    options.idle_cycles = 4000;
    // With interrupts off the jump to itself would otherwise end the run at once as SELF_JUMP,
    // before any idle time had passed.
    options.stop_at_self_jump = false;
    EXPECT_EQ(sim.cpu.run(options), StopReason::IDLE);
    EXPECT_GE(sim.cpu.cycles(), 4000u);
    // The run stops at the first instruction boundary past the idle time, and the jump in the loop
    // takes 12 cycles.
    EXPECT_LT(sim.cpu.cycles(), 4000u + 12u);
}

// ---- the run loop

TEST(CpuRun, StopReasons) {
    // Each program runs from 0100 until something stops it; the reason, the final PC and the
    // number of instructions executed are all checked.
    struct RunCase {
        const char* what;
        Bytes program;  // at 0100
        std::vector<std::uint16_t> breakpoints;
        std::uint64_t max_steps;
        StopReason why;
        std::uint16_t pc;
        // Instructions completed. The one at a breakpoint and an unassigned opcode are not
        // counted, while the jump to itself is counted once.
        std::uint64_t steps;
    };
    // Worked example for djnz: the load is one step, three passes bring r1 from 03 to 00, and the
    // final jr $ is the fifth step, with PC left on it at 0104. With a breakpoint at the start,
    // the nop and the jump back to 0100 are executed, and the run stops on the second arrival
    // after 2 steps.
    const RunCase cases[] = {
        {"jr $ with interrupts off", {0xFF, 0x8B, 0xFE}, {}, 100, StopReason::SELF_JUMP, 0x0101, 2},
        {"jp $ with interrupts off", {0x8D, 0x01, 0x00}, {}, 100, StopReason::SELF_JUMP, 0x0100, 1},
        {"jr $ with interrupts on runs on",
         {0x9F, 0x8B, 0xFE},
         {},
         100,
         StopReason::STEPS,
         0x0101,
         100},
        {"djnz to itself is a loop, not an end",
         {0x1C, 0x03, 0x1A, 0xFE, 0x8B, 0xFE},
         {},
         100,
         StopReason::SELF_JUMP,
         0x0104,
         5},
        {"unassigned opcode", {0xFF, 0xFF, 0x0F}, {}, 100, StopReason::UNASSIGNED, 0x0102, 2},
        {"breakpoint, not executed",
         {0xFF, 0xFF, 0xFF, 0x8B, 0xFE},
         {0x0102},
         100,
         StopReason::BREAKPOINT,
         0x0102,
         2},
        {"a breakpoint at the start stops the second pass only",
         {0xFF, 0x8B, 0xFD},
         {0x0100},
         100,
         StopReason::BREAKPOINT,
         0x0100,
         2},
        {"breakpoints elsewhere",
         {0xFF, 0x8B, 0xFE},
         {0x0200, 0x0300},
         100,
         StopReason::SELF_JUMP,
         0x0101,
         2},
        {"N instructions", {0xFF, 0xFF, 0xFF, 0xFF}, {}, 3, StopReason::STEPS, 0x0103, 3},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim;
        sim.load(0x0100, c.program);
        // Set before the run even when one equals the starting PC; the run has to execute that
        // first instruction instead of stopping on the spot.
        for (std::uint16_t b : c.breakpoints) sim.cpu.set_breakpoint(b);
        EXPECT_EQ(sim.run(c.max_steps), c.why);
        EXPECT_EQ(sim.cpu.pc(), c.pc);
        EXPECT_EQ(sim.cpu.steps(), c.steps);
    }
}

TEST(CpuRun, BreakpointList) {
    Sim sim;
    sim.cpu.set_breakpoint(0x0300);
    sim.cpu.set_breakpoint(0x0100);
    sim.cpu.set_breakpoint(0x0300);
    // The list comes back in address order and holds 0300 once, although it was set twice and
    // first.
    EXPECT_EQ(sim.cpu.breakpoints(), (std::vector<std::uint16_t>{0x0100, 0x0300}));
    sim.cpu.clear_breakpoint(0x0100);
    EXPECT_EQ(sim.cpu.breakpoints(), (std::vector<std::uint16_t>{0x0300}));
    sim.cpu.clear_breakpoints();
    EXPECT_TRUE(sim.cpu.breakpoints().empty());
}

TEST(CpuRun, ExternalStopFlag) {
    Sim sim;
    sim.load(0x0100, {0x9F, 0x8B, 0xFE});  // ei; jr $: never ends by itself
    // Already set when the run begins, so the test needs no second thread. It is atomic because it
    // is meant to be changed while a run is going on.
    std::atomic<bool> stop{true};
    RunOptions options;
    // The program loops for ever with interrupts on, and no step or cycle limit is given, so the
    // flag has to end this run.
    options.stop_flag = &stop;
    EXPECT_EQ(sim.cpu.run(options), StopReason::EXTERNAL);
}

TEST(CpuRun, StepOverRunsACallUntilItReturns) {
    Sim sim;
    // The call stores its return address on the internal stack, and the ret inside the subroutine
    // brings it back.
    sim.cpu.set_sp(0x0070);
    sim.load(0x0100, {0xD6, 0x02, 0x00, 0xFF});  // call 0200; nop
    sim.load(0x0200, {0xFF, 0xFF, 0xAF});        // nop; nop; ret
    RunOptions options;
    EXPECT_EQ(sim.cpu.step_over(options), StopReason::RETURNED);
    EXPECT_EQ(sim.cpu.pc(), 0x0103);
    // The call, two nops and the ret: instructions inside the subroutine count like others.
    EXPECT_EQ(sim.cpu.steps(), 4u);
    EXPECT_EQ(sim.cpu.step_over(options), StopReason::STEPS);  // not a call: one instruction
    EXPECT_EQ(sim.cpu.pc(), 0x0104);
}

// A HALT that T0's end of count will end is no stop: the run waits for the request, serves it
// and goes on (it used to stop with HALT there, and only the next run took the interrupt).
TEST(CpuRun, HaltWaitsForAnInterrupt) {
    Sim sim;
    sim.cpu.set_cpu(isa::CpuId::Z86C);
    sim.unfreeze_irq();
    sim.cpu.set_sp(0x0070);
    sim.image[0x0008] = 0x02;
    sim.image[0x0009] = 0x00;
    sim.load(0x0200, {0x8B, 0xFE});  // the handler: jr $ (interrupts off inside it)
    sim.load(0x0100, {0xE6, REG_PRE0, 0x05, 0xE6, REG_T0, 100, 0xE6, REG_IMR, 0x90, 0xE6, REG_TMR,
                      0x03, 0x7F, 0xFF});  // ... ei via IMR; halt; nop
    EXPECT_EQ(sim.run(), StopReason::SELF_JUMP);  // woken by T0, into the handler
    EXPECT_EQ(sim.cpu.pc(), 0x0200);
    EXPECT_FALSE(sim.cpu.halted());
    EXPECT_EQ(sim.cpu.read_register(0x6F), 0x0D);  // the interrupt returns after the HALT
    EXPECT_GE(sim.cpu.cycles(), 36u + 400u);
}

TEST(CpuRun, HaltWithNothingToWakeItStaysHalted) {
    Sim sim;
    sim.cpu.set_cpu(isa::CpuId::Z86C);
    sim.load(0x0100, {0x7F});
    EXPECT_EQ(sim.run(), StopReason::HALT);
    EXPECT_EQ(sim.run(), StopReason::HALT);
    EXPECT_EQ(sim.cpu.pc(), 0x0101);
}

// Halted with interrupts on, the CPU wakes only on a request IMR enables and an event can
// still raise: T1 running while IMR holds only bit 7 (found by the fuzzer, where the run let
// time pass from one end of count to the next for ever) is a HALT that stays.
TEST(CpuRun, HaltWakesOnlyOnAnEnabledSourceThatCanFire) {
    const struct {
        const char* what;
        std::uint8_t imr;
        StopReason first_run, second_run;
    } cases[] = {
        {"T1 running, its request masked", 0x80, StopReason::HALT, StopReason::HALT},
        {"T1 running, only serial input enabled and none queued", 0x88, StopReason::HALT,
         StopReason::HALT},
        // Woken in the first run; the second goes on from the handler's jr $.
        {"T1 running and enabled", 0xA0, StopReason::SELF_JUMP, StopReason::SELF_JUMP},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        Sim sim;
        sim.cpu.set_cpu(isa::CpuId::Z86C);
        sim.unfreeze_irq();
        sim.cpu.set_sp(0x0070);
        sim.image[0x000A] = 0x02;  // IRQ5's vector: the handler, jr $
        sim.image[0x000B] = 0x00;
        sim.load(0x0200, {0x8B, 0xFE});
        sim.load(0x0100,
                 {0xE6, REG_PRE1, 0x07, 0xE6, REG_T1, 10, 0xE6, REG_IMR, test.imr, 0xE6, REG_TMR,
                  0x0C, 0x7F});  // PRE1: internal clock; T1 = 10; IMR; TMR: T1 on; halt
        EXPECT_EQ(sim.run(), test.first_run);
        EXPECT_EQ(sim.run(), test.second_run);
    }
}

// The recorder lists what one instruction wrote, and the comparison goes entry by entry, so the
// order is part of what is tested.
TEST(CpuRun, ChangesOfAStep) {
    struct ChangeCase {
        const char* what;
        Bytes bytes;
        Regs before;
        std::vector<Change> changes;
    };
    // FLAGS, SP and memory come before the plain registers, and those in rising address order. An
    // entry records a write, not a difference: 01 + 01 leaves FLAGS at the 00 it had and still
    // lists it. The ldei case reports DATA although this machine's memory is not split, so the
    // kind follows the instruction. PC is not listed.
    const ChangeCase cases[] = {
        {"add: register and FLAGS",
         {0x02, 0x12},
         {{0x11, 0x01}, {0x12, 0x01}},
         {{Change::FLAGS, 0, 0x00}, {Change::REGISTER, 0x11, 0x02}}},
        {"push: SP and the stack register",
         {0x70, 0x20},
         {{0x20, 0x42}, {REG_SPL, 0x70}},
         {{Change::SP, 0, 0x006F}, {Change::REGISTER, 0x6F, 0x42}}},
        {"ldc: program memory",
         {0xD2, 0x12},
         {{0x11, 0x42}, {0x12, 0x20}, {0x13, 0x00}},
         {{Change::PROGRAM, 0x2000, 0x42}}},
        {"ldei: data memory and both pointers once each",
         {0x93, 0x12},
         {{0x11, 0x30}, {0x30, 0x42}, {0x12, 0x20}, {0x13, 0xFF}},
         {{Change::DATA, 0x20FF, 0x42},
          {Change::REGISTER, 0x11, 0x31},
          {Change::REGISTER, 0x12, 0x21},
          {Change::REGISTER, 0x13, 0x00}}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Sim sim;
        sim.set(c.before);
        sim.load(0x0100, c.bytes);
        std::vector<Change> changes;
        // Installed after the setup writes, so that only the step itself is recorded.
        sim.cpu.set_change_recorder(&changes);
        sim.step();
        // Stops the case when the counts differ, as the loop indexes both lists with one counter.
        ASSERT_EQ(changes.size(), c.changes.size());
        for (std::size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].kind, c.changes[i].kind) << i;
            EXPECT_EQ(changes[i].address, c.changes[i].address) << i;
            EXPECT_EQ(changes[i].value, c.changes[i].value) << i;
        }
    }
}

// Upper and lower case are treated alike. The program counter is not in the register file, so its
// name gives -1, which no register address can be.
TEST(CpuRun, ControlRegisterNames) {
    EXPECT_EQ(z8dis::control_register_address("IMR"), REG_IMR);
    EXPECT_EQ(z8dis::control_register_address("p01m"), REG_P01M);
    EXPECT_EQ(z8dis::control_register_address("Flags"), REG_FLAGS);
    EXPECT_EQ(z8dis::control_register_address("pc"), -1);
}

}  // namespace
