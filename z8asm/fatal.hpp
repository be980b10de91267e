// The single exception of the assembler: every error ends the run, and only the driver catches it.
#pragma once

#include <stdexcept>
#include <string>

namespace z8asm {

class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void fatal_error(const std::string& message) {
    throw FatalError(message);
}

[[noreturn]] inline void fatal_syntax_error() {
    fatal_error("Syntax Error .. Unable to evaluate..");
}

}  // namespace z8asm
