// The symbol table and the reader of symbol files.
#include "io/symbols.hpp"

#include <fstream>
#include <sstream>

#include "io/files.hpp"
#include "io/hex.hpp"
#include "io/line_source.hpp"

namespace z8dis {
namespace {

// Only space and tab separate fields here, so any other character, a CR included, counts as part
// of a value or a name.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// The message for a line that is no symbol, or nullptr when it is one (or holds none).
const char* parse_symbol_line(std::string_view line, std::optional<Symbol>& symbol) {
    // Cleared first, so that a null return with an empty symbol means a blank or comment-only
    // line, which the caller skips.
    symbol.reset();
    const std::size_t comment = line.find(';');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    std::size_t pos = 0;
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    if (pos == line.size()) return nullptr;
    // At most one prefix is passed over. A prefix with no digit after it, such as "$" or "0x"
    // alone, is caught below where pos still equals digits.
    if (line[pos] == '$') {
        ++pos;
    } else if (line.compare(pos, 2, "0x") == 0 || line.compare(pos, 2, "0X") == 0) {
        pos += 2;
    }
    const std::size_t digits = pos;
    unsigned long value = 0;
    for (; pos < line.size() && !is_blank(line[pos]); ++pos) {
        const int digit = hex_digit_value(line[pos]);
        if (digit < 0) return "Symbol value not hexadecimal";
        value = value * 16 + static_cast<unsigned>(digit);
        // Tested after each digit, so value never exceeds FFFFF and cannot overflow however long
        // the digits run: 10000 is refused at its fifth digit, while 0001F passes as 1F.
        if (value > 0xFFFF) return "Symbol value beyond FFFF";
    }
    if (pos == digits) return "Symbol value not hexadecimal";
    while (pos < line.size() && is_blank(line[pos])) ++pos;
    std::size_t end = pos;
    while (end < line.size() && !is_blank(line[end])) ++end;
    if (end == pos) return "Symbol name missing";
    std::size_t rest = end;
    while (rest < line.size() && is_blank(line[rest])) ++rest;
    if (rest != line.size()) return "Symbol line has more than a value and a name";
    symbol = Symbol{static_cast<std::uint16_t>(value), std::string(line.substr(pos, end - pos))};
    return nullptr;
}

// names_at returns a reference, so its empty answer needs an object that outlives the call.
const std::vector<std::string> NO_NAMES;

}  // namespace

void SymbolTable::clear() {
    by_address_.clear();
    by_name_.clear();
}

// Keeps both maps in step: a name sits in exactly one address list, the one by_name_ gives for it.
// A name added again goes to the back of the list at its new address.
void SymbolTable::add(const Symbol& symbol) {
    const auto known = by_name_.find(symbol.name);
    if (known != by_name_.end()) {
        // The old address is still in known->second here; it must be used to take the name out
        // before the new value overwrites it.
        std::vector<std::string>& names = by_address_[known->second];
        for (auto it = names.begin(); it != names.end(); ++it) {
            if (*it == symbol.name) {
                names.erase(it);
                break;
            }
        }
        // No empty list stays behind, so an address is in by_address_ only while it has a name.
        if (names.empty()) by_address_.erase(known->second);
        known->second = symbol.value;
    } else {
        by_name_.emplace(symbol.name, symbol.value);
    }
    by_address_[symbol.value].push_back(symbol.name);
}

// The reference may dangle after a later add or clear, which can change or erase the list.
const std::vector<std::string>& SymbolTable::names_at(std::uint16_t address) const {
    const auto found = by_address_.find(address);
    return found == by_address_.end() ? NO_NAMES : found->second;
}

const std::string* SymbolTable::name_at(std::uint16_t address) const {
    const std::vector<std::string>& names = names_at(address);
    return names.empty() ? nullptr : &names.front();
}

std::optional<std::uint16_t> SymbolTable::value_of(std::string_view name) const {
    // The map's transparent std::less<> lets the string_view be looked up without building a
    // string.
    const auto found = by_name_.find(name);
    if (found == by_name_.end()) return std::nullopt;
    return found->second;
}

std::optional<std::vector<Symbol>> read_symbol_file(std::istream& in, std::ostream& out) {
    std::vector<Symbol> symbols;
    std::string line;
    for (int line_number = 1;; ++line_number) {
        const TextLine read = read_bounded_text_line(in, line, MAX_SYMBOL_LINE);
        if (read == TextLine::END) break;
        const char* error = read == TextLine::TOO_LONG ? "Symbol line too long" : nullptr;
        std::optional<Symbol> symbol;
        if (error == nullptr) error = parse_symbol_line(line, symbol);
        // Tested before the push: symbol 262144 is still taken, and only a further one is refused.
        // Blank and comment lines don't count towards it.
        if (error == nullptr && symbol && symbols.size() == MAX_SYMBOLS_PER_FILE)
            error = "More than 262144 symbols";
        static_assert(MAX_SYMBOLS_PER_FILE == 262144, "the message names the limit");
        if (error != nullptr) {
            out << error << " at line " << line_number << "\n";
            return std::nullopt;
        }
        if (symbol) symbols.push_back(std::move(*symbol));
    }
    // The loop also leaves at END when the stream has failed, so a partly read file is refused
    // here.
    if (in.bad()) {
        out << "Can't read symbol file\n";
        return std::nullopt;
    }
    return symbols;
}

std::optional<std::vector<Symbol>> symbols_of_file(const std::string& name) {
    std::ifstream in;
    if (!open_input(name, in)) return std::nullopt;
    // The messages are dropped with this stream: a file that doesn't parse is an ordinary answer
    // here.
    std::ostringstream messages;
    std::optional<std::vector<Symbol>> symbols = read_symbol_file(in, messages);
    if (symbols && symbols->empty()) symbols.reset();
    return symbols;
}

bool load_symbols(SymbolTable& table, const std::string& name, std::ostream& out) {
    std::ifstream in;
    if (!open_input(name, in)) {
        out << "Can't open symbol file\n";
        return false;
    }
    const std::optional<std::vector<Symbol>> symbols = read_symbol_file(in, out);
    if (!symbols) {
        out << "No symbols loaded\n";
        return false;
    }
    // Reached only once the whole file has parsed, so an error leaves the table unchanged. The
    // count below is of symbol lines, so a repeated name counts each time.
    for (const Symbol& symbol : *symbols) table.add(symbol);
    out << symbols->size() << " symbols loaded\n";
    return true;
}

}  // namespace z8dis
