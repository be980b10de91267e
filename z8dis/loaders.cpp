// Files into the memory image: binary, BASIC text, Intel hex and Motorola S-records.
#include "loaders.hpp"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>
#include <vector>

#include "monitor.hpp"
#include "opcode_map.hpp"

namespace z8dis {
namespace {

// Each loader stores its bytes through set_image_byte, reports on state.out and returns false on
// failure. The binary and BASIC loaders read and check the whole file before they store anything,
// so a failed load leaves the image as it was. Intel hex and S-records share load_hex_file, which
// passes each non-blank line to the read_record function of a HexFormat. That function decodes
// digits through a RecordText and stores the data only after the length, checksum and address
// checks. The first data record also sets state.hex_load_start, which the closing message prints.
constexpr std::uint16_t LAST_LINE_NUMBER = 65534;  // 65535 would read as the end marker

// A directory opens as a stream on Linux and then reads as an empty file.
bool open_input(const std::string& name, std::ifstream& in) {
    // The error_code overload keeps a missing or unreadable path from throwing; is_directory then
    // returns false and the open below fails instead.
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) return false;
    in.open(name, std::ios::binary);
    return in.is_open();
}

// One checked line waiting to be stored: the number goes in as two bytes, the text without the
// space that ended the number.
struct BasicLine {
    std::uint16_t number;
    std::string text;
};

bool is_blank_line(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Leading tabs, an optional "+", then decimal digits and nothing else, at most 65534.
bool parse_line_number(std::string_view field, std::uint16_t& number) {
    std::size_t pos = 0;
    while (pos < field.size() && field[pos] == '\t') ++pos;
    if (pos < field.size() && field[pos] == '+') ++pos;
    // An empty field, or one of tabs and a sign alone, has no digit and is refused.
    if (pos == field.size()) return false;
    unsigned value = 0;
    for (; pos < field.size(); ++pos) {
        const char c = field[pos];
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Testing after each digit keeps value small, so a long run of digits can't overflow it:
        // 65535 is refused at its fifth digit. On failure number keeps its old value.
        if (value > LAST_LINE_NUMBER) return false;
    }
    number = static_cast<std::uint16_t>(value);
    return true;
}

// The reader of one hex record's characters: two hex digits a byte, either case.
class RecordText {
public:
    // The reader holds a view and doesn't copy, so the line must outlive it. start skips the
    // record mark: 2 for "S1", 1 for ":".
    explicit RecordText(std::string_view text, std::size_t start) : text_(text), pos_(start) {}

    enum Result { OK, INVALID_DIGIT, CUT_SHORT };

    // Moves two characters on and sets value only when both are hex digits. "4" at the end of the
    // line gives CUT_SHORT, "4G" gives INVALID_DIGIT.
    Result read_byte(std::uint8_t& value) {
        int digits[2];
        for (int& digit : digits) {
            if (pos_ >= text_.size()) return CUT_SHORT;
            digit = digit_value(text_[pos_++]);
            if (digit < 0) return INVALID_DIGIT;
        }
        value = static_cast<std::uint8_t>(digits[0] * 16 + digits[1]);
        return OK;
    }

    // Reads count bytes after the byte-count field into bytes.
    Result read_bytes(std::size_t count, std::vector<std::uint8_t>& bytes) {
        // The vector takes its full size first, so after a failure it still has count elements,
        // the unread ones not from the file. Callers must drop it unless the result is OK.
        bytes.resize(count);
        for (std::uint8_t& byte : bytes) {
            const Result result = read_byte(byte);
            if (result != OK) return result;
        }
        return OK;
    }

    // False after a complete read means the line holds more characters than its count field
    // announced.
    bool at_end() const { return pos_ == text_.size(); }

private:
    static int digit_value(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    std::string_view text_;
    std::size_t pos_;
};

// NEXT goes on to the following line, END stops the load as a success, and ERROR stops it as a
// failure.
enum class RecordOutcome { NEXT, END, ERROR };

// What a loader needs besides the state: its record reader and its own texts.
struct HexFormat {
    const char* loading_text;
    const char* failure_text;
    // Called with a line that is never empty and has no trailing blanks, so line[0] may be read
    // unchecked. It prints its own reason before returning ERROR; failure_text follows it.
    RecordOutcome (*read_record)(MonitorState& state, std::string_view line, int line_number,
                                 bool& first_data_record);
};

void report(MonitorState& state, const char* message, int line_number) {
    state.out << message << " at line " << line_number << "\n";
}

// Returns true when there was an error, already reported, so a caller can test the read and leave
// in one condition.
bool report_digit_error(MonitorState& state, RecordText::Result result, int line_number) {
    if (result == RecordText::OK) return false;
    report(state, result == RecordText::CUT_SHORT ? "Record cut short" : "Invalid hex digit",
           line_number);
    return true;
}

void store_bytes(MonitorState& state, std::uint16_t address, const std::uint8_t* data,
                 std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // The cast wraps the address at 64 KiB: two bytes stored from FFFF land at FFFF and 0000.
        set_image_byte(state, static_cast<std::uint16_t>(address + i), data[i]);
    }
}

// Only the first data record of a file sets the start address, even if a later record lies lower
// in memory.
void note_data_record(MonitorState& state, std::uint16_t address, bool& first_data_record) {
    if (!first_data_record) return;
    state.hex_load_start = address;
    first_data_record = false;
}

// Address bytes of the S-record types; 0 where the type is none.
// clang-format off
constexpr std::size_t S_ADDRESS_BYTES[10] = {
    // S0 S1 S2 S3 S4 S5 S6 S7 S8 S9
       2, 2, 3, 4, 0, 2, 3, 4, 3, 2,
};
// clang-format on

RecordOutcome read_s_record(MonitorState& state, std::string_view line, int line_number,
                            bool& first_data_record) {
    // This test must come before the next one, which reads line[1].
    if (line[0] == 'S' && line.size() < 2) {
        report(state, "Record cut short", line_number);
        return RecordOutcome::ERROR;
    }
    if (line[0] != 'S' || line[1] < '0' || line[1] > '9' || S_ADDRESS_BYTES[line[1] - '0'] == 0) {
        report(state, "Not motorola format", line_number);
        return RecordOutcome::ERROR;
    }
    const int type = line[1] - '0';
    const std::size_t address_bytes = S_ADDRESS_BYTES[type];
    RecordText text(line, 2);
    std::uint8_t count = 0;
    std::vector<std::uint8_t> bytes;
    if (report_digit_error(state, text.read_byte(count), line_number)) return RecordOutcome::ERROR;
    if (report_digit_error(state, text.read_bytes(count, bytes), line_number)) {
        return RecordOutcome::ERROR;
    }
    // The count covers address, data and checksum, so an S1 record needs at least 3. Without this
    // test the address loop could read past bytes and data_count would wrap below zero.
    if (count < address_bytes + 1) {
        report(state, "Record cut short", line_number);
        return RecordOutcome::ERROR;
    }
    if (!text.at_end()) {
        report(state, "Not motorola format", line_number);
        return RecordOutcome::ERROR;
    }
    unsigned sum = count;
    for (std::uint8_t byte : bytes) sum += byte;
    // The checksum is the ones' complement of the sum, so adding it in gives FF in the low byte.
    // For S104100041AA, 04+10+00+41 is 55, and 55+AA is FF.
    if ((sum & 0xFF) != 0xFF) {
        report(state, "Checksum error", line_number);
        return RecordOutcome::ERROR;
    }
    // S7 to S9 end the load; their start address is not used, and lines after them are not read.
    if (type >= 7) return RecordOutcome::END;
    // Header and count records must pass the same checks, but nothing in them is stored or
    // compared.
    if (type == 0 || type == 5 || type == 6) return RecordOutcome::NEXT;

    std::uint32_t address = 0;
    // Big-endian: bytes 10 00 give 1000 hex. In S104100041AA the count 4 less 2 address bytes and
    // the checksum leaves one data byte, 41.
    for (std::size_t i = 0; i < address_bytes; ++i) address = address << 8 | bytes[i];
    const std::size_t data_count = count - address_bytes - 1;
    // S2 and S3 addresses can exceed 16 bits, so they are checked before the cast below cuts them.
    // One byte at 00FFFF fits, two are refused. An S1 address always fits, and its data may wrap
    // to 0000.
    if (type != 1 && (address >= IMAGE_SIZE || address + data_count > IMAGE_SIZE)) {
        report(state, "Address beyond 64 KiB", line_number);
        return RecordOutcome::ERROR;
    }
    const auto start = static_cast<std::uint16_t>(address);
    note_data_record(state, start, first_data_record);
    store_bytes(state, start, bytes.data() + address_bytes, data_count);
    return RecordOutcome::NEXT;
}

RecordOutcome read_intel_record(MonitorState& state, std::string_view line, int line_number,
                                bool& first_data_record) {
    if (line[0] != ':') {
        report(state, "Not Intel format", line_number);
        return RecordOutcome::ERROR;
    }
    RecordText text(line, 1);
    std::uint8_t count = 0;
    std::vector<std::uint8_t> bytes;  // address, type, data, checksum
    if (report_digit_error(state, text.read_byte(count), line_number)) return RecordOutcome::ERROR;
    // Here the count covers the data alone; the 4 adds two address bytes, the type and the
    // checksum. Even a count of 0 therefore leaves bytes[0] to bytes[2] readable.
    if (report_digit_error(state, text.read_bytes(std::size_t{count} + 4, bytes), line_number)) {
        return RecordOutcome::ERROR;
    }
    if (!text.at_end()) {
        report(state, "Not Intel format", line_number);
        return RecordOutcome::ERROR;
    }
    unsigned sum = count;
    for (std::uint8_t byte : bytes) sum += byte;
    // The checksum is the two's complement, so the whole sum ends in 00. For :0110000041AE,
    // 01+10+00+00+41 is 52, and 52+AE is 100.
    if ((sum & 0xFF) != 0) {
        report(state, "Checksum error", line_number);
        return RecordOutcome::ERROR;
    }
    const auto address = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    const std::uint8_t type = bytes[2];
    const std::uint8_t* data = bytes.data() + 3;
    switch (type) {
        case 0x00:
            note_data_record(state, address, first_data_record);
            // Passing count, not the size of bytes, keeps the checksum out of the image.
            store_bytes(state, address, data, count);
            return RecordOutcome::NEXT;
        case 0x01:
            return RecordOutcome::END;
        case 0x02:
        case 0x04:
            // A base other than zero would place the data above the 64 KiB the image holds.
            for (std::size_t i = 0; i < count; ++i) {
                if (data[i] != 0) {
                    report(state, "Address beyond 64 KiB", line_number);
                    return RecordOutcome::ERROR;
                }
            }
            return RecordOutcome::NEXT;
        // Start address records are checked and then ignored.
        case 0x03:
        case 0x05:
            return RecordOutcome::NEXT;
        default:
            report(state, "Not Intel format", line_number);
            return RecordOutcome::ERROR;
    }
}

// Records before a bad one stay loaded; the bad one loads nothing.
bool load_hex_file(MonitorState& state, const std::string& name, const HexFormat& format) {
    std::ifstream in;
    if (!open_input(name, in)) {
        state.out << "Can't open input file\n";
        return false;
    }
    state.out << format.loading_text;
    bool first_data_record = true;
    std::string line;
    // Blank lines are counted too, so a reported number matches the line in the file.
    for (int line_number = 1; read_text_line(in, line); ++line_number) {
        // Removes the carriage return of a CR LF file and trailing spaces, which at_end would
        // otherwise refuse.
        const std::size_t last = line.find_last_not_of(" \r");
        if (last == std::string::npos) continue;
        line.erase(last + 1);
        const RecordOutcome outcome =
            format.read_record(state, line, line_number, first_data_record);
        // A file that runs out without an end record also counts as loaded.
        if (outcome == RecordOutcome::END) break;
        if (outcome == RecordOutcome::ERROR) {
            state.out << format.failure_text;
            return false;
        }
    }
    state.out << "\nHex load starting at " << hex_text(state.hex_load_start, 4) << "\n";
    return true;
}

// clang-format off
constexpr HexFormat MOTOROLA = {"Loading Motorola Hex file\n",
                                "Unable to load file (not Motorola format?)\n", read_s_record};
constexpr HexFormat INTEL    = {"Loading Intel Hex file\n",
                                "Unable to load file (not Intel format?)\n",    read_intel_record};
// clang-format on

}  // namespace

bool load_binary(MonitorState& state, const std::string& name, std::uint16_t address) {
    std::ifstream in;
    if (!open_input(name, in)) {
        state.out << "\n Unable to open input file\n";
        return false;
    }
    // One byte more than fits tells a file that is too big, whatever the file system says of
    // its size (a pipe has none); the image is touched only once the whole file is in hand.
    const std::size_t room = IMAGE_SIZE - address;
    // At address F000 the room is 4096 bytes, so the buffer takes 4097.
    std::vector<char> bytes(room + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end before the buffer is full sets only the fail and end bits and is the normal
    // case; bad means a real read error.
    if (in.bad()) {
        state.out << "\n Unable to open input file\n";
        return false;
    }
    const auto count = static_cast<std::size_t>(in.gcount());
    if (count > room) {
        state.out << "\nError: File too big -or- filesize+offset would overwite buffer\n";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // count is at most room, so this address can't wrap.
        set_image_byte(state, static_cast<std::uint16_t>(address + i),
                       static_cast<std::uint8_t>(bytes[i]));
    }
    state.out << count << " bytes read\n";
    return true;
}

bool load_basic_text(MonitorState& state, const std::string& name, std::uint16_t address) {
    std::ifstream in;
    if (!open_input(name, in)) {
        state.out << "Can't open input file\n";
        return false;
    }
    // The whole file is checked before the first byte is stored.
    std::vector<BasicLine> lines;
    std::string line;
    for (int line_number = 1; read_text_line(in, line); ++line_number) {
        if (is_blank_line(line)) continue;
        // The first space ends the number; further spaces belong to the text. A line without one
        // is all number and has empty text, while a line that starts with a space has an empty
        // number field and is refused.
        const std::size_t space = line.find(' ');
        BasicLine record{0, space == std::string::npos ? std::string() : line.substr(space + 1)};
        if (!parse_line_number(std::string_view(line).substr(0, space), record.number)) {
            state.out << "Invalid line number at line " << line_number << "\n";
            return false;
        }
        lines.push_back(std::move(record));
    }
    std::uint16_t p = address;
    // Stores one byte and moves p on; after FFFF it continues at 0000.
    const auto put = [&state, &p](std::uint8_t byte) {
        set_image_byte(state, p, byte);
        p = static_cast<std::uint16_t>(p + 1);
    };
    // Lines go in as the file orders them, with no sorting and no check for repeated numbers. "10
    // PRINT" becomes 00 0A, the five letters and 00.
    for (const BasicLine& record : lines) {
        put(static_cast<std::uint8_t>(record.number >> 8));
        put(static_cast<std::uint8_t>(record.number & 0xFF));
        for (char c : record.text) put(static_cast<std::uint8_t>(c));
        put(0x00);
    }
    // FF FF stands where the next line number would be, which is why 65535 can't be a number. An
    // empty file stores just these two bytes.
    put(0xFF);
    put(0xFF);
    return true;
}

bool load_intel_hex(MonitorState& state, const std::string& name) {
    return load_hex_file(state, name, INTEL);
}

bool load_motorola_hex(MonitorState& state, const std::string& name) {
    return load_hex_file(state, name, MOTOROLA);
}

}  // namespace z8dis
