// The operations' mnemonics and the models by id and by name.
#include "isa/model.hpp"

#include <iterator>

#include "isa/codec.hpp"
#include "isa/z8.hpp"

namespace isa {
namespace {

// clang-format off
constexpr std::string_view MNEMONICS[] = {
    "INVALID",
    "ADC",  "ADD",  "AND",  "CALL", "CCF",  "CLR",  "COM",  "CP",   "DA",   "DEC",  "DECW",
    "DI",   "DJNZ", "EI",   "INC",  "INCW", "IRET", "JP",   "JR",   "LD",   "LDC",  "LDCI",
    "LDE",  "LDEI", "NOP",  "OR",   "POP",  "PUSH", "RCF",  "RET",  "RL",   "RLC",  "RR",
    "RRC",  "SBC",  "SCF",  "SRA",  "SRP",  "SUB",  "SWAP", "TCM",  "TM",   "XOR",
    "HALT", "STOP", "WDH",  "WDT",
};
// clang-format on
static_assert(std::size(MNEMONICS) == OP_COUNT, "a mnemonic for every operation");

const CpuModel* const MODELS[] = {&Z8_MODEL, &Z86C_MODEL};

}  // namespace

std::string_view mnemonic(Op op) {
    return MNEMONICS[static_cast<std::size_t>(op)];
}

const CpuModel& cpu_model(CpuId id) {
    return *MODELS[static_cast<std::size_t>(id)];
}

const CpuModel* find_cpu(std::string_view name) {
    for (const CpuModel* model : MODELS) {
        if (equal_ignoring_case(model->name, name)) return model;
    }
    return nullptr;
}

}  // namespace isa
