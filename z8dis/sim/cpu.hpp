// The simulated Z8 that the monitor's commands drive: a core on its chip, the breakpoints and
// the run loop, which attends the chip's events between instructions.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "sim/core.hpp"
#include "sim/machine.hpp"

namespace z8dis {

// The CPUs this machine runs: the classic Z8 and the CMOS parts. The eZ8 is another core and
// another chip (12-bit registers, its own peripherals), which the monitor lists only.
constexpr bool simulated(isa::CpuId cpu) {
    return cpu == isa::CpuId::Z8 || cpu == isa::CpuId::Z86C;
}

// What a breakpoint asks of the state before it stops: a register, a working register, a flag
// (as 0 or 1) or a memory byte compared with a value; ALWAYS holds.
struct BreakCondition {
    enum Kind : std::uint8_t { ALWAYS, REGISTER, WORKING, FLAG, PROGRAM, DATA };
    // AND holds when the byte and the value share a bit.
    enum Compare : std::uint8_t { EQ, NE, LT, GT, LE, GE, AND };
    Kind kind = ALWAYS;
    Compare compare = NE;
    std::uint16_t where = 0;  // register address, r number, flag bit or memory address
    std::uint8_t value = 0;
};

// A breakpoint stops at the stop_at-th arrival at which its condition holds, and at each one
// after it; hits counts those arrivals.
struct Breakpoint {
    BreakCondition condition;
    std::uint64_t stop_at = 1;
    std::uint64_t hits = 0;
};

// A byte whose reads, writes or both stop a run: a register, or a byte of program or data
// memory.
struct Watch {
    enum Space : std::uint8_t { REGISTER, PROGRAM, DATA };
    enum Access : std::uint8_t { READ = 1, WRITE = 2, READ_WRITE = READ | WRITE };
    Space space = REGISTER;
    std::uint16_t address = 0;
    Access access = WRITE;
    // The same byte, whatever is watched of it.
    bool same_byte(const Watch& other) const {
        return space == other.space && address == other.address;
    }
};

// What stopped a run at a watch: the instruction read the byte, wrote it, or both.
struct WatchHit {
    Watch watch;
    std::uint16_t instruction = 0;  // its address
    std::uint8_t old_value = 0;
    std::uint8_t new_value = 0;
    bool read = false;
    bool written = false;
    std::uint8_t value_read = 0;  // the first read's, when read
};

class Cpu {
public:
    // program_memory is the monitor's 64 KiB image; it must outlive the Cpu.
    explicit Cpu(std::uint8_t* program_memory);

    // What the Z8's reset does: PC 000C, control registers to their reset values, the IRQ
    // register frozen until the first EI; general registers keep their values. The cycle and
    // step counts start again from zero.
    void reset();

    // Configuration.
    // The CPU: the Z8, or the CMOS parts with their own instructions; simulated(cpu).
    void set_cpu(isa::CpuId cpu) { chip().set_cpu(cpu); }
    const isa::CpuModel& cpu() const { return chip().cpu(); }
    void set_extended_registers(bool on) { chip().set_extended_registers(on); }
    bool extended_registers() const { return chip().extended_registers(); }
    // On: a second 64 KiB of data memory, all 00; off: data memory is program memory.
    void set_split_data_memory(bool on) { core_.set_split_data_memory(on); }
    bool split_data_memory() const { return core_.split_data_memory(); }
    void set_crystal_hz(std::uint64_t hz) { chip().set_crystal_hz(hz); }
    std::uint64_t crystal_hz() const { return chip().crystal_hz(); }
    // Cycles of the table in a millisecond: the internal clock is half the crystal.
    std::uint64_t cycles_per_ms() const { return chip().cycles_per_ms(); }
    void set_line_delay_ms(std::uint32_t ms) { chip().serial().set_line_delay_ms(ms); }
    std::uint32_t line_delay_ms() const { return chip().serial().line_delay_ms(); }

    // Memory as the program sees it.
    std::uint8_t* program_memory() { return core_.program_memory(); }
    std::uint8_t* data_memory() { return core_.data_memory(); }

    // State. Register reads give what an instruction would read, without its side effects.
    std::uint16_t pc() const { return core_.pc(); }
    // The monitor moving PC starts the program there: a HALT or STOP it was in is over.
    void set_pc(std::uint16_t pc) { core_.set_pc(pc); }
    std::uint16_t sp() const { return core_.sp(); }  // SPH:SPL
    void set_sp(std::uint16_t sp);
    std::uint8_t read_register(isa::RegisterAddress address);
    // As the program writes, but a write to SIO sends nothing and IRQ is never frozen.
    void write_register(isa::RegisterAddress address, std::uint8_t value);
    isa::RegisterAddress working_register_address(unsigned n) const {
        return core_.working_register_address(n);
    }
    std::uint64_t cycles() const { return clock_.cycles; }
    std::uint64_t steps() const { return steps_; }
    bool halted() const { return core_.halted(); }
    bool stopped() const { return core_.stopped(); }
    // What a pin or a peripheral does: latched unless the IRQ register is frozen.
    void raise_irq(unsigned n);

