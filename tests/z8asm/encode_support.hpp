// Helpers of the encoder tests: one statement as a source line through the real statement
// processor, with the object writer open in both passes so that the bytes it emits show.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "context.hpp"
#include "fatal.hpp"
#include "source.hpp"
#include "statements.hpp"

namespace z8asm_test {

struct Statement {
    std::string_view mnemonic;
    std::string_view operand1 = "";
    std::string_view operand2 = "";
};

struct Encoded {
    std::vector<std::uint8_t> bytes;
    int length = -1;  // how far the location counter moved
    std::string console;
    std::string fatal;  // the fatal error's message, empty when there was none
};

struct EncodeSetup {
    int pass = 2;
    std::uint16_t location = 0x0100;
    std::vector<std::pair<std::string, std::uint16_t>> labels = {};
};

// The source line of the statement: a tab, the mnemonic, a tab and the operands.
inline std::string describe(const Statement& stmt) {
    std::string text = "\t" + std::string(stmt.mnemonic);
    if (!stmt.operand1.empty() || !stmt.operand2.empty()) text += "\t" + std::string(stmt.operand1);
    if (!stmt.operand2.empty()) text += "," + std::string(stmt.operand2);
    return text;
}

inline Encoded encode(const Statement& stmt, const EncodeSetup& setup = {}) {
    std::ostringstream console, object;
    z8asm::AssemblerContext ctx(console);
    for (const auto& [name, value] : setup.labels) ctx.symbols.define(name, value);
    ctx.pass = setup.pass;
    ctx.location_counter = setup.location;
    // One percent line per byte.
    ctx.object.open(object, z8asm::FORMAT_PERCENT);
    const std::string text = describe(stmt);
    const z8asm::Line line{text, true, "test.asm", 1};
    Encoded encoded;
    try {
        z8asm::process_line(ctx, line);
        encoded.length = static_cast<std::uint16_t>(ctx.location_counter - setup.location);
    } catch (const z8asm::FatalError& error) {
        encoded.fatal = error.what();
    }
    std::istringstream lines(object.str());
    for (std::string byte; std::getline(lines, byte);) {
        encoded.bytes.push_back(static_cast<std::uint8_t>(std::stoi(byte.substr(1), nullptr, 16)));
    }
    encoded.console = console.str();
    return encoded;
}

inline const char* const REFUSED = "Syntax Error .. Unable to evaluate..";

}  // namespace z8asm_test
