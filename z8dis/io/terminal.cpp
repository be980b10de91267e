// Ctrl-C at a terminal, and plain reading there.
#include "io/terminal.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace z8dis {
namespace {

// The one piece of state outside a run's context: a signal handler can reach nothing else.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void on_interrupt(int) {
    interrupted.store(true);
}

}  // namespace

void install_interrupt_handler() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a read waiting at the prompt returns, so the line can be cancelled.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
}

std::atomic<bool>& interrupt_flag() {
    return interrupted;
}

bool TerminalLineSource::read_line(const std::string& prompt, std::string& line) {
    // A Ctrl-C while a command ran has been seen by it, or had nothing to stop.
    interrupted.store(false);
    out_ << prompt << std::flush;
    line.clear();
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got == 1) {
            if (c == '\n') break;
            line += c;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            if (interrupted.exchange(false)) {
                line.clear();
                // The terminal has echoed ^C.
                out_ << "\n" << prompt << std::flush;
            }
            continue;
        }
        // Ctrl-D: after typed characters it hands them over as a line, on an empty line it
        // is the end of this read.
        if (got == 0 && !line.empty()) break;
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

}  // namespace z8dis
