// Messages for editors and make: "FILE:LINE:COL: error: ..." and warnings on standard error,
// with notes for the include chain and the macro call.
#include "diagnostics.hpp"

#include <algorithm>
#include <cstdint>

namespace z8asm {

// Turns an error or warning into text on a stream, and works out where in a line it points.
// span_of places a piece of text by its address inside the line, and print_diagnostic gets its
// column through column_of. stray_byte scans for a byte to blame, and its result feeds
// stray_byte_message. The functions share no state, but the line's text must still be in place
// when they run.
Span span_of(const Line& line, std::string_view at) {
    const auto begin = reinterpret_cast<std::uintptr_t>(line.text.data());
    const auto point = reinterpret_cast<std::uintptr_t>(at.data());
    // A piece that starts right at the end of the text still counts as inside, so an empty piece
    // there gets the column after the last character. A null view falls through to the whole line.
    if (at.data() != nullptr && point >= begin && point <= begin + line.text.size()) {
        const std::size_t offset = point - begin;
        // Cut to the line's end. In "LD A,5" the piece "A" has offset 3 and size 1, giving columns
        // 4 to 4.
        const std::size_t size = std::min(at.size(), line.text.size() - offset);
        return {line.file, line.number, static_cast<int>(offset) + 1,
                static_cast<int>(offset + size)};
    }
    std::size_t first = 0;
    while (first < line.text.size() && (line.text[first] == ' ' || line.text[first] == '\t')) {
        ++first;
    }
    if (first == line.text.size()) return {line.file, line.number, 1, 0};
    return {line.file, line.number, static_cast<int>(first) + 1,
            static_cast<int>(line.text.size())};
}

int column_of(const Line& line, std::string_view at) {
    return span_of(line, at).first_column;
}

std::string_view stray_byte(std::string_view text) {
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (quote != 0) {
            // Only the same kind of quote closes it, so an unclosed quote hides the rest of the
            // line from the scan.
            if (c == static_cast<unsigned char>(quote)) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = static_cast<char>(c);
        } else if ((c < 0x20 && c != '\t') || c >= 0x7F) {
            const bool nbsp = c == 0xC2 && i + 1 < text.size() && text[i + 1] == '\xA0';
            return text.substr(i, nbsp ? 2 : 1);
        }
    }
    return {};
}

bool is_piece_of(const Line& line, std::string_view at) {
    const auto begin = reinterpret_cast<std::uintptr_t>(line.text.data());
    const auto point = reinterpret_cast<std::uintptr_t>(at.data());
    // Unlike span_of, which cuts a piece that runs past the line, this wants its end inside too.
    return at.data() != nullptr && point >= begin && point + at.size() <= begin + line.text.size();
}

std::string stray_byte_message(std::string_view stray) {
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string message = stray.size() > 1 ? "stray bytes" : "stray byte";
    for (const char byte : stray) {
        const auto c = static_cast<unsigned char>(byte);
        message += " 0x";
        message += DIGITS[c >> 4];
        message += DIGITS[c & 15];
    }
    // Needs a non-empty view: front() on an empty one is undefined, so the caller checks
    // stray_byte's result first.
    const auto first = static_cast<unsigned char>(stray.front());
    if (stray.size() > 1 || first == 0xA0) return message + " (a non-breaking space?)";
    if (first == 0) return message + " (NUL)";
    if (first < 0x80) return message + " (a control character)";
    return message + " (not ASCII: only quotes may hold such bytes)";
}

void print_diagnostic(std::ostream& err, const Line& line, std::string_view at,
                      std::string_view kind, std::string_view message,
                      const std::vector<SourceLevel>& levels) {
    err << line.file << ':' << line.number << ':' << column_of(line, at) << ": " << kind << ": "
        << message << '\n';
    // Notes come out in the order given; SourceReader::levels() puts the innermost level first.
    for (const SourceLevel& level : levels) {
        err << level.file << ':' << level.line << ": note: ";
        if (level.expansion) {
            err << "in the expansion of macro '" << level.name << "' called here\n";
        } else {
            err << "in the file '" << level.name << "' included here\n";
        }
    }
}

void print_site_diagnostic(std::ostream& err, const SourceSite& site, std::string_view kind,
                           std::string_view message) {
    err << site.file << ':' << site.line << ':' << site.column << ": " << kind << ": " << message
        << '\n';
}

void print_program_error(std::ostream& err, std::string_view message) {
    err << "z8asm: error: " << message << '\n';
}

}  // namespace z8asm
