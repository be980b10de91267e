// The monitor: start-up, the command loop and its dispatch, and the memory commands.
#include "monitor/monitor.hpp"

#include <new>
#include <string_view>

#include "io/files.hpp"
#include "io/hex.hpp"
#include "io/loaders.hpp"
#include "io/records.hpp"
#include "isa/model.hpp"
#include "monitor/batch_run.hpp"
#include "monitor/blocks.hpp"
#include "monitor/sim_commands.hpp"
#include "render/dump.hpp"

namespace z8dis {
namespace {

// The banner and --version name the same version.
constexpr char VERSION[] = "1.0";

// The command word and more than any command takes (se: a range and at most MAX_SEARCH_BYTES
// bytes, and one more to tell that there were too many); a longer line is cut here rather than
// held word by word.
constexpr std::size_t MAX_SEARCH_BYTES = 256;
constexpr std::size_t MAX_TOKENS = 3 + MAX_SEARCH_BYTES + 1;
constexpr std::uint16_t BASIC_DEFAULT_ADDRESS = 0x1020;

constexpr const char* USAGE =
    "Usage: z8dis [--help | --version] [FILE...]\n"
    "       z8dis --run FILE [--steps N] [--sin FILE] [--line-delay MS] [--idle MS] [--clk MHZ]\n"
    "                  [--cpu z8|z86c] [--symbols FILE] [--until ADDR] [--break ADDR]...\n"
    "                  [--max-cycles N] [--max-time MS] [--dump RANGE]... [--dump-file FILE]\n"
    "                  [--expect SPACE:ADDR=VALUE]...\n"
    "Interactive monitor over a 64 KiB Z8 memory image. Each FILE is loaded at start-up\n"
    "(S-records and Intel hex by their content, anything else as binary at 0000). Commands\n"
    "are read from standard input one per line: ? at the prompt lists them, x (or the end of\n"
    "input) exits. The exit status is 1 when any command failed, else 0.\n"
    "--run loads FILE, resets the simulated Z8 and runs it: serial output to standard output,\n"
    "the stop reason and the CPU state to standard error. Its exit status: 0 stopped by the\n"
    "program or at --until, 1 failed, 2 usage, 3 a limit ran out, 4 at a --break, 5 a value\n"
    "differs from its --expect.\n";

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

CommandResult result_of(bool succeeded) {
    return succeeded ? COMMAND_DONE : COMMAND_FAILED;
}

// An optional address argument sets the current address before the command runs.
void take_address(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) state.memory.current_address = address_argument(state, args[1]);
}

// Commands with required arguments never fall back on those of an earlier line.
bool has_arguments(MonitorState& state, const CommandArgs& args, std::size_t count) {
    if (args.size() >= count + 1) return true;
    state.out << "\nMissing required parameters\n";
    return false;
}

bool has_file_name(MonitorState& state, const CommandArgs& args) {
    return has_arguments(state, args, 1);
}

// START and END of a range command, END not below START.
struct Range {
    std::uint16_t start;
    std::uint16_t end;
};
bool read_range(MonitorState& state, const std::string& start_text, const std::string& end_text,
                Range& range) {
    range = {address_argument(state, start_text), address_argument(state, end_text)};
    if (range.end >= range.start) return true;
    state.out << "\nEnd address below start address\n";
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

// Each value of an answer is stored in turn; a word beginning with "." ends the command after
// the values before it. An empty answer keeps the byte; one with a word that is no hex number
// stores nothing and asks again.
void alter_memory(Memory& memory, LineSource& input, std::ostream& out) {
    out << "\nAlter memory -- Enter '.' to exit\n";
    std::string answer;
    for (;;) {
        const std::uint16_t address = memory.current_address;
        const std::string prompt =
            hex_text(address, 4) + ": " + hex_text(image_byte(memory.image, address), 2) + " ";
        // The end of input ends the command like a full stop.
        if (!input.read_line(prompt, answer)) return;
        if (!answer.empty() && answer[0] == '.') return;
        const CommandArgs values = split_command(answer);
        if (values.empty()) {
            advance_current_address(memory, 1);
            continue;
        }
        bool ends = false;
        const std::optional<std::vector<std::uint8_t>> bytes = alter_values(values, ends, out);
        if (!bytes) continue;
        for (const std::uint8_t byte : *bytes) {
            set_image_byte(memory.image, memory.current_address, byte);
            advance_current_address(memory, 1);
        }
        if (ends) return;
    }
}

CommandResult command_rb(MonitorState& state, const CommandArgs& args) {
    if (!has_file_name(state, args)) return COMMAND_FAILED;
    if (args.size() >= 3) {
        return result_of(
            load_binary(state.memory.image, args[1], address_argument(state, args[2]), state.out));
    }
    if (!load_binary(state.memory.image, args[1], 0x0000, state.out)) return COMMAND_FAILED;
    state.out << "\nDefault load addr: 0000\n";
    return COMMAND_DONE;
}

CommandResult command_ri(MonitorState& state, const CommandArgs& args) {
    if (!has_file_name(state, args)) return COMMAND_FAILED;
    return result_of(load_intel_hex(state.memory.image, args[1], state.hex_load_start, state.out));
}

CommandResult command_rm(MonitorState& state, const CommandArgs& args) {
    if (!has_file_name(state, args)) return COMMAND_FAILED;
    return result_of(
        load_motorola_hex(state.memory.image, args[1], state.hex_load_start, state.out));
}

CommandResult command_u(MonitorState& state, const CommandArgs& args) {
    take_address(state, args);
    disassemble_page(state.memory, state.out, render_style(state));
    return COMMAND_DONE;
}

CommandResult command_uf(MonitorState& state, const CommandArgs& args) {
    take_address(state, args);
    bool opened = true;
    if (!state.listing.file.is_open()) {
        opened = open_listing_file(state.listing, state.input, state.out);
    }
    const bool written =
        disassemble_page_to_file(state.memory, state.listing, state.out, render_style(state));
    return result_of(opened && written);
}

CommandResult command_d(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) {
        state.memory.current_address =
            static_cast<std::uint16_t>(address_argument(state, args[1]) & 0xFF00);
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
    if (!has_file_name(state, args)) return COMMAND_FAILED;
    if (args.size() >= 3) {
        return result_of(load_basic_text(state.memory.image, args[1],
                                         address_argument(state, args[2]), state.out));
    }
    if (!load_basic_text(state.memory.image, args[1], BASIC_DEFAULT_ADDRESS, state.out)) {
        return COMMAND_FAILED;
    }
    state.out << "\nLoaded at Default Autostart Addr: 0x1020\n";
    return COMMAND_DONE;
}

CommandResult command_wb(MonitorState& state, const CommandArgs& args) {
    if (!has_arguments(state, args, 3)) return COMMAND_FAILED;
    return result_of(write_binary(state.memory.image, args[1], address_argument(state, args[2]),
                                  address_argument(state, args[3]), state.out));
}

// wm and wi: the range as records, through the same safe write as wb.
CommandResult write_records(MonitorState& state, const CommandArgs& args,
                            std::string (*records)(const MemoryImage&, std::uint16_t,
                                                   std::uint16_t)) {
    Range range{};
    if (!has_arguments(state, args, 3) || !read_range(state, args[2], args[3], range)) {
        return COMMAND_FAILED;
    }
    const std::string text = records(state.memory.image, range.start, range.end);
    return result_of(write_output_file(args[1], text.data(), text.size(), state.out));
}

CommandResult command_wm(MonitorState& state, const CommandArgs& args) {
    return write_records(state, args, motorola_records);
}

CommandResult command_wi(MonitorState& state, const CommandArgs& args) {
    return write_records(state, args, intel_records);
}

CommandResult command_f(MonitorState& state, const CommandArgs& args) {
    Range range{};
    if (!has_arguments(state, args, 3) || !read_range(state, args[1], args[2], range)) {
        return COMMAND_FAILED;
    }
    fill_memory(state.memory.image, range.start, range.end,
                static_cast<std::uint8_t>(parse_hex(args[3]) & 0xFF));
    return COMMAND_DONE;
}

CommandResult command_m(MonitorState& state, const CommandArgs& args) {
    Range range{};
    if (!has_arguments(state, args, 3) || !read_range(state, args[1], args[2], range)) {
        return COMMAND_FAILED;
    }
    move_memory(state.memory.image, range.start, range.end, address_argument(state, args[3]));
    return COMMAND_DONE;
}

// One line per differing address, "ADDR: BB  ADDR: BB", then the count.
CommandResult command_c(MonitorState& state, const CommandArgs& args) {
    Range range{};
    if (!has_arguments(state, args, 3) || !read_range(state, args[1], args[2], range)) {
        return COMMAND_FAILED;
    }
    const std::uint16_t dest = address_argument(state, args[3]);
    const std::vector<std::uint16_t> differences =
        compare_memory(state.memory.image, range.start, range.end, dest);
    std::string text = "\n";
    for (const std::uint16_t address : differences) {
        const auto other = static_cast<std::uint16_t>(dest + (address - range.start));
        append_hex(text, address, 4);
        text += ": ";
        append_hex(text, image_byte(state.memory.image, address), 2);
        text += "  ";
        append_hex(text, other, 4);
        text += ": ";
        append_hex(text, image_byte(state.memory.image, other), 2);
        text += '\n';
    }
    text += std::to_string(differences.size()) +
            (differences.size() == 1 ? " difference\n" : " differences\n");
    state.out << text;
    return COMMAND_DONE;
}

// Every address where the bytes begin, eight to a line, then the count.
CommandResult command_se(MonitorState& state, const CommandArgs& args) {
    Range range{};
    if (!has_arguments(state, args, 3) || !read_range(state, args[1], args[2], range)) {
        return COMMAND_FAILED;
    }
    if (args.size() > 3 + MAX_SEARCH_BYTES) {
        state.out << "\nMore than " << MAX_SEARCH_BYTES << " bytes to search for\n";
        return COMMAND_FAILED;
    }
    std::vector<std::uint8_t> bytes;
    for (std::size_t k = 3; k < args.size(); ++k) {
        bytes.push_back(static_cast<std::uint8_t>(parse_hex(args[k]) & 0xFF));
    }
    const std::vector<std::uint16_t> found =
        search_memory(state.memory.image, range.start, range.end, bytes);
    std::string text = "\n";
    for (std::size_t k = 0; k < found.size(); ++k) {
        append_hex(text, found[k], 4);
        text += (k % 8 == 7 || k + 1 == found.size()) ? '\n' : ' ';
    }
    text += std::to_string(found.size()) + (found.size() == 1 ? " match\n" : " matches\n");
    state.out << text;
    return COMMAND_DONE;
}

CommandResult command_ls(MonitorState& state, const CommandArgs& args) {
    if (!has_file_name(state, args)) return COMMAND_FAILED;
    return result_of(load_symbols(state.symbols, args[1], state.out));
}

CommandResult command_lc(MonitorState& state, const CommandArgs&) {
    state.symbols.clear();
    return COMMAND_DONE;
}

// A choice between two words; without one the current choice is shown.
CommandResult command_sx(MonitorState& state, const CommandArgs& args) {
    if (args.size() < 2) {
    } else if (args[1] == "zilog") {
        state.notation = Notation::ZILOG;
    } else if (args[1] == "native") {
        state.notation = Notation::NATIVE;
    } else {
        state.out << "\nUnknown notation: " << args[1] << " (zilog or native)\n";
        return COMMAND_FAILED;
    }
    state.out << "\nListing notation: " << (state.notation == Notation::ZILOG ? "zilog" : "native")
              << "\n";
    return COMMAND_DONE;
}

// radix 16 is for users who type hex: the Zilog notation has its own numbers and keeps them.
CommandResult command_radix(MonitorState& state, const CommandArgs& args) {
    if (args.size() < 2) {
    } else if (args[1] == "10" || args[1] == "16") {
        state.radix = args[1] == "16" ? 16 : 10;
    } else {
        state.out << "\nUnknown radix: " << args[1] << " (10 or 16)\n";
        return COMMAND_FAILED;
    }
    state.out << "\nRadix of native register numbers and immediates: " << state.radix << "\n";
    return COMMAND_DONE;
}

// The CPUs are named as their models spell them, in lower case.
CommandResult command_cpu(MonitorState& state, const CommandArgs& args) {
    if (args.size() >= 2) {
        const isa::CpuModel* chosen = nullptr;
        for (const isa::CpuId id : {isa::CpuId::Z8, isa::CpuId::Z86C, isa::CpuId::EZ8}) {
            if (args[1] == isa::cpu_model(id).name) chosen = &isa::cpu_model(id);
        }
        if (chosen == nullptr) {
            state.out << "\nUnknown cpu: " << args[1] << " (z8, z86c or ez8)\n";
            return COMMAND_FAILED;
        }
        state.cpu = chosen->id;
    }
    state.out << "\nCPU: " << isa::cpu_model(state.cpu).name << "\n";
    return COMMAND_DONE;
}

// Defined after the table whose menu lines they print.
CommandResult command_menu(MonitorState& state, const CommandArgs&);
CommandResult command_help(MonitorState& state, const CommandArgs& args);

CommandResult command_x(MonitorState&, const CommandArgs&) {
    return COMMAND_EXIT;
}

struct CommandEntry {
    const char* word;
    CommandResult (*action)(MonitorState&, const CommandArgs&);
    const char* menu_line;  // as ? prints it; none for another word of a command above
    bool in_menu = true;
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
    {"wm",     command_wm,     "wm <filename> <start addr> <end addr> Write Motorola file from buffer\n"},
    {"wi",     command_wi,     "wi <filename> <start addr> <end addr> Write Intel file from buffer\n"},
    {"f",      command_f,      "f  <start addr> <end addr> <byte> Fill memory with byte\n"},
    {"m",      command_m,      "m  <start addr> <end addr> <dest addr> Move memory to dest addr\n"},
    {"c",      command_c,      "c  <start addr> <end addr> <dest addr> Compare memory with dest addr\n"},
    {"se",     command_se,     "se <start addr> <end addr> <byte>... Search memory for bytes\n"},
    {"ls",     command_ls,     "ls <filename> Load symbol file\n"},
    {"lc",     command_lc,     "lc Clear symbols\n"},
    {"sx",     command_sx,     "sx (zilog|native) Listing notation\n"},
    {"cpu",    command_cpu,    "cpu (z8|z86c|ez8) Instruction set: Z8, with the CMOS parts' own, or eZ8 (listing only)\n"},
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
    // Not in the menu, so that the menu every session begins with stays as it was.
    {"q",      command_x,      nullptr,                                                     false},
    {"quit",   command_x,      nullptr,                                                     false},
    {"watch",  command_watch,  "watch <addr> (r|w|rw) Stop after an instruction reads, writes (default) or either addr: a register, r:NN, m:NNNN, d:NNNN\n", false},
    {"unwatch", command_unwatch, "unwatch (addr) Clear the watch at addr, or all\n",    false},
    {"radix",  command_radix,  "radix (10|16) Native listing's register numbers and immediates: decimal (default) or $hex\n", false},
    {"help",   command_help,   "help (command) Show that command's line of this menu\n",    false},
};
// clang-format on

void print_menu(std::ostream& out) {
    for (const CommandEntry& command : COMMANDS) {
        if (command.in_menu) out << command.menu_line;
    }
}

// A command's menu line; another word of a command gives the line of the word listed for it.
CommandResult command_help(MonitorState& state, const CommandArgs& args) {
    if (args.size() < 2) {
        print_menu(state.out);
        return COMMAND_DONE;
    }
    for (const CommandEntry& command : COMMANDS) {
        if (args[1] != command.word) continue;
        for (const CommandEntry& listed : COMMANDS) {
            if (command.menu_line == nullptr && listed.action == command.action &&
                listed.menu_line != nullptr) {
                state.out << listed.menu_line;
                return COMMAND_DONE;
            }
        }
        state.out << command.menu_line;
        return COMMAND_DONE;
    }
    state.out << "\nUnknown command: " << args[1] << " (? lists the commands)\n";
    return COMMAND_FAILED;
}

CommandResult command_menu(MonitorState& state, const CommandArgs&) {
    print_menu(state.out);
    return COMMAND_DONE;
}

// Holds a source to the rule that the end of input stays: a pipe or file that has ended has
// nothing more to give. At a terminal the end (Ctrl-D) ends only the read it answered, so that
// Ctrl-D at the alter prompt leaves alter mode and the command prompt reads on.
class EndOfInputStays : public LineSource {
public:
    EndOfInputStays(LineSource& source, std::ostream& out) : source_(source), out_(out) {}

    bool read_line(const std::string& prompt, std::string& line) override {
        if (ended_) {
            out_ << prompt << std::flush;
            return false;
        }
        if (source_.read_line(prompt, line)) return true;
        if (!source_.at_terminal()) ended_ = true;
        return false;
    }
    bool at_terminal() const override { return source_.at_terminal(); }

private:
    LineSource& source_;
    std::ostream& out_;
    bool ended_ = false;
};

// Prints "\n<text>\n", closes the listing file and hands back status for the process to end with.
int exit_with_message(MonitorState& state, std::string_view text, int status) {
    if (!close_listing_file(state.listing, state.out)) state.session_failed = true;
    state.out << "\n" << text << "\n" << std::flush;
    state.memory.image.clear();
    state.memory.image.shrink_to_fit();
    // Output that could not be written (a full disk, a file-size limit) fails the session.
    return state.session_failed || !state.out ? 1 : status;
}

bool is_option(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

}  // namespace

MonitorState::MonitorState(LineSource& source, std::ostream& console, std::ostream& errors)
    : input(source), out(console), err(errors) {}
MonitorState::~MonitorState() = default;

CommandResult run_command(MonitorState& state) {
    std::string line;
    if (!state.input.read_line("\nEnter Command:", line)) return COMMAND_EXIT;
    const CommandArgs args = split_command(line);
    if (args.empty()) return COMMAND_DONE;
    for (const CommandEntry& command : COMMANDS) {
        if (args[0] != command.word) continue;
        CommandResult result = COMMAND_FAILED;
        try {
            result = command.action(state, args);
        } catch (const CommandError& error) {
            state.out << "\n" << error.what() << "\n";
        }
        if (result == COMMAND_FAILED) state.session_failed = true;
        return result;
    }
    // Standard output stays as it was, for the scripts that read it.
    state.err << "unknown command '" << args[0] << "' (? lists the commands)\n" << std::flush;
    return COMMAND_DONE;
}

int run_monitor(LineSource& input, std::ostream& out,
                const std::function<void()>& before_image_allocation,
                const std::vector<std::string>& files, SerialInput* keys,
                std::uint64_t run_step_limit, std::ostream* err) {
    EndOfInputStays source(input, out);
    MonitorState state(source, out, err != nullptr ? *err : out);
    state.keys = keys;
    out << "\nZ8 Disassembler Ver " << VERSION << "\n\n";
    try {
        if (before_image_allocation) before_image_allocation();
        state.memory.image.assign(IMAGE_SIZE, 0);
        state.simulator = make_simulator(state.memory.image, out);
        state.simulator->run_step_limit = run_step_limit;
    } catch (const std::bad_alloc&) {
        return exit_with_message(state, "Couldn't allocate required memory", 1);
    }
    state.memory.current_address = 0x0000;
    print_menu(out);
    for (const std::string& file : files) {
        out << "\n" << file << ": ";
        // A symbol file (z8asm -y) gives names, not bytes over the program.
        if (const std::optional<std::vector<Symbol>> symbols = symbols_of_file(file)) {
            for (const Symbol& symbol : *symbols) state.symbols.add(symbol);
            out << symbols->size() << " symbols loaded\n";
        } else if (!load_file_by_content(state.memory.image, file, state.hex_load_start, out)) {
            state.session_failed = true;
        }
    }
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
    std::vector<std::string> files;
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << USAGE;
            return out.flush() ? 0 : 1;
        }
        if (arg == "--version") {
            out << "z8dis " << VERSION << "\n";
            return out.flush() ? 0 : 1;
        }
        if (arg == "--run") return run_batch(args, streams);
    }
    for (const std::string& arg : args) {
        if (is_run_option(arg)) {
            streams.err << "z8dis: " << arg << " is an option of --run: z8dis --run FILE " << arg
                        << " VALUE\n";
            return 2;
        }
        // Other options are ignored, as they always were.
        if (!is_option(arg)) files.push_back(arg);
    }
    return run_monitor(input, out, {}, files,
                       streams.serial_in_is_terminal ? streams.serial_in : nullptr, UINT64_MAX,
                       &streams.err);
}

int run_program(const std::vector<std::string>& args, LineSource& input, std::ostream& out) {
    return run_program(args, input, ProgramStreams{out, out});
}

}  // namespace z8dis
