// The monitor: start-up, the command loop and its dispatch, and the memory commands d, a and wb.
#include "monitor.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "listing.hpp"
#include "loaders.hpp"
#include "opcode_map.hpp"

namespace z8dis {
namespace {

constexpr char CTRL_Z = '\x1a';
constexpr int COMMAND_DONE = 1;
constexpr int COMMAND_EXIT = 99;
constexpr std::uint16_t BASIC_DEFAULT_ADDRESS = 0x1020;

// clang-format off
constexpr const char* MENU[] = {
    "rb <filename> (addr) Read binary file into buffer starting at addr\n",
    "ri <filename> Read Intel File into buffer\n",
    "rm <filename> Read Motorola File into buffer\n",
    "u  (pcvalue)  disasm @ pcvalue for 20 lines\n",
    "uf (pcvalue)  disasm @ pcvalue for 20 lines, also output to file\n",
    "d  (hexval)   dumpmem @ hexval for 256 bytes\n",
    "a  (hexval)   Alter memory starting at hexval\n",
    "bf <filename> (hexval) Read Basic textfile into mem @ hexval\n",
    "wb <filename> <start addr> <end addr> Write binary file from buffer\n",
    "?  Display this menu\n",
    "x  Exit program\n",
};
// clang-format on

constexpr const char* USAGE =
    "Usage: z8dis [--help | --version]\n"
    "Interactive monitor over a 64 KiB Z8 memory image. Commands are read from standard\n"
    "input one per line: ? at the prompt lists them, x (or the end of input) exits.\n";

using CommandArgs = std::vector<std::string>;

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Commas and blanks separate, a run of them counts as one. A fifth and later token have no use.
CommandArgs split_command(const std::string& line) {
    CommandArgs tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(" ,", pos);
        if (start == std::string::npos) break;
        std::size_t stop = line.find_first_of(" ,", start);
        if (stop == std::string::npos) stop = line.size();
        if (tokens.size() < 4) tokens.push_back(line.substr(start, stop - start));
        pos = stop;
    }
    return tokens;
}

// rb, bf, ri and rm never fall back on a file name from an earlier line.
bool has_file_name(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) return true;
    state.out << "\nMissing required parameters\n";
    return false;
}

int command_rb(MonitorState& state, const CommandArgs& args) {
    if (!has_file_name(state, args)) return COMMAND_DONE;
    if (args.size() >= 3) {
        load_binary(state, args[1], parse_hex(args[2]));
    } else if (load_binary(state, args[1], 0x0000)) {
        state.out << "\nDefault load addr: 0000\n";
    }
    return COMMAND_DONE;
}

int command_ri(MonitorState& state, const CommandArgs& args) {
    if (has_file_name(state, args)) load_intel_hex(state, args[1]);
    return COMMAND_DONE;
}

int command_rm(MonitorState& state, const CommandArgs& args) {
    if (has_file_name(state, args)) load_motorola_hex(state, args[1]);
    return COMMAND_DONE;
}

int command_wb(MonitorState& state, const CommandArgs& args) {
    if (args.size() < 4) {
        state.out << "\nMissing required parameters\n";
        return COMMAND_DONE;
    }
    write_binary(state, args[1], parse_hex(args[2]), parse_hex(args[3]));
    return COMMAND_DONE;
}

int command_a(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) set_current_address(state, args[1]);
    alter_memory(state);
    return COMMAND_DONE;
}

int command_d(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) {
        state.current_address = static_cast<std::uint16_t>(parse_hex(args[1]) & 0xFF00);
    }
    dump_memory(state);
    return COMMAND_DONE;
}

int command_x(MonitorState&, const CommandArgs&) {
    return COMMAND_EXIT;
}

int command_menu(MonitorState& state, const CommandArgs&) {
    print_menu(state);
    return COMMAND_DONE;
}

int command_u(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) set_current_address(state, args[1]);
    disassemble_page(state);
    return COMMAND_DONE;
}

int command_uf(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) set_current_address(state, args[1]);
    if (!state.listing_file) open_listing_file(state);
    state.listing_request = true;
    disassemble_page(state);
    return COMMAND_DONE;
}

