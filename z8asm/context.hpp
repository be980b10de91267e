// The state of one assembler run that outlives a line: the run's options, its tables, the
// location counter and the object writer. Each part belongs to the module that changes it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "objwriter.hpp"
#include "symbols.hpp"

namespace z8asm {

// From the command line (the driver).
struct Options {
    std::string input_path, output_path;
    OutputFormat format = FORMAT_MOTOROLA;
    bool listing = false;
    bool symbol_dump = false;
};

struct AssemblerContext {
    explicit AssemblerContext(std::ostream& console) : out(console) {}

    Options options;
    int pass = 0;                        // 0 before pass 1, then 1 and 2 (the driver)
    std::uint16_t location_counter = 0;  // wraps modulo 65536 (the statements)
    SymbolTable symbols;                 // filled in pass 1 (the statements)
    DefineTable defines;
    ObjectWriter object;  // open in pass 2 only (the driver)
    std::ostream& out;    // console: banner, listing, messages
};

}  // namespace z8asm
