// Serial input while a program runs: a descriptor polled without blocking, a terminal in raw
// mode for the run, and the Ctrl-C that stops it.
#include "io/serial_input.hpp"

#include <poll.h>
#include <unistd.h>

#include <iterator>

#include "io/terminal.hpp"

namespace z8dis {

DescriptorSerialInput::DescriptorSerialInput(int fd) : fd_(fd), terminal_(isatty(fd) != 0) {}

DescriptorSerialInput::~DescriptorSerialInput() {
    if (running_) end_run();
}

void DescriptorSerialInput::begin_run() {
    if (running_) return;
    running_ = true;
    // Ctrl-C stops the run, whether or not it would end the process elsewhere (--run).
    sigaction(SIGINT, nullptr, &previous_sigint_);
    install_interrupt_handler();
    interrupt_flag().store(false);
    if (terminal_ && tcgetattr(fd_, &saved_) == 0) {
        // Keys go to the program one by one and unechoed, as to a serial line: Enter is CR.
        // ISIG stays on, so Ctrl-C still arrives as the signal that stops the run.
        termios raw = saved_;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSANOW, &raw);
    }
}

void DescriptorSerialInput::end_run() {
    if (!running_) return;
    running_ = false;
    if (terminal_) tcsetattr(fd_, TCSANOW, &saved_);
    sigaction(SIGINT, &previous_sigint_, nullptr);
}

bool DescriptorSerialInput::poll(std::string& bytes) {
    if (ended_) return false;
    pollfd ready{fd_, POLLIN, 0};
    if (::poll(&ready, 1, 0) <= 0 || (ready.revents & (POLLIN | POLLHUP)) == 0) return true;
    // One buffer per call: a source that never ends (a device) is read as the program uses it.
    char buffer[4096];
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0) return true;  // interrupted or not ready: try again at the next poll
    // A terminal in raw mode reads 0 bytes when no key is waiting; elsewhere 0 is the end.
    if (got == 0) {
        if (!terminal_) ended_ = true;
        return !ended_;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    return true;
}

const std::atomic<bool>* DescriptorSerialInput::stop_flag() const {
    return &interrupt_flag();
}

bool StreamSerialInput::poll(std::string& bytes) {
    bytes.append(std::istreambuf_iterator<char>(in_), std::istreambuf_iterator<char>());
    return false;
}

}  // namespace z8dis
