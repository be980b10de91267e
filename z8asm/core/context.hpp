// The state of one assembler run that outlives a line: the run's options and syntax, its
// tables, the location counter and the object writer. Each part belongs to the module that
// changes it.
#pragma once

#include <cstdint>
#include <memory>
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
#include "syntax.hpp"

namespace z8asm {

// The last ordinary label's name, which local labels belong to. Every labelled line sets it:
// a short name is kept in place, where copied into a std::string it cost 0.7% more
// instructions of an assembly (cachegrind on the benchmark's programs).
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
    std::string depend_path;                // -MF: its name instead
    std::vector<std::string> depend_targets;  // -MT: the rule's targets, as written
    bool depend_phony = false;                // -MP: an empty rule for each included file
    bool quiet = false;                     // -w: no warnings
    bool warnings_fatal = false;            // --werror
    long max_errors = 20;                   // --max-errors: told on standard error, 0 for all
    std::vector<std::string> include_dirs;  // -I, searched in this order
    std::vector<std::string> defines;       // -D NAME or NAME=VALUE, as given
    const Syntax* syntax = &NATIVE_SYNTAX;  // --syntax: the reader of the run
    const isa::CpuModel* cpu = &isa::Z8_MODEL;  // --cpu: the CPU from the first line
};

struct AssemblerContext {
    explicit AssemblerContext(std::ostream& console)
        : syntax_state(options.syntax->make_state()), out(console) {}

    const Syntax& syntax() const { return *options.syntax; }

    Options options;
    int pass = 0;                         // 0 before pass 1, then 1 and 2 (the driver)
    std::uint16_t location_counter = 0;   // wraps modulo 65536 (the statements)
    std::uint16_t statement_address = 0;  // where the line's statement starts: "$" (the statements)
    // Pass 2: a line failed, and the bytes pass 1 gave it are missing, so the next label that
    // stands elsewhere than in pass 1 takes pass 1's address instead of a phase error (the
    // driver sets it, the statements clear it).
    bool bytes_lost = false;
    ScopeName scope;                      // the last ordinary label, owner of local labels
    const isa::CpuModel* cpu = &isa::Z8_MODEL;  // whose instructions are known (CPU, --cpu)
    std::unique_ptr<SyntaxState> syntax_state;  // the reader's own (syntax.hpp)
    SymbolTable symbols;  // filled in pass 1 (the statements)
    DefineTable defines;
    // Definitions entered in pass 1 alone, which pass 2 sees from its first line on (DEF,
    // FUNCTION): each may change what a line before it reads (the syntaxes; the replay reads it).
    std::size_t early_definitions = 0;
    ObjectWriter object;  // open in pass 2 only (the driver)
    Warnings warnings;    // of the line being assembled (any module; the driver tells them)
    Replay replay;        // pass 1's bytes for pass 2 (the statements)
    std::ostream& out;    // console: banner, listing, messages
};

// The readings the shared steps ask of the run's syntax.
inline ExprValue evaluate(const AssemblerContext& ctx, std::string_view text) {
    return ctx.syntax().evaluate(ctx, text);
}
inline std::uint16_t eval_expression(const AssemblerContext& ctx, std::string_view text) {
    return evaluate(ctx, text).value;
}
inline bool classify_operand(const AssemblerContext& ctx, std::string_view text, Operand& result,
                             bool names_are_labels = true) {
    return ctx.syntax().classify_operand(ctx, text, result, names_are_labels);
}
// Most operands hold no "(", and so no index in any syntax: told inline, where asking the
// syntax for every operand of two cost the native syntax 2.4% more instructions of an
// assembly (and saved the Zilog one 0.6%).
inline std::size_t index_position(const AssemblerContext& ctx, std::string_view operand) {
    for (const char c : operand) {
        if (c == '(') return ctx.syntax().index_paren(operand);
    }
    return std::string_view::npos;
}

}  // namespace z8asm
