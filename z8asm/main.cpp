// The z8asm executable: argv to run_assembler, its status to the shell.
#include <iostream>
#include <string>
#include <vector>

#include "driver.hpp"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return z8asm::run_assembler(args, std::cout);
}
