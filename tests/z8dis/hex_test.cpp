// Hexadecimal in and out: typed numbers to values.
#include "io/hex.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct ParseHexCase {
    const char* text;
    std::uint16_t value;
};

// clang-format off
const ParseHexCase PARSE_HEX_CASES[] = {
    {"100", 0x0100}, {"$1F", 0x001F}, {"#1F", 0x001F}, {"h1F", 0x001F}, {"0x1F", 0x001F},
    {"1FH", 0x001F}, {"12345", 0x2345}, {"zz", 0x0000}, {"-5", 0x0005}, {"", 0x0000},
    {"aBcD", 0xABCD}, {"FFFF", 0xFFFF}, {"10000", 0x0000}, {"g12g3", 0x0012},
    // a 0x prefix: before, "0x" ended the number at its 0
    {"0x200", 0x0200}, {"0X200", 0x0200}, {"$200", 0x0200}, {"0x", 0x0000}, {"0xg", 0x0000},
    {"00x12", 0x0000}, {"0x0x1", 0x0000},
};
// clang-format on

TEST(ParseHex, TextToValue) {
    for (const ParseHexCase& test : PARSE_HEX_CASES) {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(z8dis::parse_hex(test.text), test.value);
    }
}

}  // namespace
