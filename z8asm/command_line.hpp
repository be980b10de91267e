// The command line: the usage, the options into Options, the source's and object's paths from
// the name, and -D's constants. A failure is a FatalError, a UsageError where the usage follows.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "context.hpp"
#include "fatal.hpp"

namespace z8asm {

// The banner and --version name the same version.
extern const char VERSION[];
extern const char USAGE[];

// An argument the command line has no place for: a second name, an option letter with more
// after it, an unknown option. Told as fail_option's are, then the usage, with status 2: a run
// that passed over it would assemble what was not asked for.
class UsageError : public FatalError {
public:
    explicit UsageError(const std::string& reason)
        : FatalError("Invalid assembler option", reason) {}
};

// --name=value (but not --help, --version).
bool is_long_option(const std::string& argument);
void parse_long_option(Options& options, std::string_view argument);
// NAME.asm, or NAME itself when only it exists; the object file's default beside it.
void choose_paths(Options& options, const std::string& name);
// The short options after the name, args[0].
void parse_options(Options& options, const std::vector<std::string>& args);
// -D's constants into ctx.symbols, their warnings on err.
void define_constants(AssemblerContext& ctx, std::ostream& err);

}  // namespace z8asm
