// The state of one monitor run and what every command takes and gives back.
#include "monitor/session.hpp"

#include <optional>

#include "io/hex.hpp"

namespace z8dis {

// Turns typed words into addresses and bytes, and gathers the settings that a listing is drawn
// with. address_of gives nothing for a word it cannot read, and address_argument turns that into a
// CommandError, so a command using it needs no check of its own. alter_values hands back the bytes
// of a whole answer or none.
std::optional<std::uint16_t> address_of(const SymbolTable& symbols, const std::string& text) {
    if (const std::optional<std::uint16_t> value = symbols.value_of(text)) return *value;
    if (const std::optional<std::uint16_t> value = parse_hex_word(text)) return *value;
    // The last sign splits the word, so a symbol may hold a sign itself: A-B+2 is the symbol A-B
    // and the offset 2.
    const std::size_t sign = text.find_last_of("+-");
    if (sign != std::string::npos && sign > 0) {
        const std::optional<std::uint16_t> base = symbols.value_of(text.substr(0, sign));
        const std::optional<std::uint16_t> offset = parse_hex_word(text.substr(sign + 1));
        if (base && offset) {
            // The result wraps at 16 bits: a symbol at FFFF with +2 gives 0001.
            return static_cast<std::uint16_t>(text[sign] == '+' ? *base + *offset
                                                                : *base - *offset);
        }
    }
    return std::nullopt;
}

std::uint16_t address_argument(const MonitorState& state, const std::string& text) {
    if (const std::optional<std::uint16_t> value = address_of(state.symbols, text)) return *value;
    throw CommandError("Not a symbol or hex number: " + text);
}

std::optional<std::vector<std::uint8_t>> alter_values(const std::vector<std::string>& words,
                                                      bool& ends, std::ostream& out) {
    ends = false;
    std::vector<std::uint8_t> values;
    for (const std::string& word : words) {
        if (word[0] == '.') {
            ends = true;
            break;
        }
        const std::optional<std::uint16_t> value = parse_hex_word(word);
        if (!value) {
            out << "\nNot a hex number: " << word << " (nothing stored; '.' exits)\n";
            ends = false;
            return std::nullopt;
        }
        values.push_back(static_cast<std::uint8_t>(*value & 0xFF));
    }
    return values;
}

RenderStyle render_style(const MonitorState& state) {
    // An empty table goes as null. Otherwise the style points into state, which must outlive it.
    return {state.notation, state.cpu, state.symbols.empty() ? nullptr : &state.symbols,
            state.radix == 16};
}

}  // namespace z8dis
