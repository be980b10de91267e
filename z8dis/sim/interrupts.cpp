// Interrupt priority.
#include "sim/interrupts.hpp"

namespace z8dis {

namespace {

// IPR bits 4, 3 and 0 pick the order of the groups; the reserved 000 and 111 act as 001 and 110.
enum { GROUP_A, GROUP_B, GROUP_C };
// clang-format off
constexpr std::uint8_t GROUP_ORDER[8][3] = {
    {GROUP_C, GROUP_A, GROUP_B},  // 000
    {GROUP_C, GROUP_A, GROUP_B},  // 001
    {GROUP_A, GROUP_B, GROUP_C},  // 010
    {GROUP_A, GROUP_C, GROUP_B},  // 011
    {GROUP_B, GROUP_C, GROUP_A},  // 100
    {GROUP_C, GROUP_B, GROUP_A},  // 101
    {GROUP_B, GROUP_A, GROUP_C},  // 110
    {GROUP_B, GROUP_A, GROUP_C},  // 111
};
// clang-format on

}  // namespace

// Within a group, IPR bits 5 (A), 2 (B) and 1 (C) choose which of its two requests comes first.
unsigned Interrupts::first_by_priority(std::uint8_t ipr, std::uint8_t pending) {
    const std::uint8_t members[3][2] = {
        {static_cast<std::uint8_t>(ipr & 0x20 ? 3 : 5),
         static_cast<std::uint8_t>(ipr & 0x20 ? 5 : 3)},
        {static_cast<std::uint8_t>(ipr & 0x04 ? 0 : 2),
         static_cast<std::uint8_t>(ipr & 0x04 ? 2 : 0)},
        {static_cast<std::uint8_t>(ipr & 0x02 ? 4 : 1),
         static_cast<std::uint8_t>(ipr & 0x02 ? 1 : 4)},
    };
    for (unsigned g = 0; g < 3; ++g) {
        for (const std::uint8_t candidate : members[GROUP_ORDER[group_code(ipr)][g]]) {
            if (pending & 1u << candidate) return candidate;
        }
    }
    return 0;
}

}  // namespace z8dis
