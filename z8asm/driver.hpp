// The assembler's run: the two passes between the command line and the outputs.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "context.hpp"

namespace z8asm {

// Seams for tests: each is called, when set, at the point its name gives.
struct RunHooks {
    std::function<void(AssemblerContext&)> between_passes;
    std::function<void()> before_table_allocation;  // may throw std::bad_alloc
    // Fewer expanded lines per pass than MAX_EXPANDED_LINES, for fuzzing: under the sanitizers
    // the full count takes seconds, which would pass for a hang. 0: the assembler's own limit.
    std::size_t max_expanded_lines = 0;
    // False: pass 2 assembles every line, for the tests and fuzzers that hold the replay of
    // pass 1's bytes against it.
    bool replay = true;
};

// args[0] is the base name (the program name is not included). Returns the exit status. out is
// the console (banner, listing, fatal block); err gets the usage after a wrong command line and
// the "FILE:LINE:COL: error:" and warning lines. Without err those are dropped.
int run_assembler(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const RunHooks& hooks = {});
int run_assembler(const std::vector<std::string>& args, std::ostream& out);
int run_assembler(const std::vector<std::string>& args, std::ostream& out, const RunHooks& hooks);

}  // namespace z8asm
