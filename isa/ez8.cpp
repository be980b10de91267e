// The eZ8 model: its two opcode pages and its forms over its tables.
#include "isa/ez8.hpp"

#include "isa/codec.hpp"
#include "isa/form_index.hpp"

namespace isa {
namespace {

constexpr std::uint16_t NONE = 0xFFFF;

constexpr std::uint16_t row_index(unsigned page, unsigned opcode) {
    for (std::size_t i = 0; i < std::size(EZ8_ROWS); ++i) {
        if (EZ8_ROWS[i].page == page && EZ8_ROWS[i].opcode == opcode)
            return static_cast<std::uint16_t>(i);
    }
    return NONE;
}

// A page's row of each opcode; on page 1 an opcode without one is the prefix's own row, so
// that 1Fh before an unassigned byte lists as one unassigned byte.
constexpr Page page_of(unsigned page, std::uint8_t prefix) {
    Page result{prefix, {}};
    for (unsigned opcode = 0; opcode < 256; ++opcode) {
        const std::uint16_t index = row_index(page, opcode);
        result.row[opcode] = index != NONE ? index : row_index(0, EZ8_PREFIX);
    }
    return result;
}

// No byte of a page has two rows, and every byte of page 0 has one.
constexpr bool one_row_per_byte() {
    int count[2][256] = {};
    for (const Row& row : EZ8_ROWS) {
        if (row.page > 1 || row.cpus != EZ8_ONLY) return false;
        ++count[row.page][row.opcode];
    }
    for (int opcode = 0; opcode < 256; ++opcode) {
        if (count[0][opcode] != 1 || count[1][opcode] > 1) return false;
    }
    return true;
}
static_assert(one_row_per_byte(), "the eZ8 has one row per opcode byte of each page");

constexpr Page EZ8_PAGES[] = {page_of(0, 0), page_of(1, EZ8_PREFIX)};

// Each form names a row of its own operation: the index below leaves none out.
constexpr bool forms_name_their_rows() {
    for (const Form& form : EZ8_FORMS) {
        if (EZ8_ROWS[EZ8_PAGES[form.page].row[form.opcode]].op != form.op) return false;
    }
    return true;
}
static_assert(forms_name_their_rows(), "a form names a row of its own operation");
static_assert(forms_stand_together(EZ8_FORMS), "a mnemonic's forms stand together");

constexpr std::array<FormRange, ALL_OP_COUNT> EZ8_FORM_RANGES =
    form_ranges(EZ8_ROWS, EZ8_FORMS, EZ8_PAGES);

}  // namespace

// Its interrupt entry is not counted either (0), as its rows' cycles are not.
// clang-format off
constexpr CpuModel EZ8_MODEL = {
    CpuId::EZ8, "ez8", FEATURE_HALT_STOP | FEATURE_PREFIX_PAGE, 12, 0,
    {EZ8_CONTROL_REGISTERS, std::size(EZ8_CONTROL_REGISTERS)},
    {Z8_CONDITIONS, std::size(Z8_CONDITIONS)},
    {EZ8_ROWS, std::size(EZ8_ROWS)}, {EZ8_PAGES, std::size(EZ8_PAGES)},
    {EZ8_FORMS, std::size(EZ8_FORMS)}, &EZ8_FORM_RANGES,
    {EZ8_ALIASES, std::size(EZ8_ALIASES)},
};
// clang-format on

}  // namespace isa
