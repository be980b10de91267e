// The structure of a source: INCLUDE and INCBIN, conditional assembly, macros and REPT.
#include "structure.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "diagnostics.hpp"
#include "fatal.hpp"
#include "isa_tables.hpp"
#include "scanner.hpp"
#include "statements.hpp"

namespace z8asm {

namespace {

// clang-format off
constexpr struct {
    // Several spellings may share one op, as ENDM, ENDMAC and MACEND do, so the code further down
    // tests the op and takes the spelling for messages from the line. A new row whose name starts
    // with a letter other than I, E, M, L or R also needs that letter in find_structure_op's first
    // test, or it is never found.
    std::string_view name;
    StructureOp op;
} STRUCTURE_OPS[] = {
    {"INCLUDE", STRUCTURE_INCLUDE}, {"INCBIN", STRUCTURE_INCBIN},
    {"IF",      STRUCTURE_IF},      {"IFDEF",  STRUCTURE_IFDEF},   {"IFNDEF", STRUCTURE_IFNDEF},
    {"ELSEIF",  STRUCTURE_ELSEIF},  {"ELSE",   STRUCTURE_ELSE},    {"ENDIF",  STRUCTURE_ENDIF},
    {"MACRO",   STRUCTURE_MACRO},   {"ENDM",   STRUCTURE_ENDM},    {"ENDMAC", STRUCTURE_ENDM},
    {"MACEND",  STRUCTURE_ENDM},    {"LOCAL",  STRUCTURE_LOCAL},   {"EXITM",  STRUCTURE_EXITM},
    {"REPT",    STRUCTURE_REPT},
};
// clang-format on

bool is_name_char(char c) {
    // These characters make up one word of a macro body. Because "." and "?" belong to it, a
    // parameter named x is not replaced inside "tab.x" or "x?1"; "$", "#" and operators end a
    // word.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '?' || c == '.';
}

// The result is a piece of the same text, not a copy, so an error told about it can still be
// placed in its line.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The items of a list at its commas (not those inside quotes or parentheses), up to a ";";
// each without its blanks. An empty text is an empty list.
void split_list(std::string_view text, std::vector<std::string_view>& items) {
    // The characters that mean something here, found by one test per character, not six: 7% of
    // a macro call's instructions.
    static constexpr CharSet MEANINGFUL{";'\"(),"};
    // Clearing keeps the vector's storage, which lets call_macro reuse one vector for its calls
    // without allocating each time.
    items.clear();
    std::size_t start = 0, i = 0;
    int parens = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (!MEANINGFUL.contains(c)) continue;
        if (c == ';') break;
        if (c == '\'' || c == '"') {
            const std::size_t close = text.find(c, i + 1);
            // A quote with no partner skips just the character after it, and later commas separate
            // again: "'a,b" gives "'a" and "b". The bound size - 1 makes the loop's ++i stop
            // exactly at the end when the quote is the last character.
            i = close == std::string_view::npos ? std::min(i + 1, text.size() - 1) : close;
        } else if (c == '(') {
            ++parens;
        } else if (c == ')') {
            --parens;
        } else if (c == ',' && parens <= 0) {
            // Commas within parentheses stay in their item: "f(1,2),3" gives "f(1,2)" and "3". The
            // test is <= 0, not == 0, so that a stray ")" does not glue the rest of the list
            // together.
            items.push_back(trimmed(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    const std::string_view last = trimmed(text.substr(start, i - start));
    // After at least one comma the last item counts even when empty, so "a," is two items, "a" and
    // an empty one, while blank text is none. This lets a macro call pass an empty last argument.
    if (!last.empty() || !items.empty()) items.push_back(last);
}

// The items point into text, which has to outlive the returned vector.
std::vector<std::string_view> split_list(std::string_view text) {
    std::vector<std::string_view> items;
    split_list(text, items);
    return items;
}

std::string_view first_field(std::string_view operands) {
    return FieldReader(operands).next();
}

// R0-R15 and RR0-RR15, in any case: a macro or parameter of such a name would stand for a
// register.
bool is_register_name(std::string_view name) {
    // Despite its name, digits counts the leading R's, two at most; one or two decimal digits must
    // follow. "RR15" has two R's and the value 15 and is a register; "R16" fails on its value,
    // "R015" on its length and "RRR1" on its third R.
    std::size_t digits = 0;
    while (digits < name.size() && digits < 2 && to_upper(name[digits]) == 'R') ++digits;
    if (digits == 0 || name.size() == digits || name.size() > digits + 2) return false;
    int value = 0;
    for (const char c : name.substr(digits)) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return value <= 15;
}

// Used for macro parameters, where one message covers all these cases. define_macro makes the same
// tests on a macro's name in two steps, because it words a register differently; a new kind of
// reserved name has to go into both.
bool is_reserved_name(const AssemblerContext& ctx, std::string_view name) {
    return find_mnemonic(name) != 0 || ctx.syntax().is_directive(name) ||
           find_structure_op(name) != STRUCTURE_NONE || is_register_name(name);
}

// A leading dot is accepted, so ".macro" counts as well; the size test spares other lengths the
// comparison.
bool is_macro_keyword(std::string_view field) {
    if (field.size() > 1 && field[0] == '.') field.remove_prefix(1);
    return field.size() == 5 && compare_ignoring_case(field, "MACRO") == 0;
}

// The structure's name of a directive as the syntax writes it.
std::string_view directive_name(const AssemblerContext& ctx, std::string_view opcode) {
    return ctx.syntax().directive_name(opcode);
}

// The line's text after a piece of it.
std::string_view text_after(const Line& line, std::string_view piece) {
    // The piece must be a view into line.text itself: the offset comes from subtracting pointers,
    // which means nothing for a copy of the same characters.
    return line.text.substr(
        static_cast<std::size_t>(piece.data() + piece.size() - line.text.data()));
}

// ERROR, WARNING or ASSERT, where no macro has the name: a line's opcode, or a label the reader
// left to the structure that stands in column 1 without a colon (the Zilog syntax reads such a
// name there as a label, as older sources did: a mnemonic, directive or macro call after it
// keeps it one).
bool take_user_check(AssemblerContext& ctx, const Line& line, const Statement& statement) {
    // Two readings are tried: the opcode as the check, then a label in column 1. Nothing is
    // defined or printed before one of them fits, so after false the caller can still treat the
    // line as something else.
    std::string_view name = statement.opcode;
    UserCheck check = find_user_check(directive_name(ctx, name));
    if (check != CHECK_NONE) {
        if (statement.label_pending && !statement.label.empty()) {
            define_label(ctx, statement.label, ctx.location_counter);
        }
    } else if (statement.label_pending && statement.label.data() == line.text.data() &&
               text_after(line, statement.label).substr(0, 1) != ":") {
        // The label is the directive here, so no label is defined, and text_after below starts
        // right behind it. What the reader took for the opcode is thus part of the check's
        // operands again.
        name = statement.label;
        check = find_user_check(name);
        if (check == CHECK_NONE) return false;
    } else {
        return false;
    }
    user_check(ctx, check, name, text_after(line, name), ListingText{line});
    return true;
}

// NAME MACRO params (the second field decides), or a syntax's label before MACRO.
bool macro_definition(const Statement& statement, std::string_view& name,
                      std::string_view& parameters) {
    // With the keyword as the opcode, the name is whatever label the syntax read, and it may be
    // empty. It still counts as a definition; define_macro is where the missing name is reported.
    if (is_macro_keyword(statement.opcode)) {
        name = statement.label;
        parameters = statement.operands;
        return true;
    }
    if (statement.opcode.empty()) return false;
    // Every macro call asks: the operands of nearly every one show by their first character
    // that MACRO is not their first field, without reading it (5% of a call's instructions).
    const std::string_view operands = statement.operands;
    // This test can only rule a definition out. For "DELAY 5" the first character is "5" and the
    // answer is no at once; "COPY MSG, 3" gets past it with its "M" and is turned down by the
    // keyword test on the whole field.
    std::size_t first = 0;
    while (first < operands.size() && (operands[first] == ' ' || operands[first] == '\t' ||
                                       operands[first] == ',' || operands[first] == '\n')) {
        ++first;
    }
    if (first == operands.size() || (to_upper(operands[first]) != 'M' && operands[first] != '.')) {
        return false;
    }
    FieldReader fields(operands);
    if (!is_macro_keyword(fields.next())) return false;
    name = statement.opcode;
    parameters = fields.rest();
    return true;
}

bool defines_macro(const Statement& statement) {
    std::string_view name, parameters;
    return macro_definition(statement, name, parameters);
}

// The name where it stands as a whole name in text (for its column), or text when it does not.
std::string_view whole_name_in(std::string_view text, std::string_view name) {
    // For the name X in "MAX+X", the find at 2 is refused because "A" stands before it, and the
    // one at 4 is accepted. The result is a piece of text rather than name itself, so the error
    // can point at the column.
    const auto in_name = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '?' ||
               c == '$';
    };
    for (std::size_t at = text.find(name); at != std::string_view::npos;
         at = text.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !in_name(text[at - 1])) && (end == text.size() || !in_name(text[end]))) {
            return text.substr(at, name.size());
        }
    }
    return text;
}

// The file name is copied, so the site can be kept in a condition or recording after the reader
// has left the line.
SourceSite site_of(const Line& line) {
    return {std::string(line.file), line.number};
}

// Four digits, the highest first, leading zeros kept: 0x1F0 gives "01F0".
std::string address_text(std::uint16_t address) {
    std::string text;
    for (int shift = 12; shift >= 0; shift -= 4) text += UPPER_HEX_DIGITS[(address >> shift) & 0xF];
    return text;
}

std::string upper(std::string_view name) {
    std::string text(name);
    for (char& c : text) c = to_upper(c);
    return text;
}

// The expression of an IF, ELSEIF or REPT, read by the syntax's rules.
StructureValue structure_value(const AssemblerContext& ctx, std::string_view operands) {
    return ctx.syntax().structure_value(ctx, operands);
}

}  // namespace

// Each parameter is replaced wherever it stands as a whole name outside quotes and the
// comment, and each LOCAL name made the expansion's own: worked out once, when the macro is
// defined, so that a call only copies text.
// The body is read by the run's syntax, as its lines will be when expanded.
Structure::Macro Structure::compile_macro(const AssemblerContext& ctx,
                                          const std::vector<std::string>& parameters,
                                          const std::vector<BodyLine>& body) {
    const auto is_local = [&ctx](const Statement& statement) {
        return find_structure_op(directive_name(ctx, statement.opcode)) == STRUCTURE_LOCAL;
    };
    std::vector<std::string> locals;
    for (const BodyLine& body_line : body) {
        const Statement statement = ctx.syntax().read_statement(ctx, body_line.text);
        if (!is_local(statement)) continue;
        for (std::string_view local : split_list(statement.operands)) locals.emplace_back(local);
    }
    Macro macro;
    macro.parameters = parameters.size();
    for (const BodyLine& body_line : body) {
        const std::string_view text = body_line.text;
        // LOCAL has done its work here: the expansions leave it out.
        if (is_local(ctx.syntax().read_statement(ctx, text))) continue;
        // The line keeps the file and number of the macro's body, which call_macro later files
        // with each expanded copy.
        MacroLine line{{}, {}, body_line.file, body_line.number};
        std::size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            if (c == ';') {
                line.text.append(text.substr(i));
                break;
            }
            if (c == '\'' || c == '"') {
                const std::size_t close = text.find(c, i + 1);
                // Quoted text is copied whole, so a parameter's name inside it stays as it is. An
                // unclosed quote takes only itself and the next character, the rule split_list
                // follows too, and replacement goes on after them.
                const std::size_t end =
                    close == std::string_view::npos ? std::min(i + 2, text.size()) : close + 1;
                line.text.append(text.substr(i, end - i));
                i = end;
                continue;
            }
            if (!is_name_char(c)) {
                line.text.push_back(c);
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < text.size() && is_name_char(text[end])) ++end;
            const std::string_view word = text.substr(i, end - i);
            i = end;
            // The comparison is of whole words and is case-sensitive. A parameter is looked for
            // before the locals, so a name that is both is replaced by the argument.
            const auto parameter = std::find(parameters.begin(), parameters.end(), word);
            if (parameter != parameters.end()) {
                // The name itself is left out of the text; the insertion notes where in the
                // shortened text the argument goes. As the text only grows, insertions are stored
                // in rising order, on which the copying in call_macro relies.
                line.insertions.push_back(
                    {line.text.size(), static_cast<int>(parameter - parameters.begin())});
                continue;
            }
            line.text.append(word);
            // A LOCAL name stays in the text, and its suffix goes directly behind it, marked by
            // parameter -1. The flag tells call_macro that this body needs a number written out.
            if (std::find(locals.begin(), locals.end(), word) != locals.end()) {
                line.insertions.push_back({line.text.size(), -1});
                macro.locals = true;
            }
        }
        macro.body.push_back(std::move(line));
    }
    return macro;
}

