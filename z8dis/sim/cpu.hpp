// The Z8 simulator: register file, program and data memory, timers, serial port and
// interrupts, one step function over the opcodes and the run loop the monitor's commands drive.
#pragma once

#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>
#include <vector>

namespace z8dis {

inline constexpr std::size_t Z8_MEMORY_SIZE = 0x10000;

// Control registers F0-FF and the flag bits, by their Z8 names.
enum : std::uint8_t {
    REG_SIO = 0xF0,
    REG_TMR = 0xF1,
    REG_T1 = 0xF2,
    REG_PRE1 = 0xF3,
    REG_T0 = 0xF4,
    REG_PRE0 = 0xF5,
    REG_P2M = 0xF6,
    REG_P3M = 0xF7,
    REG_P01M = 0xF8,
    REG_IPR = 0xF9,
    REG_IRQ = 0xFA,
    REG_IMR = 0xFB,
    REG_FLAGS = 0xFC,
    REG_RP = 0xFD,
    REG_SPH = 0xFE,
    REG_SPL = 0xFF,
};
enum : std::uint8_t {
    FLAG_C = 0x80,
    FLAG_Z = 0x40,
    FLAG_S = 0x20,
    FLAG_V = 0x10,
    FLAG_D = 0x08,
    FLAG_H = 0x04,
};

// The register address of a control register's name (any case: "imr", "P01M"), or -1.
int control_register_address(std::string_view name);

enum class StopReason {
    STEPS,        // the instruction count ran out
    BREAKPOINT,   // PC is on a breakpoint, not yet executed
    UNASSIGNED,   // PC stays on the unassigned opcode
    HALT,         // CMOS HALT executed (or still halted, no interrupt can wake it)
    STOP,         // CMOS STOP executed; only a reset leaves it
    SELF_JUMP,    // a jump to itself executed while IMR bit 7 is clear
    RETURNED,     // step over: the call came back
    EXTERNAL,     // the stop flag was raised (Ctrl-C)
    CYCLE_LIMIT,  // RunOptions::cycle_limit reached
    IDLE,         // input used up and nothing sent for RunOptions::idle_cycles
};

// What one instruction (or a taken interrupt) changed, for the trace.
struct Change {
    enum Kind { REGISTER, FLAGS, SP, PROGRAM, DATA, INTERRUPT };
    Kind kind;
    std::uint16_t address;  // register or memory address; INTERRUPT: the request number
    std::uint16_t value;    // the new value; SP: SPH:SPL; INTERRUPT: the vector's target
};

struct RunOptions {
    std::uint64_t max_steps = UINT64_MAX;
    bool stop_at_self_jump = true;
    std::uint64_t cycle_limit = UINT64_MAX;  // absolute, in cycles since reset
    std::uint64_t idle_cycles = 0;           // 0: no idle stop
    const std::atomic<bool>* stop_flag = nullptr;
};

class Cpu {
public:
    // program_memory is the monitor's 64 KiB image; it must outlive the Cpu.
    explicit Cpu(std::uint8_t* program_memory);

    // What the Z8's reset does: PC 000C, control registers to their reset values, the IRQ
    // register frozen until the first EI; general registers keep their values. The cycle and
    // step counts start again from zero.
    void reset();

    // Configuration.
    void set_cmos(bool on) { cmos_ = on; }
    bool cmos() const { return cmos_; }
    void set_extended_registers(bool on) { extended_registers_ = on; }
    bool extended_registers() const { return extended_registers_; }
    // On: a second 64 KiB of data memory, all 00; off: data memory is program memory.
    void set_split_data_memory(bool on);
    bool split_data_memory() const { return data_ != program_; }
    void set_crystal_hz(std::uint64_t hz) { crystal_hz_ = hz; }
    std::uint64_t crystal_hz() const { return crystal_hz_; }
    // Cycles of the table in a millisecond: the internal clock is half the crystal.
    std::uint64_t cycles_per_ms() const { return crystal_hz_ / 2000; }
    void set_line_delay_ms(std::uint32_t ms) { line_delay_ms_ = ms; }
    std::uint32_t line_delay_ms() const { return line_delay_ms_; }

