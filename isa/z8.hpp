// The Z8 family's instruction set as data: a row per opcode byte, the assembler's forms of each
// mnemonic, the condition names and the control registers. The CMOS parts (Z86C) share the
// table; their four rows on opcodes the Z8 leaves unassigned carry their own CPU set.
#pragma once

#include <iterator>

#include "isa/model.hpp"

namespace isa {

namespace z8_slot {
// The slots of the Z8's rows, named as the fact sheet writes the operand and where it sits.
inline constexpr Slot NO{Mode::NONE, Field::NONE};
inline constexpr Slot WORK_OP{Mode::WORK_REG, Field::OP_HIGH};  // r in the opcode
inline constexpr Slot WORK_HI{Mode::WORK_REG, Field::B2_HIGH};  // r in B2's high nibble
inline constexpr Slot WORK_LO{Mode::WORK_REG, Field::B2_LOW};   // r in B2's low nibble
inline constexpr Slot IWORK_HI{Mode::IND_WORK_REG, Field::B2_HIGH};
inline constexpr Slot IWORK_LO{Mode::IND_WORK_REG, Field::B2_LOW};
inline constexpr Slot IWPAIR_LO{Mode::IND_WORK_PAIR, Field::B2_LOW};
inline constexpr Slot REG_B2{Mode::REG, Field::B2};
inline constexpr Slot REG_B3{Mode::REG, Field::B3};
inline constexpr Slot IREG_B2{Mode::IND_REG, Field::B2};
inline constexpr Slot IREG_B3{Mode::IND_REG, Field::B3};
inline constexpr Slot PAIR_B2{Mode::PAIR, Field::B2};
inline constexpr Slot IPAIR_B2{Mode::IND_PAIR, Field::B2};
inline constexpr Slot IMM_B2{Mode::IMMEDIATE, Field::B2};
inline constexpr Slot IMM_B3{Mode::IMMEDIATE, Field::B3};
inline constexpr Slot DA_B2B3{Mode::DIRECT, Field::B2_B3};
inline constexpr Slot RA_B2{Mode::RELATIVE, Field::B2};  // displacement from the next
inline constexpr Slot CC_OP{Mode::CONDITION, Field::OP_HIGH};
inline constexpr Slot X_B3{Mode::INDEXED, Field::INDEX};  // base B3, index B2 low
}  // namespace z8_slot

// The condition of a jump that names none.
inline constexpr std::uint8_t Z8_ALWAYS = 0x8;

namespace z8_detail {
using namespace z8_slot;

// In opcode order; where the CMOS parts differ, the Z8's row comes first. Cycles as the
// manual counts them (internal clocks).
// clang-format off
inline constexpr Row Z8_ROWS[] = {
    // page opcode op           operands (dest, source)  len cycles          cpus
    {0,    0x00,   Op::DEC,     {REG_B2, NO},          2,  fixed(6),       Z8_Z86C},   // dec R
    {0,    0x01,   Op::DEC,     {IREG_B2, NO},         2,  fixed(6),       Z8_Z86C},   // dec @R
    {0,    0x02,   Op::ADD,     {WORK_HI, WORK_LO},    2,  fixed(6),       Z8_Z86C},   // add r,r
    {0,    0x03,   Op::ADD,     {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // add r,@r
    {0,    0x04,   Op::ADD,     {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // add R,R
    {0,    0x05,   Op::ADD,     {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // add R,@R
    {0,    0x06,   Op::ADD,     {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // add R,#IM
    {0,    0x07,   Op::ADD,     {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // add @R,#IM
    {0,    0x08,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0x09,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0x0A,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0x0B,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0x0C,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0x0D,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0x0E,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0x0F,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x10,   Op::RLC,     {REG_B2, NO},          2,  fixed(6),       Z8_Z86C},   // rlc R
    {0,    0x11,   Op::RLC,     {IREG_B2, NO},         2,  fixed(6),       Z8_Z86C},   // rlc @R
    {0,    0x12,   Op::ADC,     {WORK_HI, WORK_LO},    2,  fixed(6),       Z8_Z86C},   // adc r,r
    {0,    0x13,   Op::ADC,     {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // adc r,@r
    {0,    0x14,   Op::ADC,     {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // adc R,R
    {0,    0x15,   Op::ADC,     {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // adc R,@R
    {0,    0x16,   Op::ADC,     {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // adc R,#IM
    {0,    0x17,   Op::ADC,     {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // adc @R,#IM
    {0,    0x18,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0x19,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0x1A,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0x1B,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0x1C,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0x1D,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0x1E,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0x1F,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x20,   Op::INC,     {REG_B2, NO},          2,  fixed(6),       Z8_Z86C},   // inc R
    {0,    0x21,   Op::INC,     {IREG_B2, NO},         2,  fixed(6),       Z8_Z86C},   // inc @R
    {0,    0x22,   Op::SUB,     {WORK_HI, WORK_LO},    2,  fixed(6),       Z8_Z86C},   // sub r,r
    {0,    0x23,   Op::SUB,     {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // sub r,@r
    {0,    0x24,   Op::SUB,     {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // sub R,R
    {0,    0x25,   Op::SUB,     {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // sub R,@R
    {0,    0x26,   Op::SUB,     {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // sub R,#IM
    {0,    0x27,   Op::SUB,     {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // sub @R,#IM
    {0,    0x28,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0x29,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0x2A,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0x2B,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0x2C,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0x2D,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0x2E,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0x2F,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x30,   Op::JP,      {IPAIR_B2, NO},        2,  fixed(8),       Z8_Z86C},   // jp @RR
    {0,    0x31,   Op::SRP,     {IMM_B2, NO},          2,  fixed(6),       Z8_Z86C},   // srp #IM
    {0,    0x32,   Op::SBC,     {WORK_HI, WORK_LO},    2,  fixed(6),       Z8_Z86C},   // sbc r,r
    {0,    0x33,   Op::SBC,     {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // sbc r,@r
    {0,    0x34,   Op::SBC,     {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // sbc R,R
    {0,    0x35,   Op::SBC,     {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // sbc R,@R
    {0,    0x36,   Op::SBC,     {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // sbc R,#IM
    {0,    0x37,   Op::SBC,     {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // sbc @R,#IM
    {0,    0x38,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0x39,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0x3A,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0x3B,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0x3C,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0x3D,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0x3E,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0x3F,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x40,   Op::DA,      {REG_B2, NO},          2,  fixed(8),       Z8_Z86C},   // da R
    {0,    0x41,   Op::DA,      {IREG_B2, NO},         2,  fixed(8),       Z8_Z86C},   // da @R
    {0,    0x42,   Op::OR,      {WORK_HI, WORK_LO},    2,  fixed(6),       Z8_Z86C},   // or r,r
    {0,    0x43,   Op::OR,      {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // or r,@r
    {0,    0x44,   Op::OR,      {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // or R,R
    {0,    0x45,   Op::OR,      {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // or R,@R
    {0,    0x46,   Op::OR,      {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // or R,#IM
    {0,    0x47,   Op::OR,      {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // or @R,#IM
    {0,    0x48,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0x49,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0x4A,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0x4B,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0x4C,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0x4D,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0x4E,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0x4F,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_ONLY},   // unassigned
    {0,    0x4F,   Op::WDH,     {NO, NO},              1,  fixed(6),       Z86C_ONLY}, // wdh
    {0,    0x50,   Op::POP,     {REG_B2, NO},          2,  stack(10, 10),  Z8_Z86C},   // pop R
    {0,    0x51,   Op::POP,     {IREG_B2, NO},         2,  stack(10, 10),  Z8_Z86C},   // pop @R
    {0,    0x52,   Op::AND,     {WORK_HI, WORK_LO},    2,  fixed(6),       Z8_Z86C},   // and r,r
    {0,    0x53,   Op::AND,     {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // and r,@r
    {0,    0x54,   Op::AND,     {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // and R,R
    {0,    0x55,   Op::AND,     {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // and R,@R
    {0,    0x56,   Op::AND,     {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // and R,#IM
    {0,    0x57,   Op::AND,     {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // and @R,#IM
    {0,    0x58,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0x59,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0x5A,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0x5B,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0x5C,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0x5D,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0x5E,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0x5F,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_ONLY},   // unassigned
    {0,    0x5F,   Op::WDT,     {NO, NO},              1,  fixed(6),       Z86C_ONLY}, // wdt
    {0,    0x60,   Op::COM,     {REG_B2, NO},          2,  fixed(6),       Z8_Z86C},   // com R
    {0,    0x61,   Op::COM,     {IREG_B2, NO},         2,  fixed(6),       Z8_Z86C},   // com @R
    {0,    0x62,   Op::TCM,     {WORK_HI, WORK_LO},    2,  fixed(6),       Z8_Z86C},   // tcm r,r
    {0,    0x63,   Op::TCM,     {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // tcm r,@r
    {0,    0x64,   Op::TCM,     {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // tcm R,R
    {0,    0x65,   Op::TCM,     {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // tcm R,@R
    {0,    0x66,   Op::TCM,     {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // tcm R,#IM
    {0,    0x67,   Op::TCM,     {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // tcm @R,#IM
    {0,    0x68,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0x69,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0x6A,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0x6B,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0x6C,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0x6D,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0x6E,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0x6F,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_ONLY},   // unassigned
    {0,    0x6F,   Op::STOP,    {NO, NO},              1,  fixed(6),       Z86C_ONLY}, // stop
    {0,    0x70,   Op::PUSH,    {REG_B2, NO},          2,  stack(10, 12),  Z8_Z86C},   // push R
    {0,    0x71,   Op::PUSH,    {IREG_B2, NO},         2,  stack(10, 10),  Z8_Z86C},   // push @R
    {0,    0x72,   Op::TM,      {WORK_HI, WORK_LO},    2,  fixed(6),       Z8_Z86C},   // tm r,r
    {0,    0x73,   Op::TM,      {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // tm r,@r
    {0,    0x74,   Op::TM,      {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // tm R,R
    {0,    0x75,   Op::TM,      {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // tm R,@R
    {0,    0x76,   Op::TM,      {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // tm R,#IM
    {0,    0x77,   Op::TM,      {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // tm @R,#IM
    {0,    0x78,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0x79,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0x7A,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0x7B,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0x7C,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0x7D,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0x7E,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0x7F,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_ONLY},   // unassigned
    {0,    0x7F,   Op::HALT,    {NO, NO},              1,  fixed(6),       Z86C_ONLY}, // halt
    {0,    0x80,   Op::DECW,    {PAIR_B2, NO},         2,  fixed(10),      Z8_Z86C},   // decw RR
    {0,    0x81,   Op::DECW,    {IREG_B2, NO},         2,  fixed(10),      Z8_Z86C},   // decw @R
    {0,    0x82,   Op::LDE,     {WORK_HI, IWPAIR_LO},  2,  fixed(12),      Z8_Z86C},   // lde r,@rr
    {0,    0x83,   Op::LDEI,    {IWORK_HI, IWPAIR_LO}, 2,  fixed(18),      Z8_Z86C},   // ldei @r,@rr
    {0,    0x84,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x85,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x86,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x87,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x88,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0x89,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0x8A,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0x8B,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0x8C,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0x8D,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0x8E,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0x8F,   Op::DI,      {NO, NO},              1,  fixed(6),       Z8_Z86C},   // di
    {0,    0x90,   Op::RL,      {REG_B2, NO},          2,  fixed(6),       Z8_Z86C},   // rl R
    {0,    0x91,   Op::RL,      {IREG_B2, NO},         2,  fixed(6),       Z8_Z86C},   // rl @R
    {0,    0x92,   Op::LDE,     {IWPAIR_LO, WORK_HI},  2,  fixed(12),      Z8_Z86C},   // lde @rr,r
    {0,    0x93,   Op::LDEI,    {IWPAIR_LO, IWORK_HI}, 2,  fixed(18),      Z8_Z86C},   // ldei @rr,@r
    {0,    0x94,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x95,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x96,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x97,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0x98,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0x99,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0x9A,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0x9B,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0x9C,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0x9D,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0x9E,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0x9F,   Op::EI,      {NO, NO},              1,  fixed(6),       Z8_Z86C},   // ei
    {0,    0xA0,   Op::INCW,    {PAIR_B2, NO},         2,  fixed(10),      Z8_Z86C},   // incw RR
    {0,    0xA1,   Op::INCW,    {IREG_B2, NO},         2,  fixed(10),      Z8_Z86C},   // incw @R
    {0,    0xA2,   Op::CP,      {WORK_HI, WORK_LO},    2,  fixed(6),       Z8_Z86C},   // cp r,r
    {0,    0xA3,   Op::CP,      {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // cp r,@r
    {0,    0xA4,   Op::CP,      {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // cp R,R
    {0,    0xA5,   Op::CP,      {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // cp R,@R
    {0,    0xA6,   Op::CP,      {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // cp R,#IM
    {0,    0xA7,   Op::CP,      {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // cp @R,#IM
    {0,    0xA8,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0xA9,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0xAA,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0xAB,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0xAC,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0xAD,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0xAE,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0xAF,   Op::RET,     {NO, NO},              1,  stack(14, 14),  Z8_Z86C},   // ret
    {0,    0xB0,   Op::CLR,     {REG_B2, NO},          2,  fixed(6),       Z8_Z86C},   // clr R
    {0,    0xB1,   Op::CLR,     {IREG_B2, NO},         2,  fixed(6),       Z8_Z86C},   // clr @R
    {0,    0xB2,   Op::XOR,     {WORK_HI, WORK_LO},    2,  fixed(6),       Z8_Z86C},   // xor r,r
    {0,    0xB3,   Op::XOR,     {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // xor r,@r
    {0,    0xB4,   Op::XOR,     {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // xor R,R
    {0,    0xB5,   Op::XOR,     {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // xor R,@R
    {0,    0xB6,   Op::XOR,     {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // xor R,#IM
    {0,    0xB7,   Op::XOR,     {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // xor @R,#IM
    {0,    0xB8,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0xB9,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0xBA,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0xBB,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0xBC,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0xBD,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0xBE,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0xBF,   Op::IRET,    {NO, NO},              1,  stack(16, 16),  Z8_Z86C},   // iret
    {0,    0xC0,   Op::RRC,     {REG_B2, NO},          2,  fixed(6),       Z8_Z86C},   // rrc R
    {0,    0xC1,   Op::RRC,     {IREG_B2, NO},         2,  fixed(6),       Z8_Z86C},   // rrc @R
    {0,    0xC2,   Op::LDC,     {WORK_HI, IWPAIR_LO},  2,  fixed(12),      Z8_Z86C},   // ldc r,@rr
    {0,    0xC3,   Op::LDCI,    {IWORK_HI, IWPAIR_LO}, 2,  fixed(18),      Z8_Z86C},   // ldci @r,@rr
    {0,    0xC4,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0xC5,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0xC6,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0xC7,   Op::LD,      {WORK_HI, X_B3},       3,  fixed(10),      Z8_Z86C},   // ld r,X(r)
    {0,    0xC8,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0xC9,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0xCA,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0xCB,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0xCC,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0xCD,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0xCE,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0xCF,   Op::RCF,     {NO, NO},              1,  fixed(6),       Z8_Z86C},   // rcf
    {0,    0xD0,   Op::SRA,     {REG_B2, NO},          2,  fixed(6),       Z8_Z86C},   // sra R
    {0,    0xD1,   Op::SRA,     {IREG_B2, NO},         2,  fixed(6),       Z8_Z86C},   // sra @R
    {0,    0xD2,   Op::LDC,     {IWPAIR_LO, WORK_HI},  2,  fixed(12),      Z8_Z86C},   // ldc @rr,r
    {0,    0xD3,   Op::LDCI,    {IWPAIR_LO, IWORK_HI}, 2,  fixed(18),      Z8_Z86C},   // ldci @rr,@r
    {0,    0xD4,   Op::CALL,    {IPAIR_B2, NO},        2,  stack(20, 20),  Z8_Z86C},   // call @RR
    {0,    0xD5,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0xD6,   Op::CALL,    {DA_B2B3, NO},         3,  stack(20, 20),  Z8_Z86C},   // call DA
    {0,    0xD7,   Op::LD,      {X_B3, WORK_HI},       3,  fixed(10),      Z8_Z86C},   // ld X(r),r
    {0,    0xD8,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0xD9,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0xDA,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0xDB,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0xDC,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0xDD,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0xDE,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0xDF,   Op::SCF,     {NO, NO},              1,  fixed(6),       Z8_Z86C},   // scf
    {0,    0xE0,   Op::RR,      {REG_B2, NO},          2,  fixed(6),       Z8_Z86C},   // rr R
    {0,    0xE1,   Op::RR,      {IREG_B2, NO},         2,  fixed(6),       Z8_Z86C},   // rr @R
    {0,    0xE2,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0xE3,   Op::LD,      {WORK_HI, IWORK_LO},   2,  fixed(6),       Z8_Z86C},   // ld r,@r
    {0,    0xE4,   Op::LD,      {REG_B3, REG_B2},      3,  fixed(10),      Z8_Z86C},   // ld R,R
    {0,    0xE5,   Op::LD,      {REG_B3, IREG_B2},     3,  fixed(10),      Z8_Z86C},   // ld R,@R
    {0,    0xE6,   Op::LD,      {REG_B2, IMM_B3},      3,  fixed(10),      Z8_Z86C},   // ld R,#IM
    {0,    0xE7,   Op::LD,      {IREG_B2, IMM_B3},     3,  fixed(10),      Z8_Z86C},   // ld @R,#IM
    {0,    0xE8,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0xE9,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0xEA,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0xEB,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0xEC,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0xED,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0xEE,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0xEF,   Op::CCF,     {NO, NO},              1,  fixed(6),       Z8_Z86C},   // ccf
    {0,    0xF0,   Op::SWAP,    {REG_B2, NO},          2,  fixed(6),       Z8_Z86C},   // swap R
    {0,    0xF1,   Op::SWAP,    {IREG_B2, NO},         2,  fixed(6),       Z8_Z86C},   // swap @R
    {0,    0xF2,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0xF3,   Op::LD,      {IWORK_HI, WORK_LO},   2,  fixed(6),       Z8_Z86C},   // ld @r,r
    {0,    0xF4,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0xF5,   Op::LD,      {IREG_B3, REG_B2},     3,  fixed(10),      Z8_Z86C},   // ld @R,R
    {0,    0xF6,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0xF7,   Op::INVALID, {NO, NO},              1,  fixed(0),       Z8_Z86C},   // unassigned
    {0,    0xF8,   Op::LD,      {WORK_OP, REG_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,R
    {0,    0xF9,   Op::LD,      {REG_B2, WORK_OP},     2,  fixed(6),       Z8_Z86C},   // ld R,r
    {0,    0xFA,   Op::DJNZ,    {WORK_OP, RA_B2},      2,  branch(12, 10), Z8_Z86C},   // djnz r,RA
    {0,    0xFB,   Op::JR,      {CC_OP, RA_B2},        2,  branch(12, 10), Z8_Z86C},   // jr cc,RA
    {0,    0xFC,   Op::LD,      {WORK_OP, IMM_B2},     2,  fixed(6),       Z8_Z86C},   // ld r,#IM
    {0,    0xFD,   Op::JP,      {CC_OP, DA_B2B3},      3,  branch(12, 10), Z8_Z86C},   // jp cc,DA
    {0,    0xFE,   Op::INC,     {WORK_OP, NO},         1,  fixed(6),       Z8_Z86C},   // inc r
    {0,    0xFF,   Op::NOP,     {NO, NO},              1,  fixed(6),       Z8_Z86C},   // nop
};
// clang-format on

// The order in which the assembler tries a mnemonic's forms decides the bytes it writes for
// an operand that fits several (LD r1,#IM is 0C, not E6): keep it. A mnemonic's forms are
// contiguous. Indexed LD, JR, DJNZ and JP cc,DA are the assembler's special forms.
// clang-format off
inline constexpr Form Z8_FORMS[] = {
    // op        modes (dest, source)                    page opcode
    {Op::ADC,     {Mode::WORK_REG,      Mode::WORK_REG},     0,   0x12},
    {Op::ADC,     {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0x13},
    {Op::ADC,     {Mode::REG,           Mode::REG},          0,   0x14},
    {Op::ADC,     {Mode::REG,           Mode::IND_REG},      0,   0x15},
    {Op::ADC,     {Mode::REG,           Mode::IMMEDIATE},    0,   0x16},
    {Op::ADC,     {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0x17},
    {Op::ADD,     {Mode::WORK_REG,      Mode::WORK_REG},     0,   0x02},
    {Op::ADD,     {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0x03},
    {Op::ADD,     {Mode::REG,           Mode::REG},          0,   0x04},
    {Op::ADD,     {Mode::REG,           Mode::IND_REG},      0,   0x05},
    {Op::ADD,     {Mode::REG,           Mode::IMMEDIATE},    0,   0x06},
    {Op::ADD,     {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0x07},
    {Op::AND,     {Mode::WORK_REG,      Mode::WORK_REG},     0,   0x52},
    {Op::AND,     {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0x53},
    {Op::AND,     {Mode::REG,           Mode::REG},          0,   0x54},
    {Op::AND,     {Mode::REG,           Mode::IND_REG},      0,   0x55},
    {Op::AND,     {Mode::REG,           Mode::IMMEDIATE},    0,   0x56},
    {Op::AND,     {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0x57},
    {Op::CALL,    {Mode::DIRECT,        Mode::NONE},         0,   0xD6},
    {Op::CALL,    {Mode::IND_PAIR,      Mode::NONE},         0,   0xD4},
    {Op::CCF,     {Mode::NONE,          Mode::NONE},         0,   0xEF},
    {Op::CLR,     {Mode::REG,           Mode::NONE},         0,   0xB0},
    {Op::CLR,     {Mode::IND_REG,       Mode::NONE},         0,   0xB1},
    {Op::COM,     {Mode::REG,           Mode::NONE},         0,   0x60},
    {Op::COM,     {Mode::IND_REG,       Mode::NONE},         0,   0x61},
    {Op::CP,      {Mode::WORK_REG,      Mode::WORK_REG},     0,   0xA2},
    {Op::CP,      {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0xA3},
    {Op::CP,      {Mode::REG,           Mode::REG},          0,   0xA4},
    {Op::CP,      {Mode::REG,           Mode::IND_REG},      0,   0xA5},
    {Op::CP,      {Mode::REG,           Mode::IMMEDIATE},    0,   0xA6},
    {Op::CP,      {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0xA7},
    {Op::DA,      {Mode::REG,           Mode::NONE},         0,   0x40},
    {Op::DA,      {Mode::IND_REG,       Mode::NONE},         0,   0x41},
    {Op::DEC,     {Mode::REG,           Mode::NONE},         0,   0x00},
    {Op::DEC,     {Mode::IND_REG,       Mode::NONE},         0,   0x01},
    {Op::DECW,    {Mode::PAIR,          Mode::NONE},         0,   0x80},
    {Op::DECW,    {Mode::IND_PAIR,      Mode::NONE},         0,   0x81},
    {Op::DECW,    {Mode::IND_REG,       Mode::NONE},         0,   0x81},
    {Op::DI,      {Mode::NONE,          Mode::NONE},         0,   0x8F},
    {Op::DJNZ,    {Mode::WORK_REG,      Mode::RELATIVE},     0,   0x0A},
    {Op::EI,      {Mode::NONE,          Mode::NONE},         0,   0x9F},
    {Op::INC,     {Mode::WORK_REG,      Mode::NONE},         0,   0x0E},
    {Op::INC,     {Mode::REG,           Mode::NONE},         0,   0x20},
    {Op::INC,     {Mode::IND_REG,       Mode::NONE},         0,   0x21},
    {Op::INCW,    {Mode::PAIR,          Mode::NONE},         0,   0xA0},
    {Op::INCW,    {Mode::IND_PAIR,      Mode::NONE},         0,   0xA1},
    {Op::INCW,    {Mode::IND_REG,       Mode::NONE},         0,   0xA1},
    {Op::IRET,    {Mode::NONE,          Mode::NONE},         0,   0xBF},
    {Op::JP,      {Mode::IND_REG,       Mode::NONE},         0,   0x30},
    {Op::JP,      {Mode::IND_PAIR,      Mode::NONE},         0,   0x30},
    {Op::JP,      {Mode::CONDITION,     Mode::DIRECT},       0,   0x0D},
    {Op::JR,      {Mode::CONDITION,     Mode::RELATIVE},     0,   0x0B},
    {Op::LD,      {Mode::WORK_REG,      Mode::IMMEDIATE},    0,   0x0C},
    {Op::LD,      {Mode::WORK_REG,      Mode::REG},          0,   0x08},
    {Op::LD,      {Mode::REG,           Mode::WORK_REG},     0,   0x09},
    {Op::LD,      {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0xE3},
    {Op::LD,      {Mode::IND_WORK_REG,  Mode::WORK_REG},     0,   0xF3},
    {Op::LD,      {Mode::REG,           Mode::REG},          0,   0xE4},
    {Op::LD,      {Mode::REG,           Mode::IND_REG},      0,   0xE5},
    {Op::LD,      {Mode::REG,           Mode::IMMEDIATE},    0,   0xE6},
    {Op::LD,      {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0xE7},
    {Op::LD,      {Mode::IND_REG,       Mode::REG},          0,   0xF5},
    {Op::LD,      {Mode::WORK_REG,      Mode::INDEXED},      0,   0xC7},
    {Op::LD,      {Mode::INDEXED,       Mode::WORK_REG},     0,   0xD7},
    {Op::LDC,     {Mode::WORK_REG,      Mode::IND_WORK_PAIR}, 0,   0xC2},
    {Op::LDC,     {Mode::IND_WORK_PAIR, Mode::WORK_REG},     0,   0xD2},
    {Op::LDCI,    {Mode::IND_WORK_REG,  Mode::IND_WORK_PAIR}, 0,   0xC3},
    {Op::LDCI,    {Mode::IND_WORK_PAIR, Mode::IND_WORK_REG}, 0,   0xD3},
    {Op::LDE,     {Mode::WORK_REG,      Mode::IND_WORK_PAIR}, 0,   0x82},
    {Op::LDE,     {Mode::IND_WORK_PAIR, Mode::WORK_REG},     0,   0x92},
    {Op::LDEI,    {Mode::IND_WORK_REG,  Mode::IND_WORK_PAIR}, 0,   0x83},
    {Op::LDEI,    {Mode::IND_WORK_PAIR, Mode::IND_WORK_REG}, 0,   0x93},
    {Op::NOP,     {Mode::NONE,          Mode::NONE},         0,   0xFF},
    {Op::OR,      {Mode::WORK_REG,      Mode::WORK_REG},     0,   0x42},
    {Op::OR,      {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0x43},
    {Op::OR,      {Mode::REG,           Mode::REG},          0,   0x44},
    {Op::OR,      {Mode::REG,           Mode::IND_REG},      0,   0x45},
    {Op::OR,      {Mode::REG,           Mode::IMMEDIATE},    0,   0x46},
    {Op::OR,      {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0x47},
    {Op::POP,     {Mode::REG,           Mode::NONE},         0,   0x50},
    {Op::POP,     {Mode::IND_REG,       Mode::NONE},         0,   0x51},
    {Op::PUSH,    {Mode::REG,           Mode::NONE},         0,   0x70},
    {Op::PUSH,    {Mode::IND_REG,       Mode::NONE},         0,   0x71},
    {Op::RCF,     {Mode::NONE,          Mode::NONE},         0,   0xCF},
    {Op::RET,     {Mode::NONE,          Mode::NONE},         0,   0xAF},
    {Op::RL,      {Mode::REG,           Mode::NONE},         0,   0x90},
    {Op::RL,      {Mode::IND_REG,       Mode::NONE},         0,   0x91},
    {Op::RLC,     {Mode::REG,           Mode::NONE},         0,   0x10},
    {Op::RLC,     {Mode::IND_REG,       Mode::NONE},         0,   0x11},
    {Op::RR,      {Mode::REG,           Mode::NONE},         0,   0xE0},
    {Op::RR,      {Mode::IND_REG,       Mode::NONE},         0,   0xE1},
    {Op::RRC,     {Mode::REG,           Mode::NONE},         0,   0xC0},
    {Op::RRC,     {Mode::IND_REG,       Mode::NONE},         0,   0xC1},
    {Op::SBC,     {Mode::WORK_REG,      Mode::WORK_REG},     0,   0x32},
    {Op::SBC,     {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0x33},
    {Op::SBC,     {Mode::REG,           Mode::REG},          0,   0x34},
    {Op::SBC,     {Mode::REG,           Mode::IND_REG},      0,   0x35},
    {Op::SBC,     {Mode::REG,           Mode::IMMEDIATE},    0,   0x36},
    {Op::SBC,     {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0x37},
    {Op::SCF,     {Mode::NONE,          Mode::NONE},         0,   0xDF},
    {Op::SRA,     {Mode::REG,           Mode::NONE},         0,   0xD0},
    {Op::SRA,     {Mode::IND_REG,       Mode::NONE},         0,   0xD1},
    {Op::SRP,     {Mode::IMMEDIATE,     Mode::NONE},         0,   0x31},
    {Op::SUB,     {Mode::WORK_REG,      Mode::WORK_REG},     0,   0x22},
    {Op::SUB,     {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0x23},
    {Op::SUB,     {Mode::REG,           Mode::REG},          0,   0x24},
    {Op::SUB,     {Mode::REG,           Mode::IND_REG},      0,   0x25},
    {Op::SUB,     {Mode::REG,           Mode::IMMEDIATE},    0,   0x26},
    {Op::SUB,     {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0x27},
    {Op::SWAP,    {Mode::REG,           Mode::NONE},         0,   0xF0},
    {Op::SWAP,    {Mode::IND_REG,       Mode::NONE},         0,   0xF1},
    {Op::TCM,     {Mode::WORK_REG,      Mode::WORK_REG},     0,   0x62},
    {Op::TCM,     {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0x63},
    {Op::TCM,     {Mode::REG,           Mode::REG},          0,   0x64},
    {Op::TCM,     {Mode::REG,           Mode::IND_REG},      0,   0x65},
    {Op::TCM,     {Mode::REG,           Mode::IMMEDIATE},    0,   0x66},
    {Op::TCM,     {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0x67},
    {Op::TM,      {Mode::WORK_REG,      Mode::WORK_REG},     0,   0x72},
    {Op::TM,      {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0x73},
    {Op::TM,      {Mode::REG,           Mode::REG},          0,   0x74},
    {Op::TM,      {Mode::REG,           Mode::IND_REG},      0,   0x75},
    {Op::TM,      {Mode::REG,           Mode::IMMEDIATE},    0,   0x76},
    {Op::TM,      {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0x77},
    {Op::XOR,     {Mode::WORK_REG,      Mode::WORK_REG},     0,   0xB2},
    {Op::XOR,     {Mode::WORK_REG,      Mode::IND_WORK_REG}, 0,   0xB3},
    {Op::XOR,     {Mode::REG,           Mode::REG},          0,   0xB4},
    {Op::XOR,     {Mode::REG,           Mode::IND_REG},      0,   0xB5},
    {Op::XOR,     {Mode::REG,           Mode::IMMEDIATE},    0,   0xB6},
    {Op::XOR,     {Mode::IND_REG,       Mode::IMMEDIATE},    0,   0xB7},
    {Op::HALT,    {Mode::NONE,          Mode::NONE},         0,   0x7F},
    {Op::STOP,    {Mode::NONE,          Mode::NONE},         0,   0x6F},
    {Op::WDH,     {Mode::NONE,          Mode::NONE},         0,   0x4F},
    {Op::WDT,     {Mode::NONE,          Mode::NONE},         0,   0x5F},
};

inline constexpr std::uint8_t SYNTAXES = NATIVE_SYNTAX | ZILOG_SYNTAX;
inline constexpr std::uint8_t LISTINGS = NATIVE_LISTING | ZILOG_LISTING;

// A listing prints the first name of a code that its notation marks; the Zilog notation
// writes an unconditional jump without a condition. ALWAYS and NEVER let a native listing
// assemble again; T and F are the Zilog syntax's.
inline constexpr Condition Z8_CONDITIONS[] = {
    // name    code       uses
    {"C",      0x7,       SYNTAXES | LISTINGS},
    {"NC",     0xF,       SYNTAXES | LISTINGS},
    {"Z",      0x6,       SYNTAXES | LISTINGS},
    {"NZ",     0xE,       SYNTAXES | LISTINGS},
    {"PL",     0xD,       SYNTAXES | LISTINGS},
    {"MI",     0x5,       SYNTAXES | LISTINGS},
    {"OV",     0x4,       SYNTAXES | LISTINGS},
    {"NOV",    0xC,       SYNTAXES | LISTINGS},
    {"EQ",     0x6,       SYNTAXES},
    {"NE",     0xE,       SYNTAXES},
    {"GE",     0x9,       SYNTAXES | LISTINGS},
    {"LT",     0x1,       SYNTAXES | LISTINGS},
    {"GT",     0xA,       SYNTAXES | LISTINGS},
    {"LE",     0x2,       SYNTAXES | LISTINGS},
    {"UGE",    0xF,       SYNTAXES},
    {"ULT",    0x7,       SYNTAXES},
    {"UGT",    0xB,       SYNTAXES | LISTINGS},
    {"ULE",    0x3,       SYNTAXES | LISTINGS},
    {"ALWAYS", Z8_ALWAYS, SYNTAXES | NATIVE_LISTING},
    {"NEVER",  0x0,       SYNTAXES | NATIVE_LISTING},
    {"T",      Z8_ALWAYS, ZILOG_SYNTAX},
    {"F",      0x0,       ZILOG_SYNTAX | ZILOG_LISTING},
};

inline constexpr std::uint8_t REGISTER_NAME = ZILOG_SYNTAX | ZILOG_LISTING | MONITOR;

// FLGS is a spelling the Zilog syntax also takes.
inline constexpr ControlRegister Z8_CONTROL_REGISTERS[] = {
    // name     address  uses
    {"P0",      0x00,    REGISTER_NAME},
    {"P1",      0x01,    REGISTER_NAME},
    {"P2",      0x02,    REGISTER_NAME},
    {"P3",      0x03,    REGISTER_NAME},
    {"SIO",     0xF0,    REGISTER_NAME},
    {"TMR",     0xF1,    REGISTER_NAME},
    {"T1",      0xF2,    REGISTER_NAME},
    {"PRE1",    0xF3,    REGISTER_NAME},
    {"T0",      0xF4,    REGISTER_NAME},
    {"PRE0",    0xF5,    REGISTER_NAME},
    {"P2M",     0xF6,    REGISTER_NAME},
    {"P3M",     0xF7,    REGISTER_NAME},
    {"P01M",    0xF8,    REGISTER_NAME},
    {"IPR",     0xF9,    REGISTER_NAME},
    {"IRQ",     0xFA,    REGISTER_NAME},
    {"IMR",     0xFB,    REGISTER_NAME},
    {"FLAGS",   0xFC,    REGISTER_NAME},
    {"FLGS",    0xFC,    ZILOG_SYNTAX},
    {"RP",      0xFD,    REGISTER_NAME},
    {"SPH",     0xFE,    REGISTER_NAME},
    {"SPL",     0xFF,    REGISTER_NAME},
};
// clang-format on

}  // namespace z8_detail

using z8_detail::Z8_CONDITIONS;
using z8_detail::Z8_CONTROL_REGISTERS;
using z8_detail::Z8_FORMS;
using z8_detail::Z8_ROWS;

// The classic Z8 and the CMOS parts, over these tables.
extern const CpuModel Z8_MODEL;
extern const CpuModel Z86C_MODEL;

}  // namespace isa
