// The u and uf commands: twenty instructions to the console and to the listing file.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace z8dis {

struct MonitorState;

void disassemble_page(MonitorState& state);
void open_listing_file(MonitorState& state);
void disassemble_page_to_file(MonitorState& state);
void print_raw_bytes(const MonitorState& state, std::ostream& sink, std::uint16_t address,
                     int count);

}  // namespace z8dis
