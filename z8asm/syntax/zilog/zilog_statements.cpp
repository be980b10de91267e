// A source line in the Zilog syntax: fields, labels and directives.
#include "zilog_statements.hpp"

#include <ostream>
#include <string>
#include <vector>

#include "fatal.hpp"
#include "isa_tables.hpp"
#include "text.hpp"
#include "zilog_operands.hpp"

namespace z8asm {

namespace {

enum Directive {
    DIRECTIVE_NONE,
    DIRECTIVE_ORG,
    DIRECTIVE_DB,
    DIRECTIVE_ASCIZ,
    DIRECTIVE_DW,
    DIRECTIVE_DS,
    DIRECTIVE_ALIGN,
    DIRECTIVE_EQU,
    DIRECTIVE_SET,
    DIRECTIVE_CONST,
    DIRECTIVE_FUNCTION,
    DIRECTIVE_END,
    DIRECTIVE_CPU,
    DIRECTIVE_RADIX,
    DIRECTIVE_SETRP,
    DIRECTIVE_ASSUME,
    DIRECTIVE_LISTING,  // titles, pages and listing control: read and passed over
};

// Each name also with a leading dot. The table is searched in order, the most used first.
// clang-format off
constexpr Named<Directive> DIRECTIVES[] = {
    {"DB",    DIRECTIVE_DB},    {"DW",    DIRECTIVE_DW},   {"EQU",    DIRECTIVE_EQU},
    {"ORG",   DIRECTIVE_ORG},
    {"DEFB",  DIRECTIVE_DB},    {"BYTE",  DIRECTIVE_DB},
    {"ASCII", DIRECTIVE_DB},    {"ASCIZ", DIRECTIVE_ASCIZ},
    {"DEFW",  DIRECTIVE_DW},    {"WORD",  DIRECTIVE_DW},
    {"DS",    DIRECTIVE_DS},    {"DEFS",  DIRECTIVE_DS},   {"BLKB",   DIRECTIVE_DS},
    {"BLOCK", DIRECTIVE_DS},    {"ALIGN", DIRECTIVE_ALIGN},
    {"=",     DIRECTIVE_EQU},   {"SET",   DIRECTIVE_SET},
    {"CONST", DIRECTIVE_CONST}, {"FUNCTION", DIRECTIVE_FUNCTION},
    {"END",   DIRECTIVE_END},
    {"CPU",   DIRECTIVE_CPU},   {"PROCESSOR", DIRECTIVE_CPU},
    {"RADIX", DIRECTIVE_RADIX}, {"SETRP", DIRECTIVE_SETRP}, {"ASSUME", DIRECTIVE_ASSUME},
    {"TITLE", DIRECTIVE_LISTING}, {"SUBTTL", DIRECTIVE_LISTING}, {"SBTTL", DIRECTIVE_LISTING},
    {"PAGE",  DIRECTIVE_LISTING}, {"EJECT",  DIRECTIVE_LISTING}, {"LIST",  DIRECTIVE_LISTING},
    {"NOLIST", DIRECTIVE_LISTING},
};
// clang-format on

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

constexpr CharSet WORD_CHARS("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_?$.");
// What ends the plain stretches of an operand text.
constexpr CharSet ITEM_STOPS(";'\"(),");

bool is_word_char(char c) {
    return WORD_CHARS.contains(c);
}

Directive find_directive(std::string_view word) {
    if (word.size() > 1 && word[0] == '.') word.remove_prefix(1);
    // By key: every DB, DW and EQU line asks.
    const Named<Directive>* entry = find_named(DIRECTIVES, word);
    return entry != nullptr ? entry->value : DIRECTIVE_NONE;
}

// A directive whose name field is the name it defines: NAME EQU 5, NAME FUNCTION x, x+1.
bool defines_name(std::string_view word) {
    // Every line asks: most second words show by their first letter that they are none.
    const char first = to_upper(word.empty()                        ? '\0'
                                : word[0] == '.' && word.size() > 1 ? word[1]
                                                                    : word[0]);
    if (first != 'E' && first != 'S' && first != 'F' && first != '=') return false;
    const Directive directive = find_directive(word);
    return directive == DIRECTIVE_EQU || directive == DIRECTIVE_SET ||
           directive == DIRECTIVE_FUNCTION;
}

// The same, or MACRO: the words after which a name in column 1 is the name being defined,
// whatever it spells (TM EQU 18H, LD MACRO).
bool defines_column_1_name(std::string_view word) {
    if (defines_name(word)) return true;
    if (word.size() > 1 && word[0] == '.') word.remove_prefix(1);
    return compare_ignoring_case(word, "MACRO") == 0;
}

// IF, MACRO, INCLUDE and the rest, with or without a dot: directives, not labels, in column 1.
bool is_structure_directive(std::string_view word) {
    if (word.size() > 1 && word[0] == '.') word.remove_prefix(1);
    return find_structure_op(word) != STRUCTURE_NONE;
}

// ERROR, WARNING and ASSERT in column 1: with a dot the checks; without one they were labels
// before they were checks, and stay labels before a word or nothing (the structure takes such a
// line as the check where the word is no mnemonic, directive or macro). Before anything else, a
// quoted text or a parenthesis, the check. after is where the second word ended.
bool is_check_in_column_1(std::string_view first, std::string_view second, const char* after,
                          const char* end) {
    const bool dotted = first.size() > 1 && first[0] == '.';
    if (find_user_check(dotted ? first.substr(1) : first) == CHECK_NONE) return false;
    if (dotted) return true;
    if (!second.empty()) return false;
    while (after != end && is_blank(*after)) ++after;
    return after != end && *after != ';';
}

// The word at p ("=" alone is one), after blanks; p moves past it. Inlined into the reader of
// every line: called from a third place the compiler left it out of line there, and the
// benchmark's Zilog-syntax program took 3.4% more instructions (cachegrind).
[[gnu::always_inline]] inline std::string_view next_word(const char*& p, const char* end) {
    while (p != end && is_blank(*p)) ++p;
    const char* start = p;
    if (p != end && *p == '=') {
        ++p;
    } else {
        while (p != end && is_word_char(*p)) ++p;
    }
    return {start, static_cast<std::size_t>(p - start)};
}

// Whether the word at p is one after which a name in column 1 is a label (above).
bool names_definition(const char* p, const char* end) {
    return defines_column_1_name(next_word(p, end));
}

std::string_view without_trailing_blanks(const char* begin, const char* end) {
    while (end != begin && is_blank(end[-1])) --end;
    return {begin, static_cast<std::size_t>(end - begin)};
}

// Where the item at p ends: at its comma outside strings and parentheses, at a ";" outside
// them (a line's comment) or at the text's end.
const char* item_end(const char* p, const char* end) {
    int depth = 0;
    for (;;) {
        while (p != end && !ITEM_STOPS.contains(*p)) ++p;
        if (p == end || *p == ';') return p;
        const char c = *p;
        if (c == '\'' || c == '"') {
            p += read_quoted(std::string_view(p, static_cast<std::size_t>(end - p)), 0, nullptr);
            continue;
        }
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        if (c == ',' && depth == 0) return p;
        ++p;
    }
}

// The items of an operand text, cut by item_end, without their blanks, taken off as the scan
// passes.
class OperandItems {
public:
    explicit OperandItems(std::string_view text)
        : p_(text.data()), end_(text.data() + text.size()) {
        while (p_ != end_ && is_blank(*p_)) ++p_;
        first_ = p_;
        done_ = p_ == end_ || *p_ == ';';
        stop_ = p_;
    }
    bool done() const { return done_; }
    std::string_view next() {
        const char* start = p_;
        while (start != end_ && is_blank(*start)) ++start;
        const char* const stop = item_end(start, end_);
        if (stop != end_ && *stop == ',') {
            p_ = stop + 1;
        } else {
            done_ = true;
            p_ = stop_ = stop;
        }
        return without_trailing_blanks(start, stop);
    }
    // The whole text the items came from, once done: up to its end or its comment.
    std::string_view text() const { return without_trailing_blanks(first_, stop_); }

private:
    const char* p_;
    const char* end_;
    const char* first_;
    const char* stop_;
    bool done_;
};

// An instruction's operands: the first two items of the text up to the comment, and how many
// there are.
void read_items(const char* p, const char* end, ZilogFields& fields) {
    while (p != end && is_blank(*p)) ++p;
    if (p == end || *p == ';') return;
    for (int n = 0;; ++n) {
        const char* const stop = item_end(p, end);
        if (n < 2) fields.items[n] = without_trailing_blanks(p, stop);
        if (stop == end || *stop != ',') {
            fields.item_count = n < 3 ? n + 1 : 3;
            return;
        }
        p = stop + 1;
        while (p != end && is_blank(*p)) ++p;
    }
}

// The text up to the comment, without blanks at its ends.
std::string_view operand_text(std::string_view rest) {
    OperandItems items(rest);
    while (!items.done()) items.next();
    return items.text();
}

std::vector<std::string_view> split_operands(std::string_view text) {
    std::vector<std::string_view> items;
    for (OperandItems cut(text); !cut.done();) items.push_back(cut.next());
    return items;
}

[[noreturn]] void unknown_opcode(AssemblerContext& ctx, std::string_view opcode) {
    ctx.out << "Syntax error, " << opcode << " is not a valid opcode or pseudo op\n";
    fatal_error("** syntax **", {}, opcode);
}

std::string_view required_name(std::string_view name, std::string_view directive) {
    if (name.empty()) fatal_error(std::string(directive) + " needs a name", {}, directive);
    return name;
}

// The value of an EQU or SET, known in pass 1 and as wide as it is.
std::int64_t whole_value_known_in_pass1(const AssemblerContext& ctx, std::string_view expression) {
    const ZilogValue value = evaluate_zilog(ctx, expression);
    if (ctx.pass == 1 && value.undefined_label) fail_forward_reference(ctx, expression);
    return value.value;
}

// Defines the name in pass 1 with a value known there; pass 2 finds it the same, as a label,
// else the value read an address that moved between the passes ($ after a line that took
// another length). The name keeps the whole value, one wider than a word too: the range is
// checked where the value is used.
void define_constant(AssemblerContext& ctx, std::string_view name, std::string_view expression) {
    const std::int64_t value = whole_value_known_in_pass1(ctx, expression);
    define_label(ctx, name, static_cast<std::uint16_t>(value & 0xFFFF), false);
    if (ctx.pass != 1) return;
    std::string key;
    ctx.symbols.set_whole_value(
        is_zilog_local_name(name) ? scoped_name(ctx.scope, name, key) : name, value);
}

bool is_variable(const AssemblerContext& ctx, std::string_view name) {
    for (const std::string& variable : zilog_state(ctx).variables) {
        if (variable == name) return true;
    }
    return false;
}

// SET takes its value again in each pass, so that each line sees the value set before it.
void set_variable(AssemblerContext& ctx, std::string_view name, std::string_view expression) {
    const std::int64_t value = whole_value_known_in_pass1(ctx, expression);
    const auto word = static_cast<std::uint16_t>(value & 0xFFFF);
    if (std::uint16_t* label = ctx.symbols.find(name)) {
        if (!is_variable(ctx, name)) fatal_error("Duplicate define", {}, name);
        *label = word;
    } else {
        ctx.symbols.define(name, word, true);
        zilog_state(ctx).variables.emplace_back(name);
    }
    ctx.symbols.set_whole_value(name, value);
}

void define_function(AssemblerContext& ctx, std::string_view name, std::string_view operands) {
    if (ctx.pass != 1) return;
    const std::vector<std::string_view> items = split_operands(operands);
    if (items.empty() || items.back().empty()) {
        fatal_error("FUNCTION needs an expression", {}, items.empty() ? operands : items.back());
    }
    for (const ExpressionFunction& function : zilog_state(ctx).functions) {
        if (compare_ignoring_case(function.name, name) == 0) {
            fatal_error("Duplicate function", {}, name);
        }
    }
    ExpressionFunction function{std::string(name), {}, std::string(items.back())};
    for (std::size_t i = 0; i + 1 < items.size(); ++i) function.parameters.emplace_back(items[i]);
    zilog_state(ctx).functions.push_back(std::move(function));
    ++ctx.early_definitions;
}

// A quoted item that the quote ends is a string; 'A'+1 is an expression.
void assemble_data(AssemblerContext& ctx, std::string_view operands, bool words, bool add_zero,
                   ListingText& source) {
    DataListing data(ctx, source);
    for (OperandItems items(operands); !items.done();) {
        const std::string_view item = items.next();
        if (item.empty()) fatal_error("Missing value", {}, item);
        if (!words && (item[0] == '"' || item[0] == '\'')) {
            std::string characters;
            if (read_quoted(item, 0, &characters) == item.size()) {
                for (char c : characters) data.add_byte(static_cast<std::uint8_t>(c));
                continue;
            }
        }
        if (words) {
            data.add_word(evaluate_zilog_word(ctx, item).value);
        } else {
            data.add_byte(checked_byte(evaluate_zilog(ctx, item), "a byte", item));
        }
    }
    if (add_zero) data.add_byte(0);
    data.finish();
}

// The default base of plain numbers, always written in decimal: 10 or 16, the two that sources
// written for this syntax use.
int radix_of(std::string_view text) {
    text = trim_blanks(text);
    if (text == "10" || text == "16") return text == "10" ? 10 : 16;
    fatal_error("Invalid radix '" + std::string(text) + "'", {}, text);
}

// SETRP expr / ASSUME RP:expr: -1 or NOTHING forgets the register pointer.
void assume_register_pointer(AssemblerContext& ctx, std::string_view expression) {
    expression = trim_blanks(expression);
    if (compare_ignoring_case(expression, "NOTHING") == 0) {
        zilog_state(ctx).register_pointer = -1;
        return;
    }
    const ZilogValue value = evaluate_zilog(ctx, expression);
    if (value.undefined_label) fatal_error("Forward reference in SETRP or ASSUME", {}, expression);
    if (value.value == -1) {
        zilog_state(ctx).register_pointer = -1;
        return;
    }
    if (value.value < 0 || value.value > 255) {
        fatal_error("value " + std::to_string(value.value) + " does not fit in a register address",
                    {}, expression);
    }
    zilog_state(ctx).register_pointer = static_cast<int>(value.value);
}

void assume(AssemblerContext& ctx, std::string_view operands) {
    const std::size_t colon = operands.find(':');
    if (colon == std::string_view::npos ||
        compare_ignoring_case(trim_blanks(operands.substr(0, colon)), "RP") != 0) {
        fatal_error("ASSUME takes RP:value", {}, operands);
    }
    if (trim_blanks(operands.substr(colon + 1)).empty()) {
        fatal_error("ASSUME takes RP:value", {}, operands);
    }
    assume_register_pointer(ctx, operands.substr(colon + 1));
}

// At the third operand.
[[noreturn]] void fail_too_many_operands(const ZilogFields& fields) {
    OperandItems items(fields.rest);
    items.next();
    items.next();
    fatal_error("Too many operands", {}, items.next());
}

// An instruction of a CPU with a table of its own: up to isa::MAX_OPERANDS operands (BTJ's
// four), cut again from the text, since the fields keep two.
void assemble_form_instruction(AssemblerContext& ctx, const OpcodeEntry& entry,
                               const ZilogFields& fields, const ListingText& source) {
    std::string_view operands[isa::MAX_OPERANDS];
    int count = 0;
    for (OperandItems items(fields.rest); !items.done();) {
        const std::string_view item = items.next();
        if (count == static_cast<int>(isa::MAX_OPERANDS))
            fatal_error("Too many operands", {}, item);
        operands[count++] = item;
    }
    assemble_form_operands(ctx, entry, operands, count, source);
}

LineResult assemble_directive(AssemblerContext& ctx, Directive directive, const ZilogFields& f,
                              ListingText& source) {
    // DB, DW and DS cut their items where they read them: the comment ends the last.
    const bool cuts_items = directive == DIRECTIVE_DB || directive == DIRECTIVE_ASCIZ ||
                            directive == DIRECTIVE_DW || directive == DIRECTIVE_DS;
    const std::string_view operands = cuts_items ? std::string_view() : operand_text(f.rest);
    // The directives that define their name field; the others give it the address.
    switch (directive) {
        case DIRECTIVE_EQU:
            define_constant(ctx, required_name(f.label, f.opcode), operands);
            list_line(ctx, source);
            return LINE_DONE;
        case DIRECTIVE_SET:
            set_variable(ctx, required_name(f.label, f.opcode), operands);
            list_line(ctx, source);
            return LINE_DONE;
        case DIRECTIVE_FUNCTION:
            define_function(ctx, required_name(f.label, f.opcode), operands);
            list_line(ctx, source);
            return LINE_DONE;
        default:
            break;
    }
    if (!f.label.empty()) define_label(ctx, f.label, ctx.location_counter);
    switch (directive) {
        case DIRECTIVE_ORG:
            set_origin(ctx, eval_known_in_pass1(ctx, operands), source, "ORG");
            break;
        case DIRECTIVE_DB:
        case DIRECTIVE_ASCIZ:
            assemble_data(ctx, f.rest, false, directive == DIRECTIVE_ASCIZ, source);
            break;
        case DIRECTIVE_DW:
            assemble_data(ctx, f.rest, true, false, source);
            break;
        case DIRECTIVE_DS:
            // The count; a fill value after it, as some assemblers take, is not read.
            reserve(ctx, eval_known_in_pass1(ctx, OperandItems(f.rest).next()), source, "DS");
            break;
        case DIRECTIVE_ALIGN: {
            const std::uint16_t boundary = eval_known_in_pass1(ctx, operands);
            if (boundary == 0) fatal_error("ALIGN needs a boundary above 0", {}, operands);
            const auto pad =
                static_cast<std::uint16_t>((boundary - ctx.location_counter % boundary) % boundary);
            reserve(ctx, pad, source, "ALIGN");
            break;
        }
        case DIRECTIVE_CONST: {
            const std::size_t equals = operands.find('=');
            if (equals == std::string_view::npos) {
                fatal_error(".CONST takes NAME = value", {}, operands);
            }
            define_constant(ctx, required_name(trim_blanks(operands.substr(0, equals)), f.opcode),
                            operands.substr(equals + 1));
            list_line(ctx, source);
            break;
        }
        case DIRECTIVE_END:
            list_line(ctx, source);
            return LINE_END;
        case DIRECTIVE_CPU:
            select_processor(ctx, trim_blanks(operands));
            list_line(ctx, source);
            break;
        case DIRECTIVE_RADIX:
            zilog_state(ctx).radix = radix_of(operands);
            list_line(ctx, source);
            break;
        case DIRECTIVE_SETRP:
            assume_register_pointer(ctx, operands);
            list_line(ctx, source);
            break;
        case DIRECTIVE_ASSUME:
            assume(ctx, operands);
            list_line(ctx, source);
            break;
        default:
            list_line(ctx, source);
            break;
    }
    return LINE_DONE;
}

}  // namespace

ZilogFields read_zilog_fields(std::string_view text, const isa::CpuModel& cpu) {
    ZilogFields fields(text.data());
    const char* p = text.data();
    const char* const end = p + text.size();
    // A comment line of the older sources; what it says is not read (don't).
    if (p != end && *p == '*') return fields;
    const char* const line_start = p;
    while (p != end && is_blank(*p)) ++p;
    if (p == end || *p == ';') return fields;  // blank, or a comment
    // The words hold no ";" nor quote: the comment is looked for after them.
    const bool column_1 = p == line_start;
    const std::string_view first = next_word(p, end);
    if (first.empty()) {
        fields.rest = std::string_view(p, static_cast<std::size_t>(end - p));
        return fields;
    }
    // A colon makes a label of any name; without one, a mnemonic is the opcode, and a name that
    // EQU, SET or FUNCTION defines, or one in column 1 that is no directive, is a label. In
    // column 1 the name before a defining directive is a label even when it is a mnemonic.
    if (p != end && *p == ':') {
        fields.label = first;
        ++p;
        if (p != end && *p == ':') ++p;
        fields.opcode = next_word(p, end);
        fields.instruction = find_instruction(fields.opcode, cpu);
    } else if ((fields.instruction = find_instruction(first, cpu)) != nullptr &&
               !(column_1 && names_definition(p, end))) {
        fields.opcode = first;
    } else {
        const char* after = p;
        const std::string_view second = next_word(after, end);
        if (defines_name(second) || (column_1 && defines_column_1_name(second)) ||
            (column_1 && find_directive(first) == DIRECTIVE_NONE &&
             !is_structure_directive(first) && !is_any_mnemonic(first) &&
             !is_check_in_column_1(first, second, after, end))) {
            fields.label = first;
            fields.opcode = second;
            fields.instruction = find_instruction(second, cpu);
            p = after;
        } else {
            fields.opcode = first;
        }
    }
    fields.rest = std::string_view(p, static_cast<std::size_t>(end - p));
    if (fields.instruction != nullptr) read_items(p, end, fields);
    return fields;
}

std::string_view zilog_operand_text(const ZilogFields& fields) {
    return operand_text(fields.rest);
}

namespace {

inline LineResult statement(AssemblerContext& ctx, const Line& line) {
    ListingText source{line};
    ctx.statement_address = ctx.location_counter;
    const ZilogFields fields = read_zilog_fields(line.text, *ctx.cpu);
    if (fields.opcode.empty()) {
        const std::string_view operands = operand_text(fields.rest);
        if (!operands.empty()) unknown_opcode(ctx, operands);
        if (!fields.label.empty()) define_label(ctx, fields.label, ctx.location_counter);
        list_line(ctx, source);
        return LINE_DONE;
    }
    if (const OpcodeEntry* entry = fields.instruction) {
        if (!fields.label.empty()) define_label(ctx, fields.label, ctx.location_counter);
        if (entry->instruction_class == CLASS_FORMS) {
            assemble_form_instruction(ctx, *entry, fields, source);
            return LINE_DONE;
        }
        if (fields.item_count > 2) fail_too_many_operands(fields);
        assemble_operands(ctx, *entry, fields.items[0], fields.items[1], source);
        return LINE_DONE;
    }
    const Directive directive = find_directive(fields.opcode);
    // The structure's directives and macro calls; the label is the structure's to define.
    if (directive == DIRECTIVE_NONE) return LINE_OTHER;
    return assemble_directive(ctx, directive, fields, source);
}

LineResult assemble_zilog_statement(AssemblerContext& ctx, const Line& line) {
    return statement(ctx, line);
}

// A line for the structure: its label is not defined yet, which the structure does where the
// line is no macro definition.
Statement read_statement(const AssemblerContext& ctx, std::string_view text) {
    const ZilogFields fields = read_zilog_fields(text, *ctx.cpu);
    return Statement{fields.label, fields.opcode, zilog_operand_text(fields), true};
}

std::unique_ptr<SyntaxState> make_zilog_state() {
    return std::make_unique<ZilogState>();
}

void begin_zilog_pass(AssemblerContext& ctx) {
    zilog_state(ctx).register_pointer = -1;
    zilog_state(ctx).radix = 10;
    zilog_state(ctx).function_calls = 0;
}

// The whole operand text, read by the Zilog syntax's rules.
StructureValue zilog_structure_value(const AssemblerContext& ctx, std::string_view operands) {
    const std::string_view text = trim_blanks(operands);
    if (text.empty()) return {0, false, text};
    const ZilogValue value = evaluate_zilog(ctx, text);
    return {static_cast<long>(value.value), value.undefined_label, text};
}

// Directives are written with or without a leading dot.
std::string_view zilog_directive_name(std::string_view opcode) {
    if (opcode.size() > 1 && opcode[0] == '.') opcode.remove_prefix(1);
    return opcode;
}

bool is_zilog_directive(std::string_view name) {
    return find_directive(name) != DIRECTIVE_NONE;
}

int zilog_register_pointer(const AssemblerContext& ctx) {
    return zilog_state(ctx).register_pointer;
}

}  // namespace

StatementsStop assemble_zilog_statements(AssemblerContext& ctx, SourceReader& source) {
    return assemble_lines<statement>(ctx, source);
}

// clang-format off
const Syntax ZILOG_SYNTAX = {
    assemble_zilog_statements, assemble_zilog_statement, read_statement, make_zilog_state,
    begin_zilog_pass,
    evaluate_zilog_word, classify_zilog_operand, zilog_index_paren, find_zilog_condition, is_zilog_local_name,
    zilog_register_pointer,
    zilog_structure_value, zilog_directive_name, is_zilog_directive,
};
// clang-format on

}  // namespace z8asm
