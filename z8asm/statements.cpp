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
constexpr Named<PseudoOp> PSEUDO_OPS[] = {
    {"ORG", PSEUDO_ORG}, {"DB", PSEUDO_DB}, {"DW", PSEUDO_DW},
    {"DS", PSEUDO_DS},   {"EQU", PSEUDO_EQU}, {"DEF", PSEUDO_DEF},
    {"END", PSEUDO_END}, {"CPU", PSEUDO_CPU}, {"PROCESSOR", PSEUDO_CPU},
};
// clang-format on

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

[[gnu::cold, gnu::noinline]] void warn_if_going_back(AssemblerContext& ctx, std::uint16_t from,
                                                     std::uint16_t to, std::string_view directive) {
    // Pass 1 reads warnings only for the replay, which never takes these lines.
    if (ctx.pass != 2 || !ctx.warnings.active() || to >= from ||
        !ctx.object.written_between(to, from)) {
        return;
    }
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
[[noreturn, gnu::cold, gnu::noinline]] void fail_phase(std::string_view name, std::uint16_t value,
                                                       std::uint16_t now) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "' is at %04X in pass 2 but %04X in pass 1", now, value);
    fatal_error("Phase error", "phase error: label '" + std::string(name) + detail, name);
}

void check_phase(AssemblerContext& ctx, std::string_view name, std::uint16_t now) {
    const std::size_t index = ctx.symbols.revisit(name);
    if (index == NameIndex::NOT_FOUND) return;
    const std::uint16_t value = ctx.symbols.value(index);
    if (value != now && !ctx.symbols.equated(index)) fail_phase(name, value, now);
}

// After the bytes of a statement (pass 2 only writes them).
void warn_if_wrapped(AssemblerContext& ctx) {
    if (ctx.object.take_wrap()) ctx.warnings.warn("output wraps past FFFF to 0000");
}

[[noreturn, gnu::cold, gnu::noinline]] void fail_forward_reference(const AssemblerContext& ctx,
                                                                   std::string_view text) {
    const std::string_view name = first_undefined_label(ctx, text);
    fatal_error(
        "Forward reference in ORG, DS or EQU",
        "forward reference to " + in_quotes(name) + ": the value must be known where it stands",
        name);
}

// A name that is no register (R5, rr4): a label, or in pass 1 a condition. It is no indirect
// form in either syntax, and its classification would look it up in vain before the jump
// looks it up again; passing over it saves about a fiftieth of a program's time.
bool is_plain_name(std::string_view text) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (text.empty() || text[0] == 'R' || text[0] == 'r' || !letter(text[0])) return false;
    for (const char c : text) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