// The site is still that of the IF: ELSEIF and ELSE change a condition's flags but leave its site
// alone.
void Structure::fail_after_else(const Condition& condition, std::string_view opcode) {
    fatal_error(
        upper(opcode) + " after ELSE",
        upper(opcode) + " after the ELSE of the IF at line " + std::to_string(condition.site.line),
        opcode);
}

StructureOp find_structure_op(std::string_view name) {
    // Every macro call asks: most names show by their first letter that they are none.
    const char first = name.empty() ? '\0' : to_upper(name[0]);
    // These are the first letters of the table's names. An empty name gives '\0' here and so is no
    // structure op either.
    if (first != 'I' && first != 'E' && first != 'M' && first != 'L' && first != 'R') {
        return STRUCTURE_NONE;
    }
    for (const auto& row : STRUCTURE_OPS) {
        if (compare_ignoring_case(name, row.name) == 0) return row.op;
    }
    return STRUCTURE_NONE;
}

// Clears what a pass builds up line by line. The decisions, the first unknown condition and the
// dependencies stay, since pass 2 needs pass 1's decisions. Macros are recorded afresh in each
// pass, and the expansion count restarts so that LOCAL names get the same numbers again.
void Structure::start_pass() {
    conditions_.clear();
    skipping_ = false;
    next_decision_ = 0;
    // The names and the macros go together: find_macro uses a name's index in the one as the
    // position in the other.
    macro_names_ = NameIndex();
    macros_.clear();
    recording_.reset();
    expansions_ = 0;
}

