// The steps of a statement that every syntax shares: labels, encoding by instruction class,
// data bytes, the location counter and the listing line.
#include "statements.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "encoder.hpp"
#include "fatal.hpp"
#include "form_encoder.hpp"
#include "isa/ez8.hpp"
#include "isa_tables.hpp"
#include "operands.hpp"
#include "special_forms.hpp"

namespace z8asm {

namespace {

// The line is built in one buffer and handed to the stream's buffer whole: a listing is as long
// as the source.
void print_listing_line(std::ostream& out, std::uint16_t address, const ListingText& source,
                        const std::uint8_t* bytes, int count, std::uint16_t length) {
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

void warn_if_going_back(AssemblerContext& ctx, std::uint16_t from, std::uint16_t to,
                        std::string_view directive) {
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

// A plausible form that no instruction has, with the one that does what it looks like; empty
// for none. at names the operand at fault.
std::string likely_fix(const AssemblerContext& ctx, std::string_view mnemonic,
                       std::string_view operand1, std::string_view operand2, std::string_view& at) {
    // A reading that fails is no hint: the refusal stays as it was.
    const auto mode_of = [&ctx](std::string_view text) {
        Operand operand;
        try {
            if (text.empty() || !classify_operand(ctx, text, operand, false)) return AM_NONE;
        } catch (const FatalError&) {
            return AM_NONE;
        }
        return operand.mode;
    };
    const AddressMode mode1 = mode_of(operand1), mode2 = mode_of(operand2);
    const auto is_pair = [](AddressMode m) { return m == AM_IND_WORK_PAIR || m == AM_IND_PAIR; };
    const auto is_register = [](AddressMode m) {
        return m == AM_WORK_REG || m == AM_REG || m == AM_WORK_PAIR || m == AM_PAIR;
    };
    if (mnemonic == "LD" && (is_pair(mode1) || is_pair(mode2))) {
        at = is_pair(mode1) ? operand1 : operand2;
        return "no LD reads or writes through a pair " + in_quotes(at) +
               ": LDC does in program memory, LDE in data memory";
    }
    if (mnemonic == "LDC" || mnemonic == "LDE" || mnemonic == "LDCI" || mnemonic == "LDEI") {
        // The memory side is the pair: the second operand, or the first of a store.
        const bool store = mnemonic.size() == 3 && mode1 == AM_IND_WORK_REG;
        const std::string_view memory = store ? operand1 : operand2;
        if (mode_of(memory) != AM_IND_WORK_PAIR) {
            at = memory;
            return std::string(mnemonic) + " reads and writes memory through a working pair, " +
                   "as @rr2: " + in_quotes(memory) + " is none";
        }
    }
    if (mnemonic == "CALL" && operand2.empty() &&
        (is_register(mode1) || mode1 == AM_IND_WORK_REG || mode1 == AM_IND_REG)) {
        at = operand1;
        return "CALL takes an address, or a pair to call through as @rr2: " + in_quotes(operand1) +
               " is none";
    }
    return {};
}

// An operand that the syntax could not read, or a jump's target that is no label, where the
// user likely meant another form: the error again with that form named, else as it was. Called
// only in the handler of that error.
[[noreturn]] void rethrow_with_fix(const AssemblerContext& ctx, const OpcodeEntry& entry,
                                   std::string_view operand1, std::string_view operand2,
                                   const FatalError& error) {
    for (const std::string_view operand : {operand1, operand2}) {
        if (operand.size() > 2 && operand[0] == '@' && operand[1] == '@') {
            throw FatalError(error.what(),
                             in_quotes(operand) + ": no mode reads through a register twice; " +
                                 in_quotes(operand.substr(1)) + " reads through it once",
                             operand);
        }
    }
    const std::string_view jump_target = operand2.empty() ? operand1 : operand2;
    const auto names_register = [&ctx](std::string_view text) {
        Operand target;
        try {
            return classify_operand(ctx, text, target, false) &&
                   (target.mode == AM_WORK_REG || target.mode == AM_WORK_PAIR);
        } catch (const FatalError&) {
            return false;
        }
    };
    if (entry.instruction_class == CLASS_JP && error.at().data() == jump_target.data() &&
        names_register(jump_target)) {
        const char* const forms = operand2.empty() ? "JP jumps to an address, or through a pair as "
                                                     "JP @rr2: "
                                                   : "JP cc jumps to an address: ";
        throw FatalError(error.what(), forms + in_quotes(jump_target) + " is a register",
                         jump_target);
    }
    throw;
}

// Why no form of the instruction fits, for the error line: a value too large for its field
// (at then names its operand), a likely fix, or the operands as written.
std::string refusal_detail(const AssemblerContext& ctx, const OpcodeEntry& entry,
                           std::string_view operand1, std::string_view operand2,
                           std::string_view& at) {
    at = operand1;
    for (std::string_view operand : {operand1, operand2}) {
        if (operand.size() < 2 || operand[0] != '#') continue;
        try {
            const auto value = static_cast<std::int16_t>(eval_expression(ctx, operand.substr(1)));
            if (value < 0 || value > 255) {
                at = operand;
                return "value " + std::to_string(value) + " does not fit in a byte";
            }
        } catch (const FatalError&) {
        }
    }
    std::string fix = likely_fix(ctx, entry.mnemonic, operand1, operand2, at);
    if (!fix.empty()) return fix;
    at = operand1;
    std::string detail = "no form of " + std::string(entry.mnemonic) + " takes ";
    if (operand1.empty()) return detail + "no operands";
    detail += in_quotes(operand1);
    if (!operand2.empty()) detail += ", " + in_quotes(operand2);
    return detail;
}

[[noreturn]] void fail_refused(const AssemblerContext& ctx, const OpcodeEntry& entry,
                               std::string_view operand1, std::string_view operand2) {
    std::string_view at;
    std::string detail = refusal_detail(ctx, entry, operand1, operand2, at);
    throw FatalError("Syntax Error .. Unable to evaluate..", std::move(detail), at);
}

// Text the instruction does not read: an operand too many, or what follows a blank.
void warn_srp(AssemblerContext& ctx, std::string_view operand) {
    ctx.warnings.warn(
        "SRP " + in_quotes(operand) + ": the low nibble of the register pointer is not zero",
        operand);
}

// A label met again in pass 2 must stand where pass 1 put it: else some instruction between
// took another length in pass 2, and every address after it would be wrong.
[[noreturn]] void fail_phase(std::string_view name, std::uint16_t value, std::uint16_t now) {
    char detail[64];
    std::snprintf(detail, sizeof detail, "' is at %04X in pass 2 but %04X in pass 1", now, value);
    fatal_error("Phase error", "phase error: label '" + std::string(name) + detail, name);
}

void check_phase(AssemblerContext& ctx, std::string_view name, std::uint16_t now) {
    const std::size_t index = ctx.symbols.revisit(name);
    if (index == NameIndex::NOT_FOUND) return;
    const std::uint16_t value = ctx.symbols.value(index);
    if (value == now || ctx.symbols.equated(index)) return;
    if (!ctx.bytes_lost) fail_phase(name, value, now);
    const auto moved = static_cast<std::uint16_t>(value - now);
    ctx.location_counter = static_cast<std::uint16_t>(ctx.location_counter + moved);
    ctx.statement_address = static_cast<std::uint16_t>(ctx.statement_address + moved);
    ctx.bytes_lost = false;
}

// After the bytes of a statement (pass 2 only writes them).
void warn_if_wrapped(AssemblerContext& ctx) {
    if (ctx.object.take_wrap()) ctx.warnings.warn("output wraps past FFFF to 0000");
}

// A name that is no register (R5, rr4): a label, or in pass 1 a condition. It is no indirect
// form in either syntax, and its classification would look it up in vain before the jump
// looks it up again; passing over it saves 3% of the instructions of an assembly.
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
            // same in both passes; in pass 2 a first operand of two is a condition name, so that
            // pass 1 only sizes it, as it does every jump whose bytes pass 2 may make otherwise.
            if ((ctx.pass == 1 || operand2.empty()) && !is_plain_name(operand1)) {
                if (auto indirect = encode_if_row(ctx, entry.patterns, operand1)) {
                    return operand2.empty() ? indirect : Encoding::sized(indirect->length);
                }
            }
            return encode_jp(ctx, operand1, operand2);
        case CLASS_NONE:
        case CLASS_FORMS:  // the syntaxes hand its operands to assemble_form_operands
            break;
    }
    return std::nullopt;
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
    {"Z8F",     isa::CpuId::EZ8},   // the Z8 Encore! parts: Z8F0822, Z8F6423, ...
};
// clang-format on

}  // namespace

void begin_pass(AssemblerContext& ctx) {
    ctx.location_counter = 0;
    ctx.statement_address = 0;
    ctx.scope.clear();
    ctx.cpu = ctx.options.cpu;
    ctx.syntax().begin_pass(ctx);
    ctx.replay.start_pass(ctx.pass, table_history(ctx));
}

void list_line(AssemblerContext& ctx, const ListingText& source, const std::uint8_t* bytes,
               int count, std::uint16_t length) {
    if (ctx.pass == 2 && ctx.options.listing) {
        print_listing_line(ctx.out, ctx.location_counter, source, bytes, count, length);
    }
    ctx.location_counter = static_cast<std::uint16_t>(ctx.location_counter + length);
}

void put_bytes(AssemblerContext& ctx, const ListingText& source, const std::uint8_t* bytes,
               int count, std::uint16_t length) {
    if (ctx.pass == 1) ctx.replay.offer(bytes, count, length);
    ctx.object.emit_bytes(bytes, count);
    warn_if_wrapped(ctx);
    list_line(ctx, source, bytes, count, length);
}

void DataListing::add_byte(std::uint8_t value) {
    bytes_[count_++] = value;
    if (count_ == 3) end_line();
}

void DataListing::add_word(std::uint16_t value) {
    finish();
    bytes_[0] = static_cast<std::uint8_t>(value >> 8);
    bytes_[1] = static_cast<std::uint8_t>(value & 0xFF);
    count_ = 2;
    end_line();
}

void DataListing::finish() {
    if (count_ != 0) end_line();
}

void DataListing::end_line() {
    put_bytes(ctx_, source_, bytes_, count_, static_cast<std::uint16_t>(count_));
    count_ = 0;
    source_.show = false;
}

void assemble_operands(AssemblerContext& ctx, const OpcodeEntry& entry, std::string_view operand1,
                       std::string_view operand2, const ListingText& source) {
    std::optional<Encoding> encoding;
    try {
        encoding = encode_instruction(ctx, entry, operand1, operand2);
    } catch (const FatalError& error) {
        rethrow_with_fix(ctx, entry, operand1, operand2, error);
    }
    if (!encoding) fail_refused(ctx, entry, operand1, operand2);
    put_bytes(ctx, source, encoding->bytes, encoding->count, encoding->length);
    if (encoding->bytes[0] == OP_SRP && encoding->count == 2 && (encoding->bytes[1] & 0x0F) != 0) {
        warn_srp(ctx, operand1);
    }
}

void assemble_form_operands(AssemblerContext& ctx, const OpcodeEntry& entry,
                            const std::string_view* operands, int count,
                            const ListingText& source) {
    const isa::Bytes bytes = encode_from_forms(ctx, entry, operands, count);
    put_bytes(ctx, source, bytes.byte, bytes.count, bytes.count);
}

bool replay_line(AssemblerContext& ctx, const Line& line) {
    ReplayedLine replayed;
    if (!ctx.replay.take(line.text, ctx.location_counter, replayed)) return false;
    ctx.statement_address = ctx.location_counter;
    if (!replayed.label.empty()) define_label(ctx, replayed.label, ctx.location_counter);
    ListingText source{line};
    for (int i = 0; i < replayed.count; i += replayed.group) {
        const int count = std::min(replayed.group, replayed.count - i);
        put_bytes(ctx, source, replayed.bytes + i, count, static_cast<std::uint16_t>(count));
        source.show = false;
    }
    return true;
}

void fail_forward_reference(const AssemblerContext& ctx, std::string_view text) {
    const std::string_view name = first_undefined_name(ctx.symbols, text);
    fatal_error(
        "Forward reference in ORG, DS or EQU",
        "forward reference to " + in_quotes(name) + ": the value must be known where it stands",
        name);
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
    for (const isa::CpuModel* model : {&isa::Z8_MODEL, &isa::EZ8_MODEL}) {
        if (compare_ignoring_case(name, model->name) == 0) {
            ctx.cpu = model;
            return;
        }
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
    fatal_error("Unknown CPU '" + std::string(name) + "'", {}, name);
}

void define_label(AssemblerContext& ctx, std::string_view name, std::uint16_t value,
                  bool starts_scope) {
    if (ctx.pass == 1) {
        ctx.replay.note_label(name, starts_scope && value == ctx.statement_address);
    }
    if (ctx.syntax().is_local_name(name)) {
        std::string key;
        const std::string_view scoped = scoped_name(ctx.scope, name, key);
        if (ctx.pass == 1) {
            ctx.symbols.define(scoped, value, !starts_scope);
        } else {
            check_phase(ctx, scoped, value);
        }
        return;
    }
    if (starts_scope) ctx.scope.assign(name);
    // Labels enter the table in pass 1; pass 2 finds them complete, at the same addresses.
    if (ctx.pass == 1) {
        ctx.symbols.define(name, value, !starts_scope);
    } else {
        check_phase(ctx, name, value);
    }
}

void fail_unknown_line(AssemblerContext& ctx, const Line& line) {
    fail_unknown_opcode(ctx, ctx.syntax().read_statement(ctx, line.text).opcode);
}

void fail_unknown_opcode(AssemblerContext& ctx, std::string_view opcode) {
    ctx.out << "Syntax error, " << opcode << " is not a valid opcode or pseudo op\n";
    fatal_error("** syntax **", in_quotes(opcode) + " is not a mnemonic, directive or macro",
                opcode);
}

namespace {

std::string_view without_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The position of the first of stops outside quotes and parentheses, or the text's size.
std::size_t outside_quotes(std::string_view text, std::string_view stops) {
    char quote = 0;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth <= 0 && stops.find(c) != std::string_view::npos) {
            return i;
        }
    }
    return text.size();
}

// The user's text: one string in either quote, then at most a comment.
std::string_view user_text(std::string_view operands, std::string_view directive,
                           std::string_view opcode) {
    const std::string_view text = without_blanks(operands);
    std::string name(directive);
    for (char& c : name) c = to_upper(c);
    const std::string form = name + " takes a quoted text: " + name + " \"...\"";
    if (text.empty()) fatal_error(form, {}, opcode);
    if (text[0] != '"' && text[0] != '\'') fatal_error(form, {}, text);
    const std::size_t close = text.find(text[0], 1);
    if (close == std::string_view::npos) fatal_error("Missing closing quote", {}, text);
    const std::string_view after = without_blanks(text.substr(close + 1));
    if (!after.empty() && after[0] != ';') fatal_error(form, {}, after);
    return text.substr(1, close - 1);
}

}  // namespace