// By the instruction class of the mnemonic; nothing when the operands fit none of its forms.
std::optional<Encoding> encode_instruction(const AssemblerContext& ctx, const OpcodeEntry& entry,
                                           std::string_view operand1, std::string_view operand2) {
    switch (entry.instruction_class) {
        case CLASS_TWO_OPERAND:
            if (index_position(ctx, operand1) != std::string_view::npos ||
                index_position(ctx, operand2) != std::string_view::npos) {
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
            if ((ctx.pass == 1 || operand2.empty()) && !is_plain_name(operand1)) {
                if (auto indirect = encode_if_row(ctx, entry.patterns, operand1)) return indirect;
            }
            return encode_jp(ctx, operand1, operand2);
        case CLASS_NONE:
            break;
    }
    return std::nullopt;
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
    assemble_operands(ctx, entry, operand1, operand2, source);
}

void assemble_db(AssemblerContext& ctx, FieldReader& fields, ListingText& source) {
    DataListing data(ctx, source);
    for (std::string_view item = fields.next_data_item(); !item.empty();
         item = fields.next_data_item()) {
        if (item[0] == '\'') {
            for (std::size_t i = 1; i < item.size() && item[i] != '\''; ++i) {
                data.add_byte(static_cast<std::uint8_t>(item[i]));
            }
        } else {
            data.add_byte(static_cast<std::uint8_t>(eval_expression(ctx, item)));
        }
    }
    data.finish();
}

void assemble_dw(AssemblerContext& ctx, FieldReader& fields, ListingText& source) {
    DataListing data(ctx, source);
    for (std::string_view item = fields.next(); !item.empty(); item = fields.next()) {
        data.add_word(eval_expression(ctx, item));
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
            if (ctx.pass == 1) {
                const std::uint16_t value = eval_known_in_pass1(ctx, fields.next());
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
        case PSEUDO_CPU:
            select_processor(ctx, fields.next());
            list_line(ctx, source);
            break;
        case PSEUDO_END:
        case PSEUDO_NONE:
            break;
    }
}

// The Z8 parts by the start of their names; the rest of a name must be digits (and letters).
// clang-format off
constexpr struct {
    std::string_view prefix;
    isa::CpuId cpu;
} PROCESSORS[] = {
    // prefix   cpu
    {"Z86C",    isa::CpuId::Z86C},  // Z86C08, Z86C30, ...
    {"Z86E",    isa::CpuId::Z86C},  // Z86E04, Z86E21, ... (OTP)
    {"Z86L",    isa::CpuId::Z86C},  // low-voltage CMOS parts
    {"Z86",     isa::CpuId::Z8},    // Z8601, Z8611, Z8671, Z8681, ...
    {"UB88",    isa::CpuId::Z8},    // UB8810, UB8830, UB8840, ...
    {"U88",     isa::CpuId::Z8},    // U881, U882, U883, U884
};
// clang-format on

}  // namespace

void begin_pass(AssemblerContext& ctx) {
    ctx.location_counter = 0;
    ctx.statement_address = 0;
    ctx.scope.clear();
    ctx.cpu = ctx.options.cpu;
    ctx.zilog.register_pointer = -1;
    ctx.zilog.radix = 10;
    ctx.replay.start_pass(ctx.pass);
}

void list_line(AssemblerContext& ctx, const ListingText& source, const std::uint8_t* bytes,
               int count, std::uint16_t length) {
    if (ctx.pass == 2 && ctx.options.listing) {
        print_listing_line(ctx.out, ctx.location_counter, source, bytes, count, length);
    }
    ctx.location_counter = static_cast<std::uint16_t>(ctx.location_counter + length);
}

void DataListing::add_byte(std::uint8_t value) {
    if (ctx_.pass == 1) ctx_.replay.offer(REPLAY_BYTES, &value, 1);
    bytes_[count_++] = value;
    ctx_.object.emit_byte(value);
    if (count_ == 3) end_line();
}

void DataListing::add_word(std::uint16_t value) {
    finish();
    bytes_[0] = static_cast<std::uint8_t>(value >> 8);
    bytes_[1] = static_cast<std::uint8_t>(value & 0xFF);
    if (ctx_.pass == 1) ctx_.replay.offer(REPLAY_WORDS, bytes_, 2);
    ctx_.object.emit_bytes(bytes_, 2);
    count_ = 2;
    end_line();
}

void DataListing::finish() {
    if (count_ != 0) end_line();
}

void DataListing::end_line() {
    warn_if_wrapped(ctx_);
    list_line(ctx_, source_, bytes_, count_, static_cast<std::uint16_t>(count_));
    count_ = 0;
    source_.show = false;
}

namespace {

[[gnu::always_inline]] inline void emit_encoding(AssemblerContext& ctx, const ListingText& source,
                                                 const std::uint8_t* bytes, int count,
                                                 std::uint16_t length, std::string_view operand1) {
    ctx.object.emit_bytes(bytes, count);
    warn_if_wrapped(ctx);
    if (bytes[0] == OP_SRP && count == 2 && (bytes[1] & 0x0F) != 0) warn_srp(ctx, operand1);
    list_line(ctx, source, bytes, count, length);
}

}  // namespace

void assemble_operands(AssemblerContext& ctx, const OpcodeEntry& entry, std::string_view operand1,
                       std::string_view operand2, const ListingText& source) {
    const std::optional<Encoding> encoding = encode_instruction(ctx, entry, operand1, operand2);
    if (!encoding) fail_refused(ctx, entry, operand1, operand2);
    // Jumps take their pass-2 path whatever pass 1 made of them, but for JP with one operand:
    // its bytes come from its indirect rows in both passes alike (JP @RR6), or only in pass 2.
    const bool same_in_pass_2 = entry.instruction_class <= CLASS_NO_OPERAND ||
                                (entry.instruction_class == CLASS_JP && operand2.empty());
    if (ctx.pass == 1 && encoding->count != 0 && same_in_pass_2) {
        ctx.replay.offer(REPLAY_INSTRUCTION, encoding->bytes, encoding->count);
    }
    emit_encoding(ctx, source, encoding->bytes, encoding->count, encoding->length, operand1);
}

bool replay_line(AssemblerContext& ctx, const Line& line) {
    ReplayedLine replayed;
    if (!ctx.replay.take(line.text, ctx.location_counter, replayed)) return false;
    ctx.statement_address = ctx.location_counter;
    if (!replayed.label.empty()) define_label(ctx, replayed.label, ctx.location_counter);
    ListingText source{line};
    if (replayed.kind == REPLAY_INSTRUCTION) {
        const auto length = static_cast<std::uint16_t>(replayed.count);
        emit_encoding(ctx, source, replayed.bytes, replayed.count, length, {});
        return true;
    }
    DataListing data(ctx, source);
    if (replayed.kind == REPLAY_BYTES) {
        for (int i = 0; i < replayed.count; ++i) data.add_byte(replayed.bytes[i]);
    } else {
        for (int i = 0; i + 1 < replayed.count; i += 2) {
            data.add_word(
                static_cast<std::uint16_t>(replayed.bytes[i] << 8 | replayed.bytes[i + 1]));
        }
    }
    data.finish();
    return true;
}

std::uint16_t eval_known_in_pass1(const AssemblerContext& ctx, std::string_view text) {
    const ExprValue value = evaluate(ctx, text);
    if (ctx.pass == 1 && value.undefined_label) fail_forward_reference(ctx, text);
    return value.value;
}

void set_origin(AssemblerContext& ctx, std::uint16_t address, const ListingText& source,
                std::string_view directive) {
    warn_if_going_back(ctx, ctx.location_counter, address, directive);
    ctx.location_counter = address;
    ctx.object.set_address(ctx.location_counter);
    list_line(ctx, source);
}

void reserve(AssemblerContext& ctx, std::uint16_t count, const ListingText& source,
             std::string_view directive) {
    list_line(ctx, source);
    const std::uint16_t before = ctx.location_counter;
    ctx.location_counter = static_cast<std::uint16_t>(ctx.location_counter + count);
    warn_if_going_back(ctx, before, ctx.location_counter, directive);
    // The reserved bytes are not written, so the next record must start past them.
    if (count != 0) ctx.object.set_address(ctx.location_counter);
}

void select_processor(AssemblerContext& ctx, std::string_view name) {
    if (compare_ignoring_case(name, isa::Z8_MODEL.name) == 0) {
        ctx.cpu = &isa::Z8_MODEL;
        return;
    }
    for (const auto& part : PROCESSORS) {
        const std::size_t n = part.prefix.size();
        if (name.size() <= n || compare_ignoring_case(name.substr(0, n), part.prefix) != 0 ||
            name[n] < '0' || name[n] > '9') {
            continue;
        }
        ctx.cpu = &isa::cpu_model(part.cpu);
        return;
    }
    fatal_error("Unknown CPU '" + std::string(name) + "'");
}

void define_label(AssemblerContext& ctx, std::string_view name, std::uint16_t value,
                  bool starts_scope) {
    if (ctx.pass == 1) {
        ctx.replay.note_label(name, starts_scope && value == ctx.statement_address);
    }
    if (is_local_name(name, ctx.options.syntax == SYNTAX_ZILOG)) {
        std::string key;
        const std::string_view scoped = scoped_name(ctx.scope, name, key);
        if (ctx.pass == 1) {
            ctx.symbols.define(scoped, value);
        } else {
            check_phase(ctx, scoped, value);
        }
        return;
    }
    if (starts_scope) ctx.scope.assign(name);
    // Labels enter the table in pass 1; pass 2 finds them complete, at the same addresses.
    if (ctx.pass == 1) {
        ctx.symbols.define(name, value);
    } else {
        check_phase(ctx, name, value);
    }
}

PseudoOp find_pseudo_op(std::string_view name) {
    // Every DB, DW and EQU asks, and every macro call: by key, where comparing spellings cost
    // about 160 instructions a line.
    const Named<PseudoOp>* pseudo = find_named(PSEUDO_OPS, name);
    return pseudo != nullptr ? pseudo->value : PSEUDO_NONE;
}

namespace {

// Inlined into both callers below: in the loop of assemble_statements, as a call per line, it
// cost an eighth of the time of a program without macros.
[[gnu::always_inline]] inline LineResult statement(AssemblerContext& ctx, const Line& line) {
    ListingText source{line};
    FieldReader fields(line.text);
    ctx.statement_address = ctx.location_counter;
    std::string_view opcode = fields.next();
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
        FieldReader peek = fields;
        if (compare_ignoring_case(peek.next(), "MACRO") == 0) fail_reserved_macro_name(opcode);
        if (op == PSEUDO_END) {
            list_line(ctx, source);
            return LINE_END;
        }
        assemble_pseudo_op(ctx, op, fields, source);
        return LINE_DONE;
    }
    return LINE_OTHER;
}

}  // namespace

LineResult assemble_statement(AssemblerContext& ctx, const Line& line) {
    return statement(ctx, line);
}

StatementsStop assemble_statements(AssemblerContext& ctx, SourceReader& source) {
    return assemble_lines<statement>(ctx, source);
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
    DataListing data(ctx, source);
    for (std::size_t i = 0; i < count; ++i) data.add_byte(bytes[i]);
    data.finish();
    if (count == 0) list_line(ctx, source);
}

}  // namespace z8asm
