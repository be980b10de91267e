// The native syntax's expressions: constants, labels with !H / !L, six operators strictly left to right.
#include "expr.hpp"

#include <algorithm>
#include <optional>

#include "fatal.hpp"

namespace z8asm {

namespace {

constexpr CharSet OPERATOR_STOP("+-*/!|&;");
constexpr CharSet UNDEFINED_STOP("+-*/|&;");
constexpr CharSet CONSTANT_START("%$'0123456789");

// The evaluator's position in one expression; at_end stands for the cursor being "none".
struct ExprCursor {
    std::string_view text;
    std::size_t pos = 0;
    bool at_end = false;
    bool undefined_label = false;
};

// Stops on an operator of the set, or at the end of the text or a ";" (both sets hold it).
void skip_until(ExprCursor& cur, const CharSet& stop_set) {
    while (cur.pos < cur.text.size() && !stop_set.contains(cur.text[cur.pos])) ++cur.pos;
    if (cur.pos == cur.text.size() || cur.text[cur.pos] == ';') cur.at_end = true;
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The constant at the start of text; len receives how many characters it covers, so that a
// character constant is passed over whole ('+' is a constant, not an operator).
std::uint16_t parse_constant(std::string_view text, std::size_t& len) {
    char prefix = text[0];
    if (prefix == '\'') {
        if (text.size() < 2) {
            len = 1;
            return 0;
        }
        len = (text.size() > 2 && text[2] == '\'') ? 3 : 2;
        return static_cast<std::uint16_t>(static_cast<signed char>(text[1]));
    }
    int radix = 10;
    std::size_t i = 0;
    if (prefix == '$') {
        // A "$" alone is no number (JR $ is no jump to 0000).
        if (text.size() < 2 || digit_value(text[1], 16) < 0) {
            fatal_error("Invalid constant",
                        in_quotes(text) + " is no number: '$' needs a hex digit", text);
        }
        radix = 16;
        i = 1;
    } else if (prefix == '%') {
        radix = 2;
        i = 1;
    }
    std::uint16_t value = 0;
    for (; i < text.size(); ++i) {
        int digit = digit_value(text[i], radix);
        if (digit < 0) break;
        value = static_cast<std::uint16_t>(value * radix + digit);
    }
    len = i;
    return value;
}

[[noreturn]] void fail_undefined(std::string_view name) {
    throw FatalError("Undefined Label", "undefined label " + in_quotes(name), name)
        .of_kind(FatalError::ERROR_UNDEFINED);
}

[[noreturn]] void fail_invalid_constant(std::string_view rest) {
    if (rest.empty()) fatal_error("Invalid constant", "a number or label is missing", rest);
    fatal_error("Invalid constant", in_quotes(rest) + " is no number or label", rest);
}

// A constant followed by text that the term reader passes over: the number means something
// other than it seems to.
void warn_skipped_text(const AssemblerContext& ctx, std::string_view term, std::size_t len,
                       std::uint16_t value) {
    while (term.size() > len && (term.back() == ' ' || term.back() == '\t')) term.remove_suffix(1);
    if (term.size() == len) return;  // blanks only
    const std::string_view skipped = term.substr(len);
    std::string why;
    if (term[0] == '%') {
        why = "'%' starts a binary number here";
    } else if (skipped.back() == 'H' || skipped.back() == 'h' ||
               (term.size() > 1 && (term[1] == 'x' || term[1] == 'X'))) {
        why = "hex numbers are written $FF here";
    } else {
        why = in_quotes(skipped) + " after the number is skipped";
    }
    ctx.warnings.warn(in_quotes(term) + " reads as " + std::to_string(value) + ": " + why, term);
}

// A local label ".name" of the current scope, up to the end of the term.
const std::uint16_t* find_local_label(const AssemblerContext& ctx, std::string_view rest) {
    std::size_t end = 1;
    while (end < rest.size() && !OPERATOR_STOP.contains(rest[end])) ++end;
    std::string key;
    return ctx.symbols.find(scoped_name(ctx.scope, rest.substr(0, end), key));
}

std::uint16_t eval_term(const AssemblerContext& ctx, ExprCursor& cur) {
    char c = cur.pos < cur.text.size() ? cur.text[cur.pos] : '\0';
    std::string_view rest = cur.text.substr(std::min(cur.pos, cur.text.size()));
    if (c == '.' && rest.size() > 1 && is_letter(rest[1])) {
        const std::uint16_t* label = find_local_label(ctx, rest);
        if (label == nullptr) {
            if (ctx.pass == 2) fail_undefined(rest.substr(0, rest.find_first_of("+-*/!|&;")));
            cur.undefined_label = true;
            skip_until(cur, UNDEFINED_STOP);
            return 0;
        }
        skip_until(cur, OPERATOR_STOP);
        return *label;
    }
    if (is_letter(c)) {
        // One scan finds both the end of the term and, unless a ";" comes first, the end of the
        // name: the name ends at the first of "!+-*/|&", the term at that or a ";".
        std::size_t stop = cur.pos;
        while (stop < cur.text.size() && !OPERATOR_STOP.contains(cur.text[stop])) ++stop;
        const bool semicolon = stop < cur.text.size() && cur.text[stop] == ';';
        const std::uint16_t* label = semicolon ? ctx.symbols.find_prefix(rest)
                                               : ctx.symbols.find(rest.substr(0, stop - cur.pos));
        if (label == nullptr) {
            if (ctx.pass == 2) fail_undefined(rest.substr(0, stop - cur.pos));
            cur.undefined_label = true;
            skip_until(cur, UNDEFINED_STOP);
            return 0;
        }
        std::uint16_t value = *label;
        cur.pos = stop;
        cur.at_end = stop == cur.text.size() || semicolon;
        if (cur.at_end || cur.text[cur.pos] != '!') return value;
        ++cur.pos;
        char op = cur.pos < cur.text.size() ? cur.text[cur.pos] : '\0';
        if (op == 'H' || op == 'h') {
            skip_until(cur, OPERATOR_STOP);
            return static_cast<std::uint16_t>((value >> 8) & 0xFF);
        }
        if (op == 'L' || op == 'l') {
            skip_until(cur, OPERATOR_STOP);
            return static_cast<std::uint16_t>(value & 0xFF);
        }
        fatal_error(
            "Invalid address operator",
            "invalid address operator " + in_quotes(cur.text.substr(cur.pos - 1, 2)) + ": !H or !L",
            cur.text.substr(cur.pos - 1));
    }
    if (c == '\0' || !CONSTANT_START.contains(c)) fail_invalid_constant(rest);
    std::size_t len = 0;
    std::uint16_t value = parse_constant(rest, len);
    const std::size_t start = cur.pos;
    cur.pos += len;
    const std::size_t skipped_from = cur.pos;
    skip_until(cur, OPERATOR_STOP);
    if (cur.pos != skipped_from && ctx.warnings.active()) {
        warn_skipped_text(ctx, cur.text.substr(start, cur.pos - start), len, value);
    }
    return value;
}

}  // namespace

ExprValue evaluate_native(const AssemblerContext& ctx, std::string_view text) {
    if (const std::optional<std::uint16_t> value = plain_number(text)) return {*value, false};
    ExprCursor cur{text};
    std::uint16_t result = eval_term(ctx, cur);
    while (!cur.at_end) {
        char op = cur.text[cur.pos++];
        std::uint16_t term = eval_term(ctx, cur);
        switch (op) {
            case '+':
                result = static_cast<std::uint16_t>(result + term);
                break;
            case '-':
                result = static_cast<std::uint16_t>(result - term);
                break;
            case '*':
                result = static_cast<std::uint16_t>(static_cast<std::uint32_t>(result) * term);
                break;
            case '|':
                result = static_cast<std::uint16_t>(result | term);
                break;
            case '&':
                result = static_cast<std::uint16_t>(result & term);
                break;
            case '/': {
                // Signed division; a zero or negative divisor leaves the result as it is.
                auto divisor = static_cast<std::int16_t>(term);
                if (divisor > 0) {
                    result =
                        static_cast<std::uint16_t>(static_cast<std::int16_t>(result) / divisor);
                }
                break;
            }
            default:  // '!' after a term: the next term is read and dropped
                break;
        }
    }
    return {result, cur.undefined_label};
}

}  // namespace z8asm