// Looking at the innermost condition is enough, because an IF met inside skipped lines is pushed
// as inactive. The flag is a cached answer and has to be brought up to date after any change to
// conditions_.
void Structure::update_skipping() {
    skipping_ = !conditions_.empty() && !conditions_.back().active;
}

// A definition is asked for separately, since in "NAME MACRO" the opcode is the macro's own name
// and gives no op. INCBIN is the one structure name left out: it emits bytes and leaves blocks and
// the source of the next lines alone.
bool Structure::opens_or_closes_block(const AssemblerContext& ctx, const Statement& statement) {
    const StructureOp op = find_structure_op(directive_name(ctx, statement.opcode));
    return defines_macro(statement) || (op != STRUCTURE_NONE && op != STRUCTURE_INCBIN);
}

// The order of the tests matters. A line inside MACRO or REPT is stored before anything else looks
// at it, so an IF in a body is decided when the body is expanded, not when it is recorded. Skipped
// lines come next, and only then calls, definitions and directives. True means the line was dealt
// with; false leaves it to the caller, with nothing defined or listed.
bool Structure::take_line(AssemblerContext& ctx, SourceReader& source, const Line& line,
                          const Statement& statement) {
    if (recording_) {
        take_recorded_line(ctx, source, line, statement);
        return true;
    }
    if (skipping_) {
        take_skipped_line(ctx, source, line, statement);
        list_plain_line(ctx, line);
        return true;
    }
    // A call first: a fifth of a program's lines may be calls.
    if (const Macro* macro = find_macro(statement.opcode);
        macro != nullptr && !statement.label_pending && !defines_macro(statement)) {
        // This short way is for calls without a pending label. One with such a label goes on to
        // the switch, so that the label is defined at the call's address before the expansion's
        // lines are read.
        list_plain_line(ctx, line);
        call_macro(source, statement.opcode, *macro, statement.operands);
        return true;
    }
    std::string_view name, parameters;
    if (macro_definition(statement, name, parameters)) {
        define_macro(ctx, source, line, name, parameters);
        list_plain_line(ctx, line);
        return true;
    }
    const StructureOp op = find_structure_op(directive_name(ctx, statement.opcode));
    // Done before the op itself, so a label on INCBIN gets the address of the first byte. A line
    // that is neither a directive nor a call keeps its label undefined here: take_user_check
    // defines it if the line is a check, otherwise the caller has it.
    if (statement.label_pending && !statement.label.empty() &&
        (op != STRUCTURE_NONE || find_macro(statement.opcode) != nullptr)) {
        define_label(ctx, statement.label, ctx.location_counter);
    }
    switch (op) {
        case STRUCTURE_NONE: {
            const Macro* macro = find_macro(statement.opcode);
            if (macro == nullptr) return take_user_check(ctx, line, statement);
            list_plain_line(ctx, line);
            call_macro(source, statement.opcode, *macro, statement.operands);
            return true;
        }
        case STRUCTURE_INCLUDE: {
            const std::string path =
                find_file(ctx, source, line, statement.operands, statement.opcode);
            add_dependency(ctx, path);
            list_plain_line(ctx, line);
            source.include(path);
            return true;
        }
        case STRUCTURE_INCBIN: {
            const std::string path =
                find_file(ctx, source, line, statement.operands, statement.opcode);
            add_dependency(ctx, path);
            // If the size cannot be told, both size checks are passed over and the reading below
            // decides. When it can, a file too large is refused without being loaded.
            std::error_code unknown;
            const auto size = std::filesystem::file_size(path, unknown);
            if (!unknown && size > 65536) {
                fatal_error("INCBIN file larger than 64 KiB",
                            in_quotes(path) + " has " + std::to_string(size) +
                                " bytes, more than the Z8's 64 KiB");
            }
            // Computed wider than 16 bits, since at address 0 the whole 65536 bytes are left; at
            // $FFF0 it is 16.
            const std::size_t left = 0x10000 - std::size_t{ctx.location_counter};
            if (!unknown && size > left) {
                fatal_error("INCBIN file larger than the address space left",
                            in_quotes(path) + " has " + std::to_string(size) + " bytes, " +
                                std::to_string(left) + " left from $" +
                                address_text(ctx.location_counter));
            }
            const auto bytes = read_binary_file(path);
            if (!bytes) fatal_error("Can't read INCBIN file", "cannot read " + in_quotes(path));
            emit_data_bytes(ctx, line, bytes->data(), bytes->size());
            return true;
        }
        case STRUCTURE_IF:
        case STRUCTURE_IFDEF:
        case STRUCTURE_IFNDEF: {
            const bool taken = condition(ctx, line, op, statement.operands, statement.opcode);
            // A condition starts as active and decided alike: a true IF is both, a false one
            // neither, which leaves a later ELSEIF or ELSE free to be taken. The depth ties it to
            // the file or expansion it stands in.
            conditions_.push_back({taken, taken, false, source.depth(), site_of(line)});
            break;
        }
        case STRUCTURE_ELSEIF:
        case STRUCTURE_ELSE: {
            // The branch that ends here was assembled: every later one is skipped.
            Condition& innermost_if = innermost(source, op, statement.opcode);
            if (innermost_if.else_seen) fail_after_else(innermost_if, statement.opcode);
            innermost_if.else_seen = op == STRUCTURE_ELSE;
            // The condition of this ELSEIF is not read, and decided stays true. In IF 1, ELSEIF,
            // ELSE the ELSEIF ends the active branch here; the ELSE then arrives in
            // take_skipped_line, finds the IF decided and remains skipped.
            innermost_if.active = false;
            break;
        }
        case STRUCTURE_ENDIF:
            // Called for its check alone: it ends with an error when no IF is open at this depth,
            // so pop_back has something to remove.
            innermost(source, op, statement.opcode);
            conditions_.pop_back();
            break;
        case STRUCTURE_MACRO:
            fatal_error("MACRO without a name", "MACRO needs a name: NAME MACRO [param, ...]",
                        statement.opcode);
        case STRUCTURE_ENDM:
            // An ENDM that closes a recording is handled in take_recorded_line, so one that gets
            // here has nothing to close.
            fatal_error(upper(statement.opcode) + " without MACRO or REPT", {}, statement.opcode);
        case STRUCTURE_LOCAL:
            // compile_macro leaves LOCAL lines out of macro bodies, but the body of a REPT is
            // copied as it stands. A LOCAL met within an expansion is just listed.
            if (source.expansion_depth() == 0) {
                fatal_error("LOCAL outside a macro", {}, statement.opcode);
            }
            break;
        case STRUCTURE_EXITM:
            if (source.expansion_depth() == 0) {
                fatal_error("EXITM outside a macro", {}, statement.opcode);
            }
            list_plain_line(ctx, line);
            source.leave_expansion();
            // The ENDIFs of IFs opened inside the expansion will not be read any more, as with IF,
            // EXITM, ENDIF. Conditions deeper than the level returned to are dropped; otherwise
            // the next ELSE or ENDIF outside would meet one of the wrong depth.
            while (!conditions_.empty() && conditions_.back().depth > source.depth()) {
                conditions_.pop_back();
            }
            update_skipping();
            return true;
        case STRUCTURE_REPT: {
            const StructureValue count = structure_value(ctx, statement.operands);
            if (count.text.empty()) fatal_error("REPT needs a count", {}, statement.opcode);
            // Checked in pass 1 only: by pass 2 the label has its value, and the number of copies
            // could differ between the passes.
            if (ctx.pass == 1 && count.undefined_label) {
                const std::string_view label = first_undefined_name(ctx.symbols, count.text);
                fatal_error("Forward reference in REPT",
                            "forward reference to " + in_quotes(label) +
                                " in REPT: its count must be known where it stands",
                            label);
            }
            // From the next line on, take_recorded_line stores the lines until the matching ENDM.
            // A count of 0 is allowed: the body is still recorded, then expanded to no lines.
            recording_ =
                Recording{true, "REPT", {}, count.value, {}, 0, source.depth(), site_of(line)};
            if (count.value < 0 || count.value > 65535) {
                fatal_error("REPT count out of range",
                            "REPT count " + std::to_string(count.value) + " is not 0 to 65535",
                            count.text);
            }
            break;
        }
    }
    update_skipping();
    list_plain_line(ctx, line);
    return true;
}

