// Files into the memory image: binary, BASIC text, Intel hex, Motorola S-records.
#pragma once

#include <cstdint>
#include <string>

namespace z8dis {

struct MonitorState;

// Each prints its own messages and returns true when the load succeeded.
bool load_binary(MonitorState& state, const std::string& name, std::uint16_t address);
bool load_basic_text(MonitorState& state, const std::string& name, std::uint16_t address);
bool load_intel_hex(MonitorState& state, const std::string& name);
bool load_motorola_hex(MonitorState& state, const std::string& name);

}  // namespace z8dis
