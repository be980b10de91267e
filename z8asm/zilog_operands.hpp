// The Zilog syntax's operands: its numbers, names and expressions, and the shapes an operand
// is written in. Only the reading differs from the native syntax; the encoders are shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "context.hpp"
#include "values.hpp"

namespace z8asm {

struct ZilogValue {
    std::int64_t value = 0;
    bool undefined_label = false;  // pass 1 met a label not defined (yet), counted as 0
};

// C-like precedence, at least 32 bits wide. Fatal on a malformed expression, a division by zero
// or (pass 2) an undefined label.
ZilogValue evaluate_zilog(const AssemblerContext& ctx, std::string_view text);
// A word, -32768 to 65535; a value outside is a fatal error that names it.
ExprValue evaluate_zilog_word(const AssemblerContext& ctx, std::string_view text);
// A byte, -128 to 255 (a word FF80 to FFFF counts as its negative, so that a name equated to -1
// still is one), as its low 8 bits; what names the use in the error.
std::uint8_t checked_byte(const ZilogValue& value, const char* what);

// The shape of the operand: rN, rrN, @rN, @rrN, (rN), (rrN), #expr, @expr or a bare expression.
bool classify_zilog_operand(const AssemblerContext& ctx, std::string_view text, Operand& result);
// Position of the "(" of an index expr(rN), or npos: parentheses that do not hold a working
// register after a base are grouping. Inline up to the test that nearly every operand fails
// (an index holds four characters or more and ends in ")", blanks aside): as a call, every
// operand of two cost 1% of the instructions of a Zilog-syntax assembly (release build).
std::size_t find_zilog_index_paren(std::string_view operand);
inline std::size_t zilog_index_paren(std::string_view operand) {
    if (operand.size() < 4) return std::string_view::npos;
    const char last = operand.back();
    if (last != ')' && last != ' ' && last != '\t') return std::string_view::npos;
    return find_zilog_index_paren(operand);
}
// The native condition names and T (always), F (never).
std::optional<std::uint16_t> find_zilog_condition(std::string_view name);
// P0 to SPL, ignoring case; the value a name has when no label of that name is defined.
std::optional<isa::RegisterAddress> find_control_register(std::string_view name);

// The text without blanks and tabs at both ends. Inlined: a Zilog-syntax operand passes
// through it three or four times, nearly always with no blank to take, and as a call it cost
// a twentieth of such an assembly.
[[gnu::always_inline]] inline std::string_view trim_blanks(std::string_view text) {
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
