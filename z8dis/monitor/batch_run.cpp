// z8dis --run: the command line, the load, the run and its exit status.
#include "monitor/batch_run.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "io/files.hpp"
#include "isa/model.hpp"
#include "io/loaders.hpp"
#include "io/serial_input.hpp"
#include "monitor/sim_commands.hpp"
#include "monitor/stop_report.hpp"
#include "sim/cpu.hpp"

namespace z8dis {
namespace {

struct BatchOptions {
    std::string program;
    std::string serial_file;  // empty: standard input
    std::uint64_t max_steps = UINT64_MAX;
    std::uint32_t line_delay_ms = 100;
    std::uint32_t idle_ms = 0;
    std::uint64_t crystal_hz = 8000000;
    isa::CpuId cpu = isa::CpuId::Z8;
};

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
            return RUN_OUT_OF_STEPS;
        case StopReason::EXTERNAL:
            return RUN_INTERRUPTED;
        default:
            return 0;
    }
}

}  // namespace

bool is_batch_run(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--run") != args.end();
}

int run_batch(const std::vector<std::string>& args, const ProgramStreams& streams) {
    BatchOptions options;
    std::string error;
    if (!parse_options(args, options, error) || options.program.empty()) {
        streams.err << "z8dis: " << (error.empty() ? "--run needs a file" : error) << "\n"
                    << "Usage: z8dis --run FILE [--steps N] [--sin FILE] [--line-delay MS] "
                       "[--idle MS] [--clk MHZ] [--cpu z8|z86c]\n";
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

    Simulator simulator(image, streams.out);
    Cpu& cpu = simulator.cpu;
    cpu.set_cpu(options.cpu);
    cpu.set_crystal_hz(options.crystal_hz);
    cpu.set_line_delay_ms(options.line_delay_ms);
    cpu.reset();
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
    cpu.restart_input_pacing();
    const StopReason why = run_until_stop(cpu, request, live, streams.out);
    // The last bytes may fail only as they are flushed.
    const StopReason stop = streams.out.flush() ? why : StopReason::OUTPUT_LOST;
    std::string text = stop_message(stop, cpu, request) + "\n";
    append_cpu_state(cpu, text);
    streams.err << text << std::flush;
    return exit_status(stop);
}

}  // namespace z8dis
