// The Zilog syntax's operands: numbers, names, expressions and operand shapes.
#include "zilog_operands.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "fatal.hpp"
#include "isa_tables.hpp"
#include "text.hpp"

namespace z8asm {

namespace {

constexpr std::size_t zilog_register_count() {
    std::size_t count = 0;
    for (const isa::ControlRegister& reg : isa::Z8_CONTROL_REGISTERS)
        count += (reg.uses & isa::ZILOG_SYNTAX) != 0;
    return count;
}

// The control registers' names that the syntax takes, looked up by key.
constexpr auto CONTROL_REGISTERS = [] {
    struct Names {
        Named<isa::RegisterAddress> entry[zilog_register_count()];
    } names{};
    std::size_t next = 0;
    for (const isa::ControlRegister& reg : isa::Z8_CONTROL_REGISTERS) {
        if ((reg.uses & isa::ZILOG_SYNTAX) != 0)
            names.entry[next++] = Named<isa::RegisterAddress>(reg.name, reg.address);
    }
    return names;
}();

// The shortest and longest of the names, so that most names are told no without the table.
constexpr auto REGISTER_NAME_SIZES = [] {
    std::pair<std::size_t, std::size_t> sizes{SIZE_MAX, 0};
    for (const auto& entry : CONTROL_REGISTERS.entry) {
        sizes.first = std::min(sizes.first, entry.name.size());
        sizes.second = std::max(sizes.second, entry.name.size());
    }
    return sizes;
}();

enum BinaryOp { OP_OR, OP_LOR, OP_XOR, OP_AND, OP_LAND, OP_EQ, OP_NE, OP_LT, OP_LE, OP_GT, OP_GE,
                OP_SHL, OP_SHR, OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_MOD };

// Level 0 binds least. Longer spellings stand before their prefixes ("<<" and "<=" before "<").
constexpr struct {
    std::string_view spelling;
    BinaryOp op;
    int level;
} OPERATORS[] = {
    // spelling  op       level
    {"||",       OP_LOR,  0}, {"|",  OP_OR,   0}, {"OR",  OP_OR,  0}, {"LOR",  OP_LOR,  0},
    {"^",        OP_XOR,  1}, {"XOR", OP_XOR, 1},
    {"&&",       OP_LAND, 2}, {"&",  OP_AND,  2}, {"AND", OP_AND, 2}, {"LAND", OP_LAND, 2},
    {"==",       OP_EQ,   3}, {"<>", OP_NE,   3}, {"!=",  OP_NE,  3}, {"<=",   OP_LE,   3},
    {">=",       OP_GE,   3}, {"<<", OP_SHL,  4}, {">>",  OP_SHR, 4}, {"=",    OP_EQ,   3},
    {"<",        OP_LT,   3}, {">",  OP_GT,   3},
    {"SHL",      OP_SHL,  4}, {"SHR", OP_SHR, 4},
    {"+",        OP_ADD,  5}, {"-",  OP_SUB,  5},
    {"*",        OP_MUL,  6}, {"/",  OP_DIV,  6}, {"MOD", OP_MOD, 6},
};
// clang-format on

constexpr int MAX_FUNCTION_DEPTH = 32;
constexpr int MAX_NESTING = 256;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

constexpr bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// For each character that starts an operator of symbols, those operators in the table's order
// (a longer spelling before its prefix).
struct OperatorsStarting {
    std::uint8_t count = 0;
    std::uint8_t index[4] = {};
};
constexpr auto OPERATORS_BY_START = [] {
    std::array<OperatorsStarting, 128> table{};
    for (std::size_t i = 0; i < std::size(OPERATORS); ++i) {
        const char c = OPERATORS[i].spelling[0];
        if (is_letter(c)) continue;
        OperatorsStarting& entry = table[static_cast<std::size_t>(c)];
        entry.index[entry.count++] = static_cast<std::uint8_t>(i);
    }
    return table;
}();

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_name_start(char c) {
    return is_letter(c) || c == '_' || c == '.' || c == '?';
}

bool is_name_char(char c) {
    return is_letter(c) || is_digit(c) || c == '_' || c == '?' || c == '$';
}

// A name's value: its label's word, or the whole of a value wider than one.
inline std::optional<std::int64_t> symbol_value(const AssemblerContext& ctx, std::string_view key) {
    const std::uint16_t* label = ctx.symbols.find(key);
    if (label == nullptr) return std::nullopt;
    if (const std::int64_t* wide = ctx.symbols.wide_value(key)) return *wide;
    return *label;
}

// rN (0-15) is 1, rrN is 2, anything else (r16, READ) 0.
struct WorkingRegister {
    int kind = 0;
    int number = 0;
};

// Inlined into each of its callers, where every operand passes: left to the compiler, the
// release build's choices cost 0.3% more instructions on the Zilog-syntax program and, through
// what it then inlines elsewhere, 1.5% on the native ones (cachegrind).
[[gnu::always_inline]] inline WorkingRegister working_register(std::string_view text) {
    // Most operands show by their size or first letter that they are none.
    const std::size_t n = text.size();
    if (n < 2 || n > 4 || to_upper(text[0]) != 'R') return {};
    const std::size_t digits = to_upper(text[1]) == 'R' ? 2 : 1;
    if (n == digits || n - digits > 2) return {};
    int number = 0;
    for (std::size_t j = digits; j < n; ++j) {
        if (!is_digit(text[j])) return {};
        number = number * 10 + (text[j] - '0');
    }
    if (number > 15) return {};
    return {static_cast<int>(digits), number};
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

std::int64_t parse_digits(std::string_view digits, int radix, std::string_view token) {
    if (digits.empty()) fatal_error("Invalid number " + quoted(token), {}, token);
    std::int64_t value = 0;
    for (char c : digits) {
        if (c == '_') continue;
        const int digit = digit_value(c, radix);
        if (digit < 0) fatal_error("Invalid number " + quoted(token), {}, token);
        value = value * radix + digit;
        if (value > 0xFFFFFFFFll) fatal_error("Number too large " + quoted(token), {}, token);
    }
    return value;
}

// A token that starts with a digit: 255, 0FFH, 1010B, 0x1F, 0b1010, 0b0000_0100; plain digits
// in the radix. In radix 16 "B" is a digit, so 0b and the B suffix are binary in radix 10 only.
std::int64_t parse_number(std::string_view token, int radix) {
    const char last = to_upper(token.back());
    if (last == 'H') return parse_digits(token.substr(0, token.size() - 1), 16, token);
    if (token.size() > 2 && token[0] == '0' && to_upper(token[1]) == 'X') {
        return parse_digits(token.substr(2), 16, token);
    }
    if (radix != 16) {
        if (token.size() > 2 && token[0] == '0' && to_upper(token[1]) == 'B') {
            return parse_digits(token.substr(2), 2, token);
        }
        if (last == 'B') return parse_digits(token.substr(0, token.size() - 1), 2, token);
    }
    return parse_digits(token, radix, token);
}

int escape_value(char c) {
    switch (c) {
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case '0':
            return 0;
        case 'a':
            return 7;
        case 'b':
            return 8;
        case 'f':
            return 12;
        case 'v':
            return 11;
        case 'e':
            return 27;
        default:
            return static_cast<unsigned char>(c);  // \\, \', \"
    }
}

struct Binding {
    std::string_view name;
    std::int64_t value;
};

// One expression, read by precedence climbing; a function's body is read by a parser of its own
// with the parameters bound. An error names the piece of the text at fault; inside a body,
// which is no piece of the line, the call (site) that read it.
class ExpressionParser {
public:
    ExpressionParser(const AssemblerContext& ctx, std::string_view text,
                     const std::vector<Binding>* bindings, int depth, std::string_view site = {})
        : ctx_(ctx), text_(text), bindings_(bindings), depth_(depth), site_(site) {}

    std::int64_t parse_all() {
        const std::int64_t value = parse_binary(0);
        skip_blanks();
        if (pos_ != text_.size()) fail("Invalid expression " + quoted(text_), text_);
        return value;
    }
    bool undefined_label() const { return undefined_label_; }

private:
    std::string_view at(std::string_view piece) const { return depth_ == 0 ? piece : site_; }
    [[noreturn]] void fail(const std::string& message, std::string_view piece) const {
        fatal_error(message, {}, at(piece));
    }

    void skip_blanks() {
        while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    }
    char peek(std::size_t ahead = 0) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }
    std::string_view read_name() {
        const std::size_t start = pos_++;
        while (pos_ < text_.size() && is_name_char(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    std::string_view name_at_pos() const {
        std::size_t end = pos_ + 1;
        while (end < text_.size() && is_name_char(text_[end])) ++end;
        return text_.substr(pos_, end - pos_);
    }

    // The operator at the cursor, or nullptr; a word operator only as a whole name.
    // Most terms end the operand, so the end is tested first; a symbol is compared only with
    // the operators it starts.
    const auto* peek_operator() {
        using Entry = decltype(&OPERATORS[0]);
        skip_blanks();
        if (pos_ >= text_.size()) return static_cast<Entry>(nullptr);
        const std::string_view rest = text_.substr(pos_);
        const auto first = static_cast<unsigned char>(rest[0]);
        if (!is_letter(rest[0])) {
            if (first >= OPERATORS_BY_START.size()) return static_cast<Entry>(nullptr);
            const OperatorsStarting& starting = OPERATORS_BY_START[first];
            for (int i = 0; i < starting.count; ++i) {
                const auto& candidate = OPERATORS[starting.index[i]];
                if (rest.substr(0, candidate.spelling.size()) == candidate.spelling) {
                    return &candidate;
                }
            }
            return static_cast<Entry>(nullptr);
        }
        const std::string_view word = name_at_pos();
        if (word.size() < 2 || word.size() > 4) return static_cast<Entry>(nullptr);
        for (const auto& candidate : OPERATORS) {
            if (is_letter(candidate.spelling[0]) &&
                compare_ignoring_case(word, candidate.spelling) == 0) {
                return &candidate;
            }
        }
        return static_cast<Entry>(nullptr);
    }

    std::int64_t parse_binary(int min_level) {
        std::int64_t left = parse_unary();
        for (;;) {
            const auto* op = peek_operator();
            if (op == nullptr || op->level < min_level) return left;
            pos_ += op->spelling.size();
            const std::int64_t right = parse_binary(op->level + 1);
            left = apply(op->op, left, right);
        }
    }

    std::int64_t apply(BinaryOp op, std::int64_t a, std::int64_t b) const {
        const auto ua = static_cast<std::uint64_t>(a);
        const auto ub = static_cast<std::uint64_t>(b);
        switch (op) {
            case OP_OR:
                return a | b;
            case OP_LOR:
                return (a != 0 || b != 0) ? 1 : 0;
            case OP_XOR:
                return a ^ b;
            case OP_AND:
                return a & b;
            case OP_LAND:
                return (a != 0 && b != 0) ? 1 : 0;
            case OP_EQ:
                return a == b ? 1 : 0;
            case OP_NE:
                return a != b ? 1 : 0;
            case OP_LT:
                return a < b ? 1 : 0;
            case OP_LE:
                return a <= b ? 1 : 0;
            case OP_GT:
                return a > b ? 1 : 0;
            case OP_GE:
                return a >= b ? 1 : 0;
            case OP_SHL:
                return b < 0 || b > 62 ? 0 : static_cast<std::int64_t>(ua << b);
            case OP_SHR:
                return b < 0 || b > 62 ? (a < 0 ? -1 : 0) : a >> b;
            case OP_ADD:
                return static_cast<std::int64_t>(ua + ub);
            case OP_SUB:
                return static_cast<std::int64_t>(ua - ub);
            case OP_MUL:
                return static_cast<std::int64_t>(ua * ub);
            case OP_DIV:
            case OP_MOD:
                if (b == 0) fail("Division by zero", text_);
                // The one quotient beyond 64 bits, which the processor traps (and MOD with it).
                if (b == -1 && a == std::numeric_limits<std::int64_t>::min()) {
                    fail("Division overflow in " + quoted(text_), text_);
                }
                return op == OP_DIV ? a / b : a % b;
        }
        return 0;
    }

    // Parentheses and unary operators recurse; a line of a million "(" must not overflow the
    // stack.
    std::int64_t parse_unary() {
        if (++nesting_ > MAX_NESTING) fail("Expression nested too deep", text_);
        const std::int64_t value = parse_unary_term();
        --nesting_;
        return value;
    }

    std::int64_t parse_unary_term() {
        skip_blanks();
        const char c = peek();
        if (c == '-' || c == '+' || c == '~' || (c == '!' && peek(1) != '=')) {
            ++pos_;
            const std::int64_t value = parse_unary();
            if (c == '-') return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(value));
            if (c == '~') return ~value;
            if (c == '!') return value == 0 ? 1 : 0;
            return value;
        }
        // .H x and .L x: the operator is a dot and the letter before a blank or "("; .l alone
        // is a local label.
        if (c == '.' && (to_upper(peek(1)) == 'H' || to_upper(peek(1)) == 'L') &&
            (is_blank(peek(2)) || peek(2) == '(')) {
            const bool high = to_upper(peek(1)) == 'H';
            pos_ += 2;
            return byte_of(parse_unary(), high);
        }
        if (is_letter(c)) {
            const std::string_view word = name_at_pos();
            const bool high = compare_ignoring_case(word, "HIGH") == 0;
            if (high || compare_ignoring_case(word, "LOW") == 0) {
                pos_ += word.size();
                const std::int64_t value = parse_unary();
                if (const ExpressionFunction* function = find_function(word)) {
                    return call(*function, {value}, word);
                }
                return byte_of(value, high);
            }
        }
        return parse_primary();
    }

    static std::int64_t byte_of(std::int64_t value, bool high) {
        return high ? (value >> 8) & 0xFF : value & 0xFF;
    }

    std::int64_t parse_primary() {
        skip_blanks();
        const char c = peek();
        if (c == '\0') fail("Missing operand in " + quoted(text_), text_);
        if (c == '(') {
            ++pos_;
            const std::int64_t value = parse_binary(0);
            skip_blanks();
            if (peek() != ')') fail("Missing ')' in " + quoted(text_), text_);
            ++pos_;
            return value;
        }
        if ((c == '$' || c == '%') && digit_value(peek(1), 16) >= 0) {
            const std::size_t start = ++pos_;
            while (pos_ < text_.size() && (digit_value(text_[pos_], 16) >= 0 || text_[pos_] == '_'))
                ++pos_;
            return parse_digits(text_.substr(start, pos_ - start), 16, text_.substr(start - 1));
        }
        if (c == '$') {
            ++pos_;
            return ctx_.statement_address;
        }
        if (c == '\'' || c == '"') {
            std::string characters;
            pos_ = read_quoted(text_, pos_, &characters);
            if (characters.size() != 1)
                fail("Invalid character constant in " + quoted(text_), text_);
            return static_cast<unsigned char>(characters[0]);
        }
        if (is_digit(c)) {
            const std::size_t start = pos_;
            while (pos_ < text_.size() &&
                   (is_letter(text_[pos_]) || is_digit(text_[pos_]) || text_[pos_] == '_')) {
                ++pos_;
            }
            const std::string_view token = text_.substr(start, pos_ - start);
            if (peek() == '$') {
                ++pos_;
                return label_value(text_.substr(start, pos_ - start));
            }
            return parse_number(token, zilog_state(ctx_).radix);
        }
        if (is_name_start(c)) {
            const std::string_view name = read_name();
            if (peek() == '(') return call_named(name);
            return name_value(name);
        }
        fail("Invalid expression " + quoted(text_), text_);
    }

    const ExpressionFunction* find_function(std::string_view name) const {
        for (const ExpressionFunction& function : zilog_state(ctx_).functions) {
            if (compare_ignoring_case(function.name, name) == 0) return &function;
        }
        return nullptr;
    }

    // name(arg, ...): a function of the source, or a built-in HIGH, LOW, hi or lo.
    std::int64_t call_named(std::string_view name) {
        ++pos_;
        std::vector<std::int64_t> arguments;
        skip_blanks();
        if (peek() != ')') {
            for (;;) {
                arguments.push_back(parse_binary(0));
                skip_blanks();
                if (peek() != ',') break;
                ++pos_;
            }
        }
        if (peek() != ')') fail("Missing ')' in " + quoted(text_), text_);
        ++pos_;
        if (const ExpressionFunction* function = find_function(name)) {
            return call(*function, arguments, name);
        }
        const bool high =
            compare_ignoring_case(name, "HIGH") == 0 || compare_ignoring_case(name, "HI") == 0;
        const bool low =
            compare_ignoring_case(name, "LOW") == 0 || compare_ignoring_case(name, "LO") == 0;
        if (!high && !low) fail("Unknown function " + quoted(name), name);
        if (arguments.size() != 1) fail("Wrong number of arguments to " + quoted(name), name);
        return byte_of(arguments[0], high);
    }

    // name is the call's spelling in the text.
    std::int64_t call(const ExpressionFunction& function,
                      const std::vector<std::int64_t>& arguments, std::string_view name) {
        if (arguments.size() != function.parameters.size()) {
            fail("Wrong number of arguments to " + quoted(function.name), name);
        }
        if (depth_ >= MAX_FUNCTION_DEPTH) fail("Functions nested too deep in " + quoted(text_), name);
        if (++zilog_state(ctx_).function_calls > MAX_FUNCTION_CALLS) {
            fail("Function calls beyond " + std::to_string(MAX_FUNCTION_CALLS) +
                     " in one pass, calling " + quoted(function.name) +
                     " (functions that grow without end?)",
                 name);
        }
        std::vector<Binding> bindings;
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            bindings.push_back({function.parameters[i], arguments[i]});
        }
        ExpressionParser body(ctx_, function.body, &bindings, depth_ + 1, at(name));
        const std::int64_t value = body.parse_all();
        undefined_label_ = undefined_label_ || body.undefined_label();
        return value;
    }

    std::int64_t name_value(std::string_view name) {
        if (bindings_ != nullptr) {
            for (const Binding& binding : *bindings_) {
                if (binding.name == name) return binding.value;
            }
        }
        return label_value(name);
    }

    // A label, else a control register; an undefined one counts 0 in pass 1.
    std::int64_t label_value(std::string_view name) {
        const bool local = is_zilog_local_name(name);
        std::string key;
        if (const std::optional<std::int64_t> value =
                symbol_value(ctx_, local ? scoped_name(ctx_.scope, name, key) : name)) {
            return *value;
        }
        if (!local) {
            if (const auto address = find_control_register(*ctx_.cpu, name)) return *address;
        }
        if (ctx_.pass == 2) {
            // Told at its first use only; inside a FUNCTION the call is no use of the name.
            throw FatalError("Undefined label " + quoted(name), {}, at(name))
                .of_kind(depth_ == 0 ? FatalError::ERROR_UNDEFINED : FatalError::ERROR_LINE);
        }
        undefined_label_ = true;
        return 0;
    }

    const AssemblerContext& ctx_;
    std::string_view text_;
    const std::vector<Binding>* bindings_;
    int depth_;
    std::string_view site_;
    std::size_t pos_ = 0;
    int nesting_ = 0;
    bool undefined_label_ = false;
};

[[noreturn]] void fail_range(std::int64_t value, const char* what, std::string_view at) {
    fatal_error("value " + std::to_string(value) + " does not fit in " + what, {}, at);
}

// Fatal unless an undefined label (pass 1) or low <= value <= high; at is the text the value
// was read from.
inline void check_range(const ZilogValue& value, std::int64_t low, std::int64_t high,
                        const char* what, std::string_view at) {
    if (!value.undefined_label && (value.value < low || value.value > high)) {
        fail_range(value.value, what, at);
    }
}

}  // namespace

std::size_t read_quoted(std::string_view text, std::size_t pos, std::string* out) {
    const std::size_t start = pos;
    const char quote = text[pos++];
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == quote) {
            if (pos < text.size() && text[pos] == quote) {
                ++pos;
            } else {
                return pos;
            }
        } else if (c == '\\' && pos < text.size()) {
            const char escaped = text[pos++];
            if (escaped == 'x' && pos < text.size() && digit_value(text[pos], 16) >= 0) {
                int value = 0;
                for (int n = 0; n < 2 && pos < text.size() && digit_value(text[pos], 16) >= 0; ++n)
                    value = value * 16 + digit_value(text[pos++], 16);
                if (out != nullptr) out->push_back(static_cast<char>(value));
                continue;
            }
            if (out != nullptr) out->push_back(static_cast<char>(escape_value(escaped)));
            continue;
        }
        if (out != nullptr) out->push_back(c);  // a doubled quote is one
    }
    fatal_error("Missing closing quote", {}, text.substr(start));
}

