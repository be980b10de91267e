// libFuzzer target: a small project of files. An input is prog.asm, then up to three files after
// a line "==file==": head.inc beside it, lib/deep.inc in the -I folder and table.bin; each is
// assembled in both syntaxes, so that INCLUDE, INCBIN, IF, MACRO, REPT and local labels are
// reached from every kind of line.
#include <cstdint>
#include <filesystem>
#include <string>

#include "assembler_hooks.hpp"
#include "driver.hpp"
#include "fuzz_support.hpp"

namespace {

constexpr std::string_view FILE_SEPARATOR = "\n==file==\n";
const char* const FILE_NAMES[] = {"head.inc", "lib/deep.inc", "table.bin"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const z8fuzz::ScratchDir dir;
    dir.clear();
    const std::string folder = dir.path();
    std::filesystem::create_directory(folder + "/lib");

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t end = input.find(FILE_SEPARATOR);
    z8fuzz::write_file(folder + "/prog.asm", input.substr(0, end));
    for (const char* name : FILE_NAMES) {
        if (end == std::string::npos) break;
        const std::size_t start = end + FILE_SEPARATOR.size();
        end = input.find(FILE_SEPARATOR, start);
        z8fuzz::write_file(folder + "/" + name,
                           input.substr(start, end == std::string::npos ? end : end - start));
    }

    const std::string base = folder + "/prog";
    for (const char* syntax : {"--syntax=native", "--syntax=zilog"}) {
        std::error_code ignored;
        for (const char* made : {".hex", ".sym", ".d"})
            std::filesystem::remove(base + made, ignored);
        z8fuzz::NullStream out;
        const int status =
            z8asm::run_assembler({base, "-l", "-s", "-y", "-M", "-I", folder + "/lib", syntax}, out,
                                 z8fuzz::ASSEMBLER_HOOKS);
        if (status != 0 && status != 1) z8fuzz::fail("exit status " + std::to_string(status));
        // A failed run leaves no object file and no temporary file behind.
        if (status != 0) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name == "prog.asm" || name == "head.inc" || name == "table.bin" ||
                    name == "lib")
                    continue;
                z8fuzz::fail(std::string(syntax) + ": left behind after a failure: " + name);
            }
        }
        z8fuzz::check_replay(base, {"-l", "-I", folder + "/lib", syntax});
    }
    return 0;
}
