// Files into the memory image: binary, BASIC text, Intel hex, Motorola S-records and z8asm's
// percent format.
#pragma once

#include <cstddef>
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
// file without data records reports the one of the load before. A file in z8asm's percent format
// loads as that format, whichever of the two is asked for.
bool load_intel_hex(MemoryImage& image, const std::string& name, std::uint16_t& hex_load_start,
                    std::ostream& out);
bool load_motorola_hex(MemoryImage& image, const std::string& name, std::uint16_t& hex_load_start,
                       std::ostream& out);

// The file as S-records, Intel hex or the percent format when its first character that is not a
// blank says so ('S' and a digit, ':', '%'), otherwise as binary at 0000: what the command
// line's file names get. A file of text that is none of these is refused, naming rb for
// loading it all the same. A UTF-8 byte-order mark at the start of the file is passed over.
// bytes_loaded, when given, receives the count of bytes the load put into the image.
bool load_file_by_content(MemoryImage& image, const std::string& name,
                          std::uint16_t& hex_load_start, std::ostream& out,
                          std::size_t* bytes_loaded = nullptr);

}  // namespace z8dis
