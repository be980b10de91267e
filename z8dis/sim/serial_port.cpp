// The serial port.
#include "sim/serial_port.hpp"

namespace z8dis {

// The receive queue, the sink and the line delay are kept across a reset.
void SerialPort::reset(std::uint64_t first_due) {
    tx_end_counts_left_ = 0;
    last_activity_ = 0;
    rx_unread_ = false;
    rx_line_end_ = false;
    rx_due_ = first_due;
}

// The sink gets the byte at once; only the end of sending waits, for 160 ends of count, or 176
// with parity. A send before then starts the count over.
void SerialPort::send(std::uint8_t byte, std::uint64_t now, bool parity) {
    if (out_) out_(byte);
    tx_end_counts_left_ = 16u * (parity ? 11 : 10);
    last_activity_ = now;
}

bool SerialPort::bit_clock(std::uint64_t ends) {
    if (tx_end_counts_left_ == 0 || ends == 0) return false;
    if (ends < tx_end_counts_left_) {
        tx_end_counts_left_ -= static_cast<std::uint32_t>(ends);
        return false;
    }
    // Ends beyond the last bit are dropped, and the zero makes later calls return false until the
    // next send.
    tx_end_counts_left_ = 0;
    return true;
}

std::uint8_t SerialPort::receive(std::uint64_t now) {
    // The queue must hold a byte here; arrival_due tests that.
    const std::uint8_t byte = rx_queue_.front();
    rx_queue_.pop_front();
    rx_unread_ = true;
    rx_line_end_ = byte == '\r' || byte == '\n';
    last_activity_ = now;
    return byte;
}

bool SerialPort::took(std::uint64_t now, std::uint64_t character_cycles,
                      std::uint64_t line_delay_cycles) {
    if (!rx_unread_) return false;
    rx_unread_ = false;
    rx_due_ = now + (rx_line_end_ ? line_delay_cycles : character_cycles);
    return true;
}

}  // namespace z8dis