// Conditional directives are all that counts here. Labels are not defined, files not opened and
// macros not recorded, so the IFs and ENDIFs of a macro body in a skipped branch are tracked like
// any others.
void Structure::take_skipped_line(AssemblerContext& ctx, const SourceReader& source,
                                  const Line& line, const Statement& statement) {
    const StructureOp op = find_structure_op(directive_name(ctx, statement.opcode));
    switch (op) {
        case STRUCTURE_IF:
        case STRUCTURE_IFDEF:
        case STRUCTURE_IFNDEF:
            // Inside skipped lines no branch of it is taken; its condition is not read.
            conditions_.push_back({false, true, false, source.depth(), site_of(line)});
            break;
        case STRUCTURE_ELSEIF:
        case STRUCTURE_ELSE: {
            Condition& innermost_if = innermost(source, op, statement.opcode);
            if (innermost_if.else_seen) fail_after_else(innermost_if, statement.opcode);
            // A false condition leaves decided false, so the next ELSEIF is tried. In IF 0, ELSEIF
            // 1, ELSE the ELSEIF becomes active and decided, and the ELSE ends it in take_line.
            // Once decided, an ELSEIF's condition is not read and adds no entry to decisions_;
            // pass 2 skips it likewise, which keeps the two in step.
            if (!innermost_if.decided) {
                const bool taken = op == STRUCTURE_ELSE ||
                                   condition(ctx, line, op, statement.operands, statement.opcode);
                innermost_if.active = taken;
                innermost_if.decided = taken;
            }
            innermost_if.else_seen = op == STRUCTURE_ELSE;
            break;
        }
        case STRUCTURE_ENDIF:
            innermost(source, op, statement.opcode);
            conditions_.pop_back();
            break;
        default:
            break;
    }
    update_skipping();
}

