// Encoding from a model's forms: the readings of an operand by mode, the first form that takes
// every operand, and the error that names the operand no form holds.
#include "form_encoder.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "fatal.hpp"
#include "operands.hpp"
#include "text.hpp"

namespace z8asm {
namespace {

using isa::Mode;

// An operand as written, read the ways a form may ask for: an index X(r) or X(rr), the pair of
// LDX's @.ER(RR), or an operand that the syntax classifies, once, when a form first asks.
struct Written {
    std::string_view text;
    std::string_view base, index;  // X(r), X(rr): before the "(" and inside it
    std::string_view ext_pair;     // @.ER(RR): inside the parentheses
    bool indexed = false;
    bool is_ext_pair = false;
    bool classified = false;
    bool classifiable = false;
    Operand operand;
};

// rN or rrN, as both syntaxes write a working register.
bool is_working_name(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && to_upper(text[i]) == 'R') ++i;
    if (i < text.size() && to_upper(text[i]) == 'R') ++i;
    if (i == 0 || i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

Written written_as(const AssemblerContext& ctx, std::string_view text) {
    Written w;
    w.text = text;
    constexpr std::string_view EXT_PAIR = "@.ER(";
    if (text.size() > EXT_PAIR.size() && text.back() == ')' &&
        compare_ignoring_case(text.substr(0, EXT_PAIR.size()), EXT_PAIR) == 0) {
        w.is_ext_pair = true;
        w.ext_pair = trimmed(text.substr(EXT_PAIR.size(), text.size() - EXT_PAIR.size() - 1));
        return w;
    }
    // The syntax's own index (X(rN)), or a base before a working pair in parentheses (X(rrN)).
    std::size_t paren = index_position(ctx, text);
    if (paren == std::string_view::npos && text.size() > 3 && text.back() == ')') {
        const std::size_t open = text.rfind('(');
        if (open != std::string_view::npos && open > 0 && text[0] != '@' && text[0] != '#' &&
            is_working_name(trimmed(text.substr(open + 1, text.size() - open - 2))))
            paren = open;
    }
    if (paren != std::string_view::npos) {
        w.indexed = true;
        w.base = trimmed(text.substr(0, paren));
        std::string_view index = text.substr(paren + 1);
        const std::size_t close = index.find(')');
        if (close != std::string_view::npos) index = index.substr(0, close);
        w.index = trimmed(index);
    }
    return w;
}

const Operand* classified(const AssemblerContext& ctx, Written& w) {
    if (!w.classified) {
        w.classified = true;
        w.classifiable = classify_operand(ctx, w.text, w.operand);
    }
    return w.classifiable ? &w.operand : nullptr;
}

// What the run assumes of the register pointer: the page an 8-bit field reaches.
unsigned assumed_page(const AssemblerContext& ctx) {
    const int rp = ctx.syntax().register_pointer(ctx);
    return rp >= 0 ? static_cast<unsigned>(rp & 0x0F) : 0;
}

bool is_escape(unsigned address) {
    return (address & 0xFF0) == 0xEE0;
}

// The address an operand written as one stands for: a bare expression (the Zilog syntax) or
// a register form R:, RR:, @R:, @RR: (the native one, whose bare expression is a program
// address); -1 when it is written otherwise.
long address_of(const Operand& o, AddressMode native, AddressMode bare) {
    if (o.mode != native && o.mode != bare) return -1;
    return static_cast<std::uint16_t>(o.value);
}

// A working register's number, or -1: rN (rrN for a pair), an address in the working group
// of the assumed register pointer, or one of EE0h-EEFh, the 12-bit escape.
int working_number(const Operand& o, bool indirect, bool pair) {
    const AddressMode written = indirect ? (pair ? AM_IND_WORK_PAIR : AM_IND_WORK_REG)
                                         : (pair ? AM_WORK_PAIR : AM_WORK_REG);
    if (o.mode == written) return o.value;
    const AddressMode bare = indirect ? AM_IND_EXPRESSION : AM_EXPRESSION;
    const AddressMode native =
        indirect ? (pair ? AM_IND_PAIR : AM_IND_REG) : (pair ? AM_PAIR : AM_REG);
    int n = -1;
    if (o.mode == bare && o.group_register >= 0) {
        n = o.group_register;
    } else if (const long address = address_of(o, native, bare);
               address >= 0 && is_escape(static_cast<unsigned>(address))) {
        n = static_cast<int>(address & 0x0F);
    }
    return pair && n % 2 != 0 ? -1 : n;
}

// The byte of an 8-bit register field: a working register's escape E0h-EFh, or an address in
// the assumed page; -1 when the field cannot hold it. A bare pair must be even.
int register_byte(const AssemblerContext& ctx, const Operand& o, bool indirect, bool pair) {
    const AddressMode working = indirect ? (pair ? AM_IND_WORK_PAIR : AM_IND_WORK_REG)
                                         : (pair ? AM_WORK_PAIR : AM_WORK_REG);
    if (o.mode == working) return 0xE0 + o.value;
    const AddressMode bare = indirect ? AM_IND_EXPRESSION : AM_EXPRESSION;
    const AddressMode native =
        indirect ? (pair ? AM_IND_PAIR : AM_IND_REG) : (pair ? AM_PAIR : AM_REG);
    const long address = address_of(o, native, bare);
    if (address < 0 || (pair && o.mode == bare && address % 2 != 0)) return -1;
    if (is_escape(static_cast<unsigned>(address))) return 0xE0 + static_cast<int>(address & 0x0F);
    if (static_cast<unsigned long>(address) >> 8 != assumed_page(ctx)) return -1;
    return static_cast<int>(address & 0xFF);
}

// A small number (a polarity, a bit) written bare.
long number_of(const Operand& o) {
    if (o.mode != AM_EXPRESSION && o.mode != AM_DIRECT) return -1;
    return o.value;
}

// A signed byte, the displacement of an index, as its byte; -1 when it is none. A leading "-"
// is read here, as a listing writes a negative one (-2(rr2)), since native expressions have no
// unary minus.
int displacement_of(const AssemblerContext& ctx, std::string_view base) {
    const bool negative = !base.empty() && base.front() == '-';
    Operand o;
    const std::string_view magnitude = negative ? trimmed(base.substr(1)) : base;
    if (!classify_operand(ctx, magnitude, o)) return -1;
    if (o.mode != AM_EXPRESSION && o.mode != AM_DIRECT && o.mode != AM_REG) return -1;
    const int value = negative ? -o.value : o.value;
    if (value < -128 || value > 255) {
        // A value, but none an index takes, whichever form asks.
        if (o.mode != AM_REG) fail_index_offset(ctx, magnitude, negative, base);
        return -1;
    }
    return value & 0xFF;
}

// The operand read as the mode; false when it cannot be. A relative target is its address
// here, made a displacement once the row's length is known.
bool read_as(const AssemblerContext& ctx, Written& w, Mode mode, isa::Operand& out) {
    const auto put = [&out, mode](long value, std::uint8_t index = 0) {
        out = {mode, static_cast<std::uint16_t>(value), index};
        return true;
    };
    if (mode == Mode::CONDITION) {
        const std::optional<std::uint16_t> code = ctx.syntax().condition_code(w.text);
        return code && put(*code >> 4);
    }
    if (mode == Mode::RELATIVE) return !w.indexed && !w.is_ext_pair && put(0);
    if (mode == Mode::INDEXED || mode == Mode::INDEXED_PAIR) {
        if (!w.indexed) return false;
        Operand index;
        if (!classify_operand(ctx, w.index, index, false)) return false;
        const bool pair = mode == Mode::INDEXED_PAIR;
        if (index.mode != (pair ? AM_WORK_PAIR : AM_WORK_REG)) return false;
        const int base = displacement_of(ctx, w.base);
        return base >= 0 && put(base, static_cast<std::uint8_t>(index.value));
    }
    if (mode == Mode::IND_EXT_PAIR) {
        // Also an indirect pair written plainly, @rr4: where LDX reaches this form no other
        // form takes one.
        if (!w.is_ext_pair) {
            const Operand* o = w.indexed ? nullptr : classified(ctx, w);
            const int byte = o != nullptr ? register_byte(ctx, *o, true, true) : -1;
            return byte >= 0 && put(byte);
        }
        Operand pair;
        if (!classify_operand(ctx, w.ext_pair, pair)) return false;
        const int byte = register_byte(ctx, pair, false, true);
        return byte >= 0 && put(byte);
    }
    if (w.indexed || w.is_ext_pair) return false;
    const Operand* o = classified(ctx, w);
    if (o == nullptr) return false;
    switch (mode) {
        case Mode::WORK_REG:
        case Mode::IND_WORK_REG:
        case Mode::WORK_PAIR:
        case Mode::IND_WORK_PAIR: {
            const bool indirect = mode == Mode::IND_WORK_REG || mode == Mode::IND_WORK_PAIR;
            const bool pair = mode == Mode::WORK_PAIR || mode == Mode::IND_WORK_PAIR;
            const int n = working_number(*o, indirect, pair);
            return n >= 0 && put(n);
        }
        case Mode::REG:
        case Mode::IND_REG:
        case Mode::PAIR:
        case Mode::IND_PAIR: {
            const bool indirect = mode == Mode::IND_REG || mode == Mode::IND_PAIR;
            const bool pair = mode == Mode::PAIR || mode == Mode::IND_PAIR;
            const int byte = register_byte(ctx, *o, indirect, pair);
            return byte >= 0 && put(byte);
        }
        case Mode::EXT_REG: {
            if (o->mode == AM_WORK_REG) return put(0xEE0 + o->value);
            const long address = address_of(*o, AM_REG, AM_EXPRESSION);
            return address >= 0 && address <= 0xFFF && put(address);
        }
        case Mode::IMMEDIATE:
            return o->mode == AM_IMMEDIATE && put(o->value & 0xFF);
        case Mode::DIRECT:
            return (o->mode == AM_EXPRESSION || o->mode == AM_DIRECT) && put(o->value & 0xFFFF);
        case Mode::POLARITY: {
            const long n = number_of(*o);
            return n >= 0 && n <= 1 && put(n);
        }
        case Mode::BIT: {
            const long n = number_of(*o);
            return n >= 0 && n <= 7 && put(n);
        }
        default:
            return false;
    }
}

int mode_count(const isa::Form& form) {
    int n = 0;
    while (n < static_cast<int>(isa::MAX_OPERANDS) && form.mode[n] != Mode::NONE) ++n;
    return n;
}

// Where the written operands start among the form's: after an alias's first operand, or after
// the condition that a jump without one implies (JP target is JP T,target); -1 when the form
// takes another count of operands.
int first_written(const isa::Form& form, int given, int count) {
    const int modes = mode_count(form);
    if (given + count == modes) return given;
    if (given == 0 && form.mode[0] == Mode::CONDITION && count == modes - 1) return 1;
    return -1;
}

// The displacement to a relative target from the end of the row's bytes; in pass 1 a target
// not defined yet is only sized.
std::uint16_t displacement(const AssemblerContext& ctx, std::string_view text, unsigned length) {
    const ExprValue target = evaluate(ctx, text);
    if (ctx.pass == 1 && target.undefined_label) return 0;
    const auto next = static_cast<std::uint16_t>(ctx.location_counter + length);
    const auto offset = static_cast<std::int16_t>(static_cast<std::uint16_t>(target.value - next));
    if (offset < -128 || offset > 127) {
        char detail[80];
        std::snprintf(detail, sizeof detail,
                      "relative branch to %04X out of range: %d bytes, -128 to 127 reach",
                      target.value, offset);
        fatal_error("Relative branch out of range!!", detail, text);
    }
    return static_cast<std::uint16_t>(offset & 0xFF);
}

std::string hex_address(long address) {
    char text[16];
    std::snprintf(text, sizeof text, address > 0xFFF ? "%04lXh" : "%03lXh", address);
    return text;
}

[[noreturn]] void fail_refused(const std::string& detail, std::string_view at) {
    throw FatalError("Syntax Error .. Unable to evaluate..", detail, at);
}

// Why no form takes the operand at its place, the modes those forms ask there.
[[noreturn]] void fail_operand(const AssemblerContext& ctx, const OpcodeEntry& entry, Written& w,
                               const Mode* modes, int mode_total) {
    bool condition = true, working = false, narrow = false, wide = false, number = false;
    for (int i = 0; i < mode_total; ++i) {
        const Mode m = modes[i];
        condition = condition && m == Mode::CONDITION;
        working = working || m == Mode::WORK_REG || m == Mode::IND_WORK_REG ||
                  m == Mode::WORK_PAIR || m == Mode::IND_WORK_PAIR;
        narrow = narrow || m == Mode::REG || m == Mode::IND_REG || m == Mode::PAIR ||
                 m == Mode::IND_PAIR;
        wide = wide || m == Mode::EXT_REG;
        number = number || m == Mode::POLARITY || m == Mode::BIT;
    }
    const std::string name(entry.mnemonic);
    if (condition) {
        fatal_error("Condition code invalid!!", "invalid condition code " + in_quotes(w.text),
                    w.text);
    }
    const Operand* o = w.indexed || w.is_ext_pair ? nullptr : classified(ctx, w);
    long address = -1;
    if (o != nullptr) {
        for (const AddressMode native : {AM_REG, AM_PAIR, AM_IND_REG, AM_IND_PAIR}) {
            if (address < 0) address = address_of(*o, native, AM_EXPRESSION);
            if (address < 0) address = address_of(*o, native, AM_IND_EXPRESSION);
        }
    }
    if (address >= 0 && (working || narrow || wide)) {
        const std::string held = "no form of " + name + " holds register " + hex_address(address);
        if (wide && address > 0xFFF) {
            fail_refused(held + ": a register address has 12 bits, 000h to FFFh", w.text);
        }
        const unsigned page = assumed_page(ctx);
        if (narrow && static_cast<unsigned long>(address) >> 8 == page && address % 2 != 0) {
            fail_refused("register pair " + hex_address(address) +
                             " is odd: a pair starts at an even register",
                         w.text);
        }
        if (narrow && !wide) {
            char reach[96];
            std::snprintf(reach, sizeof reach,
                          ": an 8-bit field reaches %X00h to %XFFh, the page of the assumed RP",
                          page, page);
            fail_refused(held + reach, w.text);
        }
        if (working && !narrow && !wide) {
            fail_refused(held + ": it takes a working register there", w.text);
        }
    }
    if (number && o != nullptr && number_of(*o) >= 0) {
        fail_refused("no form of " + name + " takes " + std::to_string(number_of(*o)) +
                         " there: a polarity is 0 or 1, a bit number 0 to 7",
                     w.text);
    }
    fail_refused("no form of " + name + " takes " + in_quotes(w.text) + " there", w.text);
}

// No form took the operands: the first one that no form of their count takes at its place is
// at fault, else the combination, at the first.
[[noreturn]] void fail_no_form(const AssemblerContext& ctx, const OpcodeEntry& entry, Written* w,
                               int count) {
    const isa::Table<isa::Form> forms = isa::forms(*ctx.cpu, entry.op);
    const int given = entry.first_operand >= 0 ? 1 : 0;
    const std::string name(entry.mnemonic);
    for (int i = 0; i < count; ++i) {
        Mode modes[16];
        int mode_total = 0;
        bool held = false;
        for (const isa::Form& form : forms) {
            const int first = first_written(form, given, count);
            if (first < 0) continue;
            const Mode mode = form.mode[first + i];
            if (mode_total < 16) modes[mode_total++] = mode;
            isa::Operand scratch;
            if (read_as(ctx, w[i], mode, scratch)) held = true;
        }
        if (mode_total == 0) {
            // A count no form takes: too many at the first past the most any form takes.
            int most = 0;
            for (const isa::Form& form : forms) most = std::max(most, mode_count(form) - given);
            if (count > most) fatal_error("Too many operands", {}, w[most].text);
            break;
        }
        if (!held) fail_operand(ctx, entry, w[i], modes, mode_total);
    }
    std::string detail = "no form of " + name + " takes ";
    if (count == 0) {
        detail += "no operands";
    } else {
        for (int i = 0; i < count; ++i) detail += (i == 0 ? "" : ", ") + in_quotes(w[i].text);
    }
    fail_refused(detail, count == 0 ? std::string_view() : w[0].text);
}

}  // namespace

isa::Bytes encode_from_forms(const AssemblerContext& ctx, const OpcodeEntry& entry,
                             const std::string_view* operands, int count) {
    Written written[isa::MAX_OPERANDS];
    for (int i = 0; i < count; ++i) written[i] = written_as(ctx, operands[i]);
    const isa::CpuModel& model = *ctx.cpu;
    const int given = entry.first_operand >= 0 ? 1 : 0;
    for (const isa::Form& form : isa::forms(model, entry.op)) {
        const int first = first_written(form, given, count);
        if (first < 0) continue;
        isa::Operand values[isa::MAX_OPERANDS] = {};
        if (given != 0) {
            values[0] = {form.mode[0], static_cast<std::uint16_t>(entry.first_operand)};
        } else if (first == 1) {
            values[0] = {Mode::CONDITION, isa::Z8_ALWAYS};
        }
        bool fits = true;
        for (int i = 0; i < count && fits; ++i)
            fits = read_as(ctx, written[i], form.mode[first + i], values[first + i]);
        if (!fits) continue;
        const isa::Row& row = isa::row_at(model, form.page, form.opcode);
        for (int i = 0; i < count; ++i) {
            if (form.mode[first + i] == Mode::RELATIVE)
                values[first + i].value = displacement(ctx, written[i].text, row.length);
        }
        return isa::encode(model, row, values);
    }
    fail_no_form(ctx, entry, written, count);
}

}  // namespace z8asm
