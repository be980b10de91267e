// The u and uf listings: twenty instructions to the console and, on request, to the listing file.
#include "render/listing.hpp"

#include <string>

#include "io/hex.hpp"
#include "io/symbols.hpp"
#include "render/opcode_map.hpp"

namespace z8dis {
namespace {

constexpr int PAGE_LINES = 20;

// The address and byte columns, or eight blanks in their place, and the instruction.
int append_line(const MemoryImage& image, std::uint16_t address, bool with_hex,
                const RenderStyle& style, std::string& sink) {
    std::uint8_t bytes[MAX_INSTRUCTION_LENGTH];
    for (int k = 0; k < MAX_INSTRUCTION_LENGTH; ++k)
        bytes[k] = image_byte(image, static_cast<std::uint16_t>(address + k));
    // Decoded once for the byte column and the text.
    const isa::Instruction instruction = decode_instruction(bytes, style);
    const int length = instruction.row->length;
    if (with_hex) {
        append_hex(sink, address, 4);
        sink += "  ";
        print_raw_bytes(image, sink, address, length, raw_bytes_width(style.cpu));
    } else {
        sink += "        ";
    }
    render_instruction(instruction, address, sink, style);
    return length;
}

// One line for the instruction at current_address, then past it, after a "NAME:" line for each
// symbol at its address. Without the hex columns the address and raw bytes give way to eight
// blanks, so the mnemonics keep their column.
void list_instruction(Memory& memory, std::string& page, bool with_hex, const RenderStyle& style) {
    const std::uint16_t address = memory.current_address;
    if (style.symbols != nullptr) {
        for (const std::string& name : style.symbols->names_at(address)) page += name + ":\n";
    }
    const int length = append_line(memory.image, address, with_hex, style, page);
    page += '\n';
    advance_current_address(memory, length);
}

// The twenty lines are built in one buffer and written at once: a long session of u commands
// spent most of its time handing the stream one piece at a time.
void list_page(Memory& memory, std::ostream& sink, bool with_hex, const RenderStyle& style) {
    std::string page;
    page.reserve(PAGE_LINES * 40);
    for (int line = 0; line < PAGE_LINES; ++line) list_instruction(memory, page, with_hex, style);
    sink.write(page.data(), static_cast<std::streamsize>(page.size()));
}

// True when the file is sound; its first failure is told once.
bool check_write_error(ListingFile& listing, std::ostream& console) {
    if (listing.file) return true;
    if (!listing.error_reported) console << "Error writing listing file\n";
    listing.error_reported = true;
    return false;
}

}  // namespace

int append_listing_line(const MemoryImage& image, std::uint16_t address, const RenderStyle& style,
                        std::string& sink) {
    return append_line(image, address, true, style, sink);
}

int raw_bytes_width(isa::CpuId cpu) {
    return cpu == isa::CpuId::EZ8 ? 16 : 10;
}

void print_raw_bytes(const MemoryImage& image, std::string& sink, std::uint16_t address, int count,
                     int width) {
    if (count < 1 || count > MAX_INSTRUCTION_LENGTH) return;
    const std::size_t start = sink.size();
    for (int k = 0; k < count; ++k) {
        if (k > 0) sink += ' ';
        append_hex(sink, image_byte(image, static_cast<std::uint16_t>(address + k)), 2);
    }
    const std::size_t written = sink.size() - start;
    sink.append(written < static_cast<std::size_t>(width) ? width - written : 1, ' ');
}

void disassemble_page(Memory& memory, std::ostream& console, const RenderStyle& style) {
    list_page(memory, console, true, style);
}

bool disassemble_page_to_file(Memory& memory, ListingFile& listing, std::ostream& console,
                              const RenderStyle& style) {
    const std::uint16_t start = memory.current_address;
    list_page(memory, console, true, style);
    if (!listing.file.is_open()) return true;
    memory.current_address = start;
    list_page(memory, listing.file, listing.with_hex, style);
    // Flushed per page: a full disk shows at the uf that met it, and the file is whole between
    // commands for whoever reads it meanwhile.
    listing.file.flush();
    return check_write_error(listing, console);
}

bool open_listing_file(ListingFile& listing, LineSource& input, std::ostream& console) {
    std::string name;
    if (!input.read_line("\nEnter a filename for disasm output:", name)) return true;
    listing.file.open(name);
    if (!listing.file.is_open()) {
        console << "Can't open output file\n";
        return false;
    }
    std::string reply;
    const bool answered = input.read_line("Do you want hex listing included (y/n):", reply);
    listing.with_hex = answered && !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y');
    return true;
}

bool close_listing_file(ListingFile& listing, std::ostream& console) {
    if (!listing.file.is_open()) return true;
    listing.file.flush();
    listing.file.close();
    // A failure told at an earlier uf has already failed that command.
    const bool told_before = listing.error_reported;
    return check_write_error(listing, console) || told_before;
}

}  // namespace z8dis
