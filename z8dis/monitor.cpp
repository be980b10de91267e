// The monitor: start-up, the command loop and its dispatch, and the memory commands d and a.
#include "monitor.hpp"

#include <new>
#include <string_view>

#include "batch_run.hpp"
#include "dump.hpp"
#include "files.hpp"
#include "hex.hpp"
#include "loaders.hpp"
#include "sim_commands.hpp"

namespace z8dis {
namespace {

constexpr std::size_t MAX_TOKENS = 4;  // the command word and the most any command takes
constexpr std::uint16_t BASIC_DEFAULT_ADDRESS = 0x1020;

constexpr const char* USAGE =
    "Usage: z8dis [--help | --version]\n"
    "       z8dis --run FILE [--steps N] [--sin FILE] [--line-delay MS] [--idle MS] [--clk MHZ]\n"
    "Interactive monitor over a 64 KiB Z8 memory image. Commands are read from standard\n"
    "input one per line: ? at the prompt lists them, x (or the end of input) exits.\n"
    "--run loads FILE, resets the simulated Z8 and runs it: serial output to standard output,\n"
    "the stop reason and the CPU state to standard error.\n";

// The end of a quoted token: past its closing quote (a backslash escapes the next character),
// or the end of the line.
std::size_t end_of_quoted(const std::string& line, std::size_t start) {
    for (std::size_t pos = start + 1; pos < line.size(); ++pos) {
        if (line[pos] == '\\') {
            ++pos;
        } else if (line[pos] == '"') {
            return pos + 1;
        }
    }
    return line.size();
}

// Commas and blanks separate, a run of them counts as one; a token that begins with a double
// quote runs to its closing quote and keeps both. Tokens past MAX_TOKENS have no use.
CommandArgs split_command(const std::string& line) {
    CommandArgs tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(" ,", pos);
        if (start == std::string::npos) break;
        std::size_t stop =
            line[start] == '"' ? end_of_quoted(line, start) : line.find_first_of(" ,", start);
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

void dump_memory(Memory& memory, std::ostream& out) {
    std::uint8_t bytes[DUMP_PAGE_BYTES];
    for (int k = 0; k < DUMP_PAGE_BYTES; ++k) {
        bytes[k] = image_byte(memory.image, static_cast<std::uint16_t>(memory.current_address + k));
    }
    std::string page;
    append_dump_page(page, memory.current_address, bytes);
    advance_current_address(memory, DUMP_PAGE_BYTES);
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
    return COMMAND_EXIT;
}

struct CommandEntry {
    const char* word;
    CommandResult (*action)(MonitorState&, const CommandArgs&);
    const char* menu_line;  // as ? prints it
};

// A new command is a new row; ? lists the rows in this order.
// clang-format off
constexpr CommandEntry COMMANDS[] = {
    // word    action          menu_line
    {"rb",     command_rb,     "rb <filename> (addr) Read binary file into buffer starting at addr\n"},
    {"ri",     command_ri,     "ri <filename> Read Intel File into buffer\n"},
    {"rm",     command_rm,     "rm <filename> Read Motorola File into buffer\n"},
    {"u",      command_u,      "u  (pcvalue)  disasm @ pcvalue for 20 lines\n"},
    {"uf",     command_uf,     "uf (pcvalue)  disasm @ pcvalue for 20 lines, also output to file\n"},
    {"d",      command_d,      "d  (hexval)   dumpmem @ hexval for 256 bytes\n"},
    {"a",      command_a,      "a  (hexval)   Alter memory starting at hexval\n"},
    {"bf",     command_bf,     "bf <filename> (hexval) Read Basic textfile into mem @ hexval\n"},
    {"wb",     command_wb,     "wb <filename> <start addr> <end addr> Write binary file from buffer\n"},
    {"r",      command_r,      "r             Show the CPU state\n"},
    {"rs",     command_rs,     "rs <name> <value> Set a register: PC, SP, RP, FLAGS, a control register, r0-r15\n"},
    {"dr",     command_dr,     "dr            Dump the register file\n"},
    {"ar",     command_ar,     "ar (reg)      Alter registers starting at reg\n"},
    {"dd",     command_dd,     "dd (hexval)   Dump data memory @ hexval for 256 bytes\n"},
    {"ad",     command_ad,     "ad (hexval)   Alter data memory starting at hexval\n"},
    {"t",      command_t,      "t  (n)        Trace n instructions (default 1)\n"},
    {"p",      command_p,      "p             Trace one instruction; a call runs until it returns\n"},
    {"g",      command_g,      "g  (addr) (n) Run from addr (default PC) until a stop, at most n instructions\n"},
    {"b",      command_b,      "b  <addr>     Set a breakpoint\n"},
    {"bc",     command_bc,     "bc (addr)     Clear the breakpoint at addr, or all\n"},
    {"bl",     command_bl,     "bl            List the breakpoints\n"},
    {"irq",    command_irq,    "irq <n>       Raise interrupt request n (0-5)\n"},
    {"reset",  command_reset,  "reset         Reset the CPU: PC 000c, control registers\n"},
    {"cy",     command_cy,     "cy            Cycles and time since the last cy\n"},
    {"sin",    command_sin,    "sin <filename> | \"text\"  Queue serial input\n"},
    {"sdelay", command_sdelay, "sdelay (ms)   Line delay of queued serial input (default 100)\n"},
    {"clk",    command_clk,    "clk (mhz)     Crystal frequency (default 8)\n"},
    {"mem",    command_mem,    "mem data split|same, mem 80-ef on|off  Memory of the simulated part\n"},
    {"?",      command_menu,   "?  Display this menu\n"},
    {"x",      command_x,      "x  Exit program\n"},
};
// clang-format on

void print_menu(std::ostream& out) {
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

// Prints "\n<text>\n", closes the listing file and hands back status for the process to end with.
int exit_with_message(MonitorState& state, std::string_view text, int status) {
    close_listing_file(state.listing, state.out);
    state.out << "\n" << text << "\n" << std::flush;
    state.memory.image.clear();
    state.memory.image.shrink_to_fit();
    return status;
}

}  // namespace

MonitorState::MonitorState(LineSource& source, std::ostream& console)
    : input(source), out(console) {}
MonitorState::~MonitorState() = default;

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
                const std::function<void()>& before_image_allocation, SerialInput* keys) {
    EndOfInputStays source(input, out);
    MonitorState state(source, out);
    state.keys = keys;
    out << "\nZ8 Disassembler Ver 1.0\n\n";
    try {
        if (before_image_allocation) before_image_allocation();
        state.memory.image.assign(IMAGE_SIZE, 0);
        state.simulator = make_simulator(state.memory.image, out);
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
    StreamLineSource source(in, out);
    return run_monitor(source, out);
}

int run_program(const std::vector<std::string>& args, LineSource& input,
                const ProgramStreams& streams) {
    std::ostream& out = streams.out;
    if (!args.empty() && args[0] == "--help") {
        out << USAGE;
        return 0;
    }
    if (!args.empty() && args[0] == "--version") {
        out << "z8dis " << Z8_VERSION << "\n";
        return 0;
    }
    if (is_batch_run(args)) return run_batch(args, streams);
    return run_monitor(input, out, {}, streams.serial_in_is_terminal ? streams.serial_in : nullptr);
}

int run_program(const std::vector<std::string>& args, LineSource& input, std::ostream& out) {
    return run_program(args, input, ProgramStreams{out, out});
}

}  // namespace z8dis
