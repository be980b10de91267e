// The z8asm executable: argv to run_assembler, its status to the shell.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "driver.hpp"

int main(int argc, char** argv) {
    // Past a file-size limit a write then fails with its message instead of killing the run
    // and leaving the temporary object file behind.
    std::signal(SIGXFSZ, SIG_IGN);
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = z8asm::run_assembler(args, std::cout, std::cerr);
    // A listing or message that could not be written is a failure, even after a good run.
    std::cout.flush();
    if (!std::cout && status == 0) status = 1;
    return status;
}
