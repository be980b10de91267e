// The single path of every object byte and the three object formats.
#pragma once

#include <cstdint>

namespace z8asm {

struct AssemblerContext;

// The pending data record of the Motorola and Intel formats.
struct RecordBuffer {
    static constexpr int CAPACITY = 32;
    std::uint8_t record_data[CAPACITY] = {};
    int record_count = 0;
    std::uint16_t record_address = 0;
};

// emit_byte, the path of every object byte, is inline in driver.hpp; in pass 2 it hands the
// byte to this, which writes it in the object format.
void write_object_byte(AssemblerContext& ctx, std::uint8_t b);
void set_object_address(AssemblerContext& ctx, std::uint16_t address);
void flush_srec_record(AssemblerContext& ctx);
void flush_intel_record(AssemblerContext& ctx);
void finish_srec(AssemblerContext& ctx);
void finish_intel(AssemblerContext& ctx);
void finish_percent(AssemblerContext& ctx);

}  // namespace z8asm
