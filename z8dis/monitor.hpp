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
#include "opcode_map.hpp"
#include "symbols.hpp"

namespace z8dis {

class SerialInput;
struct Simulator;

// All state of one monitor run; made by run_monitor and passed by reference. Each part
// belongs to the module that changes it: memory to the commands, hex_load_start to the hex
// loaders, listing to uf, symbols to ls and lc, notation to sx, cmos to cpu, simulator to the
// simulator's commands (made once the image exists).
struct MonitorState {
    MonitorState(LineSource& source, std::ostream& console);
    ~MonitorState();
    MonitorState(const MonitorState&) = delete;
    MonitorState& operator=(const MonitorState&) = delete;

    Memory memory;
    std::uint16_t hex_load_start = 0;
    ListingFile listing;
    SymbolTable symbols;
    Notation notation = Notation::NATIVE;
    bool cmos = false;            // the CMOS parts' instructions (cpu z86c)
    bool session_failed = false;  // a command failed: the exit status is 1
    std::unique_ptr<Simulator> simulator;
    // Keys typed at a terminal while a program runs; none in a piped session.
    SerialInput* keys = nullptr;

    LineSource& input;
    std::ostream& out;
};

// What a command hands back to the loop. COMMAND_FAILED marks the session as failed, after the
// command has told its own message; the loop goes on.
enum CommandResult : int { COMMAND_DONE = 1, COMMAND_FAILED = 2, COMMAND_EXIT = 99 };

// The words of a command line, the command word first.
using CommandArgs = std::vector<std::string>;

// An address typed as an argument: the value of a loaded symbol of that name, else hex.
std::uint16_t address_argument(const MonitorState& state, const std::string& text);

// How u and uf list under the state's settings.
RenderStyle render_style(const MonitorState& state);

// Reads one command line and carries it out; a failed command sets session_failed.
CommandResult run_command(MonitorState& state);

// The whole program: banner, menu, the files loaded by content, the command loop, "End
// Program". Returns the exit status: 0 when every command (and file) succeeded, else 1.
// before_image_allocation is a seam for tests: it may throw std::bad_alloc. keys is the serial
// input typed at a terminal; run_step_limit caps each simulator command, for fuzzing.
int run_monitor(LineSource& input, std::ostream& out,
                const std::function<void()>& before_image_allocation = {},
                const std::vector<std::string>& files = {}, SerialInput* keys = nullptr,
                std::uint64_t run_step_limit = UINT64_MAX);
int run_monitor(std::istream& in, std::ostream& out);

// What the program meets besides its command lines: standard error, and the serial input that
// arrives while a program runs (the keys at a terminal, or standard input for --run).
struct ProgramStreams {
    std::ostream& out;
    std::ostream& err;
    SerialInput* serial_in = nullptr;
    bool serial_in_is_terminal = false;
};

// The command line: --help (or -h) and --version answer and end, --run runs a program without
// the prompt; every other argument not beginning with - names a file to load at start-up.
int run_program(const std::vector<std::string>& args, LineSource& input,
                const ProgramStreams& streams);
// Standard error is out, and no serial input arrives while a program runs.
int run_program(const std::vector<std::string>& args, LineSource& input, std::ostream& out);

}  // namespace z8dis
