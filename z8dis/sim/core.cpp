// The Z8 core: the step over the instruction set's rows, the operations and the stack.
#include "sim/core.hpp"

#include <iterator>

namespace z8dis {

namespace {

using isa::Field;
using isa::Mode;
using isa::Op;

constexpr std::uint8_t USER_FLAGS = 0x03;  // F2, F1

// The index in the Z8 family's table of the CPU's row of an opcode.
constexpr std::size_t row_index(isa::CpuId cpu, unsigned opcode) {
    for (std::size_t i = 0; i < std::size(isa::Z8_ROWS); ++i) {
        const isa::Row& row = isa::Z8_ROWS[i];
        if (row.page == 0 && row.opcode == opcode && (row.cpus & isa::cpu_bit(cpu)) != 0) return i;
    }
    return std::size(isa::Z8_ROWS);
}

template <std::size_t ROW>
[[maybe_unused]] constexpr bool NO_FUNCTION = false;  // clang sees no use in a discarded branch

// The nibble or byte of a field; a 16-bit address is read by target.
template <Field F>
constexpr std::uint8_t field(std::uint8_t op, std::uint8_t b2, std::uint8_t b3) {
    if constexpr (F == Field::OP_HIGH) return op >> 4;
    if constexpr (F == Field::B2) return b2;
    if constexpr (F == Field::B2_HIGH) return b2 >> 4;
    if constexpr (F == Field::B2_LOW) return b2 & 0x0F;
    if constexpr (F == Field::B3 || F == Field::INDEX) return b3;
    return 0;
}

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

template <bool READS>
std::uint16_t Core::rd_pair(std::uint8_t a) {
    const std::uint8_t high = rd<READS>(a);
    return static_cast<std::uint16_t>(high << 8 | rd<READS>(static_cast<std::uint8_t>(a + 1)));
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

template <bool READS>
std::uint8_t Core::pop() {
    if (internal_stack()) {
        const std::uint8_t spl = chip_.regs[REG_SPL];
        const std::uint8_t v = rd<READS>(spl);
        set_sp_bytes(static_cast<std::uint8_t>(spl + 1), true);
        return v;
    }
    const std::uint16_t sp16 = sp();
    const std::uint8_t v = data_[sp16];
    if constexpr (READS) note_read(Read::DATA, sp16, v);
    set_sp_bytes(static_cast<std::uint16_t>(sp16 + 1), false);
    return v;
}

// ---- the rows

// Every opcode is a case whose row is known when it is compiled: its length, its operands'
// fields and its cycles fold to constants, as a hand-written case would have them.
template <bool READS>
unsigned Core::execute() {
    instruction_address_ = pc_;
    // clang-format off
#define Z8_STEP(n) case n: return step<n, READS>();
#define Z8_STEP16(h)                                                                        \
    Z8_STEP(h + 0x0) Z8_STEP(h + 0x1) Z8_STEP(h + 0x2) Z8_STEP(h + 0x3) Z8_STEP(h + 0x4)   \
    Z8_STEP(h + 0x5) Z8_STEP(h + 0x6) Z8_STEP(h + 0x7) Z8_STEP(h + 0x8) Z8_STEP(h + 0x9)   \
    Z8_STEP(h + 0xA) Z8_STEP(h + 0xB) Z8_STEP(h + 0xC) Z8_STEP(h + 0xD) Z8_STEP(h + 0xE)   \
    Z8_STEP(h + 0xF)
    switch (program_[pc_]) {
        Z8_STEP16(0x00) Z8_STEP16(0x10) Z8_STEP16(0x20) Z8_STEP16(0x30)
        Z8_STEP16(0x40) Z8_STEP16(0x50) Z8_STEP16(0x60) Z8_STEP16(0x70)
        Z8_STEP16(0x80) Z8_STEP16(0x90) Z8_STEP16(0xA0) Z8_STEP16(0xB0)
        Z8_STEP16(0xC0) Z8_STEP16(0xD0) Z8_STEP16(0xE0) Z8_STEP16(0xF0)
    }
#undef Z8_STEP16
#undef Z8_STEP
    // clang-format on
    return 0;  // not reached: every byte is a case
}

// Where the CPUs' rows of an opcode differ (the CMOS parts' own four), the model chooses.
template <unsigned OPCODE, bool READS>
unsigned Core::step() {
    constexpr std::size_t z8 = row_index(isa::CpuId::Z8, OPCODE);
    constexpr std::size_t z86c = row_index(isa::CpuId::Z86C, OPCODE);
    static_assert(z8 < std::size(isa::Z8_ROWS) && z86c < std::size(isa::Z8_ROWS),
                  "every opcode has a row for each CPU");
    if constexpr (z8 == z86c) {
        return perform<z8, READS>();
    } else {
        return chip_.cpu().id == isa::CpuId::Z86C ? perform<z86c, READS>() : perform<z8, READS>();
    }
}

// The register a field names: a working register by its number, a register byte of En as
// working register n.
template <std::size_t ROW, int I>
std::uint8_t Core::named(const Bytes& b) const {
    constexpr isa::Slot slot = isa::Z8_ROWS[ROW].operand[I];
    const std::uint8_t v = field<slot.field>(b.op, b.b2, b.b3);
    constexpr Mode m = slot.mode;
    if constexpr (m == Mode::WORK_REG || m == Mode::IND_WORK_REG || m == Mode::WORK_PAIR ||
                  m == Mode::IND_WORK_PAIR) {
        return work(v);
    } else {
        return reg(v);
    }
}

// The register an operand acts on: the one named, or for @r and @R the one it points to; for
// @rr and @RR the pair that holds the address; for X(r) the base plus the index.
template <std::size_t ROW, int I, bool READS>
std::uint8_t Core::location(const Bytes& b) {
    constexpr Mode m = isa::Z8_ROWS[ROW].operand[I].mode;
    if constexpr (m == Mode::IND_WORK_REG || m == Mode::IND_REG) {
        return rd<READS>(named<ROW, I>(b));
    } else if constexpr (m == Mode::INDEXED) {
        return static_cast<std::uint8_t>(reg(b.b3) + rd<READS>(work(b.b2 & 0x0F)));
    } else {
        return named<ROW, I>(b);
    }
}

// A source's value: the immediate byte, or the register's contents.
template <std::size_t ROW, int I, bool READS>
std::uint8_t Core::value(const Bytes& b) {
    constexpr isa::Slot slot = isa::Z8_ROWS[ROW].operand[I];
    if constexpr (slot.mode == Mode::IMMEDIATE) {
        return field<slot.field>(b.op, b.b2, b.b3);
    } else {
        return rd<READS>(location<ROW, I, READS>(b));
    }
}

// A jump's target: DA itself, RA from the next instruction, @RR the pair's contents.
template <std::size_t ROW, int I, bool READS>
std::uint16_t Core::target(const Bytes& b) {
    constexpr Mode m = isa::Z8_ROWS[ROW].operand[I].mode;
    if constexpr (m == Mode::DIRECT) {
        return static_cast<std::uint16_t>(b.b2 << 8 | b.b3);
    } else if constexpr (m == Mode::RELATIVE) {
        return static_cast<std::uint16_t>(pc_ + static_cast<std::int8_t>(b.b2));
    } else {
        return rd_pair<READS>(location<ROW, I, READS>(b));
    }
}

template <std::size_t ROW, bool READS>
Core::Operands Core::dst_src(const Bytes& b) {
    // In this order: a read may take SIO's byte.
    return {location<ROW, 0, READS>(b), value<ROW, 1, READS>(b)};
}

template <std::size_t ROW, int I>
bool Core::holds(const Bytes& b) const {
    constexpr isa::Slot slot = isa::Z8_ROWS[ROW].operand[I];
    static_assert(slot.mode == Mode::CONDITION, "a condition operand");
    return condition(field<slot.field>(b.op, b.b2, b.b3));
}

template <std::size_t ROW, bool READS>
unsigned Core::perform() {
    constexpr isa::Row row = isa::Z8_ROWS[ROW];
    constexpr Op op = row.op;
    if constexpr (op == Op::INVALID) {
        op_unassigned();
        return 0;
    } else {
        Bytes b{program_[pc_], 0, 0};
        if constexpr (row.length > 1) b.b2 = program_[static_cast<std::uint16_t>(pc_ + 1)];
        if constexpr (row.length > 2) b.b3 = program_[static_cast<std::uint16_t>(pc_ + 2)];
        pc_ = static_cast<std::uint16_t>(pc_ + row.length);
        bool taken = true;
        // clang-format off
        if constexpr (op == Op::ADC) op_adc<READS>(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::ADD) op_add<READS>(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::AND) op_and<READS>(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::CALL) op_call(target<ROW, 0, READS>(b));
        else if constexpr (op == Op::CCF) op_ccf();
        else if constexpr (op == Op::CLR) op_clr(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::COM) op_com<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::CP) op_cp<READS>(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::DA) op_da<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::DEC) op_dec<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::DECW) op_decw<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::DI) op_di();
        else if constexpr (op == Op::DJNZ) taken = op_djnz<READS>(location<ROW, 0, READS>(b), target<ROW, 1, READS>(b));
        else if constexpr (op == Op::EI) op_ei();
        else if constexpr (op == Op::INC) op_inc<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::INCW) op_incw<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::IRET) op_iret<READS>();
        else if constexpr (op == Op::JP && row.operand[0].mode == Mode::CONDITION)
            taken = op_jp(holds<ROW, 0>(b), target<ROW, 1, READS>(b));
        else if constexpr (op == Op::JP) op_jp(true, target<ROW, 0, READS>(b));
        else if constexpr (op == Op::JR) taken = op_jr(holds<ROW, 0>(b), target<ROW, 1, READS>(b));
        else if constexpr (op == Op::LD) op_ld(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::LDC || op == Op::LDCI || op == Op::LDE || op == Op::LDEI) {
            // The pair @rr is the memory side: as the destination, the load goes to memory.
            constexpr bool to_memory = row.operand[0].mode == Mode::IND_WORK_PAIR;
            constexpr int pair = to_memory ? 0 : 1;
            const std::uint8_t r = named<ROW, 1 - pair>(b);
            const std::uint8_t rr = named<ROW, pair>(b);
            if constexpr (op == Op::LDC) op_ldc<READS>(to_memory, r, rr);
            else if constexpr (op == Op::LDCI) op_ldci<READS>(to_memory, r, rr);
            else if constexpr (op == Op::LDE) op_lde<READS>(to_memory, r, rr);
            else op_ldei<READS>(to_memory, r, rr);
        }
        else if constexpr (op == Op::NOP || op == Op::WDH || op == Op::WDT) {}  // no effect here
        else if constexpr (op == Op::OR) op_or<READS>(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::POP) op_pop<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::PUSH) op_push(value<ROW, 0, READS>(b));
        else if constexpr (op == Op::RCF) op_rcf();
        else if constexpr (op == Op::RET) op_ret<READS>();
        else if constexpr (op == Op::RL) op_rl<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::RLC) op_rlc<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::RR) op_rr<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::RRC) op_rrc<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::SBC) op_sbc<READS>(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::SCF) op_scf();
        else if constexpr (op == Op::SRA) op_sra<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::SRP) op_srp(value<ROW, 0, READS>(b));
        else if constexpr (op == Op::SUB) op_sub<READS>(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::SWAP) op_swap<READS>(location<ROW, 0, READS>(b));
        else if constexpr (op == Op::TCM) op_tcm<READS>(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::TM) op_tm<READS>(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::XOR) op_xor<READS>(dst_src<ROW, READS>(b));
        else if constexpr (op == Op::HALT) op_halt();
        else if constexpr (op == Op::STOP) op_stop();
        else static_assert(NO_FUNCTION<ROW>, "every operation has its function");
        // clang-format on
        constexpr isa::Cycles cycles = row.cycles;
        if constexpr (cycles.timing == isa::Timing::BRANCH) {
            return taken ? cycles.first : cycles.second;
        } else if constexpr (cycles.timing == isa::Timing::STACK && cycles.first != cycles.second) {
            return internal_stack() ? cycles.first : cycles.second;
        } else {
            return cycles.first;
        }
    }
}

