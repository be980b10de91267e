// The monitor: the prompt, the command table and its dispatch, start-up and the command line.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "io/line_source.hpp"
#include "monitor/session.hpp"

namespace z8dis {

// Reads one command line and carries it out; a failed command sets session_failed.
CommandResult run_command(MonitorState& state);

// The whole program: banner, menu, the files loaded by content, the command loop, "End
// Program". Returns the exit status: 0 when every command (and file) succeeded, else 1.
// before_image_allocation is a seam for tests: it may throw std::bad_alloc. keys is the serial
// input typed at a terminal; run_step_limit caps each simulator command, for fuzzing. err is
// standard error, out when none is given.
int run_monitor(LineSource& input, std::ostream& out,
                const std::function<void()>& before_image_allocation = {},
                const std::vector<std::string>& files = {}, SerialInput* keys = nullptr,
                std::uint64_t run_step_limit = UINT64_MAX, std::ostream* err = nullptr);
int run_monitor(std::istream& in, std::ostream& out);

// The command line: --help (or -h) and --version answer and end, --run runs a program without
// the prompt; every other argument not beginning with - names a file to load at start-up.
int run_program(const std::vector<std::string>& args, LineSource& input,
                const ProgramStreams& streams);
// Standard error is out, and no serial input arrives while a program runs.
int run_program(const std::vector<std::string>& args, LineSource& input, std::ostream& out);

}  // namespace z8dis