    // Serial port. Output bytes go to the sink as the program writes SIO.
    void set_serial_output(std::function<void(std::uint8_t)> sink) {
        chip().serial().set_output(std::move(sink));
    }
    void queue_serial_input(std::string_view bytes);
    // What the sink asks when it cannot pass its bytes on: the run stops before the next
    // instruction.
    void stop_for_lost_output() { clock_.request_stop(StopReason::OUTPUT_LOST); }
    std::size_t serial_input_queued() const { return chip().serial().queued(); }
    // A run starts: the next queued byte arrives a line delay from now.
    void restart_input_pacing();

    // Breakpoints.
    // Setting one again replaces its condition and count, and its hits start from 0.
    void set_breakpoint(std::uint16_t address, const Breakpoint& rule = Breakpoint{});
    // The breakpoint at address, nullptr when there is none.
    const Breakpoint* breakpoint(std::uint16_t address) const;
    void clear_breakpoint(std::uint16_t address);
    void clear_breakpoints();
    std::vector<std::uint16_t> breakpoints() const;
    bool has_breakpoint(std::uint16_t address) const { return breakpoint_at_[address]; }
    // An arrival at the breakpoint at address: counted when its condition holds; true when it
    // stops the run (a plain breakpoint always does).
    bool breakpoint_stops(std::uint16_t address);

    // Watches: a run stops after an instruction that read a watched byte, or wrote it even with
    // the value it held, as the watch's access asks. None set, the run loop is as fast as
    // without them; with writes watched only, so is the step. Setting a byte's watch again
    // replaces its access.
    void set_watch(const Watch& watch);
    bool clear_watch(const Watch& watch);  // false: there was none
    void clear_watches() {
        watches_.clear();
        reads_watched_ = false;
    }
    const std::vector<Watch>& watches() const { return watches_; }
    // What the last WATCH stop saw: each watch the instruction hit, in the order they were set,
    // and whether PC then stood at a breakpoint whose arrival (counted then) stops.
    const std::vector<WatchHit>& watch_hits() const { return watch_hits_; }
    bool watch_stop_at_breakpoint() const { return watch_at_breakpoint_; }

    // Changes of every following instruction are appended to *changes (nullptr: none).
    void set_change_recorder(std::vector<Change>* changes) {
        trace_changes_ = changes;
        core_.log().record_into(changes);
    }

    // After a run: true, once, when it took the first interrupt under a reserved IPR priority.
    bool take_reserved_priority(std::uint8_t& ipr) { return chip().take_reserved_priority(ipr); }

    // Runs until a stop reason; a breakpoint at the first instruction does not stop it.
    StopReason run(const RunOptions& options);
    // True when the instruction at PC is a call, which step_over runs to its return.
    bool at_call() const;
    // One instruction; a CALL runs until it returns (or stops as run does).
    StopReason step_over(const RunOptions& options);
    // Fills in the return of the call at PC, for a step over that runs as several runs.
    void watch_call_return(RunOptions& options) const;

private:
    Z8Chip& chip() { return core_.chip(); }
    const Z8Chip& chip() const { return core_.chip(); }
    bool attend(StopReason& why, std::uint64_t chunk_end);
    // Halted: a request is pending, or an event left can raise one that IMR enables.
    bool halt_can_end() const;
    void arm_attention();
    bool holds(const BreakCondition& condition);
    std::uint8_t watched_value(const Watch& watch);
    bool wrote(const Change& change, const Watch& watch) const;
    const Read* first_read(const Watch& watch) const;
    bool watch_stops();
    template <bool READS>
    StopReason run_loop();

    Clock clock_;
    Core core_;
    std::uint64_t steps_ = 0;

    // The run's limits, set by run.
    std::uint64_t step_end_ = UINT64_MAX;
    std::uint64_t cycle_limit_ = UINT64_MAX;
    std::uint64_t idle_cycles_ = 0;
    const std::atomic<bool>* stop_flag_ = nullptr;

    std::bitset<Z8_MEMORY_SIZE> breakpoint_at_;
    std::size_t breakpoint_count_ = 0;
    // The bitset is the run loop's test; the rules are looked at only on arrival.
    std::map<std::uint16_t, Breakpoint> breakpoint_rules_;

    // While watches are set, attention is due before every instruction: the one before is
    // checked there against the values taken before it, which keeps the check out of the loop.
    std::vector<Watch> watches_;
    bool reads_watched_ = false;  // a watch has READ: the run takes the step that notes reads
    std::vector<std::uint8_t> watch_old_;
    std::vector<Change> watch_changes_;
    std::vector<Change>* trace_changes_ = nullptr;
    std::size_t watch_mark_ = 0;  // where the instruction's changes begin
    std::uint16_t watch_pc_ = 0;
    bool watch_armed_ = false;
    std::vector<WatchHit> watch_hits_;
    bool watch_at_breakpoint_ = false;
};

}  // namespace z8dis
