// Lines of text: where the monitor's commands and answers come from, and the line rule it
// reads text files by.
#pragma once

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

namespace z8dis {

// Where command lines and answers come from. The prompt is shown before the read;
// false means the end of input, and every later read shows its prompt and gives false again.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual bool read_line(const std::string& prompt, std::string& line) = 0;
    // A person at a terminal: the end of input (Ctrl-D) then ends one read, not the input.
    virtual bool at_terminal() const { return false; }
};

// Plain reading: the prompt goes to out and is flushed, the line comes from in
// ("\n" or "\r\n" ends it, a Ctrl-Z byte ends the input).
class StreamLineSource : public LineSource {
public:
    StreamLineSource(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
    bool read_line(const std::string& prompt, std::string& line) override;

private:
    std::istream& in_;
    std::ostream& out_;
    bool ended_ = false;
};

// One line of a text file or of the console: "\n" or "\r\n" ends it, a Ctrl-Z byte ends the
// input (what stands before it on its line still counts). False when no line is left.
bool read_text_line(std::istream& in, std::string& line);

enum class TextLine { LINE, TOO_LONG, END };
// The same rule for a line that may hold at most max_length characters (its line end not
// counted): a longer one gives TOO_LONG as soon as the limit is passed, and the rest of it is
// left unread, so that a file without line ends (a device, say) is never held whole.
TextLine read_bounded_text_line(std::istream& in, std::string& line, std::size_t max_length);

}  // namespace z8dis
