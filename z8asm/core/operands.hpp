// Operands as values, whichever syntax read them: the modes a bare expression can stand for,
// and the bytes an encoder makes of an instruction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "context.hpp"
#include "isa_tables.hpp"
#include "values.hpp"

namespace z8asm {

// The modes an operand can stand for, in order of preference, into readings (room for
// MAX_READINGS); returns their count. A bare expression is a working register (in the working
// group), a register or pair (0-255), then an address; every other operand is itself alone.
inline constexpr int MAX_READINGS = 5;
int operand_readings(const Operand& operand, Operand* readings);
// The first of them, which most instructions take.
inline Operand first_reading(const Operand& operand) {
    const bool indirect = operand.mode == AM_IND_EXPRESSION;
    if (operand.mode != AM_EXPRESSION && !indirect) return operand;
    if (operand.group_register >= 0) {
        return Operand{indirect ? AM_IND_WORK_REG : AM_WORK_REG, operand.group_register, true};
    }
    if (operand.value >= 0 && operand.value <= 255) {
        return Operand{indirect ? AM_IND_REG : AM_REG, operand.value, false};
    }
    return Operand{AM_DIRECT, operand.value, false};
}
// True when a reading of the operand has the mode; result receives it.
bool reading_as(const Operand& operand, AddressMode mode, Operand& result);

// The offset of an index, at, is outside -128 to 255: the error names its value, text's as the
// syntax reads it (wider than an operand's 16 bits), negated after a leading "-" that the
// encoder read (a listing's -2(rr2)).
[[noreturn]] void fail_index_offset(const AssemblerContext& ctx, std::string_view text,
                                    bool negative, std::string_view at);

// A working register in a full register field is register 0xE0 + n.
inline std::uint8_t register_byte(const Operand& operand) {
    return static_cast<std::uint8_t>(operand.working ? 0xE0 + operand.value : operand.value);
}

// An instruction's length and, where they are known, its bytes: pass 1 sizes jumps and indexed
// loads without reading their operands, so it has no bytes for them. Only the low 8 bits of
// each value given are the byte.
struct Encoding {
    std::uint8_t bytes[3] = {};
    std::uint8_t count = 0;
    std::uint16_t length = 0;

    static Encoding sized(int length) { return {{}, 0, static_cast<std::uint16_t>(length)}; }
    static Encoding of(int b0) { return {{byte(b0)}, 1, 1}; }
    static Encoding of(int b0, int b1) { return {{byte(b0), byte(b1)}, 2, 2}; }
    static Encoding of(int b0, int b1, int b2) { return {{byte(b0), byte(b1), byte(b2)}, 3, 3}; }

private:
    static std::uint8_t byte(int value) { return static_cast<std::uint8_t>(value & 0xFF); }
};

}  // namespace z8asm