    // Memory as the program sees it.
    std::uint8_t* program_memory() { return program_; }
    std::uint8_t* data_memory() { return data_; }

    // State. Register reads give what an instruction would read, without its side effects.
    std::uint16_t pc() const { return pc_; }
    // The monitor moving PC starts the program there: a HALT or STOP it was in is over.
    void set_pc(std::uint16_t pc) {
        pc_ = pc;
        halted_ = false;
        stopped_ = false;
    }
    std::uint16_t sp() const;  // SPH:SPL
    void set_sp(std::uint16_t sp);
    std::uint8_t read_register(std::uint8_t address);
    // As the program writes, but a write to SIO sends nothing and IRQ is never frozen.
    void write_register(std::uint8_t address, std::uint8_t value);
    std::uint8_t working_register_address(unsigned n) const {
        return static_cast<std::uint8_t>((regs_[REG_RP] & 0xF0) | (n & 0x0F));
    }
    std::uint64_t cycles() const { return cycles_; }
    std::uint64_t steps() const { return steps_; }
    bool halted() const { return halted_; }
    bool stopped() const { return stopped_; }
    // What a pin or a peripheral does: latched unless the IRQ register is frozen.
    void raise_irq(unsigned n);

    // Serial port. Output bytes go to the sink as the program writes SIO.
    void set_serial_output(std::function<void(std::uint8_t)> sink) {
        serial_out_ = std::move(sink);
    }
    void queue_serial_input(std::string_view bytes);
    std::size_t serial_input_queued() const { return rx_queue_.size(); }
    // A run starts: the next queued byte arrives a line delay from now.
    void restart_input_pacing();

    // Breakpoints.
    void set_breakpoint(std::uint16_t address);
    void clear_breakpoint(std::uint16_t address);
    void clear_breakpoints();
    std::vector<std::uint16_t> breakpoints() const;
    bool has_breakpoint(std::uint16_t address) const { return breakpoint_at_[address]; }

    // Changes of every following instruction are appended to *changes (nullptr: none).
    void set_change_recorder(std::vector<Change>* changes) { changes_ = changes; }

    // Runs until a stop reason; a breakpoint at the first instruction does not stop it.
    StopReason run(const RunOptions& options);
    // One instruction; a CALL runs until it returns (or stops as run does).
    StopReason step_over(const RunOptions& options);

private:
    struct Timer {
        std::uint32_t count = 0;     // 1-256 while counting; 0 after a single pass or reset
        std::uint32_t prescale = 0;  // prescaler ticks left before the next count
        std::uint64_t synced_tick = 0;
        bool running = false;
    };

    unsigned execute();
    bool attend(StopReason& why, std::uint64_t chunk_end);
    void check_return();
    void catch_up();
    void advance(Timer& timer, int which, std::uint64_t tick);
    void end_of_count(int which);
    void load_timer(Timer& timer, int which);
    bool counting(const Timer& timer, int which) const;
    void arm_attention();
    std::uint64_t next_end_of_count(const Timer& timer, int which) const;
    std::uint64_t character_cycles() const;
    bool interrupt_pending() const;
    std::uint8_t wake_sources() const;
    void take_interrupt();
    void request(unsigned n);

    // Register file access as instructions do it.
    std::uint8_t rd(std::uint8_t a) { return a < 0x80 ? regs_[a] : rd_high(a, true); }
    void wr(std::uint8_t a, std::uint8_t v) {
        if (a < 0x80) {
            regs_[a] = v;
            if (changes_) note(Change::REGISTER, a, v);
        } else {
            wr_high(a, v, true);
        }
    }
    std::uint8_t rd_high(std::uint8_t a, bool program);
    void wr_high(std::uint8_t a, std::uint8_t v, bool program);
    void note(Change::Kind kind, std::uint16_t address, std::uint16_t value);
    void set_flags(std::uint8_t f) {
        regs_[REG_FLAGS] = f;
        if (changes_) note(Change::FLAGS, 0, f);
    }
    void set_sp_bytes(std::uint16_t sp, bool internal);
    void write_program(std::uint16_t address, std::uint8_t v);
    void write_data(std::uint16_t address, std::uint8_t v);

