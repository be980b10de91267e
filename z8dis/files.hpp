// The monitor's side of the file system: input files opened for the loaders, and the binary
// file that wb writes from the image.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

#include "memory.hpp"

namespace z8dis {

// Opens name for binary reading; false for a file that cannot be opened and for a directory.
bool open_input(const std::string& name, std::ifstream& in);

// Writes the image from start to end, both included, to name and reports any failure on out.
// A regular file is replaced whole or not at all; a device or a pipe is written as it stands.
void write_binary(const MemoryImage& image, const std::string& name, std::uint16_t start,
                  std::uint16_t end, std::ostream& out);

}  // namespace z8dis
