// libFuzzer target: the benchmark generator's programs, from seeds and sizes the input picks,
// written in both syntaxes, must assemble to the same object bytes.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "driver.hpp"
#include "fuzz_support.hpp"
#include "program_generator.hpp"

namespace {

std::uint64_t take(const std::uint8_t*& data, std::size_t& size, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes && size > 0; ++i, ++data, --size) value = value << 8 | *data;
    return value;
}

// The object file of BASE.asm, or "" when it does not assemble.
std::string assemble(const std::string& base, const std::string& source, const char* syntax,
                     const char* format) {
    z8fuzz::write_file(base + ".asm", source);
    z8fuzz::NullStream out;
    const int status = z8asm::run_assembler({base, format, syntax}, out);
    if (status != 0) z8fuzz::fail(std::string(syntax) + ": a generated program failed");
    return z8fuzz::read_file(base + ".hex");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const z8fuzz::ScratchDir dir;
    dir.clear();

    z8bench::Options options;
    options.seed = take(data, size, 8);
    options.lines = 26 + static_cast<long>(take(data, size, 2) % 3000);
    options.label_every = 1 + static_cast<int>(take(data, size, 1) % 30);
    // A few inputs ask for an image of an exact size instead of a line count.
    const std::uint64_t image = take(data, size, 2);
    if (image % 8 == 0) options.image_bytes = 16 + static_cast<long>(image % 4096);
    const char* format = "-m";
    switch (take(data, size, 1) % 3) {
        case 1:
            format = "-i";
            break;
        case 2:
            format = "-z";
            break;
    }

    std::ostringstream native, zilog;
    z8bench::Generator(options, &native, nullptr, &zilog).run();
    const std::string base = dir.path() + "/prog";
    const std::string native_object = assemble(base, native.str(), "--syntax=native", format);
    const std::string zilog_object = assemble(base, zilog.str(), "--syntax=zilog", format);
    if (native_object != zilog_object) z8fuzz::fail("the two syntaxes gave different bytes");
    return 0;
}