int command_bf(MonitorState& state, const CommandArgs& args) {
    if (!has_file_name(state, args)) return COMMAND_DONE;
    if (args.size() >= 3) {
        load_basic_text(state, args[1], parse_hex(args[2]));
    } else if (load_basic_text(state, args[1], BASIC_DEFAULT_ADDRESS)) {
        state.out << "\nLoaded at Default Autostart Addr: 0x1020\n";
    }
    return COMMAND_DONE;
}

struct CommandEntry {
    const char* word;
    int (*action)(MonitorState&, const CommandArgs&);
};

// clang-format off
constexpr CommandEntry COMMANDS[] = {
    // word  action
    {"rb",   command_rb},
    {"ri",   command_ri},
    {"rm",   command_rm},
    {"wb",   command_wb},
    {"a",    command_a},
    {"d",    command_d},
    {"x",    command_x},
    {"?",    command_menu},
    {"u",    command_u},
    {"uf",   command_uf},
    {"bf",   command_bf},
};
// clang-format on

bool write_all(int fd, const std::uint8_t* data, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// O_EXCL: a file or link already standing under the temporary name is never written through.
int create_temp_beside(const std::string& name, std::string& temp_name) {
    const std::size_t slash = name.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_name = directory + ".z8dis-" + std::to_string(::getpid()) + "-" +
                    std::to_string(attempt) + ".tmp";
        const int fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Holds any source to the rule that the end of input stays: a terminal would otherwise wait
// for a second Ctrl-D at the command prompt after the one that ended an alter command.
class EndOfInputStays : public LineSource {
public:
    EndOfInputStays(LineSource& source, std::ostream& out) : source_(source), out_(out) {}

    bool read_line(const std::string& prompt, std::string& line) override {
        if (ended_) {
            out_ << prompt << std::flush;
            return false;
        }
        if (source_.read_line(prompt, line)) return true;
        ended_ = true;
        return false;
    }

private:
    LineSource& source_;
    std::ostream& out_;
    bool ended_ = false;
};

}  // namespace

bool read_text_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    const std::size_t ctrl_z = line.find(CTRL_Z);
    if (ctrl_z != std::string::npos) {
        line.erase(ctrl_z);
        in.setstate(std::ios::eofbit);
        if (ctrl_z == 0) return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool StreamLineSource::read_line(const std::string& prompt, std::string& line) {
    out_ << prompt << std::flush;
    if (ended_) return false;
    if (read_text_line(in_, line)) return true;
    ended_ = true;
    return false;
}

std::uint16_t parse_hex(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && hex_digit_value(text[pos]) < 0) ++pos;
    std::uint16_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = hex_digit_value(text[pos]);
        if (digit < 0) break;
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}

void set_current_address(MonitorState& state, std::string_view text) {
    state.current_address = parse_hex(text);
}

void advance_current_address(MonitorState& state, int count) {
    state.current_address = static_cast<std::uint16_t>(state.current_address + count);
}

void print_menu(MonitorState& state) {
    for (const char* text : MENU) state.out << text;
}

int run_command(MonitorState& state) {
    std::string line;
    if (!state.input.read_line("\nEnter Command:", line)) return COMMAND_EXIT;
    const CommandArgs args = split_command(line);
    if (args.empty()) return COMMAND_DONE;
    for (const CommandEntry& command : COMMANDS) {
        if (args[0] == command.word) return command.action(state, args);
    }
    return COMMAND_DONE;
}

// The page is built in one buffer and written at once: a dump prints 1.2 KB for a command of two
// bytes, and writing it piece by piece made long sessions of d slow.
void dump_memory(MonitorState& state) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string page =
        "\n       0  1  2  3  4  5  6  7  8  9"
        "  A  B  C  D  E  F   0123456789ABCDEF\n";
    // Every row has the same width, so each is filled in place and appended whole.
    constexpr std::size_t ROW = 1 + 4 + 2 + 16 * 3 + 2 + 16;
    page.reserve(page.size() + 16 * ROW + 1);
    for (int row = 0; row < 16; ++row) {
        const auto row_address = static_cast<std::uint16_t>(state.current_address + 16 * row);
        char text[ROW];
        std::memset(text, ' ', ROW);
        text[0] = '\n';
        for (int k = 0; k < 4; ++k) text[1 + k] = DIGITS[(row_address >> (12 - 4 * k)) & 0xF];
        for (int k = 0; k < 16; ++k) {
            const std::uint8_t byte =
                image_byte(state, static_cast<std::uint16_t>(row_address + k));
            text[7 + 3 * k] = DIGITS[byte >> 4];
            text[8 + 3 * k] = DIGITS[byte & 0xF];
            text[ROW - 16 + k] = (byte >= 0x20 && byte <= 0x7F) ? static_cast<char>(byte) : '.';
        }
        page.append(text, ROW);
    }
    page += '\n';
    advance_current_address(state, 256);
    state.out << page;
}

