// What the isa tests share: facts of the field layouts, written here independently of the
// tables they check.
#pragma once

#include "isa/model.hpp"

namespace isa_test {

// The bytes an instruction needs to hold a field, its opcode included.
inline unsigned bytes_for(isa::Field field) {
    using isa::Field;
    switch (field) {
        case Field::NONE:
        case Field::OP_HIGH:
            return 1;
        case Field::B2:
        case Field::B2_HIGH:
        case Field::B2_LOW:
        case Field::B2_BIT7:
        case Field::B2_BITS6_4:
            return 2;
        case Field::B3:
        case Field::B2_B3:
        case Field::INDEX:
        case Field::INDEX_HIGH:
        case Field::ER_B2_B3H:
        case Field::ER_B2L_B3:
            return 3;
        case Field::ER_B3L_B4:
            return 4;
    }
    return 0;
}

}  // namespace isa_test
