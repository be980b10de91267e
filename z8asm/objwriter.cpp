// The single path of every object byte and the three object formats.
#include "objwriter.hpp"

#include <ostream>

#include "driver.hpp"

namespace z8asm {

namespace {

constexpr char UPPER_DIGITS[] = "0123456789ABCDEF";
constexpr char LOWER_DIGITS[] = "0123456789abcdef";

// Longest record line: mark, count, address, type, 32 data bytes, checksum, line end.
constexpr int RECORD_LINE_MAX = 1 + 2 + 4 + 2 + 2 * RecordBuffer::CAPACITY + 2 + 1;

struct LineBuilder {
    char text[RECORD_LINE_MAX];
    int length = 0;
    std::uint8_t checksum = 0;

    void put(char c) { text[length++] = c; }
    void hex_byte(std::uint8_t value) {
        put(UPPER_DIGITS[value >> 4]);
        put(UPPER_DIGITS[value & 0xF]);
    }
    void summed_byte(std::uint8_t value) {
        hex_byte(value);
        checksum = static_cast<std::uint8_t>(checksum + value);
    }
};

void write_text(AssemblerContext& ctx, const char* text, int length) {
    if (ctx.output_file != nullptr) ctx.output_file->write(text, length);
}

// Shared by both record formats: count, address and data, each added to the checksum.
void flush_record(AssemblerContext& ctx, bool intel) {
    RecordBuffer& rec = ctx.record;
    if (rec.record_count == 0) return;
    LineBuilder line;
    if (intel) {
        line.put(':');
        line.summed_byte(static_cast<std::uint8_t>(rec.record_count));
    } else {
        line.put('S');
        line.put('1');
        line.summed_byte(static_cast<std::uint8_t>(rec.record_count + 3));
    }
    line.summed_byte(static_cast<std::uint8_t>(rec.record_address >> 8));
    line.summed_byte(static_cast<std::uint8_t>(rec.record_address & 0xFF));
    if (intel) line.hex_byte(0x00);
    for (int i = 0; i < rec.record_count; ++i) line.summed_byte(rec.record_data[i]);
    std::uint8_t check = intel ? static_cast<std::uint8_t>(0x100 - line.checksum)
                               : static_cast<std::uint8_t>(~line.checksum);
    line.hex_byte(check);
    line.put('\n');
    write_text(ctx, line.text, line.length);
    rec.record_address = static_cast<std::uint16_t>(rec.record_address + rec.record_count);
    rec.record_count = 0;
}

void buffer_record_byte(AssemblerContext& ctx, std::uint8_t b, bool intel) {
    RecordBuffer& rec = ctx.record;
    rec.record_data[rec.record_count++] = b;
    if (rec.record_count == RecordBuffer::CAPACITY) flush_record(ctx, intel);
}

void write_percent_line(AssemblerContext& ctx, std::uint16_t value, bool leading_zeros) {
    char text[8];
    int length = 0;
    text[length++] = '%';
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
        int digit = (value >> shift) & 0xF;
        started = started || digit != 0 || shift == 0 || (leading_zeros && shift <= 4);
        if (started) text[length++] = LOWER_DIGITS[digit];
    }
    text[length++] = '\n';
    write_text(ctx, text, length);
}

}  // namespace

void emit_byte(AssemblerContext& ctx, std::uint16_t value) {
    auto b = static_cast<std::uint8_t>(value & 0xFF);
    if (ctx.stmt_byte_count < static_cast<int>(sizeof ctx.stmt_bytes)) {
        ctx.stmt_bytes[ctx.stmt_byte_count++] = b;
    }
    if (ctx.pass == 2) {
        switch (ctx.output_format) {
            case FORMAT_MOTOROLA:
                buffer_record_byte(ctx, b, false);
                break;
            case FORMAT_INTEL:
                buffer_record_byte(ctx, b, true);
                break;
            default:
                write_percent_line(ctx, b, true);
                break;
        }
    }
    ++ctx.bytes_generated;
}

void set_object_address(AssemblerContext& ctx, std::uint16_t address) {
    switch (ctx.output_format) {
        case FORMAT_MOTOROLA:
            flush_srec_record(ctx);
            ctx.record.record_address = address;
            break;
        case FORMAT_INTEL:
            flush_intel_record(ctx);
            ctx.record.record_address = address;
            break;
        default:
            write_percent_line(ctx, address, false);
            break;
    }
}

void flush_srec_record(AssemblerContext& ctx) {
    flush_record(ctx, false);
}
void flush_intel_record(AssemblerContext& ctx) {
    flush_record(ctx, true);
}

void finish_srec(AssemblerContext& ctx) {
    flush_srec_record(ctx);
    write_text(ctx, "S9030000FC\n", 11);
}

void finish_intel(AssemblerContext& ctx) {
    flush_intel_record(ctx);
    write_text(ctx, ":00000001FF\n", 12);
}

void finish_percent(AssemblerContext& ctx) {
    write_text(ctx, "+\n", 2);
}

}  // namespace z8asm
