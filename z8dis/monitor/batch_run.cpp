// z8dis --run: the command line, the load, the run and its exit status.
#include "monitor/batch_run.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "io/files.hpp"
#include "io/hex.hpp"
#include "io/loaders.hpp"
#include "io/serial_input.hpp"
#include "io/symbols.hpp"
#include "isa/model.hpp"
#include "monitor/sim_commands.hpp"
#include "monitor/stop_report.hpp"
#include "render/dump.hpp"
#include "sim/cpu.hpp"

namespace z8dis {
namespace {

// A stretch of one memory space: 'r' the register file, 'm' program memory, 'd' data memory.
struct MemoryRange {
    char space = 'm';
    unsigned first = 0;
    unsigned last = 0;
};

struct Expectation {
    MemoryRange where;
    std::uint8_t value = 0;
};

struct BatchOptions {
    std::string program;
    std::string serial_file;  // empty: standard input
    std::uint64_t max_steps = UINT64_MAX;
    std::uint32_t line_delay_ms = 100;
    std::uint32_t idle_ms = 0;
    std::uint64_t crystal_hz = 8000000;
    isa::CpuId cpu = isa::CpuId::Z8;
    std::string symbol_file;  // empty: FILE's name with .sym, when there is one
    std::string until;        // an address or a symbol, read once the symbols are in
    std::vector<std::string> breaks;
    std::uint64_t max_cycles = UINT64_MAX;
    std::uint64_t max_time_ms = 0;  // 0: none
    std::vector<MemoryRange> dumps;
    std::string dump_file;  // empty: standard error
    std::vector<Expectation> expects;
};

// The hex number of a range or an expectation: digits only, so that a typo is never half read.
bool strict_hex(const std::string& text, unsigned limit, unsigned& value) {
    if (text.empty() || text.size() > 4 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    value = static_cast<unsigned>(std::stoul(text, nullptr, 16));
    return value <= limit;
}

// "r:00-ff", "m:1000-10ff", "d:0-ff", or one address ("r:30").
bool parse_range(const std::string& text, MemoryRange& range) {
    if (text.size() < 3 || text[1] != ':') return false;
    const char space = text[0];
    if (space != 'r' && space != 'm' && space != 'd') return false;
    const unsigned limit = space == 'r' ? 0xFF : 0xFFFF;
    const std::string body = text.substr(2);
    const std::size_t dash = body.find('-');
    unsigned first = 0;
    unsigned last = 0;
    if (!strict_hex(body.substr(0, dash), limit, first)) return false;
    last = first;
    if (dash != std::string::npos && !strict_hex(body.substr(dash + 1), limit, last)) return false;
    if (last < first) return false;
    range = {space, first, last};
    return true;
}

// "r:30=05": a range of one address and the byte it must hold.
bool parse_expectation(const std::string& text, Expectation& expect) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) return false;
    unsigned value = 0;
    if (!parse_range(text.substr(0, equals), expect.where) ||
        expect.where.first != expect.where.last ||
        !strict_hex(text.substr(equals + 1), 0xFF, value)) {
        return false;
    }
    expect.value = static_cast<std::uint8_t>(value);
    return true;
}

bool whole_number(const std::string& text, std::uint64_t limit, std::uint64_t& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    if (text.size() > 19) return false;
    value = std::stoull(text);
    return value <= limit;
}

// Every option takes a value; a wrong one is reported by name.
bool parse_options(const std::vector<std::string>& args, BatchOptions& options,
                   std::string& error) {
    for (std::size_t i = 0; i < args.size(); i += 2) {
        const std::string& option = args[i];
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return false;
        }
        const std::string& value = args[i + 1];
        std::uint64_t number = 0;
        bool good = true;
        if (option == "--run") {
            options.program = value;
        } else if (option == "--sin") {
            options.serial_file = value;
        } else if (option == "--steps") {
            good = whole_number(value, UINT64_MAX, number) && number > 0;
            options.max_steps = number;
        } else if (option == "--line-delay") {
            good = whole_number(value, 60000, number);
            options.line_delay_ms = static_cast<std::uint32_t>(number);
        } else if (option == "--idle") {
            good = whole_number(value, 86400000, number) && number > 0;
            options.idle_ms = static_cast<std::uint32_t>(number);
        } else if (option == "--clk") {
            good = crystal_from_mhz(value, options.crystal_hz);
        } else if (option == "--cpu") {
            const isa::CpuModel* model = isa::find_cpu(value);
            good = model != nullptr;
            if (good) options.cpu = model->id;
        } else if (option == "--symbols") {
            options.symbol_file = value;
        } else if (option == "--until") {
            options.until = value;
        } else if (option == "--break") {
            options.breaks.push_back(value);
        } else if (option == "--max-cycles") {
            good = whole_number(value, UINT64_MAX - 1, number) && number > 0;
            options.max_cycles = number;
        } else if (option == "--max-time") {
            good = whole_number(value, 86400000, number) && number > 0;
            options.max_time_ms = number;
        } else if (option == "--dump") {
            MemoryRange range;
            good = parse_range(value, range);
            options.dumps.push_back(range);
        } else if (option == "--dump-file") {
            options.dump_file = value;
        } else if (option == "--expect") {
            Expectation expect;
            good = parse_expectation(value, expect);
            options.expects.push_back(expect);
        } else {
            error = "Unknown option " + option;
            return false;
        }
        if (!good) {
            error = "Invalid value for " + option + ": " + value;
            return false;
        }
    }
    return true;
}

