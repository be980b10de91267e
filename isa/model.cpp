// The models by id and by name.
#include "isa/model.hpp"

#include "isa/codec.hpp"
#include "isa/ez8.hpp"
#include "isa/z8.hpp"

namespace isa {
namespace {

const CpuModel* const MODELS[] = {&Z8_MODEL, &Z86C_MODEL, &EZ8_MODEL};

}  // namespace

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