    // Instruction helpers: operand fields and the operations of the table.
    std::uint8_t fetch() { return program_[pc_++]; }
    std::uint8_t reg(std::uint8_t field) const {
        return (field & 0xF0) == 0xE0 ? working_register_address(field) : field;
    }
    std::uint8_t work(unsigned n) const { return working_register_address(n); }
    std::uint16_t rd_pair(std::uint8_t a);
    void wr_pair(std::uint8_t a, std::uint16_t v);
    bool internal_stack() const { return (regs_[REG_P01M] & 0x04) != 0; }
    void push(std::uint8_t v);
    std::uint8_t pop();
    void jump(std::uint16_t target);
    bool condition(unsigned code) const;

    struct Operands {
        std::uint8_t dst;  // register address
        std::uint8_t src;  // value
    };
    Operands r_r();
    Operands r_ir();
    Operands R_R();
    Operands R_IR();
    Operands R_IM();
    Operands IR_IM();
    void alu(unsigned row, Operands o);
    std::uint8_t add(std::uint8_t d, std::uint8_t s, unsigned carry);
    std::uint8_t sub(std::uint8_t d, std::uint8_t s, unsigned borrow, bool keep_dh);
    void logic(std::uint8_t result);
    void unary(unsigned row, std::uint8_t a);
    void inc_dec(std::uint8_t a, int delta);
    void incw_decw(std::uint8_t a, int delta);
    void decimal_adjust(std::uint8_t a);
    void ldc_lde(std::uint8_t* memory, bool to_memory, bool increment, bool program);
    unsigned djnz(unsigned n);
    unsigned jr(bool taken);
    unsigned jp(bool taken);

    std::uint8_t* program_;
    std::uint8_t* data_;
    std::vector<std::uint8_t> split_data_;
    std::uint8_t regs_[256] = {};
    std::uint16_t pc_ = 0x000C;
    std::uint16_t instruction_address_ = 0;
    std::uint64_t cycles_ = 0;
    std::uint64_t steps_ = 0;

    bool cmos_ = false;
    bool extended_registers_ = false;
    bool irq_frozen_ = true;
    bool halted_ = false;
    bool stopped_ = false;
    std::uint64_t crystal_hz_ = 8000000;
    std::uint32_t line_delay_ms_ = 100;

    Timer t0_, t1_;
    std::uint8_t t0_reload_ = 0, t1_reload_ = 0;
    std::uint32_t tx_end_counts_left_ = 0;  // T0 end-of-counts until the byte is sent
    std::uint64_t last_serial_activity_ = 0;
    std::deque<std::uint8_t> rx_queue_;
    std::uint64_t rx_due_ = 0;  // the next byte may arrive at this cycle
    bool rx_unread_ = false;    // a byte sits in SIO and the program has not read it
    bool rx_line_end_ = false;  // that byte was CR or LF
    std::function<void(std::uint8_t)> serial_out_;

    // One compare per instruction covers every rare event: the run loop looks at the timers,
    // the serial port, pending interrupts and stop requests only when cycles_ reaches this.
    std::uint64_t attention_ = 0;
    StopReason pending_stop_ = StopReason::STEPS;
    bool stop_pending_ = false;
    bool stop_at_self_jump_ = true;
    std::uint64_t step_end_ = UINT64_MAX;
    std::uint64_t cycle_limit_ = UINT64_MAX;
    std::uint64_t idle_cycles_ = 0;
    const std::atomic<bool>* stop_flag_ = nullptr;

    std::bitset<Z8_MEMORY_SIZE> breakpoint_at_;
    std::size_t breakpoint_count_ = 0;
    std::vector<Change>* changes_ = nullptr;
    std::int32_t return_pc_ = -1;  // step over: the address after the call, -1 when none
    std::uint16_t return_sp_ = 0;
};

}  // namespace z8dis
