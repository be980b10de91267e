// The dump page: one layout for program memory, data memory and the register file.
#include "render/dump.hpp"

#include <cstring>

#include "io/hex.hpp"

namespace z8dis {

// The page is built in one buffer and written at once: a dump prints 1.2 KB for a command of two
// bytes, and writing it piece by piece made long sessions of d slow.
void append_dump_page(std::string& page, std::uint16_t first,
                      const std::uint8_t (&bytes)[DUMP_PAGE_BYTES]) {
    append_dump_rows(page, first, bytes, DUMP_PAGE_BYTES / 16);
}

void append_dump_rows(std::string& page, std::uint16_t first, const std::uint8_t* bytes,
                      std::size_t rows) {
    page +=
        "\n       0  1  2  3  4  5  6  7  8  9"
        "  A  B  C  D  E  F   0123456789ABCDEF\n";
    // Every row has the same width, so each is filled in place and appended whole.
    constexpr std::size_t ROW = 1 + 4 + 2 + 16 * 3 + 2 + 16;
    page.reserve(page.size() + rows * ROW + 1);
    for (std::size_t row = 0; row < rows; ++row) {
        const auto row_address = static_cast<std::uint16_t>(first + 16 * row);
        char text[ROW];
        std::memset(text, ' ', ROW);
        text[0] = '\n';
        for (int k = 0; k < 4; ++k) text[1 + k] = HEX_DIGITS[(row_address >> (12 - 4 * k)) & 0xF];
        for (int k = 0; k < 16; ++k) {
            const std::uint8_t byte = bytes[16 * row + k];
            text[7 + 3 * k] = HEX_DIGITS[byte >> 4];
            text[8 + 3 * k] = HEX_DIGITS[byte & 0xF];
            text[ROW - 16 + k] = (byte >= 0x20 && byte <= 0x7F) ? static_cast<char>(byte) : '.';
        }
        page.append(text, ROW);
    }
    page += '\n';
}

}  // namespace z8dis
