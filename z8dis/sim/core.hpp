// The Z8 core: PC, program and data memory, the fetch, the operations of the instruction set
// with their flags, and the stack. Each opcode's length, operand fields and cycles are its row
// of the instruction set (isa/z8.hpp); what it does is the function of its operation. It
// reaches the register file through its chip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/machine.hpp"
#include "sim/z8_chip.hpp"

namespace z8dis {

class Core {
public:
    // program_memory is the monitor's 64 KiB image; it must outlive the Core.
    Core(std::uint8_t* program_memory, Clock& clock)
        : program_(program_memory), data_(program_memory), clock_(clock), chip_(clock, log_) {}
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    Z8Chip& chip() { return chip_; }
    const Z8Chip& chip() const { return chip_; }
    ChangeLog& log() { return log_; }

    // PC to 000C, out of HALT and STOP.
    void reset() {
        pc_ = 0x000C;
        halted_ = false;
        stopped_ = false;
    }

    std::uint8_t* program_memory() { return program_; }
    const std::uint8_t* program_memory() const { return program_; }
    std::uint8_t* data_memory() { return data_; }
    // On: a second 64 KiB of data memory, all 00; off: data memory is program memory.
    void set_split_data_memory(bool on);
    bool split_data_memory() const { return data_ != program_; }

    std::uint16_t pc() const { return pc_; }
    void set_pc(std::uint16_t pc) {
        pc_ = pc;
        halted_ = false;
        stopped_ = false;
    }
    std::uint16_t sp() const {
        return static_cast<std::uint16_t>(chip_.regs[REG_SPH] << 8 | chip_.regs[REG_SPL]);
    }
    std::uint8_t working_register_address(unsigned n) const {
        return static_cast<std::uint8_t>((chip_.regs[REG_RP] & 0xF0) | (n & 0x0F));
    }
    bool halted() const { return halted_; }
    bool stopped() const { return stopped_; }

    // A jump to itself with interrupts off stops the run (a test program's usual last word).
    void set_stop_at_self_jump(bool on) { stop_at_self_jump_ = on; }
    // Step over: a return to pc with the stack at sp stops the run; -1: none watched.
    void watch_return(std::int32_t pc, std::uint16_t sp) {
        return_pc_ = pc;
        return_sp_ = sp;
    }

    // One instruction at PC; its cycles, 0 for an unassigned opcode (PC stays on it). With
    // READS, the bytes it reads are noted in reads(): a second instantiation of every step, so
    // that the one a run takes without a read watch is the plain step, with no test per read.
    template <bool READS>
    unsigned execute();
    // What the instructions executed with READS read since clear_reads, in their order.
    const std::vector<Read>& reads() const { return reads_; }
    void clear_reads() { reads_.clear(); }
    // The entry to interrupt n: PC and FLAGS pushed, PC from the vector, the model's cycles
    // for it counted.
    void enter_interrupt(unsigned n);

private:
    // The bytes of the instruction being executed: the opcode and the two after it (00 past
    // its length).
    struct Bytes {
        std::uint8_t op, b2, b3;
    };
    // A destination register and a source value, resolved in this order.
    struct Operands {
        std::uint8_t dst;
        std::uint8_t src;
    };

    // The instruction at PC by its row of the instruction set: the fetch, the operands and the
    // cycles come from the row, the semantics from the operation's function below.
    template <unsigned OPCODE, bool READS>
    unsigned step();
    template <std::size_t ROW, bool READS>
    unsigned perform();
    template <std::size_t ROW, int I>
    std::uint8_t named(const Bytes& b) const;
    template <std::size_t ROW, int I, bool READS>
    std::uint8_t location(const Bytes& b);
    template <std::size_t ROW, int I, bool READS>
    std::uint8_t value(const Bytes& b);
    template <std::size_t ROW, int I, bool READS>
    std::uint16_t target(const Bytes& b);
    template <std::size_t ROW, bool READS>
    Operands dst_src(const Bytes& b);
    template <std::size_t ROW, int I>
    bool holds(const Bytes& b) const;

    // Register file access as instructions do it.
    template <bool READS>
    std::uint8_t rd(std::uint8_t a) {
        const std::uint8_t v = a < 0x80 ? chip_.regs[a] : chip_.read(a, true);
        if constexpr (READS) note_read(Read::REGISTER, a, v);
        return v;
    }
    void note_read(Read::Space space, std::uint16_t address, std::uint8_t value) {
        reads_.push_back(Read{space, address, value});
    }
    void wr(std::uint8_t a, std::uint8_t v) {
        if (a < 0x80) {
            chip_.regs[a] = v;
            log_.note(Change::REGISTER, a, v);
        } else {
            chip_.write(a, v, true);
        }
    }
    std::uint8_t flags() const { return chip_.regs[REG_FLAGS]; }
    void set_flags(std::uint8_t f) {
        chip_.regs[REG_FLAGS] = f;
        log_.note(Change::FLAGS, 0, f);
    }
    void set_sp_bytes(std::uint16_t sp, bool internal);
    void write_program(std::uint16_t address, std::uint8_t v);
    void write_data(std::uint16_t address, std::uint8_t v);

