// Files into the memory image: binary, BASIC text, Intel hex and Motorola S-records.
#include "io/loaders.hpp"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <vector>

#include "io/files.hpp"
#include "io/hex.hpp"
#include "io/line_source.hpp"

namespace z8dis {
namespace {

constexpr std::uint16_t LAST_LINE_NUMBER = 65534;  // 65535 would read as the end marker
// The longest Intel record: the colon and 260 bytes (count, address, type, 255 data, checksum)
// in hex. No S-record is longer.
constexpr std::size_t MAX_HEX_RECORD = 521;
constexpr std::size_t MAX_BASIC_LINE = 0x10000;

bool is_blank_line(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Leading tabs, an optional "+", then decimal digits and nothing else, at most 65534.
bool parse_line_number(std::string_view field, std::uint16_t& number) {
    std::size_t pos = 0;
    while (pos < field.size() && field[pos] == '\t') ++pos;
    if (pos < field.size() && field[pos] == '+') ++pos;
    if (pos == field.size()) return false;
    unsigned value = 0;
    for (; pos < field.size(); ++pos) {
        const char c = field[pos];
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > LAST_LINE_NUMBER) return false;
    }
    number = static_cast<std::uint16_t>(value);
    return true;
}

// The reader of one hex record's characters: two hex digits a byte, either case.
class RecordText {
public:
    explicit RecordText(std::string_view text, std::size_t start) : text_(text), pos_(start) {}

    enum Result { OK, INVALID_DIGIT, CUT_SHORT };

    Result read_byte(std::uint8_t& value) {
        int digits[2];
        for (int& digit : digits) {
            if (pos_ >= text_.size()) return CUT_SHORT;
            digit = hex_digit_value(text_[pos_++]);
            if (digit < 0) return INVALID_DIGIT;
        }
        value = static_cast<std::uint8_t>(digits[0] * 16 + digits[1]);
        return OK;
    }

    // Reads count bytes after the byte-count field into bytes.
    Result read_bytes(std::size_t count, std::vector<std::uint8_t>& bytes) {
        bytes.resize(count);
        for (std::uint8_t& byte : bytes) {
            const Result result = read_byte(byte);
            if (result != OK) return result;
        }
        return OK;
    }

