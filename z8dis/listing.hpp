// The u and uf commands: twenty instructions to the console and to the listing file.
#pragma once

#include <cstdint>
#include <string>

namespace z8dis {

struct MonitorState;

// Lists twenty instructions from current_address on the console and advances past them; with a
// pending uf request and an open listing file, the same twenty go to the file as well.
void disassemble_page(MonitorState& state);
// Asks for the file name and the hex-listing question; the outcome is listing_file and
// hex_listing. The end of input at either question counts as no answer.
void open_listing_file(MonitorState& state);
void disassemble_page_to_file(MonitorState& state);
// The raw-byte column of one instruction: count bytes, always ten characters wide.
void print_raw_bytes(const MonitorState& state, std::string& sink, std::uint16_t address,
                     int count);

}  // namespace z8dis
