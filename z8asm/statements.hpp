// One source line: label, mnemonic or pseudo-op dispatch, and the listing line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "context.hpp"
#include "isa_tables.hpp"
#include "source.hpp"

namespace z8asm {

enum PseudoOp : int {
    PSEUDO_NONE = 0,
    PSEUDO_ORG,
    PSEUDO_DB,
    PSEUDO_DW,
    PSEUDO_DS,
    PSEUDO_EQU,
    PSEUDO_DEF,
    PSEUDO_END,
    PSEUDO_CPU
};

// LINE_END: END, the rest of the file is not read. LINE_OTHER: the opcode is no mnemonic nor
// pseudo-op (the label is defined all the same): a structure directive or macro call, or an
// error.
enum LineResult { LINE_DONE, LINE_END, LINE_OTHER };

// Resets what a pass begins without: the working group, the scope of local labels, the CPU.
void begin_pass(AssemblerContext& ctx);

// Assembles the line in the context's pass: its bytes go to the object writer, its listing line
// to the console (pass 2 with -l), and the location counter moves past it.
LineResult assemble_statement(AssemblerContext& ctx, const Line& line);
// The error for an opcode that nothing knows.
[[noreturn]] void fail_unknown_opcode(AssemblerContext& ctx, std::string_view opcode);
[[noreturn]] void fail_unknown_line(AssemblerContext& ctx, const Line& line);

// A line that must be a statement (the tests').
inline LineResult process_line(AssemblerContext& ctx, const Line& line) {
    const LineResult result = assemble_statement(ctx, line);
    if (result == LINE_OTHER) fail_unknown_line(ctx, line);
    return result;
}

// Where assemble_statements stopped: at the end of the source's innermost level (no line), or
// after a line that was no plain statement (END, or one for the structure), left warnings or
// failed to be written.
struct StatementsStop {
    const Line* line = nullptr;
    LineResult result = LINE_DONE;
};

// What the replay compares before and after a line of pass 1.
inline TableHistory table_history(const AssemblerContext& ctx) {
    return {ctx.symbols.misses(),
            ctx.symbols.revisions() + ctx.defines.size() + ctx.zilog.functions.size()};
}

// Pass 2: writes and lists the line from pass 1's record when that is sure to be what
// assembling it gives; false when it must be assembled.
bool replay_line(AssemblerContext& ctx, const Line& line);

// Every line the statements see passes here in both passes: pass 1 logs it, pass 2 replays it
// or assembles it. The statement is a parameter of the template, so that each syntax's
// instantiation calls its own directly and inlines it.
using StatementFunction = LineResult (*)(AssemblerContext&, const Line&);
template <StatementFunction statement>
inline LineResult assemble_logged(AssemblerContext& ctx, const Line& line) {
    if (ctx.pass == 2) return replay_line(ctx, line) ? LINE_DONE : statement(ctx, line);
    ctx.replay.begin_line(table_history(ctx));
    const LineResult result = statement(ctx, line);
    ctx.replay.end_line(line.text, ctx.statement_address, table_history(ctx),
                        ctx.warnings.pending());
    return result;
}

// Assembles the source's lines, one statement after another, until one of those stops. Each
// syntax instantiates it beside its statement, so that the one inlines into the other: as a
// call per line the statement cost a tenth of an assembly.
template <StatementFunction statement>
inline StatementsStop assemble_lines(AssemblerContext& ctx, SourceReader& source) {
    while (const Line* line = source.next_line()) {
        const LineResult result = assemble_logged<statement>(ctx, *line);
        if (result != LINE_DONE || ctx.warnings.pending() || ctx.object.write_failed()) {
            return {line, result};
        }
    }
    return {};
}
// The native syntax's.
StatementsStop assemble_statements(AssemblerContext& ctx, SourceReader& source);

// The listing line of a line without bytes (a directive, a skipped or recorded line).
void list_plain_line(AssemblerContext& ctx, const Line& line);
// Bytes as DB writes them: through the object writer, three to a listing line.
void emit_data_bytes(AssemblerContext& ctx, const Line& line, const std::uint8_t* bytes,
                     std::size_t count);

// The steps of a statement that every syntax shares once it has read the line its own way.

// The source side of a listing line: the text shows on the first line of a statement only.
struct ListingText {
    const Line& line;
    bool show = true;
};

// Prints the listing line in pass 2 with -l and moves the location counter past length bytes.
void list_line(AssemblerContext& ctx, const ListingText& source,
               const std::uint8_t* bytes = nullptr, int count = 0, std::uint16_t length = 0);

// DB and DW bytes: a listing line per three bytes or per word; only the first carries the text.
class DataListing {
public:
    DataListing(AssemblerContext& ctx, ListingText& source) : ctx_(ctx), source_(source) {}
    void add_byte(std::uint8_t value);
    void add_word(std::uint16_t value);  // high byte first
    void finish();                       // lists the bytes not listed yet

private:
    void end_line();

    AssemblerContext& ctx_;
    ListingText& source_;
    std::uint8_t bytes_[3] = {};
    int count_ = 0;
};

// Encodes the instruction, emits its bytes and lists it; the syntax error when no form fits.
void assemble_operands(AssemblerContext& ctx, const OpcodeEntry& entry, std::string_view operand1,
                       std::string_view operand2, const ListingText& source);
// ORG, DS and EQU must know their value in pass 1, or the passes would disagree on addresses.
std::uint16_t eval_known_in_pass1(const AssemblerContext& ctx, std::string_view text);
// In pass 2 a warning when they go back over bytes already written; directive names them.
void set_origin(AssemblerContext& ctx, std::uint16_t address, const ListingText& source,
                std::string_view directive);
void reserve(AssemblerContext& ctx, std::uint16_t count, const ListingText& source,
             std::string_view directive);
// CPU / PROCESSOR: a Z8 part, the CMOS ones adding their instructions; any other a fatal error.
void select_processor(AssemblerContext& ctx, std::string_view name);
// A label with its value (entered in pass 1). A local name (".name"; in the Zilog syntax also
// "n$" and "__name") belongs to the last ordinary label; an ordinary one starts a new scope when
// starts_scope (an address label, not an EQU).
void define_label(AssemblerContext& ctx, std::string_view name, std::uint16_t value,
                  bool starts_scope = true);

// The pseudo-op the name is (ignoring case), or PSEUDO_NONE.
PseudoOp find_pseudo_op(std::string_view name);

}  // namespace z8asm
