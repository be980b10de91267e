// The trace.
#include "monitor/trace.hpp"

#include "io/hex.hpp"
#include "render/listing.hpp"

namespace z8dis {
namespace {

// The trace's changes start in this column, after the listing text.
constexpr std::size_t CHANGES_COLUMN = 40;

std::string decimal(std::uint64_t value) {
    return std::to_string(value);
}

// Adds at least one blank even when the line already reaches the column, so long text never runs
// into what follows.
void pad_to(std::string& line, std::size_t column) {
    line.append(line.size() < column ? column - line.size() : 1, ' ');
}

// Puts a blank before each change, so changes can be appended one after another without a
// separator.
void append_change(const Change& change, std::string& line) {
    line += ' ';
    switch (change.kind) {
        case Change::REGISTER:
            append_hex(line, change.address, 2);
            line += '=';
            append_hex(line, change.value, 2);
            break;
        case Change::FLAGS:
            line += "FLAGS=";
            append_hex(line, change.value, 2);
            break;
        case Change::SP:
            line += "SP=";
            append_hex(line, change.value, 4);
            break;
        case Change::PROGRAM:
        case Change::DATA:
            line += change.kind == Change::PROGRAM ? "M:" : "D:";
            append_hex(line, change.address, 4);
            line += '=';
            append_hex(line, change.value, 2);
            break;
        // Adds nothing beyond the blank; append_trace ends each range before its INTERRUPT entry.
        case Change::INTERRUPT:
            break;
    }
}

// A line of text with the changes after it, from the changes column on.
void append_with_changes(std::string& line, const Change* first, const Change* last,
                         std::string& text) {
    if (first != last) {
        // One column short, because append_change adds the last blank: a 20-character line is
        // padded to 39 and its first change starts at 40. Text of 39 characters or more gets two
        // blanks instead.
        pad_to(line, CHANGES_COLUMN - 1);
        for (const Change* change = first; change != last; ++change) append_change(*change, line);
    }
    text += line;
    text += '\n';
}

}  // namespace

void append_trace(const MemoryImage& image, std::uint16_t address, const RenderStyle& style,
                  const std::vector<Change>& changes, bool executed, std::string& text) {
    const Change* begin = changes.data();
    const Change* end = begin + changes.size();
    // First change not yet printed; it moves past each INTERRUPT entry, so every line shows only
    // its own changes.
    const Change* instruction = begin;
    for (const Change* change = begin; change != end; ++change) {
        if (change->kind != Change::INTERRUPT) continue;
        std::string line = "IRQ" + decimal(change->address) + " taken, PC ";
        append_hex(line, change->value, 4);
        append_with_changes(line, instruction, change, text);
        // The instruction that runs next is at the PC the interrupt loaded, so the listing line
        // must use that address and not the caller's.
        address = change->value;
        instruction = change + 1;
    }
    if (!executed) return;
    std::string line;
    append_listing_line(image, address, style, line);
    append_with_changes(line, instruction, end, text);
}

Snapshot take_snapshot(Cpu& cpu) {
    Snapshot shot;
    for (unsigned a = 0; a < 256; ++a) {
        shot.registers[a] = cpu.read_register(static_cast<std::uint8_t>(a));
    }
    shot.program.assign(cpu.program_memory(), cpu.program_memory() + Z8_MEMORY_SIZE);
    // Without split data memory the vector stays empty, which makes changes_since skip its data
    // loop and report a write once, as PROGRAM.
    if (cpu.split_data_memory()) {
        shot.data.assign(cpu.data_memory(), cpu.data_memory() + Z8_MEMORY_SIZE);
    }
    return shot;
}

// Compares end states only, so a byte changed and then restored is not reported. Registers come
// first in ascending order, then SP, program memory and data memory.
std::vector<Change> changes_since(Cpu& cpu, const Snapshot& before) {
    std::vector<Change> changes;
    bool sp_changed = false;
    // The counter is wider than a byte because a std::uint8_t would wrap before reaching 256.
    for (unsigned a = 0; a < 256; ++a) {
        const std::uint8_t now = cpu.read_register(static_cast<std::uint8_t>(a));
        if (now == before.registers[a]) continue;
        if (a == REG_FLAGS) {
            changes.push_back({Change::FLAGS, 0, now});
        } else if (a == REG_SPH || a == REG_SPL) {
            // Either half only sets the flag, so a change to both gives a single 16-bit SP entry
            // after the loop.
            sp_changed = true;
        } else {
            changes.push_back({Change::REGISTER, static_cast<std::uint16_t>(a), now});
        }
    }
    if (sp_changed) changes.push_back({Change::SP, 0, cpu.sp()});
    for (std::size_t a = 0; a < Z8_MEMORY_SIZE; ++a) {
        if (cpu.program_memory()[a] != before.program[a]) {
            changes.push_back(
                {Change::PROGRAM, static_cast<std::uint16_t>(a), cpu.program_memory()[a]});
        }
    }
    for (std::size_t a = 0; a < before.data.size(); ++a) {
        if (cpu.data_memory()[a] != before.data[a]) {
            changes.push_back({Change::DATA, static_cast<std::uint16_t>(a), cpu.data_memory()[a]});
        }
    }
    return changes;
}

}  // namespace z8dis
