// The Z8 simulator: the step function over the opcode table, the register file's control
// registers, timers, serial port, interrupts and the run loop.
#include "sim/cpu.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace z8dis {

namespace {

struct ControlRegisterName {
    const char* name;
    std::uint8_t address;
};

// clang-format off
constexpr ControlRegisterName CONTROL_REGISTERS[] = {
    {"sio",   REG_SIO},  {"tmr",   REG_TMR},  {"t1",    REG_T1},   {"pre1",  REG_PRE1},
    {"t0",    REG_T0},   {"pre0",  REG_PRE0}, {"p2m",   REG_P2M},  {"p3m",   REG_P3M},
    {"p01m",  REG_P01M}, {"ipr",   REG_IPR},  {"irq",   REG_IRQ},  {"imr",   REG_IMR},
    {"flags", REG_FLAGS}, {"rp",   REG_RP},   {"sph",   REG_SPH},  {"spl",   REG_SPL},
    {"p0",    0x00},     {"p1",    0x01},     {"p2",    0x02},     {"p3",    0x03},
};

// Interrupt priority: IPR bits 4, 3 and 0 pick the order of the groups; the reserved 000 and
// 111 act as 001 and 110.
enum { GROUP_A, GROUP_B, GROUP_C };
constexpr std::uint8_t GROUP_ORDER[8][3] = {
    {GROUP_C, GROUP_A, GROUP_B},  // 000
    {GROUP_C, GROUP_A, GROUP_B},  // 001
    {GROUP_A, GROUP_B, GROUP_C},  // 010
    {GROUP_A, GROUP_C, GROUP_B},  // 011
    {GROUP_B, GROUP_C, GROUP_A},  // 100
    {GROUP_C, GROUP_B, GROUP_A},  // 101
    {GROUP_B, GROUP_A, GROUP_C},  // 110
    {GROUP_B, GROUP_A, GROUP_C},  // 111
};
// clang-format on

constexpr std::uint64_t NEVER = UINT64_MAX;
// Instructions between two looks at the external stop flag.
constexpr std::uint64_t STOP_FLAG_INTERVAL = 1u << 16;

constexpr std::uint8_t SERIAL_ON = 0x40;  // P3M
constexpr std::uint8_t PARITY_ON = 0x80;  // P3M
constexpr std::uint8_t IMR_ENABLE = 0x80;
constexpr std::uint8_t USER_FLAGS = 0x03;  // F2, F1

std::uint8_t lower(char c) {
    return static_cast<std::uint8_t>(std::tolower(static_cast<unsigned char>(c)));
}

}  // namespace

int control_register_address(std::string_view name) {
    for (const ControlRegisterName& entry : CONTROL_REGISTERS) {
        const std::string_view candidate = entry.name;
        if (candidate.size() == name.size() &&
            std::equal(name.begin(), name.end(), candidate.begin(),
                       [](char a, char b) { return lower(a) == lower(b); }))
            return entry.address;
    }
    return -1;
}

Cpu::Cpu(std::uint8_t* program_memory) : program_(program_memory), data_(program_memory) {
    reset();
}

void Cpu::reset() {
    for (unsigned a = 0xF0; a <= 0xFF; ++a) regs_[a] = 0;
    regs_[REG_P01M] = 0x4D;
    regs_[REG_P2M] = 0xFF;
    pc_ = 0x000C;
    cycles_ = 0;
    steps_ = 0;
    irq_frozen_ = true;
    halted_ = false;
    stopped_ = false;
    t0_ = Timer{};
    t1_ = Timer{};
    t0_reload_ = 0;
    t1_reload_ = 0;
    tx_end_counts_left_ = 0;
    last_serial_activity_ = 0;
    rx_unread_ = false;
    rx_line_end_ = false;
    rx_due_ = std::uint64_t{line_delay_ms_} * cycles_per_ms();
    stop_pending_ = false;
    attention_ = 0;
}

