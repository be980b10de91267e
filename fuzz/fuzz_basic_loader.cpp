// libFuzzer target: arbitrary file bytes through the BASIC-text and binary loaders. The first two
// bytes of an input choose the load address, so that records running past 0xFFFF are reached.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "io/loaders.hpp"
#include "io/memory.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const z8fuzz::ScratchDir dir;
    if (size < 2) return 0;
    const auto address = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const std::string path = dir.path() + "/program.bas";
    z8fuzz::write_file(path, data + 2, size - 2);

    // An image of distinct bytes, so that a stray write shows.
    static const std::vector<std::uint8_t> before = [] {
        std::vector<std::uint8_t> image(z8dis::IMAGE_SIZE);
        for (std::size_t i = 0; i < image.size(); ++i)
            image[i] = static_cast<std::uint8_t>(i * 7 + 3);
        return image;
    }();
    z8fuzz::NullStream out;
    z8dis::MemoryImage image = before;

    // Both loaders refuse a file as a whole: a refusal leaves the image as it was.
    if (!z8dis::load_basic_text(image, path, address, out) && image != before)
        z8fuzz::fail("bf changed the image and reported failure");
    const z8dis::MemoryImage after_basic = image;
    if (!z8dis::load_binary(image, path, address, out) && image != after_basic)
        z8fuzz::fail("rb changed the image and reported failure");
    if (image.size() != z8dis::IMAGE_SIZE) z8fuzz::fail("the image changed its size");
    return 0;
}
