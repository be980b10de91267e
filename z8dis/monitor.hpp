// The monitor: the run's state, the prompt and the command dispatch, and the memory commands.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "line_source.hpp"
#include "listing.hpp"
#include "memory.hpp"

namespace z8dis {

// All state of one monitor run; made by run_monitor and passed by reference. Each part
// belongs to the module that changes it: memory to the commands, hex_load_start to the hex
// loaders, listing to uf.
struct MonitorState {
    MonitorState(LineSource& source, std::ostream& console) : input(source), out(console) {}

    Memory memory;
    std::uint16_t hex_load_start = 0;
    ListingFile listing;

    LineSource& input;
    std::ostream& out;
};

// Reads one command line and carries it out: 99 after x (or the end of input), 1 after
// anything else.
int run_command(MonitorState& state);

// The whole program: banner, menu, command loop, "End Program". Returns the exit status.
// before_image_allocation is a seam for tests: it may throw std::bad_alloc.
int run_monitor(LineSource& input, std::ostream& out,
                const std::function<void()>& before_image_allocation = {});
int run_monitor(std::istream& in, std::ostream& out);

// The command line: --help and --version answer and end; anything else is ignored and the
// monitor runs.
int run_program(const std::vector<std::string>& args, LineSource& input, std::ostream& out);

}  // namespace z8dis
