// The renderer: an instruction's bytes, decoded by the instruction set, as a listing writes
// them in either notation.
#include "render/opcode_map.hpp"

#include <string>

#include "io/hex.hpp"
#include "io/symbols.hpp"
#include "isa/codec.hpp"

namespace z8dis {

namespace {

using isa::Mode;
using isa::Op;

int lo(std::uint8_t x) {
    return x & 0x0F;
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void append_lower(std::string_view name, std::string& sink) {
    for (char c : name) sink += lower(c);
}

// Appends the pieces of an operand field to the page being built: a page of u is twenty of
// these, and building each from temporary strings cost more than the rest of the listing.
// Registers, immediates and addresses go through reg, imm and address, which know the notation.
struct OperandField {
    std::string& out;
    const RenderStyle& style;

    bool zilog() const { return style.notation == Notation::ZILOG; }

    OperandField& text(std::string_view s) {
        out += s;
        return *this;
    }
    const isa::CpuModel& model() const { return isa::cpu_model(style.cpu); }
    OperandField& dec(int n) {
        if (n >= 1000) out += static_cast<char>('0' + n / 1000);
        if (n >= 100) out += static_cast<char>('0' + n / 100 % 10);
        if (n >= 10) out += static_cast<char>('0' + n / 10 % 10);
        out += static_cast<char>('0' + n % 10);
        return *this;
    }
    OperandField& hex(unsigned value, int digits) {
        append_hex(out, value, digits);
        return *this;
    }
    // A register number or an immediate in the native notation, in the radix chosen.
    OperandField& number(unsigned value, int digits) {
        if (!style.hex_numbers) return dec(static_cast<int>(value));
        out += '$';
        return hex(value, digits);
    }
    // The Zilog convention's numbers: % and upper-case digits.
    OperandField& percent_hex(unsigned value, int digits) {
        out += '%';
        for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
            out += "0123456789ABCDEF"[(value >> shift) & 0xF];
        return *this;
    }
    // A register-file address as a whole byte: r:32 natively, %20 or a control register's name
    // in the Zilog notation.
    OperandField& full_reg(const char* prefix, std::uint8_t v) {
        if (!zilog()) return text(prefix).text(":").number(v, 2);
        text(prefix[0] == '@' ? "@" : "");
        const std::string_view name = isa::control_register_name(model(), v, isa::ZILOG_LISTING);
        if (!name.empty()) return text(name);
        return percent_hex(v, 2);
    }
    // An 8-bit register field: the working form for r0 to r15 (0xE0 to 0xEF), else the whole
    // byte, so that "r" gives r5 for 0xE5 and r:32 for 0x20.
    OperandField& reg(const char* prefix, std::uint8_t v) {
        if (is_working_register(v)) return text(prefix).dec(lo(v));
        return full_reg(prefix, v);
    }
    // A register pair likewise; an odd working pair has no Zilog text (rr5 is an error there),
    // so it is written as the full register it is.
    OperandField& pair(const char* prefix, std::uint8_t v) {
        if (zilog() && is_working_register(v) && (v & 1) != 0) return full_reg(prefix, v);
        return reg(prefix, v);
    }
    // The index base of indexed LD: always the whole byte, without the working-register test.
    OperandField& index_base(std::uint8_t v) {
        if (zilog()) return percent_hex(v, 2);
        return text("r:").number(v, 2);
    }
    // A 12-bit register address: EE0h-EEFh are the working registers, as E0h-EFh are in a
    // byte; else r:849 natively, %351 or a control register's name in the Zilog notation.
    OperandField& ext_reg(std::uint16_t v) {
        if ((v & 0xFF0) == 0xEE0) return text("r").dec(v & 0x0F);
        if (!zilog()) return text("r:").number(v, 3);
        const std::string_view name = isa::control_register_name(model(), v, isa::ZILOG_LISTING);
        if (!name.empty()) return text(name);
        return percent_hex(v, 3);
    }
    // The eZ8's X(r) and X(rr) displacement is signed: -5 natively, the byte in the Zilog
    // notation.
    OperandField& displacement(std::uint8_t v) {
        if (zilog()) return percent_hex(v, 2);
        if (v & 0x80) return text("-").dec(0x100 - v);
        return dec(v);
    }
    OperandField& imm(std::uint8_t v) {
        text("#");
        if (zilog()) return percent_hex(v, 2);
        return number(v, 2);
    }
    // A program address: its name when symbols give it one, else the number.
    OperandField& address(std::uint16_t target) {
        if (style.symbols != nullptr) {
            if (const std::string* name = style.symbols->name_at(target)) {
                out += *name;
                return *this;
            }
        }
        if (zilog()) return percent_hex(target, 4);
        return text("$").hex(target, 4);
    }
    // The condition's name; the Zilog notation writes an unconditional jump without one.
    OperandField& condition(std::uint16_t code) {
        append_condition_name(code, out, style);
        return *this;
    }

    // One operand of a decoded instruction; next is the address after it.
    void operand(const isa::Operand& o, std::uint16_t next) {
        const auto v = static_cast<std::uint8_t>(o.value);
        switch (o.mode) {
            case Mode::NONE:
                break;
            case Mode::WORK_REG:
                text("r").dec(v);
                break;
            case Mode::IND_WORK_REG:
                text("@r").dec(v);
                break;
            case Mode::WORK_PAIR:
                text("rr").dec(v);
                break;
            case Mode::IND_WORK_PAIR:
                text("@rr").dec(v);
                break;
            case Mode::REG:
                reg("r", v);
                break;
            case Mode::IND_REG:
                reg("@r", v);
                break;
            case Mode::PAIR:
                pair("rr", v);
                break;
            case Mode::IND_PAIR:
                pair("@rr", v);
                break;
            case Mode::IMMEDIATE:
                imm(v);
                break;
            case Mode::DIRECT:
                address(o.value);
                break;
            case Mode::RELATIVE:
                address(isa::relative_target(next, o.value));
                break;
            case Mode::CONDITION:
                condition(o.value);
                break;
            // The classic indexed base is always the whole byte, without the working-register
            // test; the eZ8's X is a signed displacement, as in X(rr).
            case Mode::INDEXED:
                if (model().register_address_bits == 8) {
                    index_base(v);
                } else {
                    displacement(v);
                }
                text("(r").dec(o.index).text(")");
                break;
            case Mode::EXT_REG:
                ext_reg(o.value);
                break;
            case Mode::IND_EXT_PAIR:
                text(zilog() ? "@.ER(" : "@.er(").pair("rr", v).text(")");
                break;
            case Mode::INDEXED_PAIR:
                displacement(v).text("(rr").dec(o.index).text(")");
                break;
            // 0-1 and 0-7 read alike in every radix.
            case Mode::POLARITY:
            case Mode::BIT:
                dec(v);
                break;
        }
    }
};

}  // namespace

int instruction_length(std::uint8_t op, isa::CpuId cpu) {
    return isa::row_at(isa::cpu_model(cpu), 0, op).length;
}

int instruction_length(const std::uint8_t* bytes, isa::CpuId cpu) {
    return isa::decode(isa::cpu_model(cpu), bytes, MAX_INSTRUCTION_LENGTH).row->length;
}

// The names of the instruction set in lower case, the first that the notation prints.
void append_condition_name(unsigned code, std::string& sink, const RenderStyle& style) {
    const isa::NameUse listing =
        style.notation == Notation::ZILOG ? isa::ZILOG_LISTING : isa::NATIVE_LISTING;
    append_lower(
        isa::condition_name(isa::cpu_model(style.cpu), static_cast<std::uint8_t>(code), listing),
        sink);
}

namespace {

// Seven columns, blank-padded, but for the quirks that old listings of the classic parts show
// and their readers expect: a tab after DEC, DECW and INCW of @R (01, 81, A1), one blank short
// after NOP; and no padding after the unassigned opcodes' "invalid".
void append_row_mnemonic(const isa::Row& row, std::string& sink, const RenderStyle& style) {
    if (row.op == Op::INVALID) {
        sink += "invalid";
        return;
    }
    const std::string_view name = isa::mnemonic(row.op);
    append_lower(name, sink);
    const bool classic = isa::cpu_model(style.cpu).register_address_bits == 8;
    if (classic && (row.op == Op::DEC || row.op == Op::DECW || row.op == Op::INCW) &&
        row.operand[0].mode == Mode::IND_REG) {
        sink += '\t';
        return;
    }
    const std::size_t column = classic && row.op == Op::NOP ? 6 : 7;
    sink.append(column - name.size(), ' ');
}

// The operands in the row's order, the destination first, separated by commas; an
// unconditional jump in the Zilog notation has no condition to separate.
void append_operands(const isa::Instruction& instruction, std::uint16_t address, std::string& sink,
                     const RenderStyle& style) {
    OperandField f{sink, style};
    if (instruction.row->op == Op::INVALID) {
        f.text("???");
        return;
    }
    const auto next = static_cast<std::uint16_t>(address + instruction.row->length);
    bool written = false;
    for (const isa::Operand& operand : instruction.operand) {
        if (operand.mode == Mode::NONE) continue;
        if (written) sink += ',';
        const std::size_t before = sink.size();
        f.operand(operand, next);
        written = written || sink.size() != before;
    }
}

}  // namespace

void append_mnemonic(std::uint8_t op, std::string& sink, const RenderStyle& style) {
    append_row_mnemonic(isa::row_at(isa::cpu_model(style.cpu), 0, op), sink, style);
}

void render_operands(std::uint8_t op, std::uint8_t b2, std::uint8_t b3, std::uint16_t address,
                     std::string& sink, const RenderStyle& style) {
    const std::uint8_t bytes[3] = {op, b2, b3};
    append_operands(isa::decode(isa::cpu_model(style.cpu), bytes, 3), address, sink, style);
}

void render_instruction(std::uint8_t op, std::uint8_t b2, std::uint8_t b3, std::uint16_t address,
                        std::string& sink, const RenderStyle& style) {
    append_mnemonic(op, sink, style);
    render_operands(op, b2, b3, address, sink, style);
}

isa::Instruction decode_instruction(const std::uint8_t* bytes, const RenderStyle& style) {
    return isa::decode(isa::cpu_model(style.cpu), bytes, MAX_INSTRUCTION_LENGTH);
}

void render_instruction(const isa::Instruction& instruction, std::uint16_t address,
                        std::string& sink, const RenderStyle& style) {
    append_row_mnemonic(*instruction.row, sink, style);
    append_operands(instruction, address, sink, style);
}

void render_instruction(const std::uint8_t* bytes, std::uint16_t address, std::string& sink,
                        const RenderStyle& style) {
    render_instruction(decode_instruction(bytes, style), address, sink, style);
}

}  // namespace z8dis
