// Everything the disassembler knows about Z8 opcodes, and the operand renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace z8dis {

struct MonitorState;

struct OpcodeMapEntry {
    const char* mnemonic_text;  // printed verbatim; pads the operand field to its column
    std::uint16_t operand_format;
    std::uint16_t length;
};

struct ConditionCodeEntry {
    const char* name;
    std::uint16_t code;  // the condition nibble in the high half of the byte
};

inline constexpr std::size_t OPCODE_MAP_SIZE = 256;
inline constexpr std::size_t CONDITION_TABLE_SIZE = 20;

// Indexed by the opcode byte; every byte has a row.
extern const OpcodeMapEntry opcode_map[];
// Searched in order, so the first of several synonyms is the one printed.
extern const ConditionCodeEntry condition_table[];

// code is the opcode with its low nibble cleared.
const char* condition_name(std::uint8_t code);
inline bool is_working_register(std::uint8_t v) {
    return (v & 0xF0) == 0xE0;
}

// value as digits lower-case hexadecimal digits, as every address and byte is printed.
std::string hex_text(unsigned value, int digits);
void append_hex(std::string& out, unsigned value, int digits);

// Appends the operand field of the instruction whose opcode op stands at address:
// no leading separator, no line end.
void render_operands(const MonitorState& state, std::uint8_t op, std::uint16_t address,
                     std::string& sink);

}  // namespace z8dis
