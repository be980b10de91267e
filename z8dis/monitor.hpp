// The monitor: the run's state, the prompt and the command dispatch, and the memory commands.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "line_source.hpp"
#include "listing.hpp"
#include "memory.hpp"

namespace z8dis {

class SerialInput;
struct Simulator;

// What a command hands back to the loop.
enum CommandResult : int { COMMAND_DONE = 1, COMMAND_EXIT = 99 };

// A command line's words: the command word first.
using CommandArgs = std::vector<std::string>;

// All state of one monitor run; made by run_monitor and passed by reference. Each part
// belongs to the module that changes it: memory to the commands, hex_load_start to the hex
// loaders, listing to uf, simulator to the simulator's commands (made once the image exists).
struct MonitorState {
    MonitorState(LineSource& source, std::ostream& console);
    ~MonitorState();
    MonitorState(const MonitorState&) = delete;
    MonitorState& operator=(const MonitorState&) = delete;

    Memory memory;
    std::uint16_t hex_load_start = 0;
    ListingFile listing;
    std::unique_ptr<Simulator> simulator;
    // Keys typed at a terminal while a program runs; none in a piped session.
    SerialInput* keys = nullptr;

    LineSource& input;
    std::ostream& out;
};

// Reads one command line and carries it out: 99 after x (or the end of input), 1 after
// anything else.
int run_command(MonitorState& state);

// The whole program: banner, menu, command loop, "End Program". Returns the exit status.
// before_image_allocation is a seam for tests: it may throw std::bad_alloc.
int run_monitor(LineSource& input, std::ostream& out,
                const std::function<void()>& before_image_allocation = {},
                SerialInput* keys = nullptr);
int run_monitor(std::istream& in, std::ostream& out);

// What the program meets besides its command lines: standard error, and the serial input that
// arrives while a program runs (the keys at a terminal, or standard input for --run).
struct ProgramStreams {
    std::ostream& out;
    std::ostream& err;
    SerialInput* serial_in = nullptr;
    bool serial_in_is_terminal = false;
};

// The command line: --help and --version answer and end, --run runs a program without the
// prompt; anything else is ignored and the monitor runs.
int run_program(const std::vector<std::string>& args, LineSource& input,
                const ProgramStreams& streams);
// Standard error is out, and no serial input arrives while a program runs.
int run_program(const std::vector<std::string>& args, LineSource& input, std::ostream& out);

}  // namespace z8dis
