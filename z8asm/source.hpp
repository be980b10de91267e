// The source reader: the lines of a source file, one value at a time.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace z8asm {

// One source line without its line end (LF, or CR LF). The text is valid until the next line
// is read.
struct Line {
    std::string_view text;
    bool has_end = false;   // false for a last line that ends with the file or a Ctrl-Z
    std::string_view file;  // the path it was read from
    long number = 0;        // 1-based within its file and pass
};

// Reads a source from its first line to its end, or to a Ctrl-Z, in blocks, so that a file of
// any size streams through a small buffer. next_line is the one way lines come in: include
// files and macro bodies can stand behind it without the statements noticing.
class SourceReader {
public:
    // False when path is no readable file; the source read before stays current().
    bool open(const std::string& path);
    void close();
    // Numbers the lines from 1 again, for the next pass over the source.
    void start_pass();
    // The next line, valid until the next call; nullptr at the end of the source. Throws
    // FatalError when the file cannot be read to its end: a source cut short must not pass for a
    // shorter one.
    const Line* next_line();
    // Where an error is reported: the line last read, numbered 1 from the start of the source
    // and carrying its text over into the next pass, so that an error between two passes still
    // shows the line the first one ended with. Line 0 before any source was opened.
    const Line& current() const { return current_; }

private:
    bool fill();
    void keep_current_text();

    std::string path_;
    std::ifstream file_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;  // the unread bytes in buffer_
    bool ended_ = false;             // the file or a Ctrl-Z was reached: nothing more to read
    long lines_read_ = 0;
    Line current_;
    std::string kept_;  // current_'s text when the buffer it lay in is reused
};

}  // namespace z8asm
