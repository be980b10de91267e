// libFuzzer target: arbitrary source text through both passes of z8asm, in every object format
// with the listing and the symbol table on, in both syntaxes, and with pass 1's record replayed
// and not.
#include <cstdint>
#include <filesystem>
#include <string>

#include "assembler_hooks.hpp"
#include "driver.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const z8fuzz::ScratchDir dir;
    dir.clear();
    const std::string base = dir.path() + "/prog";
    z8fuzz::write_file(base + ".asm", data, size);

    int first_status = -1;
    for (const char* format : {"-m", "-i", "-z"}) {
        std::error_code ignored;
        std::filesystem::remove(base + ".hex", ignored);
        z8fuzz::NullStream out;
        const int status =
            z8asm::run_assembler({base, format, "-l", "-s"}, out, z8fuzz::ASSEMBLER_HOOKS);
        if (status != 0 && status != 1) z8fuzz::fail("exit status " + std::to_string(status));
        if (first_status >= 0 && status != first_status)
            z8fuzz::fail("the object format changed the outcome");
        first_status = status;
        // A failed run leaves no object file and no temporary file behind.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            if (name == "prog.asm" || (name == "prog.hex" && status == 0)) continue;
            z8fuzz::fail("left behind after status " + std::to_string(status) + ": " + name);
        }
        // The Zilog syntax reads the same text another way: any outcome but a crash is fine, and
        // a failed run leaves nothing behind there too.
        std::filesystem::remove(base + ".hex", ignored);
        const int zilog = z8asm::run_assembler({base, format, "-l", "-s", "--syntax=zilog"}, out,
                                               z8fuzz::ASSEMBLER_HOOKS);
        if (zilog != 0 && zilog != 1)
            z8fuzz::fail("Zilog syntax: exit status " + std::to_string(zilog));
        if (zilog != 0 && std::filesystem::exists(base + ".hex"))
            z8fuzz::fail("Zilog syntax: object file left behind");
    }
    z8fuzz::check_replay(base, {"-l", "-s"});
    z8fuzz::check_replay(base, {"-l", "--syntax=zilog"});
    return 0;
}
