// What the loader targets share: a monitor state whose console input is always at its end.
#pragma once

#include <string>

#include "monitor.hpp"

namespace z8fuzz {

// A loader asks no questions; should one ever read, it meets the end of input.
class NoInput : public z8dis::LineSource {
public:
    bool read_line(const std::string&, std::string&) override { return false; }
};

}  // namespace z8fuzz