namespace {

// Plain terms joined by "+" and "-" without blanks (COUNT, %20, TABLE+1): label names, and
// decimal or %-hex numbers of up to four digits; the value the parser would give, left to
// right, read in one scan. Most operands are one such term: through the parser a Zilog-syntax
// assembly of the benchmark's program takes 13% more instructions. HIGH and LOW are operators
// wherever they stand in a longer text.
std::optional<ZilogValue> plain_sum(const AssemblerContext& ctx, std::string_view text) {
    if (text.empty() || text.size() > 32) return std::nullopt;
    std::int64_t sum = 0;
    bool undefined = false;
    char op = '+';
    for (std::size_t pos = 0;;) {
        const std::size_t start = pos;
        std::int64_t value = 0;
        if (pos < text.size() && is_letter(text[pos])) {
            while (++pos < text.size() && is_name_char(text[pos])) {
            }
            const std::string_view name = text.substr(start, pos - start);
            const auto high_or_low = [name] {
                return (name.size() == 4 && compare_ignoring_case(name, "HIGH") == 0) ||
                       (name.size() == 3 && compare_ignoring_case(name, "LOW") == 0);
            };
            if ((start != 0 || pos != text.size()) && high_or_low()) return std::nullopt;
            if (const std::optional<std::int64_t> label = symbol_value(ctx, name)) {
                value = *label;
            } else if (const std::optional<isa::RegisterAddress> address =
                           find_control_register(*ctx.cpu, name)) {
                value = *address;
            } else if (ctx.pass == 1 && !high_or_low()) {
                // Not defined yet, as the parser counts it; pass 2 leaves the error to it.
                undefined = true;
            } else {
                return std::nullopt;
            }
        } else {
            const int radix = pos < text.size() && text[pos] == '%' ? 16
                              : zilog_state(ctx).radix == 10                ? 10
                                                                     : 0;
            if (radix == 0) return std::nullopt;
            const std::size_t first = radix == 16 ? pos + 1 : pos;
            int digit = 0;
            // Five digits at most are read: a fifth already makes the term no plain one.
            for (pos = first; pos < text.size() && pos - first <= 4 &&
                              (digit = digit_value(text[pos], radix)) >= 0;
                 ++pos) {
                value = value * radix + digit;
            }
            if (pos == first || pos - first > 4) return std::nullopt;
        }
        const auto a = static_cast<std::uint64_t>(sum), b = static_cast<std::uint64_t>(value);
        sum = static_cast<std::int64_t>(op == '+' ? a + b : a - b);
        if (pos == text.size()) return ZilogValue{sum, undefined};
        if (text[pos] != '+' && text[pos] != '-') return std::nullopt;
        op = text[pos++];
    }
}

// The text without blanks at its ends.
ZilogValue evaluate_trimmed(const AssemblerContext& ctx, std::string_view text) {
    if (const std::optional<ZilogValue> value = plain_sum(ctx, text)) return *value;
    ExpressionParser parser(ctx, text, nullptr, 0);
    const std::int64_t value = parser.parse_all();
    return {value, parser.undefined_label()};
}

}  // namespace

