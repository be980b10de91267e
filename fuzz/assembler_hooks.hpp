// What the assembler's fuzz targets share: the run's seams.
#pragma once

#include "driver.hpp"

namespace z8fuzz {

// Under the sanitizers the assembler's limit of expanded lines takes seconds to reach, which
// would pass for a hang: the fuzzers end expansions sooner.
inline const z8asm::RunHooks ASSEMBLER_HOOKS = [] {
    z8asm::RunHooks hooks;
    hooks.max_expanded_lines = 100000;
    return hooks;
}();

}  // namespace z8fuzz
