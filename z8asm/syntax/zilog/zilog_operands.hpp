// The Zilog syntax's operands: its numbers, names and expressions, and the shapes an operand
// is written in. Only the reading differs from the native syntax; the encoders are shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context.hpp"
#include "values.hpp"

namespace z8asm {

// NAME FUNCTION p1, ..., body: an expression with parameters.
struct ExpressionFunction {
    std::string name;
    std::vector<std::string> parameters;
    std::string body;
};

// What the Zilog syntax's reader knows beyond the shared tables.
struct ZilogState : SyntaxState {
    int register_pointer = -1;           // ASSUME RP / SETRP; -1 when the assembler may assume none
    int radix = 10;                      // of plain numbers (RADIX)
    std::vector<std::string> variables;  // names defined by SET, which SET may redefine
    std::vector<ExpressionFunction> functions;  // defined in pass 1
    std::size_t function_calls = 0;             // this pass's, which MAX_FUNCTION_CALLS bounds
};

// Calls of the source's functions in one pass: functions that each call the one before eight
// times grow as fast as macros that do, and are bounded as the expansion is, by as many calls
// as it has lines.
inline constexpr std::size_t MAX_FUNCTION_CALLS = 2000000;

// The run's, which the Zilog syntax made (ZILOG_SYNTAX.make_state).
inline ZilogState& zilog_state(const AssemblerContext& ctx) {
    return static_cast<ZilogState&>(*ctx.syntax_state);
}

struct ZilogValue {
    std::int64_t value = 0;
    bool undefined_label = false;  // pass 1 met a label not defined (yet), counted as 0
};

// C-like precedence, 64 bits wide, a name's value wider than a word whole. Fatal on a malformed
// expression, a division by zero or (pass 2) an undefined label.
ZilogValue evaluate_zilog(const AssemblerContext& ctx, std::string_view text);
// A word, -32768 to 65535; a value outside is a fatal error that names it.
ExprValue evaluate_zilog_word(const AssemblerContext& ctx, std::string_view text);
// A byte, -128 to 255 (a word FF80 to FFFF counts as its negative, so that a name equated to -1
// still is one), as its low 8 bits; what names the use in the error, at is the text the value
// was read from.
std::uint8_t checked_byte(const ZilogValue& value, const char* what, std::string_view at);

// The shape of the operand: rN, rrN, @rN, @rrN, (rN), (rrN), #expr, @expr or a bare expression.
// A name is a label wherever it stands: the last parameter, the native syntax's, is not read.
bool classify_zilog_operand(const AssemblerContext& ctx, std::string_view text, Operand& result,
                            bool names_are_labels = true);
// Position of the "(" of an index expr(rN), or npos: parentheses that do not hold a working
// register after a base are grouping.
std::size_t zilog_index_paren(std::string_view operand);
// A local label: ".name", "n$" (digits, then "$") and "__name".
bool is_zilog_local_name(std::string_view name);
// The native condition names and T (always), F (never).
std::optional<std::uint16_t> find_zilog_condition(std::string_view name);
// The CPU's control registers (P0 to SPL; FLAGS, RP, SPH and SPL on the eZ8), ignoring case;
// the value a name has when no label of that name is defined.
std::optional<isa::RegisterAddress> find_control_register(const isa::CpuModel& cpu,
                                                          std::string_view name);

// The text without blanks and tabs at both ends.
inline std::string_view trim_blanks(std::string_view text) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && (*begin == ' ' || *begin == '\t')) ++begin;
    while (end != begin && (end[-1] == ' ' || end[-1] == '\t')) --end;
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}
// Past the quoted string or character constant that starts at pos (a doubled quote or a
// backslash escape inside it), appending its characters to out when given; fatal when the
// text ends first.
std::size_t read_quoted(std::string_view text, std::size_t pos, std::string* out);

}  // namespace z8asm
