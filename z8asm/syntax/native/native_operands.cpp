// The native syntax's operands: the shapes an operand is written in (R5, RR:$20, @R3, #5, an
// address) and where an index opens.
#include "native_operands.hpp"

#include "expr.hpp"
#include "fatal.hpp"

namespace z8asm {

namespace {

struct RegisterModes {
    AddressMode working;  // the prefix followed by the register number
    AddressMode full;     // the prefix, a colon and the register address
};

// The register prefixes are an optional "@" and one or two "R"s.
// clang-format off
constexpr RegisterModes REGISTER_MODES[2][2] = {
    // one R                            two Rs
    {{AM_WORK_REG,     AM_REG},         {AM_WORK_PAIR,     AM_PAIR}},      // no "@"
    {{AM_IND_WORK_REG, AM_IND_REG},     {AM_IND_WORK_PAIR, AM_IND_PAIR}},  // "@"
};
// clang-format on

// Ranges are checked on the signed value, so 0x8000 to 0xFFFF fit none of them.
std::int16_t signed_value(const AssemblerContext& ctx, std::string_view text) {
    if (const std::optional<std::uint16_t> plain = plain_number(text)) {
        return static_cast<std::int16_t>(*plain);
    }
    return static_cast<std::int16_t>(evaluate_native(ctx, text).value);
}

bool is_r(std::string_view text, std::size_t i) {
    return i < text.size() && (text[i] == 'R' || text[i] == 'r');
}

bool is_name_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

void warn_if_odd_pair(const AssemblerContext& ctx, std::string_view text, std::int16_t number) {
    if ((number & 1) != 0 && ctx.warnings.active()) {
        ctx.warnings.warn(
            "odd register pair " + in_quotes(text) + ": a pair starts at an even register", text);
    }
}

}  // namespace

// The shapes are tried in turn: register, immediate "#", and a bare expression as a direct
// address, which every text that is none of the others is.
bool classify_native_operand(const AssemblerContext& ctx, std::string_view text, Operand& result,
                             bool names_are_labels) {
    const bool indirect = !text.empty() && text.front() == '@';
    const std::size_t at = indirect ? 1 : 0;
    if (is_r(text, at)) {
        // The longer prefix first: "RR" before "R". A full form out of range may still read as
        // the shorter prefix, or as an address.
        for (int rs = is_r(text, at + 1) ? 2 : 1; rs >= 1; --rs) {
            const RegisterModes& modes = REGISTER_MODES[indirect][rs - 1];
            const std::string_view rest = text.substr(at + static_cast<std::size_t>(rs));
            if (!rest.empty() && rest.front() == ':') {
                // 8 bits on the Z8, 12 on the eZ8, whose ER operands take the same form.
                const std::int16_t address = signed_value(ctx, rest.substr(1));
                if (address >= 0 && address >> ctx.cpu->register_address_bits == 0) {
                    if (rs == 2) warn_if_odd_pair(ctx, text, address);
                    result = Operand{modes.full, address, false};
                    return true;
                }
                continue;
            }
            // A name after the prefix is a label (READ, RESET), not a register numbered by one;
            // after "@", or where only a register can stand, there is no label to mean.
            if (names_are_labels && !indirect && !rest.empty() && is_name_start(rest.front())) {
                continue;
            }
            const std::int16_t number = signed_value(ctx, rest);
            if (number < 0 || number > 15) return false;
            if (rs == 2) warn_if_odd_pair(ctx, text, number);
            result = Operand{modes.working, number, true};
            return true;
        }
    }
    if (!text.empty() && text.front() == '#') {
        const std::int16_t immediate = signed_value(ctx, text.substr(1));
        if (immediate < 0 || immediate > 255) return false;
        result = Operand{AM_IMMEDIATE, immediate, false};
        return true;
    }
    if (text.empty()) return false;
    result = Operand{AM_DIRECT, signed_value(ctx, text), false};
    return true;
}

std::size_t index_paren(std::string_view operand) {
    for (std::size_t i = 0; i < operand.size(); ++i) {
        if (operand[i] == '(') return i;
        if (operand[i] == '\'') {
            ++i;  // the constant's character; its closing quote is passed over next
            if (i + 1 < operand.size() && operand[i + 1] == '\'') ++i;
        }
    }
    return std::string_view::npos;
}

}  // namespace z8asm
