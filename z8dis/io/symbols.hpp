// Symbols from the assembler's symbol file: names for addresses in listings, and addresses for
// names typed at the prompt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace z8dis {

// One line of a symbol file may be this long; a longer one is an error at that line.
inline constexpr std::size_t MAX_SYMBOL_LINE = 1024;
// A symbol file may hold this many symbols, well above what a 64 KiB program has; a longer one
// is refused at the line past it, before it costs the memory of its names.
inline constexpr std::size_t MAX_SYMBOLS_PER_FILE = 262144;

struct Symbol {
    std::uint16_t value;
    std::string name;
};

// Names by address and addresses by name. A name defined again takes its new value; several
// names may share an address, and the first one loaded is the one a target is shown by.
class SymbolTable {
public:
    bool empty() const { return by_name_.empty(); }
    std::size_t size() const { return by_name_.size(); }
    void clear();
    void add(const Symbol& symbol);

    // The names at an address in the order they were loaded; empty when there are none.
    const std::vector<std::string>& names_at(std::uint16_t address) const;
    // The name a target at address is shown by, or nullptr.
    const std::string* name_at(std::uint16_t address) const;
    std::optional<std::uint16_t> value_of(std::string_view name) const;

private:
    std::map<std::uint16_t, std::vector<std::string>> by_address_;
    std::map<std::string, std::uint16_t, std::less<>> by_name_;
};

// Reads "VALUE NAME" lines: VALUE hexadecimal (an optional 0x or $ before it) up to FFFF, NAME
// any run of characters without blanks; blank lines, ';' comments and CR LF line ends are
// allowed. The whole file is checked first: on an error nothing is added and the message names
// the line. Returns the symbols, or nothing after printing the error to out.
std::optional<std::vector<Symbol>> read_symbol_file(std::istream& in, std::ostream& out);

// The symbols of a file that is a symbol file holding at least one, else nothing: how a file
// named on the command line is told from a program.
std::optional<std::vector<Symbol>> symbols_of_file(const std::string& name);

// ls: the file's symbols into the table, with "N symbols loaded"; false after an error.
bool load_symbols(SymbolTable& table, const std::string& name, std::ostream& out);

}  // namespace z8dis