void Structure::take_recorded_line(AssemblerContext& ctx, SourceReader& source, const Line& line,
                                   const Statement& statement) {
    Recording& recording = *recording_;
    std::string_view name, parameters;
    const StructureOp op = find_structure_op(directive_name(ctx, statement.opcode));
    if (op == STRUCTURE_REPT || macro_definition(statement, name, parameters)) {
        // Inner blocks are stored as plain text and counted, so that their ENDM does not close
        // this one. In REPT 2, REPT 3, ENDM, ENDM the inner REPT raises nesting to 1, the first
        // ENDM lowers it to 0 and is stored, and the second closes the block.
        ++recording.nesting;
    } else if (op == STRUCTURE_ENDM && recording.nesting-- == 0) {
        list_plain_line(ctx, line);
        // Moved out first, because reset destroys what the reference recording names. With
        // recording_ empty, the expansion's lines are taken as ordinary lines, not stored again.
        Recording done = std::move(recording);
        recording_.reset();
        if (!done.rept) {
            // The name and the macro are added side by side, so the name's index is the macro's
            // position. This happens at ENDM: a macro cannot be called above the end of its
            // definition.
            macro_names_.insert(done.name);
            macros_.push_back(compile_macro(ctx, done.parameters, done.body));
            return;
        }
        Expansion& expansion = source.expand("REPT");
        // The lines are added unchanged, count times over, without parameters or LOCAL suffixes.
        // An inner REPT is copied with its ENDM and recorded in its turn when the reader reaches
        // it.
        for (long i = 0; i < done.count; ++i) {
            for (const BodyLine& body_line : done.body) {
                expansion.add_line(body_line.text, body_line.file, body_line.number);
                source.count_expanded_line(body_line.text.size());
            }
        }
        return;
    }
    // The text is copied, since it is needed at ENDM, after the reader has moved on. An inner ENDM
    // passes through here too.
    recording.body.push_back({std::string(line.text), line.file, line.number});
    list_plain_line(ctx, line);
}

