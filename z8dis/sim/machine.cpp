// The change log of the trace.
#include "sim/machine.hpp"

namespace z8dis {

// Within one instruction a register written twice is one change; a taken interrupt's changes
// end with its INTERRUPT entry, so they never merge with the instruction's after it.
void ChangeLog::append(Change::Kind kind, std::uint16_t address, std::uint16_t value) {
    if (kind != Change::INTERRUPT) {
        for (auto it = changes_->rbegin(); it != changes_->rend(); ++it) {
            if (it->kind == Change::INTERRUPT) break;
            if (it->kind == kind && it->address == address) {
                it->value = value;
                return;
            }
        }
    }
    changes_->push_back(Change{kind, address, value});
}

}  // namespace z8dis