ZilogValue evaluate_zilog(const AssemblerContext& ctx, std::string_view text) {
    return evaluate_trimmed(ctx, trim_blanks(text));
}

ExprValue evaluate_zilog_word(const AssemblerContext& ctx, std::string_view text) {
    const ZilogValue value = evaluate_zilog(ctx, text);
    check_range(value, -32768, 65535, "a word", text);
    return {static_cast<std::uint16_t>(value.value & 0xFFFF), value.undefined_label};
}

std::uint8_t checked_byte(const ZilogValue& value, const char* what, std::string_view at) {
    ZilogValue byte = value;
    if (byte.value >= 0xFF80 && byte.value <= 0xFFFF) byte.value -= 0x10000;
    check_range(byte, -128, 255, what, at);
    return static_cast<std::uint8_t>(byte.value & 0xFF);
}

namespace {

std::int64_t last_register(const isa::CpuModel& cpu) {
    return (std::int64_t{1} << cpu.register_address_bits) - 1;
}

// The first register of the working group that the register pointer selects: its high nibble
// on the Z8; on the eZ8 the high nibble is the group within the page its low nibble names.
std::int64_t working_group(int rp, const isa::CpuModel& cpu) {
    if (cpu.register_address_bits <= 8) return rp & 0xF0;
    return (rp & 0x0F) << 8 | (rp & 0xF0);
}

}  // namespace

