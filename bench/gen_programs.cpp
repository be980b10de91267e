// Writes large, realistic benchmark programs: Z8 source for z8asm and an x86-64 program for
// GNU as with the same number of lines and labels, line for line.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "program_generator.hpp"

namespace {

using z8bench::Generator;
using z8bench::Options;
using z8bench::X86_FIRMWARE_HEADER;
using z8bench::X86_MACRO_HEADER;
using z8bench::X86_TICK;
using z8bench::Z8_FIRMWARE_HEADER;
using z8bench::Z8_MACRO_HEADER;
using z8bench::Z8_TICK;

// Takes the arguments as option and value pairs and returns false for an unknown option, which
// makes main print the usage. An option not given keeps its default from Options, and a repeated
// one takes its last value.
bool parse(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option needs a value, so a last argument standing alone fails here, before
        // argv[++i] would hand std::string the null pointer that ends argv.
        if (i + 1 >= argc) return false;
        const std::string value = argv[++i];
        if (arg == "--lines")
            opt.lines = std::strtol(value.c_str(), nullptr, 10);
        else if (arg == "--label-every")
            opt.label_every = std::max(1, std::atoi(value.c_str()));
        else if (arg == "--seed")
            opt.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (arg == "--image-bytes")
            opt.image_bytes = std::strtol(value.c_str(), nullptr, 10);
        else if (arg == "--z8")
            opt.z8_path = value;
        else if (arg == "--x86")
            opt.x86_path = value;
        else if (arg == "--zilog")
            opt.zilog_path = value;
        else if (arg == "--macros")
            opt.macros = value == "yes";
        else if (arg == "--firmware")
            opt.firmware = value == "yes";
        else
            return false;
    }
    // The Zilog-syntax twin has no macros; an image has no header.
    if ((opt.macros || opt.firmware) && (!opt.zilog_path.empty() || opt.image_bytes > 0))
        return false;
    // Both kinds of header go to the program's path with ".inc" added, so one run can write just
    // one of them.
    if (opt.macros && opt.firmware) return false;
    return !opt.z8_path.empty() || !opt.x86_path.empty() || !opt.zilog_path.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::cout << "usage: z8bench_gen [--lines N] [--label-every K] [--seed S]\n"
                     "                   [--image-bytes B] [--z8 FILE.asm] [--x86 FILE.s]\n"
                     "                   [--zilog FILE.asm] [--macros yes | --firmware yes]\n";
        return 2;
    }
    std::ofstream z8;
    std::ofstream x86;
    std::ofstream zilog;
    if (!opt.z8_path.empty()) z8.open(opt.z8_path);
    if (!opt.x86_path.empty() && opt.image_bytes == 0) x86.open(opt.x86_path);
    if (!opt.zilog_path.empty()) zilog.open(opt.zilog_path);
    // An output that was not asked for goes in as null, and emit_text skips it. A file that failed
    // to open goes in as null too, and its stream keeps the failure for the check at the end.
    Generator gen(opt, z8.is_open() ? &z8 : nullptr, x86.is_open() ? &x86 : nullptr,
                  zilog.is_open() ? &zilog : nullptr);
    gen.run();
    // These names must match the INCLUDE lines that Generator::run writes. Each unnamed stream is
    // flushed and closed at the end of its own statement.
    if (opt.macros) {
        if (!opt.z8_path.empty()) std::ofstream(opt.z8_path + ".inc") << Z8_MACRO_HEADER;
        if (!opt.x86_path.empty()) std::ofstream(opt.x86_path + ".inc") << X86_MACRO_HEADER;
    }
    // The ".tick" name must match the INCLUDE line in firmware_line.
    if (opt.firmware) {
        if (!opt.z8_path.empty()) {
            std::ofstream(opt.z8_path + ".inc") << Z8_FIRMWARE_HEADER;
            std::ofstream(opt.z8_path + ".tick") << Z8_TICK;
        }
        if (!opt.x86_path.empty()) {
            std::ofstream(opt.x86_path + ".inc") << X86_FIRMWARE_HEADER;
            std::ofstream(opt.x86_path + ".tick") << X86_TICK;
        }
    }
    // Closing flushes what is still buffered, so an error such as a full disk may show up only
    // here. The streams are therefore tested after it.
    z8.close();
    x86.close();
    zilog.close();
    if ((!opt.z8_path.empty() && !z8) || (!opt.x86_path.empty() && !x86) ||
        (!opt.zilog_path.empty() && !zilog)) {
        std::cout << "z8bench_gen: cannot write the output files\n";
        return 1;
    }
    return 0;
}
