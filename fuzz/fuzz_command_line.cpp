// libFuzzer target: arbitrary command lines over a small project. An input is the command line
// (arguments at blanks, the first is the base name), then up to three files after a line
// "==file==": prog.asm, lib/head.inc and lib/table.bin; the folders lib and out exist.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assembler_hooks.hpp"
#include "driver.hpp"
#include "fuzz_support.hpp"

namespace {

constexpr std::string_view FILE_SEPARATOR = "\n==file==\n";
const char* const FILE_NAMES[] = {"prog.asm", "lib/head.inc", "lib/table.bin"};

// Every file below the scratch folder with its bytes.
std::map<std::string, std::string> snapshot() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        const std::string name = entry.path().string();
        files[name] = entry.is_regular_file() ? z8fuzz::read_file(name) : "<folder>";
    }
    return files;
}

// Arguments stay inside the scratch folder: no absolute path and no way up.
std::string confined(std::string argument) {
    for (std::size_t at = argument.find(".."); at != std::string::npos; at = argument.find(".."))
        argument[at] = '_';
    for (std::size_t at = argument.find("=/"); at != std::string::npos; at = argument.find("=/"))
        argument[at + 1] = '_';
    if (!argument.empty() && argument[0] == '/') argument[0] = '_';
    return argument;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const z8fuzz::ScratchDir dir;
    static const bool entered = chdir(dir.path().c_str()) == 0;
    if (!entered) z8fuzz::fail("cannot enter the scratch folder");
    dir.clear();
    std::filesystem::create_directory("lib");
    std::filesystem::create_directory("out");

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t end = input.find(FILE_SEPARATOR);
    const std::string command = input.substr(0, end);
    for (const char* name : FILE_NAMES) {
        if (end == std::string::npos) break;
        const std::size_t start = end + FILE_SEPARATOR.size();
        end = input.find(FILE_SEPARATOR, start);
        z8fuzz::write_file(name, input.substr(start, end == std::string::npos ? end : end - start));
    }
    std::vector<std::string> args;
    std::istringstream words(command);
    for (std::string word; words >> word && args.size() < 64;) args.push_back(confined(word));

    const auto before = snapshot();
    z8fuzz::NullStream out;
    const int status = z8asm::run_assembler(args, out, z8fuzz::ASSEMBLER_HOOKS);
    if (status < 0 || status > 2) z8fuzz::fail("exit status " + std::to_string(status));
    // A failed run changes no file and leaves none behind.
    if (status != 0 && snapshot() != before)
        z8fuzz::fail("files changed after status " + std::to_string(status));
    return 0;
}
