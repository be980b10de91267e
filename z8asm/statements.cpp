// One source line: label, mnemonic or pseudo-op dispatch, and the listing line.
#include "statements.hpp"

#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "encoder.hpp"
#include "expr.hpp"
#include "fatal.hpp"
#include "isa_tables.hpp"
#include "operands.hpp"
#include "scanner.hpp"
#include "special_forms.hpp"

namespace z8asm {

namespace {

// clang-format off
constexpr struct {
    std::string_view name;
    PseudoOp op;
} PSEUDO_OPS[] = {
    {"ORG", PSEUDO_ORG}, {"DB", PSEUDO_DB}, {"DW", PSEUDO_DW},
    {"DS", PSEUDO_DS},   {"EQU", PSEUDO_EQU}, {"DEF", PSEUDO_DEF},
};
// clang-format on

// The source side of a listing line: the text shows on the first line of a statement only.
struct ListingText {
    const Line& line;
    bool show = true;
};

// The bytes of one listing line of DB or DW, which the location counter then moves past.
struct DataLine {
    std::uint8_t bytes[3] = {};
    int count = 0;
    std::uint16_t length = 0;
};

// Out of line: every line passes through list_line, few of them print. The line is built in
// one buffer and handed to the stream's buffer whole: a listing is as long as the source.
[[gnu::noinline]] void print_listing_line(std::ostream& out, std::uint16_t address,
                                          const ListingText& source, const std::uint8_t* bytes,
                                          int count, std::uint16_t length) {
    if (!out.good()) return;
    // Address, blank, up to eight bytes of three characters, up to eleven blanks.
    char head[4 + 1 + 8 * 3 + 11];
    char* p = head;
    for (int shift = 12; shift >= 0; shift -= 4) *p++ = LOWER_HEX_DIGITS[(address >> shift) & 0xF];
    *p++ = ' ';
    for (int i = 0; i < count; ++i) {
        *p++ = LOWER_HEX_DIGITS[bytes[i] >> 4];
        *p++ = LOWER_HEX_DIGITS[bytes[i] & 0xF];
        *p++ = ' ';
    }
    std::string_view text;
    if (source.show) {
        // The source text starts in column 17 whenever the line holds length bytes.
        for (int blanks = 11 - 3 * length; blanks > 0; --blanks) *p++ = ' ';
        text = source.line.text;
        // Column 16 marks a line of an included file or of an expansion.
        if (source.line.origin != ORIGIN_SOURCE && p - head == 16) {
            head[15] = source.line.origin == ORIGIN_INCLUDE ? '=' : '+';
        }
    }
    const bool line_end = !source.show || source.line.has_end;
    const auto head_length = static_cast<std::size_t>(p - head);
    const std::size_t size = head_length + text.size() + (line_end ? 1 : 0);
    char small[256];
    std::string large;
    char* line = small;
    if (size > sizeof small) {
        large.resize(size);
        line = large.data();
    }
    std::memcpy(line, head, head_length);
    if (!text.empty()) std::memcpy(line + head_length, text.data(), text.size());
    if (line_end) line[size - 1] = '\n';
    const auto written = static_cast<std::streamsize>(size);
    if (out.rdbuf()->sputn(line, written) != written) out.setstate(std::ios::badbit);
}

// Prints the listing line in pass 2 with -l and moves the location counter past length bytes.
void list_line(AssemblerContext& ctx, const ListingText& source,
               const std::uint8_t* bytes = nullptr, int count = 0, std::uint16_t length = 0) {
    if (ctx.pass == 2 && ctx.options.listing) {
        print_listing_line(ctx.out, ctx.location_counter, source, bytes, count, length);
    }
    ctx.location_counter = static_cast<std::uint16_t>(ctx.location_counter + length);
}

// After the bytes of a statement (pass 2 only writes them).
void warn_if_wrapped(AssemblerContext& ctx) {
    if (ctx.object.take_wrap()) ctx.warnings.warn("output wraps past FFFF to 0000");
}

[[noreturn, gnu::cold, gnu::noinline]] void fail_forward_reference(const AssemblerContext& ctx,
                                                                   std::string_view text,
                                                                   std::string_view directive) {
    const std::string_view name = first_undefined_label(ctx, text);
    fatal_error("Forward reference in ORG, DS or EQU",
                "forward reference to " + in_quotes(name) + " in " + std::string(directive) +
                    ": its value must be known where it stands",
                name);
}

// ORG, DS and EQU must know their value in pass 1, or the passes would disagree on addresses.
std::uint16_t eval_known_in_pass1(const AssemblerContext& ctx, std::string_view text,
                                  std::string_view directive) {
    const ExprValue value = evaluate(ctx, text);
    if (ctx.pass == 1 && value.undefined_label) fail_forward_reference(ctx, text, directive);
    return value.value;
}

// In pass 2 a move of the location counter back over bytes already written: the later bytes
// overwrite the earlier ones in the image.
[[gnu::cold, gnu::noinline]] void warn_if_going_back(AssemblerContext& ctx, std::uint16_t from,
                                                     std::uint16_t to, std::string_view directive) {
    if (!ctx.warnings.active() || to >= from || !ctx.object.written_between(to, from)) return;
    char range[16];
    std::snprintf(range, sizeof range, "%04X to %04X", to, static_cast<unsigned>(from - 1));
    ctx.warnings.warn(std::string(directive) + " goes back over bytes already written (" + range +
                      ")");
}

// Why no form of the instruction fits, for the error line: a value too large for its field,
// or the operands as written.
[[gnu::cold, gnu::noinline]] std::string refusal_detail(const AssemblerContext& ctx,
                                                        const OpcodeEntry& entry,
                                                        std::string_view operand1,
                                                        std::string_view operand2) {
    for (std::string_view operand : {operand1, operand2}) {
        if (operand.size() < 2 || operand[0] != '#') continue;
        try {
            const auto value = static_cast<std::int16_t>(eval_expression(ctx, operand.substr(1)));
            if (value < 0 || value > 255) {
                return "value " + std::to_string(value) + " does not fit in a byte";
            }
        } catch (const FatalError&) {
        }
    }
    std::string detail = "no form of " + std::string(entry.mnemonic) + " takes ";
    if (operand1.empty()) return detail + "no operands";
    detail += in_quotes(operand1);
    if (!operand2.empty()) detail += ", " + in_quotes(operand2);
    return detail;
}

[[noreturn, gnu::cold, gnu::noinline]] void fail_refused(const AssemblerContext& ctx,
                                                         const OpcodeEntry& entry,
                                                         std::string_view operand1,
                                                         std::string_view operand2) {
    throw FatalError("Syntax Error .. Unable to evaluate..",
                     refusal_detail(ctx, entry, operand1, operand2), operand1);
}

// Text the instruction does not read: an operand too many, or what follows a blank.
[[gnu::noinline]] void warn_unread_operands(AssemblerContext& ctx, const OpcodeEntry& entry,
                                            FieldReader& fields, std::string_view operand1,
                                            std::string_view operand2) {
    const std::string_view rest = fields.rest_before_comment();
    const int takes = entry.instruction_class == CLASS_NO_OPERAND    ? 0
                      : entry.instruction_class == CLASS_ONE_OPERAND ? 1
                                                                     : 2;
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

// By the instruction class of the mnemonic; nothing when the operands fit none of its forms.
std::optional<Encoding> encode_instruction(const AssemblerContext& ctx, const OpcodeEntry& entry,
                                           std::string_view operand1, std::string_view operand2) {
    switch (entry.instruction_class) {
        case CLASS_TWO_OPERAND:
            if (index_paren(operand1) != std::string_view::npos ||
                index_paren(operand2) != std::string_view::npos) {
                if (!entry.indexed) return std::nullopt;
                return encode_indexed_ld(ctx, operand1, operand2);
            }
            return encode_two_operand(ctx, entry.patterns, operand1, operand2);
        case CLASS_ONE_OPERAND:
            return encode_one_operand(ctx, entry.patterns, operand1);
        case CLASS_NO_OPERAND:
            return encode_no_operand(entry.patterns);
        case CLASS_JR:
            return encode_jr(ctx, operand1, operand2);
        case CLASS_DJNZ:
            return encode_djnz(ctx, operand1, operand2);
        case CLASS_JP:
            // JP's indirect forms are rows of its pattern list. Its length follows from the form
            // of its first operand alone, 2 for those rows and 3 for any other text, so it is the
            // same in both passes; in pass 2 a first operand of two is a condition name.
            if (ctx.pass == 1 || operand2.empty()) {
                if (auto indirect = encode_if_row(ctx, entry.patterns, operand1)) return indirect;
            }
            return encode_jp(ctx, operand1, operand2);
        case CLASS_NONE:
            break;
    }
    return std::nullopt;
}

[[gnu::cold, gnu::noinline]] void warn_srp(AssemblerContext& ctx, std::string_view operand) {
    ctx.warnings.warn(
        "SRP " + in_quotes(operand) + ": the low nibble of the register pointer is not zero",
        operand);
}

[[noreturn, gnu::cold, gnu::noinline]] void fail_reserved_macro_name(std::string_view name) {
    fatal_error("Macro name is a mnemonic or directive",
                "a macro cannot be named " + in_quotes(name) + ": that is a mnemonic or directive",
                name);
}

// A label met again in pass 2 must stand where pass 1 put it: else some instruction between
// took another length in pass 2, and every address after it would be wrong.
[[noreturn, gnu::cold, gnu::noinline]] void fail_phase(const AssemblerContext& ctx,
                                                       std::string_view name, std::uint16_t value) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "' is at %04X in pass 2 but %04X in pass 1",
                  ctx.location_counter, value);
    fatal_error("Phase error", "phase error: label '" + std::string(name) + detail, name);
}

void check_phase(AssemblerContext& ctx, std::string_view name) {
    const std::size_t index = ctx.symbols.revisit(name);
    if (index == NameIndex::NOT_FOUND) return;
    const std::uint16_t value = ctx.symbols.value(index);
    if (value != ctx.location_counter && !ctx.symbols.equated(index)) fail_phase(ctx, name, value);
}

void assemble_instruction(AssemblerContext& ctx, const OpcodeEntry& entry, FieldReader& fields,
                          const ListingText& source) {
    std::string_view operand1 = fields.next();
    if (operand1.size() == 5 && compare_ignoring_case(operand1, "MACRO") == 0) {
        fail_reserved_macro_name(entry.mnemonic);
    }
    std::string_view operand2 = fields.next();
    if (ctx.warnings.active() &&
        (!fields.done() || (!operand1.empty() && entry.instruction_class == CLASS_NO_OPERAND) ||
         (!operand2.empty() && entry.instruction_class == CLASS_ONE_OPERAND))) {
        warn_unread_operands(ctx, entry, fields, operand1, operand2);
    }
    std::string operand1_text, operand2_text;
    substitute_define(ctx.defines, operand1, operand1_text);
    substitute_define(ctx.defines, operand2, operand2_text);
    const std::optional<Encoding> encoding = encode_instruction(ctx, entry, operand1, operand2);
    if (!encoding) fail_refused(ctx, entry, operand1, operand2);
    for (int i = 0; i < encoding->count; ++i) ctx.object.emit_byte(encoding->bytes[i]);
    warn_if_wrapped(ctx);
    if (encoding->bytes[0] == OP_SRP && encoding->count == 2 && (encoding->bytes[1] & 0x0F) != 0) {
        warn_srp(ctx, operand1);
    }
    list_line(ctx, source, encoding->bytes, encoding->count, encoding->length);
}

// DB and DW print a listing line per three bytes or per word; only the first carries the text.
void emit_data(AssemblerContext& ctx, DataLine& line, std::uint16_t value) {
    const auto b = static_cast<std::uint8_t>(value & 0xFF);
    line.bytes[line.count++] = b;
    ctx.object.emit_byte(b);
}

void end_data_line(AssemblerContext& ctx, ListingText& source, DataLine& line) {
    warn_if_wrapped(ctx);
    list_line(ctx, source, line.bytes, line.count, line.length);
    line = DataLine{};
    source.show = false;
}

void assemble_db(AssemblerContext& ctx, FieldReader& fields, ListingText& source) {
    DataLine line;
    for (std::string_view item = fields.next_data_item(); !item.empty();
         item = fields.next_data_item()) {
        if (item[0] == '\'') {
            for (std::size_t i = 1; i < item.size() && item[i] != '\''; ++i) {
                emit_data(ctx, line, static_cast<unsigned char>(item[i]));
                if (++line.length == 3) end_data_line(ctx, source, line);
            }
        } else {
            emit_data(ctx, line, eval_expression(ctx, item));
            if (++line.length == 3) end_data_line(ctx, source, line);
        }
    }
    if (line.length != 0) end_data_line(ctx, source, line);
}

void assemble_dw(AssemblerContext& ctx, FieldReader& fields, ListingText& source) {
    for (std::string_view item = fields.next(); !item.empty(); item = fields.next()) {
        const std::uint16_t value = eval_expression(ctx, item);
        DataLine line;
        emit_data(ctx, line, static_cast<std::uint16_t>(value >> 8));
        emit_data(ctx, line, static_cast<std::uint16_t>(value & 0xFF));
        line.length = 2;
        end_data_line(ctx, source, line);
    }
}

// Out of line: pseudo-ops are a few lines in a hundred, and inlined they would keep the
// statement loop from inlining the instructions.
[[gnu::noinline]] void assemble_pseudo_op(AssemblerContext& ctx, PseudoOp op, FieldReader& fields,
                                          ListingText& source) {
    switch (op) {
        case PSEUDO_ORG: {
            const std::uint16_t before = ctx.location_counter;
            ctx.location_counter = eval_known_in_pass1(ctx, fields.next(), "ORG");
            warn_if_going_back(ctx, before, ctx.location_counter, "ORG");
            ctx.object.set_address(ctx.location_counter);
            list_line(ctx, source);
            break;
        }
        case PSEUDO_DB:
            assemble_db(ctx, fields, source);
            break;
        case PSEUDO_DW:
            assemble_dw(ctx, fields, source);
            break;
        case PSEUDO_DS: {
            const std::uint16_t count = eval_known_in_pass1(ctx, fields.next(), "DS");
            list_line(ctx, source);
            const std::uint16_t before = ctx.location_counter;
            ctx.location_counter = static_cast<std::uint16_t>(ctx.location_counter + count);
            warn_if_going_back(ctx, before, ctx.location_counter, "DS");
            // The reserved bytes are not written, so the next record must start past them.
            if (count != 0) ctx.object.set_address(ctx.location_counter);
            break;
        }
        case PSEUDO_EQU:
            if (ctx.pass == 1) {
                const std::uint16_t value = eval_known_in_pass1(ctx, fields.next(), "EQU");
                if (!ctx.symbols.equate_last(value)) {
                    ctx.out << "can't find symbol for equate \n";
                }
            }
            list_line(ctx, source);
            break;
        case PSEUDO_DEF:
            if (ctx.pass == 1) {
                const std::string_view name = fields.next();
                const std::string_view text = fields.next();
                ctx.defines.add(name, text);
            }
            list_line(ctx, source);
            break;
        case PSEUDO_NONE:
            break;
    }
}

}  // namespace

