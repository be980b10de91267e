// What the parts of the simulated Z8 share: the names of its registers and flags, why a run
// stops, the clock with the run loop's signals, and the log of what an instruction changed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace z8dis {

inline constexpr std::size_t Z8_MEMORY_SIZE = 0x10000;

// Control registers F0-FF and the flag bits, by their Z8 names.
enum : std::uint8_t {
    REG_SIO = 0xF0,
    REG_TMR = 0xF1,
    REG_T1 = 0xF2,
    REG_PRE1 = 0xF3,
    REG_T0 = 0xF4,
    REG_PRE0 = 0xF5,
    REG_P2M = 0xF6,
    REG_P3M = 0xF7,
    REG_P01M = 0xF8,
    REG_IPR = 0xF9,
    REG_IRQ = 0xFA,
    REG_IMR = 0xFB,
    REG_FLAGS = 0xFC,
    REG_RP = 0xFD,
    REG_SPH = 0xFE,
    REG_SPL = 0xFF,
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
};

struct RunOptions {
    std::uint64_t max_steps = UINT64_MAX;
    bool stop_at_self_jump = true;
    std::uint64_t cycle_limit = UINT64_MAX;  // absolute, in cycles since reset
    std::uint64_t idle_cycles = 0;           // 0: no idle stop
    const std::atomic<bool>* stop_flag = nullptr;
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
