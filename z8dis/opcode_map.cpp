// The opcode map, the condition names and the operand renderer of every operand format.
#include "opcode_map.hpp"

#include <iterator>
#include <ostream>
#include <string>

#include "monitor.hpp"

namespace z8dis {

// clang-format off
constexpr OpcodeMapEntry opcode_map[] = {
    // mnemonic_text  operand_format  length
    {"dec    ",       1,              2},   // 0x00
    {"dec\t",         2,              2},   // 0x01: tab, not blanks
    {"add    ",       3,              2},   // 0x02
    {"add    ",       4,              2},   // 0x03
    {"add    ",       5,              3},   // 0x04
    {"add    ",       6,              3},   // 0x05
    {"add    ",       7,              3},   // 0x06
    {"add    ",       14,             3},   // 0x07
    {"ld     ",       8,              2},   // 0x08
    {"ld     ",       9,              2},   // 0x09
    {"djnz   ",       15,             2},   // 0x0A
    {"jr     ",       10,             2},   // 0x0B
    {"ld     ",       11,             2},   // 0x0C
    {"jp     ",       12,             3},   // 0x0D
    {"inc    ",       13,             1},   // 0x0E
    {"invalid",       0,              1},   // 0x0F
    {"rlc    ",       1,              2},   // 0x10
    {"rlc    ",       2,              2},   // 0x11
    {"adc    ",       3,              2},   // 0x12
    {"adc    ",       4,              2},   // 0x13
    {"adc    ",       5,              3},   // 0x14
    {"adc    ",       6,              3},   // 0x15
    {"adc    ",       7,              3},   // 0x16
    {"adc    ",       14,             3},   // 0x17
    {"ld     ",       8,              2},   // 0x18
    {"ld     ",       9,              2},   // 0x19
    {"djnz   ",       15,             2},   // 0x1A
    {"jr     ",       10,             2},   // 0x1B
    {"ld     ",       11,             2},   // 0x1C
    {"jp     ",       12,             3},   // 0x1D
    {"inc    ",       13,             1},   // 0x1E
    {"invalid",       0,              1},   // 0x1F
    {"inc    ",       1,              2},   // 0x20
    {"inc    ",       2,              2},   // 0x21
    {"sub    ",       3,              2},   // 0x22
    {"sub    ",       4,              2},   // 0x23
    {"sub    ",       5,              3},   // 0x24
    {"sub    ",       6,              3},   // 0x25
    {"sub    ",       7,              3},   // 0x26
    {"sub    ",       14,             3},   // 0x27
    {"ld     ",       8,              2},   // 0x28
    {"ld     ",       9,              2},   // 0x29
    {"djnz   ",       15,             2},   // 0x2A
    {"jr     ",       10,             2},   // 0x2B
    {"ld     ",       11,             2},   // 0x2C
    {"jp     ",       12,             3},   // 0x2D
    {"inc    ",       13,             1},   // 0x2E
    {"invalid",       0,              1},   // 0x2F
    {"jp     ",       17,             2},   // 0x30
    {"srp    ",       18,             2},   // 0x31
    {"sbc    ",       3,              2},   // 0x32
    {"sbc    ",       4,              2},   // 0x33
    {"sbc    ",       5,              3},   // 0x34
    {"sbc    ",       6,              3},   // 0x35
    {"sbc    ",       7,              3},   // 0x36
    {"sbc    ",       14,             3},   // 0x37
    {"ld     ",       8,              2},   // 0x38
    {"ld     ",       9,              2},   // 0x39
    {"djnz   ",       15,             2},   // 0x3A
    {"jr     ",       10,             2},   // 0x3B
    {"ld     ",       11,             2},   // 0x3C
    {"jp     ",       12,             3},   // 0x3D
    {"inc    ",       13,             1},   // 0x3E
    {"invalid",       0,              1},   // 0x3F
    {"da     ",       1,              2},   // 0x40
    {"da     ",       2,              2},   // 0x41
    {"or     ",       3,              2},   // 0x42
    {"or     ",       4,              2},   // 0x43
    {"or     ",       5,              3},   // 0x44
    {"or     ",       6,              3},   // 0x45
    {"or     ",       7,              3},   // 0x46
    {"or     ",       14,             3},   // 0x47
    {"ld     ",       8,              2},   // 0x48
    {"ld     ",       9,              2},   // 0x49
    {"djnz   ",       15,             2},   // 0x4A
    {"jr     ",       10,             2},   // 0x4B
    {"ld     ",       11,             2},   // 0x4C
    {"jp     ",       12,             3},   // 0x4D
    {"inc    ",       13,             1},   // 0x4E
    {"invalid",       0,              1},   // 0x4F
    {"pop    ",       1,              2},   // 0x50
    {"pop    ",       2,              2},   // 0x51
    {"and    ",       3,              2},   // 0x52
    {"and    ",       4,              2},   // 0x53
    {"and    ",       5,              3},   // 0x54
    {"and    ",       6,              3},   // 0x55
    {"and    ",       7,              3},   // 0x56
    {"and    ",       14,             3},   // 0x57
    {"ld     ",       8,              2},   // 0x58
    {"ld     ",       9,              2},   // 0x59
    {"djnz   ",       15,             2},   // 0x5A
    {"jr     ",       10,             2},   // 0x5B
    {"ld     ",       11,             2},   // 0x5C
    {"jp     ",       12,             3},   // 0x5D
    {"inc    ",       13,             1},   // 0x5E
    {"invalid",       0,              1},   // 0x5F
    {"com    ",       1,              2},   // 0x60
    {"com    ",       2,              2},   // 0x61
    {"tcm    ",       3,              2},   // 0x62
    {"tcm    ",       4,              2},   // 0x63
    {"tcm    ",       5,              3},   // 0x64
    {"tcm    ",       6,              3},   // 0x65
    {"tcm    ",       7,              3},   // 0x66
    {"tcm    ",       14,             3},   // 0x67
    {"ld     ",       8,              2},   // 0x68
    {"ld     ",       9,              2},   // 0x69
    {"djnz   ",       15,             2},   // 0x6A
    {"jr     ",       10,             2},   // 0x6B
    {"ld     ",       11,             2},   // 0x6C
    {"jp     ",       12,             3},   // 0x6D
    {"inc    ",       13,             1},   // 0x6E
    {"invalid",       0,              1},   // 0x6F
    {"push   ",       1,              2},   // 0x70
    {"push   ",       2,              2},   // 0x71
    {"tm     ",       3,              2},   // 0x72
    {"tm     ",       4,              2},   // 0x73
    {"tm     ",       5,              3},   // 0x74
    {"tm     ",       6,              3},   // 0x75
    {"tm     ",       7,              3},   // 0x76
    {"tm     ",       14,             3},   // 0x77
    {"ld     ",       8,              2},   // 0x78
    {"ld     ",       9,              2},   // 0x79
    {"djnz   ",       15,             2},   // 0x7A
    {"jr     ",       10,             2},   // 0x7B
    {"ld     ",       11,             2},   // 0x7C
    {"jp     ",       12,             3},   // 0x7D
    {"inc    ",       13,             1},   // 0x7E
    {"invalid",       0,              1},   // 0x7F
    {"decw   ",       19,             2},   // 0x80
    {"decw\t",        2,              2},   // 0x81: tab, not blanks
    {"lde    ",       20,             2},   // 0x82
    {"ldei   ",       21,             2},   // 0x83
    {"invalid",       0,              1},   // 0x84
    {"invalid",       0,              1},   // 0x85
    {"invalid",       0,              1},   // 0x86
    {"invalid",       0,              1},   // 0x87
    {"ld     ",       8,              2},   // 0x88
    {"ld     ",       9,              2},   // 0x89
    {"djnz   ",       15,             2},   // 0x8A
    {"jr     ",       10,             2},   // 0x8B
    {"ld     ",       11,             2},   // 0x8C
    {"jp     ",       12,             3},   // 0x8D
    {"inc    ",       13,             1},   // 0x8E
    {"di     ",       16,             1},   // 0x8F
    {"rl     ",       1,              2},   // 0x90
    {"rl     ",       2,              2},   // 0x91
    {"lde    ",       22,             2},   // 0x92
    {"ldei   ",       23,             2},   // 0x93
    {"invalid",       0,              1},   // 0x94
    {"invalid",       0,              1},   // 0x95
    {"invalid",       0,              1},   // 0x96
    {"invalid",       0,              1},   // 0x97
    {"ld     ",       8,              2},   // 0x98
    {"ld     ",       9,              2},   // 0x99
    {"djnz   ",       15,             2},   // 0x9A
    {"jr     ",       10,             2},   // 0x9B
    {"ld     ",       11,             2},   // 0x9C
    {"jp     ",       12,             3},   // 0x9D
    {"inc    ",       13,             1},   // 0x9E
    {"ei     ",       16,             1},   // 0x9F
    {"incw   ",       19,             2},   // 0xA0
    {"incw\t",        2,              2},   // 0xA1: tab, not blanks
    {"cp     ",       3,              2},   // 0xA2
    {"cp     ",       4,              2},   // 0xA3
    {"cp     ",       5,              3},   // 0xA4
    {"cp     ",       6,              3},   // 0xA5
    {"cp     ",       7,              3},   // 0xA6
    {"cp     ",       14,             3},   // 0xA7
    {"ld     ",       8,              2},   // 0xA8
    {"ld     ",       9,              2},   // 0xA9
    {"djnz   ",       15,             2},   // 0xAA
    {"jr     ",       10,             2},   // 0xAB
    {"ld     ",       11,             2},   // 0xAC
    {"jp     ",       12,             3},   // 0xAD
    {"inc    ",       13,             1},   // 0xAE
    {"ret    ",       16,             1},   // 0xAF
    {"clr    ",       1,              2},   // 0xB0
    {"clr    ",       2,              2},   // 0xB1
    {"xor    ",       3,              2},   // 0xB2
    {"xor    ",       4,              2},   // 0xB3
    {"xor    ",       5,              3},   // 0xB4
    {"xor    ",       6,              3},   // 0xB5
    {"xor    ",       7,              3},   // 0xB6
    {"xor    ",       14,             3},   // 0xB7
    {"ld     ",       8,              2},   // 0xB8
    {"ld     ",       9,              2},   // 0xB9
    {"djnz   ",       15,             2},   // 0xBA
    {"jr     ",       10,             2},   // 0xBB
    {"ld     ",       11,             2},   // 0xBC
    {"jp     ",       12,             3},   // 0xBD
    {"inc    ",       13,             1},   // 0xBE
    {"iret   ",       16,             1},   // 0xBF
    {"rrc    ",       1,              2},   // 0xC0
    {"rrc    ",       2,              2},   // 0xC1
    {"ldc    ",       20,             2},   // 0xC2
    {"ldci   ",       21,             2},   // 0xC3
    {"invalid",       0,              1},   // 0xC4
    {"invalid",       0,              1},   // 0xC5
    {"invalid",       0,              1},   // 0xC6
    {"ld     ",       24,             3},   // 0xC7
    {"ld     ",       8,              2},   // 0xC8
    {"ld     ",       9,              2},   // 0xC9
    {"djnz   ",       15,             2},   // 0xCA
    {"jr     ",       10,             2},   // 0xCB
    {"ld     ",       11,             2},   // 0xCC
    {"jp     ",       12,             3},   // 0xCD
    {"inc    ",       13,             1},   // 0xCE
    {"rcf    ",       16,             1},   // 0xCF
    {"sra    ",       1,              2},   // 0xD0
    {"sra    ",       2,              2},   // 0xD1
    {"ldc    ",       22,             2},   // 0xD2
    {"ldci   ",       23,             2},   // 0xD3
    {"call   ",       17,             2},   // 0xD4
    {"invalid",       0,              1},   // 0xD5
    {"call   ",       26,             3},   // 0xD6
    {"ld     ",       25,             3},   // 0xD7
    {"ld     ",       8,              2},   // 0xD8
    {"ld     ",       9,              2},   // 0xD9
    {"djnz   ",       15,             2},   // 0xDA
    {"jr     ",       10,             2},   // 0xDB
    {"ld     ",       11,             2},   // 0xDC
    {"jp     ",       12,             3},   // 0xDD
    {"inc    ",       13,             1},   // 0xDE
    {"scf    ",       16,             1},   // 0xDF
    {"rr     ",       1,              2},   // 0xE0
    {"rr     ",       2,              2},   // 0xE1
    {"invalid",       0,              1},   // 0xE2
    {"ld     ",       4,              2},   // 0xE3
    {"ld     ",       5,              3},   // 0xE4
    {"ld     ",       6,              3},   // 0xE5
    {"ld     ",       7,              3},   // 0xE6
    {"ld     ",       14,             3},   // 0xE7
    {"ld     ",       8,              2},   // 0xE8
    {"ld     ",       9,              2},   // 0xE9
    {"djnz   ",       15,             2},   // 0xEA
    {"jr     ",       10,             2},   // 0xEB
    {"ld     ",       11,             2},   // 0xEC
    {"jp     ",       12,             3},   // 0xED
    {"inc    ",       13,             1},   // 0xEE
    {"ccf    ",       16,             1},   // 0xEF
    {"swap   ",       1,              2},   // 0xF0
    {"swap   ",       2,              2},   // 0xF1
    {"invalid",       0,              1},   // 0xF2
    {"ld     ",       27,             2},   // 0xF3
    {"invalid",       0,              1},   // 0xF4
    {"ld     ",       28,             3},   // 0xF5
    {"invalid",       0,              1},   // 0xF6
    {"invalid",       0,              1},   // 0xF7
    {"ld     ",       8,              2},   // 0xF8
    {"ld     ",       9,              2},   // 0xF9
    {"djnz   ",       15,             2},   // 0xFA
    {"jr     ",       10,             2},   // 0xFB
    {"ld     ",       11,             2},   // 0xFC
    {"jp     ",       12,             3},   // 0xFD
    {"inc    ",       13,             1},   // 0xFE
    {"nop   ",        16,             1},   // 0xFF: three blanks only
};

constexpr ConditionCodeEntry condition_table[] = {
    // name     code
    {"c",       0x70},
    {"nc",      0xF0},
    {"z",       0x60},
    {"nz",      0xE0},
    {"pl",      0xD0},
    {"mi",      0x50},
    {"ov",      0x40},
    {"nov",     0xC0},
    {"eq",      0x60},  // behind "z"
    {"ne",      0xE0},  // behind "nz"
    {"ge",      0x90},
    {"lt",      0x10},
    {"gt",      0xA0},
    {"le",      0x20},
    {"uge",     0xF0},  // behind "nc"
    {"ult",     0x70},  // behind "c"
    {"ugt",     0xB0},
    {"ule",     0x30},
    {"always",  0x80},
    {"never",   0x00},
};
// clang-format on
static_assert(std::size(opcode_map) == OPCODE_MAP_SIZE, "a row for every opcode byte");
static_assert(std::size(condition_table) == CONDITION_TABLE_SIZE, "twenty condition names");

const char* condition_name(std::uint8_t code) {
    const auto nibble = static_cast<std::uint16_t>(code & 0xF0);
    for (const ConditionCodeEntry& entry : condition_table) {
        if (entry.code == nibble) return entry.name;
    }
    return "";  // not reached: every nibble has a row
}

namespace {

int hi(std::uint8_t x) {
    return x >> 4;
}
int lo(std::uint8_t x) {
    return x & 0x0F;
}

// Appends the pieces of an operand field to the page being built: a page of u is twenty of
// these, and building each from temporary strings cost more than the rest of the listing.
struct OperandField {
    std::string& out;

