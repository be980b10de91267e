// The u and uf commands: twenty instructions to the console and to the listing file.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <string>

#include "line_source.hpp"
#include "memory.hpp"

namespace z8dis {

// The listing file of uf: opened at the first uf that names one, appended to by every later uf,
// closed when the monitor ends.
struct ListingFile {
    std::ofstream file;  // in use while is_open()
    bool with_hex = false;
    bool error_reported = false;  // a write error is told once, at the uf that met it
};

// u: twenty instructions from current_address on the console, and current_address past them.
void disassemble_page(Memory& memory, std::ostream& console);
// uf: the same twenty on the console and, when it is open, in the listing file.
void disassemble_page_to_file(Memory& memory, ListingFile& listing, std::ostream& console);
// Asks for the file name and the hex-listing question; the end of input at either question
// counts as no answer. A file that does not open leaves the listing closed.
void open_listing_file(ListingFile& listing, LineSource& input, std::ostream& console);
void close_listing_file(ListingFile& listing, std::ostream& console);
// The line u prints for the instruction at address, without the line end; returns its length.
int append_listing_line(const MemoryImage& image, std::uint16_t address, std::string& sink);
// The same without the address and byte columns, which give way to eight blanks.
int append_instruction(const MemoryImage& image, std::uint16_t address, std::string& sink);
// The raw-byte column of one instruction: count bytes, always ten characters wide.
void print_raw_bytes(const MemoryImage& image, std::string& sink, std::uint16_t address, int count);

}  // namespace z8dis
