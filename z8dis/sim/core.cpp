// The Z8 core: the step function over the opcode table, the operations and the stack.
#include "sim/core.hpp"

namespace z8dis {

namespace {

constexpr std::uint8_t USER_FLAGS = 0x03;  // F2, F1

}  // namespace

void Core::set_split_data_memory(bool on) {
    if (on == split_data_memory()) return;
    if (on) {
        split_data_.assign(Z8_MEMORY_SIZE, 0);
        data_ = split_data_.data();
    } else {
        split_data_.clear();
        split_data_.shrink_to_fit();
        data_ = program_;
    }
}

std::uint16_t Core::rd_pair(std::uint8_t a) {
    const std::uint8_t high = rd(a);
    return static_cast<std::uint16_t>(high << 8 | rd(static_cast<std::uint8_t>(a + 1)));
}

void Core::wr_pair(std::uint8_t a, std::uint16_t v) {
    wr(a, static_cast<std::uint8_t>(v >> 8));
    wr(static_cast<std::uint8_t>(a + 1), static_cast<std::uint8_t>(v));
}

void Core::write_program(std::uint16_t address, std::uint8_t v) {
    program_[address] = v;
    log_.note(Change::PROGRAM, address, v);
}

void Core::write_data(std::uint16_t address, std::uint8_t v) {
    data_[address] = v;
    log_.note(Change::DATA, address, v);
}

// ---- stack

void Core::set_sp_bytes(std::uint16_t sp, bool internal) {
    chip_.regs[REG_SPL] = static_cast<std::uint8_t>(sp);
    if (!internal) chip_.regs[REG_SPH] = static_cast<std::uint8_t>(sp >> 8);
    log_.note(Change::SP, 0, this->sp());
}

void Core::push(std::uint8_t v) {
    if (internal_stack()) {
        const auto spl = static_cast<std::uint8_t>(chip_.regs[REG_SPL] - 1);
        set_sp_bytes(spl, true);
        wr(spl, v);
    } else {
        const auto sp16 = static_cast<std::uint16_t>(sp() - 1);
        set_sp_bytes(sp16, false);
        write_data(sp16, v);
    }
}

std::uint8_t Core::pop() {
    if (internal_stack()) {
        const std::uint8_t spl = chip_.regs[REG_SPL];
        const std::uint8_t v = rd(spl);
        set_sp_bytes(static_cast<std::uint8_t>(spl + 1), true);
        return v;
    }
    const std::uint16_t sp16 = sp();
    const std::uint8_t v = data_[sp16];
    set_sp_bytes(static_cast<std::uint16_t>(sp16 + 1), false);
    return v;
}

// ---- operations

Core::Operands Core::r_r() {
    const std::uint8_t b = fetch();
    return {work(b >> 4), rd(work(b & 0x0F))};
}
Core::Operands Core::r_ir() {
    const std::uint8_t b = fetch();
    return {work(b >> 4), rd(rd(work(b & 0x0F)))};
}
Core::Operands Core::R_R() {
    const std::uint8_t src = fetch();
    const std::uint8_t dst = fetch();
    return {reg(dst), rd(reg(src))};
}
Core::Operands Core::R_IR() {
    const std::uint8_t src = fetch();
    const std::uint8_t dst = fetch();
    return {reg(dst), rd(rd(reg(src)))};
}
Core::Operands Core::R_IM() {
    const std::uint8_t dst = fetch();
    return {reg(dst), fetch()};
}
Core::Operands Core::IR_IM() {
    const std::uint8_t dst = fetch();
    return {rd(reg(dst)), fetch()};
}

std::uint8_t Core::add(std::uint8_t d, std::uint8_t s, unsigned carry) {
    const unsigned sum = d + s + carry;
    const auto r = static_cast<std::uint8_t>(sum);
    unsigned f = chip_.regs[REG_FLAGS] & USER_FLAGS;
    if (sum > 0xFF) f |= FLAG_C;
    if (r == 0) f |= FLAG_Z;
    if (r & 0x80) f |= FLAG_S;
    if (~(d ^ s) & (d ^ r) & 0x80) f |= FLAG_V;
    if ((d & 0x0F) + (s & 0x0F) + carry > 0x0F) f |= FLAG_H;
    set_flags(static_cast<std::uint8_t>(f));
    return r;
}

// SUB and SBC set D and give H; CP (compare) leaves D and H as they were.
std::uint8_t Core::sub(std::uint8_t d, std::uint8_t s, unsigned borrow, bool compare) {
    const int difference = d - s - static_cast<int>(borrow);
    const auto r = static_cast<std::uint8_t>(difference);
    unsigned f = chip_.regs[REG_FLAGS] & (compare ? USER_FLAGS | FLAG_D | FLAG_H : USER_FLAGS);
    if (difference < 0) f |= FLAG_C;
    if (r == 0) f |= FLAG_Z;
    if (r & 0x80) f |= FLAG_S;
    if ((d ^ s) & (d ^ r) & 0x80) f |= FLAG_V;
    if (!compare) {
        f |= FLAG_D;
        if ((d & 0x0F) < (s & 0x0F) + borrow) f |= FLAG_H;
    }
    set_flags(static_cast<std::uint8_t>(f));
    return r;
}

void Core::logic(std::uint8_t r) {
    unsigned f = chip_.regs[REG_FLAGS] & ~(FLAG_Z | FLAG_S | FLAG_V);
    if (r == 0) f |= FLAG_Z;
    if (r & 0x80) f |= FLAG_S;
    set_flags(static_cast<std::uint8_t>(f));
}

// Columns 2-7 of rows 0-7, A and B: the row is the operation. Flags are set before the result
// is stored, so a result written to FLAGS wins.
void Core::alu(unsigned row, Operands o) {
    const std::uint8_t d = rd(o.dst);
    const unsigned carry = (chip_.regs[REG_FLAGS] & FLAG_C) ? 1 : 0;
    switch (row) {
        case 0x0:  // add
            wr(o.dst, add(d, o.src, 0));
            break;
        case 0x1:  // adc
            wr(o.dst, add(d, o.src, carry));
            break;
        case 0x2:  // sub
            wr(o.dst, sub(d, o.src, 0, false));
            break;
        case 0x3:  // sbc
            wr(o.dst, sub(d, o.src, carry, false));
            break;
        case 0x4:  // or
            logic(d | o.src);
            wr(o.dst, d | o.src);
            break;
        case 0x5:  // and
            logic(d & o.src);
            wr(o.dst, d & o.src);
            break;
        case 0x6:  // tcm
            logic(static_cast<std::uint8_t>(~d & o.src));
            break;
        case 0x7:  // tm
            logic(d & o.src);
            break;
        case 0xA:  // cp
            sub(d, o.src, 0, true);
            break;
        case 0xB:  // xor
            logic(d ^ o.src);
            wr(o.dst, d ^ o.src);
            break;
        default:
            break;  // not an ALU row
    }
}

void Core::inc_dec(std::uint8_t a, int delta) {
    const auto r = static_cast<std::uint8_t>(rd(a) + delta);
    unsigned f = chip_.regs[REG_FLAGS] & ~(FLAG_Z | FLAG_S | FLAG_V);
    if (r == 0) f |= FLAG_Z;
    if (r & 0x80) f |= FLAG_S;
    if (r == (delta > 0 ? 0x80 : 0x7F)) f |= FLAG_V;
    set_flags(static_cast<std::uint8_t>(f));
    wr(a, r);
}

void Core::incw_decw(std::uint8_t a, int delta) {
    const auto r = static_cast<std::uint16_t>(rd_pair(a) + delta);
    unsigned f = chip_.regs[REG_FLAGS] & ~(FLAG_Z | FLAG_S | FLAG_V);
    if (r == 0) f |= FLAG_Z;
    if (r & 0x8000) f |= FLAG_S;
    if (r == (delta > 0 ? 0x8000 : 0x7FFF)) f |= FLAG_V;
    set_flags(static_cast<std::uint8_t>(f));
    wr_pair(a, r);
}

// One rule covers the manual's table and its undefined outside alike: 06 for the low digit,
// 60 for the high one, added after an addition (D = 0) and subtracted after a subtraction.
void Core::decimal_adjust(std::uint8_t a) {
    const std::uint8_t d = rd(a);
    const std::uint8_t f0 = chip_.regs[REG_FLAGS];
    unsigned correction = 0;
    if ((f0 & FLAG_H) || (d & 0x0F) > 9) correction |= 0x06;
    if ((f0 & FLAG_C) || d > 0x99) correction |= 0x60;
    const bool subtract = (f0 & FLAG_D) != 0;
    const unsigned wide = subtract ? d - correction : d + correction;
    const auto r = static_cast<std::uint8_t>(wide);
    const bool carry = subtract ? d < correction : wide > 0xFF;
    unsigned f = f0 & ~(FLAG_C | FLAG_Z | FLAG_S);
    if ((f0 & FLAG_C) || carry) f |= FLAG_C;
    if (r == 0) f |= FLAG_Z;
    if (r & 0x80) f |= FLAG_S;
    set_flags(static_cast<std::uint8_t>(f));
    wr(a, r);
}

// Rows of columns 0 and 1 that act on one register (a, already resolved).
void Core::unary(unsigned row, std::uint8_t a) {
    const std::uint8_t d = rd(a);
    const unsigned c_in = (chip_.regs[REG_FLAGS] & FLAG_C) ? 1 : 0;
    unsigned r = 0;
    unsigned c_out = 0;
    switch (row) {
        case 0x1:  // rlc
            r = d << 1 | c_in;
            c_out = d >> 7;
            break;
        case 0x9:  // rl
            r = d << 1 | d >> 7;
            c_out = d >> 7;
            break;
        case 0xC:  // rrc
            r = d >> 1 | c_in << 7;
            c_out = d & 1;
            break;
        case 0xD:  // sra
            r = d >> 1 | (d & 0x80);
            c_out = d & 1;
            break;
        case 0xE:  // rr
            r = d >> 1 | (d & 1) << 7;
            c_out = d & 1;
            break;
        case 0x6: {  // com
            const auto com = static_cast<std::uint8_t>(~d);
            logic(com);
            wr(a, com);
            return;
        }
        case 0xF: {  // swap: C and V as they were
            const auto swapped = static_cast<std::uint8_t>(d << 4 | d >> 4);
            unsigned f = chip_.regs[REG_FLAGS] & ~(FLAG_Z | FLAG_S);
            if (swapped == 0) f |= FLAG_Z;
            if (swapped & 0x80) f |= FLAG_S;
            set_flags(static_cast<std::uint8_t>(f));
            wr(a, swapped);
            return;
        }
        default:
            return;  // not a one-register row
    }
    // The rotates and SRA: V is set when the sign changed (never for SRA).
    const auto result = static_cast<std::uint8_t>(r);
    unsigned f = chip_.regs[REG_FLAGS] & ~(FLAG_C | FLAG_Z | FLAG_S | FLAG_V);
    if (c_out) f |= FLAG_C;
    if (result == 0) f |= FLAG_Z;
    if (result & 0x80) f |= FLAG_S;
    if ((d ^ result) & 0x80) f |= FLAG_V;
    set_flags(static_cast<std::uint8_t>(f));
    wr(a, result);
}

// LDC, LDCI, LDE, LDEI: the register r in the high nibble, the pair rr in the low one.
void Core::ldc_lde(std::uint8_t* memory, bool to_memory, bool increment, bool program) {
    const std::uint8_t b = fetch();
    const std::uint8_t r = work(b >> 4);
    const std::uint8_t rr = work(b & 0x0F);
    const std::uint16_t address = rd_pair(rr);
    if (to_memory) {
        const std::uint8_t v = increment ? rd(rd(r)) : rd(r);
        if (program)
            write_program(address, v);
        else
            write_data(address, v);
    } else {
        wr(increment ? rd(r) : r, memory[address]);
    }
    if (increment) {
        wr(r, static_cast<std::uint8_t>(rd(r) + 1));
        wr_pair(rr, static_cast<std::uint16_t>(rd_pair(rr) + 1));
    }
}

// A jump to itself with interrupts off can never end: a test program's usual last word.
void Core::jump(std::uint16_t target) {
    if (target == instruction_address_ && stop_at_self_jump_ &&
        !(chip_.regs[REG_IMR] & IMR_ENABLE)) {
        clock_.request_stop(StopReason::SELF_JUMP);
    }
    pc_ = target;
}

void Core::check_return() {
    if (return_pc_ == pc_ && sp() == return_sp_) {
        clock_.request_stop(StopReason::RETURNED);
    }
}

// The condition nibble: 8-F are the negations of 0-7 (F never, T always).
bool Core::condition(unsigned code) const {
    const std::uint8_t f = chip_.regs[REG_FLAGS];
    const bool c = f & FLAG_C, z = f & FLAG_Z, s = f & FLAG_S, v = f & FLAG_V;
    // f, lt, le, ule, ov, mi, z, c
    const bool holds[8] = {false, s != v, z || s != v, c || z, v, s, z, c};
    return (code & 8) ? !holds[code & 7] : holds[code & 7];
}

unsigned Core::djnz(unsigned n) {
    const auto displacement = static_cast<std::int8_t>(fetch());
    const std::uint8_t a = work(n);
    const auto count = static_cast<std::uint8_t>(rd(a) - 1);
    wr(a, count);
    if (count == 0) return 10;
    pc_ = static_cast<std::uint16_t>(pc_ + displacement);
    return 12;
}

unsigned Core::jr(bool taken) {
    const auto displacement = static_cast<std::int8_t>(fetch());
    if (!taken) return 10;
    jump(static_cast<std::uint16_t>(pc_ + displacement));
    return 12;
}

unsigned Core::jp(bool taken) {
    const std::uint8_t high = fetch();
    const auto target = static_cast<std::uint16_t>(high << 8 | fetch());
    if (!taken) return 10;
    jump(target);
    return 12;
}

// One instruction at PC, as the table lists it; returns its cycles, 0 for an unassigned
// opcode (PC stays on it).
unsigned Core::execute() {
    instruction_address_ = pc_;
    const std::uint8_t op = fetch();
    const unsigned row = op >> 4;
    switch (op) {
        // clang-format off
        // Columns 8 to E: the register or condition is the high nibble of the opcode.
        case 0x08: case 0x18: case 0x28: case 0x38: case 0x48: case 0x58: case 0x68: case 0x78:
        case 0x88: case 0x98: case 0xA8: case 0xB8: case 0xC8: case 0xD8: case 0xE8: case 0xF8:
            wr(work(row), rd(reg(fetch())));                  return 6;   // ld r,R
        case 0x09: case 0x19: case 0x29: case 0x39: case 0x49: case 0x59: case 0x69: case 0x79:
        case 0x89: case 0x99: case 0xA9: case 0xB9: case 0xC9: case 0xD9: case 0xE9: case 0xF9:
            wr(reg(fetch()), rd(work(row)));                  return 6;   // ld R,r
        case 0x0A: case 0x1A: case 0x2A: case 0x3A: case 0x4A: case 0x5A: case 0x6A: case 0x7A:
        case 0x8A: case 0x9A: case 0xAA: case 0xBA: case 0xCA: case 0xDA: case 0xEA: case 0xFA:
            return djnz(row);                                             // djnz r,RA 12/10
        case 0x0B: case 0x1B: case 0x2B: case 0x3B: case 0x4B: case 0x5B: case 0x6B: case 0x7B:
        case 0x8B: case 0x9B: case 0xAB: case 0xBB: case 0xCB: case 0xDB: case 0xEB: case 0xFB:
            return jr(condition(row));                                    // jr cc,RA 12/10
        case 0x0C: case 0x1C: case 0x2C: case 0x3C: case 0x4C: case 0x5C: case 0x6C: case 0x7C:
        case 0x8C: case 0x9C: case 0xAC: case 0xBC: case 0xCC: case 0xDC: case 0xEC: case 0xFC:
            wr(work(row), fetch());                           return 6;   // ld r,#IM
        case 0x0D: case 0x1D: case 0x2D: case 0x3D: case 0x4D: case 0x5D: case 0x6D: case 0x7D:
        case 0x8D: case 0x9D: case 0xAD: case 0xBD: case 0xCD: case 0xDD: case 0xED: case 0xFD:
            return jp(condition(row));                                    // jp cc,DA 12/10
        case 0x0E: case 0x1E: case 0x2E: case 0x3E: case 0x4E: case 0x5E: case 0x6E: case 0x7E:
        case 0x8E: case 0x9E: case 0xAE: case 0xBE: case 0xCE: case 0xDE: case 0xEE: case 0xFE:
            inc_dec(work(row), +1);                           return 6;   // inc r

        // Columns 2 to 7 of the arithmetic and logic rows: the row is the operation.
        case 0x02: case 0x12: case 0x22: case 0x32: case 0x42: case 0x52: case 0x62: case 0x72:
        case 0xA2: case 0xB2:  alu(row, r_r());               return 6;   // op r,r
        case 0x03: case 0x13: case 0x23: case 0x33: case 0x43: case 0x53: case 0x63: case 0x73:
        case 0xA3: case 0xB3:  alu(row, r_ir());              return 6;   // op r,@r
        case 0x04: case 0x14: case 0x24: case 0x34: case 0x44: case 0x54: case 0x64: case 0x74:
        case 0xA4: case 0xB4:  alu(row, R_R());               return 10;  // op R,R
        case 0x05: case 0x15: case 0x25: case 0x35: case 0x45: case 0x55: case 0x65: case 0x75:
        case 0xA5: case 0xB5:  alu(row, R_IR());              return 10;  // op R,@R
        case 0x06: case 0x16: case 0x26: case 0x36: case 0x46: case 0x56: case 0x66: case 0x76:
        case 0xA6: case 0xB6:  alu(row, R_IM());              return 10;  // op R,#IM
        case 0x07: case 0x17: case 0x27: case 0x37: case 0x47: case 0x57: case 0x67: case 0x77:
        case 0xA7: case 0xB7:  alu(row, IR_IM());             return 10;  // op @R,#IM

        // Columns 0 and 1: one operand, R or @R.
        case 0x00: inc_dec(reg(fetch()), -1);                 return 6;   // dec R
        case 0x01: inc_dec(rd(reg(fetch())), -1);             return 6;   // dec @R
        case 0x10: unary(row, reg(fetch()));                  return 6;   // rlc R
        case 0x11: unary(row, rd(reg(fetch())));              return 6;   // rlc @R
        case 0x20: inc_dec(reg(fetch()), +1);                 return 6;   // inc R
        case 0x21: inc_dec(rd(reg(fetch())), +1);             return 6;   // inc @R
        case 0x30: jump(rd_pair(reg(fetch())));               return 8;   // jp @RR
        case 0x31: wr(REG_RP, fetch());                       return 6;   // srp #IM
        case 0x40: decimal_adjust(reg(fetch()));              return 8;   // da R
        case 0x41: decimal_adjust(rd(reg(fetch())));          return 8;   // da @R
        case 0x50: { const std::uint8_t a = reg(fetch());  wr(a, pop());   return 10; }  // pop R
        case 0x51: { const std::uint8_t a = rd(reg(fetch())); wr(a, pop()); return 10; } // pop @R
        case 0x60: unary(row, reg(fetch()));                  return 6;   // com R
        case 0x61: unary(row, rd(reg(fetch())));              return 6;   // com @R
        case 0x70: push(rd(reg(fetch())));   return internal_stack() ? 10 : 12;  // push R
        case 0x71: push(rd(rd(reg(fetch()))));                return 10;  // push @R
        case 0x80: incw_decw(reg(fetch()), -1);               return 10;  // decw RR
        case 0x81: incw_decw(rd(reg(fetch())), -1);           return 10;  // decw @R
        case 0x90: unary(row, reg(fetch()));                  return 6;   // rl R
        case 0x91: unary(row, rd(reg(fetch())));              return 6;   // rl @R
        case 0xA0: incw_decw(reg(fetch()), +1);               return 10;  // incw RR
        case 0xA1: incw_decw(rd(reg(fetch())), +1);           return 10;  // incw @R
        case 0xB0: wr(reg(fetch()), 0);                       return 6;   // clr R
        case 0xB1: wr(rd(reg(fetch())), 0);                   return 6;   // clr @R
        case 0xC0: unary(row, reg(fetch()));                  return 6;   // rrc R
        case 0xC1: unary(row, rd(reg(fetch())));              return 6;   // rrc @R
        case 0xD0: unary(row, reg(fetch()));                  return 6;   // sra R
        case 0xD1: unary(row, rd(reg(fetch())));              return 6;   // sra @R
        case 0xE0: unary(row, reg(fetch()));                  return 6;   // rr R
        case 0xE1: unary(row, rd(reg(fetch())));              return 6;   // rr @R
        case 0xF0: unary(row, reg(fetch()));                  return 6;   // swap R
        case 0xF1: unary(row, rd(reg(fetch())));              return 6;   // swap @R

        // Loads between memory and the register file.
        case 0x82: ldc_lde(data_, false, false, false);       return 12;  // lde r,@rr
        case 0x83: ldc_lde(data_, false, true, false);        return 18;  // ldei @r,@rr
        case 0x92: ldc_lde(data_, true, false, false);        return 12;  // lde @rr,r
        case 0x93: ldc_lde(data_, true, true, false);         return 18;  // ldei @rr,@r
        case 0xC2: ldc_lde(program_, false, false, true);     return 12;  // ldc r,@rr
        case 0xC3: ldc_lde(program_, false, true, true);      return 18;  // ldci @r,@rr
        case 0xD2: ldc_lde(program_, true, false, true);      return 12;  // ldc @rr,r
        case 0xD3: ldc_lde(program_, true, true, true);       return 18;  // ldci @rr,@r

        // Loads within the register file.
        case 0xC7: { const std::uint8_t b = fetch();                      // ld r,X(r)
                     const auto a = static_cast<std::uint8_t>(reg(fetch()) + rd(work(b & 0x0F)));
                     wr(work(b >> 4), rd(a));                 return 10; }
        case 0xD7: { const std::uint8_t b = fetch();                      // ld X(r),r
                     const auto a = static_cast<std::uint8_t>(reg(fetch()) + rd(work(b & 0x0F)));
                     wr(a, rd(work(b >> 4)));                 return 10; }
        case 0xE3: { const std::uint8_t b = fetch();                      // ld r,@r
                     wr(work(b >> 4), rd(rd(work(b & 0x0F)))); return 6; }
        case 0xF3: { const std::uint8_t b = fetch();                      // ld @r,r
                     wr(rd(work(b >> 4)), rd(work(b & 0x0F))); return 6; }
        case 0xE4: { const Operands o = R_R();   wr(o.dst, o.src);   return 10; }  // ld R,R
        case 0xE5: { const Operands o = R_IR();  wr(o.dst, o.src);   return 10; }  // ld R,@R
        case 0xE6: { const Operands o = R_IM();  wr(o.dst, o.src);   return 10; }  // ld R,#IM
        case 0xE7: { const Operands o = IR_IM(); wr(o.dst, o.src);   return 10; }  // ld @R,#IM
        case 0xF5: { const std::uint8_t src = fetch();                    // ld @R,R
                     const std::uint8_t dst = fetch();
                     wr(rd(reg(dst)), rd(reg(src)));          return 10; }

        // Calls and returns.
        case 0xD4: { const std::uint16_t target = rd_pair(reg(fetch()));  // call @RR
                     push(static_cast<std::uint8_t>(pc_)); push(static_cast<std::uint8_t>(pc_ >> 8));
                     pc_ = target;                            return 20; }
        case 0xD6: { const std::uint8_t high = fetch();                   // call DA
                     const auto target = static_cast<std::uint16_t>(high << 8 | fetch());
                     push(static_cast<std::uint8_t>(pc_)); push(static_cast<std::uint8_t>(pc_ >> 8));
                     pc_ = target;                            return 20; }
        case 0xAF: { const std::uint8_t high = pop();                     // ret
                     pc_ = static_cast<std::uint16_t>(high << 8 | pop());
                     check_return();                          return 14; }
        case 0xBF: { set_flags(pop());                                    // iret
                     const std::uint8_t high = pop();
                     pc_ = static_cast<std::uint16_t>(high << 8 | pop());
                     wr(REG_IMR, chip_.regs[REG_IMR] | IMR_ENABLE);
                     check_return();                          return 16; }

        // Column F.
        case 0x8F: wr(REG_IMR, chip_.regs[REG_IMR] & ~IMR_ENABLE); return 6;   // di
        case 0x9F: chip_.unfreeze_requests();                                   // ei
                   wr(REG_IMR, chip_.regs[REG_IMR] | IMR_ENABLE);  return 6;
        case 0xCF: set_flags(chip_.regs[REG_FLAGS] & ~FLAG_C);     return 6;   // rcf
        case 0xDF: set_flags(chip_.regs[REG_FLAGS] | FLAG_C);      return 6;   // scf
        case 0xEF: set_flags(chip_.regs[REG_FLAGS] ^ FLAG_C);      return 6;   // ccf
        case 0xFF:                                            return 6;   // nop
        case 0x4F: case 0x5F:                                             // wdh, wdt (CMOS)
            if (!chip_.cmos()) break;
            return 6;
        case 0x6F: case 0x7F:                                             // stop, halt (CMOS)
            if (!chip_.cmos()) break;
            (op == 0x7F ? halted_ : stopped_) = true;
            clock_.request_stop(op == 0x7F ? StopReason::HALT : StopReason::STOP);
            return 6;
        // clang-format on
        default:
            break;
    }
    pc_ = instruction_address_;
    clock_.request_stop(StopReason::UNASSIGNED);
    return 0;
}

// ---- interrupts

void Core::enter_interrupt(unsigned n) {
    push(static_cast<std::uint8_t>(pc_));
    push(static_cast<std::uint8_t>(pc_ >> 8));
    push(chip_.regs[REG_FLAGS]);
    pc_ = static_cast<std::uint16_t>(program_[2 * n] << 8 | program_[2 * n + 1]);
    clock_.cycles += 24;
    halted_ = false;
    log_.note(Change::INTERRUPT, static_cast<std::uint16_t>(n), pc_);
}

}  // namespace z8dis