    OperandField& text(const char* s) {
        out += s;
        return *this;
    }
    OperandField& dec(int n) {
        if (n >= 100) out += static_cast<char>('0' + n / 100);
        if (n >= 10) out += static_cast<char>('0' + n / 10 % 10);
        out += static_cast<char>('0' + n % 10);
        return *this;
    }
    OperandField& hex(unsigned value, int digits) {
        append_hex(out, value, digits);
        return *this;
    }
    // An 8-bit register field: the working form for r0 to r15 (0xE0 to 0xEF), else the whole
    // byte after a colon, so that "r" gives r5 for 0xE5 and r:32 for 0x20.
    OperandField& reg(const char* pattern, std::uint8_t v) {
        text(pattern);
        if (is_working_register(v)) return dec(lo(v));
        return text(":").dec(v);
    }
    OperandField& relative_target(std::uint16_t address, std::uint8_t displacement) {
        const int offset = displacement < 0x80 ? displacement : displacement - 0x100;
        return text("$").hex(static_cast<std::uint16_t>(address + 2 + offset), 4);
    }
};

// The operand field of the instruction at address; the destination always comes first (B3 in
// formats 5, 6 and 28, B2 in formats 7 and 14).
void operand_text(const MonitorState& state, std::uint8_t op, std::uint16_t address,
                  OperandField f) {
    const std::uint8_t b2 = image_byte(state, static_cast<std::uint16_t>(address + 1));
    const std::uint8_t b3 = image_byte(state, static_cast<std::uint16_t>(address + 2));
    switch (opcode_map[op].operand_format) {
        case 0:
            f.text("???");
            break;
        case 1:
            f.reg("r", b2);
            break;
        case 2:
            f.reg("@r", b2);
            break;
        case 3:
            f.text("r").dec(hi(b2)).text(",r").dec(lo(b2));
            break;
        case 4:
            f.text("r").dec(hi(b2)).text(",@r").dec(lo(b2));
            break;
        case 5:
            f.reg("r", b3).text(",").reg("r", b2);
            break;
        case 6:
            f.reg("r", b3).text(",").reg("@r", b2);
            break;
        case 7:
            f.reg("r", b2).text(",#").dec(b3);
            break;
        case 8:
            f.text("r").dec(hi(op)).text(",").reg("r", b2);
            break;
        case 9:
            f.reg("r", b2).text(",r").dec(hi(op));
            break;
        case 10:
            f.text(condition_name(op)).text(",").relative_target(address, b2);
            break;
        case 11:
            f.text("r").dec(hi(op)).text(",#").dec(b2);
            break;
        case 12:
            f.text(condition_name(op)).text(",$").hex(b2, 2).hex(b3, 2);
            break;
        case 13:
            f.text("r").dec(hi(op));
            break;
        case 14:
            f.reg("@r", b2).text(",#").dec(b3);
            break;
        case 15:
            f.text("r").dec(hi(op)).text(",").relative_target(address, b2);
            break;
        case 16:
            break;
        case 17:
            f.reg("@rr", b2);
            break;
        case 18:
            f.text("#").dec(b2);
            break;
        case 19:
            f.reg("rr", b2);
            break;
        case 20:
            f.text("r").dec(hi(b2)).text(",@rr").dec(lo(b2));
            break;
        case 21:
            f.text("@r").dec(hi(b2)).text(",@rr").dec(lo(b2));
            break;
        case 22:
            f.text("@rr").dec(lo(b2)).text(",r").dec(hi(b2));
            break;
        case 23:
            f.text("@rr").dec(lo(b2)).text(",@r").dec(hi(b2));
            break;
        // The indexed base is always the whole byte, without the working-register test.
        case 24:
            f.text("r").dec(hi(b2)).text(",r:").dec(b3).text("(r").dec(lo(b2)).text(")");
            break;
        case 25:
            f.text("r:").dec(b3).text("(r").dec(lo(b2)).text("),r").dec(hi(b2));
            break;
        case 26:
            f.text("$").hex(b2, 2).hex(b3, 2);
            break;
        case 27:
            f.text("@r").dec(hi(b2)).text(",r").dec(lo(b2));
            break;
        case 28:
            f.reg("@r", b3).text(",").reg("r", b2);
            break;
        default:  // no format beyond 28
            break;
    }
}

}  // namespace

void append_hex(std::string& out, unsigned value, int digits) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += DIGITS[(value >> shift) & 0xF];
}

std::string hex_text(unsigned value, int digits) {
    std::string text;
    append_hex(text, value, digits);
    return text;
}

void render_operands(const MonitorState& state, std::uint8_t op, std::uint16_t address,
                     std::string& sink) {
    operand_text(state, op, address, OperandField{sink});
}

}  // namespace z8dis
