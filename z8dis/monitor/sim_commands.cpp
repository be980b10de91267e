// The simulator's commands at the prompt.
#include "monitor/sim_commands.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "io/files.hpp"
#include "io/hex.hpp"
#include "io/serial_input.hpp"
#include "isa/codec.hpp"
#include "monitor/stop_report.hpp"
#include "monitor/trace.hpp"
#include "render/dump.hpp"

namespace z8dis {
namespace {

// Carries out the prompt commands that show, alter and run the simulated processor. Each takes the
// session state and the split words, writes its answer to state.out and returns a result. The run
// commands refuse an unsupported CPU, pass the CPU choice on, then either step singly (t) or hand
// a RunRequest to run_until_stop (p over a call, and g). Simulator keeps what lasts between
// commands: the next addresses, the counts at the last cy, and the condition texts, which must
// change together with the breakpoints. Serial output is written at once except during t, which
// holds it back.
Simulator& simulator(MonitorState& state) {
    // The pointer is not checked here, so the simulator must have been made before a command of
    // this kind is dispatched.
    return *state.simulator;
}

void print(MonitorState& state, const std::string& text) {
    state.out << "\n" << text << "\n";
}

// True, with the message printed, when fewer than the needed parameters were typed. args[0] is the
// command word, so rs with needed 2 wants three words, and a caller that gets false may read
// args[1] up to args[needed].
bool missing(MonitorState& state, const CommandArgs& args, std::size_t needed) {
    if (args.size() > needed) return false;
    print(state, "Missing required parameters");
    return true;
}

// An instruction count: hexadecimal like every other number at the prompt, but up to 64 bits.
std::uint64_t parse_count(const std::string& text) {
    // Characters before the first hex digit are skipped and the first other character after the
    // digits ends the number: $100 gives 256, 10h gives 16, and a word without a hex digit gives
    // 0.
    std::size_t pos = 0;
    while (pos < text.size() && hex_digit_value(text[pos]) < 0) ++pos;
    std::uint64_t count = 0;
    // Sixteen digits of 4 bits fill the 64 bits; the limit keeps a longer number from shifting its
    // first digits out.
    for (int digits = 0; pos < text.size() && digits < 16; ++pos, ++digits) {
        const int digit = hex_digit_value(text[pos]);
        if (digit < 0) break;
        count = count << 4 | static_cast<unsigned>(digit);
    }
    return count;
}

// 0 to 15 for "r0" to "r15", else -1.
int working_register_number(const std::string& lower) {
    // At most two digits are let through, so stoi below cannot overflow or throw. r16 to r99 pass
    // this test and are turned away by the range check.
    if (lower.size() < 2 || lower.size() > 3 || lower[0] != 'r' ||
        lower.find_first_not_of("0123456789", 1) != std::string::npos) {
        return -1;
    }
    const int n = std::stoi(lower.substr(1));
    return n < 16 ? n : -1;
}

std::string decimal(std::uint64_t value) {
    return std::to_string(value);
}

// The simulator runs the classic parts only: under another CPU (cpu ez8) a run command says so
// in one line and runs nothing, rather than run its code as if it were classic.
bool refused_cpu(MonitorState& state) {
    if (simulated(state.cpu)) return false;
    print(state, "The simulator runs z8 and z86c code only, not " +
                     std::string(isa::cpu_model(state.cpu).name));
    return true;
}

// The part of the configuration that other commands keep is read at the start of each run.
void prepare_run(MonitorState& state) {
    // The cpu command changes the session's setting, so without this copy a run would go on with
    // the instruction set of the run before it.
    simulator(state).cpu.set_cpu(state.cpu);
}

// A run that stopped on an unassigned opcode fails the command, and so the session.
CommandResult result_of_run(StopReason why) {
    // Lost serial output fails the command as well. A breakpoint, a HALT or Ctrl-C is an ordinary
    // end and does not.
    return run_failed(why) ? COMMAND_FAILED : COMMAND_DONE;
}

// Writes out the serial bytes held during a trace and empties the store, so that no byte is shown
// twice. command_t calls it after writing its own text, which puts the program's output behind the
// instructions that made it.
void flush_held_serial(MonitorState& state) {
    Simulator& sim = simulator(state);
    if (!sim.held_serial.empty()) {
        state.out << sim.held_serial;
        sim.held_serial.clear();
    }
}

// " (NAME)" after an address that a loaded symbol names.
void append_symbol(const MonitorState& state, std::uint16_t address, std::string& text) {
    if (const std::string* name = state.symbols.name_at(address)) text += " (" + *name + ")";
}

// ---- alter

// The alter loop of a, over any byte space: the address has the given number of digits and
// wraps within the space. Each value of an answer is stored in turn; a word beginning with "."
// ends the command after the values before it, an empty answer keeps the byte, and one with a
// word that is no hex number stores nothing and asks again.
template <typename Read, typename Write>
void alter_bytes(MonitorState& state, const char* title, int digits, unsigned& address,
                 unsigned size, Read read, Write write) {
    state.out << "\n" << title << " -- Enter '.' to exit\n";
    std::string answer;
    for (;;) {
        // The prompt is built anew for each answer, so it shows the byte as it stands now,
        // including one written earlier in this loop after the address has wrapped.
        const std::string prompt =
            hex_text(address, digits) + ": " + hex_text(read(address), 2) + " ";
        // The end of the input ends the command like a dot does. The bytes stored so far stay, and
        // address tells the caller where to go on.
        if (!state.input.read_line(prompt, answer)) return;
        // Commas count as blanks, so 1,2 3 is three values.
        for (char& c : answer) {
            if (c == ',') c = ' ';
        }
        std::istringstream in(answer);
        const std::vector<std::string> words{std::istream_iterator<std::string>(in),
                                             std::istream_iterator<std::string>()};
        bool ends = false;
        const std::optional<std::vector<std::uint8_t>> bytes = alter_values(words, ends, state.out);
        // Nothing was written and the address has not moved, so the same byte is asked for again.
        if (!bytes) continue;
        for (const std::uint8_t byte : *bytes) {
            write(address, byte);
            // The address moves after each byte and wraps at the size of the space: with size 256,
            // two values typed at FF go to FF and 00 and leave the address at 01.
            address = (address + 1) % size;
        }
        if (ends) return;
        // Values have already moved the address, so only an empty answer needs this step to the
        // next byte. A dot alone has returned above and leaves the address where it was.
        if (words.empty()) address = (address + 1) % size;
    }
}

// ---- sin

// The text of a quoted sin argument, its escapes resolved: \r \n \t \\ \" and \xHH.
std::string unquote(const std::string& token) {
    std::string text;
    // The text starts after the opening quote, and a closing quote is left out when there is one.
    // A token that is a single quote gives an empty text.
    const std::size_t end =
        token.size() >= 2 && token.back() == '"' ? token.size() - 1 : token.size();
    for (std::size_t i = 1; i < end; ++i) {
        char c = token[i];
        // A backslash with nothing after it before the end is kept as an ordinary character.
        if (c == '\\' && i + 1 < end) {
            c = token[++i];
            switch (c) {
                case 'r':
                    c = '\r';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'x': {
                    int value = 0;
                    // Takes up to two hex digits and stops before the closing quote: \x41B gives A
                    // and then B, \x7 gives the byte 7, and \x with no digit after it gives a zero
                    // byte.
                    for (int k = 0; k < 2 && i + 1 < end && hex_digit_value(token[i + 1]) >= 0;
                         ++k) {
                        value = value * 16 + hex_digit_value(token[++i]);
                    }
                    c = static_cast<char>(value);
                    break;
                }
                default:
                    break;  // \\ and \" stand for themselves
            }
        }
        text += c;
    }
    return text;
}

}  // namespace

// The output callback keeps this and a reference to serial_out. The object must therefore stay at
// its address for as long as the CPU may send a byte, and the stream must outlive it.
Simulator::Simulator(MemoryImage& image, std::ostream& serial_out) : cpu(image.data()) {
    cpu.set_serial_output([this, &serial_out](std::uint8_t byte) {
        // Held bytes do not touch the stream, so a failing stream cannot stop the CPU while
        // hold_serial is set.
        if (hold_serial) {
            held_serial += static_cast<char>(byte);
        } else {
            // Output that is lost ends the run: nobody sees what it would print.
            if (!serial_out.put(static_cast<char>(byte))) cpu.stop_for_lost_output();
        }
    });
}

// The simulator is made on the heap, so moving the returned pointer leaves the object in place and
// the this kept by its serial callback stays valid.
std::unique_ptr<Simulator> make_simulator(MemoryImage& image, std::ostream& serial_out) {
    return std::make_unique<Simulator>(image, serial_out);
}

// Reads a finite decimal number that takes up the whole text: 8x is refused because x is left
// over, and inf because it is not finite. value may have been overwritten even when the answer is
// false.
bool parse_decimal(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(value);
}

bool crystal_from_mhz(const std::string& text, std::uint64_t& hz) {
    double mhz = 0;
    // Below 2 kHz a millisecond would hold no cycle; above 1 GHz no Z8 was ever clocked.
    if (!parse_decimal(text, mhz) || mhz < 0.002 || mhz > 1000) return false;
    // Rounding is needed because the product may fall just short of a whole number: 11.0592 must
    // give 11059200 Hz, where cutting off the fraction could lose one.
    hz = static_cast<std::uint64_t>(std::llround(mhz * 1e6));
    return true;
}

// ---- the commands

CommandResult command_r(MonitorState& state, const CommandArgs&) {
    std::string text = "\n";
    append_cpu_state(simulator(state).cpu, text);
    state.out << text;
    return COMMAND_DONE;
}

// Sets the register named by the first parameter to the second. The value is read before the name
// is looked at, so a value that is no address throws with nothing changed, whatever the register.
CommandResult command_rs(MonitorState& state, const CommandArgs& args) {
    if (missing(state, args, 2)) return COMMAND_FAILED;
    Cpu& cpu = simulator(state).cpu;
    const std::string& name = args[1];
    // PC and SP take addresses, which may be symbols; registers take bytes.
    const std::uint16_t value = address_argument(state, args[2]);
    // Only the tests for pc, sp and r0 to r15 use the lower-case name; control_register_address
    // gets the word as typed.
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "pc") {
        cpu.set_pc(value);
    } else if (lower == "sp") {
        cpu.set_sp(value);
    } else if (const int n = working_register_number(lower); n >= 0) {
        // The number is turned into a register address by the CPU at this moment, so r3 means the
        // register that is working register 3 now. Only the low byte is stored: 1FF writes FF.
        cpu.write_register(cpu.working_register_address(static_cast<unsigned>(n)),
                           static_cast<std::uint8_t>(value));
    } else if (const int address = control_register_address(name, cpu.cpu()); address >= 0) {
        cpu.write_register(static_cast<isa::RegisterAddress>(address),
                           static_cast<std::uint8_t>(value));
    } else {
        print(state, "Unknown register " + name);
        return COMMAND_FAILED;
    }
    return COMMAND_DONE;
}

