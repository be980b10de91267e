// Hexadecimal in and out.
#include "io/hex.hpp"

namespace z8dis {

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leading characters that are no digits are skipped and the number stops at the first one after
// it, so "$1F,20" reads as 1F.
std::uint16_t parse_hex(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && hex_digit_value(text[pos]) < 0) ++pos;
    // "0x100" is 100: a 0 before x would otherwise be the whole number.
    if (pos + 2 < text.size() && text[pos] == '0' &&
        (text[pos + 1] == 'x' || text[pos + 1] == 'X') && hex_digit_value(text[pos + 2]) >= 0)
        pos += 2;
    std::uint16_t value = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = hex_digit_value(text[pos]);
        if (digit < 0) break;
        // The product is computed as an int, where it cannot overflow, and the cast then keeps the
        // low 16 bits: "12345" gives 2345.
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}

std::optional<std::uint16_t> parse_hex_word(std::string_view text) {
    const auto starts_with = [&text](std::string_view prefix) {
        if (text.size() < prefix.size()) return false;
        for (std::size_t k = 0; k < prefix.size(); ++k) {
            // Setting bit 0x20 folds a letter to lower case and leaves "$", "#" and digits
            // unchanged, so prefixes must be passed in lower case.
            if ((text[k] | 0x20) != prefix[k]) return false;
        }
        return true;
    };
    // Only one marker is taken off, so "$1Fh" is refused at its h, and a lone "h" leaves nothing
    // and is refused too.
    if (starts_with("0x")) {
        text.remove_prefix(2);
    } else if (starts_with("$") || starts_with("#") || starts_with("h")) {
        text.remove_prefix(1);
    } else if (!text.empty() && (text.back() | 0x20) == 'h') {
        text.remove_suffix(1);
    }
    if (text.empty()) return std::nullopt;
    std::uint16_t value = 0;
    for (const char c : text) {
        const int digit = hex_digit_value(c);
        if (digit < 0) return std::nullopt;
        value = static_cast<std::uint16_t>(value * 16 + digit);
    }
    return value;
}

void append_hex(std::string& out, unsigned value, int digits) {
    // Goes from the highest digit down: 4 digits shift by 12, 8, 4 and 0, so 0x1f gives "001f".
    // More digits than unsigned holds would shift too far.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += HEX_DIGITS[(value >> shift) & 0xF];
}

std::string hex_text(unsigned value, int digits) {
    std::string text;
    append_hex(text, value, digits);
    return text;
}

}  // namespace z8dis
