// Bytes to an instruction and back, over a CPU model's table; the names a model gives to
// conditions and control registers; the assembler's forms of a mnemonic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "isa/model.hpp"

namespace isa {

// An operand's value as its field holds it: a working register's number (0-15), a register
// or pair's address (En stays En, and EEn of a 12-bit one), an immediate byte, a 16-bit
// address, a displacement's byte, a condition code (0-15), a polarity (0-1) or bit number
// (0-7); an indexed operand's base or displacement, with its index register's (or pair's)
// number.
struct Operand {
    Mode mode = Mode::NONE;
    std::uint16_t value = 0;
    std::uint8_t index = 0;
};

struct Instruction {
    const Row* row;
    Operand operand[MAX_OPERANDS];
    bool complete;  // the bytes given held the whole instruction; missing bytes read as 00
};

// The row of an opcode on a page of the model; every byte has one.
inline const Row& row_at(const CpuModel& model, unsigned page, std::uint8_t opcode) {
    return model.rows[model.pages[page].row[opcode]];
}

// The instruction at bytes (count of them, at least one). A prefix byte followed by a byte its
// page leaves unassigned, or by nothing, is the prefix's own row on page 0: one byte, no
// instruction.
Instruction decode(const CpuModel& model, const std::uint8_t* bytes, std::size_t count);

struct Bytes {
    std::uint8_t byte[5];
    std::uint8_t count;
};

namespace detail {
constexpr void write_field(Field field, const Operand& operand, std::uint8_t* b) {
    const std::uint16_t v = operand.value;
    switch (field) {
        case Field::NONE:
            break;
        case Field::OP_HIGH:
            b[0] = static_cast<std::uint8_t>((b[0] & 0x0F) | (v & 0x0F) << 4);
            break;
        case Field::B2:
            b[1] = static_cast<std::uint8_t>(v);
            break;
        case Field::B2_HIGH:
            b[1] = static_cast<std::uint8_t>((b[1] & 0x0F) | (v & 0x0F) << 4);
            break;
        case Field::B2_LOW:
            b[1] = static_cast<std::uint8_t>((b[1] & 0xF0) | (v & 0x0F));
            break;
        case Field::B3:
            b[2] = static_cast<std::uint8_t>(v);
            break;
        case Field::B2_B3:
            b[1] = static_cast<std::uint8_t>(v >> 8);
            b[2] = static_cast<std::uint8_t>(v);
            break;
        case Field::INDEX:
            b[2] = static_cast<std::uint8_t>(v);
            b[1] = static_cast<std::uint8_t>((b[1] & 0xF0) | (operand.index & 0x0F));
            break;
        case Field::INDEX_HIGH:
            b[2] = static_cast<std::uint8_t>(v);
            b[1] = static_cast<std::uint8_t>((b[1] & 0x0F) | (operand.index & 0x0F) << 4);
            break;
        case Field::ER_B2_B3H:
            b[1] = static_cast<std::uint8_t>(v >> 4);
            b[2] = static_cast<std::uint8_t>((b[2] & 0x0F) | (v & 0x0F) << 4);
            break;
        case Field::ER_B3L_B4:
            b[2] = static_cast<std::uint8_t>((b[2] & 0xF0) | (v >> 8 & 0x0F));
            b[3] = static_cast<std::uint8_t>(v);
            break;
        case Field::ER_B2L_B3:
            b[1] = static_cast<std::uint8_t>((b[1] & 0xF0) | (v >> 8 & 0x0F));
            b[2] = static_cast<std::uint8_t>(v);
            break;
        case Field::B2_BIT7:
            b[1] = static_cast<std::uint8_t>((b[1] & 0x7F) | (v & 1) << 7);
            break;
        case Field::B2_BITS6_4:
            b[1] = static_cast<std::uint8_t>((b[1] & 0x8F) | (v & 7) << 4);
            break;
    }
}
}  // namespace detail

// A row's bytes for its operands' values (only their value and index are read); a value
// wider than its field is cut to it. Inline, so that a row known at compile time encodes as
// the few shifts its fields need.
// The operands are in the row's order, MAX_OPERANDS of them (those the row has not are not
// read); bits that the layout fixes (09's 0000b nibble) are zero.
constexpr Bytes encode(const CpuModel& model, const Row& row, const Operand* operands) {
    Bytes out{};
    std::uint8_t* b = out.byte;
    if (row.page != 0) *b++ = model.pages[row.page].prefix;
    b[0] = row.opcode;
    for (std::size_t i = 0; i < MAX_OPERANDS; ++i)
        detail::write_field(row.operand[i].field, operands[i], b);
    out.count = row.length;
    return out;
}
constexpr Bytes encode(const CpuModel& model, const Row& row, const Operand& dest,
                       const Operand& source) {
    const Operand operands[MAX_OPERANDS] = {dest, source, {}, {}};
    return encode(model, row, operands);
}

// A relative jump's target: the address after the instruction plus the signed displacement.
constexpr std::uint16_t relative_target(std::uint16_t next_address, std::uint16_t displacement) {
    const int offset = displacement & 0x80 ? (displacement & 0xFF) - 0x100 : displacement & 0xFF;
    return static_cast<std::uint16_t>(next_address + offset);
}

// The forms of a mnemonic that the model has, in the assembler's order; empty for none.
Table<Form> forms(const CpuModel& model, Op op);
// The model's mnemonic of that name that is another's notation (BSET, BTJZ), ignoring case;
// nullptr when none.
const Alias* find_alias(const CpuModel& model, std::string_view name);

// The first row of the model with the operation and the modes; nullptr when none. Constant, so
// that a program can name an opcode by what it is.
constexpr const Row* find_row(Table<Row> rows, CpuId cpu, Op op, Mode dest,
                              Mode source = Mode::NONE) {
    for (const Row& row : rows) {
        if ((row.cpus & cpu_bit(cpu)) != 0 && row.op == op && row.operand[0].mode == dest &&
            row.operand[1].mode == source && row.operand[2].mode == Mode::NONE)
            return &row;
    }
    return nullptr;
}

// A name, compared ignoring case, that a user (a NameUse bit) takes; nullptr when none.
const Condition* find_condition(const CpuModel& model, std::string_view name, NameUse user);
const ControlRegister* find_control_register(const CpuModel& model, std::string_view name,
                                             NameUse user);
// The name a listing (NATIVE_LISTING or ZILOG_LISTING) prints, upper case; empty when none.
std::string_view condition_name(const CpuModel& model, std::uint8_t code, NameUse listing);
std::string_view control_register_name(const CpuModel& model, RegisterAddress address,
                                       NameUse listing);

// Equal ignoring the case of ASCII letters.
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace isa
