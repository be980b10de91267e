// What the parts of the simulated Z8 share: the names of its registers and flags, why a run
// stops, the clock with the run loop's signals, and the log of what an instruction changed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "isa/z8.hpp"

namespace z8dis {

inline constexpr std::size_t Z8_MEMORY_SIZE = 0x10000;

// The address of a control register of the Z8 by its name, as the instruction set names it.
constexpr std::uint8_t z8_register(std::string_view name) {
    for (const isa::ControlRegister& reg : isa::Z8_CONTROL_REGISTERS) {
        if (reg.name == name) return static_cast<std::uint8_t>(reg.address);
    }
    throw "no such control register";  // at compile time: the name is misspelt
}

// The control registers the simulator's parts act on, and the flag bits.
enum : std::uint8_t {
    REG_SIO = z8_register("SIO"),
    REG_TMR = z8_register("TMR"),
    REG_T1 = z8_register("T1"),
    REG_PRE1 = z8_register("PRE1"),
    REG_T0 = z8_register("T0"),
    REG_PRE0 = z8_register("PRE0"),
    REG_P2M = z8_register("P2M"),
    REG_P3M = z8_register("P3M"),
    REG_P01M = z8_register("P01M"),
    REG_IPR = z8_register("IPR"),
    REG_IRQ = z8_register("IRQ"),
    REG_IMR = z8_register("IMR"),
    REG_FLAGS = z8_register("FLAGS"),
    REG_RP = z8_register("RP"),
    REG_SPH = z8_register("SPH"),
    REG_SPL = z8_register("SPL"),
};
enum : std::uint8_t {
    FLAG_C = 0x80,
    FLAG_Z = 0x40,
    FLAG_S = 0x20,
    FLAG_V = 0x10,
    FLAG_D = 0x08,
    FLAG_H = 0x04,
};

enum class StopReason {
    STEPS,        // the instruction count ran out
    BREAKPOINT,   // PC is on a breakpoint, not yet executed
    UNASSIGNED,   // PC stays on the unassigned opcode
    HALT,         // CMOS HALT executed (or still halted, no interrupt can wake it)
    STOP,         // CMOS STOP executed; only a reset leaves it
    SELF_JUMP,    // a jump to itself executed while IMR bit 7 is clear
    RETURNED,     // step over: the call came back
    EXTERNAL,     // the stop flag was raised (Ctrl-C)
    CYCLE_LIMIT,  // RunOptions::cycle_limit reached
    IDLE,         // input used up and nothing sent for RunOptions::idle_cycles
    OUTPUT_LOST,  // the serial output could not be written
    WATCH,        // the instruction before PC wrote a watched address (Cpu::watch_hit)
};

struct RunOptions {
    std::uint64_t max_steps = UINT64_MAX;
    bool stop_at_self_jump = true;
    std::uint64_t cycle_limit = UINT64_MAX;  // absolute, in cycles since reset
    std::uint64_t idle_cycles = 0;           // 0: no idle stop
    const std::atomic<bool>* stop_flag = nullptr;
    // Step over: a return to return_pc with the stack at return_sp stops the run; -1: none.
    // A field of the run, so that a step over run in slices keeps the call it waits for.
    std::int32_t return_pc = -1;
    std::uint16_t return_sp = 0;
};

// The machine's time, and what any part may ask of the run loop between two instructions: a
// look at the events, or a stop.
struct Clock {
    std::uint64_t cycles = 0;  // since reset
    // One compare per instruction covers every rare event: the run loop looks at the timers,
    // the serial port, pending interrupts and stop requests only when cycles reaches this.
    std::uint64_t attention = 0;
    bool stop_pending = false;
    StopReason pending_stop = StopReason::STEPS;

    void attend_now() { attention = 0; }
    void request_stop(StopReason why) {
        pending_stop = why;
        stop_pending = true;
        attention = 0;
    }
};

// What one instruction (or a taken interrupt) changed, for the trace.
struct Change {
    enum Kind { REGISTER, FLAGS, SP, PROGRAM, DATA, INTERRUPT };
    Kind kind;
    std::uint16_t address;  // register or memory address; INTERRUPT: the request number
    std::uint16_t value;    // the new value; SP: SPH:SPL; INTERRUPT: the vector's target
};

// A byte an instruction read, noted only while a read watch is set: a register, or a byte of
// program or data memory, with the value read.
struct Read {
    enum Space : std::uint8_t { REGISTER, PROGRAM, DATA };
    Space space;
    std::uint16_t address;
    std::uint8_t value;
};

// Where the changes go while a trace records them; off, a note costs one test.
class ChangeLog {
public:
    void record_into(std::vector<Change>* changes) { changes_ = changes; }
    void note(Change::Kind kind, std::uint16_t address, std::uint16_t value) {
        if (changes_) append(kind, address, value);
    }

private:
    void append(Change::Kind kind, std::uint16_t address, std::uint16_t value);

    std::vector<Change>* changes_ = nullptr;
};

}  // namespace z8dis