// Pass 1 evaluates and notes each answer in decisions_; pass 2 takes the answers back by position.
// This works only if both passes call it for the same lines in the same order, so a new caller
// must not depend on the pass.
bool Structure::condition(AssemblerContext& ctx, const Line& line, StructureOp op,
                          std::string_view operands, std::string_view opcode) {
    if (ctx.pass != 1) {
        // Decided in pass 1; pass 2 meets the same conditions in the same order. A condition
        // that reads an address which moved between the passes ($ after a line that took
        // another length) may read otherwise now: then the pass-1 branch is the wrong one.
        if (next_decision_ == unknown_decision_) fail_unknown_condition(ctx, operands, opcode);
        const bool taken = next_decision_ < decisions_.size() && decisions_[next_decision_++];
        // IFDEF and IFNDEF are left out of the check, as their answer may rightly differ by now.
        // With IFNDEF X above the definition of X, pass 1 found X missing, while in pass 2 it is
        // in the symbol table; the noted answer is the one to follow.
        if (op == STRUCTURE_IF || op == STRUCTURE_ELSEIF) {
            // Read again for the check alone: its warnings were pass 1's, and never told.
            const bool warnings_active = ctx.warnings.active();
            ctx.warnings.set_active(false);
            const StructureValue value = structure_value(ctx, operands);
            ctx.warnings.set_active(warnings_active);
            if ((value.value != 0) != taken) {
                const auto truth = [](bool b) { return b ? "true" : "false"; };
                fatal_error("Phase error",
                            "phase error: the condition " + in_quotes(value.text) + " is " +
                                truth(!taken) + " in pass 2 but " + truth(taken) + " in pass 1",
                            value.text);
            }
        }
        return taken;
    }
    // For IF and ELSEIF the text is the expression as the syntax delimits it; for IFDEF and IFNDEF
    // it is the first field, taken as a name.
    const std::string_view text = op == STRUCTURE_IF || op == STRUCTURE_ELSEIF
                                      ? structure_value(ctx, operands).text
                                      : first_field(operands);
    if (text.empty()) {
        fatal_error(upper(opcode) + " needs " +
                        (op == STRUCTURE_IF || op == STRUCTURE_ELSEIF ? "a condition" : "a name"),
                    {}, opcode);
    }
    bool taken = false;
    if (op == STRUCTURE_IF || op == STRUCTURE_ELSEIF) {
        const StructureValue value = structure_value(ctx, operands);
        // Only the first such condition is kept, with -1 standing for none yet. Pass 1 goes on
        // after it, so that labels further down are still entered.
        if (value.undefined_label && unknown_decision_ == static_cast<std::size_t>(-1)) {
            unknown_decision_ = decisions_.size();
            unknown_name_.assign(first_undefined_name(ctx.symbols, text));
            unknown_opcode_ = upper(opcode);
            // The line's text belongs to the reader, so a copy is kept, and the saved line is
            // pointed at that copy.
            unknown_text_.assign(line.text);
            unknown_line_ = line;
            unknown_line_.text = unknown_text_;
            // The operands are remembered as an offset and a size, which fit the saved copy as
            // well as the line. When they are not a piece of the line, the size of the whole line
            // is used.
            if (is_piece_of(line, operands)) {
                unknown_operands_at_ = static_cast<std::size_t>(operands.data() - line.text.data());
                unknown_operands_size_ = operands.size();
            } else {
                unknown_operands_size_ = line.text.size();
            }
        }
        // A condition with an undefined name counts as false for the rest of pass 1; pass 2 stops
        // when it reaches it.
        taken = !value.undefined_label && value.value != 0;
    } else {
        // A symbol, an entry of ctx.defines or a macro makes the name defined, as things stand at
        // this line: in pass 1 a definition further down does not count.
        const bool defined = ctx.symbols.find(text) != nullptr ||
                             ctx.defines.find(text).text != nullptr || find_macro(text) != nullptr;
        taken = op == STRUCTURE_IFDEF ? defined : !defined;
    }
    // An answer is appended only when its position is the next free one, while the counter moves
    // on in either case, so that it remains the index of the next condition.
    if (decisions_.size() == next_decision_) decisions_.push_back(taken);
    ++next_decision_;
    return taken;
}

// For a caller that does not stand at the condition: operands and opcode come from what pass 1
// saved, so a condition must have been noted before.
void Structure::fail_unknown_condition(const AssemblerContext& ctx) const {
    fail_unknown_condition(
        ctx, std::string_view(unknown_text_).substr(unknown_operands_at_, unknown_operands_size_),
        unknown_opcode_);
}