    std::uint8_t reg(std::uint8_t field) const {
        return (field & 0xF0) == 0xE0 ? working_register_address(field) : field;
    }
    std::uint8_t work(unsigned n) const { return working_register_address(n); }
    template <bool READS>
    std::uint16_t rd_pair(std::uint8_t a);
    void wr_pair(std::uint8_t a, std::uint16_t v);
    bool internal_stack() const { return (chip_.regs[REG_P01M] & 0x04) != 0; }
    void push(std::uint8_t v);
    template <bool READS>
    std::uint8_t pop();
    void jump(std::uint16_t target);
    void check_return();
    bool condition(unsigned code) const;

    // What the operations share.
    std::uint8_t add(std::uint8_t d, std::uint8_t s, unsigned carry);
    std::uint8_t sub(std::uint8_t d, std::uint8_t s, unsigned borrow, bool compare);
    void logic(std::uint8_t result);
    void rotate(std::uint8_t a, std::uint8_t d, unsigned result, unsigned carry_out);
    template <bool READS>
    void inc_dec(std::uint8_t a, int delta);
    template <bool READS>
    void incw_decw(std::uint8_t a, int delta);
    template <bool READS>
    void transfer(bool program, bool to_memory, bool increment, std::uint8_t r, std::uint8_t rr);
    void call(std::uint16_t target);
    void return_from(bool interrupt);

    // The operations, one each, as the fact sheet lists them. A register operand is its
    // address, a source its value; a jump's target is its address, taken or not.
    template <bool READS>
    void op_adc(Operands o);
    template <bool READS>
    void op_add(Operands o);
    template <bool READS>
    void op_and(Operands o);
    void op_call(std::uint16_t target);
    void op_ccf();
    void op_clr(std::uint8_t dst);
    template <bool READS>
    void op_com(std::uint8_t dst);
    template <bool READS>
    void op_cp(Operands o);
    template <bool READS>
    void op_da(std::uint8_t dst);
    template <bool READS>
    void op_dec(std::uint8_t dst);
    template <bool READS>
    void op_decw(std::uint8_t dst);
    void op_di();
    template <bool READS>
    bool op_djnz(std::uint8_t r, std::uint16_t target);
    void op_ei();
    template <bool READS>
    void op_inc(std::uint8_t dst);
    template <bool READS>
    void op_incw(std::uint8_t dst);
    template <bool READS>
    void op_iret();
    bool op_jp(bool taken, std::uint16_t target);
    bool op_jr(bool taken, std::uint16_t target);
    void op_ld(Operands o);
    template <bool READS>
    void op_ldc(bool to_memory, std::uint8_t r, std::uint8_t rr);
    template <bool READS>
    void op_ldci(bool to_memory, std::uint8_t r, std::uint8_t rr);
    template <bool READS>
    void op_lde(bool to_memory, std::uint8_t r, std::uint8_t rr);
    template <bool READS>
    void op_ldei(bool to_memory, std::uint8_t r, std::uint8_t rr);
    template <bool READS>
    void op_or(Operands o);
    template <bool READS>
    void op_pop(std::uint8_t dst);
    void op_push(std::uint8_t value);
    void op_rcf();
    template <bool READS>
    void op_ret();
    template <bool READS>
    void op_rl(std::uint8_t dst);
    template <bool READS>
    void op_rlc(std::uint8_t dst);
    template <bool READS>
    void op_rr(std::uint8_t dst);
    template <bool READS>
    void op_rrc(std::uint8_t dst);
    template <bool READS>
    void op_sbc(Operands o);
    void op_scf();
    template <bool READS>
    void op_sra(std::uint8_t dst);
    void op_srp(std::uint8_t value);
    template <bool READS>
    void op_sub(Operands o);
    template <bool READS>
    void op_swap(std::uint8_t dst);
    template <bool READS>
    void op_tcm(Operands o);
    template <bool READS>
    void op_tm(Operands o);
    template <bool READS>
    void op_xor(Operands o);
    void op_halt();
    void op_stop();
    void op_unassigned();

    std::uint8_t* program_;
    std::uint8_t* data_;
    std::vector<std::uint8_t> split_data_;
    std::uint16_t pc_ = 0x000C;
    std::uint16_t instruction_address_ = 0;
    bool halted_ = false;
    bool stopped_ = false;
    bool stop_at_self_jump_ = true;
    std::int32_t return_pc_ = -1;
    std::uint16_t return_sp_ = 0;
    Clock& clock_;
    ChangeLog log_;
    Z8Chip chip_;
    // Last, so that the members the step uses keep their places: between log_ and chip_ it
    // cost the loop of bench/sim_bench.sh 8% of its speed.
    std::vector<Read> reads_;
};

}  // namespace z8dis
