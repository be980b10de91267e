// Motorola S-records and Intel hex from the image. Every address of the image fits in 16 bits,
// so S1 records (and the S9 end) and Intel records without an address base cover it all.
#include "io/records.hpp"

namespace z8dis {
namespace {

// Upper-case digits, as both formats are usually written and every reader accepts.
void append_byte(std::string& out, unsigned value, unsigned& sum) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    out += DIGITS[(value >> 4) & 0xF];
    out += DIGITS[value & 0xF];
    sum += value & 0xFF;
}

void append_s_record(std::string& out, char type, std::uint16_t address, const MemoryImage& image,
                     int count) {
    unsigned sum = 0;
    out += 'S';
    out += type;
    append_byte(out, static_cast<unsigned>(count + 3), sum);
    append_byte(out, address >> 8, sum);
    append_byte(out, address & 0xFF, sum);
    for (int k = 0; k < count; ++k) {
        append_byte(out, image_byte(image, static_cast<std::uint16_t>(address + k)), sum);
    }
    unsigned ignored = 0;
    append_byte(out, ~sum & 0xFF, ignored);
    out += '\n';
}

void append_intel_record(std::string& out, std::uint8_t type, std::uint16_t address,
                         const MemoryImage& image, int count) {
    unsigned sum = 0;
    out += ':';
    append_byte(out, static_cast<unsigned>(count), sum);
    append_byte(out, address >> 8, sum);
    append_byte(out, address & 0xFF, sum);
    append_byte(out, type, sum);
    for (int k = 0; k < count; ++k) {
        append_byte(out, image_byte(image, static_cast<std::uint16_t>(address + k)), sum);
    }
    unsigned ignored = 0;
    append_byte(out, (0x100 - (sum & 0xFF)) & 0xFF, ignored);
    out += '\n';
}

// Calls record(address, count) for each run of at most RECORD_DATA_BYTES from start to end.
template <typename Record>
void for_each_record(std::uint16_t start, std::uint16_t end, Record record) {
    for (unsigned address = start; address <= end; address += RECORD_DATA_BYTES) {
        const unsigned left = end - address + 1;
        const int count = left < RECORD_DATA_BYTES ? static_cast<int>(left) : RECORD_DATA_BYTES;
        record(static_cast<std::uint16_t>(address), count);
    }
}

}  // namespace

std::string motorola_records(const MemoryImage& image, std::uint16_t start, std::uint16_t end) {
    // An empty S0 header first: some readers warn without one.
    std::string out = "S0030000FC\n";
    for_each_record(start, end, [&](std::uint16_t address, int count) {
        append_s_record(out, '1', address, image, count);
    });
    append_s_record(out, '9', 0x0000, image, 0);
    return out;
}

std::string intel_records(const MemoryImage& image, std::uint16_t start, std::uint16_t end) {
    std::string out;
    for_each_record(start, end, [&](std::uint16_t address, int count) {
        append_intel_record(out, 0x00, address, image, count);
    });
    append_intel_record(out, 0x01, 0x0000, image, 0);
    return out;
}

}  // namespace z8dis
