// The steps of a statement that every syntax shares once it has read the line its own way:
// labels, encoding by instruction class, data bytes, the listing line; and the loop over the
// lines that each syntax instantiates with its statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "context.hpp"
#include "isa_tables.hpp"
#include "source.hpp"

namespace z8asm {

// Resets what a pass begins without: the scope of local labels, the CPU, and what the syntax
// resets.
void begin_pass(AssemblerContext& ctx);

// The error for an opcode that nothing knows.
[[noreturn]] void fail_unknown_opcode(AssemblerContext& ctx, std::string_view opcode);
[[noreturn]] void fail_unknown_line(AssemblerContext& ctx, const Line& line);

// Assembles a line that must be a statement (the tests'), read by the context's syntax: its
// bytes go to the object writer, its listing line to the console (pass 2 with -l), and the
// location counter moves past it.
inline LineResult process_line(AssemblerContext& ctx, const Line& line) {
    const LineResult result = ctx.syntax().assemble_statement(ctx, line);
    if (result == LINE_OTHER) fail_unknown_line(ctx, line);
    return result;
}

// What the replay compares before and after a line of pass 1.
inline TableHistory table_history(const AssemblerContext& ctx) {
    return {ctx.symbols.misses(), ctx.symbols.revisions() + ctx.early_definitions};
}

// Pass 2: writes and lists the line from pass 1's record when that is sure to be what
// assembling it gives; false when it must be assembled.
bool replay_line(AssemblerContext& ctx, const Line& line);

// The replay's hook: every line the statements see passes here in both passes; pass 1 logs it,
// pass 2 writes it from its record (replay_line) or assembles it. Besides, the replay only
// hears of a line's bytes (put_bytes) and its label (define_label). The statement is a
// parameter of the template, so that each syntax's instantiation calls its own directly and
// inlines it.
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
// call per line the statement cost a Zilog-syntax assembly 1.3% more instructions.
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

// The one way a statement's bytes leave, count of them (none where pass 1 only sizes a jump)
// in a listing line of length bytes: to the object writer, the listing and, in pass 1, the
// replay's record.
void put_bytes(AssemblerContext& ctx, const ListingText& source, const std::uint8_t* bytes,
               int count, std::uint16_t length);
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
// The same for a CLASS_FORMS entry, whose operands (count of them, up to isa::MAX_OPERANDS)
// go to its model's forms.
void assemble_form_operands(AssemblerContext& ctx, const OpcodeEntry& entry,
                            const std::string_view* operands, int count, const ListingText& source);
// ORG, DS and EQU must know their value in pass 1, or the passes would disagree on addresses.
std::uint16_t eval_known_in_pass1(const AssemblerContext& ctx, std::string_view text);
// The error when text read in pass 1 names a label not defined yet.
[[noreturn]] void fail_forward_reference(const AssemblerContext& ctx, std::string_view text);
// In pass 2 a warning when they go back over bytes already written; directive names them.
void set_origin(AssemblerContext& ctx, std::uint16_t address, const ListingText& source,
                std::string_view directive);
void reserve(AssemblerContext& ctx, std::uint16_t count, const ListingText& source,
             std::string_view directive);
// CPU / PROCESSOR: a Z8 part, the CMOS ones adding their instructions; any other a fatal error.
void select_processor(AssemblerContext& ctx, std::string_view name);
// ERROR "text", WARNING "text" and ASSERT expr [, "text"]: the user's own checks, told in
// pass 2, when every name is known (an ASSERT of a name defined further down reads it). operands
// is the rest of the line after the directive, its comment included; opcode the directive's
// name in the line, where ERROR and WARNING are told. They are no syntax's directives: the
// structure takes them after the macros, so that a macro of such a name, which older sources
// may define, is called.
enum UserCheck { CHECK_NONE, CHECK_ERROR, CHECK_WARNING, CHECK_ASSERT };
// The check the name is (ignoring case, without a dot), or CHECK_NONE.
UserCheck find_user_check(std::string_view name);
void user_check(AssemblerContext& ctx, UserCheck check, std::string_view opcode,
                std::string_view operands, const ListingText& source);
// A label with its value (entered in pass 1). A local name (as the syntax tells) belongs to the
// last ordinary label; an ordinary one starts a new scope when
// starts_scope (an address label, not an EQU, which is a constant).
void define_label(AssemblerContext& ctx, std::string_view name, std::uint16_t value,
                  bool starts_scope = true);

}  // namespace z8asm