void Structure::fail_unknown_condition(const AssemblerContext& ctx, std::string_view operands,
                                       std::string_view opcode) const {
    const std::string_view name = whole_name_in(operands, unknown_name_);
    // The question makes sense once pass 1 has entered its labels: a name still missing is
    // undefined, one that is present was defined below the condition.
    if (ctx.symbols.find(unknown_name_) == nullptr) {
        fatal_error("Undefined Label", in_quotes(unknown_name_) + " is not defined", name);
    }
    fatal_error("Forward reference in IF",
                "forward reference to " + in_quotes(unknown_name_) + " in " + upper(opcode) +
                    ": a condition must be known where it stands",
                name);
}

Structure::Condition& Structure::innermost(const SourceReader& source, StructureOp op,
                                           std::string_view opcode) {
    (void)op;
    // The depths must be equal, so an ENDIF in an included file or an expansion cannot close an IF
    // opened outside it. With an IF at depth 1 and an ENDIF at depth 2, the latter is "without
    // IF". The reference returned holds until conditions_ is next pushed to or popped.
    if (conditions_.empty() || conditions_.back().depth != source.depth()) {
        fatal_error(upper(opcode) + " without IF", {}, opcode);
    }
    return conditions_.back();
}

// All checks come before the recording starts, so a refused name or parameter leaves nothing half
// recorded. The macro is not callable yet; take_recorded_line enters it at ENDM.
void Structure::define_macro(AssemblerContext& ctx, const SourceReader& source, const Line& line,
                             std::string_view name, std::string_view parameters) {
    if (name.empty()) {
        fatal_error("MACRO without a name", "MACRO needs a name: NAME MACRO [param, ...]");
    }
    if (find_mnemonic(name) != 0 || ctx.syntax().is_directive(name) ||
        find_structure_op(name) != STRUCTURE_NONE) {
        fatal_error(
            "Macro name is a mnemonic or directive",
            "a macro cannot be named " + in_quotes(name) + ": that is a mnemonic or directive",
            name);
    }
    if (is_register_name(name)) {
        fatal_error("Macro name is a register",
                    "a macro cannot be named " + in_quotes(name) + ": that is a register", name);
    }
    if (find_macro(name) != nullptr) {
        fatal_error("Macro defined twice", "macro " + in_quotes(name) + " is defined twice", name);
    }
    std::vector<std::string> names;
    for (std::string_view parameter : split_list(parameters)) {
        if (parameter.empty()) fatal_error("Macro parameter without a name", {}, parameters);
        if (is_reserved_name(ctx, parameter)) {
            fatal_error("Macro parameter is a register, mnemonic or directive",
                        "a macro parameter cannot be named " + in_quotes(parameter) +
                            ": that is a register, mnemonic or directive",
                        parameter);
        }
        // A parameter's place in this list is the number its insertions carry and the index of its
        // argument in a call.
        names.emplace_back(parameter);
    }
    recording_ = Recording{false, std::string(name), std::move(names), 0, {},
                           0,     source.depth(),    site_of(line)};
}

// The pointer leads into macros_, so it must not be kept past the next definition, which may move
// the elements.
const Structure::Macro* Structure::find_macro(std::string_view name) const {
    const std::size_t index = macro_names_.find(name);
    return index == NameIndex::NOT_FOUND ? nullptr : &macros_[index];
}

// Expands the macro: each line is its text with the arguments (a missing one is empty) and the
// LOCAL suffix put in, straight into the expansion's buffer.
void Structure::call_macro(SourceReader& source, std::string_view name, const Macro& macro,
                           std::string_view arguments) {
    // One list for every call: a program may call a macro on every fifth line.
    std::vector<std::string_view>& values = arguments_;
    split_list(arguments, values);
    // Too many arguments are an error that points at the first one too many, while too few are
    // accepted and the missing ones become empty.
    if (values.size() > macro.parameters) {
        fatal_error("Too many arguments to macro " + in_quotes(name),
                    std::to_string(values.size()) + " arguments to macro " + in_quotes(name) +
                        ", which takes " + std::to_string(macro.parameters),
                    values[macro.parameters]);
    }
    // Numbered alike in both passes, so a LOCAL label is the same name in each. The number is
    // written only for a body that has one: for every call it was an eighth of the call's cost.
    ++expansions_;
    char digits[24] = {'?', '?'};
    std::string_view suffix;
    if (macro.locals) {
        const char* end = std::to_chars(digits + 2, digits + sizeof digits, expansions_).ptr;
        suffix = std::string_view(digits, static_cast<std::size_t>(end - digits));
    }
    // Both loops below take their values from here, so the lengths added up in the first match
    // what the second copies. A parameter of -1 stands for the LOCAL suffix, and one past the last
    // argument gives empty text.
    const auto inserted = [&](const Insertion& insertion) {
        if (insertion.parameter < 0) return suffix;
        const auto parameter = static_cast<std::size_t>(insertion.parameter);
        return parameter < values.size() ? values[parameter] : std::string_view();
    };
    Expansion& expansion = source.expand(name);
    // The lines' lengths first, so that the buffer grows once and each piece is one copy:
    // appending piece by piece cost 6% more instructions a call.
    std::size_t total = 0;
    for (const MacroLine& body_line : macro.body) {
        std::size_t length = body_line.text.size();
        for (const Insertion& insertion : body_line.insertions) {
            const std::string_view value = inserted(insertion);
            // The arguments of a line of the source may not make a line longer than it.
            if (insertion.parameter >= 0 &&
                insertion.at + (length - body_line.text.size()) + value.size() > MAX_LINE_LENGTH) {
                fatal_error("Line too long", "the expansion of macro " + in_quotes(name) +
                                                 " makes a line longer than " +
                                                 std::to_string(MAX_LINE_LENGTH) + " bytes");
            }
            length += value.size();
        }
        source.count_expanded_line(length);
        total += length;
    }
    // Taken before grow, while the size is still where the new lines will begin. Lines are filed
    // by their offset in the buffer, not by pointer.
    const std::size_t begin = expansion.text.size();
    char* const start = expansion.grow(total);
    char* out = start;
    for (const MacroLine& body_line : macro.body) {
        char* const line = out;
        std::size_t from = 0;
        for (const Insertion& insertion : body_line.insertions) {
            // Copies the fixed text since the last insertion, then the value. The rising order of
            // the insertions matters: the difference is unsigned and would wrap round if one lay
            // before from.
            std::memcpy(out, body_line.text.data() + from, insertion.at - from);
            out += insertion.at - from;
            from = insertion.at;
            const std::string_view value = inserted(insertion);
            // An empty view may hold a null pointer, which memcpy must not be given even for a
            // length of 0.
            if (!value.empty()) std::memcpy(out, value.data(), value.size());
            out += value.size();
        }
        std::memcpy(out, body_line.text.data() + from, body_line.text.size() - from);
        out += body_line.text.size() - from;
        expansion.file_line(begin + static_cast<std::size_t>(line - start),
                            static_cast<std::size_t>(out - line), body_line.file, body_line.number);
    }
}

