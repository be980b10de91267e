// The Z8's two counters, T0 and T1: a 6-bit prescaler and an 8-bit count each, single pass or
// modulo-N, counting a tick every 4 cycles. They keep their own time: the chip brings them to
// the present only when a register of theirs is touched or an end of count is due.
#pragma once

#include <cstdint>

namespace z8dis {

class Timers {
public:
    static constexpr std::uint64_t NEVER = UINT64_MAX;

    // The prescaler register's divisor: bits 7-2, 0 dividing by 64.
    static std::uint32_t prescaler_divisor(std::uint8_t pre) {
        const std::uint32_t n = pre >> 2;
        return n == 0 ? 64 : n;
    }

    void reset();
    // T0 or T1 written: the count that the next load takes.
    void set_reload(unsigned which, std::uint8_t value) { timers_[which].reload = value; }
    std::uint8_t reload(unsigned which) const { return timers_[which].reload; }
    // T0 or T1 read: the count now (once advanced).
    std::uint8_t count(unsigned which) const {
        return static_cast<std::uint8_t>(timers_[which].count);
    }
    // TMR written at prescaler tick `tick`: bits 0 and 2 load T0 and T1, bits 1 and 3 let them
    // count.
    void control(std::uint8_t tmr, std::uint8_t pre0, std::uint8_t pre1, std::uint64_t tick);
    // T1 counts only on the internal clock (PRE1 bit 1); its external input is not driven.
    bool counting(unsigned which, std::uint8_t pre) const {
        return timers_[which].running && (which == 0 || (pre & 0x02));
    }
    // advance and next_end_of_count are asked for between every two instructions of a trace;
    // inline, a stopped timer costs a test: the recorded loop of bench/sim_bench.sh runs 71 M
    // instructions/s against 59 with both out of line.

    // Brings timer `which` (pre: its prescaler register) to tick; the ends of count it passed.
    std::uint64_t advance(unsigned which, std::uint64_t tick, std::uint8_t pre) {
        if (counting(which, pre)) return count_to(timers_[which], tick, pre);
        timers_[which].synced_tick = tick;
        return 0;
    }
    // The cycle of the timer's next end of count, NEVER while it does not count.
    std::uint64_t next_end_of_count(unsigned which, std::uint8_t pre) const {
        if (!counting(which, pre)) return NEVER;
        const Timer& timer = timers_[which];
        const std::uint32_t p = prescaler_divisor(pre);
        return 4 * (timer.synced_tick + timer.prescale + std::uint64_t{timer.count - 1} * p);
    }

private:
    struct Timer {
        std::uint32_t count = 0;     // 1-256 while counting; 0 after a single pass or reset
        std::uint32_t prescale = 0;  // prescaler ticks left before the next count
        std::uint64_t synced_tick = 0;
        bool running = false;
        std::uint8_t reload = 0;
    };

    void load(Timer& timer, std::uint8_t pre, std::uint64_t tick);
    std::uint64_t count_to(Timer& timer, std::uint64_t tick, std::uint8_t pre);

    Timer timers_[2];
};

}  // namespace z8dis