CommandResult command_dr(MonitorState& state, const CommandArgs&) {
    Cpu& cpu = simulator(state).cpu;
    std::uint8_t bytes[DUMP_PAGE_BYTES];
    for (int a = 0; a < DUMP_PAGE_BYTES; ++a) {
        bytes[a] = cpu.read_register(static_cast<std::uint8_t>(a));
    }
    std::string page;
    append_dump_page(page, 0, bytes);
    state.out << page;
    return COMMAND_DONE;
}

CommandResult command_ar(MonitorState& state, const CommandArgs& args) {
    Simulator& sim = simulator(state);
    // An address given here is cut to its low byte, so 1F0 starts at F0. Without one the command
    // goes on where the last ar ended.
    if (args.size() >= 2) {
        sim.register_address = static_cast<std::uint8_t>(address_argument(state, args[1]));
    }
    // alter_bytes counts in an unsigned variable so that it can wrap at the size it is given; the
    // result is copied back to the session's narrower field afterwards.
    unsigned address = sim.register_address;
    alter_bytes(
        state, "Alter registers", 2, address, 256,
        [&](unsigned a) { return sim.cpu.read_register(static_cast<std::uint8_t>(a)); },
        [&](unsigned a, std::uint8_t v) {
            sim.cpu.write_register(static_cast<std::uint8_t>(a), v);
        });
    sim.register_address = static_cast<std::uint8_t>(address);
    return COMMAND_DONE;
}

