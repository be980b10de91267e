// The stop message and the CPU state.
#include "monitor/stop_report.hpp"

#include "io/hex.hpp"
#include "isa/codec.hpp"
#include "sim/interrupts.hpp"

namespace z8dis {
namespace {

// Turns the outcome of a simulator run into text for the prompt. stop_message picks the wording
// from the stop reason and fills in details from the CPU and the run request, using watch_text to
// name watched bytes. The two append functions add to a string that the caller owns and end their
// lines themselves, while stop_message leaves the last line open. The text reflects the CPU as it
// stands at the call, so it must be built before anything else moves PC or changes registers.
std::string decimal(std::uint64_t value) {
    return std::to_string(value);
}

}  // namespace

std::string watch_text(const Watch& watch, const isa::CpuModel& model) {
    static const char* const SPACES[] = {"r:", "m:", "d:"};
    // The space value indexes the table directly, so the prefixes must stay in the order of
    // Watch's enumerators.
    std::string text = SPACES[watch.space];
    append_hex(text, watch.address, watch.space == Watch::REGISTER ? 2 : 4);
    if (watch.space == Watch::REGISTER) {
        const std::string_view name = isa::control_register_name(
            model, static_cast<isa::RegisterAddress>(watch.address), isa::MONITOR);
        // A register without a control name gets no suffix, just the prefix and two digits.
        if (!name.empty()) text += " (" + std::string(name) + ")";
    }
    return text;
}

// The order of interrupts.cpp: 000 as 001, 111 as 110.
void append_priority_warning(Cpu& cpu, std::string& text) {
    std::uint8_t ipr = 0;
    if (!cpu.take_reserved_priority(ipr)) return;
    // Group code 0 is reported as 000 and any other as 111, so this relies on only those two being
    // handed over. For example, IPR=19 has bits 4, 3 and 0 set and gives 111, ordered as 110.
    const bool low = Interrupts::group_code(ipr) == 0;
    text += "Warning: an interrupt was taken with IPR=" + hex_text(ipr, 2) + ", whose priority " +
            (low ? "000" : "111") + " (bits 4, 3, 0) is reserved; the simulator orders it as " +
            (low ? "001" : "110") + "\n";
}

std::string stop_message(StopReason why, Cpu& cpu, const RunRequest& request) {
    const std::string pc = hex_text(cpu.pc(), 4);
    switch (why) {
        case StopReason::STEPS:
            return "Stopped after " + decimal(request.max_steps) + " instructions";
        case StopReason::BREAKPOINT:
            return "Breakpoint at " + pc;
        case StopReason::UNASSIGNED:
            // PC must still point at the opcode itself, since the byte is fetched again from
            // program memory.
            return "Unassigned opcode " + hex_text(cpu.program_memory()[cpu.pc()], 2) + " at " + pc;
        case StopReason::HALT:
            return "Halted by HALT";
        case StopReason::STOP:
            return "Stopped by STOP";
        case StopReason::SELF_JUMP:
            return "Jump to itself at " + pc + " with interrupts off";
        case StopReason::RETURNED:
            return "Returned to " + pc;
        case StopReason::EXTERNAL:
            return "Stopped by Ctrl-C";
        case StopReason::CYCLE_LIMIT:
            return "Cycle limit reached";
        case StopReason::IDLE:
            return "Idle: no input left and no output for " + decimal(request.idle_ms) + " ms";
        case StopReason::OUTPUT_LOST:
            return "Serial output could not be written";
        case StopReason::WATCH: {
            // A line for each watch hit. A read alone gives the value read; a write, read too
            // or not, the old and the new.
            std::string text;
            for (const WatchHit& hit : cpu.watch_hits()) {
                const char* what =
                    !hit.written ? " read" : hit.read ? " read and written" : " written";
                // The separator goes before each line but the first, so the message ends without a
                // line end.
                if (!text.empty()) text += '\n';
                text += "Watch " + watch_text(hit.watch, cpu.cpu()) + what +
                        " by the instruction at " + hex_text(hit.instruction, 4) + ": ";
                if (!hit.written) {
                    text += hex_text(hit.value_read, 2);
                } else {
                    text += hex_text(hit.old_value, 2) + " -> " + hex_text(hit.new_value, 2);
                }
            }
            // A watch hit and a breakpoint can coincide; the reason is then WATCH, and the
            // breakpoint gets its own line.
            if (cpu.watch_stop_at_breakpoint()) text += "\nBreakpoint at " + pc;
            return text;
        }
    }
    // Reached only by a value that no case names; without a default, compilers can warn about an
    // enumerator left out.
    return "Stopped";
}

void append_cpu_state(Cpu& cpu, std::string& text) {
    const std::uint8_t flags = cpu.read_register(REG_FLAGS);
    text += "PC=";
    append_hex(text, cpu.pc(), 4);
    text += " SP=";
    append_hex(text, cpu.sp(), 4);
    const struct {
        const char* name;
        isa::RegisterAddress address;
    } shown[] = {{" RP=", REG_RP},
                 {" FLAGS=", REG_FLAGS},
                 {" IMR=", REG_IMR},
                 {" IRQ=", REG_IRQ},
                 {" IPR=", REG_IPR}};
    for (const auto& entry : shown) {
        text += entry.name;
        append_hex(text, cpu.read_register(entry.address), 2);
    }
    const struct {
        char letter;
        std::uint8_t bit;
    } letters[] = {{'C', FLAG_C}, {'Z', FLAG_Z}, {'S', FLAG_S},
                   {'V', FLAG_V}, {'D', FLAG_D}, {'H', FLAG_H}};
    for (const auto& flag : letters) {
        text += ' ';
        // A set flag shows as a capital, a clear one in lower case: 'C' - 'A' + 'a' is 'c'.
        text += (flags & flag.bit) ? flag.letter : static_cast<char>(flag.letter - 'A' + 'a');
    }
    text += " CYCLES=" + decimal(cpu.cycles()) + " STEPS=" + decimal(cpu.steps()) + "\n";
    for (unsigned n = 0; n < 16; ++n) {
        // Two rows of eight: r0 and r8 start a row without a space, r7 and r15 end one.
        if (n % 8 != 0) text += ' ';
        text += "r" + decimal(n) + "=";
        append_hex(text, cpu.read_register(cpu.working_register_address(n)), 2);
        if (n % 8 == 7) text += '\n';
    }
}

}  // namespace z8dis
