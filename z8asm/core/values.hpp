// What an operand text becomes, in either syntax: an expression's value and an operand's
// addressing mode. Both syntaxes' readers make them; the encoders take them.
#pragma once

#include <cstdint>

#include "isa_tables.hpp"

namespace z8asm {

struct ExprValue {
    std::uint16_t value = 0;
    bool undefined_label = false;  // pass 1 met a label not defined (yet), counted as 0
};

struct Operand {
    AddressMode mode = AM_NONE;
    std::int16_t value = 0;
    bool working = false;
    // A bare address inside the working group of a known register pointer: its working register.
    std::int8_t group_register = -1;
};

}  // namespace z8asm
