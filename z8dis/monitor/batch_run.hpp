// z8dis --run: a program run without the prompt, as firmware tests in a makefile run it.
#pragma once

#include <string>
#include <vector>

#include "monitor/session.hpp"

namespace z8dis {

// Exit statuses of --run besides 0 (HALT, STOP, a jump to itself with interrupts off, idle,
// the --until address).
inline constexpr int RUN_FAILED = 1;         // an unassigned opcode, or FILE did not load
inline constexpr int RUN_USAGE = 2;          // the command line is not one --run takes
inline constexpr int RUN_OUT_OF_STEPS = 3;   // --steps, --max-cycles or --max-time ran out
inline constexpr int RUN_AT_BREAK = 4;       // the program reached a --break address
inline constexpr int RUN_UNEXPECTED = 5;     // a value differs from its --expect
inline constexpr int RUN_INTERRUPTED = 130;  // Ctrl-C, as the shell reports a SIGINT

bool is_batch_run(const std::vector<std::string>& args);

// An option of --run, which takes a value: outside --run that value would be read as a file.
bool is_run_option(const std::string& arg);

// Loads FILE, resets, runs as g does with the serial port on the streams, and prints why it
// stopped and the state on the error stream. Returns the exit status.
int run_batch(const std::vector<std::string>& args, const ProgramStreams& streams);

}  // namespace z8dis
