// The Z8's register bus and the peripherals behind its control registers.
#include "sim/z8_chip.hpp"

#include <algorithm>

namespace z8dis {

// Looks the name up with the monitor's view of the registers; the -1 for an unknown name lies
// outside the register range, so callers must test for it before indexing.
int control_register_address(std::string_view name, const isa::CpuModel& cpu) {
    const isa::ControlRegister* reg = isa::find_control_register(cpu, name, isa::MONITOR);
    return reg == nullptr ? -1 : reg->address;
}

void Z8Chip::reset() {
    // The counter is wider than a byte on purpose: an 8-bit one would wrap from FF to 00 and the
    // loop would not end.
    for (unsigned a = 0xF0; a <= 0xFF; ++a) regs[a] = 0;
    regs[REG_P01M] = 0x4D;
    regs[REG_P2M] = 0xFF;
    ipr_written_ = false;
    interrupts_.reset();
    timers_.reset();
    serial_.reset(line_delay_cycles());
}

std::uint8_t Z8Chip::read(std::uint8_t a, bool program) {
    // Callers reach this only for 80 and up. Without the extended registers, 80-EF read as FF and
    // writes to them are dropped unlogged.
    if (a < 0xF0) return extended_registers_ ? regs[a] : 0xFF;
    switch (a) {
        case REG_SIO:
            if (program && serial_.took(clock_.cycles, character_cycles(), line_delay_cycles()))
                clock_.attend_now();
            return regs[a];
        case REG_T0:
            // The count is worked out only up to the last catch_up, so time must be brought
            // forward first, even for the monitor's read. That can latch requests on the way.
            catch_up();
            return timers_.count(0);
        case REG_T1:
            catch_up();
            return timers_.count(1);
        default:
            return regs[a];
    }
}

void Z8Chip::write(std::uint8_t a, std::uint8_t v, bool program) {
    if (a < 0xF0) {
        if (!extended_registers_) return;
        regs[a] = v;
        log_.note(Change::REGISTER, a, v);
        return;
    }
    switch (a) {
        case REG_SIO:
            if (program && serial_mode()) {
                catch_up();
                // regs[SIO] is left alone here, so a byte received earlier can still be read after
                // a send.
                serial_.send(v, clock_.cycles, regs[REG_P3M] & PARITY_ON);
                clock_.attend_now();
            } else {
                regs[a] = v;
            }
            break;
        case REG_TMR:
            // The order matters for the timer registers and P3M: catch_up charges the cycles
            // already elapsed to the old settings, then the new value is stored, then the clock is
            // told to attend, since the next event may have moved.
            catch_up();
            regs[a] = v;
            timers_.control(v, regs[REG_PRE0], regs[REG_PRE1], clock_.cycles / 4);
            clock_.attend_now();
            break;
        case REG_T0:
        case REG_T1:
            catch_up();
            timers_.set_reload(a == REG_T0 ? 0 : 1, v);
            regs[a] = v;
            clock_.attend_now();
            break;
        case REG_PRE0:
        case REG_PRE1:
        case REG_P3M:
            catch_up();
            regs[a] = v;
            clock_.attend_now();
            break;
        case REG_IRQ:
            if (program && interrupts_.frozen()) return;
            regs[a] = v;
            clock_.attend_now();
            break;
        case REG_IMR:
            regs[a] = v;
            clock_.attend_now();
            break;
        case REG_IPR:
            regs[a] = v;
            ipr_written_ = true;
            break;
        case REG_FLAGS:
            regs[a] = v;
            log_.note(Change::FLAGS, 0, v);
            return;
        case REG_SPH:
        case REG_SPL:
            regs[a] = v;
            // Either half logs the whole pointer: SPH 12 and SPL 34 give 1234. The return keeps a
            // second, plain register entry out of the log.
            log_.note(Change::SP, 0,
                      static_cast<std::uint16_t>(regs[REG_SPH] << 8 | regs[REG_SPL]));
            return;
        default:
            regs[a] = v;
            break;
    }
    log_.note(Change::REGISTER, a, v);
}

void Z8Chip::request(unsigned n) {
    if (interrupts_.latch(n, regs[REG_IRQ])) log_.note(Change::REGISTER, REG_IRQ, regs[REG_IRQ]);
}

unsigned Z8Chip::acknowledge_interrupt() {
    if (ipr_written_ && !reserved_priority_seen_ && Interrupts::reserved_priority(regs[REG_IPR])) {
        reserved_priority_seen_ = true;
        reserved_priority_untold_ = true;
        // The IPR value is copied because the program may rewrite the register before
        // take_reserved_priority is asked.
        reserved_ipr_ = regs[REG_IPR];
    }
    const unsigned n = Interrupts::first_by_priority(
        regs[REG_IPR], Interrupts::enabled_requests(regs[REG_IRQ], regs[REG_IMR]));
    // Only the bit taken is cleared: with n = 4, an IRQ of 30 becomes 20 and request 5 stays
    // pending.
    regs[REG_IRQ] = static_cast<std::uint8_t>(regs[REG_IRQ] & ~(1u << n));
    regs[REG_IMR] = static_cast<std::uint8_t>(regs[REG_IMR] & ~IMR_ENABLE);
    log_.note(Change::REGISTER, REG_IRQ, regs[REG_IRQ]);
    log_.note(Change::REGISTER, REG_IMR, regs[REG_IMR]);
    return n;
}

bool Z8Chip::take_reserved_priority(std::uint8_t& ipr) {
    if (!reserved_priority_untold_) return false;
    reserved_priority_untold_ = false;
    ipr = reserved_ipr_;
    return true;
}

// A character is 10 bits, 11 with parity, of 16 T0 end of counts each.
std::uint64_t Z8Chip::character_cycles() const {
    const std::uint64_t bits = (regs[REG_P3M] & PARITY_ON) ? 11 : 10;
    // A reload of 0 stands for a full 256 counts. With no parity, a reload of 3 and a divisor of
    // 13, a character takes 10 * 16 * 3 * 13 * 4 = 24960 cycles.
    const std::uint64_t counts = timers_.reload(0) == 0 ? 256 : timers_.reload(0);
    return bits * 16 * counts * Timers::prescaler_divisor(regs[REG_PRE0]) * 4;
}

// T1's end of count is IRQ5; T0's is IRQ4, in serial mode only once the byte sent is out.
void Z8Chip::end_of_counts(unsigned which, std::uint64_t ends) {
    // However many ends have passed since the last call, one request is made; only the serial bit
    // clock uses their number.
    if (ends == 0) return;
    if (which == 1) {
        request(5);
    } else if (!serial_mode()) {
        request(4);
    } else if (serial_.bit_clock(ends)) {
        request(4);
    }
}

void Z8Chip::catch_up() {
    // Timers run on ticks of four cycles. The tick is absolute, so the remainder dropped here
    // (cycles 4 to 7 all give tick 1) is not lost to later calls.
    const std::uint64_t tick = clock_.cycles / 4;
    end_of_counts(0, timers_.advance(0, tick, regs[REG_PRE0]));
    end_of_counts(1, timers_.advance(1, tick, regs[REG_PRE1]));
    // At most one byte is received per call.
    if (serial_mode() && serial_.arrival_due(clock_.cycles)) {
        const std::uint8_t byte = serial_.receive(clock_.cycles);
        regs[REG_SIO] = byte;
        log_.note(Change::REGISTER, REG_SIO, byte);
        request(3);
    }
}

std::uint64_t Z8Chip::next_event() const {
    const std::uint64_t arrival = serial_mode() ? serial_.next_arrival() : SerialPort::NEVER;
    return std::min({arrival, timers_.next_end_of_count(0, regs[REG_PRE0]),
                     timers_.next_end_of_count(1, regs[REG_PRE1])});
}

// T0's end of count (IRQ4, in serial mode only to end a byte being sent), T1's (IRQ5), a queued
// byte arriving (IRQ3).
std::uint8_t Z8Chip::wake_sources() const {
    std::uint8_t sources = 0;
    const bool serial = serial_mode();
    // In serial mode a running T0 with nothing being sent wakes nothing. With T1 counting and a
    // byte queued as well, the result is 28: bits 5 and 3. IMR is not consulted.
    if (timers_.counting(0, regs[REG_PRE0]) && (!serial || serial_.sending())) sources |= 1u << 4;
    if (timers_.counting(1, regs[REG_PRE1])) sources |= 1u << 5;
    if (serial && serial_.queued() != 0) sources |= 1u << 3;
    return sources;
}

}  // namespace z8dis