UserCheck find_user_check(std::string_view name) {
    if (compare_ignoring_case(name, "ERROR") == 0) return CHECK_ERROR;
    if (compare_ignoring_case(name, "WARNING") == 0) return CHECK_WARNING;
    if (compare_ignoring_case(name, "ASSERT") == 0) return CHECK_ASSERT;
    return CHECK_NONE;
}

void user_check(AssemblerContext& ctx, UserCheck check, std::string_view opcode,
                std::string_view operands, const ListingText& source) {
    const std::string_view directive =
        opcode.size() > 1 && opcode[0] == '.' ? opcode.substr(1) : opcode;
    if (check == CHECK_ASSERT) {
        const std::size_t end = outside_quotes(operands, ",;");
        const std::string_view expression = without_blanks(operands.substr(0, end));
        if (expression.empty()) {
            fatal_error("ASSERT needs an expression: ASSERT expr [, \"text\"]", {}, opcode);
        }
        const bool has_text = end < operands.size() && operands[end] == ',';
        const std::string_view text =
            has_text ? user_text(operands.substr(end + 1), directive, opcode) : std::string_view();
        if (ctx.pass == 2) {
            const StructureValue value = ctx.syntax().structure_value(ctx, expression);
            // The native syntax reads a field, which a blank ends: a check whose words it left
            // unread (BAUD < 5000) would pass whatever they say.
            const char* const read_end = value.text.data() + value.text.size();
            if (!value.text.empty() && read_end > expression.data() &&
                read_end < expression.data() + expression.size()) {
                const std::string_view rest = without_blanks(
                    expression.substr(static_cast<std::size_t>(read_end - expression.data())));
                fatal_error("ASSERT reads one expression",
                            "ASSERT reads one expression: " + in_quotes(rest) + " after " +
                                in_quotes(value.text) + " is left unread",
                            rest);
            }
            if (value.undefined_label) {
                const std::string_view name = first_undefined_name(ctx.symbols, expression);
                fatal_error("Undefined Label", in_quotes(name) + " is not defined", name);
            }
            if (value.value == 0) {
                fatal_error(has_text ? std::string(text) : "Assertion failed",
                            has_text ? std::string(text)
                                     : "assertion failed: " + in_quotes(expression) + " is 0",
                            expression);
            }
        }
    } else {
        const std::string text(user_text(operands, directive, opcode));
        if (ctx.pass == 2) {
            if (check == CHECK_WARNING) ctx.warnings.warn(text, opcode);
            if (check == CHECK_ERROR) fatal_error(text, {}, opcode);
        }
    }
    list_line(ctx, source);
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
