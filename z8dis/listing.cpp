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
void list_instruction(MonitorState& state, std::string& page, bool with_hex) {
    const std::uint16_t address = state.current_address;
    const std::uint8_t op = image_byte(state, address);
    const OpcodeMapEntry& entry = opcode_map[op];
    if (with_hex) {
        append_hex(page, address, 4);
        page += "  ";
        print_raw_bytes(state, page, address, entry.length);
    } else {
        page += "        ";
    }
    page += entry.mnemonic_text;
    render_operands(state, op, address, page);
    page += '\n';
    advance_current_address(state, entry.length);
}

// The twenty lines are built in one buffer and written at once: a long session of u commands
// spent most of its time handing the stream one piece at a time.
void list_page(MonitorState& state, std::ostream& sink, bool with_hex) {
    std::string page;
    page.reserve(PAGE_LINES * 40);
    for (int line = 0; line < PAGE_LINES; ++line) list_instruction(state, page, with_hex);
    sink.write(page.data(), static_cast<std::streamsize>(page.size()));
}

}  // namespace

void print_raw_bytes(const MonitorState& state, std::string& sink, std::uint16_t address,
                     int count) {
    static constexpr const char* PADDING[] = {"", "        ", "     ", "  "};
    if (count < 1 || count > 3) return;
    for (int k = 0; k < count; ++k) {
        if (k > 0) sink += ' ';
        append_hex(sink, image_byte(state, static_cast<std::uint16_t>(address + k)), 2);
    }
    sink += PADDING[count];
}

void disassemble_page(MonitorState& state) {
    const std::uint16_t start = state.current_address;
    list_page(state, state.out, true);
    if (state.listing_file && state.listing_request) {
        state.current_address = start;
        disassemble_page_to_file(state);
    }
}

void disassemble_page_to_file(MonitorState& state) {
    state.listing_request = false;
    if (!state.listing_file) return;
    std::ostream& file = *state.listing_file;
    list_page(state, file, state.hex_listing);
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
