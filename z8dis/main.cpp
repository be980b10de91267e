// z8dis: the monitor on standard input and output.
#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "io/serial_input.hpp"
#include "io/terminal.hpp"
#include "monitor/monitor.hpp"
#ifdef Z8_HAVE_LIBEDIT
#include "io/line_editor.hpp"
#endif

int main(int argc, char** argv) {
    // Past a file-size limit a write then fails with its message instead of killing the monitor.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // At a terminal Ctrl-C cancels the line being typed; the image and its changes stay.
    const bool at_terminal = isatty(STDIN_FILENO) != 0;
    if (at_terminal) z8dis::install_interrupt_handler();
    // Keys at a terminal, or standard input for --run, while a simulated program runs.
    z8dis::DescriptorSerialInput serial_in(STDIN_FILENO);
    const z8dis::ProgramStreams streams{std::cout, std::cerr, &serial_in, at_terminal};
#ifdef Z8_HAVE_LIBEDIT
    if (auto editor = z8dis::make_terminal_line_source(argv[0], std::cout)) {
        return z8dis::run_program(args, *editor, streams);
    }
#endif
    if (at_terminal) {
        z8dis::TerminalLineSource input(std::cout);
        return z8dis::run_program(args, input, streams);
    }
    z8dis::StreamLineSource input(std::cin, std::cout);
    return z8dis::run_program(args, input, streams);
}
