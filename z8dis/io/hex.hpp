// Hexadecimal in and out: how the monitor reads every typed number and prints every address
// and byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace z8dis {

inline constexpr char HEX_DIGITS[] = "0123456789abcdef";

// 0 to 15 for a hex digit of either case, -1 for any other character.
int hex_digit_value(char c);

// The first run of hex digits in text, modulo 65536; anything before the run is skipped (so a $
// prefix is), a 0x prefix is skipped too, and no digit at all reads as 0.
std::uint16_t parse_hex(std::string_view text);

// A word that is a hex number in the spellings the prompt accepts: digits, with "$", "#", "h" or
// "0x" before them or "h" after them (either case), modulo 65536; nothing for any other word.
std::optional<std::uint16_t> parse_hex_word(std::string_view text);

// value as digits lower-case hex digits, the lowest digits of a larger value.
void append_hex(std::string& out, unsigned value, int digits);
std::string hex_text(unsigned value, int digits);

}  // namespace z8dis
