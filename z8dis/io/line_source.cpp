// Lines of text from the console and from text files.
#include "io/line_source.hpp"

namespace z8dis {
namespace {

constexpr char CTRL_Z = '\x1a';

}  // namespace

bool read_text_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    const std::size_t ctrl_z = line.find(CTRL_Z);
    if (ctrl_z != std::string::npos) {
        line.erase(ctrl_z);
        // Bytes may still follow the Ctrl-Z; with eofbit set the next getline fails instead of
        // reading them.
        in.setstate(std::ios::eofbit);
        if (ctrl_z == 0) return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Takes characters straight from the stream buffer, which leaves the stream's state alone, so the
// end must be marked here for the next call to return END.
TextLine read_bounded_text_line(std::istream& in, std::string& line, std::size_t max_length) {
    line.clear();
    std::streambuf* buffer = in.rdbuf();
    using Traits = std::char_traits<char>;
    if (!in.good() || buffer == nullptr) return TextLine::END;
    for (;;) {
        const Traits::int_type c = buffer->sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) {
            in.setstate(std::ios::eofbit);
            // Text before the end of the file still counts as a line when no line end follows it.
            if (line.empty()) return TextLine::END;
            break;
        }
        const char ch = Traits::to_char_type(c);
        if (ch == '\n') break;
        if (ch == CTRL_Z) {
            in.setstate(std::ios::eofbit);
            if (line.empty()) return TextLine::END;
            break;
        }
        // One more than the limit is kept for a CR that the line end then drops.
        if (line.size() > max_length) return TextLine::TOO_LONG;
        line += ch;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // With a limit of 3, "abc\r" and "abcd" both reach here with four characters; dropping the CR
    // makes the first fit, and the second is refused.
    return line.size() > max_length ? TextLine::TOO_LONG : TextLine::LINE;
}

bool StreamLineSource::read_line(const std::string& prompt, std::string& line) {
    out_ << prompt << std::flush;
    if (ended_) return false;
    if (read_text_line(in_, line)) return true;
    // Remembered here rather than in the stream, so later calls still show their prompt but never
    // read in_ again.
    ended_ = true;
    return false;
}

}  // namespace z8dis
