// Hex records from the image: the text that wm and wi write.
#pragma once

#include <cstdint>
#include <string>

#include "io/memory.hpp"

namespace z8dis {

// Bytes of data in one record, as most tools write them.
inline constexpr int RECORD_DATA_BYTES = 16;

// start to end, both included (end not below start): an empty S0 header, S1 records and an S9
// end record.
std::string motorola_records(const MemoryImage& image, std::uint16_t start, std::uint16_t end);
// The same range as Intel data records (type 00) and an end record (type 01).
std::string intel_records(const MemoryImage& image, std::uint16_t start, std::uint16_t end);

}  // namespace z8dis
