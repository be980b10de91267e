// One source line: label, mnemonic or pseudo-op dispatch, and the listing line.
#include "statements.hpp"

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
            if (ctx.pass == 1 || operand2.empty()) {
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
    std::string_view operand2 = fields.next();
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
            set_origin(ctx, eval_known_in_pass1(ctx, fields.next()), source);
            break;
        case PSEUDO_DB:
            assemble_db(ctx, fields, source);
            break;
        case PSEUDO_DW:
            assemble_dw(ctx, fields, source);
            break;
        case PSEUDO_DS:
            reserve(ctx, eval_known_in_pass1(ctx, fields.next()), source);
            break;
        case PSEUDO_EQU:
            if (ctx.pass == 1) {
                const std::uint16_t value = eval_known_in_pass1(ctx, fields.next());
                if (std::uint16_t* label = ctx.symbols.last_defined()) {
                    *label = value;
                } else {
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
    bool cmos;
} PROCESSORS[] = {
    // prefix   cmos
    {"Z86C",    true},   // Z86C08, Z86C30, ...
    {"Z86E",    true},   // Z86E04, Z86E21, ... (OTP)
    {"Z86L",    true},   // low-voltage CMOS parts
    {"Z86",     false},  // Z8601, Z8611, Z8671, Z8681, ...
    {"UB88",    false},  // UB8810, UB8830, UB8840, ...
    {"U88",     false},  // U881, U882, U883, U884
};
// clang-format on

}  // namespace

void begin_pass(AssemblerContext& ctx) {
    ctx.location_counter = 0;
    ctx.statement_address = 0;
    ctx.scope.clear();
    ctx.cmos = ctx.options.cmos;
    ctx.zilog.register_pointer = -1;
    ctx.zilog.radix = 10;
}

void list_line(AssemblerContext& ctx, const ListingText& source, const std::uint8_t* bytes,
               int count, std::uint16_t length) {
    if (ctx.pass == 2 && ctx.options.listing) {
        print_listing_line(ctx.out, ctx.location_counter, source, bytes, count, length);
    }
    ctx.location_counter = static_cast<std::uint16_t>(ctx.location_counter + length);
}

void DataListing::add_byte(std::uint8_t value) {
    bytes_[count_++] = value;
    ctx_.object.emit_byte(value);
    if (count_ == 3) end_line();
}

void DataListing::add_word(std::uint16_t value) {
    finish();
    bytes_[0] = static_cast<std::uint8_t>(value >> 8);
    bytes_[1] = static_cast<std::uint8_t>(value & 0xFF);
    ctx_.object.emit_byte(bytes_[0]);
    ctx_.object.emit_byte(bytes_[1]);
    count_ = 2;
    end_line();
}

void DataListing::finish() {
    if (count_ != 0) end_line();
}

void DataListing::end_line() {
    list_line(ctx_, source_, bytes_, count_, static_cast<std::uint16_t>(count_));
    count_ = 0;
    source_.show = false;
}

void assemble_operands(AssemblerContext& ctx, const OpcodeEntry& entry, std::string_view operand1,
                       std::string_view operand2, const ListingText& source) {
    const std::optional<Encoding> encoding = encode_instruction(ctx, entry, operand1, operand2);
    if (!encoding) fatal_syntax_error();
    for (int i = 0; i < encoding->count; ++i) ctx.object.emit_byte(encoding->bytes[i]);
    list_line(ctx, source, encoding->bytes, encoding->count, encoding->length);
}

std::uint16_t eval_known_in_pass1(const AssemblerContext& ctx, std::string_view text) {
    const ExprValue value = evaluate(ctx, text);
    if (ctx.pass == 1 && value.undefined_label) fatal_error("Forward reference in ORG, DS or EQU");
    return value.value;
}

void set_origin(AssemblerContext& ctx, std::uint16_t address, const ListingText& source) {
    ctx.location_counter = address;
    ctx.object.set_address(ctx.location_counter);
    list_line(ctx, source);
}

void reserve(AssemblerContext& ctx, std::uint16_t count, const ListingText& source) {
    list_line(ctx, source);
    ctx.location_counter = static_cast<std::uint16_t>(ctx.location_counter + count);
    // The reserved bytes are not written, so the next record must start past them.
    if (count != 0) ctx.object.set_address(ctx.location_counter);
}

void select_processor(AssemblerContext& ctx, std::string_view name) {
    if (compare_ignoring_case(name, "Z8") == 0) {
        ctx.cmos = false;
        return;
    }
    for (const auto& part : PROCESSORS) {
        const std::size_t n = part.prefix.size();
        if (name.size() <= n || compare_ignoring_case(name.substr(0, n), part.prefix) != 0 ||
            name[n] < '0' || name[n] > '9') {
            continue;
        }
        ctx.cmos = part.cmos;
        return;
    }
    fatal_error("Unknown CPU '" + std::string(name) + "'");
}

void define_label(AssemblerContext& ctx, std::string_view name, std::uint16_t value,
                  bool starts_scope) {
    if (is_local_name(name, ctx.options.syntax == SYNTAX_ZILOG)) {
        std::string key;
        if (ctx.pass == 1) ctx.symbols.define(scoped_name(ctx.scope, name, key), value);
        return;
    }
    if (starts_scope) ctx.scope.assign(name);
    // Labels enter the table in pass 1; pass 2 finds them complete.
    if (ctx.pass == 1) ctx.symbols.define(name, value);
}

PseudoOp find_pseudo_op(std::string_view name) {
    for (const auto& pseudo : PSEUDO_OPS) {
        if (compare_ignoring_case(name, pseudo.name) == 0) return pseudo.op;
    }
    return PSEUDO_NONE;
}

LineResult process_line(AssemblerContext& ctx, const Line& line) {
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
    if (const OpcodeEntry* entry = find_instruction(opcode, ctx.cmos)) {
        assemble_instruction(ctx, *entry, fields, source);
        return LINE_DONE;
    }
    if (const PseudoOp op = find_pseudo_op(opcode)) {
        if (op == PSEUDO_END) {
            list_line(ctx, source);
            return LINE_END;
        }
        assemble_pseudo_op(ctx, op, fields, source);
        return LINE_DONE;
    }
    ctx.out << "Syntax error, " << opcode << " is not a valid opcode or pseudo op\n";
    fatal_error("** syntax **");
}

}  // namespace z8asm