PseudoOp find_pseudo_op(std::string_view name) {
    for (const auto& pseudo : PSEUDO_OPS) {
        if (compare_ignoring_case(name, pseudo.name) == 0) return pseudo.op;
    }
    return PSEUDO_NONE;
}

namespace {

// Inlined into both callers below: in the loop of assemble_statements, as a call per line, it
// cost an eighth of the time of a program without macros.
[[gnu::always_inline]] inline bool statement(AssemblerContext& ctx, const Line& line) {
    ListingText source{line};
    FieldReader fields(line.text);
    std::string_view opcode = fields.next();
    if (strip_label_colon(opcode)) {
        // Labels enter the table in pass 1; pass 2 finds them complete, at the same addresses.
        if (ctx.pass == 1) {
            ctx.symbols.define(opcode, ctx.location_counter);
        } else {
            check_phase(ctx, opcode);
        }
        opcode = fields.next();
    }
    if (opcode.empty()) {
        list_line(ctx, source);
        return true;
    }
    if (const int mnemonic = find_mnemonic(opcode)) {
        assemble_instruction(ctx, OPCODES[mnemonic], fields, source);
        return true;
    }
    if (const PseudoOp op = find_pseudo_op(opcode)) {
        FieldReader peek = fields;
        if (compare_ignoring_case(peek.next(), "MACRO") == 0) fail_reserved_macro_name(opcode);
        assemble_pseudo_op(ctx, op, fields, source);
        return true;
    }
    return false;
}

}  // namespace