// Dumps one page of data memory. A typed address is rounded down to a multiple of 256, so 1234
// shows 1200 onward, and dd without an address goes on after the page shown last. ad moves the
// same address.
CommandResult command_dd(MonitorState& state, const CommandArgs& args) {
    Simulator& sim = simulator(state);
    if (args.size() >= 2)
        sim.data_address = static_cast<std::uint16_t>(address_argument(state, args[1]) & 0xFF00);
    const std::uint8_t* data = sim.cpu.data_memory();
    std::uint8_t bytes[DUMP_PAGE_BYTES];
    // The index is cut to 16 bits, so a page that begins close to FFFF goes on at 0000 instead of
    // reading past the memory.
    for (int k = 0; k < DUMP_PAGE_BYTES; ++k) {
        bytes[k] = data[static_cast<std::uint16_t>(sim.data_address + k)];
    }
    std::string page;
    append_dump_page(page, sim.data_address, bytes);
    sim.data_address = static_cast<std::uint16_t>(sim.data_address + DUMP_PAGE_BYTES);
    state.out << page;
    return COMMAND_DONE;
}

// Alters data memory from the typed address, taken exactly, or from where the last ad or dd left
// off. The end address is kept for the next of either command.
CommandResult command_ad(MonitorState& state, const CommandArgs& args) {
    Simulator& sim = simulator(state);
    if (args.size() >= 2) sim.data_address = address_argument(state, args[1]);
    unsigned address = sim.data_address;
    std::uint8_t* data = sim.cpu.data_memory();
    alter_bytes(
        state, "Alter data memory", 4, address, 0x10000, [&](unsigned a) { return data[a]; },
        [&](unsigned a, std::uint8_t v) { data[a] = v; });
    sim.data_address = static_cast<std::uint16_t>(address);
    return COMMAND_DONE;
}

namespace {

// The step cap bounds the time a command may run as well: a CPU halted with its interrupts on
// runs no instruction while the time passes, and a timer that never raises an enabled request
// would keep it there.
std::uint64_t cycle_cap(const Simulator& sim) {
    // Without a step cap there is no cycle cap either.
    if (sim.run_step_limit == UINT64_MAX) return UINT64_MAX;
    constexpr std::uint64_t CYCLES_PER_STEP = 64;  // more than any instruction or interrupt entry
    // The division tests for overflow before the multiplication could wrap. A limit of 1000 steps
    // gives a span of 64000 cycles; a limit too large for the product gives the largest value.
    const std::uint64_t span = sim.run_step_limit > UINT64_MAX / CYCLES_PER_STEP
                                   ? UINT64_MAX
                                   : sim.run_step_limit * CYCLES_PER_STEP;
    // The cycle limit of a run is an absolute count, so the span is added to the cycles already
    // spent, and the sum too stops at the largest value instead of wrapping to an early limit.
    const std::uint64_t now = sim.cpu.cycles();
    return span > UINT64_MAX - now ? UINT64_MAX : now + span;
}

}  // namespace

