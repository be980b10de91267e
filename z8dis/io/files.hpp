// The monitor's side of the file system: input files opened for the loaders, and the binary
// file that wb writes from the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

#include "io/memory.hpp"

namespace z8dis {

// Opens name for binary reading; false for a file that cannot be opened and for a directory.
bool open_input(const std::string& name, std::ifstream& in);

// Writes length bytes to name and reports any failure on out; false then. A regular file is
// replaced whole or not at all and keeps its permissions; a symbolic link is written through;
// a device or a pipe is written as it stands.
bool write_output_file(const std::string& name, const void* bytes, std::size_t length,
                       std::ostream& out);

// wb: the image from start to end, both included; an end below start is refused.
bool write_binary(const MemoryImage& image, const std::string& name, std::uint16_t start,
                  std::uint16_t end, std::ostream& out);

}  // namespace z8dis
