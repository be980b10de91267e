// The simulator at the prompt: the simulated Z8 of a monitor run, its commands (r, rs, dr, ar,
// dd, ad, t, p, g, b, bc, bl, irq, reset, cy, sin, sdelay, clk, mem), and the pieces that
// --run shares with them: a run until it stops, the stop message and the CPU state.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "sim/cpu.hpp"
#include "io/memory.hpp"
#include "monitor/session.hpp"

namespace z8dis {

class SerialInput;

// The simulated Z8 over the monitor's image, and what its commands keep between them.
struct Simulator {
    Simulator(MemoryImage& image, std::ostream& serial_out);

    Cpu cpu;
    std::uint16_t data_address = 0;     // where the next dd or ad begins
    std::uint8_t register_address = 0;  // where the next ar begins
    std::uint64_t cy_cycles = 0;        // the counts at the last cy (or reset)
    std::uint64_t cy_steps = 0;
    // While a trace line is built the program's serial output waits here, so that it follows
    // the line instead of cutting into it.
    bool hold_serial = false;
    std::string held_serial;
    // The most instructions one command may run: a seam for fuzzing, where nothing stops a `g`.
    std::uint64_t run_step_limit = UINT64_MAX;
};

std::unique_ptr<Simulator> make_simulator(MemoryImage& image, std::ostream& serial_out);

// What a run is asked for beyond the stop reasons that always hold.
struct RunRequest {
    std::uint64_t max_steps = UINT64_MAX;
    std::uint64_t cycle_limit = UINT64_MAX;  // absolute, as RunOptions::cycle_limit
    std::uint32_t idle_ms = 0;               // 0: no idle stop
};

// Runs until a stop reason, as g and --run do. With live input the run goes in slices, between
// which what has arrived is queued as serial input and the output is flushed; Ctrl-C (the
// input's stop flag) ends it. The idle stop counts only once live input has ended.
StopReason run_until_stop(Cpu& cpu, const RunRequest& request, SerialInput* live,
                          std::ostream& serial_out);

// Why a run stopped, one line without its end.
std::string stop_message(StopReason why, Cpu& cpu, const RunRequest& request);

// The state as r prints it: PC, SP, RP, FLAGS, IMR, IRQ, IPR, the flags by letter, CYCLES and
// STEPS; then the working registers. Each line ends with a line end.
void append_cpu_state(Cpu& cpu, std::string& text);

// True for the stop reasons after which a session or a batch run counts as failed.
inline bool run_failed(StopReason why) {
    return why == StopReason::UNASSIGNED;
}

CommandResult command_r(MonitorState& state, const CommandArgs& args);
CommandResult command_rs(MonitorState& state, const CommandArgs& args);
CommandResult command_dr(MonitorState& state, const CommandArgs& args);
CommandResult command_ar(MonitorState& state, const CommandArgs& args);
CommandResult command_dd(MonitorState& state, const CommandArgs& args);
CommandResult command_ad(MonitorState& state, const CommandArgs& args);
CommandResult command_t(MonitorState& state, const CommandArgs& args);
CommandResult command_p(MonitorState& state, const CommandArgs& args);
CommandResult command_g(MonitorState& state, const CommandArgs& args);
CommandResult command_b(MonitorState& state, const CommandArgs& args);
CommandResult command_bc(MonitorState& state, const CommandArgs& args);
CommandResult command_bl(MonitorState& state, const CommandArgs& args);
CommandResult command_irq(MonitorState& state, const CommandArgs& args);
CommandResult command_reset(MonitorState& state, const CommandArgs& args);
CommandResult command_cy(MonitorState& state, const CommandArgs& args);
CommandResult command_sin(MonitorState& state, const CommandArgs& args);
CommandResult command_sdelay(MonitorState& state, const CommandArgs& args);
CommandResult command_clk(MonitorState& state, const CommandArgs& args);
CommandResult command_mem(MonitorState& state, const CommandArgs& args);

// Serial input waiting for the program may be this long: a file of more (or /dev/zero, which
// has no end) is refused before it fills the memory.
inline constexpr std::size_t MAX_SERIAL_INPUT = 16 * 1024 * 1024;

enum class SerialFile { READ, CANNOT_OPEN, TOO_LARGE };
// The bytes of a serial input file of at most max bytes, for sin and --sin.
SerialFile read_serial_file(const std::string& name, std::size_t max, std::string& bytes);

// Decimal numbers of the settings (clk, sdelay and the --run options); false when text is none.
bool parse_decimal(const std::string& text, double& value);
// A crystal frequency in MHz as clk and --clk take it: false when it is out of range.
bool crystal_from_mhz(const std::string& text, std::uint64_t& hz);

}  // namespace z8dis
