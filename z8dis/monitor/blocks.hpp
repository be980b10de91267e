// Ranges of the image: fill, move, compare and search. A range runs from start to end, both
// included, end not below start; a destination range wraps at FFFF, as the image does.
#pragma once

#include <cstdint>
#include <vector>

#include "io/memory.hpp"

namespace z8dis {

void fill_memory(MemoryImage& image, std::uint16_t start, std::uint16_t end, std::uint8_t value);

// Copies as if through a buffer, so overlapping ranges come out right either way.
void move_memory(MemoryImage& image, std::uint16_t start, std::uint16_t end, std::uint16_t dest);

// Every address of the range whose byte differs from the one at the same offset from dest.
std::vector<std::uint16_t> compare_memory(const MemoryImage& image, std::uint16_t start,
                                          std::uint16_t end, std::uint16_t dest);

// Every address of the range where the bytes begin; a match may run past end and across FFFF.
std::vector<std::uint16_t> search_memory(const MemoryImage& image, std::uint16_t start,
                                         std::uint16_t end, const std::vector<std::uint8_t>& bytes);

}  // namespace z8dis
