// The Z8 and Z86C models: each CPU's opcode index and forms over the shared tables.
#include "isa/z8.hpp"

#include "isa/codec.hpp"
#include "isa/form_index.hpp"

namespace isa {
namespace {

constexpr Table<Row> ROWS{Z8_ROWS, std::size(Z8_ROWS)};

// The CPU's row of each opcode; 0xFFFF where it has none.
constexpr Page page_of(CpuId cpu) {
    Page page{0, {}};
    for (std::uint16_t& index : page.row) index = 0xFFFF;
    for (std::size_t i = 0; i < std::size(Z8_ROWS); ++i) {
        if ((Z8_ROWS[i].cpus & cpu_bit(cpu)) != 0) {
            page.row[Z8_ROWS[i].opcode] = static_cast<std::uint16_t>(i);
        }
    }
    return page;
}

// Every byte has exactly one row of the CPU, on page 0.
constexpr bool one_row_per_byte(CpuId cpu) {
    int count[256] = {};
    for (const Row& row : Z8_ROWS) {
        if (row.page != 0) return false;
        if ((row.cpus & cpu_bit(cpu)) != 0) ++count[row.opcode];
    }
    for (int n : count) {
        if (n != 1) return false;
    }
    return true;
}
static_assert(one_row_per_byte(CpuId::Z8) && one_row_per_byte(CpuId::Z86C),
              "each CPU has one row per opcode byte");

constexpr Page Z8_PAGES[] = {page_of(CpuId::Z8)};
constexpr Page Z86C_PAGES[] = {page_of(CpuId::Z86C)};

static_assert(forms_stand_together(Z8_FORMS), "a mnemonic's forms stand together");

constexpr std::array<FormRange, ALL_OP_COUNT> Z8_FORM_RANGES =
    form_ranges(Z8_ROWS, Z8_FORMS, Z8_PAGES);
constexpr std::array<FormRange, ALL_OP_COUNT> Z86C_FORM_RANGES =
    form_ranges(Z8_ROWS, Z8_FORMS, Z86C_PAGES);

constexpr Table<ControlRegister> CONTROL_REGISTERS{Z8_CONTROL_REGISTERS,
                                                   std::size(Z8_CONTROL_REGISTERS)};
constexpr Table<Condition> CONDITIONS{Z8_CONDITIONS, std::size(Z8_CONDITIONS)};
constexpr Table<Form> FORMS{Z8_FORMS, std::size(Z8_FORMS)};

}  // namespace

// clang-format off
constexpr CpuModel Z8_MODEL = {
    CpuId::Z8, "z8", 0, 8, 24, CONTROL_REGISTERS, CONDITIONS, ROWS,
    {Z8_PAGES, std::size(Z8_PAGES)}, FORMS, &Z8_FORM_RANGES, {nullptr, 0},
};
constexpr CpuModel Z86C_MODEL = {
    CpuId::Z86C, "z86c", FEATURE_HALT_STOP | FEATURE_WATCHDOG, 8, 24,
    CONTROL_REGISTERS, CONDITIONS, ROWS, {Z86C_PAGES, std::size(Z86C_PAGES)}, FORMS,
    &Z86C_FORM_RANGES, {nullptr, 0},
};
// clang-format on

}  // namespace isa