// The load's own messages are told only when it failed: a test's log shows the program's output.
// A file that puts no byte into the image is refused too: the zeros left there would run as
// `dec r:0` for ever.
bool load_program(MemoryImage& image, const std::string& name, std::ostream& err) {
    std::ostringstream messages;
    std::uint16_t hex_load_start = 0;
    std::size_t stored = 0;
    const bool loaded = load_file_by_content(image, name, hex_load_start, messages, &stored) &&
                        stored != 0;
    if (!loaded) err << messages.str() << "\nNo program loaded from " << name << "\n";
    return loaded;
}

int exit_status(StopReason why) {
    switch (why) {
        case StopReason::UNASSIGNED:
        case StopReason::OUTPUT_LOST:
            return RUN_FAILED;
        case StopReason::STEPS:
        case StopReason::CYCLE_LIMIT:
            return RUN_OUT_OF_STEPS;
        case StopReason::BREAKPOINT:
            return RUN_AT_BREAK;
        case StopReason::EXTERNAL:
            return RUN_INTERRUPTED;
        default:
            return 0;
    }
}

std::uint8_t read_byte(Cpu& cpu, char space, unsigned address) {
    if (space == 'r') return cpu.read_register(static_cast<isa::RegisterAddress>(address));
    const std::uint8_t* memory = space == 'd' ? cpu.data_memory() : cpu.program_memory();
    return memory[address];
}

std::string range_name(char space, unsigned address) {
    return std::string(1, space) + ":" + hex_text(address, space == 'r' ? 2 : 4);
}

// Whole rows of the d layout around the range, so that its columns line up with every other dump.
void append_range(Cpu& cpu, const MemoryRange& range, std::string& text) {
    const unsigned first = range.first & ~0xFu;
    const std::size_t rows = ((range.last | 0xFu) - first + 1) / 16;
    std::vector<std::uint8_t> bytes(rows * 16);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        bytes[k] = read_byte(cpu, range.space, first + static_cast<unsigned>(k));
    }
    text += "\n" + range_name(range.space, range.first) + "-" +
            hex_text(range.last, range.space == 'r' ? 2 : 4);
    append_dump_rows(text, static_cast<std::uint16_t>(first), bytes.data(), rows);
}

// The symbols --symbols names, else those of FILE.sym when it is there; false after an error.
bool load_run_symbols(SymbolTable& symbols, const BatchOptions& options, std::ostream& err) {
    std::string name = options.symbol_file;
    if (name.empty()) {
        std::filesystem::path beside(options.program);
        beside.replace_extension(".sym");
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(beside, ignored)) return true;
        name = beside.string();
    }
    std::ifstream in(name);
    if (!in) {
        err << "Can't open symbol file " << name << "\n";
        return false;
    }
    std::ostringstream messages;
    const std::optional<std::vector<Symbol>> read = read_symbol_file(in, messages);
    if (!read) {
        err << messages.str() << "No symbols loaded from " << name << "\n";
        return false;
    }
    for (const Symbol& symbol : *read) symbols.add(symbol);
    return true;
}

// The address an --until or --break names; false after telling why it names none.
bool stop_address(const SymbolTable& symbols, const std::string& option, const std::string& text,
                  std::uint16_t& address, std::ostream& err) {
    const std::optional<std::uint16_t> value = address_of(symbols, text);
    if (!value) {
        err << "z8dis: " << option << " " << text << ": not a symbol or hex number\n";
        return false;
    }
    address = *value;
    return true;
}

std::string address_with_name(const SymbolTable& symbols, std::uint16_t address) {
    std::string text = hex_text(address, 4);
    if (const std::string* name = symbols.name_at(address)) text += " (" + *name + ")";
    return text;
}

}  // namespace

// Beside parse_options, which reads each of them.
bool is_run_option(const std::string& arg) {
    for (const char* option :
         {"--clk", "--steps", "--sin", "--line-delay", "--idle", "--cpu", "--symbols", "--until",
          "--break", "--max-cycles", "--max-time", "--dump", "--dump-file", "--expect"}) {
        if (arg == option) return true;
    }
    return false;
}

bool is_batch_run(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--run") != args.end();
}

