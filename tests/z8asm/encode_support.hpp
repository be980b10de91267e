// Helpers of the encoder tests: one statement through the encoder of its class, in-process.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "driver.hpp"
#include "isa_tables.hpp"
#include "special_forms.hpp"
#include "symbols.hpp"

namespace z8asm_test {

struct Statement {
    const char* mnemonic;
    const char* operand1 = "";
    const char* operand2 = "";
};

struct Encoded {
    int result = -1;  // the encoder's return; -1 when it raised a fatal error
    std::vector<std::uint8_t> bytes;
    int length = -1;
    std::string console;
    std::string fatal;  // the fatal error's message
};

struct EncodeSetup {
    int pass = 2;
    std::uint16_t location = 0x0100;
    std::vector<std::pair<std::string, std::uint16_t>> labels = {};
};

inline int call_class_encoder(z8asm::AssemblerContext& ctx) {
    using Encoder = int (*)(z8asm::AssemblerContext&);
    constexpr Encoder ENCODERS[] = {
        nullptr,
        z8asm::encode_two_operand,
        z8asm::encode_one_operand,
        z8asm::encode_no_operand,
        z8asm::encode_jr,
        z8asm::encode_djnz,
        z8asm::encode_jp,
    };
    const Encoder encoder = ENCODERS[z8asm::OPCODES[ctx.opcode_index].instruction_class];
    return encoder != nullptr ? encoder(ctx) : 0;  // a name that is no mnemonic
}

// The statement as process_line hands it over: opcode_index set, operands already cut.
inline Encoded encode(const Statement& stmt, const EncodeSetup& setup = {}) {
    std::ostringstream console;
    z8asm::AssemblerContext ctx(console);
    ctx.pass = 1;
    for (const auto& [name, value] : setup.labels) z8asm::define_label(ctx, name, value);
    ctx.pass = setup.pass;
    ctx.location_counter = setup.location;
    ctx.opcode_index = z8asm::find_mnemonic(stmt.mnemonic);
    ctx.stmt.opcode = stmt.mnemonic;
    ctx.stmt.operand1 = stmt.operand1;
    ctx.stmt.operand2 = stmt.operand2;
    Encoded encoded;
    try {
        encoded.result = call_class_encoder(ctx);
    } catch (const z8asm::FatalError& error) {
        encoded.fatal = error.what();
    }
    encoded.bytes.assign(ctx.stmt_bytes, ctx.stmt_bytes + ctx.stmt_byte_count);
    encoded.length = ctx.stmt_length;
    encoded.console = console.str();
    return encoded;
}

inline std::string describe(const Statement& stmt) {
    std::string text = stmt.mnemonic;
    if (*stmt.operand1 != '\0') text += std::string(" ") + stmt.operand1;
    if (*stmt.operand2 != '\0') text += std::string(",") + stmt.operand2;
    return text;
}

}  // namespace z8asm_test
