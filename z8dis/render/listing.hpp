// The u and uf commands: twenty instructions to the console and to the listing file.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

#include "io/line_source.hpp"
#include "io/memory.hpp"
#include "render/opcode_map.hpp"

namespace z8dis {

// The listing file of uf: opened at the first uf that names one, appended to by every later uf,
// closed when the monitor ends.
struct ListingFile {
    std::ofstream file;  // in use while is_open()
    bool with_hex = false;
    bool error_reported = false;  // a write error is told once, at the uf that met it
};

// u: twenty instructions from current_address on the console, and current_address past them.
void disassemble_page(Memory& memory, std::ostream& console, const RenderStyle& style = {});
// uf: the same twenty on the console and, when it is open, in the listing file. False when
// writing the file failed.
bool disassemble_page_to_file(Memory& memory, ListingFile& listing, std::ostream& console,
                              const RenderStyle& style = {});
// Asks for the file name and the hex-listing question; the end of input at either question
// counts as no answer. A named file that does not open leaves the listing closed: false.
bool open_listing_file(ListingFile& listing, LineSource& input, std::ostream& console);
// False when a write to the file failed, now or at an earlier uf.
bool close_listing_file(ListingFile& listing, std::ostream& console);
// The line u prints for the instruction at address (without symbol lines and line end); returns
// the instruction's length.
int append_listing_line(const MemoryImage& image, std::uint16_t address, const RenderStyle& style,
                        std::string& sink);
// The raw-byte column of one instruction: count bytes, always width characters wide (ten for
// the classic parts' three bytes, sixteen for the eZ8's five: raw_bytes_width).
void print_raw_bytes(const MemoryImage& image, std::string& sink, std::uint16_t address, int count,
                     int width = 10);
int raw_bytes_width(isa::CpuId cpu);

}  // namespace z8dis
