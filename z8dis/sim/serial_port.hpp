// The Z8's serial port: the bytes the program sends go to a sink as it writes SIO, each taking
// its bit times on T0; the bytes queued for it arrive one at a time, paced as a slow sender
// paces an upload to an interpreter (a character time apart, a line delay after a line end).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

namespace z8dis {

class SerialPort {
public:
    static constexpr std::uint64_t NEVER = UINT64_MAX;

    // What reset leaves: nothing in flight or unread; the first byte due at first_due.
    void reset(std::uint64_t first_due);

    void set_output(std::function<void(std::uint8_t)> sink) { out_ = std::move(sink); }
    // The program wrote SIO in serial mode: the byte goes out, and T0 counts its bits, 16 end
    // of counts a bit, with a start and a stop bit and the parity bit if on.
    void send(std::uint8_t byte, std::uint64_t now, bool parity);
    bool sending() const { return tx_end_counts_left_ != 0; }
    // T0 passed `ends` ends of count while in serial mode: true when the byte in flight is sent.
    bool bit_clock(std::uint64_t ends);

    void queue(std::string_view bytes) {
        rx_queue_.insert(rx_queue_.end(), bytes.begin(), bytes.end());
    }
    std::size_t queued() const { return rx_queue_.size(); }
    // The next queued byte may come into SIO at `now`.
    bool arrival_due(std::uint64_t now) const {
        return !rx_unread_ && !rx_queue_.empty() && now >= rx_due_;
    }
    // The cycle the next byte may arrive, NEVER while one is unread or none is queued.
    std::uint64_t next_arrival() const { return rx_unread_ || rx_queue_.empty() ? NEVER : rx_due_; }
    // The next queued byte arrives: it is unread until the program reads SIO.
    std::uint8_t receive(std::uint64_t now);
    // The program read SIO: if a byte was unread (else false), the next comes a character time
    // later, or a line delay after a line end.
    bool took(std::uint64_t now, std::uint64_t character_cycles, std::uint64_t line_delay_cycles);
    // A run starts: the next queued byte arrives a line delay from now.
    void restart_pacing(std::uint64_t now, std::uint64_t line_delay_cycles) {
        if (!rx_unread_) rx_due_ = now + line_delay_cycles;
    }

    void set_line_delay_ms(std::uint32_t ms) { line_delay_ms_ = ms; }
    std::uint32_t line_delay_ms() const { return line_delay_ms_; }

    // The last cycle a byte was sent or arrived; the idle stop counts from it.
    std::uint64_t last_activity() const { return last_activity_; }
    void count_idle_from(std::uint64_t now) {
        if (now > last_activity_) last_activity_ = now;
    }

private:
    std::deque<std::uint8_t> rx_queue_;
    std::uint64_t rx_due_ = 0;              // the next byte may arrive at this cycle
    bool rx_unread_ = false;                // a byte sits in SIO and the program has not read it
    bool rx_line_end_ = false;              // that byte was CR or LF
    std::uint32_t tx_end_counts_left_ = 0;  // T0 end-of-counts until the byte is sent
    std::uint64_t last_activity_ = 0;
    std::uint32_t line_delay_ms_ = 100;
    std::function<void(std::uint8_t)> out_;
};

}  // namespace z8dis
