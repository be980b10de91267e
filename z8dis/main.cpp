#include <iostream>

#include "monitor.hpp"

int main() { return z8dis::run_monitor(std::cin, std::cout); }
