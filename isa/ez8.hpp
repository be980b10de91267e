// The eZ8's instruction set (the Z8 Encore! parts) as data: a row per opcode byte of its two
// pages, the assembler's forms of each mnemonic and its notation-only aliases, and its control
// registers. It is the classic Z8's vocabulary with 12-bit register addresses: the same
// operations where the opcodes agree, the eZ8's own after them.
#pragma once

#include <iterator>

#include "isa/model.hpp"
#include "isa/z8.hpp"

namespace isa {

// The second page's prefix: 1Fh, then the opcode.
inline constexpr std::uint8_t EZ8_PREFIX = 0x1F;

namespace ez8_slot {
using namespace z8_slot;
// ER, a 12-bit register address across bytes: the source of the X forms, PUSHX and POPX in B2
// and B3's high nibble; their destination in B3's low nibble and B4; LDX's between r and ER in
// B2's low nibble and B3.
inline constexpr Slot ER_SRC{Mode::EXT_REG, Field::ER_B2_B3H};
// ER_DST shares B3 with ER_SRC: the source owns the high nibble and the destination the low one,
// so writing either must leave the other's nibble alone. In E8 87 6E E3 the source is 87h followed
// by 6, or 876h, and the destination is E followed by E3h, or EE3h, the escaped form of r3. Beside
// IMM_B2, as in ADDX ER,#IM, the immediate fills B2 and no operand claims B3's high nibble. Byte
// numbers count from the opcode, not the prefix: CPCX on page 1 uses these same slots with length
// 5 where CPX has length 4.
inline constexpr Slot ER_DST{Mode::EXT_REG, Field::ER_B3L_B4};
// One slot serves both directions of the short LDX forms, because the opcode decides which side is
// read: ER_MID is the second operand in rows 84h and 85h and the first in 94h and 95h. B2's high
// nibble stays with the working register and the low nibble carries the top four address bits, so
// the instruction takes three bytes where ER,ER takes four. For example ldx @r3,876h is 85 38 76,
// and ldx 876h,r3 is 94 38 76. Row 84h still needs the slot for listings, although the assembler
// chooses E8h for that operand pair.
inline constexpr Slot ER_MID{Mode::EXT_REG, Field::ER_B2L_B3};
// Only row 96h, ldx @RR,R, uses this slot. Two-address rows put the source in B2 and the
// destination in B3, while the operand list follows the assembly text with the destination first;
// the pointer is the destination here, so it moves to B3. Row 86h is the mirror case, with
// IPAIR_B2 as the source and REG_B3 as the destination. With source register 20h and a pointer
// pair at 40h the bytes are 96 20 40. Using the B2 slot here would make both operands claim the
// same byte and leave B3 with no owner.
inline constexpr Slot IPAIR_B3{Mode::IND_PAIR, Field::B3};
// The operand still fits one byte, since B2 names the register pair that holds the address and not
// a 12-bit address itself. What sets it apart from IPAIR_B2 is the mode, not the place: the form
// with IND_REG and IND_EXT_PAIR leads to opcode 87h, while REG with IND_PAIR leads to 86h. Row
// 87h, ldx @R,@.ER(RR), is the one that uses this slot, as its source. If the mode were changed to
// IND_PAIR, a listing of 87h could no longer tell this operand from the plain @RR of 86h.
inline constexpr Slot IEXT_B2{Mode::IND_EXT_PAIR, Field::B2};
// This is the destination side of the same operand, used by row 97h, ldx @.ER(RR),@R, where
// IREG_B2 supplies the source. With the source pointer at 20h and the destination pair at 40h the
// bytes are 97 20 40, and row 87h writes its operands in the same byte order, source and then
// destination. The slot's place in the row's operand list gives the order of the text, and its
// field gives the byte; the two orders are opposite here, so neither can be worked out from the
// other.
inline constexpr Slot IEXT_B3{Mode::IND_EXT_PAIR, Field::B3};
// A working pair is named by a nibble, unlike the RR operands of DECW, INCW and MULT, whose
// PAIR_B2 takes a whole byte. Row 99h, lea rr,X(rr), is the one user: the destination pair sits in
// B2's high nibble so that XP_LO can hold the base pair in the low nibble and the offset in B3.
// Thus lea rr4,10h(rr6), with a hexadecimal offset, is 99 46 10. LEA with single registers has its
// own row, 98h, and its own modes, so the assembler picks between the two by the kind of operand
// and not by its value.
inline constexpr Slot WPAIR_HI{Mode::WORK_PAIR, Field::B2_HIGH};
// One slot covers two separate pieces of the instruction, because X(rr) is a single operand in the
// text but its base and offset lie in different bytes. Rows 88h and 99h use it as their second
// operand, which leaves B2's high nibble for the destination: ldx r3,10h(rr6) is 88 36 10. The
// INDEXED_PAIR mode keeps it apart from the X(r) operand of LD and of LEA's row 98h, whose base is
// a single working register.
inline constexpr Slot XP_LO{Mode::INDEXED_PAIR, Field::INDEX};       // X in B3, rr in B2 low
// Row 89h, ldx X(rr),r, needs its own slot because the nibbles of B2 trade places when the indexed
// operand is the destination: the base pair goes high and the data register, WORK_LO, goes low. So
// ldx 10h(rr6),r3 is 89 63 10, against 88 36 10 for the opposite direction. LD does not do this;
// its rows C7h and D7h keep X_B3 and WORK_HI both ways. With XP_LO in row 89h, the base and the
// data register would both claim the low nibble and the high one would belong to neither.
inline constexpr Slot XP_HI{Mode::INDEXED_PAIR, Field::INDEX_HIGH};  // X in B3, rr in B2 high
// The polarity is the first operand of BIT and of both BTJ rows, and EZ8_ALIASES depends on that
// position: an alias supplies its first operand from the table and the source line gives the rest.
// So bset 5,r3 stands for bit 1,5,r3, and B2 is 80h for the polarity, plus 50h for the bit number,
// plus 3, giving E2 D3; bclr 5,r3 clears only the top bit and gives E2 53. Moving this slot in a
// row means moving it in the matching form and rethinking the aliases too.
inline constexpr Slot POL{Mode::POLARITY, Field::B2_BIT7};
// Three bits hold bit numbers 0 to 7; an 8 would need a fourth bit and run into the polarity
// above. Together with POL in bit 7 and the working register in the low nibble this uses up B2
// exactly, with no overlap and no spare bit, so each value of B2 stands for one combination of the
// three operands. For example btj 0,7,@r2 has B2 = 00h + 70h + 2 = 72h after opcode F7h. The same
// layout serves rows E2h, F6h and F7h, which differ in whether a jump follows and whether the
// register is indirect.
inline constexpr Slot BITNUM{Mode::BIT, Field::B2_BITS6_4};
// DJNZ and JR keep their displacement in B2, but BTJ has already filled B2 with polarity, bit
// number and register, so it moves to B3 and the instruction is three bytes long. The displacement
// is a signed byte, and its base is the address after those three bytes. For a BTJ at 0100h the
// base is 0103h: a B3 of 05h reaches 0108h, and FBh, which is minus 5, reaches 00FEh. Rows F6h and
// F7h are the ones with four operands, so a row's operand list must have room for four slots.
inline constexpr Slot RA_B3{Mode::RELATIVE, Field::B3};  // BTJ's displacement from the next
}  // namespace ez8_slot

namespace ez8_detail {
using namespace ez8_slot;

// Page 0 in opcode order, every byte; then page 1, the opcodes after 1Fh that it assigns (the
// others are the prefix's own row). The fact sheet gives no cycles, and the simulator does not
// run the eZ8: every row is UNTIMED.
// clang-format off
inline constexpr Row EZ8_ROWS[] = {
    // page opcode op           operands in assembly order            len cycles   cpus
    {0,    0x00,   Op::BRK,     {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // brk
    {0,    0x01,   Op::SRP,     {IMM_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // srp #IM
    {0,    0x02,   Op::ADD,     {WORK_HI, WORK_LO},                  2,  UNTIMED, EZ8_ONLY},  // add r,r
    {0,    0x03,   Op::ADD,     {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // add r,@r
    {0,    0x04,   Op::ADD,     {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // add R,R
    {0,    0x05,   Op::ADD,     {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // add R,@R
    {0,    0x06,   Op::ADD,     {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // add R,#IM
    {0,    0x07,   Op::ADD,     {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // add @R,#IM
    {0,    0x08,   Op::ADDX,    {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // addx ER,ER
    {0,    0x09,   Op::ADDX,    {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // addx ER,#IM
    {0,    0x0A,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0x0B,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0x0C,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0x0D,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0x0E,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0x0F,   Op::NOP,     {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // nop
    {0,    0x10,   Op::RLC,     {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // rlc R
    {0,    0x11,   Op::RLC,     {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // rlc @R
    {0,    0x12,   Op::ADC,     {WORK_HI, WORK_LO},                  2,  UNTIMED, EZ8_ONLY},  // adc r,r
    {0,    0x13,   Op::ADC,     {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // adc r,@r
    {0,    0x14,   Op::ADC,     {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // adc R,R
    {0,    0x15,   Op::ADC,     {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // adc R,@R
    {0,    0x16,   Op::ADC,     {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // adc R,#IM
    {0,    0x17,   Op::ADC,     {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // adc @R,#IM
    {0,    0x18,   Op::ADCX,    {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // adcx ER,ER
    {0,    0x19,   Op::ADCX,    {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // adcx ER,#IM
    {0,    0x1A,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0x1B,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0x1C,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0x1D,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0x1E,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0x1F,   Op::INVALID, {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // the page prefix alone
    {0,    0x20,   Op::INC,     {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // inc R
    {0,    0x21,   Op::INC,     {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // inc @R
    {0,    0x22,   Op::SUB,     {WORK_HI, WORK_LO},                  2,  UNTIMED, EZ8_ONLY},  // sub r,r
    {0,    0x23,   Op::SUB,     {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // sub r,@r
    {0,    0x24,   Op::SUB,     {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // sub R,R
    {0,    0x25,   Op::SUB,     {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // sub R,@R
    {0,    0x26,   Op::SUB,     {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // sub R,#IM
    {0,    0x27,   Op::SUB,     {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // sub @R,#IM
    {0,    0x28,   Op::SUBX,    {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // subx ER,ER
    {0,    0x29,   Op::SUBX,    {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // subx ER,#IM
    {0,    0x2A,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0x2B,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0x2C,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0x2D,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0x2E,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0x2F,   Op::ATM,     {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // atm
    {0,    0x30,   Op::DEC,     {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // dec R
    {0,    0x31,   Op::DEC,     {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // dec @R
    {0,    0x32,   Op::SBC,     {WORK_HI, WORK_LO},                  2,  UNTIMED, EZ8_ONLY},  // sbc r,r
    {0,    0x33,   Op::SBC,     {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // sbc r,@r
    {0,    0x34,   Op::SBC,     {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // sbc R,R
    {0,    0x35,   Op::SBC,     {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // sbc R,@R
    {0,    0x36,   Op::SBC,     {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // sbc R,#IM
    {0,    0x37,   Op::SBC,     {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // sbc @R,#IM
    {0,    0x38,   Op::SBCX,    {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // sbcx ER,ER
    {0,    0x39,   Op::SBCX,    {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // sbcx ER,#IM
    {0,    0x3A,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0x3B,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0x3C,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0x3D,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0x3E,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0x3F,   Op::INVALID, {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // unassigned
    {0,    0x40,   Op::DA,      {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // da R
    {0,    0x41,   Op::DA,      {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // da @R
    {0,    0x42,   Op::OR,      {WORK_HI, WORK_LO},                  2,  UNTIMED, EZ8_ONLY},  // or r,r
    {0,    0x43,   Op::OR,      {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // or r,@r
    {0,    0x44,   Op::OR,      {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // or R,R
    {0,    0x45,   Op::OR,      {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // or R,@R
    {0,    0x46,   Op::OR,      {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // or R,#IM
    {0,    0x47,   Op::OR,      {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // or @R,#IM
    {0,    0x48,   Op::ORX,     {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // orx ER,ER
    {0,    0x49,   Op::ORX,     {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // orx ER,#IM
    {0,    0x4A,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0x4B,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0x4C,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0x4D,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0x4E,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0x4F,   Op::INVALID, {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // unassigned
    {0,    0x50,   Op::POP,     {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // pop R
    {0,    0x51,   Op::POP,     {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // pop @R
    {0,    0x52,   Op::AND,     {WORK_HI, WORK_LO},                  2,  UNTIMED, EZ8_ONLY},  // and r,r
    {0,    0x53,   Op::AND,     {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // and r,@r
    {0,    0x54,   Op::AND,     {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // and R,R
    {0,    0x55,   Op::AND,     {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // and R,@R
    {0,    0x56,   Op::AND,     {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // and R,#IM
    {0,    0x57,   Op::AND,     {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // and @R,#IM
    {0,    0x58,   Op::ANDX,    {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // andx ER,ER
    {0,    0x59,   Op::ANDX,    {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // andx ER,#IM
    {0,    0x5A,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0x5B,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0x5C,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0x5D,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0x5E,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0x5F,   Op::WDT,     {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // wdt
    {0,    0x60,   Op::COM,     {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // com R
    {0,    0x61,   Op::COM,     {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // com @R
    {0,    0x62,   Op::TCM,     {WORK_HI, WORK_LO},                  2,  UNTIMED, EZ8_ONLY},  // tcm r,r
    {0,    0x63,   Op::TCM,     {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // tcm r,@r
    {0,    0x64,   Op::TCM,     {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // tcm R,R
    {0,    0x65,   Op::TCM,     {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // tcm R,@R
    {0,    0x66,   Op::TCM,     {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // tcm R,#IM
    {0,    0x67,   Op::TCM,     {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // tcm @R,#IM
    {0,    0x68,   Op::TCMX,    {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // tcmx ER,ER
    {0,    0x69,   Op::TCMX,    {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // tcmx ER,#IM
    {0,    0x6A,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0x6B,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0x6C,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0x6D,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0x6E,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0x6F,   Op::STOP,    {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // stop
    {0,    0x70,   Op::PUSH,    {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // push R
    {0,    0x71,   Op::PUSH,    {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // push @R
    {0,    0x72,   Op::TM,      {WORK_HI, WORK_LO},                  2,  UNTIMED, EZ8_ONLY},  // tm r,r
    {0,    0x73,   Op::TM,      {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // tm r,@r
    {0,    0x74,   Op::TM,      {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // tm R,R
    {0,    0x75,   Op::TM,      {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // tm R,@R
    {0,    0x76,   Op::TM,      {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // tm R,#IM
    {0,    0x77,   Op::TM,      {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // tm @R,#IM
    {0,    0x78,   Op::TMX,     {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // tmx ER,ER
    {0,    0x79,   Op::TMX,     {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // tmx ER,#IM
    {0,    0x7A,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0x7B,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0x7C,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0x7D,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0x7E,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0x7F,   Op::HALT,    {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // halt
    {0,    0x80,   Op::DECW,    {PAIR_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // decw RR
    {0,    0x81,   Op::DECW,    {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // decw @R
    {0,    0x82,   Op::LDE,     {WORK_HI, IWPAIR_LO},                2,  UNTIMED, EZ8_ONLY},  // lde r,@rr
    {0,    0x83,   Op::LDEI,    {IWORK_HI, IWPAIR_LO},               2,  UNTIMED, EZ8_ONLY},  // ldei @r,@rr
    {0,    0x84,   Op::LDX,     {WORK_HI, ER_MID},                   3,  UNTIMED, EZ8_ONLY},  // ldx r,ER
    {0,    0x85,   Op::LDX,     {IWORK_HI, ER_MID},                  3,  UNTIMED, EZ8_ONLY},  // ldx @r,ER
    {0,    0x86,   Op::LDX,     {REG_B3, IPAIR_B2},                  3,  UNTIMED, EZ8_ONLY},  // ldx R,@RR
    {0,    0x87,   Op::LDX,     {IREG_B3, IEXT_B2},                  3,  UNTIMED, EZ8_ONLY},  // ldx @R,@.ER(RR)
    {0,    0x88,   Op::LDX,     {WORK_HI, XP_LO},                    3,  UNTIMED, EZ8_ONLY},  // ldx r,X(rr)
    {0,    0x89,   Op::LDX,     {XP_HI, WORK_LO},                    3,  UNTIMED, EZ8_ONLY},  // ldx X(rr),r
    {0,    0x8A,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0x8B,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0x8C,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0x8D,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0x8E,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0x8F,   Op::DI,      {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // di
    {0,    0x90,   Op::RL,      {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // rl R
    {0,    0x91,   Op::RL,      {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // rl @R
    {0,    0x92,   Op::LDE,     {IWPAIR_LO, WORK_HI},                2,  UNTIMED, EZ8_ONLY},  // lde @rr,r
    {0,    0x93,   Op::LDEI,    {IWPAIR_LO, IWORK_HI},               2,  UNTIMED, EZ8_ONLY},  // ldei @rr,@r
    {0,    0x94,   Op::LDX,     {ER_MID, WORK_HI},                   3,  UNTIMED, EZ8_ONLY},  // ldx ER,r
    {0,    0x95,   Op::LDX,     {ER_MID, IWORK_HI},                  3,  UNTIMED, EZ8_ONLY},  // ldx ER,@r
    {0,    0x96,   Op::LDX,     {IPAIR_B3, REG_B2},                  3,  UNTIMED, EZ8_ONLY},  // ldx @RR,R
    {0,    0x97,   Op::LDX,     {IEXT_B3, IREG_B2},                  3,  UNTIMED, EZ8_ONLY},  // ldx @.ER(RR),@R
    {0,    0x98,   Op::LEA,     {WORK_HI, X_B3},                     3,  UNTIMED, EZ8_ONLY},  // lea r,X(r)
    {0,    0x99,   Op::LEA,     {WPAIR_HI, XP_LO},                   3,  UNTIMED, EZ8_ONLY},  // lea rr,X(rr)
    {0,    0x9A,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0x9B,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0x9C,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0x9D,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0x9E,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0x9F,   Op::EI,      {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // ei
    {0,    0xA0,   Op::INCW,    {PAIR_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // incw RR
    {0,    0xA1,   Op::INCW,    {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // incw @R
    {0,    0xA2,   Op::CP,      {WORK_HI, WORK_LO},                  2,  UNTIMED, EZ8_ONLY},  // cp r,r
    {0,    0xA3,   Op::CP,      {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // cp r,@r
    {0,    0xA4,   Op::CP,      {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // cp R,R
    {0,    0xA5,   Op::CP,      {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // cp R,@R
    {0,    0xA6,   Op::CP,      {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // cp R,#IM
    {0,    0xA7,   Op::CP,      {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // cp @R,#IM
    {0,    0xA8,   Op::CPX,     {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // cpx ER,ER
    {0,    0xA9,   Op::CPX,     {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // cpx ER,#IM
    {0,    0xAA,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0xAB,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0xAC,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0xAD,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0xAE,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0xAF,   Op::RET,     {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // ret
    {0,    0xB0,   Op::CLR,     {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // clr R
    {0,    0xB1,   Op::CLR,     {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // clr @R
    {0,    0xB2,   Op::XOR,     {WORK_HI, WORK_LO},                  2,  UNTIMED, EZ8_ONLY},  // xor r,r
    {0,    0xB3,   Op::XOR,     {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // xor r,@r
    {0,    0xB4,   Op::XOR,     {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // xor R,R
    {0,    0xB5,   Op::XOR,     {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // xor R,@R
    {0,    0xB6,   Op::XOR,     {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // xor R,#IM
    {0,    0xB7,   Op::XOR,     {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // xor @R,#IM
    {0,    0xB8,   Op::XORX,    {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // xorx ER,ER
    {0,    0xB9,   Op::XORX,    {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // xorx ER,#IM
    {0,    0xBA,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0xBB,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0xBC,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0xBD,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0xBE,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0xBF,   Op::IRET,    {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // iret
    {0,    0xC0,   Op::RRC,     {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // rrc R
    {0,    0xC1,   Op::RRC,     {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // rrc @R
    {0,    0xC2,   Op::LDC,     {WORK_HI, IWPAIR_LO},                2,  UNTIMED, EZ8_ONLY},  // ldc r,@rr
    {0,    0xC3,   Op::LDCI,    {IWORK_HI, IWPAIR_LO},               2,  UNTIMED, EZ8_ONLY},  // ldci @r,@rr
    {0,    0xC4,   Op::JP,      {IPAIR_B2, NO},                      2,  UNTIMED, EZ8_ONLY},  // jp @RR
    {0,    0xC5,   Op::LDC,     {IWORK_HI, IWPAIR_LO},               2,  UNTIMED, EZ8_ONLY},  // ldc @r,@rr
    {0,    0xC6,   Op::INVALID, {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // unassigned
    {0,    0xC7,   Op::LD,      {WORK_HI, X_B3},                     3,  UNTIMED, EZ8_ONLY},  // ld r,X(r)
    {0,    0xC8,   Op::PUSHX,   {ER_SRC, NO},                        3,  UNTIMED, EZ8_ONLY},  // pushx ER
    {0,    0xC9,   Op::INVALID, {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // unassigned
    {0,    0xCA,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0xCB,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0xCC,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0xCD,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0xCE,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0xCF,   Op::RCF,     {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // rcf
    {0,    0xD0,   Op::SRA,     {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // sra R
    {0,    0xD1,   Op::SRA,     {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // sra @R
    {0,    0xD2,   Op::LDC,     {IWPAIR_LO, WORK_HI},                2,  UNTIMED, EZ8_ONLY},  // ldc @rr,r
    {0,    0xD3,   Op::LDCI,    {IWPAIR_LO, IWORK_HI},               2,  UNTIMED, EZ8_ONLY},  // ldci @rr,@r
    {0,    0xD4,   Op::CALL,    {IPAIR_B2, NO},                      2,  UNTIMED, EZ8_ONLY},  // call @RR
    {0,    0xD5,   Op::BSWAP,   {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // bswap R
    {0,    0xD6,   Op::CALL,    {DA_B2B3, NO},                       3,  UNTIMED, EZ8_ONLY},  // call DA
    {0,    0xD7,   Op::LD,      {X_B3, WORK_HI},                     3,  UNTIMED, EZ8_ONLY},  // ld X(r),r
    {0,    0xD8,   Op::POPX,    {ER_SRC, NO},                        3,  UNTIMED, EZ8_ONLY},  // popx ER
    {0,    0xD9,   Op::INVALID, {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // unassigned
    {0,    0xDA,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0xDB,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0xDC,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0xDD,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0xDE,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0xDF,   Op::SCF,     {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // scf
    {0,    0xE0,   Op::RR,      {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // rr R
    {0,    0xE1,   Op::RR,      {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // rr @R
    {0,    0xE2,   Op::BIT,     {POL, BITNUM, WORK_LO},              2,  UNTIMED, EZ8_ONLY},  // bit p,b,r
    {0,    0xE3,   Op::LD,      {WORK_HI, IWORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // ld r,@r
    {0,    0xE4,   Op::LD,      {REG_B3, REG_B2},                    3,  UNTIMED, EZ8_ONLY},  // ld R,R
    {0,    0xE5,   Op::LD,      {REG_B3, IREG_B2},                   3,  UNTIMED, EZ8_ONLY},  // ld R,@R
    {0,    0xE6,   Op::LD,      {REG_B2, IMM_B3},                    3,  UNTIMED, EZ8_ONLY},  // ld R,#IM
    {0,    0xE7,   Op::LD,      {IREG_B2, IMM_B3},                   3,  UNTIMED, EZ8_ONLY},  // ld @R,#IM
    {0,    0xE8,   Op::LDX,     {ER_DST, ER_SRC},                    4,  UNTIMED, EZ8_ONLY},  // ldx ER,ER
    {0,    0xE9,   Op::LDX,     {ER_DST, IMM_B2},                    4,  UNTIMED, EZ8_ONLY},  // ldx ER,#IM
    {0,    0xEA,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0xEB,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0xEC,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0xED,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0xEE,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0xEF,   Op::CCF,     {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // ccf
    {0,    0xF0,   Op::SWAP,    {REG_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // swap R
    {0,    0xF1,   Op::SWAP,    {IREG_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // swap @R
    {0,    0xF2,   Op::TRAP,    {IMM_B2, NO},                        2,  UNTIMED, EZ8_ONLY},  // trap #vector
    {0,    0xF3,   Op::LD,      {IWORK_HI, WORK_LO},                 2,  UNTIMED, EZ8_ONLY},  // ld @r,r
    {0,    0xF4,   Op::MULT,    {PAIR_B2, NO},                       2,  UNTIMED, EZ8_ONLY},  // mult RR
    {0,    0xF5,   Op::LD,      {IREG_B3, REG_B2},                   3,  UNTIMED, EZ8_ONLY},  // ld @R,R
    {0,    0xF6,   Op::BTJ,     {POL, BITNUM, WORK_LO, RA_B3},       3,  UNTIMED, EZ8_ONLY},  // btj p,b,r,RA
    {0,    0xF7,   Op::BTJ,     {POL, BITNUM, IWORK_LO, RA_B3},      3,  UNTIMED, EZ8_ONLY},  // btj p,b,@r,RA
    {0,    0xF8,   Op::INVALID, {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // unassigned
    {0,    0xF9,   Op::INVALID, {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // unassigned
    {0,    0xFA,   Op::DJNZ,    {WORK_OP, RA_B2},                    2,  UNTIMED, EZ8_ONLY},  // djnz r,RA
    {0,    0xFB,   Op::JR,      {CC_OP, RA_B2},                      2,  UNTIMED, EZ8_ONLY},  // jr cc,RA
    {0,    0xFC,   Op::LD,      {WORK_OP, IMM_B2},                   2,  UNTIMED, EZ8_ONLY},  // ld r,#IM
    {0,    0xFD,   Op::JP,      {CC_OP, DA_B2B3},                    3,  UNTIMED, EZ8_ONLY},  // jp cc,DA
    {0,    0xFE,   Op::INC,     {WORK_OP, NO},                       1,  UNTIMED, EZ8_ONLY},  // inc r
    {0,    0xFF,   Op::INVALID, {NO, NO},                            1,  UNTIMED, EZ8_ONLY},  // unassigned
    {1,    0x70,   Op::PUSH,    {IMM_B2, NO},                        3,  UNTIMED, EZ8_ONLY},  // push #IM
    {1,    0xA2,   Op::CPC,     {WORK_HI, WORK_LO},                  3,  UNTIMED, EZ8_ONLY},  // cpc r,r
    {1,    0xA3,   Op::CPC,     {WORK_HI, IWORK_LO},                 3,  UNTIMED, EZ8_ONLY},  // cpc r,@r
    {1,    0xA4,   Op::CPC,     {REG_B3, REG_B2},                    4,  UNTIMED, EZ8_ONLY},  // cpc R,R
    {1,    0xA5,   Op::CPC,     {REG_B3, IREG_B2},                   4,  UNTIMED, EZ8_ONLY},  // cpc R,@R
    {1,    0xA6,   Op::CPC,     {REG_B2, IMM_B3},                    4,  UNTIMED, EZ8_ONLY},  // cpc R,#IM
    {1,    0xA7,   Op::CPC,     {IREG_B2, IMM_B3},                   4,  UNTIMED, EZ8_ONLY},  // cpc @R,#IM
    {1,    0xA8,   Op::CPCX,    {ER_DST, ER_SRC},                    5,  UNTIMED, EZ8_ONLY},  // cpcx ER,ER
    {1,    0xA9,   Op::CPCX,    {ER_DST, IMM_B2},                    5,  UNTIMED, EZ8_ONLY},  // cpcx ER,#IM
    {1,    0xC0,   Op::SRL,     {REG_B2, NO},                        3,  UNTIMED, EZ8_ONLY},  // srl R
    {1,    0xC1,   Op::SRL,     {IREG_B2, NO},                       3,  UNTIMED, EZ8_ONLY},  // srl @R
    {1,    0xE8,   Op::LDWX,    {ER_DST, ER_SRC},                    5,  UNTIMED, EZ8_ONLY},  // ldwx ER,ER
};
// clang-format on

// The order in which the assembler tries a mnemonic's forms decides the bytes it writes for an
// operand that fits several: the working-register forms before the 8-bit ones, those before
// the 12-bit ones, as each is shorter. LDX r,ER is the exception the manual's examples fix:
// LDX r3,876h is E8 87 6E E3 (ER,ER with the EEx escape), so E8 stands before 84, which no
// operand then reaches. A mnemonic's forms are contiguous.
// clang-format off
inline constexpr Form EZ8_FORMS[] = {
    // op        modes in assembly order                                                 page opcode
    {Op::ADC,     {Mode::WORK_REG, Mode::WORK_REG},                                        0, 0x12},
    {Op::ADC,     {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0x13},
    {Op::ADC,     {Mode::REG, Mode::REG},                                                  0, 0x14},
    {Op::ADC,     {Mode::REG, Mode::IND_REG},                                              0, 0x15},
    {Op::ADC,     {Mode::REG, Mode::IMMEDIATE},                                            0, 0x16},
    {Op::ADC,     {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0x17},
    {Op::ADCX,    {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0x18},
    {Op::ADCX,    {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0x19},
    {Op::ADD,     {Mode::WORK_REG, Mode::WORK_REG},                                        0, 0x02},
    {Op::ADD,     {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0x03},
    {Op::ADD,     {Mode::REG, Mode::REG},                                                  0, 0x04},
    {Op::ADD,     {Mode::REG, Mode::IND_REG},                                              0, 0x05},
    {Op::ADD,     {Mode::REG, Mode::IMMEDIATE},                                            0, 0x06},
    {Op::ADD,     {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0x07},
    {Op::ADDX,    {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0x08},
    {Op::ADDX,    {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0x09},
    {Op::AND,     {Mode::WORK_REG, Mode::WORK_REG},                                        0, 0x52},
    {Op::AND,     {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0x53},
    {Op::AND,     {Mode::REG, Mode::REG},                                                  0, 0x54},
    {Op::AND,     {Mode::REG, Mode::IND_REG},                                              0, 0x55},
    {Op::AND,     {Mode::REG, Mode::IMMEDIATE},                                            0, 0x56},
    {Op::AND,     {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0x57},
    {Op::ANDX,    {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0x58},
    {Op::ANDX,    {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0x59},
    {Op::ATM,     {Mode::NONE},                                                            0, 0x2F},
    {Op::BIT,     {Mode::POLARITY, Mode::BIT, Mode::WORK_REG},                             0, 0xE2},
    {Op::BRK,     {Mode::NONE},                                                            0, 0x00},
    {Op::BSWAP,   {Mode::REG},                                                             0, 0xD5},
    {Op::BTJ,     {Mode::POLARITY, Mode::BIT, Mode::WORK_REG, Mode::RELATIVE},             0, 0xF6},
    {Op::BTJ,     {Mode::POLARITY, Mode::BIT, Mode::IND_WORK_REG, Mode::RELATIVE},         0, 0xF7},
    {Op::CALL,    {Mode::DIRECT},                                                          0, 0xD6},
    {Op::CALL,    {Mode::IND_PAIR},                                                        0, 0xD4},
    {Op::CCF,     {Mode::NONE},                                                            0, 0xEF},
    {Op::CLR,     {Mode::REG},                                                             0, 0xB0},
    {Op::CLR,     {Mode::IND_REG},                                                         0, 0xB1},
    {Op::COM,     {Mode::REG},                                                             0, 0x60},
    {Op::COM,     {Mode::IND_REG},                                                         0, 0x61},
    {Op::CP,      {Mode::WORK_REG, Mode::WORK_REG},                                        0, 0xA2},
    {Op::CP,      {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0xA3},
    {Op::CP,      {Mode::REG, Mode::REG},                                                  0, 0xA4},
    {Op::CP,      {Mode::REG, Mode::IND_REG},                                              0, 0xA5},
    {Op::CP,      {Mode::REG, Mode::IMMEDIATE},                                            0, 0xA6},
    {Op::CP,      {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0xA7},
    {Op::CPC,     {Mode::WORK_REG, Mode::WORK_REG},                                        1, 0xA2},
    {Op::CPC,     {Mode::WORK_REG, Mode::IND_WORK_REG},                                    1, 0xA3},
    {Op::CPC,     {Mode::REG, Mode::REG},                                                  1, 0xA4},
    {Op::CPC,     {Mode::REG, Mode::IND_REG},                                              1, 0xA5},
    {Op::CPC,     {Mode::REG, Mode::IMMEDIATE},                                            1, 0xA6},
    {Op::CPC,     {Mode::IND_REG, Mode::IMMEDIATE},                                        1, 0xA7},
    {Op::CPCX,    {Mode::EXT_REG, Mode::EXT_REG},                                          1, 0xA8},
    {Op::CPCX,    {Mode::EXT_REG, Mode::IMMEDIATE},                                        1, 0xA9},
    {Op::CPX,     {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0xA8},
    {Op::CPX,     {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0xA9},
    {Op::DA,      {Mode::REG},                                                             0, 0x40},
    {Op::DA,      {Mode::IND_REG},                                                         0, 0x41},
    {Op::DEC,     {Mode::REG},                                                             0, 0x30},
    {Op::DEC,     {Mode::IND_REG},                                                         0, 0x31},
    {Op::DECW,    {Mode::PAIR},                                                            0, 0x80},
    {Op::DECW,    {Mode::IND_PAIR},                                                        0, 0x81},
    {Op::DECW,    {Mode::IND_REG},                                                         0, 0x81},
    {Op::DI,      {Mode::NONE},                                                            0, 0x8F},
    {Op::DJNZ,    {Mode::WORK_REG, Mode::RELATIVE},                                        0, 0x0A},
    {Op::EI,      {Mode::NONE},                                                            0, 0x9F},
    {Op::HALT,    {Mode::NONE},                                                            0, 0x7F},
    {Op::INC,     {Mode::WORK_REG},                                                        0, 0x0E},
    {Op::INC,     {Mode::REG},                                                             0, 0x20},
    {Op::INC,     {Mode::IND_REG},                                                         0, 0x21},
    {Op::INCW,    {Mode::PAIR},                                                            0, 0xA0},
    {Op::INCW,    {Mode::IND_PAIR},                                                        0, 0xA1},
    {Op::INCW,    {Mode::IND_REG},                                                         0, 0xA1},
    {Op::IRET,    {Mode::NONE},                                                            0, 0xBF},
    {Op::JP,      {Mode::IND_REG},                                                         0, 0xC4},
    {Op::JP,      {Mode::IND_PAIR},                                                        0, 0xC4},
    {Op::JP,      {Mode::CONDITION, Mode::DIRECT},                                         0, 0x0D},
    {Op::JR,      {Mode::CONDITION, Mode::RELATIVE},                                       0, 0x0B},
    {Op::LD,      {Mode::WORK_REG, Mode::IMMEDIATE},                                       0, 0x0C},
    {Op::LD,      {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0xE3},
    {Op::LD,      {Mode::IND_WORK_REG, Mode::WORK_REG},                                    0, 0xF3},
    {Op::LD,      {Mode::REG, Mode::REG},                                                  0, 0xE4},
    {Op::LD,      {Mode::REG, Mode::IND_REG},                                              0, 0xE5},
    {Op::LD,      {Mode::REG, Mode::IMMEDIATE},                                            0, 0xE6},
    {Op::LD,      {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0xE7},
    {Op::LD,      {Mode::IND_REG, Mode::REG},                                              0, 0xF5},
    {Op::LD,      {Mode::WORK_REG, Mode::INDEXED},                                         0, 0xC7},
    {Op::LD,      {Mode::INDEXED, Mode::WORK_REG},                                         0, 0xD7},
    {Op::LDC,     {Mode::WORK_REG, Mode::IND_WORK_PAIR},                                   0, 0xC2},
    {Op::LDC,     {Mode::IND_WORK_PAIR, Mode::WORK_REG},                                   0, 0xD2},
    {Op::LDC,     {Mode::IND_WORK_REG, Mode::IND_WORK_PAIR},                               0, 0xC5},
    {Op::LDCI,    {Mode::IND_WORK_REG, Mode::IND_WORK_PAIR},                               0, 0xC3},
    {Op::LDCI,    {Mode::IND_WORK_PAIR, Mode::IND_WORK_REG},                               0, 0xD3},
    {Op::LDE,     {Mode::WORK_REG, Mode::IND_WORK_PAIR},                                   0, 0x82},
    {Op::LDE,     {Mode::IND_WORK_PAIR, Mode::WORK_REG},                                   0, 0x92},
    {Op::LDEI,    {Mode::IND_WORK_REG, Mode::IND_WORK_PAIR},                               0, 0x83},
    {Op::LDEI,    {Mode::IND_WORK_PAIR, Mode::IND_WORK_REG},                               0, 0x93},
    {Op::LDWX,    {Mode::EXT_REG, Mode::EXT_REG},                                          1, 0xE8},
    {Op::LDX,     {Mode::IND_WORK_REG, Mode::EXT_REG},                                     0, 0x85},
    {Op::LDX,     {Mode::EXT_REG, Mode::WORK_REG},                                         0, 0x94},
    {Op::LDX,     {Mode::EXT_REG, Mode::IND_WORK_REG},                                     0, 0x95},
    {Op::LDX,     {Mode::REG, Mode::IND_PAIR},                                             0, 0x86},
    {Op::LDX,     {Mode::IND_REG, Mode::IND_EXT_PAIR},                                     0, 0x87},
    {Op::LDX,     {Mode::IND_PAIR, Mode::REG},                                             0, 0x96},
    {Op::LDX,     {Mode::IND_EXT_PAIR, Mode::IND_REG},                                     0, 0x97},
    {Op::LDX,     {Mode::WORK_REG, Mode::INDEXED_PAIR},                                    0, 0x88},
    {Op::LDX,     {Mode::INDEXED_PAIR, Mode::WORK_REG},                                    0, 0x89},
    {Op::LDX,     {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0xE8},
    {Op::LDX,     {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0xE9},
    {Op::LDX,     {Mode::WORK_REG, Mode::EXT_REG},                                         0, 0x84},
    {Op::LEA,     {Mode::WORK_REG, Mode::INDEXED},                                         0, 0x98},
    {Op::LEA,     {Mode::WORK_PAIR, Mode::INDEXED_PAIR},                                   0, 0x99},
    {Op::MULT,    {Mode::PAIR},                                                            0, 0xF4},
    {Op::NOP,     {Mode::NONE},                                                            0, 0x0F},
    {Op::OR,      {Mode::WORK_REG, Mode::WORK_REG},                                        0, 0x42},
    {Op::OR,      {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0x43},
    {Op::OR,      {Mode::REG, Mode::REG},                                                  0, 0x44},
    {Op::OR,      {Mode::REG, Mode::IND_REG},                                              0, 0x45},
    {Op::OR,      {Mode::REG, Mode::IMMEDIATE},                                            0, 0x46},
    {Op::OR,      {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0x47},
    {Op::ORX,     {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0x48},
    {Op::ORX,     {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0x49},
    {Op::POP,     {Mode::REG},                                                             0, 0x50},
    {Op::POP,     {Mode::IND_REG},                                                         0, 0x51},
    {Op::POPX,    {Mode::EXT_REG},                                                         0, 0xD8},
    {Op::PUSH,    {Mode::REG},                                                             0, 0x70},
    {Op::PUSH,    {Mode::IND_REG},                                                         0, 0x71},
    {Op::PUSH,    {Mode::IMMEDIATE},                                                       1, 0x70},
    {Op::PUSHX,   {Mode::EXT_REG},                                                         0, 0xC8},
    {Op::RCF,     {Mode::NONE},                                                            0, 0xCF},
    {Op::RET,     {Mode::NONE},                                                            0, 0xAF},
    {Op::RL,      {Mode::REG},                                                             0, 0x90},
    {Op::RL,      {Mode::IND_REG},                                                         0, 0x91},
    {Op::RLC,     {Mode::REG},                                                             0, 0x10},
    {Op::RLC,     {Mode::IND_REG},                                                         0, 0x11},
    {Op::RR,      {Mode::REG},                                                             0, 0xE0},
    {Op::RR,      {Mode::IND_REG},                                                         0, 0xE1},
    {Op::RRC,     {Mode::REG},                                                             0, 0xC0},
    {Op::RRC,     {Mode::IND_REG},                                                         0, 0xC1},
    {Op::SBC,     {Mode::WORK_REG, Mode::WORK_REG},                                        0, 0x32},
    {Op::SBC,     {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0x33},
    {Op::SBC,     {Mode::REG, Mode::REG},                                                  0, 0x34},
    {Op::SBC,     {Mode::REG, Mode::IND_REG},                                              0, 0x35},
    {Op::SBC,     {Mode::REG, Mode::IMMEDIATE},                                            0, 0x36},
    {Op::SBC,     {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0x37},
    {Op::SBCX,    {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0x38},
    {Op::SBCX,    {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0x39},
    {Op::SCF,     {Mode::NONE},                                                            0, 0xDF},
    {Op::SRA,     {Mode::REG},                                                             0, 0xD0},
    {Op::SRA,     {Mode::IND_REG},                                                         0, 0xD1},
    {Op::SRL,     {Mode::REG},                                                             1, 0xC0},
    {Op::SRL,     {Mode::IND_REG},                                                         1, 0xC1},
    {Op::SRP,     {Mode::IMMEDIATE},                                                       0, 0x01},
    {Op::STOP,    {Mode::NONE},                                                            0, 0x6F},
    {Op::SUB,     {Mode::WORK_REG, Mode::WORK_REG},                                        0, 0x22},
    {Op::SUB,     {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0x23},
    {Op::SUB,     {Mode::REG, Mode::REG},                                                  0, 0x24},
    {Op::SUB,     {Mode::REG, Mode::IND_REG},                                              0, 0x25},
    {Op::SUB,     {Mode::REG, Mode::IMMEDIATE},                                            0, 0x26},
    {Op::SUB,     {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0x27},
    {Op::SUBX,    {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0x28},
    {Op::SUBX,    {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0x29},
    {Op::SWAP,    {Mode::REG},                                                             0, 0xF0},
    {Op::SWAP,    {Mode::IND_REG},                                                         0, 0xF1},
    {Op::TCM,     {Mode::WORK_REG, Mode::WORK_REG},                                        0, 0x62},
    {Op::TCM,     {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0x63},
    {Op::TCM,     {Mode::REG, Mode::REG},                                                  0, 0x64},
    {Op::TCM,     {Mode::REG, Mode::IND_REG},                                              0, 0x65},
    {Op::TCM,     {Mode::REG, Mode::IMMEDIATE},                                            0, 0x66},
    {Op::TCM,     {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0x67},
    {Op::TCMX,    {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0x68},
    {Op::TCMX,    {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0x69},
    {Op::TM,      {Mode::WORK_REG, Mode::WORK_REG},                                        0, 0x72},
    {Op::TM,      {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0x73},
    {Op::TM,      {Mode::REG, Mode::REG},                                                  0, 0x74},
    {Op::TM,      {Mode::REG, Mode::IND_REG},                                              0, 0x75},
    {Op::TM,      {Mode::REG, Mode::IMMEDIATE},                                            0, 0x76},
    {Op::TM,      {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0x77},
    {Op::TMX,     {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0x78},
    {Op::TMX,     {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0x79},
    {Op::TRAP,    {Mode::IMMEDIATE},                                                       0, 0xF2},
    {Op::WDT,     {Mode::NONE},                                                            0, 0x5F},
    {Op::XOR,     {Mode::WORK_REG, Mode::WORK_REG},                                        0, 0xB2},
    {Op::XOR,     {Mode::WORK_REG, Mode::IND_WORK_REG},                                    0, 0xB3},
    {Op::XOR,     {Mode::REG, Mode::REG},                                                  0, 0xB4},
    {Op::XOR,     {Mode::REG, Mode::IND_REG},                                              0, 0xB5},
    {Op::XOR,     {Mode::REG, Mode::IMMEDIATE},                                            0, 0xB6},
    {Op::XOR,     {Mode::IND_REG, Mode::IMMEDIATE},                                        0, 0xB7},
    {Op::XORX,    {Mode::EXT_REG, Mode::EXT_REG},                                          0, 0xB8},
    {Op::XORX,    {Mode::EXT_REG, Mode::IMMEDIATE},                                        0, 0xB9},
};
// clang-format on

// BSET and BCLR are BIT 1 and BIT 0, BTJNZ and BTJZ are BTJ 1 and BTJ 0: notation only, for
// the assembler. A listing prints BIT p,b,r and BTJ p,b,r,DA, the rows' own mnemonics: every
// byte has one text that shows all its fields, and it assembles back to the same bytes.
// clang-format off
inline constexpr Alias EZ8_ALIASES[] = {
    // name    op        first operand (the polarity)
    {"BSET",   Op::BIT,  1},
    {"BCLR",   Op::BIT,  0},
    {"BTJNZ",  Op::BTJ,  1},
    {"BTJZ",   Op::BTJ,  0},
};

// The classic parts' control registers (P01M, P2M, ...) are not the eZ8's; these four are its
// CPU's, at the top of the register file. The monitor does not use them: its register
// commands are the simulator's, which runs the classic parts only.
inline constexpr ControlRegister EZ8_CONTROL_REGISTERS[] = {
    // name     address  uses
    {"FLAGS",   0xFFC,   ZILOG_SYNTAX | ZILOG_LISTING},
    {"RP",      0xFFD,   ZILOG_SYNTAX | ZILOG_LISTING},
    {"SPH",     0xFFE,   ZILOG_SYNTAX | ZILOG_LISTING},
    {"SPL",     0xFFF,   ZILOG_SYNTAX | ZILOG_LISTING},
};
// clang-format on

}  // namespace ez8_detail

using ez8_detail::EZ8_ALIASES;
using ez8_detail::EZ8_CONTROL_REGISTERS;
using ez8_detail::EZ8_FORMS;
using ez8_detail::EZ8_ROWS;

// The eZ8 over these tables; its conditions are the classic Z8's sixteen codes and names.
extern const CpuModel EZ8_MODEL;

}  // namespace isa
