// Operand classification and the table-driven encoders of instruction classes 1 to 3.
#include "encoder.hpp"

#include <ostream>

#include "driver.hpp"
#include "expr.hpp"
#include "objwriter.hpp"
#include "special_forms.hpp"

namespace z8asm {
namespace {

struct RegisterPrefix {
    std::string_view prefix;
    std::uint16_t working_mode;  // prefix followed by the register number
    std::uint16_t full_mode;     // prefix, a colon and the register address
};

// Tried in this order: a longer prefix must come before the shorter one it begins with.
// clang-format off
constexpr RegisterPrefix REGISTER_PREFIXES[] = {
    // prefix  working_mode       full_mode
    {"@RR",    AM_IND_WORK_PAIR,  AM_IND_PAIR},
    {"RR",     AM_WORK_PAIR,      AM_PAIR},
    {"@R",     AM_IND_WORK_REG,   AM_IND_REG},
    {"R",      AM_WORK_REG,       AM_REG},
};
// clang-format on

constexpr bool prefixes_are_at_and_rs() {
    for (const RegisterPrefix& form : REGISTER_PREFIXES) {
        std::size_t i = form.prefix.front() == '@' ? 1 : 0;
        const std::size_t rs = form.prefix.size() - i;
        if (rs < 1 || rs > 2) return false;
        for (; i < form.prefix.size(); ++i) {
            if (form.prefix[i] != 'R') return false;
        }
    }
    return true;
}
static_assert(prefixes_are_at_and_rs(), "classify_operand reads a prefix as @, R and R");

// Ranges are checked on the signed value, so 0x8000 to 0xFFFF fit none of them.
std::int16_t signed_value(AssemblerContext& ctx, std::string_view text) {
    return static_cast<std::int16_t>(eval_expression(ctx, text));
}

void emit(AssemblerContext& ctx, int value) {
    emit_byte(ctx, static_cast<std::uint16_t>(value & 0xFF));
}

// The bytes of one emission form in a three-byte row.
void emit_form(AssemblerContext& ctx, const OperandPattern& row, std::uint16_t form) {
    const Operand& d = ctx.dest_operand;
    const Operand& s = ctx.source_operand;
    if (form == EF_SOURCE) {
        emit(ctx, register_byte(s));
    } else if (form == EF_DEST && row.dest_mode == AM_DIRECT) {
        const auto address = static_cast<std::uint16_t>(d.value);
        emit(ctx, address >> 8);
        emit(ctx, address & 0xFF);
    } else if (form == EF_DEST) {
        emit(ctx, register_byte(d));
    }
}

int find_pattern(const OperandPattern* patterns, std::uint16_t dest_mode,
                 std::uint16_t source_mode) {
    for (int k = 0; patterns[k].dest_mode != AM_NONE; ++k) {
        if (patterns[k].dest_mode == dest_mode && patterns[k].source_mode == source_mode) {
            return k;
        }
    }
    return -1;
}

}  // namespace

bool classify_operand(AssemblerContext& ctx, std::string_view text, Operand& result) {
    // Every prefix is an optional "@" and one or two "R"s, so which of them the text begins
    // with follows from three looks at its first characters; comparing each prefix in turn
    // was a twentieth of an assembly.
    const bool indirect = !text.empty() && text.front() == '@';
    const std::size_t at = indirect ? 1 : 0;
    auto is_r = [text](std::size_t i) {
        return i < text.size() && (text[i] == 'R' || text[i] == 'r');
    };
    const bool register_form = is_r(at);
    const bool pair_form = register_form && is_r(at + 1);
    for (const RegisterPrefix& form : REGISTER_PREFIXES) {
        const bool form_indirect = form.prefix.front() == '@';
        const bool form_pair = form.prefix.size() - (form_indirect ? 1 : 0) == 2;
        if (!register_form || form_indirect != indirect || (form_pair && !pair_form)) continue;
        const std::string_view rest = text.substr(form.prefix.size());
        if (!rest.empty() && rest.front() == ':') {
            const std::int16_t address = signed_value(ctx, rest.substr(1));
            if (address >= 0 && address <= 255) {
                result = Operand{form.full_mode, address, false};
                return true;
            }
            // Out of range, the text may still read as a later form or as an address.
            continue;
        }
        const std::int16_t number = signed_value(ctx, rest);
        if (number < 0 || number > 15) return false;
        result = Operand{form.working_mode, number, true};
        return true;
    }
    if (!text.empty() && text.front() == '#') {
        const std::int16_t immediate = signed_value(ctx, text.substr(1));
        if (immediate < 0 || immediate > 255) return false;
        result = Operand{AM_IMMEDIATE, immediate, false};
        return true;
    }
    if (text.empty()) return false;
    result = Operand{AM_DIRECT, signed_value(ctx, text), false};
    return true;
}

std::uint16_t widen_mode(std::uint16_t mode) {
    switch (mode) {
        case AM_WORK_REG:
            return AM_REG;
        case AM_IND_WORK_REG:
            return AM_IND_REG;
        case AM_IND_WORK_PAIR:
            return AM_IND_PAIR;
        case AM_WORK_PAIR:
            return AM_PAIR;
        default:
            return mode;
    }
}

// A working register in a full register field is register 0xE0 + n.
std::uint8_t register_byte(const Operand& operand) {
    return static_cast<std::uint8_t>(operand.working ? 0xE0 + operand.value : operand.value);
}

int find_dest_pattern(const OperandPattern* patterns, Operand& dest) {
    for (int widened = 0; widened < 2; ++widened) {
        if (widened) dest.mode = widen_mode(dest.mode);
        for (int k = 0; patterns[k].dest_mode != AM_NONE; ++k) {
            if (patterns[k].dest_mode == dest.mode) return k;
        }
    }
    return -1;
}

int encode_two_operand(AssemblerContext& ctx) {
    const OpcodeEntry& entry = OPCODES[ctx.opcode_index];
    if (entry.patterns == nullptr) return 0;
    if (index_paren(ctx.stmt.operand1) != std::string_view::npos ||
        index_paren(ctx.stmt.operand2) != std::string_view::npos) {
        return entry.indexed ? encode_indexed_ld(ctx) : 0;
    }
    Operand dest, source;
    if (!classify_operand(ctx, ctx.stmt.operand1, dest)) {
        ctx.out << "Eval 1 failed\n";
        return 0;
    }
    ctx.dest_operand = dest;
    if (!classify_operand(ctx, ctx.stmt.operand2, source)) {
        ctx.out << "Eval 2 failed\n";
        return 0;
    }
    ctx.source_operand = source;

    // A widened destination is only ever tried with a widened source: LD R3,R5 is 38 E5.
    Operand& d = ctx.dest_operand;
    Operand& s = ctx.source_operand;
    int k = find_pattern(entry.patterns, d.mode, s.mode);
    if (k < 0) {
        s.mode = widen_mode(s.mode);
        k = find_pattern(entry.patterns, d.mode, s.mode);
    }
    if (k < 0) {
        d.mode = widen_mode(d.mode);
        k = find_pattern(entry.patterns, d.mode, s.mode);
    }
    if (k < 0) return 0;
    emit_pattern(ctx, entry.patterns, k);
    return 1;
}

int encode_one_operand(AssemblerContext& ctx) {
    const OpcodeEntry& entry = OPCODES[ctx.opcode_index];
    if (entry.patterns == nullptr) return 0;
    Operand dest;
    if (!classify_operand(ctx, ctx.stmt.operand1, dest)) {
        ctx.out << "Eval 1 failed\n";
        return 0;
    }
    ctx.dest_operand = dest;
    const int k = find_dest_pattern(entry.patterns, ctx.dest_operand);
    if (k < 0) return 0;
    emit_pattern(ctx, entry.patterns, k);
    return 1;
}

int encode_no_operand(AssemblerContext& ctx) {
    const OpcodeEntry& entry = OPCODES[ctx.opcode_index];
    if (entry.patterns == nullptr) return 0;
    emit_pattern(ctx, entry.patterns, 0);
    return 1;
}

// A value packed into a nibble is a working register, 0 to 15.
void emit_pattern(AssemblerContext& ctx, const OperandPattern* patterns, int k) {
    const OperandPattern& row = patterns[k];
    const Operand& d = ctx.dest_operand;
    const Operand& s = ctx.source_operand;
    const int opcode = row.opcode_byte;
    ctx.stmt_length = row.length;
    if (row.length == 1) {
        emit(ctx, row.form1 == EF_OP_DEST ? opcode + d.value * 16 : opcode);
        return;
    }
    if (row.length == 2) {
        switch (row.form1) {
            case EF_PACK_DS:
                emit(ctx, opcode);
                emit(ctx, d.value * 16 + s.value);
                break;
            case EF_OP_DEST:
                emit(ctx, opcode + d.value * 16);
                emit(ctx, register_byte(s));
                break;
            case EF_DEST:
                emit(ctx, opcode);
                emit(ctx, register_byte(d));
                break;
            case EF_OP_SOURCE:
                // The destination is a full register here: a working one matched LD r1, R2.
                emit(ctx, opcode + s.value * 16);
                emit(ctx, d.value);
                break;
            case EF_PACK_SD:
                emit(ctx, opcode);
                emit(ctx, s.value * 16 + d.value);
                break;
            default:
                emit(ctx, opcode);
                break;
        }
        return;
    }
    emit(ctx, opcode);
    emit_form(ctx, row, row.form1);
    emit_form(ctx, row, row.form2);
}

}  // namespace z8asm