bool classify_zilog_operand(const AssemblerContext& ctx, std::string_view text, Operand& result,
                            bool) {
    text = trim_blanks(text);
    if (text.empty()) return false;
    if (text[0] == '#') {
        const std::uint8_t immediate =
            checked_byte(evaluate_zilog(ctx, text.substr(1)), "a byte", text);
        result = Operand{AM_IMMEDIATE, immediate, false};
        return true;
    }
    bool indirect = false;
    std::string_view inner = text;
    if (text[0] == '@') {
        indirect = true;
        inner = trim_blanks(text.substr(1));
    } else if (text.size() > 2 && text.front() == '(' && text.back() == ')' &&
               working_register(trim_blanks(text.substr(1, text.size() - 2))).kind != 0) {
        // (r3) and (rr4) are @r3 and @rr4; other parentheses group an expression.
        indirect = true;
        inner = trim_blanks(text.substr(1, text.size() - 2));
    }
    const WorkingRegister reg = working_register(inner);
    if (reg.kind == 2 && reg.number % 2 != 0) {
        fatal_error("Odd register pair " + quoted(inner), {}, inner);
    }
    if (reg.kind != 0) {
        static constexpr AddressMode MODES[2][2] = {{AM_WORK_REG, AM_WORK_PAIR},
                                                    {AM_IND_WORK_REG, AM_IND_WORK_PAIR}};
        result =
            Operand{MODES[indirect][reg.kind - 1], static_cast<std::int16_t>(reg.number), true};
        return true;
    }
    const ZilogValue value = evaluate_trimmed(ctx, inner);
    if (indirect) {
        check_range(value, 0, last_register(*ctx.cpu), "a register address", text);
    } else {
        check_range(value, -32768, 65535, "a word", text);
    }
    Operand operand{indirect ? AM_IND_EXPRESSION : AM_EXPRESSION,
                    static_cast<std::int16_t>(value.value & 0xFFFF), false};
    const int rp = zilog_state(ctx).register_pointer;
    if (rp >= 0 && !value.undefined_label && value.value >= 0 &&
        value.value <= last_register(*ctx.cpu) &&
        (value.value & ~std::int64_t{0x0F}) == working_group(rp, *ctx.cpu)) {
        operand.group_register = static_cast<std::int8_t>(value.value & 0x0F);
    }
    result = operand;
    return true;
}

