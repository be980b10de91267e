// The native syntax's reader: a line's fields (a label by its colon, the opcode, operands ended
// by a blank), its pseudo-ops, DEF substitution; instructions and data then take the
// statements' shared steps.
#include "native_statements.hpp"

#include <cstdint>
#include <string>

#include "diagnostics.hpp"
#include "expr.hpp"
#include "fatal.hpp"
#include "isa_tables.hpp"
#include "native_operands.hpp"
#include "scanner.hpp"
#include "statements.hpp"
#include "text.hpp"

namespace z8asm {

namespace {

// clang-format off
constexpr Named<PseudoOp> PSEUDO_OPS[] = {
    {"ORG", PSEUDO_ORG}, {"DB", PSEUDO_DB}, {"DW", PSEUDO_DW},
    {"DS", PSEUDO_DS},   {"EQU", PSEUDO_EQU}, {"DEF", PSEUDO_DEF},
    {"END", PSEUDO_END}, {"CPU", PSEUDO_CPU}, {"PROCESSOR", PSEUDO_CPU},
};
// clang-format on

// Text the instruction does not read: an operand too many, or what follows a blank. Kept out
// of line: inlined into every instruction's path it cost 1.5% more instructions on the
// benchmark's programs (cachegrind, release build).
[[gnu::noinline]] void warn_unread_operands(AssemblerContext& ctx, const OpcodeEntry& entry,
                                            FieldReader& fields, std::string_view operand1,
                                            std::string_view operand2) {
    // Both operands have already been taken from the fields, so this is what the line still holds
    // behind them.
    const std::string_view rest = fields.rest_before_comment();
    const int takes = entry.instruction_class == CLASS_NO_OPERAND    ? 0
                      : entry.instruction_class == CLASS_ONE_OPERAND ? 1
                                                                     : 2;
    // Only the first surplus operand is named: with none allowed that is operand1, even if
    // operand2 is there as well. A two-operand instruction never gets this message; whatever
    // follows its operands falls to the one below.
    const std::string_view too_many = takes == 0 ? operand1 : takes == 1 ? operand2 : "";
    if (!too_many.empty()) {
        ctx.warnings.warn("operand " + in_quotes(too_many) +
                              " is one too many: " + std::string(entry.mnemonic) + " takes " +
                              (takes == 0 ? "none" : "one") + "; it is ignored",
                          too_many);
    } else if (!rest.empty()) {
        ctx.warnings.warn(
            "text " + in_quotes(rest) + " after a blank is ignored: a blank ends the operands",
            rest);
    }
}

// A MACRO line that fails: its body would be read as statements, so the run ends here.
[[noreturn]] void fail_reserved_macro_name(std::string_view name) {
    // The kind is what ends the run; a plain error of the line would let the macro's body be read
    // next.
    throw FatalError(
        "Macro name is a mnemonic or directive",
        "a macro cannot be named " + in_quotes(name) + ": that is a mnemonic or directive", name)
        .of_kind(FatalError::ERROR_STOPS_RUN);
}

// An operand as assembled, a DEF's text in place of its name, and as written in the line.
struct DefinedOperand {
    // Both views start at the same address when no DEF was substituted; a differing address is the
    // sign of a substitution.
    std::string_view text, written;
};

// What is told about a DEF's text points at its name in the line.
void assemble_defined(AssemblerContext& ctx, const OpcodeEntry& entry, DefinedOperand operand1,
                      DefinedOperand operand2, const ListingText& source) {
    // Maps a piece of a DEF's text to the name the line has for it: with 12+X standing for COUNT,
    // a message at X points at COUNT. The end counts as inside, so an empty piece after the last
    // character is mapped too. Addresses are compared as integers because the views may belong to
    // unrelated strings, where comparing pointers by order is unspecified.
    const auto written = [&](std::string_view at) {
        for (const DefinedOperand& operand : {operand1, operand2}) {
            const auto begin = reinterpret_cast<std::uintptr_t>(operand.text.data());
            const auto point = reinterpret_cast<std::uintptr_t>(at.data());
            if (operand.text.data() != operand.written.data() && at.data() != nullptr &&
                point >= begin && point <= begin + operand.text.size()) {
                return operand.written;
            }
        }
        return at;
    };
    try {
        assemble_operands(ctx, entry, operand1.text, operand2.text, source);
    } catch (const FatalError& error) {
        // A stray byte in the DEF's text is named here, where the text is still at hand.
        const std::string_view stray = stray_byte(error.at());
        throw FatalError(error.what(), stray.empty() ? error.detail() : stray_byte_message(stray),
                         written(error.at()), error.site());
    }
    // Reached only when the operands assembled without an error. It has to run while the caller's
    // substituted strings still exist, since the mapping compares addresses within them.
    ctx.warnings.point_at(written);
}

// An instruction of a CPU with a table of its own: up to isa::MAX_OPERANDS operands, each a
// DEF's text in place of its name, what is told about one pointing at the name.
void assemble_form_instruction(AssemblerContext& ctx, const OpcodeEntry& entry, FieldReader& fields,
                               const ListingText& source) {
    // The arrays run in parallel by operand number. The storage lives until the function returns,
    // so text substituted into it stays valid through assembling, a rethrown error's mapping and
    // the last warnings.
    std::string_view operands[isa::MAX_OPERANDS], written[isa::MAX_OPERANDS];
    std::string storage[isa::MAX_OPERANDS];
    int count = 0;
    while (count < static_cast<int>(isa::MAX_OPERANDS)) {
        std::string_view operand = fields.next();
        if (operand.empty()) break;
        // Saved before the substitution, which replaces the view in place.
        written[count] = operand;
        substitute_define(ctx.defines, operand, storage[count]);
        operands[count++] = operand;
    }
    if (ctx.warnings.active() && !fields.done()) {
        const std::string_view rest = fields.rest_before_comment();
        // The limit is spelled out as a word here, so it does not follow a change of
        // isa::MAX_OPERANDS.
        ctx.warnings.warn("text " + in_quotes(rest) + " is not read: " +
                              std::string(entry.mnemonic) + " takes at most four operands",
                          rest);
    }
    // The mapping of assemble_defined, over the operands actually read; a piece that lies in no
    // substituted text is returned as it is.
    const auto as_written = [&](std::string_view at) {
        for (int i = 0; i < count; ++i) {
            const auto begin = reinterpret_cast<std::uintptr_t>(operands[i].data());
            const auto point = reinterpret_cast<std::uintptr_t>(at.data());
            if (operands[i].data() != written[i].data() && at.data() != nullptr && point >= begin &&
                point <= begin + operands[i].size()) {
                return written[i];
            }
        }
        return at;
    };
    try {
        assemble_form_operands(ctx, entry, operands, count, source);
    } catch (const FatalError& error) {
        throw FatalError(error.what(), error.detail(), as_written(error.at()), error.site());
    }
    ctx.warnings.point_at(as_written);
}

void assemble_instruction(AssemblerContext& ctx, const OpcodeEntry& entry, FieldReader& fields,
                          const ListingText& source) {
    // Decided before any field is taken, because the form reader takes the operands from the
    // fields itself.
    if (entry.instruction_class == CLASS_FORMS) {
        assemble_form_instruction(ctx, entry, fields, source);
        return;
    }
    std::string_view operand1 = fields.next();
    // A mnemonic followed by MACRO, as in "LD MACRO", is a macro definition with a reserved name.
    // The test sees the operand as written, before a DEF could replace it.
    if (operand1.size() == 5 && compare_ignoring_case(operand1, "MACRO") == 0) {
        fail_reserved_macro_name(entry.mnemonic);
    }
    std::string_view operand2 = fields.next();
    // Comes before the substitution, so the warning quotes and points at the line's own text.
    if (ctx.warnings.active() &&
        (!fields.done() || (!operand1.empty() && entry.instruction_class == CLASS_NO_OPERAND) ||
         (!operand2.empty() && entry.instruction_class == CLASS_ONE_OPERAND))) {
        warn_unread_operands(ctx, entry, fields, operand1, operand2);
    }
    const std::string_view written1 = operand1, written2 = operand2;
    std::string operand1_text, operand2_text;
    substitute_define(ctx.defines, operand1, operand1_text);
    substitute_define(ctx.defines, operand2, operand2_text);
    // Lines without a DEF name, where neither view has moved, skip the error mapping and go
    // straight to the shared step.
    if (operand1.data() != written1.data() || operand2.data() != written2.data()) {
        assemble_defined(ctx, entry, {operand1, written1}, {operand2, written2}, source);
        return;
    }
    assemble_operands(ctx, entry, operand1, operand2, source);
}

void assemble_db(AssemblerContext& ctx, FieldReader& fields, ListingText& source) {
    DataListing data(ctx, source);
    for (std::string_view item = fields.next_data_item(); !item.empty();
         item = fields.next_data_item()) {
        // A quoted item gives one byte for each character up to the next quote, without the
        // evaluator: 'AB' adds $41 and $42.
        if (item[0] == '\'') {
            for (std::size_t i = 1; i < item.size() && item[i] != '\''; ++i) {
                data.add_byte(static_cast<std::uint8_t>(item[i]));
            }
        } else {
            // Only the low byte is kept, without a range check: $1234 adds $34.
            data.add_byte(static_cast<std::uint8_t>(evaluate_native(ctx, item).value));
        }
    }
    data.finish();
}

// Each item is one 16-bit value from the evaluator. Quoted items have no path of their own here,
// unlike in DB.
void assemble_dw(AssemblerContext& ctx, FieldReader& fields, ListingText& source) {
    DataListing data(ctx, source);
    for (std::string_view item = fields.next(); !item.empty(); item = fields.next()) {
        data.add_word(evaluate_native(ctx, item).value);
    }
}

void assemble_pseudo_op(AssemblerContext& ctx, PseudoOp op, FieldReader& fields,
                        ListingText& source) {
    switch (op) {
        case PSEUDO_ORG:
            set_origin(ctx, eval_known_in_pass1(ctx, fields.next()), source, "ORG");
            break;
        case PSEUDO_DB:
            assemble_db(ctx, fields, source);
            break;
        case PSEUDO_DW:
            assemble_dw(ctx, fields, source);
            break;
        case PSEUDO_DS:
            reserve(ctx, eval_known_in_pass1(ctx, fields.next()), source, "DS");
            break;
        case PSEUDO_EQU:
            // The line's label was defined by statement() at the location counter before this
            // runs; the equate then gives that latest symbol its real value. With no symbol to
            // change, a message is written and assembly goes on.
            if (ctx.pass == 1) {
                const std::uint16_t value = eval_known_in_pass1(ctx, fields.next());
                if (!ctx.symbols.equate_last(value)) {
                    ctx.out << "can't find symbol for equate \n";
                }
            }
            list_line(ctx, source);
            break;
        case PSEUDO_DEF:
            // The order matters: the first field is the name, the second the text that replaces
            // it.
            if (ctx.pass == 1) {
                const std::string_view name = fields.next();
                const std::string_view text = fields.next();
                ctx.defines.add(name, text);
                ++ctx.early_definitions;
            }
            list_line(ctx, source);
            break;
        case PSEUDO_CPU:
            // Done in both passes, as the mnemonics of the lines that follow are looked up in the
            // selected CPU's table.
            select_processor(ctx, fields.next());
            list_line(ctx, source);
            break;
        // statement() handles END itself and passes on no PSEUDO_NONE, so these cases only
        // complete the switch.
        case PSEUDO_END:
        case PSEUDO_NONE:
            break;
    }
}

}  // namespace

// PSEUDO_NONE is 0, which lets statement() test the result directly as a condition.
PseudoOp find_pseudo_op(std::string_view name) {
    // Every DB, DW and EQU asks, and every macro call: by key, where comparing spellings cost a
    // program that calls macros 2% more instructions.
    const Named<PseudoOp>* pseudo = find_named(PSEUDO_OPS, name);
    return pseudo != nullptr ? pseudo->value : PSEUDO_NONE;
}

namespace {

inline LineResult statement(AssemblerContext& ctx, const Line& line) {
    ListingText source{line};
    FieldReader fields(line.text);
    // Fixed before the line emits anything, so it stays at the statement's start while data moves
    // the location counter.
    ctx.statement_address = ctx.location_counter;
    std::string_view opcode = fields.next();
    // The label is defined before the opcode is looked at, so a label alone, or one before an
    // unknown opcode, is defined too.
    if (strip_label_colon(opcode)) {
        define_label(ctx, opcode, ctx.location_counter);
        opcode = fields.next();
    }
    if (opcode.empty()) {
        list_line(ctx, source);
        return LINE_DONE;
    }
    if (const OpcodeEntry* entry = find_instruction(opcode, *ctx.cpu)) {
        assemble_instruction(ctx, *entry, fields, source);
        return LINE_DONE;
    }
    if (const PseudoOp op = find_pseudo_op(opcode)) {
        // Looks ahead on a copy; the original reader must still stand at the first operand for
        // assemble_pseudo_op.
        FieldReader peek = fields;
        if (compare_ignoring_case(peek.next(), "MACRO") == 0) fail_reserved_macro_name(opcode);
        if (op == PSEUDO_END) {
            list_line(ctx, source);
            return LINE_END;
        }
        assemble_pseudo_op(ctx, op, fields, source);
        return LINE_DONE;
    }
    // Neither an instruction nor a pseudo-op: nothing has been listed, and the opcode is left to
    // the caller.
    return LINE_OTHER;
}

}  // namespace

LineResult assemble_statement(AssemblerContext& ctx, const Line& line) {
    return statement(ctx, line);
}

// The same function serves the single line and the loop; as a template argument it can be inlined
// into the loop.
StatementsStop assemble_statements(AssemblerContext& ctx, SourceReader& source) {
    return assemble_lines<statement>(ctx, source);
}

// Only splits the text: "LOOP: LD R1,R2" gives label LOOP, opcode LD and the remaining text as
// operands. No symbol is defined and no DEF substituted. The parts are views, valid only as long
// as the text.
Statement native_statement(std::string_view text) {
    FieldReader fields(text);
    Statement statement;
    std::string_view first = fields.next();
    if (strip_label_colon(first)) {
        statement.label = first;
        first = fields.next();
    }
    statement.opcode = first;
    statement.operands = fields.rest();
    return statement;
}

namespace {

Statement read_statement(const AssemblerContext&, std::string_view text) {
    return native_statement(text);
}

// This syntax keeps no state of its own, so its state pointer is null.
std::unique_ptr<SyntaxState> make_native_state() {
    return nullptr;
}

void begin_native_pass(AssemblerContext&) {}

std::optional<std::uint16_t> native_condition(std::string_view name) {
    return find_condition_code(name);
}

// A dot alone is no local name; at least one character must follow it.
bool is_native_local_name(std::string_view name) {
    return name.size() > 1 && name[0] == '.';
}

// The native syntax assumes none: page 0.
int native_register_pointer(const AssemblerContext&) {
    return -1;
}

// The first field of the operands, read as an expression.
StructureValue native_structure_value(const AssemblerContext& ctx, std::string_view operands) {
    // A missing field gives 0 with empty text, by which a caller can tell it from a written 0. An
    // undefined label is passed on as a flag beside the value.
    const std::string_view text = FieldReader(operands).next();
    if (text.empty()) return {0, false, text};
    const ExprValue value = evaluate_native(ctx, text);
    return {value.value, value.undefined_label, text};
}

// Directives have a single spelling form here, so the opcode is returned unchanged.
std::string_view native_directive_name(std::string_view opcode) {
    return opcode;
}

bool is_native_directive(std::string_view name) {
    return find_pseudo_op(name) != PSEUDO_NONE;
}

}  // namespace

// clang-format off
const Syntax NATIVE_SYNTAX = {
    assemble_statements, assemble_statement, read_statement, make_native_state, begin_native_pass,
    evaluate_native, classify_native_operand, index_paren, native_condition, is_native_local_name,
    native_register_pointer,
    native_structure_value, native_directive_name, is_native_directive,
};
// clang-format on

}  // namespace z8asm