void alter_memory(MonitorState& state) {
    state.out << "\nAlter memory -- Enter '.' to exit\n";
    std::string answer;
    for (;;) {
        const std::string prompt = hex_text(state.current_address, 4) + ": " +
                                   hex_text(image_byte(state, state.current_address), 2) + " ";
        // The end of input ends the command like a full stop; the loop then meets it again.
        if (!state.input.read_line(prompt, answer)) return;
        if (!answer.empty() && answer[0] == '.') return;
        if (!answer.empty()) {
            set_image_byte(state, state.current_address,
                           static_cast<std::uint8_t>(parse_hex(answer) & 0xFF));
        }
        advance_current_address(state, 1);
    }
}

void write_binary(MonitorState& state, const std::string& name, std::uint16_t start,
                  std::uint16_t end) {
    if (end < start) {
        state.out << "\nEnd address below start address\n";
        return;
    }
    const std::uint8_t* data = state.image.data() + start;
    const std::size_t length = std::size_t{end} - start + 1;

    struct stat target {};
    const bool exists = ::stat(name.c_str(), &target) == 0;
    if (exists && S_ISDIR(target.st_mode)) {
        state.out << "\n Unable to open output file\n";
        return;
    }
    // A device or a pipe is written as it stands: putting a regular file in its place would
    // destroy the node.
    if (exists && !S_ISREG(target.st_mode)) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            state.out << "\n Unable to open output file\n";
            return;
        }
        const bool written = write_all(fd, data, length);
        if (::close(fd) != 0 || !written) state.out << "\n Unable to write output file\n";
        return;
    }

    // Renamed into place only when complete, so a failed write leaves an older file as it was.
    std::string temp_name;
    const int fd = create_temp_beside(name, temp_name);
    if (fd < 0) {
        state.out << "\n Unable to open output file\n";
        return;
    }
    const bool written = write_all(fd, data, length) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp_name.c_str());
        state.out << "\n Unable to write output file\n";
        return;
    }
    if (std::rename(temp_name.c_str(), name.c_str()) != 0) {
        ::unlink(temp_name.c_str());
        state.out << "\n Unable to open output file\n";
    }
}

int exit_with_message(MonitorState& state, std::string_view text, int status) {
    if (state.listing_file) {
        state.listing_file->flush();
        if (auto* file = dynamic_cast<std::ofstream*>(state.listing_file.get())) file->close();
        if (state.listing_file->fail() && !state.listing_error_reported) {
            state.out << "Error writing listing file\n";
            state.listing_error_reported = true;
        }
        state.listing_file.reset();
    }
    state.out << "\n" << text << "\n" << std::flush;
    state.image.clear();
    state.image.shrink_to_fit();
    return status;
}

int run_monitor(LineSource& input, std::ostream& out,
                const std::function<void()>& before_image_allocation) {
    EndOfInputStays source(input, out);
    MonitorState state(source, out);
    out << "\nZ8 Disassembler Ver 1.0\n\n";
    try {
        if (before_image_allocation) before_image_allocation();
        state.image.assign(IMAGE_SIZE, 0);
    } catch (const std::bad_alloc&) {
        return exit_with_message(state, "Couldn't allocate required memory", 1);
    }
    state.current_address = 0x0000;
    print_menu(state);
    while (run_command(state) != COMMAND_EXIT) {
    }
    return exit_with_message(state, "End Program", 0);
}

int run_monitor(std::istream& in, std::ostream& out) {
    StreamLineSource source(in, out);
    return run_monitor(source, out);
}

int run_program(const std::vector<std::string>& args, LineSource& input, std::ostream& out) {
    if (!args.empty() && args[0] == "--help") {
        out << USAGE;
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        out << "z8dis " << Z8_VERSION << "\n";
        return 0;
    }
    return run_monitor(input, out);
}

}  // namespace z8dis
