// The monitor: start-up, the command loop and its dispatch, and the memory commands d and a.
#include "monitor.hpp"

#include <cstring>
#include <new>
#include <string_view>

#include "files.hpp"
#include "hex.hpp"
#include "loaders.hpp"

namespace z8dis {
namespace {

// What run_command hands back to the loop.
enum CommandResult : int { COMMAND_DONE = 1, COMMAND_EXIT = 99 };

// The banner and --version name the same version.
constexpr char VERSION[] = "1.0";

constexpr std::size_t MAX_TOKENS = 4;  // the command word and the most any command takes
// command_bf spells this address out in its message, so the two must change together.
constexpr std::uint16_t BASIC_DEFAULT_ADDRESS = 0x1020;

constexpr const char* USAGE =
    "Usage: z8dis [--help | --version]\n"
    "Interactive monitor over a 64 KiB Z8 memory image. Commands are read from standard\n"
    "input one per line: ? at the prompt lists them, x (or the end of input) exits.\n";

using CommandArgs = std::vector<std::string>;

// Commas and blanks separate, a run of them counts as one. Tokens past MAX_TOKENS have no use.
CommandArgs split_command(const std::string& line) {
    CommandArgs tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(" ,", pos);
        if (start == std::string::npos) break;
        std::size_t stop = line.find_first_of(" ,", start);
        if (stop == std::string::npos) stop = line.size();
        if (tokens.size() < MAX_TOKENS) tokens.push_back(line.substr(start, stop - start));
        pos = stop;
    }
    return tokens;
}

// An optional address argument sets the current address before the command runs.
void take_address(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) state.memory.current_address = parse_hex(args[1]);
}

// rb, bf, ri and rm never fall back on a file name from an earlier line.
bool has_file_name(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) return true;
    state.out << "\nMissing required parameters\n";
    return false;
}

// The page is built in one buffer and written at once: a dump prints 1.2 KB for a command of two
// bytes, and writing it piece by piece made long sessions of d slow.
void dump_memory(Memory& memory, std::ostream& out) {
    std::string page =
        "\n       0  1  2  3  4  5  6  7  8  9"
        "  A  B  C  D  E  F   0123456789ABCDEF\n";
    // Every row has the same width, so each is filled in place and appended whole.
    constexpr std::size_t ROW = 1 + 4 + 2 + 16 * 3 + 2 + 16;
    page.reserve(page.size() + 16 * ROW + 1);
    for (int row = 0; row < 16; ++row) {
        const auto row_address = static_cast<std::uint16_t>(memory.current_address + 16 * row);
        char text[ROW];
        std::memset(text, ' ', ROW);
        text[0] = '\n';
        for (int k = 0; k < 4; ++k) text[1 + k] = HEX_DIGITS[(row_address >> (12 - 4 * k)) & 0xF];
        for (int k = 0; k < 16; ++k) {
            const std::uint8_t byte =
                image_byte(memory.image, static_cast<std::uint16_t>(row_address + k));
            text[7 + 3 * k] = HEX_DIGITS[byte >> 4];
            text[8 + 3 * k] = HEX_DIGITS[byte & 0xF];
            text[ROW - 16 + k] = (byte >= 0x20 && byte <= 0x7F) ? static_cast<char>(byte) : '.';
        }
        page.append(text, ROW);
    }
    page += '\n';
    advance_current_address(memory, 256);
    out << page;
}

void alter_memory(Memory& memory, LineSource& input, std::ostream& out) {
    out << "\nAlter memory -- Enter '.' to exit\n";
    std::string answer;
    for (;;) {
        const std::uint16_t address = memory.current_address;
        const std::string prompt =
            hex_text(address, 4) + ": " + hex_text(image_byte(memory.image, address), 2) + " ";
        // The end of input ends the command like a full stop; the loop then meets it again.
        if (!input.read_line(prompt, answer)) return;
        if (!answer.empty() && answer[0] == '.') return;
        if (!answer.empty()) {
            set_image_byte(memory.image, address,
                           static_cast<std::uint8_t>(parse_hex(answer) & 0xFF));
        }
        advance_current_address(memory, 1);
    }
}

CommandResult command_rb(MonitorState& state, const CommandArgs& args) {
    if (!has_file_name(state, args)) return COMMAND_DONE;
    if (args.size() >= 3) {
        load_binary(state.memory.image, args[1], parse_hex(args[2]), state.out);
    } else if (load_binary(state.memory.image, args[1], 0x0000, state.out)) {
        state.out << "\nDefault load addr: 0000\n";
    }
    return COMMAND_DONE;
}

CommandResult command_ri(MonitorState& state, const CommandArgs& args) {
    if (has_file_name(state, args)) {
        load_intel_hex(state.memory.image, args[1], state.hex_load_start, state.out);
    }
    return COMMAND_DONE;
}

CommandResult command_rm(MonitorState& state, const CommandArgs& args) {
    if (has_file_name(state, args)) {
        load_motorola_hex(state.memory.image, args[1], state.hex_load_start, state.out);
    }
    return COMMAND_DONE;
}

CommandResult command_u(MonitorState& state, const CommandArgs& args) {
    take_address(state, args);
    disassemble_page(state.memory, state.out);
    return COMMAND_DONE;
}

CommandResult command_uf(MonitorState& state, const CommandArgs& args) {
    take_address(state, args);
    if (!state.listing.file.is_open()) open_listing_file(state.listing, state.input, state.out);
    disassemble_page_to_file(state.memory, state.listing, state.out);
    return COMMAND_DONE;
}