void Cpu::set_split_data_memory(bool on) {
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

std::uint16_t Cpu::sp() const {
    return static_cast<std::uint16_t>(regs_[REG_SPH] << 8 | regs_[REG_SPL]);
}

void Cpu::set_sp(std::uint16_t sp) {
    regs_[REG_SPH] = static_cast<std::uint8_t>(sp >> 8);
    regs_[REG_SPL] = static_cast<std::uint8_t>(sp);
}

std::uint8_t Cpu::read_register(std::uint8_t address) {
    catch_up();
    return address < 0x80 ? regs_[address] : rd_high(address, false);
}

void Cpu::write_register(std::uint8_t address, std::uint8_t value) {
    if (address < 0x80)
        regs_[address] = value;
    else
        wr_high(address, value, false);
    attention_ = 0;
}

void Cpu::raise_irq(unsigned n) {
    request(n);
    attention_ = 0;
}

void Cpu::request(unsigned n) {
    if (irq_frozen_ || n > 5) return;
    regs_[REG_IRQ] = static_cast<std::uint8_t>(regs_[REG_IRQ] | 1u << n);
    if (changes_) note(Change::REGISTER, REG_IRQ, regs_[REG_IRQ]);
}

void Cpu::queue_serial_input(std::string_view bytes) {
    rx_queue_.insert(rx_queue_.end(), bytes.begin(), bytes.end());
    attention_ = 0;
}

void Cpu::restart_input_pacing() {
    if (!rx_unread_) rx_due_ = cycles_ + std::uint64_t{line_delay_ms_} * cycles_per_ms();
    attention_ = 0;
}

void Cpu::set_breakpoint(std::uint16_t address) {
    if (!breakpoint_at_[address]) ++breakpoint_count_;
    breakpoint_at_[address] = true;
}

void Cpu::clear_breakpoint(std::uint16_t address) {
    if (breakpoint_at_[address]) --breakpoint_count_;
    breakpoint_at_[address] = false;
}

void Cpu::clear_breakpoints() {
    breakpoint_at_.reset();
    breakpoint_count_ = 0;
}

std::vector<std::uint16_t> Cpu::breakpoints() const {
    std::vector<std::uint16_t> list;
    for (std::size_t a = 0; a < Z8_MEMORY_SIZE && list.size() < breakpoint_count_; ++a)
        if (breakpoint_at_[a]) list.push_back(static_cast<std::uint16_t>(a));
    return list;
}

// Within one instruction a register written twice is one change; a taken interrupt's changes
// end with its INTERRUPT entry, so they never merge with the instruction's after it.
void Cpu::note(Change::Kind kind, std::uint16_t address, std::uint16_t value) {
    if (kind != Change::INTERRUPT) {
        for (auto it = changes_->rbegin(); it != changes_->rend(); ++it) {
            if (it->kind == Change::INTERRUPT) break;
            if (it->kind == kind && it->address == address) {
                it->value = value;
                return;
            }
        }
    }
    changes_->push_back(Change{kind, address, value});
}

// ---- register file

std::uint8_t Cpu::rd_high(std::uint8_t a, bool program) {
    if (a < 0xF0) return extended_registers_ ? regs_[a] : 0xFF;
    switch (a) {
        case REG_SIO:
            if (program && rx_unread_) {
                // The program took the byte: the next arrives a character time later, or a
                // line delay after a line end, as an upload to a slow interpreter is paced.
                rx_unread_ = false;
                rx_due_ = cycles_ + (rx_line_end_ ? std::uint64_t{line_delay_ms_} * cycles_per_ms()
                                                  : character_cycles());
                attention_ = 0;
            }
            return regs_[a];
        case REG_T0:
            catch_up();
            return static_cast<std::uint8_t>(t0_.count);
        case REG_T1:
            catch_up();
            return static_cast<std::uint8_t>(t1_.count);
        default:
            return regs_[a];
    }
}

void Cpu::wr_high(std::uint8_t a, std::uint8_t v, bool program) {
    if (a < 0xF0) {
        if (!extended_registers_) return;
        regs_[a] = v;
        if (changes_) note(Change::REGISTER, a, v);
        return;
    }
    switch (a) {
        case REG_SIO:
            if (program && (regs_[REG_P3M] & SERIAL_ON)) {
                catch_up();
                if (serial_out_) serial_out_(v);
                tx_end_counts_left_ = 16u * ((regs_[REG_P3M] & PARITY_ON) ? 11 : 10);
                last_serial_activity_ = cycles_;
                attention_ = 0;
            } else {
                regs_[a] = v;
            }
            break;
        case REG_TMR:
            catch_up();
            regs_[a] = v;
            if (v & 0x01) load_timer(t0_, 0);
            if (v & 0x04) load_timer(t1_, 1);
            t0_.running = (v & 0x02) && t0_.count != 0;
            t1_.running = (v & 0x08) && t1_.count != 0;
            attention_ = 0;
            break;
        case REG_T0:
        case REG_T1:
            catch_up();
            (a == REG_T0 ? t0_reload_ : t1_reload_) = v;
            regs_[a] = v;
            attention_ = 0;
            break;
        case REG_PRE0:
        case REG_PRE1:
        case REG_P3M:
            catch_up();
            regs_[a] = v;
            attention_ = 0;
            break;
        case REG_IRQ:
            if (program && irq_frozen_) return;
            regs_[a] = v;
            attention_ = 0;
            break;
        case REG_IMR:
            regs_[a] = v;
            attention_ = 0;
            break;
        case REG_FLAGS:
            set_flags(v);
            return;
        case REG_SPH:
        case REG_SPL:
            regs_[a] = v;
            if (changes_) note(Change::SP, 0, sp());
            return;
        default:
            regs_[a] = v;
            break;
    }
    if (changes_) note(Change::REGISTER, a, v);
}

std::uint16_t Cpu::rd_pair(std::uint8_t a) {
    const std::uint8_t high = rd(a);
    return static_cast<std::uint16_t>(high << 8 | rd(static_cast<std::uint8_t>(a + 1)));
}

void Cpu::wr_pair(std::uint8_t a, std::uint16_t v) {
    wr(a, static_cast<std::uint8_t>(v >> 8));
    wr(static_cast<std::uint8_t>(a + 1), static_cast<std::uint8_t>(v));
}

void Cpu::write_program(std::uint16_t address, std::uint8_t v) {
    program_[address] = v;
    if (changes_) note(Change::PROGRAM, address, v);
}

void Cpu::write_data(std::uint16_t address, std::uint8_t v) {
    data_[address] = v;
    if (changes_) note(Change::DATA, address, v);
}

// ---- stack

void Cpu::set_sp_bytes(std::uint16_t sp, bool internal) {
    regs_[REG_SPL] = static_cast<std::uint8_t>(sp);
    if (!internal) regs_[REG_SPH] = static_cast<std::uint8_t>(sp >> 8);
    if (changes_) note(Change::SP, 0, this->sp());
}

void Cpu::push(std::uint8_t v) {
    if (internal_stack()) {
        const auto spl = static_cast<std::uint8_t>(regs_[REG_SPL] - 1);
        set_sp_bytes(spl, true);
        wr(spl, v);
    } else {
        const auto sp16 = static_cast<std::uint16_t>(sp() - 1);
        set_sp_bytes(sp16, false);
        write_data(sp16, v);
    }
}

std::uint8_t Cpu::pop() {
    if (internal_stack()) {
        const std::uint8_t spl = regs_[REG_SPL];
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

Cpu::Operands Cpu::r_r() {
    const std::uint8_t b = fetch();
    return {work(b >> 4), rd(work(b & 0x0F))};
}
Cpu::Operands Cpu::r_ir() {
    const std::uint8_t b = fetch();
    return {work(b >> 4), rd(rd(work(b & 0x0F)))};
}
Cpu::Operands Cpu::R_R() {
    const std::uint8_t src = fetch();
    const std::uint8_t dst = fetch();
    return {reg(dst), rd(reg(src))};
}
Cpu::Operands Cpu::R_IR() {
    const std::uint8_t src = fetch();
    const std::uint8_t dst = fetch();
    return {reg(dst), rd(rd(reg(src)))};
}
Cpu::Operands Cpu::R_IM() {
    const std::uint8_t dst = fetch();
    return {reg(dst), fetch()};
}
Cpu::Operands Cpu::IR_IM() {
    const std::uint8_t dst = fetch();
    return {rd(reg(dst)), fetch()};
}

std::uint8_t Cpu::add(std::uint8_t d, std::uint8_t s, unsigned carry) {
    const unsigned sum = d + s + carry;
    const auto r = static_cast<std::uint8_t>(sum);
    unsigned f = regs_[REG_FLAGS] & USER_FLAGS;
    if (sum > 0xFF) f |= FLAG_C;
    if (r == 0) f |= FLAG_Z;
    if (r & 0x80) f |= FLAG_S;
    if (~(d ^ s) & (d ^ r) & 0x80) f |= FLAG_V;
    if ((d & 0x0F) + (s & 0x0F) + carry > 0x0F) f |= FLAG_H;
    set_flags(static_cast<std::uint8_t>(f));
    return r;
}

// SUB and SBC set D and give H; CP (compare) leaves D and H as they were.
std::uint8_t Cpu::sub(std::uint8_t d, std::uint8_t s, unsigned borrow, bool compare) {
    const int difference = d - s - static_cast<int>(borrow);
    const auto r = static_cast<std::uint8_t>(difference);
    unsigned f = regs_[REG_FLAGS] & (compare ? USER_FLAGS | FLAG_D | FLAG_H : USER_FLAGS);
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

void Cpu::logic(std::uint8_t r) {
    unsigned f = regs_[REG_FLAGS] & ~(FLAG_Z | FLAG_S | FLAG_V);
    if (r == 0) f |= FLAG_Z;
    if (r & 0x80) f |= FLAG_S;
    set_flags(static_cast<std::uint8_t>(f));
}

// Columns 2-7 of rows 0-7, A and B: the row is the operation. Flags are set before the result
// is stored, so a result written to FLAGS wins.
void Cpu::alu(unsigned row, Operands o) {
    const std::uint8_t d = rd(o.dst);
    const unsigned carry = (regs_[REG_FLAGS] & FLAG_C) ? 1 : 0;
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

void Cpu::inc_dec(std::uint8_t a, int delta) {
    const auto r = static_cast<std::uint8_t>(rd(a) + delta);
    unsigned f = regs_[REG_FLAGS] & ~(FLAG_Z | FLAG_S | FLAG_V);
    if (r == 0) f |= FLAG_Z;
    if (r & 0x80) f |= FLAG_S;
    if (r == (delta > 0 ? 0x80 : 0x7F)) f |= FLAG_V;
    set_flags(static_cast<std::uint8_t>(f));
    wr(a, r);
}

void Cpu::incw_decw(std::uint8_t a, int delta) {
    const auto r = static_cast<std::uint16_t>(rd_pair(a) + delta);
    unsigned f = regs_[REG_FLAGS] & ~(FLAG_Z | FLAG_S | FLAG_V);
    if (r == 0) f |= FLAG_Z;
    if (r & 0x8000) f |= FLAG_S;
    if (r == (delta > 0 ? 0x8000 : 0x7FFF)) f |= FLAG_V;
    set_flags(static_cast<std::uint8_t>(f));
    wr_pair(a, r);
}

// One rule covers the manual's table and its undefined outside alike: 06 for the low digit,
// 60 for the high one, added after an addition (D = 0) and subtracted after a subtraction.
void Cpu::decimal_adjust(std::uint8_t a) {
    const std::uint8_t d = rd(a);
    const std::uint8_t f0 = regs_[REG_FLAGS];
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
void Cpu::unary(unsigned row, std::uint8_t a) {
    const std::uint8_t d = rd(a);
    const unsigned c_in = (regs_[REG_FLAGS] & FLAG_C) ? 1 : 0;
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
            unsigned f = regs_[REG_FLAGS] & ~(FLAG_Z | FLAG_S);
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
    unsigned f = regs_[REG_FLAGS] & ~(FLAG_C | FLAG_Z | FLAG_S | FLAG_V);
    if (c_out) f |= FLAG_C;
    if (result == 0) f |= FLAG_Z;
    if (result & 0x80) f |= FLAG_S;
    if ((d ^ result) & 0x80) f |= FLAG_V;
    set_flags(static_cast<std::uint8_t>(f));
    wr(a, result);
}

// LDC, LDCI, LDE, LDEI: the register r in the high nibble, the pair rr in the low one.
void Cpu::ldc_lde(std::uint8_t* memory, bool to_memory, bool increment, bool program) {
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
void Cpu::jump(std::uint16_t target) {
    if (target == instruction_address_ && stop_at_self_jump_ && !(regs_[REG_IMR] & IMR_ENABLE)) {
        pending_stop_ = StopReason::SELF_JUMP;
        stop_pending_ = true;
        attention_ = 0;
    }
    pc_ = target;
}

void Cpu::check_return() {
    if (return_pc_ == pc_ && sp() == return_sp_) {
        pending_stop_ = StopReason::RETURNED;
        stop_pending_ = true;
        attention_ = 0;
    }
}

// The condition nibble: 8-F are the negations of 0-7 (F never, T always).
bool Cpu::condition(unsigned code) const {
    const std::uint8_t f = regs_[REG_FLAGS];
    const bool c = f & FLAG_C, z = f & FLAG_Z, s = f & FLAG_S, v = f & FLAG_V;
    // f, lt, le, ule, ov, mi, z, c
    const bool holds[8] = {false, s != v, z || s != v, c || z, v, s, z, c};
    return (code & 8) ? !holds[code & 7] : holds[code & 7];
}

unsigned Cpu::djnz(unsigned n) {
    const auto displacement = static_cast<std::int8_t>(fetch());
    const std::uint8_t a = work(n);
    const auto count = static_cast<std::uint8_t>(rd(a) - 1);
    wr(a, count);
    if (count == 0) return 10;
    pc_ = static_cast<std::uint16_t>(pc_ + displacement);
    return 12;
}

unsigned Cpu::jr(bool taken) {
    const auto displacement = static_cast<std::int8_t>(fetch());
    if (!taken) return 10;
    jump(static_cast<std::uint16_t>(pc_ + displacement));
    return 12;
}

unsigned Cpu::jp(bool taken) {
    const std::uint8_t high = fetch();
    const auto target = static_cast<std::uint16_t>(high << 8 | fetch());
    if (!taken) return 10;
    jump(target);
    return 12;
}

// One instruction at PC, as the table lists it; returns its cycles, 0 for an unassigned
// opcode (PC stays on it).
unsigned Cpu::execute() {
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
                     wr(REG_IMR, regs_[REG_IMR] | IMR_ENABLE);
                     check_return();                          return 16; }

        // Column F.
        case 0x8F: wr(REG_IMR, regs_[REG_IMR] & ~IMR_ENABLE); return 6;   // di
        case 0x9F: irq_frozen_ = false;                                   // ei
                   wr(REG_IMR, regs_[REG_IMR] | IMR_ENABLE);  return 6;
        case 0xCF: set_flags(regs_[REG_FLAGS] & ~FLAG_C);     return 6;   // rcf
        case 0xDF: set_flags(regs_[REG_FLAGS] | FLAG_C);      return 6;   // scf
        case 0xEF: set_flags(regs_[REG_FLAGS] ^ FLAG_C);      return 6;   // ccf
        case 0xFF:                                            return 6;   // nop
        case 0x4F: case 0x5F:                                             // wdh, wdt (CMOS)
            if (!cmos_) break;
            return 6;
        case 0x6F: case 0x7F:                                             // stop, halt (CMOS)
            if (!cmos_) break;
            (op == 0x7F ? halted_ : stopped_) = true;
            pending_stop_ = op == 0x7F ? StopReason::HALT : StopReason::STOP;
            stop_pending_ = true;
            attention_ = 0;
            return 6;
        // clang-format on
        default:
            break;
    }
    pc_ = instruction_address_;
    pending_stop_ = StopReason::UNASSIGNED;
    stop_pending_ = true;
    attention_ = 0;
    return 0;
}

// ---- timers and serial port

namespace {

std::uint32_t prescaler_divisor(std::uint8_t pre) {
    const std::uint32_t n = pre >> 2;
    return n == 0 ? 64 : n;
}

}  // namespace

std::uint64_t Cpu::character_cycles() const {
    const std::uint64_t bits = (regs_[REG_P3M] & PARITY_ON) ? 11 : 10;
    const std::uint64_t counts = t0_reload_ == 0 ? 256 : t0_reload_;
    return bits * 16 * counts * prescaler_divisor(regs_[REG_PRE0]) * 4;
}

void Cpu::load_timer(Timer& timer, int which) {
    const std::uint8_t reload = which == 0 ? t0_reload_ : t1_reload_;
    timer.count = reload == 0 ? 256 : reload;
    timer.prescale = prescaler_divisor(regs_[which == 0 ? REG_PRE0 : REG_PRE1]);
    timer.synced_tick = cycles_ / 4;
}

// T1 counts only on the internal clock (PRE1 bit 1); its external input is not driven.
bool Cpu::counting(const Timer& timer, int which) const {
    return timer.running && (which == 0 || (regs_[REG_PRE1] & 0x02));
}

void Cpu::end_of_count(int which) {
    if (which == 1) {
        request(5);
    } else if (!(regs_[REG_P3M] & SERIAL_ON)) {
        request(4);
    } else if (tx_end_counts_left_ != 0 && --tx_end_counts_left_ == 0) {
        request(4);  // the byte written to SIO has been sent
    }
}

// Brings a timer to prescaler tick `tick` (a tick every 4 cycles since reset), raising its
// end of count as often as it passed.
void Cpu::advance(Timer& timer, int which, std::uint64_t tick) {
    std::uint64_t n = tick - timer.synced_tick;
    timer.synced_tick = tick;
    if (!counting(timer, which)) return;
    const std::uint8_t pre = regs_[which == 0 ? REG_PRE0 : REG_PRE1];
    const std::uint32_t p = prescaler_divisor(pre);
    while (n > 0) {
        const std::uint64_t to_end = timer.prescale + std::uint64_t{timer.count - 1} * p;
        if (n < to_end) {
            if (n < timer.prescale) {
                timer.prescale -= static_cast<std::uint32_t>(n);
            } else {
                const std::uint64_t rest = n - timer.prescale;
                timer.count -= static_cast<std::uint32_t>(1 + rest / p);
                timer.prescale = static_cast<std::uint32_t>(p - rest % p);
            }
            return;
        }
        n -= to_end;
        end_of_count(which);
        if (pre & 0x01) {  // modulo-N: reload and go on
            const std::uint8_t reload = which == 0 ? t0_reload_ : t1_reload_;
            timer.count = reload == 0 ? 256 : reload;
            timer.prescale = p;
        } else {
            timer.count = 0;
            timer.running = false;
            return;
        }
    }
}

std::uint64_t Cpu::next_end_of_count(const Timer& timer, int which) const {
    if (!counting(timer, which)) return NEVER;
    const std::uint32_t p = prescaler_divisor(regs_[which == 0 ? REG_PRE0 : REG_PRE1]);
    return 4 * (timer.synced_tick + timer.prescale + std::uint64_t{timer.count - 1} * p);
}

// Timers and serial input up to the current cycle; latches what they raise.
void Cpu::catch_up() {
    const std::uint64_t tick = cycles_ / 4;
    advance(t0_, 0, tick);
    advance(t1_, 1, tick);
    if ((regs_[REG_P3M] & SERIAL_ON) && !rx_unread_ && !rx_queue_.empty() && cycles_ >= rx_due_) {
        const std::uint8_t byte = rx_queue_.front();
        rx_queue_.pop_front();
        regs_[REG_SIO] = byte;
        if (changes_) note(Change::REGISTER, REG_SIO, byte);
        rx_unread_ = true;
        rx_line_end_ = byte == '\r' || byte == '\n';
        last_serial_activity_ = cycles_;
        request(3);
    }
}

bool Cpu::interrupt_pending() const {
    return (regs_[REG_IMR] & IMR_ENABLE) && (regs_[REG_IRQ] & regs_[REG_IMR] & 0x3F);
}

void Cpu::take_interrupt() {
    const std::uint8_t ipr = regs_[REG_IPR];
    const std::uint8_t pending = regs_[REG_IRQ] & regs_[REG_IMR] & 0x3F;
    const unsigned group_code = (ipr >> 2 & 4) | (ipr >> 2 & 2) | (ipr & 1);
    const std::uint8_t members[3][2] = {
        {static_cast<std::uint8_t>(ipr & 0x20 ? 3 : 5),
         static_cast<std::uint8_t>(ipr & 0x20 ? 5 : 3)},
        {static_cast<std::uint8_t>(ipr & 0x04 ? 0 : 2),
         static_cast<std::uint8_t>(ipr & 0x04 ? 2 : 0)},
        {static_cast<std::uint8_t>(ipr & 0x02 ? 4 : 1),
         static_cast<std::uint8_t>(ipr & 0x02 ? 1 : 4)},
    };
    unsigned n = 0;
    bool found = false;
    for (unsigned g = 0; g < 3 && !found; ++g) {
        for (const std::uint8_t candidate : members[GROUP_ORDER[group_code][g]]) {
            if (pending & 1u << candidate) {
                n = candidate;
                found = true;
                break;
            }
        }
    }
    regs_[REG_IRQ] = static_cast<std::uint8_t>(regs_[REG_IRQ] & ~(1u << n));
    regs_[REG_IMR] = static_cast<std::uint8_t>(regs_[REG_IMR] & ~IMR_ENABLE);
    if (changes_) {
        note(Change::REGISTER, REG_IRQ, regs_[REG_IRQ]);
        note(Change::REGISTER, REG_IMR, regs_[REG_IMR]);
    }
    push(static_cast<std::uint8_t>(pc_));
    push(static_cast<std::uint8_t>(pc_ >> 8));
    push(regs_[REG_FLAGS]);
    pc_ = static_cast<std::uint16_t>(program_[2 * n] << 8 | program_[2 * n + 1]);
    cycles_ += 24;
    halted_ = false;
    if (changes_) note(Change::INTERRUPT, static_cast<std::uint16_t>(n), pc_);
}

// The earliest cycle at which something needs the run loop's attention.
void Cpu::arm_attention() {
    if (stop_pending_ || interrupt_pending()) {
        attention_ = 0;
        return;
    }
    std::uint64_t next =
        std::min({cycle_limit_, next_end_of_count(t0_, 0), next_end_of_count(t1_, 1)});
    if (!rx_queue_.empty()) {
        if ((regs_[REG_P3M] & SERIAL_ON) && !rx_unread_) next = std::min(next, rx_due_);
    } else if (idle_cycles_ != 0) {
        next = std::min(next, last_serial_activity_ + idle_cycles_);
    }
    attention_ = next;
}

// The IRQ bits that the timers and the serial port can still raise with no instruction
// running: T0's end of count (IRQ4, in serial mode only to end a byte being sent), T1's (IRQ5),
// a queued byte arriving (IRQ3).
std::uint8_t Cpu::wake_sources() const {
    std::uint8_t sources = 0;
    const bool serial = regs_[REG_P3M] & SERIAL_ON;
    if (counting(t0_, 0) && (!serial || tx_end_counts_left_ != 0)) sources |= 1u << 4;
    if (counting(t1_, 1)) sources |= 1u << 5;
    if (serial && !rx_queue_.empty()) sources |= 1u << 3;
    return sources;
}

// Between two instructions, when attention_ is due: stop reasons, timers and serial port,
// interrupts, and the wait of a halted CPU.
bool Cpu::attend(StopReason& why, std::uint64_t chunk_end) {
    for (;;) {
        if (stop_pending_) {
            stop_pending_ = false;
            why = pending_stop_;
            return true;
        }
        if (stopped_) {
            why = StopReason::STOP;
            return true;
        }
        catch_up();
        if (cycles_ >= cycle_limit_) {
            why = StopReason::CYCLE_LIMIT;
            return true;
        }
        if (idle_cycles_ != 0 && rx_queue_.empty() &&
            cycles_ >= last_serial_activity_ + idle_cycles_) {
            why = StopReason::IDLE;
            return true;
        }
        if (steps_ >= chunk_end) return false;  // attention_ stays due for the next run
        if (interrupt_pending()) {
            take_interrupt();
            continue;  // its 24 cycles may have brought more events
        }
        arm_attention();
        if (!halted_) return false;
        // Halted: time passes to the next event until an interrupt wakes the CPU; when no
        // event left can raise an enabled request, it never will.
        if (!(regs_[REG_IMR] & IMR_ENABLE) || attention_ == NEVER ||
            (regs_[REG_IMR] & wake_sources()) == 0) {
            why = StopReason::HALT;
            return true;
        }
        if (stop_flag_ && stop_flag_->load(std::memory_order_relaxed)) {
            why = StopReason::EXTERNAL;
            return true;
        }
        cycles_ = std::max(cycles_, attention_);
    }
}

StopReason Cpu::run(const RunOptions& options) {
    step_end_ = options.max_steps > UINT64_MAX - steps_ ? UINT64_MAX : steps_ + options.max_steps;
    cycle_limit_ = options.cycle_limit;
    idle_cycles_ = options.idle_cycles;
    stop_flag_ = options.stop_flag;
    stop_at_self_jump_ = options.stop_at_self_jump;
    if (idle_cycles_ != 0) last_serial_activity_ = std::max(last_serial_activity_, cycles_);
    attention_ = 0;

    const std::uint16_t start = pc_;
    bool first = true;
    StopReason why = StopReason::STEPS;
    for (;;) {
        // The stop flag is looked at between chunks, so the loop below has no extra test.
        const std::uint64_t chunk_end = std::min(step_end_, steps_ + STOP_FLAG_INTERVAL);
        bool stopped = false;
        for (;;) {
            if (cycles_ >= attention_ && attend(why, chunk_end)) {
                stopped = true;
                break;
            }
            if (steps_ >= chunk_end) break;
            if (breakpoint_count_ != 0 && breakpoint_at_[pc_] && !(first && pc_ == start)) {
                why = StopReason::BREAKPOINT;
                stopped = true;
                break;
            }
            first = false;
            const unsigned cycles = execute();
            cycles_ += cycles;
            steps_ += cycles != 0;
        }
        if (stopped) break;
        if (steps_ >= step_end_) {
            why = StopReason::STEPS;
            break;
        }
        if (stop_flag_ && stop_flag_->load(std::memory_order_relaxed)) {
            why = StopReason::EXTERNAL;
            break;
        }
    }
    step_end_ = UINT64_MAX;
    cycle_limit_ = UINT64_MAX;
    idle_cycles_ = 0;
    stop_flag_ = nullptr;
    stop_at_self_jump_ = true;
    attention_ = 0;
    return why;
}

StopReason Cpu::step_over(const RunOptions& options) {
    const std::uint8_t op = program_[pc_];
    if (op != 0xD4 && op != 0xD6) {
        RunOptions one = options;
        one.max_steps = 1;
        return run(one);
    }
    return_pc_ = static_cast<std::int32_t>(static_cast<std::uint16_t>(pc_ + (op == 0xD6 ? 3 : 2)));
    return_sp_ = sp();
    const StopReason why = run(options);
    return_pc_ = -1;
    return why;
}

}  // namespace z8dis
