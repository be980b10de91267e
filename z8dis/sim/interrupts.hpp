// The Z8's six interrupt requests: the latch in IRQ, frozen from reset to the first EI, and the
// priority among the pending ones that IPR chooses.
#pragma once

#include <cstdint>

namespace z8dis {

inline constexpr std::uint8_t IMR_ENABLE = 0x80;  // IMR bit 7: interrupts on
inline constexpr unsigned IRQ_COUNT = 6;

class Interrupts {
public:
    void reset() { frozen_ = true; }
    // EI: from now on requests are latched.
    void unfreeze() { frozen_ = false; }
    bool frozen() const { return frozen_; }

    // Latches request n into irq; false when it is frozen or no request (n above 5).
    bool latch(unsigned n, std::uint8_t& irq) const {
        if (frozen_ || n >= IRQ_COUNT) return false;
        irq = static_cast<std::uint8_t>(irq | 1u << n);
        return true;
    }

    static std::uint8_t enabled_requests(std::uint8_t irq, std::uint8_t imr) {
        return irq & imr & 0x3F;
    }
    static bool pending(std::uint8_t irq, std::uint8_t imr) {
        return (imr & IMR_ENABLE) && enabled_requests(irq, imr);
    }
    // The request IPR lets in first among the pending ones (a mask, not empty).
    static unsigned first_by_priority(std::uint8_t ipr, std::uint8_t pending);
    // IPR bits 4, 3 and 0, which order the three groups; 000 and 111 are reserved.
    static unsigned group_code(std::uint8_t ipr) {
        return (ipr >> 2 & 4) | (ipr >> 2 & 2) | (ipr & 1);
    }
    static bool reserved_priority(std::uint8_t ipr) {
        return group_code(ipr) == 0 || group_code(ipr) == 7;
    }

private:
    bool frozen_ = true;
};

}  // namespace z8dis
