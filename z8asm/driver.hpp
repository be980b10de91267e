// The assembler's run: the command line, the two passes and the fatal-error block.
#pragma once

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
};

// args[0] is the base name (the program name is not included). Returns the exit status.
int run_assembler(const std::vector<std::string>& args, std::ostream& out);
int run_assembler(const std::vector<std::string>& args, std::ostream& out, const RunHooks& hooks);

}  // namespace z8asm
