// The state of one assembler run that outlives a line: the run's options, its tables, the
// location counter and the object writer. Each part belongs to the module that changes it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.hpp"
#include "isa/model.hpp"
#include "isa/z8.hpp"
#include "objwriter.hpp"
#include "replay.hpp"
#include "symbols.hpp"

namespace z8asm {

enum Syntax { SYNTAX_NATIVE, SYNTAX_ZILOG };

// The last ordinary label's name, which local labels belong to. Every labelled line sets it:
// a short name is kept in place, where copied into a std::string it cost 1.3% of an assembly.
class ScopeName {
public:
    void assign(std::string_view name) {
        size_ = name.size();
        if (size_ > sizeof short_) {
            long_.assign(name);
            return;
        }
        for (std::size_t i = 0; i < size_; ++i) short_[i] = name[i];
    }
    void clear() { size_ = 0; }
    operator std::string_view() const {
        return size_ > sizeof short_ ? std::string_view(long_) : std::string_view(short_, size_);
    }

private:
    char short_[32] = {};
    std::size_t size_ = 0;
    std::string long_;
};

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
    Syntax syntax = SYNTAX_NATIVE;
    const isa::CpuModel* cpu = &isa::Z8_MODEL;  // --cpu: the CPU from the first line
};

// NAME FUNCTION p1, ..., body: an expression with parameters (the Zilog syntax).
struct ExpressionFunction {
    std::string name;
    std::vector<std::string> parameters;
    std::string body;
};

// What the Zilog-syntax statements know beyond the native ones (the Zilog syntax module).
struct ZilogState {
    int register_pointer = -1;           // ASSUME RP / SETRP; -1 when the assembler may assume none
    int radix = 10;                      // of plain numbers (RADIX)
    std::vector<std::string> variables;  // names defined by SET, which SET may redefine
    std::vector<ExpressionFunction> functions;  // defined in pass 1
};

struct AssemblerContext {
    explicit AssemblerContext(std::ostream& console) : out(console) {}

    Options options;
    int pass = 0;                         // 0 before pass 1, then 1 and 2 (the driver)
    std::uint16_t location_counter = 0;   // wraps modulo 65536 (the statements)
    std::uint16_t statement_address = 0;  // where the line's statement starts: "$" (the statements)
    ScopeName scope;                      // the last ordinary label, owner of local labels
    const isa::CpuModel* cpu = &isa::Z8_MODEL;  // whose instructions are known (CPU, --cpu)
    ZilogState zilog;
    SymbolTable symbols;  // filled in pass 1 (the statements)
    DefineTable defines;
    ObjectWriter object;  // open in pass 2 only (the driver)
    Warnings warnings;    // of the line being assembled (any module; the driver tells them)
    Replay replay;        // pass 1's bytes for pass 2 (the statements)
    std::ostream& out;    // console: banner, listing, messages
};

}  // namespace z8asm