bool assemble_statement(AssemblerContext& ctx, const Line& line) {
    return statement(ctx, line);
}

StatementsStop assemble_statements(AssemblerContext& ctx, SourceReader& source) {
    while (const Line* line = source.next_line()) {
        if (!statement(ctx, *line)) return {line, false};
        if (ctx.warnings.pending() || ctx.object.write_failed()) return {line, true};
    }
    return {};
}

void fail_unknown_line(AssemblerContext& ctx, const Line& line) {
    FieldReader fields(line.text);
    std::string_view opcode = fields.next();
    if (strip_label_colon(opcode)) opcode = fields.next();
    fail_unknown_opcode(ctx, opcode);
}

[[gnu::cold]] void fail_unknown_opcode(AssemblerContext& ctx, std::string_view opcode) {
    ctx.out << "Syntax error, " << opcode << " is not a valid opcode or pseudo op\n";
    fatal_error("** syntax **", in_quotes(opcode) + " is not a mnemonic, directive or macro",
                opcode);
}

void list_plain_line(AssemblerContext& ctx, const Line& line) {
    list_line(ctx, ListingText{line});
}

void emit_data_bytes(AssemblerContext& ctx, const Line& line, const std::uint8_t* bytes,
                     std::size_t count) {
    ListingText source{line};
    DataLine data;
    for (std::size_t i = 0; i < count; ++i) {
        emit_data(ctx, data, bytes[i]);
        if (++data.length == 3) end_data_line(ctx, source, data);
    }
    if (data.length != 0 || count == 0) end_data_line(ctx, source, data);
}

}  // namespace z8asm
