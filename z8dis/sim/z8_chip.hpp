// The Z8 chip around the core: its register bus. Registers 00-7F are plain memory, 80-EF exist
// only on the parts that have them, and F0-FF are the control registers, whose reads and writes
// reach the timers, the serial port and the interrupt latch. Another chip of the family is
// another such bus over its own peripherals.
#pragma once

#include <cstdint>
#include <string_view>

#include "isa/codec.hpp"
#include "isa/z8.hpp"
#include "sim/interrupts.hpp"
#include "sim/machine.hpp"
#include "sim/serial_port.hpp"
#include "sim/timers.hpp"

namespace z8dis {

// The register address of a control register's name as the monitor takes it (any case: "imr",
// "P01M"), or -1.
int control_register_address(std::string_view name, const isa::CpuModel& cpu = isa::Z8_MODEL);

class Z8Chip {
public:
    Z8Chip(Clock& clock, ChangeLog& log) : clock_(clock), log_(log) {}

    // The register file. The core reads and writes 00-7F and its own registers (FLAGS, RP,
    // SPH, SPL) here directly; everything else above 7F goes through read and write.
    std::uint8_t regs[256] = {};

    // The control registers to their reset values, the IRQ latch frozen until the first EI;
    // general registers keep their values.
    void reset();

    // The parts' options: the CPU (the Z8, or the CMOS parts with their own instructions), the
    // registers 80-EF, the crystal.
    void set_cpu(isa::CpuId cpu) { cpu_ = &isa::cpu_model(cpu); }
    const isa::CpuModel& cpu() const { return *cpu_; }
    void set_extended_registers(bool on) { extended_registers_ = on; }
    bool extended_registers() const { return extended_registers_; }
    void set_crystal_hz(std::uint64_t hz) { crystal_hz_ = hz; }
    std::uint64_t crystal_hz() const { return crystal_hz_; }
    // Cycles of the table in a millisecond: the internal clock is half the crystal.
    std::uint64_t cycles_per_ms() const { return crystal_hz_ / 2000; }
    std::uint64_t line_delay_cycles() const {
        return std::uint64_t{serial_.line_delay_ms()} * cycles_per_ms();
    }

    // A register from 80 to FF. program: an instruction's access, with its side effects (a
    // read of SIO takes the byte, a write sends it, IRQ stays frozen until EI); else the
    // monitor's, without them.
    std::uint8_t read(std::uint8_t address, bool program);
    void write(std::uint8_t address, std::uint8_t value, bool program);

    SerialPort& serial() { return serial_; }
    const SerialPort& serial() const { return serial_; }
    bool serial_mode() const { return (regs[REG_P3M] & SERIAL_ON) != 0; }

    // Timers and serial input up to the current cycle; latches what they raise.
    void catch_up();
    // The cycle of the next event the timers or the serial port will raise, or NEVER.
    std::uint64_t next_event() const;

    // What a pin or a peripheral does: latched unless the IRQ register is frozen.
    void request(unsigned n);
    // EI: requests are latched from now on.
    void unfreeze_requests() { interrupts_.unfreeze(); }
    bool interrupt_pending() const { return Interrupts::pending(regs[REG_IRQ], regs[REG_IMR]); }
    // The pending request to take (interrupt_pending() holds): cleared from IRQ, and IMR's
    // enable bit cleared, as the chip does before the core enters the vector.
    unsigned acknowledge_interrupt();
    // The first interrupt taken with a reserved IPR priority, told once: true and its IPR, the
    // first time it is asked after that interrupt; false ever after and before.
    bool take_reserved_priority(std::uint8_t& ipr);
    // The IRQ bits that the timers and the serial port can still raise with no instruction
    // running.
    std::uint8_t wake_sources() const;

private:
    static constexpr std::uint8_t SERIAL_ON = 0x40;  // P3M
    static constexpr std::uint8_t PARITY_ON = 0x80;  // P3M

    std::uint64_t character_cycles() const;
    void end_of_counts(unsigned which, std::uint64_t ends);

    Clock& clock_;
    ChangeLog& log_;
    Interrupts interrupts_;
    // IPR's reset value is the chip's undefined one, no choice of the program's: only a value
    // written since the reset is warned of.
    bool ipr_written_ = false;
    // Not cleared by reset: the warning is for the session, once.
    bool reserved_priority_seen_ = false;
    bool reserved_priority_untold_ = false;
    std::uint8_t reserved_ipr_ = 0;
    Timers timers_;
    SerialPort serial_;
    const isa::CpuModel* cpu_ = &isa::Z8_MODEL;
    bool extended_registers_ = false;
    std::uint64_t crystal_hz_ = 8000000;
};

}  // namespace z8dis
