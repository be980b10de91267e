// T0 and T1.
#include "sim/timers.hpp"

namespace z8dis {

void Timers::reset() {
    timers_[0] = Timer{};
    timers_[1] = Timer{};
}

void Timers::load(Timer& timer, std::uint8_t pre, std::uint64_t tick) {
    timer.count = timer.reload == 0 ? 256 : timer.reload;
    timer.prescale = prescaler_divisor(pre);
    timer.synced_tick = tick;
}

void Timers::control(std::uint8_t tmr, std::uint8_t pre0, std::uint8_t pre1, std::uint64_t tick) {
    Timer& t0 = timers_[0];
    Timer& t1 = timers_[1];
    if (tmr & 0x01) load(t0, pre0, tick);
    if (tmr & 0x04) load(t1, pre1, tick);
    // The loads come first, so one write can load and start a timer. A count of 0 must not run:
    // count - 1 in count_to would wrap.
    t0.running = (tmr & 0x02) && t0.count != 0;
    t1.running = (tmr & 0x08) && t1.count != 0;
}

std::uint64_t Timers::count_to(Timer& timer, std::uint64_t tick, std::uint8_t pre) {
    std::uint64_t n = tick - timer.synced_tick;
    timer.synced_tick = tick;
    const std::uint32_t p = prescaler_divisor(pre);
    std::uint64_t ends = 0;
    while (n > 0) {
        // The current count ends after what is left of the prescaler, each further one after p
        // ticks. With count 3, prescale 2 and p 4 that is 10 ticks; n = 7 leaves count 1 and
        // prescale 3, the 3 ticks missing.
        const std::uint64_t to_end = timer.prescale + std::uint64_t{timer.count - 1} * p;
        if (n < to_end) {
            if (n < timer.prescale) {
                timer.prescale -= static_cast<std::uint32_t>(n);
            } else {
                const std::uint64_t rest = n - timer.prescale;
                timer.count -= static_cast<std::uint32_t>(1 + rest / p);
                timer.prescale = static_cast<std::uint32_t>(p - rest % p);
            }
            return ends;
        }
        n -= to_end;
        ++ends;
        if (pre & 0x01) {  // modulo-N: reload and go on
            timer.count = timer.reload == 0 ? 256 : timer.reload;
            // A changed prescaler divisor applies in full from here.
            timer.prescale = p;
        } else {
            // Single pass: the ticks left in n are dropped, and count reads 0 until the next load.
            timer.count = 0;
            timer.running = false;
            return ends;
        }
    }
    return ends;
}

}  // namespace z8dis
