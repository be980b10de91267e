// The renderer that turns an instruction's bytes into its text: what the instruction is comes
// from the instruction set (isa/), how a listing writes it is the disassembler's own: the
// mnemonic column, the two notations, names for jump and call targets.
#pragma once

#include <cstdint>
#include <string>

#include "isa/codec.hpp"
#include "isa/model.hpp"

namespace z8dis {

class SymbolTable;

// The two notations a listing is written in: the native one, which z8asm reads by default, and
// the Zilog convention of z8asm --syntax=zilog (%hex numbers, control-register names).
enum class Notation { NATIVE, ZILOG };

// How the renderer writes: the notation, the CPU, and names for jump and call targets.
struct RenderStyle {
    Notation notation = Notation::NATIVE;
    isa::CpuId cpu = isa::CpuId::Z8;
    const SymbolTable* symbols = nullptr;  // none: every target as its address
    // radix 16: the native notation's register numbers and immediates as $hex (r:$20, #$0a),
    // which z8asm reads back; working registers, bits and displacements stay as they are.
    bool hex_numbers = false;
};

inline bool is_working_register(std::uint8_t v) {
    return (v & 0xF0) == 0xE0;
}

// The longest instruction: the eZ8's 1Fh page holds five bytes, the classic parts' three.
inline constexpr int MAX_INSTRUCTION_LENGTH = 5;

// The bytes of the instruction whose opcode is op, on a CPU with one opcode page.
int instruction_length(std::uint8_t op, isa::CpuId cpu);
// The bytes of the instruction at bytes (MAX_INSTRUCTION_LENGTH of them, whether or not its
// length takes them), a prefix page's included.
int instruction_length(const std::uint8_t* bytes, isa::CpuId cpu);

// A condition code's name (0-15) as the notation writes it, in lower case; nothing for the
// Zilog notation's unconditional jump.
void append_condition_name(unsigned code, std::string& sink, const RenderStyle& style = {});

// The renderer works on bytes alone: op is the opcode at address, b2 and b3 the two bytes after
// it, whether or not its length takes them. Each appends to sink, without a line end.

// The mnemonic column: the mnemonic text, padded to the operand field's column.
void append_mnemonic(std::uint8_t op, std::string& sink, const RenderStyle& style = {});
// The operand field, without a leading separator.
void render_operands(std::uint8_t op, std::uint8_t b2, std::uint8_t b3, std::uint16_t address,
                     std::string& sink, const RenderStyle& style = {});
// The mnemonic text and the operand field: the instruction as a listing line shows it.
void render_instruction(std::uint8_t op, std::uint8_t b2, std::uint8_t b3, std::uint16_t address,
                        std::string& sink, const RenderStyle& style = {});
// The same for the instruction at bytes, MAX_INSTRUCTION_LENGTH of them: the form that every
// CPU's listing takes, the eZ8's prefix page included.
void render_instruction(const std::uint8_t* bytes, std::uint16_t address, std::string& sink,
                        const RenderStyle& style = {});
// The instruction at bytes as the style's CPU decodes it: its row's length is the line's.
isa::Instruction decode_instruction(const std::uint8_t* bytes, const RenderStyle& style);
// And its text, from what decode_instruction gave.
void render_instruction(const isa::Instruction& instruction, std::uint16_t address,
                        std::string& sink, const RenderStyle& style);

}  // namespace z8dis
