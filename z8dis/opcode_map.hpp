// Everything the disassembler knows about Z8 opcodes, and the operand renderer.
#pragma once

#include <cstdint>
#include <iosfwd>

namespace z8dis {

struct MonitorState;

struct OpcodeMapEntry {
    const char* mnemonic_text;
    std::uint16_t operand_format;
    std::uint16_t length;
};

struct ConditionCodeEntry {
    const char* name;
    std::uint16_t code;
};

extern const OpcodeMapEntry opcode_map[256];
extern const ConditionCodeEntry condition_table[20];

const char* condition_name(std::uint8_t code);
inline bool is_working_register(std::uint8_t v) { return (v & 0xF0) == 0xE0; }

// Writes the operand field of the instruction whose opcode op stands at address.
void render_operands(const MonitorState& state, std::uint8_t op, std::uint16_t address,
                     std::ostream& sink);

}  // namespace z8dis