// ---- what the operations share

std::uint8_t Core::add(std::uint8_t d, std::uint8_t s, unsigned carry) {
    const unsigned sum = d + s + carry;
    const auto r = static_cast<std::uint8_t>(sum);
    unsigned f = flags() & USER_FLAGS;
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

template <bool READS>
void Core::inc_dec(std::uint8_t a, int delta) {
    const auto r = static_cast<std::uint8_t>(rd<READS>(a) + delta);
    unsigned f = chip_.regs[REG_FLAGS] & ~(FLAG_Z | FLAG_S | FLAG_V);
    if (r == 0) f |= FLAG_Z;
    if (r & 0x80) f |= FLAG_S;
    if (r == (delta > 0 ? 0x80 : 0x7F)) f |= FLAG_V;
    set_flags(static_cast<std::uint8_t>(f));
    wr(a, r);
}

template <bool READS>
void Core::incw_decw(std::uint8_t a, int delta) {
    const auto r = static_cast<std::uint16_t>(rd_pair<READS>(a) + delta);
    unsigned f = chip_.regs[REG_FLAGS] & ~(FLAG_Z | FLAG_S | FLAG_V);
    if (r == 0) f |= FLAG_Z;
    if (r & 0x8000) f |= FLAG_S;
    if (r == (delta > 0 ? 0x8000 : 0x7FFF)) f |= FLAG_V;
    set_flags(static_cast<std::uint8_t>(f));
    wr_pair(a, r);
}

// The rotates and SRA: C from the bit shifted out, V set when the sign changed (never for SRA).
void Core::rotate(std::uint8_t a, std::uint8_t d, unsigned r, unsigned c_out) {
    const auto result = static_cast<std::uint8_t>(r);
    unsigned f = flags() & ~(FLAG_C | FLAG_Z | FLAG_S | FLAG_V);
    if (c_out) f |= FLAG_C;
    if (result == 0) f |= FLAG_Z;
    if (result & 0x80) f |= FLAG_S;
    if ((d ^ result) & 0x80) f |= FLAG_V;
    set_flags(static_cast<std::uint8_t>(f));
    wr(a, result);
}

// LDC, LDCI, LDE, LDEI: r the working register, rr the pair that holds the memory address.
template <bool READS>
void Core::transfer(bool program, bool to_memory, bool increment, std::uint8_t r, std::uint8_t rr) {
    const std::uint16_t address = rd_pair<READS>(rr);
    if (to_memory) {
        const std::uint8_t v = increment ? rd<READS>(rd<READS>(r)) : rd<READS>(r);
        if (program)
            write_program(address, v);
        else
            write_data(address, v);
    } else {
        const std::uint8_t v = (program ? program_ : data_)[address];
        if constexpr (READS) note_read(program ? Read::PROGRAM : Read::DATA, address, v);
        wr(increment ? rd<READS>(r) : r, v);
    }
    if (increment) {
        wr(r, static_cast<std::uint8_t>(rd<READS>(r) + 1));
        wr_pair(rr, static_cast<std::uint16_t>(rd_pair<READS>(rr) + 1));
    }
}

void Core::call(std::uint16_t target) {
    push(static_cast<std::uint8_t>(pc_));
    push(static_cast<std::uint8_t>(pc_ >> 8));
    pc_ = target;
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

// ---- the operations
//
// Flags are set before the result is stored, so that a result written to FLAGS wins.

template <bool READS>
void Core::op_adc(Operands o) {
    wr(o.dst, add(rd<READS>(o.dst), o.src, (flags() & FLAG_C) ? 1 : 0));
}
template <bool READS>
void Core::op_add(Operands o) {
    wr(o.dst, add(rd<READS>(o.dst), o.src, 0));
}
template <bool READS>
void Core::op_and(Operands o) {
    const std::uint8_t r = rd<READS>(o.dst) & o.src;
    logic(r);
    wr(o.dst, r);
}
void Core::op_call(std::uint16_t target) {
    call(target);
}
void Core::op_ccf() {
    set_flags(flags() ^ FLAG_C);
}
void Core::op_clr(std::uint8_t dst) {
    wr(dst, 0);
}
template <bool READS>
void Core::op_com(std::uint8_t dst) {
    const auto r = static_cast<std::uint8_t>(~rd<READS>(dst));
    logic(r);
    wr(dst, r);
}
// CP leaves D and H as they were.
template <bool READS>
void Core::op_cp(Operands o) {
    sub(rd<READS>(o.dst), o.src, 0, true);
}
// One rule covers the manual's table and its undefined outside alike: 06 for the low digit,
// 60 for the high one, added after an addition (D = 0) and subtracted after a subtraction.
template <bool READS>
void Core::op_da(std::uint8_t a) {
    const std::uint8_t d = rd<READS>(a);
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

template <bool READS>
void Core::op_dec(std::uint8_t dst) {
    inc_dec<READS>(dst, -1);
}
template <bool READS>
void Core::op_decw(std::uint8_t dst) {
    incw_decw<READS>(dst, -1);
}
void Core::op_di() {
    wr(REG_IMR, chip_.regs[REG_IMR] & ~IMR_ENABLE);
}
template <bool READS>
bool Core::op_djnz(std::uint8_t r, std::uint16_t target) {
    const auto count = static_cast<std::uint8_t>(rd<READS>(r) - 1);
    wr(r, count);
    if (count == 0) return false;
    pc_ = target;
    return true;
}
// The first EI after reset lets the IRQ register latch requests.
void Core::op_ei() {
    chip_.unfreeze_requests();
    wr(REG_IMR, chip_.regs[REG_IMR] | IMR_ENABLE);
}
template <bool READS>
void Core::op_inc(std::uint8_t dst) {
    inc_dec<READS>(dst, +1);
}
template <bool READS>
void Core::op_incw(std::uint8_t dst) {
    incw_decw<READS>(dst, +1);
}
template <bool READS>
void Core::op_iret() {
    set_flags(pop<READS>());
    const std::uint8_t high = pop<READS>();
    pc_ = static_cast<std::uint16_t>(high << 8 | pop<READS>());
    wr(REG_IMR, chip_.regs[REG_IMR] | IMR_ENABLE);
    check_return();
}
bool Core::op_jp(bool taken, std::uint16_t target) {
    if (taken) jump(target);
    return taken;
}
bool Core::op_jr(bool taken, std::uint16_t target) {
    if (taken) jump(target);
    return taken;
}
void Core::op_ld(Operands o) {
    wr(o.dst, o.src);
}
template <bool READS>
void Core::op_ldc(bool to_memory, std::uint8_t r, std::uint8_t rr) {
    transfer<READS>(true, to_memory, false, r, rr);
}
// LDCI and LDEI move @r's register and step both r and rr.
template <bool READS>
void Core::op_ldci(bool to_memory, std::uint8_t r, std::uint8_t rr) {
    transfer<READS>(true, to_memory, true, r, rr);
}
template <bool READS>
void Core::op_lde(bool to_memory, std::uint8_t r, std::uint8_t rr) {
    transfer<READS>(false, to_memory, false, r, rr);
}
template <bool READS>
void Core::op_ldei(bool to_memory, std::uint8_t r, std::uint8_t rr) {
    transfer<READS>(false, to_memory, true, r, rr);
}
template <bool READS>
void Core::op_or(Operands o) {
    const std::uint8_t r = rd<READS>(o.dst) | o.src;
    logic(r);
    wr(o.dst, r);
}
template <bool READS>
void Core::op_pop(std::uint8_t dst) {
    wr(dst, pop<READS>());
}
void Core::op_push(std::uint8_t value) {
    push(value);
}
void Core::op_rcf() {
    set_flags(flags() & ~FLAG_C);
}
template <bool READS>
void Core::op_ret() {
    const std::uint8_t high = pop<READS>();
    pc_ = static_cast<std::uint16_t>(high << 8 | pop<READS>());
    check_return();
}
template <bool READS>
void Core::op_rl(std::uint8_t dst) {
    const std::uint8_t d = rd<READS>(dst);
    rotate(dst, d, d << 1 | d >> 7, d >> 7);
}
template <bool READS>
void Core::op_rlc(std::uint8_t dst) {
    const std::uint8_t d = rd<READS>(dst);
    rotate(dst, d, d << 1 | ((flags() & FLAG_C) ? 1 : 0), d >> 7);
}
template <bool READS>
void Core::op_rr(std::uint8_t dst) {
    const std::uint8_t d = rd<READS>(dst);
    rotate(dst, d, d >> 1 | (d & 1) << 7, d & 1);
}
template <bool READS>
void Core::op_rrc(std::uint8_t dst) {
    const std::uint8_t d = rd<READS>(dst);
    rotate(dst, d, d >> 1 | ((flags() & FLAG_C) ? 0x80 : 0), d & 1);
}
template <bool READS>
void Core::op_sbc(Operands o) {
    wr(o.dst, sub(rd<READS>(o.dst), o.src, (flags() & FLAG_C) ? 1 : 0, false));
}
void Core::op_scf() {
    set_flags(flags() | FLAG_C);
}
template <bool READS>
void Core::op_sra(std::uint8_t dst) {
    const std::uint8_t d = rd<READS>(dst);
    rotate(dst, d, d >> 1 | (d & 0x80), d & 1);
}
void Core::op_srp(std::uint8_t value) {
    wr(REG_RP, value);
}
template <bool READS>
void Core::op_sub(Operands o) {
    wr(o.dst, sub(rd<READS>(o.dst), o.src, 0, false));
}
// SWAP leaves C and V as they were.
template <bool READS>
void Core::op_swap(std::uint8_t dst) {
    const std::uint8_t d = rd<READS>(dst);
    const auto swapped = static_cast<std::uint8_t>(d << 4 | d >> 4);
    unsigned f = flags() & ~(FLAG_Z | FLAG_S);
    if (swapped == 0) f |= FLAG_Z;
    if (swapped & 0x80) f |= FLAG_S;
    set_flags(static_cast<std::uint8_t>(f));
    wr(dst, swapped);
}
template <bool READS>
void Core::op_tcm(Operands o) {
    logic(static_cast<std::uint8_t>(~rd<READS>(o.dst) & o.src));
}
template <bool READS>
void Core::op_tm(Operands o) {
    logic(rd<READS>(o.dst) & o.src);
}
template <bool READS>
void Core::op_xor(Operands o) {
    const std::uint8_t r = rd<READS>(o.dst) ^ o.src;
    logic(r);
    wr(o.dst, r);
}
// No stop of its own: the run's attention waits for an interrupt, or stops when none can come.
void Core::op_halt() {
    halted_ = true;
    clock_.attend_now();
}
void Core::op_stop() {
    stopped_ = true;
    clock_.request_stop(StopReason::STOP);
}
// PC stays on the opcode, which did not execute.
void Core::op_unassigned() {
    clock_.request_stop(StopReason::UNASSIGNED);
}

// ---- interrupts

void Core::enter_interrupt(unsigned n) {
    push(static_cast<std::uint8_t>(pc_));
    push(static_cast<std::uint8_t>(pc_ >> 8));
    push(chip_.regs[REG_FLAGS]);
    pc_ = static_cast<std::uint16_t>(program_[2 * n] << 8 | program_[2 * n + 1]);
    clock_.cycles += chip_.cpu().interrupt_cycles;
    halted_ = false;
    log_.note(Change::INTERRUPT, static_cast<std::uint16_t>(n), pc_);
}

// The run loop's two steps: the plain one, and the one that notes reads for a read watch.
template unsigned Core::execute<false>();
template unsigned Core::execute<true>();

}  // namespace z8dis
