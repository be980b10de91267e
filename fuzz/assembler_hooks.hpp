// What the assembler's fuzz targets share: the run's seams.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "driver.hpp"
#include "fuzz_support.hpp"

namespace z8fuzz {

// Under the sanitizers the assembler's limit of expanded lines takes seconds to reach, which
// would pass for a hang: the fuzzers end expansions sooner (a source that reaches the limit is
// assembled six times by the structure target, five seconds at 100,000 lines).
inline const z8asm::RunHooks ASSEMBLER_HOOKS = [] {
    z8asm::RunHooks hooks;
    hooks.max_expanded_lines = 50000;
    return hooks;
}();

// Pass 2 writes some lines from pass 1's record: the run must give what assembling every line
// again gives, to the byte, in the listing, the messages and the object file.
inline void check_replay(const std::string& base, const std::vector<std::string>& options) {
    std::string runs[2];
    for (const bool replay : {true, false}) {
        z8asm::RunHooks hooks = ASSEMBLER_HOOKS;
        hooks.replay = replay;
        std::error_code ignored;
        std::filesystem::remove(base + ".hex", ignored);
        std::ostringstream out, err;
        std::vector<std::string> args{base};
        args.insert(args.end(), options.begin(), options.end());
        const int status = z8asm::run_assembler(args, out, err, hooks);
        std::string object;
        if (std::filesystem::exists(base + ".hex")) object = read_file(base + ".hex");
        runs[replay ? 0 : 1] =
            std::to_string(status) + "\n" + out.str() + "\n" + err.str() + "\n" + object;
    }
    if (runs[0] != runs[1]) fail("the replay of pass 1 changed the run");
}

}  // namespace z8fuzz