int run_batch(const std::vector<std::string>& args, const ProgramStreams& streams) {
    BatchOptions options;
    std::string error;
    if (!parse_options(args, options, error) || options.program.empty()) {
        streams.err
            << "z8dis: " << (error.empty() ? "--run needs a file" : error) << "\n"
            << "Usage: z8dis --run FILE [--steps N] [--sin FILE] [--line-delay MS] "
               "[--idle MS] [--clk MHZ] [--cpu z8|z86c]\n"
               "       [--symbols FILE] [--until ADDR] [--break ADDR]... "
               "[--max-cycles N] [--max-time MS]\n"
               "       [--dump RANGE]... [--dump-file FILE] [--expect SPACE:ADDR=VALUE]...\n";
        return RUN_USAGE;
    }
    // Code of a CPU the simulator does not run is refused, not run as if it were classic.
    if (!simulated(options.cpu)) {
        streams.err << "z8dis: the simulator runs z8 and z86c code only, not "
                    << isa::cpu_model(options.cpu).name << "\n";
        return RUN_USAGE;
    }
    MemoryImage image(IMAGE_SIZE, 0);
    if (!load_program(image, options.program, streams.err)) return RUN_FAILED;
    SymbolTable symbols;
    if (!load_run_symbols(symbols, options, streams.err)) return RUN_FAILED;
    std::uint16_t until = 0;
    if (!options.until.empty() &&
        !stop_address(symbols, "--until", options.until, until, streams.err)) {
        return RUN_USAGE;
    }
    std::vector<std::uint16_t> breaks;
    for (const std::string& text : options.breaks) {
        std::uint16_t address = 0;
        if (!stop_address(symbols, "--break", text, address, streams.err)) return RUN_USAGE;
        breaks.push_back(address);
    }

    Simulator simulator(image, streams.out);
    Cpu& cpu = simulator.cpu;
    cpu.set_cpu(options.cpu);
    cpu.set_crystal_hz(options.crystal_hz);
    cpu.set_line_delay_ms(options.line_delay_ms);
    cpu.reset();
    if (!options.until.empty()) cpu.set_breakpoint(until);
    for (const std::uint16_t address : breaks) cpu.set_breakpoint(address);
    SerialInput* live = streams.serial_in;
    if (!options.serial_file.empty()) {
        std::string bytes;
        switch (read_serial_file(options.serial_file, MAX_SERIAL_INPUT, bytes)) {
            case SerialFile::READ:
                break;
            case SerialFile::CANNOT_OPEN:
                streams.err << "Can't open serial input file " << options.serial_file << "\n";
                return RUN_FAILED;
            case SerialFile::TOO_LARGE:
                streams.err << "Serial input file larger than 16 MiB: " << options.serial_file
                            << "\n";
                return RUN_FAILED;
        }
        cpu.queue_serial_input(bytes);
        live = nullptr;
    }
    RunRequest request;
    request.max_steps = options.max_steps;
    request.idle_ms = options.idle_ms;
    // Of the two cycle limits the nearer stops the run; both count from the reset.
    request.cycle_limit = options.max_cycles;
    if (options.max_time_ms != 0) {
        request.cycle_limit =
            std::min(request.cycle_limit, options.max_time_ms * cpu.cycles_per_ms());
    }
    cpu.restart_input_pacing();
    const StopReason why = run_until_stop(cpu, request, live, streams.out);
    // The last bytes may fail only as they are flushed.
    const StopReason stop = streams.out.flush() ? why : StopReason::OUTPUT_LOST;
    int status = exit_status(stop);
    std::string warning;
    append_priority_warning(cpu, warning);
    std::string text;
    if (stop == StopReason::BREAKPOINT && !options.until.empty() && cpu.pc() == until) {
        text = "Reached --until " + address_with_name(symbols, until) + "\n";
        status = 0;
    } else if (stop == StopReason::BREAKPOINT) {
        text = "Breakpoint at " + address_with_name(symbols, cpu.pc()) + "\n";
    } else if (stop == StopReason::CYCLE_LIMIT) {
        text = "Stopped after " + std::to_string(request.cycle_limit) + " cycles\n";
    } else {
        text = stop_message(stop, cpu, request) + "\n";
    }
    text = warning + text;
    append_cpu_state(cpu, text);

    std::string dumps;
    for (const MemoryRange& range : options.dumps) append_range(cpu, range, dumps);
    if (options.dump_file.empty()) {
        text += dumps;
    } else if (!options.dumps.empty()) {
        std::ofstream out(options.dump_file, std::ios::binary | std::ios::trunc);
        // The leading line end of each dump separates it from the state; the file begins bare.
        out << dumps.substr(std::min<std::size_t>(1, dumps.size()));
        out.flush();
        if (!out) {
            text += "Can't write dump file " + options.dump_file + "\n";
            if (status == 0) status = RUN_FAILED;
        }
    }

    // Every expectation is told, but only a run that passed turns into the status of a mismatch:
    // a breakpoint or a fault says more about the failure than the values it left.
    bool all_met = true;
    for (const Expectation& expect : options.expects) {
        const std::uint8_t found = read_byte(cpu, expect.where.space, expect.where.first);
        if (found == expect.value) continue;
        all_met = false;
        text += "Expected " + range_name(expect.where.space, expect.where.first) + "=" +
                hex_text(expect.value, 2) + ", found " + hex_text(found, 2) + "\n";
    }
    if (!all_met && status == 0) status = RUN_UNEXPECTED;
    streams.err << text << std::flush;
    return status;
}

}  // namespace z8dis
