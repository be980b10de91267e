#include "driver.hpp"

#include <ostream>

namespace z8asm {

void fatal_error(AssemblerContext&, const std::string& message) { throw FatalError(message); }

void fatal_syntax_error(AssemblerContext& ctx) {
    fatal_error(ctx, "Syntax Error .. Unable to evaluate..");
}

}  // namespace z8asm
