// The single path of every object byte and the three object formats.
#pragma once

#include <cstdint>

namespace z8asm {

struct AssemblerContext;

// The pending data record of the Motorola and Intel formats.
struct RecordBuffer {
    std::uint8_t record_data[32] = {};
    int record_count = 0;
    std::uint16_t record_address = 0;
    std::uint8_t record_checksum = 0;
};

void emit_byte(AssemblerContext& ctx, std::uint16_t value);
void set_object_address(AssemblerContext& ctx, std::uint16_t address);
void finish_srec(AssemblerContext& ctx);
void finish_intel(AssemblerContext& ctx);

}  // namespace z8asm
