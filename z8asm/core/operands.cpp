// Operands as values: the modes a bare expression can stand for.
#include "operands.hpp"

#include <string>

#include "fatal.hpp"

namespace z8asm {

int operand_readings(const Operand& operand, Operand* readings) {
    const bool indirect = operand.mode == AM_IND_EXPRESSION;
    if (operand.mode != AM_EXPRESSION && !indirect) {
        readings[0] = operand;
        return 1;
    }
    // A bare expression with group_register 4 and value 20 gives all five readings: working
    // register 4, working pair 4, register 20, pair 20, address 20. This order must agree with
    // first_reading, which picks its mode separately.
    int count = 0;
    const auto reading = [&](AddressMode mode, int value, bool working) {
        readings[count++] = Operand{mode, static_cast<std::int16_t>(value), working};
    };
    const int n = operand.group_register;
    const int value = operand.value;
    if (n >= 0) {
        reading(indirect ? AM_IND_WORK_REG : AM_WORK_REG, n, true);
        // A pair starts at an even register, so an odd number gets no pair reading.
        if (n % 2 == 0) reading(indirect ? AM_IND_WORK_PAIR : AM_WORK_PAIR, n, true);
    }
    if (value >= 0 && value <= 255) {
        reading(indirect ? AM_IND_REG : AM_REG, value, false);
        if (value % 2 == 0) reading(indirect ? AM_IND_PAIR : AM_PAIR, value, false);
    }
    // An "@" expression has no address reading, so one outside 0 to 255 with no group register
    // returns a count of 0.
    if (!indirect) reading(AM_DIRECT, value, false);
    return count;
}

bool reading_as(const Operand& operand, AddressMode mode, Operand& result) {
    Operand readings[MAX_READINGS];
    const int count = operand_readings(operand, readings);
    // Only the first count entries are filled in; when none matches, result keeps its old value.
    for (int i = 0; i < count; ++i) {
        if (readings[i].mode == mode) {
            result = readings[i];
            return true;
        }
    }
    return false;
}

void fail_index_offset(const AssemblerContext& ctx, std::string_view text, bool negative,
                       std::string_view at) {
    // With text "200" and negative set, the message names -200.
    const long value = ctx.syntax().structure_value(ctx, text).value;
    fatal_error("value " + std::to_string(negative ? -value : value) +
                    " does not fit in an index offset, -128 to 255",
                {}, at);
}

}  // namespace z8asm