// Traces one instruction, or as many as the hex count says: t 10 runs up to 16. The instructions
// run one at a time, with the registers and bytes each changed recorded and added to the text.
CommandResult command_t(MonitorState& state, const CommandArgs& args) {
    if (refused_cpu(state)) return COMMAND_FAILED;
    Simulator& sim = simulator(state);
    Cpu& cpu = sim.cpu;
    prepare_run(state);
    // A count of 0 runs nothing and still succeeds, since last starts as STEPS.
    const std::uint64_t count =
        std::min(args.size() >= 2 ? parse_count(args[1]) : 1, sim.run_step_limit);
    std::vector<Change> changes;
    // The recorder points to the local vector, so it has to be taken off again before this
    // function returns.
    cpu.set_change_recorder(&changes);
    // Without holding, the program's serial output would appear ahead of the trace lines, which
    // are gathered in text and written later.
    sim.hold_serial = true;
    std::string text = "\n";
    StopReason last = StopReason::STEPS;
    // Each step is a run of its own, and a breakpoint does not stop the first instruction of a
    // run, so t passes over breakpoints. A jump to itself is traced like any other instruction, as
    // often as the count asks.
    RunOptions one;
    one.max_steps = 1;
    one.stop_at_self_jump = false;
    // Worked out once, before the loop, so that the cap covers the whole trace and not each step
    // afresh.
    one.cycle_limit = cycle_cap(sim);
    // At a terminal Ctrl-C ends a long trace.
    const std::atomic<bool>* stop = nullptr;
    if (state.keys != nullptr) {
        state.keys->begin_run();
        stop = state.keys->stop_flag();
    }
    for (std::uint64_t n = 0; n < count; ++n) {
        // The flag is looked at between instructions. last keeps the reason of the step before, so
        // Ctrl-C alone does not fail the command.
        if (stop != nullptr && stop->load()) {
            text += stop_message(StopReason::EXTERNAL, cpu, RunRequest{}) + "\n";
            break;
        }
        // The recorder's list is emptied and the PC and step count are read before the run,
        // because afterwards the PC has moved on and the trace line needs the address the
        // instruction came from.
        changes.clear();
        const std::uint16_t address = cpu.pc();
        const std::uint64_t steps = cpu.steps();
        StopReason why = cpu.run(one);
        // A trace stops at a HALT even when an interrupt will end it: the next t goes on there.
        if (why == StopReason::STEPS && cpu.halted()) why = StopReason::HALT;
        last = why;
        // The unassigned opcode is shown as u shows it, though it did not execute.
        const bool executed = cpu.steps() != steps;
        append_trace(state.memory.image, address, render_style(state), changes,
                     executed || why == StopReason::UNASSIGNED, text);
        append_priority_warning(cpu, text);
        // A step in which no instruction executed ends the trace even when no other reason was
        // given; otherwise a large count could go round without getting anywhere.
        if (why != StopReason::STEPS || !executed) {
            text += stop_message(why, cpu, RunRequest{}) + "\n";
            break;
        }
        // A long trace goes out as it grows.
        if (text.size() > 1 << 16) {
            // The order matters: the trace first, then the serial bytes sent during those
            // instructions. Both stores are empty afterwards, so a long trace does not pile up in
            // memory.
            state.out << text;
            text.clear();
            flush_held_serial(state);
        }
    }
    // Pairs with begin_run above. The loop is left by break and not by return, so each of its
    // exits comes through here.
    if (state.keys != nullptr) state.keys->end_run();
    cpu.set_change_recorder(nullptr);
    sim.hold_serial = false;
    state.out << text;
    flush_held_serial(state);
    return result_of_run(last);
}

// Steps like t, but runs a call at the PC through to its return and shows it as one trace line.
// The called code's serial output is written while it runs, ahead of that line.
CommandResult command_p(MonitorState& state, const CommandArgs& args) {
    if (refused_cpu(state)) return COMMAND_FAILED;
    Simulator& sim = simulator(state);
    Cpu& cpu = sim.cpu;
    // Anything but a call is a single t step. Only the command word is passed on, so a count typed
    // after p is not used.
    if (!cpu.at_call()) return command_t(state, CommandArgs{args[0]});
    prepare_run(state);
    const std::uint16_t address = cpu.pc();
    // Taken before the run so that changes_since can show the net effect of the whole call. A
    // register the routine changes and restores has no net change, where recording each
    // instruction would list it.
    const Snapshot before = take_snapshot(cpu);
    // At a terminal the keys typed while the call runs reach it, as in g.
    RunRequest request;
    request.max_steps = sim.run_step_limit;
    request.cycle_limit = cycle_cap(sim);
    request.over_call = true;
    const StopReason why = run_until_stop(cpu, request, state.keys, state.out);
    std::string text = "\n";
    const std::vector<Change> changes = changes_since(cpu, before);
    append_trace(state.memory.image, address, render_style(state), changes, true, text);
    append_priority_warning(cpu, text);
    // When the call did not come back, because of a breakpoint or Ctrl-C for example, the reason
    // and the CPU state are added, since the PC may now be anywhere in the called code.
    if (why != StopReason::RETURNED) {
        text += stop_message(why, cpu, request) + "\n";
        append_cpu_state(cpu, text);
    }
    state.out << text;
    return result_of_run(why);
}

