// A model's index of its forms by operation, built at compile time alike for every CPU.
#pragma once

#include <array>
#include <cstddef>

#include "isa/model.hpp"

namespace isa {

// Where each operation's forms stand among a CPU's forms, counting only those that name one of
// that CPU's rows of the operation (the Z8 and the Z86C share one list of forms).
template <std::size_t ROWS, std::size_t FORMS>
constexpr std::array<FormRange, ALL_OP_COUNT> form_ranges(const Row (&rows)[ROWS],
                                                          const Form (&forms)[FORMS],
                                                          const Page* pages) {
    std::array<FormRange, ALL_OP_COUNT> ranges{};
    for (std::size_t i = 0; i < FORMS; ++i) {
        const Form& form = forms[i];
        if (rows[pages[form.page].row[form.opcode]].op != form.op) continue;
        FormRange& range = ranges[static_cast<std::size_t>(form.op)];
        if (range.count == 0) range.first = static_cast<std::uint16_t>(i);
        ++range.count;
    }
    return ranges;
}

// An operation's forms stand together, so that one range holds them all.
template <std::size_t FORMS>
constexpr bool forms_stand_together(const Form (&forms)[FORMS]) {
    for (std::size_t i = 0; i < FORMS; ++i) {
        for (std::size_t j = i + 2; j < FORMS; ++j) {
            if (forms[j].op == forms[i].op && forms[j - 1].op != forms[i].op) return false;
        }
    }
    return true;
}

}  // namespace isa
