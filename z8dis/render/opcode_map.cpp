// The opcode map, the condition names and the operand renderer of every operand format.
#include "render/opcode_map.hpp"

#include <iterator>
#include <string>

#include "io/hex.hpp"
#include "io/symbols.hpp"

namespace z8dis {

// clang-format off
constexpr OpcodeMapEntry opcode_map[] = {
    // mnemonic_text  operand_format            length
    {"dec    ",       FMT_REG,                  2},   // 0x00
    {"dec\t",         FMT_IND_REG,              2},   // 0x01: tab, not blanks
    {"add    ",       FMT_WORK_WORK,            2},   // 0x02
    {"add    ",       FMT_WORK_IND_WORK,        2},   // 0x03
    {"add    ",       FMT_REG_REG,              3},   // 0x04
    {"add    ",       FMT_REG_IND_REG,          3},   // 0x05
    {"add    ",       FMT_REG_IMM,              3},   // 0x06
    {"add    ",       FMT_IND_REG_IMM,          3},   // 0x07
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0x08
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0x09
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0x0A
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0x0B
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0x0C
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0x0D
    {"inc    ",       FMT_OPWORK,               1},   // 0x0E
    {"invalid",       FMT_INVALID,              1},   // 0x0F
    {"rlc    ",       FMT_REG,                  2},   // 0x10
    {"rlc    ",       FMT_IND_REG,              2},   // 0x11
    {"adc    ",       FMT_WORK_WORK,            2},   // 0x12
    {"adc    ",       FMT_WORK_IND_WORK,        2},   // 0x13
    {"adc    ",       FMT_REG_REG,              3},   // 0x14
    {"adc    ",       FMT_REG_IND_REG,          3},   // 0x15
    {"adc    ",       FMT_REG_IMM,              3},   // 0x16
    {"adc    ",       FMT_IND_REG_IMM,          3},   // 0x17
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0x18
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0x19
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0x1A
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0x1B
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0x1C
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0x1D
    {"inc    ",       FMT_OPWORK,               1},   // 0x1E
    {"invalid",       FMT_INVALID,              1},   // 0x1F
    {"inc    ",       FMT_REG,                  2},   // 0x20
    {"inc    ",       FMT_IND_REG,              2},   // 0x21
    {"sub    ",       FMT_WORK_WORK,            2},   // 0x22
    {"sub    ",       FMT_WORK_IND_WORK,        2},   // 0x23
    {"sub    ",       FMT_REG_REG,              3},   // 0x24
    {"sub    ",       FMT_REG_IND_REG,          3},   // 0x25
    {"sub    ",       FMT_REG_IMM,              3},   // 0x26
    {"sub    ",       FMT_IND_REG_IMM,          3},   // 0x27
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0x28
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0x29
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0x2A
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0x2B
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0x2C
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0x2D
    {"inc    ",       FMT_OPWORK,               1},   // 0x2E
    {"invalid",       FMT_INVALID,              1},   // 0x2F
    {"jp     ",       FMT_IND_PAIR,             2},   // 0x30
    {"srp    ",       FMT_IMM,                  2},   // 0x31
    {"sbc    ",       FMT_WORK_WORK,            2},   // 0x32
    {"sbc    ",       FMT_WORK_IND_WORK,        2},   // 0x33
    {"sbc    ",       FMT_REG_REG,              3},   // 0x34
    {"sbc    ",       FMT_REG_IND_REG,          3},   // 0x35
    {"sbc    ",       FMT_REG_IMM,              3},   // 0x36
    {"sbc    ",       FMT_IND_REG_IMM,          3},   // 0x37
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0x38
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0x39
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0x3A
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0x3B
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0x3C
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0x3D
    {"inc    ",       FMT_OPWORK,               1},   // 0x3E
    {"invalid",       FMT_INVALID,              1},   // 0x3F
    {"da     ",       FMT_REG,                  2},   // 0x40
    {"da     ",       FMT_IND_REG,              2},   // 0x41
    {"or     ",       FMT_WORK_WORK,            2},   // 0x42
    {"or     ",       FMT_WORK_IND_WORK,        2},   // 0x43
    {"or     ",       FMT_REG_REG,              3},   // 0x44
    {"or     ",       FMT_REG_IND_REG,          3},   // 0x45
    {"or     ",       FMT_REG_IMM,              3},   // 0x46
    {"or     ",       FMT_IND_REG_IMM,          3},   // 0x47
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0x48
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0x49
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0x4A
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0x4B
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0x4C
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0x4D
    {"inc    ",       FMT_OPWORK,               1},   // 0x4E
    {"invalid",       FMT_INVALID,              1},   // 0x4F
    {"pop    ",       FMT_REG,                  2},   // 0x50
    {"pop    ",       FMT_IND_REG,              2},   // 0x51
    {"and    ",       FMT_WORK_WORK,            2},   // 0x52
    {"and    ",       FMT_WORK_IND_WORK,        2},   // 0x53
    {"and    ",       FMT_REG_REG,              3},   // 0x54
    {"and    ",       FMT_REG_IND_REG,          3},   // 0x55
    {"and    ",       FMT_REG_IMM,              3},   // 0x56
    {"and    ",       FMT_IND_REG_IMM,          3},   // 0x57
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0x58
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0x59
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0x5A
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0x5B
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0x5C
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0x5D
    {"inc    ",       FMT_OPWORK,               1},   // 0x5E
    {"invalid",       FMT_INVALID,              1},   // 0x5F
    {"com    ",       FMT_REG,                  2},   // 0x60
    {"com    ",       FMT_IND_REG,              2},   // 0x61
    {"tcm    ",       FMT_WORK_WORK,            2},   // 0x62
    {"tcm    ",       FMT_WORK_IND_WORK,        2},   // 0x63
    {"tcm    ",       FMT_REG_REG,              3},   // 0x64
    {"tcm    ",       FMT_REG_IND_REG,          3},   // 0x65
    {"tcm    ",       FMT_REG_IMM,              3},   // 0x66
    {"tcm    ",       FMT_IND_REG_IMM,          3},   // 0x67
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0x68
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0x69
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0x6A
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0x6B
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0x6C
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0x6D
    {"inc    ",       FMT_OPWORK,               1},   // 0x6E
    {"invalid",       FMT_INVALID,              1},   // 0x6F
    {"push   ",       FMT_REG,                  2},   // 0x70
    {"push   ",       FMT_IND_REG,              2},   // 0x71
    {"tm     ",       FMT_WORK_WORK,            2},   // 0x72
    {"tm     ",       FMT_WORK_IND_WORK,        2},   // 0x73
    {"tm     ",       FMT_REG_REG,              3},   // 0x74
    {"tm     ",       FMT_REG_IND_REG,          3},   // 0x75
    {"tm     ",       FMT_REG_IMM,              3},   // 0x76
    {"tm     ",       FMT_IND_REG_IMM,          3},   // 0x77
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0x78
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0x79
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0x7A
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0x7B
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0x7C
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0x7D
    {"inc    ",       FMT_OPWORK,               1},   // 0x7E
    {"invalid",       FMT_INVALID,              1},   // 0x7F
    {"decw   ",       FMT_PAIR,                 2},   // 0x80
    {"decw\t",        FMT_IND_REG,              2},   // 0x81: tab, not blanks
    {"lde    ",       FMT_WORK_IND_WPAIR,       2},   // 0x82
    {"ldei   ",       FMT_IND_WORK_IND_WPAIR,   2},   // 0x83
    {"invalid",       FMT_INVALID,              1},   // 0x84
    {"invalid",       FMT_INVALID,              1},   // 0x85
    {"invalid",       FMT_INVALID,              1},   // 0x86
    {"invalid",       FMT_INVALID,              1},   // 0x87
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0x88
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0x89
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0x8A
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0x8B
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0x8C
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0x8D
    {"inc    ",       FMT_OPWORK,               1},   // 0x8E
    {"di     ",       FMT_NONE,                 1},   // 0x8F
    {"rl     ",       FMT_REG,                  2},   // 0x90
    {"rl     ",       FMT_IND_REG,              2},   // 0x91
    {"lde    ",       FMT_IND_WPAIR_WORK,       2},   // 0x92
    {"ldei   ",       FMT_IND_WPAIR_IND_WORK,   2},   // 0x93
    {"invalid",       FMT_INVALID,              1},   // 0x94
    {"invalid",       FMT_INVALID,              1},   // 0x95
    {"invalid",       FMT_INVALID,              1},   // 0x96
    {"invalid",       FMT_INVALID,              1},   // 0x97
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0x98
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0x99
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0x9A
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0x9B
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0x9C
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0x9D
    {"inc    ",       FMT_OPWORK,               1},   // 0x9E
    {"ei     ",       FMT_NONE,                 1},   // 0x9F
    {"incw   ",       FMT_PAIR,                 2},   // 0xA0
    {"incw\t",        FMT_IND_REG,              2},   // 0xA1: tab, not blanks
    {"cp     ",       FMT_WORK_WORK,            2},   // 0xA2
    {"cp     ",       FMT_WORK_IND_WORK,        2},   // 0xA3
    {"cp     ",       FMT_REG_REG,              3},   // 0xA4
    {"cp     ",       FMT_REG_IND_REG,          3},   // 0xA5
    {"cp     ",       FMT_REG_IMM,              3},   // 0xA6
    {"cp     ",       FMT_IND_REG_IMM,          3},   // 0xA7
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0xA8
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0xA9
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0xAA
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0xAB
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0xAC
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0xAD
    {"inc    ",       FMT_OPWORK,               1},   // 0xAE
    {"ret    ",       FMT_NONE,                 1},   // 0xAF
    {"clr    ",       FMT_REG,                  2},   // 0xB0
    {"clr    ",       FMT_IND_REG,              2},   // 0xB1
    {"xor    ",       FMT_WORK_WORK,            2},   // 0xB2
    {"xor    ",       FMT_WORK_IND_WORK,        2},   // 0xB3
    {"xor    ",       FMT_REG_REG,              3},   // 0xB4
    {"xor    ",       FMT_REG_IND_REG,          3},   // 0xB5
    {"xor    ",       FMT_REG_IMM,              3},   // 0xB6
    {"xor    ",       FMT_IND_REG_IMM,          3},   // 0xB7
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0xB8
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0xB9
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0xBA
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0xBB
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0xBC
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0xBD
    {"inc    ",       FMT_OPWORK,               1},   // 0xBE
    {"iret   ",       FMT_NONE,                 1},   // 0xBF
    {"rrc    ",       FMT_REG,                  2},   // 0xC0
    {"rrc    ",       FMT_IND_REG,              2},   // 0xC1
    {"ldc    ",       FMT_WORK_IND_WPAIR,       2},   // 0xC2
    {"ldci   ",       FMT_IND_WORK_IND_WPAIR,   2},   // 0xC3
    {"invalid",       FMT_INVALID,              1},   // 0xC4
    {"invalid",       FMT_INVALID,              1},   // 0xC5
    {"invalid",       FMT_INVALID,              1},   // 0xC6
    {"ld     ",       FMT_WORK_INDEXED,         3},   // 0xC7
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0xC8
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0xC9
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0xCA
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0xCB
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0xCC
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0xCD
    {"inc    ",       FMT_OPWORK,               1},   // 0xCE
    {"rcf    ",       FMT_NONE,                 1},   // 0xCF
    {"sra    ",       FMT_REG,                  2},   // 0xD0
    {"sra    ",       FMT_IND_REG,              2},   // 0xD1
    {"ldc    ",       FMT_IND_WPAIR_WORK,       2},   // 0xD2
    {"ldci   ",       FMT_IND_WPAIR_IND_WORK,   2},   // 0xD3
    {"call   ",       FMT_IND_PAIR,             2},   // 0xD4
    {"invalid",       FMT_INVALID,              1},   // 0xD5
    {"call   ",       FMT_DIRECT,               3},   // 0xD6
    {"ld     ",       FMT_INDEXED_WORK,         3},   // 0xD7
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0xD8
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0xD9
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0xDA
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0xDB
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0xDC
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0xDD
    {"inc    ",       FMT_OPWORK,               1},   // 0xDE
    {"scf    ",       FMT_NONE,                 1},   // 0xDF
    {"rr     ",       FMT_REG,                  2},   // 0xE0
    {"rr     ",       FMT_IND_REG,              2},   // 0xE1
    {"invalid",       FMT_INVALID,              1},   // 0xE2
    {"ld     ",       FMT_WORK_IND_WORK,        2},   // 0xE3
    {"ld     ",       FMT_REG_REG,              3},   // 0xE4
    {"ld     ",       FMT_REG_IND_REG,          3},   // 0xE5
    {"ld     ",       FMT_REG_IMM,              3},   // 0xE6
    {"ld     ",       FMT_IND_REG_IMM,          3},   // 0xE7
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0xE8
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0xE9
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0xEA
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0xEB
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0xEC
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0xED
    {"inc    ",       FMT_OPWORK,               1},   // 0xEE
    {"ccf    ",       FMT_NONE,                 1},   // 0xEF
    {"swap   ",       FMT_REG,                  2},   // 0xF0
    {"swap   ",       FMT_IND_REG,              2},   // 0xF1
    {"invalid",       FMT_INVALID,              1},   // 0xF2
    {"ld     ",       FMT_IND_WORK_WORK,        2},   // 0xF3
    {"invalid",       FMT_INVALID,              1},   // 0xF4
    {"ld     ",       FMT_IND_REG_REG,          3},   // 0xF5
    {"invalid",       FMT_INVALID,              1},   // 0xF6
    {"invalid",       FMT_INVALID,              1},   // 0xF7
    {"ld     ",       FMT_OPWORK_REG,           2},   // 0xF8
    {"ld     ",       FMT_REG_OPWORK,           2},   // 0xF9
    {"djnz   ",       FMT_OPWORK_RELATIVE,      2},   // 0xFA
    {"jr     ",       FMT_COND_RELATIVE,        2},   // 0xFB
    {"ld     ",       FMT_OPWORK_IMM,           2},   // 0xFC
    {"jp     ",       FMT_COND_DIRECT,          3},   // 0xFD
    {"inc    ",       FMT_OPWORK,               1},   // 0xFE
    {"nop   ",        FMT_NONE,                 1},   // 0xFF: three blanks only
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

// The CMOS parts' power and watchdog instructions, on four opcodes the Z8 leaves unassigned.
constexpr OpcodeMapEntry CMOS_OPCODES[] = {
    // mnemonic_text  operand_format            length
    {"wdh    ",       FMT_NONE,                 1},   // 0x4F
    {"wdt    ",       FMT_NONE,                 1},   // 0x5F
    {"stop   ",       FMT_NONE,                 1},   // 0x6F
    {"halt   ",       FMT_NONE,                 1},   // 0x7F
};

struct ControlRegisterName {
    std::uint8_t address;
    const char* name;
};

constexpr ControlRegisterName CONTROL_REGISTER_NAMES[] = {
    // address  name
    {0x00,      "P0"},
    {0x01,      "P1"},
    {0x02,      "P2"},
    {0x03,      "P3"},
    {0xF0,      "SIO"},
    {0xF1,      "TMR"},
    {0xF2,      "T1"},
    {0xF3,      "PRE1"},
    {0xF4,      "T0"},
    {0xF5,      "PRE0"},
    {0xF6,      "P2M"},
    {0xF7,      "P3M"},
    {0xF8,      "P01M"},
    {0xF9,      "IPR"},
    {0xFA,      "IRQ"},
    {0xFB,      "IMR"},
    {0xFC,      "FLAGS"},
    {0xFD,      "RP"},
    {0xFE,      "SPH"},
    {0xFF,      "SPL"},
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

const OpcodeMapEntry& opcode_row(std::uint8_t op, bool cmos) {
    if (cmos && (op & 0x0F) == 0x0F && op >= 0x4F && op <= 0x7F) return CMOS_OPCODES[(op >> 4) - 4];
    return opcode_map[op];
}

const char* control_register_name(std::uint8_t address) {
    for (const ControlRegisterName& entry : CONTROL_REGISTER_NAMES) {
        if (entry.address == address) return entry.name;
    }
    return nullptr;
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
// Registers, immediates and addresses go through reg, imm and address, which know the notation.
struct OperandField {
    std::string& out;
    const RenderStyle& style;

    bool zilog() const { return style.notation == Notation::ZILOG; }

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
        if (!zilog()) return text(prefix).text(":").dec(v);
        text(prefix[0] == '@' ? "@" : "");
        if (const char* name = control_register_name(v)) return text(name);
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
        return text("r:").dec(v);
    }
    OperandField& imm(std::uint8_t v) {
        text("#");
        if (zilog()) return percent_hex(v, 2);
        return dec(v);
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
    OperandField& relative_target(std::uint16_t at, std::uint8_t displacement) {
        const int offset = displacement < 0x80 ? displacement : displacement - 0x100;
        return address(static_cast<std::uint16_t>(at + 2 + offset));
    }
    // "cc," before a jump's target; the Zilog notation writes an unconditional jump without
    // one and the never-taken one with its own name.
    OperandField& condition(std::uint8_t op) {
        const std::uint8_t code = op & 0xF0;
        if (zilog() && code == 0x80) return *this;
        if (zilog() && code == 0x00) return text("f,");
        return text(condition_name(op)).text(",");
    }
};

}  // namespace

// The destination always comes first: B3 in the register-to-register formats, B2 where B3 is an
// immediate value.
void render_operands(std::uint8_t op, std::uint8_t b2, std::uint8_t b3, std::uint16_t address,
                     std::string& sink, const RenderStyle& style) {
    OperandField f{sink, style};
    const OpcodeMapEntry& row = opcode_row(op, style.cmos);
    switch (row.operand_format) {
        case FMT_INVALID:
            f.text("???");
            break;
        case FMT_REG:
            f.reg("r", b2);
            break;
        case FMT_IND_REG:
            f.reg("@r", b2);
            break;
        case FMT_WORK_WORK:
            f.text("r").dec(hi(b2)).text(",r").dec(lo(b2));
            break;
        case FMT_WORK_IND_WORK:
            f.text("r").dec(hi(b2)).text(",@r").dec(lo(b2));
            break;
        case FMT_REG_REG:
            f.reg("r", b3).text(",").reg("r", b2);
            break;
        case FMT_REG_IND_REG:
            f.reg("r", b3).text(",").reg("@r", b2);
            break;
        case FMT_REG_IMM:
            f.reg("r", b2).text(",").imm(b3);
            break;
        case FMT_OPWORK_REG:
            f.text("r").dec(hi(op)).text(",").reg("r", b2);
            break;
        case FMT_REG_OPWORK:
            f.reg("r", b2).text(",r").dec(hi(op));
            break;
        case FMT_COND_RELATIVE:
            f.condition(op).relative_target(address, b2);
            break;
        case FMT_OPWORK_IMM:
            f.text("r").dec(hi(op)).text(",").imm(b2);
            break;
        case FMT_COND_DIRECT:
            f.condition(op).address(static_cast<std::uint16_t>(b2 << 8 | b3));
            break;
        case FMT_OPWORK:
            f.text("r").dec(hi(op));
            break;
        case FMT_IND_REG_IMM:
            f.reg("@r", b2).text(",").imm(b3);
            break;
        case FMT_OPWORK_RELATIVE:
            f.text("r").dec(hi(op)).text(",").relative_target(address, b2);
            break;
        case FMT_NONE:
            break;
        case FMT_IND_PAIR:
            f.pair("@rr", b2);
            break;
        case FMT_IMM:
            f.imm(b2);
            break;
        case FMT_PAIR:
            f.pair("rr", b2);
            break;
        case FMT_WORK_IND_WPAIR:
            f.text("r").dec(hi(b2)).text(",@rr").dec(lo(b2));
            break;
        case FMT_IND_WORK_IND_WPAIR:
            f.text("@r").dec(hi(b2)).text(",@rr").dec(lo(b2));
            break;
        case FMT_IND_WPAIR_WORK:
            f.text("@rr").dec(lo(b2)).text(",r").dec(hi(b2));
            break;
        case FMT_IND_WPAIR_IND_WORK:
            f.text("@rr").dec(lo(b2)).text(",@r").dec(hi(b2));
            break;
        // The indexed base is always the whole byte, without the working-register test.
        case FMT_WORK_INDEXED:
            f.text("r").dec(hi(b2)).text(",").index_base(b3).text("(r").dec(lo(b2)).text(")");
            break;
        case FMT_INDEXED_WORK:
            f.index_base(b3).text("(r").dec(lo(b2)).text("),r").dec(hi(b2));
            break;
        case FMT_DIRECT:
            f.address(static_cast<std::uint16_t>(b2 << 8 | b3));
            break;
        case FMT_IND_WORK_WORK:
            f.text("@r").dec(hi(b2)).text(",r").dec(lo(b2));
            break;
        case FMT_IND_REG_REG:
            f.reg("@r", b3).text(",").reg("r", b2);
            break;
    }
}

void render_instruction(std::uint8_t op, std::uint8_t b2, std::uint8_t b3, std::uint16_t address,
                        std::string& sink, const RenderStyle& style) {
    sink += opcode_row(op, style.cmos).mnemonic_text;
    render_operands(op, b2, b3, address, sink, style);
}

}  // namespace z8dis