std::size_t zilog_index_paren(std::string_view operand) {
    while (!operand.empty() && is_blank(operand.back())) operand.remove_suffix(1);
    if (operand.size() < 4 || operand.back() != ')') return std::string_view::npos;
    const std::size_t open = operand.rfind('(');
    if (open == std::string_view::npos || open == 0) return std::string_view::npos;
    const std::string_view base = trim_blanks(operand.substr(0, open));
    if (base.empty() || base[0] == '#' || base[0] == '@') return std::string_view::npos;
    const std::string_view index = trim_blanks(operand.substr(open + 1, operand.size() - open - 2));
    if (working_register(index).kind != 1) return std::string_view::npos;
    return open;
}

bool is_zilog_local_name(std::string_view name) {
    if (name.size() > 1 && name[0] == '.') return true;
    if (name.size() > 2 && name[0] == '_' && name[1] == '_') return true;
    if (name.size() < 2 || name.back() != '$') return false;
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

std::optional<std::uint16_t> find_zilog_condition(std::string_view name) {
    return find_condition_code(trim_blanks(name), isa::ZILOG_SYNTAX);
}

std::optional<isa::RegisterAddress> find_control_register(const isa::CpuModel& cpu,
                                                          std::string_view name) {
    // Another family's names (the eZ8's four) from its model, where no benchmark goes.
    if (cpu.control_registers.data != isa::Z8_CONTROL_REGISTERS) {
        if (const auto* reg = isa::find_control_register(cpu, name, isa::ZILOG_SYNTAX))
            return reg->address;
        return std::nullopt;
    }
    // By key: every name that no label has yet is looked for here in pass 1; most are longer.
    if (name.size() < REGISTER_NAME_SIZES.first || name.size() > REGISTER_NAME_SIZES.second)
        return std::nullopt;
    if (const auto* reg = find_named(CONTROL_REGISTERS.entry, name)) return reg->value;
    return std::nullopt;
}

}  // namespace z8asm
