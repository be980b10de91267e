// Lines of text from the console and from text files.
#include "line_source.hpp"

namespace z8dis {
namespace {

constexpr char CTRL_Z = '\x1a';

}  // namespace

bool read_text_line(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    const std::size_t ctrl_z = line.find(CTRL_Z);
    if (ctrl_z != std::string::npos) {
        line.erase(ctrl_z);
        // Makes the next call fail at getline, so text after Ctrl-Z is never read: "ab", Ctrl-Z,
        // "cd" gives "ab", then the end.
        in.setstate(std::ios::eofbit);
        if (ctrl_z == 0) return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool StreamLineSource::read_line(const std::string& prompt, std::string& line) {
    out_ << prompt << std::flush;
    if (ended_) return false;
    if (read_text_line(in_, line)) return true;
    // Remembered, so later calls still print the prompt but don't read the stream again.
    ended_ = true;
    return false;
}

}  // namespace z8dis
