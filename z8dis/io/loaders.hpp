// Files into the memory image: binary, BASIC text, Intel hex, Motorola S-records.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "io/memory.hpp"

namespace z8dis {

// Each prints its own messages to out and returns true when the load succeeded.
bool load_binary(MemoryImage& image, const std::string& name, std::uint16_t address,
                 std::ostream& out);
bool load_basic_text(MemoryImage& image, const std::string& name, std::uint16_t address,
                     std::ostream& out);
// hex_load_start is the start address a hex load reports: the first data record sets it, so a
// file without data records reports the one of the load before.
bool load_intel_hex(MemoryImage& image, const std::string& name, std::uint16_t& hex_load_start,
                    std::ostream& out);
bool load_motorola_hex(MemoryImage& image, const std::string& name, std::uint16_t& hex_load_start,
                       std::ostream& out);

// The file as S-records or Intel hex when its first character that is not a blank says so ('S'
// and a digit, ':'), otherwise as binary at 0000: what the command line's file names get. A
// file of text that is none of these is refused, naming rb for loading it all the same.
bool load_file_by_content(MemoryImage& image, const std::string& name,
                          std::uint16_t& hex_load_start, std::ostream& out);

}  // namespace z8dis