    bool at_end() const { return pos_ == text_.size(); }

private:
    std::string_view text_;
    std::size_t pos_;
};

enum class RecordOutcome { NEXT, END, ERROR };

// One hex load under way: where its bytes and messages go, and the start address it reports.
struct HexLoad {
    MemoryImage& image;
    std::ostream& out;
    std::uint16_t& start;
    bool first_data_record = true;
    std::size_t stored = 0;     // bytes put into the image
    std::uint16_t next = 0;     // the percent format's address of the next byte
};

// What a loader needs besides the load: its record reader and its own texts.
struct HexFormat {
    const char* loading_text;
    const char* failure_text;
    RecordOutcome (*read_record)(HexLoad& load, std::string_view line, int line_number);
};

void report(HexLoad& load, const char* message, int line_number) {
    load.out << message << " at line " << line_number << "\n";
}

bool report_digit_error(HexLoad& load, RecordText::Result result, int line_number) {
    if (result == RecordText::OK) return false;
    report(load, result == RecordText::CUT_SHORT ? "Record cut short" : "Invalid hex digit",
           line_number);
    return true;
}

void store_data(HexLoad& load, std::uint16_t address, const std::uint8_t* data, std::size_t count) {
    if (load.first_data_record) {
        load.start = address;
        load.first_data_record = false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        set_image_byte(load.image, static_cast<std::uint16_t>(address + i), data[i]);
    }
    load.stored += count;
}

// Address bytes of the S-record types; 0 where the type is none.
// clang-format off
constexpr std::size_t S_ADDRESS_BYTES[10] = {
    // S0 S1 S2 S3 S4 S5 S6 S7 S8 S9
       2, 2, 3, 4, 0, 2, 3, 4, 3, 2,
};
// clang-format on

RecordOutcome read_s_record(HexLoad& load, std::string_view line, int line_number) {
    if (line[0] == 'S' && line.size() < 2) {
        report(load, "Record cut short", line_number);
        return RecordOutcome::ERROR;
    }
    if (line[0] != 'S' || line[1] < '0' || line[1] > '9' || S_ADDRESS_BYTES[line[1] - '0'] == 0) {
        report(load, "Not motorola format", line_number);
        return RecordOutcome::ERROR;
    }
    const int type = line[1] - '0';
    const std::size_t address_bytes = S_ADDRESS_BYTES[type];
    RecordText text(line, 2);
    std::uint8_t count = 0;
    std::vector<std::uint8_t> bytes;
    if (report_digit_error(load, text.read_byte(count), line_number)) return RecordOutcome::ERROR;
    if (report_digit_error(load, text.read_bytes(count, bytes), line_number)) {
        return RecordOutcome::ERROR;
    }
    if (count < address_bytes + 1) {
        report(load, "Record cut short", line_number);
        return RecordOutcome::ERROR;
    }
    if (!text.at_end()) {
        report(load, "Not motorola format", line_number);
        return RecordOutcome::ERROR;
    }
    unsigned sum = count;
    for (std::uint8_t byte : bytes) sum += byte;
    if ((sum & 0xFF) != 0xFF) {
        report(load, "Checksum error", line_number);
        return RecordOutcome::ERROR;
    }
    if (type >= 7) return RecordOutcome::END;
    if (type == 0 || type == 5 || type == 6) return RecordOutcome::NEXT;

    std::uint32_t address = 0;
    for (std::size_t i = 0; i < address_bytes; ++i) address = address << 8 | bytes[i];
    const std::size_t data_count = count - address_bytes - 1;
    if (type != 1 && (address >= IMAGE_SIZE || address + data_count > IMAGE_SIZE)) {
        report(load, "Address beyond 64 KiB", line_number);
        return RecordOutcome::ERROR;
    }
    const auto start = static_cast<std::uint16_t>(address);
    store_data(load, start, bytes.data() + address_bytes, data_count);
    return RecordOutcome::NEXT;
}

RecordOutcome read_intel_record(HexLoad& load, std::string_view line, int line_number) {
    if (line[0] != ':') {
        report(load, "Not Intel format", line_number);
        return RecordOutcome::ERROR;
    }
    RecordText text(line, 1);
    std::uint8_t count = 0;
    std::vector<std::uint8_t> bytes;  // address, type, data, checksum
    if (report_digit_error(load, text.read_byte(count), line_number)) return RecordOutcome::ERROR;
    if (report_digit_error(load, text.read_bytes(std::size_t{count} + 4, bytes), line_number)) {
        return RecordOutcome::ERROR;
    }
    if (!text.at_end()) {
        report(load, "Not Intel format", line_number);
        return RecordOutcome::ERROR;
    }
    unsigned sum = count;
    for (std::uint8_t byte : bytes) sum += byte;
    if ((sum & 0xFF) != 0) {
        report(load, "Checksum error", line_number);
        return RecordOutcome::ERROR;
    }
    const auto address = static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
    const std::uint8_t type = bytes[2];
    const std::uint8_t* data = bytes.data() + 3;
    switch (type) {
        case 0x00:
            store_data(load, address, data, count);
            return RecordOutcome::NEXT;
        case 0x01:
            return RecordOutcome::END;
        case 0x02:
        case 0x04:
            // A base other than zero would place the data above the 64 KiB the image holds.
            for (std::size_t i = 0; i < count; ++i) {
                if (data[i] != 0) {
                    report(load, "Address beyond 64 KiB", line_number);
                    return RecordOutcome::ERROR;
                }
            }
            return RecordOutcome::NEXT;
        case 0x03:
        case 0x05:
            return RecordOutcome::NEXT;
        default:
            report(load, "Not Intel format", line_number);
            return RecordOutcome::ERROR;
    }
}

// z8asm's percent format, one item a line: "%" and two digits is a byte at the next address,
// "%" and one, three or four digits (an address without leading zeros) moves the address, "+"
// ends the file. The writer's address lines of two digits (10 to ff) cannot be told from a
// byte; they read as bytes.
RecordOutcome read_percent_item(HexLoad& load, std::string_view line, int line_number) {
    if (line == "+") return RecordOutcome::END;
    const std::string_view digits = line.substr(line[0] == '%' ? 1 : 0);
    if (line[0] != '%' || digits.empty() || digits.size() > 4) {
        report(load, "Not percent format", line_number);
        return RecordOutcome::ERROR;
    }
    unsigned value = 0;
    for (char c : digits) {
        const int digit = hex_digit_value(c);
        if (digit < 0) {
            report(load, "Invalid hex digit", line_number);
            return RecordOutcome::ERROR;
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    if (digits.size() == 2) {
        const auto byte = static_cast<std::uint8_t>(value);
        store_data(load, load.next, &byte, 1);
        load.next = static_cast<std::uint16_t>(load.next + 1);
    } else {
        load.next = static_cast<std::uint16_t>(value);
    }
    return RecordOutcome::NEXT;
}

// clang-format off
constexpr HexFormat MOTOROLA = {"Loading Motorola Hex file\n",
                                "Unable to load file (not Motorola format?)\n", read_s_record};
constexpr HexFormat INTEL    = {"Loading Intel Hex file\n",
                                "Unable to load file (not Intel format?)\n",    read_intel_record};
constexpr HexFormat PERCENT  = {"Loading percent format file\n",
                                "Unable to load file (not percent format?)\n",  read_percent_item};
// clang-format on

// Some editors put it before the first record.
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The first two characters of the file that are not blanks or line ends, after a byte-order
// mark at its start: what tells its format. Empty when the file cannot be opened.
std::string format_mark(const std::string& name) {
    std::ifstream in;
    if (!open_input(name, in)) return {};
    char head[3] = {};
    in.read(head, 3);
    if (in.gcount() != 3 || std::string_view(head, 3) != BYTE_ORDER_MARK) {
        in.clear();
        in.seekg(0);
    }
    char first = 0;
    while (in.get(first) && (first == ' ' || first == '\t' || first == '\r' || first == '\n')) {
    }
    if (!in) return {};
    std::string mark(1, first);
    if (in.peek() != std::char_traits<char>::eof()) mark += static_cast<char>(in.peek());
    return mark;
}

// Records before a bad one stay loaded; the bad one loads nothing. A first record in the percent
// format, which z8asm writes under the same name, NAME.hex, makes the file that format. The file
// is read once, so that a pipe loads too.
bool load_hex_file(MemoryImage& image, const std::string& name, std::uint16_t& hex_load_start,
                   std::ostream& out, const HexFormat& asked, std::size_t& stored) {
    std::ifstream in;
    if (!open_input(name, in)) {
        out << "Can't open input file\n";
        return false;
    }
    const HexFormat* format = &asked;
    bool announced = false;  // the loading text waits for the first record, which tells the format
    const auto announce = [&] {
        if (!announced) out << format->loading_text;
        announced = true;
    };
    HexLoad load{image, out, hex_load_start};
    std::string line;
    for (int line_number = 1;; ++line_number) {
        const TextLine read = read_bounded_text_line(in, line, MAX_HEX_RECORD);
        if (read == TextLine::END) break;
        if (read == TextLine::TOO_LONG) {
            announce();
            report(load, "Record too long", line_number);
            out << format->failure_text;
            stored = load.stored;
            return false;
        }
        if (line_number == 1 && line.compare(0, BYTE_ORDER_MARK.size(), BYTE_ORDER_MARK) == 0) {
            line.erase(0, BYTE_ORDER_MARK.size());
        }
        const std::size_t last = line.find_last_not_of(" \r");
        if (last == std::string::npos) continue;
        line.erase(last + 1);
        if (!announced && line[0] == '%') format = &PERCENT;
        announce();
        const RecordOutcome outcome = format->read_record(load, line, line_number);
        if (outcome == RecordOutcome::END) break;
        if (outcome == RecordOutcome::ERROR) {
            out << format->failure_text;
            stored = load.stored;
            return false;
        }
    }
    announce();
    stored = load.stored;
    out << "\nHex load starting at " << hex_text(hex_load_start, 4) << "\n";
    return true;
}

bool load_binary_counted(MemoryImage& image, const std::string& name, std::uint16_t address,
                         std::ostream& out, std::size_t& stored) {
    std::ifstream in;
    if (!open_input(name, in)) {
        out << "\n Unable to open input file\n";
        return false;
    }
    // One byte more than fits tells a file that is too big, whatever the file system says of
    // its size (a pipe has none); the image is touched only once the whole file is in hand.
    const std::size_t room = IMAGE_SIZE - address;
    std::vector<char> bytes(room + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        out << "\n Unable to open input file\n";
        return false;
    }
    const auto count = static_cast<std::size_t>(in.gcount());
    if (count > room) {
        out << "\nError: File too big -or- filesize+offset would overwite buffer\n";
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        set_image_byte(image, static_cast<std::uint16_t>(address + i),
                       static_cast<std::uint8_t>(bytes[i]));
    }
    stored = count;
    out << count << " bytes read\n";
    return true;
}

}  // namespace

bool load_binary(MemoryImage& image, const std::string& name, std::uint16_t address,
                 std::ostream& out) {
    std::size_t stored = 0;
    return load_binary_counted(image, name, address, out, stored);
}

bool load_basic_text(MemoryImage& image, const std::string& name, std::uint16_t address,
                     std::ostream& out) {
    std::ifstream in;
    if (!open_input(name, in)) {
        out << "Can't open input file\n";
        return false;
    }
    // Nothing is stored unless the whole file is good, yet a file of many short lines is never
    // held whole: the records go into a copy of the image, which wraps at 64K as the image
    // does, so memory stays one image and one line however long the file is.
    MemoryImage staged = image;
    std::uint16_t p = address;
    const auto put = [&staged, &p](std::uint8_t byte) {
        set_image_byte(staged, p, byte);
        p = static_cast<std::uint16_t>(p + 1);
    };
    std::string line;
    for (int line_number = 1;; ++line_number) {
        const TextLine read = read_bounded_text_line(in, line, MAX_BASIC_LINE);
        if (read == TextLine::END) break;
        if (read == TextLine::TOO_LONG) {
            out << "Line too long at line " << line_number << "\n";
            return false;
        }
        if (is_blank_line(line)) continue;
        const std::size_t space = line.find(' ');
        std::uint16_t number = 0;
        if (!parse_line_number(std::string_view(line).substr(0, space), number)) {
            out << "Invalid line number at line " << line_number << "\n";
            return false;
        }
        put(static_cast<std::uint8_t>(number >> 8));
        put(static_cast<std::uint8_t>(number & 0xFF));
        if (space != std::string::npos) {
            for (char c : std::string_view(line).substr(space + 1))
                put(static_cast<std::uint8_t>(c));
        }
        put(0x00);
    }
    put(0xFF);
    put(0xFF);
    std::copy(staged.begin(), staged.end(), image.begin());
    return true;
}

namespace {

// A file of printable ASCII, blanks and line ends only: a source, a listing or a symbol file,
// never the bytes of a program, which hold zeros and bytes above 7F.
bool is_plain_text(const std::string& name) {
    std::ifstream in;
    if (!open_input(name, in)) return false;
    bool any = false;
    char block[4096];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        for (std::streamsize k = 0; k < in.gcount(); ++k) {
            const auto c = static_cast<unsigned char>(block[k]);
            if ((c < 0x20 || c > 0x7E) && c != '\t' && c != '\n' && c != '\r') return false;
        }
        any = true;
    }
    return any;
}

}  // namespace

bool load_file_by_content(MemoryImage& image, const std::string& name,
                          std::uint16_t& hex_load_start, std::ostream& out,
                          std::size_t* bytes_loaded) {
    std::size_t stored = 0;
    const std::string mark = format_mark(name);
    bool loaded = false;
    if (mark.size() == 2 && mark[0] == 'S' && mark[1] >= '0' && mark[1] <= '9') {
        loaded = load_hex_file(image, name, hex_load_start, out, MOTOROLA, stored);
    } else if (!mark.empty() && mark[0] == ':') {
        loaded = load_hex_file(image, name, hex_load_start, out, INTEL, stored);
    } else if (!mark.empty() && mark[0] == '%') {
        loaded = load_hex_file(image, name, hex_load_start, out, PERCENT, stored);
    } else if (is_plain_text(name)) {
        out << "Text file, neither records nor symbols: not loaded (rb loads it as raw bytes)\n";
    } else {
        loaded = load_binary_counted(image, name, 0x0000, out, stored);
    }
    if (bytes_loaded != nullptr) *bytes_loaded = stored;
    return loaded;
}

bool load_intel_hex(MemoryImage& image, const std::string& name, std::uint16_t& hex_load_start,
                    std::ostream& out) {
    std::size_t stored = 0;
    return load_hex_file(image, name, hex_load_start, out, INTEL, stored);
}

bool load_motorola_hex(MemoryImage& image, const std::string& name, std::uint16_t& hex_load_start,
                       std::ostream& out) {
    std::size_t stored = 0;
    return load_hex_file(image, name, hex_load_start, out, MOTOROLA, stored);
}

}  // namespace z8dis
