// The memory image and the current address: what the monitor's commands read and change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace z8dis {

inline constexpr std::size_t IMAGE_SIZE = 0x10000;

// IMAGE_SIZE bytes once allocated; the monitor allocates it at start-up.
using MemoryImage = std::vector<std::uint8_t>;

// The image and the address where the next u, d or a begins.
struct Memory {
    MemoryImage image;
    std::uint16_t current_address = 0;
};

// The one place where a 16-bit address meets the image.
inline std::uint8_t image_byte(const MemoryImage& image, std::uint16_t address) {
    return image[address];
}
inline void set_image_byte(MemoryImage& image, std::uint16_t address, std::uint8_t value) {
    image[address] = value;
}

inline void advance_current_address(Memory& memory, int count) {
    memory.current_address = static_cast<std::uint16_t>(memory.current_address + count);
}

}  // namespace z8dis
