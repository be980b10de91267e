// The state of one monitor run and what every command takes and gives back.
#include "monitor/session.hpp"

#include <optional>

#include "io/hex.hpp"

namespace z8dis {

std::uint16_t address_argument(const MonitorState& state, const std::string& text) {
    if (const std::optional<std::uint16_t> value = state.symbols.value_of(text)) return *value;
    return parse_hex(text);
}

RenderStyle render_style(const MonitorState& state) {
    return {state.notation, state.cpu, state.symbols.empty() ? nullptr : &state.symbols};
}

}  // namespace z8dis
