// z8dis: the monitor on standard input and output.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "monitor.hpp"
#ifdef Z8_HAVE_LIBEDIT
#include "line_editor.hpp"
#endif

int main(int argc, char** argv) {
    // Past a file-size limit a write then fails with its message instead of killing the monitor.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
#ifdef Z8_HAVE_LIBEDIT
    if (auto editor = z8dis::make_terminal_line_source(argv[0], std::cout)) {
        return z8dis::run_program(args, *editor, std::cout);
    }
#endif
    z8dis::StreamLineSource input(std::cin, std::cout);
    return z8dis::run_program(args, input, std::cout);
}