// Runs from the typed address, or from the PC, until a stop reason. The optional second parameter
// is a hex limit on instructions: g 100 20 runs at most 32 from 0100.
CommandResult command_g(MonitorState& state, const CommandArgs& args) {
    if (refused_cpu(state)) return COMMAND_FAILED;
    Simulator& sim = simulator(state);
    Cpu& cpu = sim.cpu;
    prepare_run(state);
    if (args.size() >= 2) cpu.set_pc(address_argument(state, args[1]));
    RunRequest request;
    if (args.size() >= 3) request.max_steps = parse_count(args[2]);
    // The session's cap holds even when a larger count is typed; without a count, max_steps starts
    // at the largest value and the cap alone decides.
    request.max_steps = std::min(request.max_steps, sim.run_step_limit);
    request.cycle_limit = cycle_cap(sim);
    cpu.restart_input_pacing();
    const StopReason why = run_until_stop(cpu, request, state.keys, state.out);
    std::string text = "\n";
    append_priority_warning(cpu, text);
    // The same request is passed to the message as to the run, so the two speak of the same
    // limits. The text follows serial output that the run has already written.
    text += stop_message(why, cpu, request);
    if (why == StopReason::BREAKPOINT) append_symbol(state, cpu.pc(), text);
    text += "\n";
    append_cpu_state(cpu, text);
    state.out << text;
    return result_of_run(why);
}

