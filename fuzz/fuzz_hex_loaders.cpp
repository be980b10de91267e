// libFuzzer target: arbitrary file bytes through the Intel hex and Motorola S-record loaders.
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "io/loaders.hpp"
#include "io/memory.hpp"

// Puts the raw input in one scratch file, which each write truncates, and gives it to both loaders
// in turn over the same image and start address. Their results are ignored, since refusing a file
// is fine; only the image's size must hold.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const z8fuzz::ScratchDir dir;
    const std::string path = dir.path() + "/object.hex";
    z8fuzz::write_file(path, data, size);

    z8fuzz::NullStream out;
    z8dis::MemoryImage image(z8dis::IMAGE_SIZE, 0);
    std::uint16_t hex_load_start = 0;
    z8dis::load_intel_hex(image, path, hex_load_start, out);
    z8dis::load_motorola_hex(image, path, hex_load_start, out);
    if (image.size() != z8dis::IMAGE_SIZE) z8fuzz::fail("the image changed its size");
    return 0;
}
