// The state of one assembler run that outlives a line: the run's options, its tables, the
// location counter and the object writer. Each part belongs to the module that changes it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "diagnostics.hpp"
#include "objwriter.hpp"
#include "symbols.hpp"

namespace z8asm {

// From the command line (the driver).
struct Options {
    std::string input_path, output_path;
    OutputFormat format = FORMAT_MOTOROLA;
    bool listing = false;
    bool symbol_dump = false;
    std::uint8_t fill = 0xFF;               // the gaps of a binary image (-b, --fill=XX)
    bool symbol_file = false;               // -y: NAME.sym
    bool depend_file = false;               // -M: NAME.d
    bool quiet = false;                     // -w: no warnings
    bool warnings_fatal = false;            // --werror
    std::vector<std::string> include_dirs;  // -I, searched in this order
    std::vector<std::string> defines;       // -D NAME or NAME=VALUE, as given
};

struct AssemblerContext {
    explicit AssemblerContext(std::ostream& console) : out(console) {}

    Options options;
    int pass = 0;                        // 0 before pass 1, then 1 and 2 (the driver)
    std::uint16_t location_counter = 0;  // wraps modulo 65536 (the statements)
    SymbolTable symbols;                 // filled in pass 1 (the statements)
    DefineTable defines;
    ObjectWriter object;  // open in pass 2 only (the driver)
    Warnings warnings;    // of the line being assembled (any module; the driver tells them)
    std::ostream& out;    // console: banner, listing, messages
};

}  // namespace z8asm