namespace {

std::string lower_case(const std::string& text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// A watch's byte: a control register by name, r:NN, m:NNNN or d:NNNN.
bool watch_address(const std::string& word, const isa::CpuModel& cpu, Watch& watch) {
    const std::string lower = lower_case(word);
    // A letter and colon need at least one character after them. A bare r: falls through to the
    // lookup of control register names and is judged there.
    if (lower.size() > 2 && lower[1] == ':') {
        const std::optional<std::uint16_t> address = parse_hex_word(lower.substr(2));
        if (!address) return false;
        watch.address = *address;
        switch (lower[0]) {
            case 'r':
                watch.space = Watch::REGISTER;
                // Registers have one-byte addresses, so r:1FF is refused. m and d need no test, as
                // parse_hex_word gives no more than 16 bits. watch may be partly filled on a
                // refusal, so use it only after true.
                return *address <= 0xFF;
            case 'm':
                watch.space = Watch::PROGRAM;
                return true;
            case 'd':
                watch.space = Watch::DATA;
                return true;
            default:
                return false;
        }
    }
    const int address = control_register_address(word, cpu);
    if (address < 0) return false;
    watch.space = Watch::REGISTER;
    watch.address = static_cast<std::uint16_t>(address);
    return true;
}

// What a condition's left side reads: a flag letter, r0-r15, or a byte as a watch names it (a
// control register by name, r:NN, m:NNNN, d:NNNN). False when the word is none of them.
bool condition_operand(const std::string& word, const isa::CpuModel& cpu, BreakCondition& c) {
    const std::string lower = lower_case(word);
    static const std::string FLAGS = "czsvdh";
    // The two lists go together by position: z is at index 1 and picks FLAG_Z. A letter added to
    // one needs its bit at the same place in the other.
    static const std::uint8_t BITS[] = {FLAG_C, FLAG_Z, FLAG_S, FLAG_V, FLAG_D, FLAG_H};
    if (lower.size() == 1 && FLAGS.find(lower[0]) != std::string::npos) {
        c.kind = BreakCondition::FLAG;
        c.where = BITS[FLAGS.find(lower[0])];
        return true;
    }
    // Working registers are kept by number and not by address, unlike r:NN, which names a fixed
    // register.
    if (const int n = working_register_number(lower); n >= 0) {
        c.kind = BreakCondition::WORKING;
        c.where = static_cast<std::uint16_t>(n);
        return true;
    }
    Watch byte;
    if (!watch_address(word, cpu, byte)) return false;
    // The byte was read by the same rules as a watch, so only its space has to be translated to
    // the condition's kind.
    switch (byte.space) {
        case Watch::REGISTER:
            c.kind = BreakCondition::REGISTER;
            break;
        case Watch::PROGRAM:
            c.kind = BreakCondition::PROGRAM;
            break;
        case Watch::DATA:
            c.kind = BreakCondition::DATA;
            break;
    }
    c.where = byte.address;
    return true;
}

// A condition, blanks or none around its operator: OPERAND, or OPERAND OP VALUE with OP one of
// == != < > <= >= & and VALUE a hex byte. Alone, an operand holds when it is not 0.
bool parse_condition(const std::string& text, const isa::CpuModel& cpu, BreakCondition& c) {
    std::string joined;
    for (char ch : text) {
        if (ch != ' ' && ch != '\t') joined += ch;
    }
    // The first operator character ends the operand: r5<=1F splits at index 2 into r5 and <=1F.
    // With no operator, substr takes the whole text.
    const std::size_t op = joined.find_first_of("=!<>&");
    if (!condition_operand(joined.substr(0, op), cpu, c)) return false;
    // An operand alone is stored as a comparison with 0, so r5 and r5!=0 make the same condition.
    if (op == std::string::npos) {
        c.compare = BreakCondition::NE;
        c.value = 0;
        return true;
    }
    // The two-character operators must stand before < and >. Were < tried first, r5<=1F would
    // match it and leave =1F to be read as the value.
    static const struct {
        const char* text;
        BreakCondition::Compare compare;
    } OPERATORS[] = {{"==", BreakCondition::EQ}, {"!=", BreakCondition::NE},
                     {"<=", BreakCondition::LE}, {">=", BreakCondition::GE},
                     {"<", BreakCondition::LT},  {">", BreakCondition::GT},
                     {"&", BreakCondition::AND}};
    for (const auto& entry : OPERATORS) {
        const std::string spelt = entry.text;
        if (joined.compare(op, spelt.size(), spelt) != 0) continue;
        const std::optional<std::uint16_t> value = parse_hex_word(joined.substr(op + spelt.size()));
        // A missing value and one above FF both refuse the whole condition; a value is not cut to
        // a byte here.
        if (!value || *value > 0xFF) return false;
        c.compare = entry.compare;
        c.value = static_cast<std::uint8_t>(*value);
        return true;
    }
    // Reached when the operator character begins none of the spellings, as the single = in r5=1.
    return false;
}


// Reads a watch address for watch and unwatch, printing the accepted forms when the word is none
// of them, so the caller only has to return COMMAND_FAILED.
bool parse_watch(MonitorState& state, const std::string& word, Watch& watch) {
    if (watch_address(word, simulator(state).cpu.cpu(), watch)) return true;
    print(state, "Watch address '" + word +
                     "' is none of: a control register by name, r:NN, m:NNNN, d:NNNN");
    return false;
}

}  // namespace

// b ADDR, b ADDR N, b ADDR if COND and b ADDR N if COND.
CommandResult command_b(MonitorState& state, const CommandArgs& args) {
    // The whole rule is built and checked before the CPU is touched, so a mistake in the count or
    // the condition leaves an earlier breakpoint at the address as it was.
    if (missing(state, args, 1)) return COMMAND_FAILED;
    Simulator& sim = simulator(state);
    const std::uint16_t address = address_argument(state, args[1]);
    Breakpoint rule;
    std::size_t next = 2;
    // The word after the address is a count unless it is if. In b 100 3 if r5==1 the count is 3
    // and next then points to the if.
    if (next < args.size() && lower_case(args[next]) != "if") {
        const std::optional<std::uint16_t> count = parse_hex_word(args[next]);
        // Hits are counted from 1, so a count of 0 could name no hit and is refused.
        if (!count || *count == 0) {
            print(state, "Breakpoint count '" + args[next] + "' is no hex number from 1");
            return COMMAND_FAILED;
        }
        rule.stop_at = *count;
        ++next;
    }
    std::string condition;
    if (next < args.size()) {
        // Catches a stray word after the count, as in b 100 3 4, and an if with nothing after it.
        if (lower_case(args[next]) != "if" || next + 1 == args.size()) {
            print(state, "Use b <addr> (count) (if <condition>)");
            return COMMAND_FAILED;
        }
        // The words are joined with single blanks. parse_condition drops them again, and bl shows
        // the text in this form.
        for (std::size_t k = next + 1; k < args.size(); ++k)
            condition += (condition.empty() ? "" : " ") + args[k];
        if (!parse_condition(condition, sim.cpu.cpu(), rule.condition)) {
            print(state, "Condition '" + condition +
                             "' is none of: a register, r0-r15, r:NN, m:NNNN, d:NNNN or a flag "
                             "letter, then == != < > <= >= or & and a hex byte");
            return COMMAND_FAILED;
        }
    }
    sim.cpu.set_breakpoint(address, rule);
    // A new rule without a condition must remove the old text, or bl would show a condition that
    // the breakpoint no longer has.
    if (condition.empty())
        sim.condition_text.erase(address);
    else
        sim.condition_text[address] = condition;
    return COMMAND_DONE;
}

// Without an address it clears every breakpoint, else the one named. The CPU's rules and the
// condition texts are cleared together, so that a later breakpoint at the same address does not
// show an old condition.
CommandResult command_bc(MonitorState& state, const CommandArgs& args) {
    Simulator& sim = simulator(state);
    Cpu& cpu = sim.cpu;
    if (args.size() < 2) {
        cpu.clear_breakpoints();
        sim.condition_text.clear();
        return COMMAND_DONE;
    }
    const std::uint16_t address = address_argument(state, args[1]);
    // An address without a breakpoint gets a message but does not fail the command.
    if (!cpu.has_breakpoint(address)) print(state, "No breakpoint at " + hex_text(address, 4));
    cpu.clear_breakpoint(address);
    sim.condition_text.erase(address);
    return COMMAND_DONE;
}

// A breakpoint with a condition, a count or hits shows them in brackets after its address.
CommandResult command_bl(MonitorState& state, const CommandArgs&) {
    Simulator& sim = simulator(state);
    const std::vector<std::uint16_t> list = sim.cpu.breakpoints();
    // A line for each access that some watch has, writes first, in the order they were set.
    std::string watches;
    static const struct {
        Watch::Access access;
        const char* heading;
    } ACCESSES[] = {{Watch::WRITE, "\nWatches (writes):"},
                    {Watch::READ, "\nWatches (reads):"},
                    {Watch::READ_WRITE, "\nWatches (reads and writes):"}};
    // Each watch has one access and so appears under one heading; a heading that no watch falls
    // under is left out.
    for (const auto& kind : ACCESSES) {
        std::string line;
        for (const Watch& watch : sim.cpu.watches()) {
            if (watch.access == kind.access) line += " " + watch_text(watch, sim.cpu.cpu());
        }
        if (!line.empty()) watches += kind.heading + line;
    }
    if (list.empty()) {
        print(state, "No breakpoints" + watches);
        return COMMAND_DONE;
    }
    std::string text = "Breakpoints:";
    for (std::uint16_t address : list) {
        text += ' ';
        append_hex(text, address, 4);
        append_symbol(state, address, text);
        const Breakpoint* rule = sim.cpu.breakpoint(address);
        const auto condition = sim.condition_text.find(address);
        // A breakpoint with no condition, no hits and the default count shows its address alone.
        // One reached twice, to stop at the third hit, could show [if r5==1, stops at hit 3, hits
        // 2].
        if (rule == nullptr ||
            (rule->hits == 0 && rule->stop_at == 1 && condition == sim.condition_text.end()))
            continue;
        text += " [";
        if (condition != sim.condition_text.end()) text += "if " + condition->second + ", ";
        // Counts are shown in decimal though b reads them in hex: a breakpoint set with count 10
        // stops at hit 16.
        if (rule->stop_at != 1) text += "stops at hit " + decimal(rule->stop_at) + ", ";
        text += "hits " + decimal(rule->hits) + "]";
    }
    print(state, text + watches);
    return COMMAND_DONE;
}

// watch ADDR [r|w|rw]: writes unless the word after the address says otherwise.
CommandResult command_watch(MonitorState& state, const CommandArgs& args) {
    if (missing(state, args, 1)) return COMMAND_FAILED;
    // The address is read before the access word, and the watch is set only when both are good, so
    // a wrong access word sets nothing.
    Watch watch;
    if (!parse_watch(state, args[1], watch)) return COMMAND_FAILED;
    if (args.size() > 2) {
        const std::string access = lower_case(args[2]);
        if (access == "r") {
            watch.access = Watch::READ;
        } else if (access == "rw") {
            watch.access = Watch::READ_WRITE;
        } else if (access != "w") {
            print(state, "Use watch <addr> (r|w|rw)");
            return COMMAND_FAILED;
        }
    }
    simulator(state).cpu.set_watch(watch);
    return COMMAND_DONE;
}

CommandResult command_unwatch(MonitorState& state, const CommandArgs& args) {
    Cpu& cpu = simulator(state).cpu;
    // With no address all watches go. With one, the word is read by the same rules as for watch,
    // and an address that has no watch is told but does not fail the command.
    if (args.size() < 2) {
        cpu.clear_watches();
        return COMMAND_DONE;
    }
    Watch watch;
    if (!parse_watch(state, args[1], watch)) return COMMAND_FAILED;
    if (!cpu.clear_watch(watch)) print(state, "No watch at " + watch_text(watch, cpu.cpu()));
    return COMMAND_DONE;
}

// Raises interrupt request 0 to 5 as if it had come from its source. Whether it is served is left
// to the next run, since no instruction executes here.
CommandResult command_irq(MonitorState& state, const CommandArgs& args) {
    if (missing(state, args, 1)) return COMMAND_FAILED;
    const std::uint16_t n = parse_hex(args[1]);
    if (n > 5) {
        print(state, "Interrupt request must be 0 to 5");
        return COMMAND_FAILED;
    }
    Cpu& cpu = simulator(state).cpu;
    cpu.raise_irq(n);
    // IRQ is read back after the request because the register may not have taken it: for request 3
    // the bit tested is 08. The message is only a notice, and the command still succeeds.
    if ((cpu.read_register(REG_IRQ) & 1u << n) == 0) {
        print(state, "IRQ is frozen until the first EI: request not latched");
    }
    return COMMAND_DONE;
}

CommandResult command_reset(MonitorState& state, const CommandArgs&) {
    Simulator& sim = simulator(state);
    sim.cpu.reset();
    // The marks of cy go back to zero with the CPU, so that the next cy counts from the reset and
    // does not subtract a mark taken before it.
    sim.cy_cycles = 0;
    sim.cy_steps = 0;
    return command_r(state, {});
}

// Tells the cycles and instructions since the last cy or reset, and the time they stand for at the
// present crystal frequency. 4000 cycles at 8 MHz are 1000 us: 4000 * 2e6 / 8e6.
CommandResult command_cy(MonitorState& state, const CommandArgs&) {
    Simulator& sim = simulator(state);
    Cpu& cpu = sim.cpu;
    const std::uint64_t cycles = cpu.cycles() - sim.cy_cycles;
    const std::uint64_t steps = cpu.steps() - sim.cy_steps;
    // The marks move only after both differences are taken, so each cy begins a new measurement
    // and a second one straight after shows zero.
    sim.cy_cycles = cpu.cycles();
    sim.cy_steps = cpu.steps();
    // The table's cycles run at half the crystal frequency.
    const double microseconds =
        static_cast<double>(cycles) * 2e6 / static_cast<double>(cpu.crystal_hz());
    char text[160];
    std::snprintf(text, sizeof text, "%llu cycles, %llu instructions: %.3f us at %g MHz",
                  static_cast<unsigned long long>(cycles), static_cast<unsigned long long>(steps),
                  microseconds, static_cast<double>(cpu.crystal_hz()) / 1e6);
    print(state, text);
    return COMMAND_DONE;
}

CommandResult command_sin(MonitorState& state, const CommandArgs& args) {
    if (missing(state, args, 1)) return COMMAND_FAILED;
    std::string bytes;
    // A word that begins with a quote is the text itself; any other word is a file name.
    if (args[1][0] == '"') {
        bytes = unquote(args[1]);
    } else {
        // The limit covers what is queued already, so only the room left is offered to the file
        // and a larger one is given up without being read to its end.
        const std::size_t room = MAX_SERIAL_INPUT - simulator(state).cpu.serial_input_queued();
        switch (read_serial_file(args[1], room, bytes)) {
            case SerialFile::READ:
                break;
            case SerialFile::CANNOT_OPEN:
                print(state, "Can't open input file");
                return COMMAND_FAILED;
            case SerialFile::TOO_LARGE:
                print(state, "More than 16 MiB of serial input queued: nothing queued");
                return COMMAND_FAILED;
        }
    }
    // Quoted text has not met the limit yet, so it is tested here, before anything is queued: the
    // bytes go in whole or not at all.
    if (bytes.size() > MAX_SERIAL_INPUT - simulator(state).cpu.serial_input_queued()) {
        print(state, "More than 16 MiB of serial input queued: nothing queued");
        return COMMAND_FAILED;
    }
    simulator(state).cpu.queue_serial_input(bytes);
    print(state, decimal(bytes.size()) + " bytes of serial input queued");
    return COMMAND_DONE;
}

CommandResult command_sdelay(MonitorState& state, const CommandArgs& args) {
    Cpu& cpu = simulator(state).cpu;
    if (args.size() >= 2) {
        double ms = 0;
        // Only whole milliseconds are accepted: 2.5 differs from its floor and is refused. The
        // cast below therefore loses nothing.
        if (!parse_decimal(args[1], ms) || ms < 0 || ms > 60000 || ms != std::floor(ms)) {
            print(state, "Line delay must be 0 to 60000 ms");
            return COMMAND_FAILED;
        }
        cpu.set_line_delay_ms(static_cast<std::uint32_t>(ms));
        return COMMAND_DONE;
    }
    print(state, "Line delay " + decimal(cpu.line_delay_ms()) + " ms");
    return COMMAND_DONE;
}

// Sets the crystal frequency from a number in MHz, or shows it without one. The internal clock
// shown is half of it, the rate cy reckons with: 8 MHz gives 4 MHz. A refused number leaves the
// old frequency.
CommandResult command_clk(MonitorState& state, const CommandArgs& args) {
    Cpu& cpu = simulator(state).cpu;
    if (args.size() >= 2) {
        std::uint64_t hz = 0;
        if (!crystal_from_mhz(args[1], hz)) {
            print(state, "Clock must be 0.002 to 1000 MHz");
            return COMMAND_FAILED;
        }
        cpu.set_crystal_hz(hz);
        return COMMAND_DONE;
    }
    char text[80];
    std::snprintf(text, sizeof text, "Crystal %g MHz, internal clock %g MHz",
                  static_cast<double>(cpu.crystal_hz()) / 1e6,
                  static_cast<double>(cpu.crystal_hz()) / 2e6);
    print(state, text);
    return COMMAND_DONE;
}

CommandResult command_mem(MonitorState& state, const CommandArgs& args) {
    Cpu& cpu = simulator(state).cpu;
    // Each setting needs both of its words. One that is incomplete or misspelt, such as mem data
    // alone, falls through to the usage message and changes nothing; mem with no word at all shows
    // both settings.
    if (args.size() >= 3 && args[1] == "data" && (args[2] == "split" || args[2] == "same")) {
        cpu.set_split_data_memory(args[2] == "split");
    } else if (args.size() >= 3 && args[1] == "80-ef" && (args[2] == "on" || args[2] == "off")) {
        cpu.set_extended_registers(args[2] == "on");
    } else if (args.size() >= 2) {
        print(state, "Use mem data split, mem data same, mem 80-ef on or mem 80-ef off");
        return COMMAND_FAILED;
    } else {
        print(state, std::string("Data memory: ") +
                         (cpu.split_data_memory() ? "split from program memory"
                                                  : "the same as program memory") +
                         "\nRegisters 80-ef: " + (cpu.extended_registers() ? "on" : "off"));
    }
    return COMMAND_DONE;
}

// Reads a file of serial input into bytes, up to max bytes. A file of exactly max is accepted.
// When it cannot be opened bytes is left as it was, and when it is too large bytes comes back
// empty, so no part of it can be queued by mistake.
SerialFile read_serial_file(const std::string& name, std::size_t max, std::string& bytes) {
    static_assert(MAX_SERIAL_INPUT == 16 * 1024 * 1024, "the messages name the limit");
    std::ifstream in;
    if (!open_input(name, in)) return SerialFile::CANNOT_OPEN;
    bytes.clear();
    char block[65536];
    // The last block is usually short, and read then reports failure though it has delivered
    // bytes, so gcount has to be asked too. A file of 100000 bytes comes as 65536 and then 34464;
    // the next read delivers none and ends the loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        // Tested before the block is added, so bytes never grows past max, however long the file
        // is.
        if (bytes.size() + static_cast<std::size_t>(in.gcount()) > max) {
            bytes.clear();
            return SerialFile::TOO_LARGE;
        }
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    }
    return SerialFile::READ;
}

}  // namespace z8dis
