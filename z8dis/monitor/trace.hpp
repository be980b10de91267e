// The trace of t and p: each instruction as u lists it, followed by what it changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/memory.hpp"
#include "render/opcode_map.hpp"
#include "sim/cpu.hpp"

namespace z8dis {

// One traced step: a taken interrupt's line (its changes end with the INTERRUPT entry), then
// the instruction at address as u lists it, if executed, with what it changed.
void append_trace(const MemoryImage& image, std::uint16_t address, const RenderStyle& style,
                  const std::vector<Change>& changes, bool executed, std::string& text);

// The changes of a call stepped over, from the state before and after it.
struct Snapshot {
    std::uint8_t registers[256];
    std::vector<std::uint8_t> program;
    std::vector<std::uint8_t> data;  // empty while data memory is program memory
};

Snapshot take_snapshot(Cpu& cpu);
std::vector<Change> changes_since(Cpu& cpu, const Snapshot& before);

}  // namespace z8dis
