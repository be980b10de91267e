// The u and uf listings: twenty instructions to the console and, on request, to the listing file.
#include "listing.hpp"

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "monitor.hpp"
#include "opcode_map.hpp"

namespace z8dis {
namespace {

constexpr int PAGE_LINES = 20;

// One line for the instruction at current_address, then past it. Without the hex columns the
// address and raw bytes give way to eight blanks, so the mnemonics keep their column.
void list_instruction(MonitorState& state, std::ostream& sink, bool with_hex) {
    const std::uint16_t address = state.current_address;
    const std::uint8_t op = image_byte(state, address);
    const OpcodeMapEntry& entry = opcode_map[op];
    if (with_hex) {
        sink << hex_text(address, 4) << "  ";
        print_raw_bytes(state, sink, address, entry.length);
    } else {
        sink << "        ";
    }
    sink << entry.mnemonic_text;
    render_operands(state, op, address, sink);
    sink << '\n';
    advance_current_address(state, entry.length);
}

}  // namespace

void print_raw_bytes(const MonitorState& state, std::ostream& sink, std::uint16_t address,
                     int count) {
    const std::string b1 = hex_text(image_byte(state, address), 2);
    const std::string b2 = hex_text(image_byte(state, static_cast<std::uint16_t>(address + 1)), 2);
    const std::string b3 = hex_text(image_byte(state, static_cast<std::uint16_t>(address + 2)), 2);
    switch (count) {
        case 1:
            sink << b1 << "        ";
            break;
        case 2:
            sink << b1 << ' ' << b2 << "     ";
            break;
        case 3:
            sink << b1 << ' ' << b2 << ' ' << b3 << "  ";
            break;
        default:
            break;
    }
}

void disassemble_page(MonitorState& state) {
    const std::uint16_t start = state.current_address;
    for (int line = 0; line < PAGE_LINES; ++line) list_instruction(state, state.out, true);
    if (state.listing_file && state.listing_request) {
        state.current_address = start;
        disassemble_page_to_file(state);
    }
}

void disassemble_page_to_file(MonitorState& state) {
    state.listing_request = false;
    if (!state.listing_file) return;
    std::ostream& file = *state.listing_file;
    for (int line = 0; line < PAGE_LINES; ++line) list_instruction(state, file, state.hex_listing);
    // Flushed per page: a full disk shows at the uf that met it, and the file is whole between
    // commands for whoever reads it meanwhile.
    file.flush();
    if (!file && !state.listing_error_reported) {
        state.out << "Error writing listing file\n";
        state.listing_error_reported = true;
    }
}

void open_listing_file(MonitorState& state) {
    std::string name;
    if (!state.input.read_line("\nEnter a filename for disasm output:", name)) return;
    auto file = std::make_unique<std::ofstream>(name);
    if (!*file) {
        state.out << "Can't open output file\n";
        return;
    }
    std::string reply;
    const bool answered = state.input.read_line("Do you want hex listing included (y/n):", reply);
    state.hex_listing = answered && !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y');
    state.listing_file = std::move(file);
}

}  // namespace z8dis
