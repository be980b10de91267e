// The simulator at the prompt: the simulated Z8 of a monitor run and its commands (r, rs, dr,
// ar, dd, ad, t, p, g, b, bc, bl, watch, unwatch, irq, reset, cy, sin, sdelay, clk, mem), with
// the settings that --run reads alike.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "io/memory.hpp"
#include "monitor/run_driver.hpp"
#include "monitor/session.hpp"
#include "sim/cpu.hpp"

namespace z8dis {

// The simulated Z8 over the monitor's image, and what its commands keep between them.
struct Simulator {
    Simulator(MemoryImage& image, std::ostream& serial_out);

    Cpu cpu;
    std::uint16_t data_address = 0;             // where the next dd or ad begins
    isa::RegisterAddress register_address = 0;  // where the next ar begins
    std::uint64_t cy_cycles = 0;                // the counts at the last cy (or reset)
    std::uint64_t cy_steps = 0;
    // While a trace line is built the program's serial output waits here, so that it follows
    // the line instead of cutting into it.
    bool hold_serial = false;
    std::string held_serial;
    // The most instructions one command may run: a seam for fuzzing, where nothing stops a `g`.
    std::uint64_t run_step_limit = UINT64_MAX;
    // The conditions of the breakpoints as b was given them, for bl.
    std::map<std::uint16_t, std::string> condition_text;
};

std::unique_ptr<Simulator> make_simulator(MemoryImage& image, std::ostream& serial_out);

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
CommandResult command_watch(MonitorState& state, const CommandArgs& args);
CommandResult command_unwatch(MonitorState& state, const CommandArgs& args);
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
