// libFuzzer target: arbitrary command sessions with arbitrary files. An input is the session,
// then up to three files f1, f2, f3, each after a line "==file==".
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz_support.hpp"
#include "monitor/monitor.hpp"

namespace {

constexpr std::string_view FILE_SEPARATOR = "\n==file==\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const z8fuzz::ScratchDir dir;
    static const bool entered = chdir(dir.path().c_str()) == 0;
    if (!entered) z8fuzz::fail("cannot enter the scratch folder");
    dir.clear();

    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t end = input.find(FILE_SEPARATOR);
    std::string session = input.substr(0, end);
    for (int k = 1; k <= 3 && end != std::string::npos; ++k) {
        const std::size_t start = end + FILE_SEPARATOR.size();
        end = input.find(FILE_SEPARATOR, start);
        z8fuzz::write_file("f" + std::to_string(k),
                           input.substr(start, end == std::string::npos ? end : end - start));
    }
    // File names stay inside the scratch folder: the session names no other path.
    for (char& c : session)
        if (c == '/') c = '_';

    std::istringstream in(session);
    z8fuzz::NullStream out;
    // A simulated program may run for ever: each run stops after 100,000 instructions.
    z8dis::StreamLineSource source(in, out);
    const int status = z8dis::run_monitor(source, out, {}, {}, nullptr, 100000);
    // 1: a command failed, as commands on arbitrary input do.
    if (status != 0 && status != 1) z8fuzz::fail("exit status " + std::to_string(status));
    return 0;
}
