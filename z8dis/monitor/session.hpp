// The state of one monitor run and what every command takes and gives back: the layer below
// the command table, which the simulator's commands and --run build on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/line_source.hpp"
#include "io/memory.hpp"
#include "io/symbols.hpp"
#include "isa/model.hpp"
#include "render/listing.hpp"
#include "render/opcode_map.hpp"

namespace z8dis {

class SerialInput;
struct Simulator;

// All state of one monitor run; made by run_monitor and passed by reference. Each part
// belongs to the module that changes it: memory to the commands, hex_load_start to the hex
// loaders, listing to uf, symbols to ls and lc, notation to sx, radix to radix, cpu to cpu,
// simulator to the simulator's commands (made once the image exists). Made and ended in
// monitor.cpp, where the simulator is known whole.
struct MonitorState {
    MonitorState(LineSource& source, std::ostream& console, std::ostream& errors);
    ~MonitorState();
    MonitorState(const MonitorState&) = delete;
    MonitorState& operator=(const MonitorState&) = delete;

    Memory memory;
    std::uint16_t hex_load_start = 0;
    ListingFile listing;
    SymbolTable symbols;
    Notation notation = Notation::NATIVE;
    int radix = 10;  // of the native notation's register numbers and immediates: 10 or 16
    isa::CpuId cpu = isa::CpuId::Z8;  // the instruction set (cpu z8, cpu z86c)
    bool session_failed = false;      // a command failed: the exit status is 1
    std::unique_ptr<Simulator> simulator;
    // Keys typed at a terminal while a program runs; none in a piped session.
    SerialInput* keys = nullptr;

    LineSource& input;
    std::ostream& out;
    std::ostream& err;  // what is not the session's output: an unknown command word
};

// What a command hands back to the loop. COMMAND_FAILED marks the session as failed, after the
// command has told its own message; the loop goes on.
enum CommandResult : int { COMMAND_DONE = 1, COMMAND_FAILED = 2, COMMAND_EXIT = 99 };

// The words of a command line, the command word first.
using CommandArgs = std::vector<std::string>;

// A word a command cannot use, named in the message: run_command prints the message, and the
// command fails having changed nothing.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An address typed as an argument: a loaded symbol of that name, a hex number, or SYMBOL+N or
// SYMBOL-N with N hex. Any other word throws CommandError, so that a mistyped name is never read
// as the hex digits in it.
std::uint16_t address_argument(const MonitorState& state, const std::string& text);
// The same reading without a session (--run's --until and --break): nothing for any other word.
std::optional<std::uint16_t> address_of(const SymbolTable& symbols, const std::string& text);

// The bytes an answer at an alter prompt stores: the low 8 bits of each word up to one
// beginning with "." (then ends is set). When any of those words is no hex number nothing is
// returned, after a message naming it, so that a typed q or exit never stores a byte.
std::optional<std::vector<std::uint8_t>> alter_values(const std::vector<std::string>& words,
                                                      bool& ends, std::ostream& out);

// How u and uf list under the state's settings.
RenderStyle render_style(const MonitorState& state);

// What the program meets besides its command lines: standard error, and the serial input that
// arrives while a program runs (the keys at a terminal, or standard input for --run).
struct ProgramStreams {
    std::ostream& out;
    std::ostream& err;
    SerialInput* serial_in = nullptr;
    bool serial_in_is_terminal = false;
};

}  // namespace z8dis