namespace {

// Only regular files are read: a folder, a device or a pipe (/dev/zero) has no end to read to.
// Says what stands under the name when it is something else.
[[noreturn]] void fail_unusable_file(const AssemblerContext& ctx, const Line& line,
                                     std::string_view name, std::string_view opcode) {
    namespace fs = std::filesystem;
    const fs::path wanted(name);
    // A relative name is looked for beside the file that holds the line, then in the include
    // directories in their order; an absolute one stands for itself.
    std::vector<fs::path> places{wanted.is_absolute() ? wanted
                                                      : fs::path(line.file).parent_path() / wanted};
    if (!wanted.is_absolute()) {
        for (const std::string& directory : ctx.options.include_dirs)
            places.push_back(fs::path(directory) / wanted);
    }
    std::error_code ignored;
    // The first place where anything exists decides the message. A place that cannot be examined
    // counts as empty, since the error code is ignored, and if all are empty the file is reported
    // as not found.
    for (const fs::path& place : places) {
        if (!fs::exists(place, ignored)) continue;
        const bool folder = fs::is_directory(place, ignored);
        fatal_error(
            upper(opcode) + (folder ? " file is a folder" : " file is not a regular file"),
            in_quotes(name) + (folder ? " is a folder" : " is a device or pipe") + ", not a file",
            name);
    }
    fatal_error("Can't find " + upper(opcode) + " file",
                "cannot find " + in_quotes(name) + " beside " + in_quotes(line.file) +
                    (ctx.options.include_dirs.empty() ? "" : " nor in the -I directories"),
                name);
}

}  // namespace

std::string Structure::find_file(const AssemblerContext& ctx, SourceReader& source,
                                 const Line& line, std::string_view operands,
                                 std::string_view opcode) {
    std::string_view name = FieldReader(operands).rest_before_comment();
    // Quotes are taken off only as a matching pair: "a.bin" in double quotes loses them, while a
    // name with a quote at one end keeps it. A pair with nothing between gives the error for a
    // missing name below.
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') &&
        name.back() == name.front()) {
        name = name.substr(1, name.size() - 2);
    }
    if (name.empty()) fatal_error(upper(opcode) + " needs a file name", {}, opcode);
    const auto path = source.find_included(name, line.file, ctx.options.include_dirs);
    if (!path) fail_unusable_file(ctx, line, name, opcode);
    return *path;
}

// Noted in pass 1 alone, because pass 2 reads the same files again. Each path is kept once, in the
// order of first use.
void Structure::add_dependency(const AssemblerContext& ctx, const std::string& path) {
    if (ctx.pass != 1) return;
    if (std::find(dependencies_.begin(), dependencies_.end(), path) == dependencies_.end()) {
        dependencies_.push_back(path);
    }
}

// Checks that no block opened at the current depth is still open. The recording comes first: a
// MACRO or REPT without its ENDM has also swallowed the ENDIFs after it, so an IF left open may be
// only a consequence. Both errors carry the site where the block was opened, not the place where
// its end was missed.
void Structure::level_ends(const SourceReader& source) const {
    if (recording_ && recording_->depth == source.depth()) {
        const std::string what = recording_->rept ? "REPT" : "MACRO";
        throw FatalError(
            "Missing ENDM for the " + what + " at line # " + std::to_string(recording_->site.line),
            what + " without ENDM", {}, recording_->site);
    }
    if (!conditions_.empty() && conditions_.back().depth == source.depth()) {
        const SourceSite& site = conditions_.back().site;
        throw FatalError("Missing ENDIF for the IF at line # " + std::to_string(site.line),
                         "IF without ENDIF", {}, site);
    }
}

}  // namespace z8asm
