// Runs the loop program (INC plus three nested DJNZ, 8.4 million instructions) in the
// simulator and prints instructions per second: plain, with T0 interrupting, with breakpoints
// elsewhere, with a write or a read watch on a register it never touches, and with the change
// recorder on. Figures only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sim/cpu.hpp"

namespace {

using z8dis::Cpu;
using z8dis::RunOptions;
using z8dis::StopReason;

// The loop at 0020: srp #10; ld r1,#128; 1: ld r2,#0 (256); 2: ld r3,#128; 3: inc r4;
// djnz r3,3; djnz r2,2; djnz r1,1; di; jr $. With T0, setup at 000C first.
// pre0 of 0: no timer.
void load_program(std::vector<std::uint8_t>& image, std::uint8_t pre0, std::uint8_t t0) {
    std::fill(image.begin(), image.end(), 0xFF);
    const std::uint8_t loop[] = {0x31, 0x10, 0x1C, 0x80, 0x2C, 0x00, 0x3C, 0x80, 0x4E,
                                 0x3A, 0xFD, 0x2A, 0xF9, 0x1A, 0xF5, 0x8F, 0x8B, 0xFE};
    std::memcpy(&image[0x20], loop, sizeof loop);
    // ld PRE0,#pre0; ld T0,#t0; ld TMR,#03; ld IMR,#10; ei; jp 0020
    const std::uint8_t setup[] = {0xE6, 0xF5, pre0, 0xE6, 0xF4, t0,   0xE6, 0xF1,
                                  0x03, 0xE6, 0xFB, 0x10, 0x9F, 0x8D, 0x00, 0x20};
    const std::uint8_t jump_to_loop[] = {0x8D, 0x00, 0x20};
    if (pre0 != 0)
        std::memcpy(&image[0x0C], setup, sizeof setup);
    else
        std::memcpy(&image[0x0C], jump_to_loop, sizeof jump_to_loop);
    const std::uint8_t handler[] = {0x5E, 0xBF};  // inc r5; iret
    std::memcpy(&image[0x40], handler, sizeof handler);
    image[0x08] = 0x00;  // IRQ4 vector
    image[0x09] = 0x40;
}

struct Figure {
    double seconds;
    std::uint64_t steps;
    std::uint64_t cycles;
    StopReason why;
};

// watch: the access of a watch on r:70, 0 for none.
Figure run_once(std::uint8_t pre0, std::uint8_t t0, int breakpoints, bool trace, unsigned watch) {
    std::vector<std::uint8_t> image(z8dis::Z8_MEMORY_SIZE);
    load_program(image, pre0, t0);
    Cpu cpu(image.data());
    for (int i = 0; i < breakpoints; ++i)
        cpu.set_breakpoint(static_cast<std::uint16_t>(0x1000 + 16 * i));
    if (watch != 0)
        cpu.set_watch(
            z8dis::Watch{z8dis::Watch::REGISTER, 0x70, static_cast<z8dis::Watch::Access>(watch)});
    std::vector<z8dis::Change> changes;
    if (trace) cpu.set_change_recorder(&changes);
    const auto start = std::chrono::steady_clock::now();
    StopReason why;
    if (trace) {
        RunOptions one;
        one.max_steps = 1;
        do {
            changes.clear();
            why = cpu.run(one);
        } while (why == StopReason::STEPS);
    } else {
        why = cpu.run(RunOptions{});
    }
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(), cpu.steps(), cpu.cycles(), why};
}

void report(const char* name, std::uint8_t pre0, std::uint8_t t0, int breakpoints, bool trace,
            int rounds, unsigned watch = 0) {
    Figure best{1e30, 0, 0, StopReason::STEPS};
    for (int i = 0; i < rounds; ++i) {
        const Figure f = run_once(pre0, t0, breakpoints, trace, watch);
        if (f.seconds < best.seconds) best = f;
    }
    const double rate = best.steps / best.seconds;
    // A Z8 at 20 MHz: the internal clock is 10 MHz, so its cycles take 0.1 us each.
    const double real_seconds = best.cycles / 10e6;
    std::printf("%-28s %10llu instr %8.4f s %8.1f M instr/s  %6.0fx a 20 MHz Z8%s\n", name,
                static_cast<unsigned long long>(best.steps), best.seconds, rate / 1e6,
                real_seconds / best.seconds,
                best.why == StopReason::SELF_JUMP ? "" : "  (did not end at jr $)");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    report("loop", 0, 0, 0, false, rounds);
    // Prescaler 4 and 250 counts: every 4000 cycles (1 ms at 8 MHz); prescaler 1 and 100
    // counts: every 400 cycles, an interrupt per 50 instructions.
    report("loop, T0 interrupt 1 ms", 0x11, 250, 0, false, rounds);
    report("loop, T0 interrupt 100 us", 0x05, 100, 0, false, rounds);
    report("loop, 16 breakpoints", 0, 0, 16, false, rounds);
    report("loop, a write watch", 0, 0, 0, false, rounds, z8dis::Watch::WRITE);
    report("loop, a read watch", 0, 0, 0, false, rounds, z8dis::Watch::READ);
    report("loop, changes recorded", 0, 0, 0, true, std::max(1, rounds / 2));
    return 0;
}
