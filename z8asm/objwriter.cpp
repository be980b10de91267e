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

// The two upper-case hex digits of every byte, so that a record line is built a pair at a time.
constexpr auto HEX_PAIRS = [] {
    struct Pairs {
        char text[256][2];
    } pairs{};
    for (int i = 0; i < 256; ++i) {
        pairs.text[i][0] = UPPER_DIGITS[i >> 4];
        pairs.text[i][1] = UPPER_DIGITS[i & 0xF];
    }
    return pairs;
}();

// Straight into the stream's buffer: a record line needs none of the stream's formatting. A
// short write marks the stream failed, as its own write would.
void write_text(AssemblerContext& ctx, const char* text, int length) {
    std::ostream* file = ctx.output_file;
    if (file != nullptr && file->rdbuf()->sputn(text, length) != length) {
        file->setstate(std::ios::badbit);
    }
}

// Shared by both record formats: count, address and data, each added to the checksum. The line
// is built through a local pointer, which the stores of its characters cannot alias.
void flush_record(AssemblerContext& ctx, bool intel) {
    RecordBuffer& rec = ctx.record;
    if (rec.record_count == 0) return;
    char text[RECORD_LINE_MAX];
    char* end = text;
    unsigned checksum = 0;
    auto hex_byte = [&end](unsigned value) {
        end[0] = HEX_PAIRS.text[value][0];
        end[1] = HEX_PAIRS.text[value][1];
        end += 2;
    };
    auto summed_byte = [&](unsigned value) {
        hex_byte(value);
        checksum += value;
    };
    const auto count = static_cast<unsigned>(rec.record_count);
    *end++ = intel ? ':' : 'S';
    if (!intel) *end++ = '1';
    summed_byte(intel ? count : count + 3);
    summed_byte(rec.record_address >> 8);
    summed_byte(rec.record_address & 0xFF);
    if (intel) hex_byte(0x00);
    for (unsigned i = 0; i < count; ++i) summed_byte(rec.record_data[i]);
    hex_byte(intel ? (0x100 - (checksum & 0xFF)) & 0xFF : ~checksum & 0xFF);
    *end++ = '\n';
    write_text(ctx, text, static_cast<int>(end - text));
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

void write_object_byte(AssemblerContext& ctx, std::uint8_t b) {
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