CommandResult command_d(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) {
        state.memory.current_address = static_cast<std::uint16_t>(parse_hex(args[1]) & 0xFF00);
    }
    dump_memory(state.memory, state.out);
    return COMMAND_DONE;
}

CommandResult command_a(MonitorState& state, const CommandArgs& args) {
    take_address(state, args);
    alter_memory(state.memory, state.input, state.out);
    return COMMAND_DONE;
}

CommandResult command_bf(MonitorState& state, const CommandArgs& args) {
    if (!has_file_name(state, args)) return COMMAND_DONE;
    if (args.size() >= 3) {
        load_basic_text(state.memory.image, args[1], parse_hex(args[2]), state.out);
    } else if (load_basic_text(state.memory.image, args[1], BASIC_DEFAULT_ADDRESS, state.out)) {
        state.out << "\nLoaded at Default Autostart Addr: 0x1020\n";
    }
    return COMMAND_DONE;
}

CommandResult command_wb(MonitorState& state, const CommandArgs& args) {
    if (args.size() < 4) {
        state.out << "\nMissing required parameters\n";
        return COMMAND_DONE;
    }
    write_binary(state.memory.image, args[1], parse_hex(args[2]), parse_hex(args[3]), state.out);
    return COMMAND_DONE;
}

// Defined after the table whose menu lines it prints.
CommandResult command_menu(MonitorState& state, const CommandArgs&);

CommandResult command_x(MonitorState&, const CommandArgs&) {
    // The same result run_command gives at the end of input, so both ways out pass through
    // exit_with_message.
    return COMMAND_EXIT;
}

// One row ties together the word typed, the function it runs and its help text. Since all actions
// share one signature, commands without arguments take args and leave it unnamed.
struct CommandEntry {
    // Compared with the whole first token, so r, rs and reset do not get in each other's way
    // whatever their order.
    const char* word;
    CommandResult (*action)(MonitorState&, const CommandArgs&);
    // Carries its own line end, since print_menu adds none.
    const char* menu_line;  // as ? prints it
};

// A new command is a new row; ? lists the rows in this order.
// clang-format off
constexpr CommandEntry COMMANDS[] = {
    // word  action        menu_line
    {"rb",   command_rb,   "rb <filename> (addr) Read binary file into buffer starting at addr\n"},
    {"ri",   command_ri,   "ri <filename> Read Intel File into buffer\n"},
    {"rm",   command_rm,   "rm <filename> Read Motorola File into buffer\n"},
    {"u",    command_u,    "u  (pcvalue)  disasm @ pcvalue for 20 lines\n"},
    {"uf",   command_uf,   "uf (pcvalue)  disasm @ pcvalue for 20 lines, also output to file\n"},
    {"d",    command_d,    "d  (hexval)   dumpmem @ hexval for 256 bytes\n"},
    {"a",    command_a,    "a  (hexval)   Alter memory starting at hexval\n"},
    {"bf",   command_bf,   "bf <filename> (hexval) Read Basic textfile into mem @ hexval\n"},
    {"wb",   command_wb,   "wb <filename> <start addr> <end addr> Write binary file from buffer\n"},
    {"?",    command_menu, "?  Display this menu\n"},
    {"x",    command_x,    "x  Exit program\n"},
};
// clang-format on

void print_menu(std::ostream& out) {
    // run_monitor prints the same menu at start-up, before any command has run.
    for (const CommandEntry& command : COMMANDS) out << command.menu_line;
}

CommandResult command_menu(MonitorState& state, const CommandArgs&) {
    print_menu(state.out);
    return COMMAND_DONE;
}

// Holds any source to the rule that the end of input stays: a terminal would otherwise wait
// for a second Ctrl-D at the command prompt after the one that ended an alter command.
class EndOfInputStays : public LineSource {
public:
    // Holds references only: source and out must live longer than this object.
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
    // Goes from false to true once and is not reset.
    bool ended_ = false;
};

// Prints "\n<text>\n", closes the listing file and hands back status for the process to end with.
int exit_with_message(MonitorState& state, std::string_view text, int status) {
    close_listing_file(state.listing, state.out);
    state.out << "\n" << text << "\n" << std::flush;
    state.memory.image.clear();
    state.memory.image.shrink_to_fit();
    return status;
}

}  // namespace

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

int run_monitor(LineSource& input, std::ostream& out,
                const std::function<void()>& before_image_allocation) {
    EndOfInputStays source(input, out);
    MonitorState state(source, out);
    out << "\nZ8 Disassembler Ver " << VERSION << "\n\n";
    try {
        if (before_image_allocation) before_image_allocation();
        state.memory.image.assign(IMAGE_SIZE, 0);
    } catch (const std::bad_alloc&) {
        return exit_with_message(state, "Couldn't allocate required memory", 1);
    }
    state.memory.current_address = 0x0000;
    print_menu(out);
    while (run_command(state) != COMMAND_EXIT) {
    }
    return exit_with_message(state, "End Program", 0);
}

int run_monitor(std::istream& in, std::ostream& out) {
    // Takes the defaults for the rest: no files, no serial keys and no practical step limit.
    StreamLineSource source(in, out);
    return run_monitor(source, out);
}

int run_program(const std::vector<std::string>& args, LineSource& input, std::ostream& out) {
    if (!args.empty() && args[0] == "--help") {
        out << USAGE;
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        out << "z8dis " << VERSION << "\n";
        return 0;
    }
    return run_monitor(input, out);
}

}  // namespace z8dis
