// Fill, move, compare and search over ranges of the image.
#include "monitor/blocks.hpp"

namespace z8dis {

// These loops work on the image one byte at a time and keep nothing between calls. The monitor's
// f, m, c and se commands call them after read_range has refused an end below start.
void fill_memory(MemoryImage& image, std::uint16_t start, std::uint16_t end, std::uint8_t value) {
    // Wider than an address on purpose: with end at FFFF, a 16-bit counter would wrap to 0000 and
    // never finish.
    for (unsigned address = start; address <= end; ++address) {
        set_image_byte(image, static_cast<std::uint16_t>(address), value);
    }
}

void move_memory(MemoryImage& image, std::uint16_t start, std::uint16_t end, std::uint16_t dest) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{end} - start + 1);
    for (unsigned address = start; address <= end; ++address) {
        bytes.push_back(image_byte(image, static_cast<std::uint16_t>(address)));
    }
    // Writing starts only after all reads: copying 1000-1002 to 1001 directly would spread the
    // byte at 1000 up to 1003.
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        set_image_byte(image, static_cast<std::uint16_t>(dest + k), bytes[k]);
    }
}

std::vector<std::uint16_t> compare_memory(const MemoryImage& image, std::uint16_t start,
                                          std::uint16_t end, std::uint16_t dest) {
    std::vector<std::uint16_t> differences;
    for (unsigned offset = 0; offset <= unsigned{end} - start; ++offset) {
        const auto here = static_cast<std::uint16_t>(start + offset);
        // The cast wraps: dest FFFF at offset 1 gives 0000.
        const auto there = static_cast<std::uint16_t>(dest + offset);
        if (image_byte(image, here) != image_byte(image, there)) differences.push_back(here);
    }
    return differences;
}

std::vector<std::uint16_t> search_memory(const MemoryImage& image, std::uint16_t start,
                                         std::uint16_t end,
                                         const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint16_t> found;
    // Without this, an empty pattern would match at every address.
    if (bytes.empty()) return found;
    for (unsigned address = start; address <= end; ++address) {
        std::size_t k = 0;
        // The size test comes first to keep bytes[k] in bounds.
        while (k < bytes.size() &&
               image_byte(image, static_cast<std::uint16_t>(address + k)) == bytes[k])
            ++k;
        if (k == bytes.size()) found.push_back(static_cast<std::uint16_t>(address));
    }
    return found;
}

}  // namespace z8dis
