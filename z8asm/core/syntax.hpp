// What differs between the syntaxes, chosen once per run: a reader for the lines, and the
// readings of an operand's text that the shared steps ask for. The shared modules (labels,
// the structure, the encoders, the statements' steps, the output) go through this value and
// know no syntax; each syntax's module defines one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "values.hpp"

namespace z8asm {

struct AssemblerContext;
struct Line;
class SourceReader;

// LINE_END: END, the rest of the file is not read. LINE_OTHER: the opcode is no mnemonic nor
// directive of the statements (the label is defined all the same): a structure directive or
// macro call, or an error.
enum LineResult { LINE_DONE, LINE_END, LINE_OTHER };

// Where a syntax's loop over the plain statements stopped: at the end of the source's
// innermost level (no line), or after a line that was no plain statement (END, or one for the
// structure), left warnings or failed to be written.
struct StatementsStop {
    const Line* line = nullptr;
    LineResult result = LINE_DONE;
};

// A line cut into its parts by the reader of its syntax. Each part is a view into the line's
// text: its place there is the span an error about it names.
struct Statement {
    std::string_view label;     // without its colon; empty when there is none
    std::string_view opcode;    // the mnemonic, directive or macro name
    std::string_view operands;  // the rest of the line, comment and all
    // The label is still to be defined (the Zilog syntax's reader leaves it to the structure,
    // since the label of NAME MACRO is the macro's name).
    bool label_pending = false;
};

// The value of an IF, ELSEIF or REPT expression and the text it was read from.
struct StructureValue {
    long value = 0;
    bool undefined_label = false;
    std::string_view text;
};

// What a syntax's reader keeps through a run beyond the shared tables (the Zilog syntax's radix,
// register pointer, variables and functions): its module makes it and alone reads it.
struct SyntaxState {
    virtual ~SyntaxState() = default;
};

struct Syntax {
    // The reader. assemble_lines takes the source's lines one statement after another until
    // one of them stops it; assemble_statement is one line of it (the tests'); read_statement
    // cuts a line that goes to the structure, a macro's or REPT's body line included.
    StatementsStop (*assemble_lines)(AssemblerContext& ctx, SourceReader& source);
    LineResult (*assemble_statement)(AssemblerContext& ctx, const Line& line);
    Statement (*read_statement)(const AssemblerContext& ctx, std::string_view text);
    // The reader's state for a run (nullptr when it keeps none), and what a pass begins without.
    std::unique_ptr<SyntaxState> (*make_state)();
    void (*begin_pass)(AssemblerContext& ctx);

    // Numbers, names and expressions: a word, or (pass 1) an undefined label counted as 0.
    ExprValue (*evaluate)(const AssemblerContext& ctx, std::string_view text);
    // False when the text fits no addressing mode, the result then untouched. With
    // names_are_labels false (an index, which only a register can be) a name that starts with
    // R reads as a register where the syntax allows it.
    bool (*classify_operand)(const AssemblerContext& ctx, std::string_view text, Operand& result,
                             bool names_are_labels);
    // Position of the "(" that opens an index x(rN), or npos.
    std::size_t (*index_paren)(std::string_view operand);
    // The condition's code (in the high nibble), or nothing when the name is none.
    std::optional<std::uint16_t> (*condition_code)(std::string_view name);
    // A local label, which belongs to the last ordinary one.
    bool (*is_local_name)(std::string_view name);
    // The register pointer the source lets the assembler assume (ASSUME RP, SETRP), -1 for
    // none: on the eZ8 its page decides which addresses an 8-bit field reaches.
    int (*register_pointer)(const AssemblerContext& ctx);

    // The structure's reading: an IF, ELSEIF or REPT expression from the operand text, and a
    // directive's name as the structure's table spells it.
    StructureValue (*structure_value)(const AssemblerContext& ctx, std::string_view operands);
    std::string_view (*directive_name)(std::string_view opcode);
    // A directive of the statements, which no macro may be named.
    bool (*is_directive)(std::string_view name);
};

// The two readers; the driver chooses one for the run, the native one unless told otherwise.
extern const Syntax NATIVE_SYNTAX;
extern const Syntax ZILOG_SYNTAX;

}  // namespace z8asm
