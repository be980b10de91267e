// A person at a terminal: Ctrl-C as a request rather than the end of the monitor, and plain line
// reading that a Ctrl-C cancels.
#pragma once

#include <atomic>
#include <ostream>
#include <string>

#include "io/line_source.hpp"

namespace z8dis {

// SIGINT sets the interrupt flag instead of ending the program. Installed only when standard
// input is a terminal, so that a piped script stays interruptible as before.
void install_interrupt_handler();

// Raised by Ctrl-C (SIGINT); whoever acts on it lowers it. A long command may poll it to stop.
std::atomic<bool>& interrupt_flag();

// Reads lines from standard input at a terminal without line editing. Ctrl-C cancels the line
// being typed and shows the prompt again; Ctrl-D on an empty line ends that read only.
class TerminalLineSource : public LineSource {
public:
    explicit TerminalLineSource(std::ostream& out) : out_(out) {}
    bool read_line(const std::string& prompt, std::string& line) override;
    bool at_terminal() const override { return true; }

private:
    std::ostream& out_;
};

}  // namespace z8dis
