// The source reader: the lines of the source, its included files and macro expansions, one
// value at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace z8asm {

// Where a line comes from, which the listing marks.
enum LineOrigin : std::uint8_t { ORIGIN_SOURCE = 0, ORIGIN_INCLUDE, ORIGIN_EXPANSION };

// One source line without its line end (LF, CR LF, or a CR alone). The text is valid until the
// next line is read.
struct Line {
    std::string_view text;
    bool has_end = false;   // false for a last line that ends with the file or a Ctrl-Z
    std::string_view file;  // the path it was read from (a macro's lines: where it was written)
    long number = 0;        // 1-based within its file and pass
    LineOrigin origin = ORIGIN_SOURCE;
};

// A line of a macro or REPT body, ready to be read: its text with the arguments in place (a
// piece of its expansion's text), and where it was written.
struct ExpandedLine {
    std::size_t begin = 0, length = 0;
    std::string_view file;
    long number = 0;
};

// The lines of one expansion, their texts one after another in one buffer: an expansion is a
// few lines, and a program may expand a macro on every fifth line.
struct Expansion {
    std::string name;  // the macro's, for the notes
    std::string text;
    std::vector<ExpandedLine> lines;

    // The line being built is text from begin_line() on; end_line files it.
    void begin_line() { line_begin_ = text.size(); }
    void end_line(std::string_view file, long number) {
        lines.push_back({line_begin_, text.size() - line_begin_, file, number});
    }
    // Room for length more bytes of text, which the caller fills and files with file_line.
    char* grow(std::size_t length) {
        const std::size_t at = text.size();
        text.resize(at + length);
        return text.data() + at;
    }
    void file_line(std::size_t begin, std::size_t length, std::string_view file, long number) {
        lines.push_back({begin, length, file, number});
    }
    void add_line(std::string_view line, std::string_view file, long number) {
        begin_line();
        text.append(line);
        end_line(file, number);
    }

private:
    std::size_t line_begin_ = 0;
};

// What stands below the line being read, innermost first: an included file and where it was
// included, or a macro and where it was called. For the notes under an error.
struct SourceLevel {
    bool expansion = false;
    std::string name;       // the included file, or the macro
    std::string_view file;  // where it was included or called
    long line = 0;
};

// Lines longer than this end the run: a source without line ends must not fill the memory.
inline constexpr std::size_t MAX_LINE_LENGTH = 1024 * 1024;
// Included files below the source, and expansions inside one another.
inline constexpr int MAX_INCLUDE_DEPTH = 32;
inline constexpr int MAX_EXPANSION_DEPTH = 64;
// What macro and REPT expansions may produce in one pass, in lines and in bytes of text: ten
// times the most the benchmark's million-line program needs, so that an expansion that doubles
// at every level (2^40 lines) ends in a second, in a few megabytes.
inline constexpr std::size_t MAX_EXPANDED_LINES = 2000000;
inline constexpr std::size_t MAX_EXPANDED_BYTES = 16 * 1024 * 1024;

// Reads a source from its first line to its end, or to a Ctrl-Z, in blocks, so that a file of
// any size streams through a small buffer. next_line is the one way lines come in: included
// files and macro bodies stand behind it as levels of a stack, and the statements never see
// where a line came from.
class SourceReader {
public:
    SourceReader();
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // False when path is no readable file; the source read before stays current().
    bool open(const std::string& path);
    void close();
    // Numbers the lines from 1 again, for the next pass over the source.
    void start_pass();
    // The next line of the innermost level, valid until the next call; nullptr at its end, where
    // the caller ends the level with leave(). Throws FatalError when the file cannot be read to
    // its end (a source cut short must not pass for a shorter one) or a line is too long.
    const Line* next_line() {
        // A line of the file being read that lies whole in its buffer, inline: that is nearly
        // every line, and as a call it cost 3.5% more instructions of an assembly.
        if (top_is_file_) {
            Level& level = *top_;
            const char* start = level.buffer.data() + level.pos;
            if (const void* newline = std::memchr(start, '\n', level.end - level.pos)) {
                take_line(level, static_cast<const char*>(newline));
                current_.file = level.path;
                current_.number = ++level.lines_read;
                current_.origin = top_origin_;
                return &current_;
            }
        }
        return next_line_slowly();
    }
    // Ends the innermost level, and returns false (leaving it) when it is the source itself.
    bool leave();
    // Reads the file next, up to its end, then goes on after the line being read. Fatal when it
    // is already being read (a cycle) or the nesting is too deep; both name the chain.
    void include(const std::string& path);
    // A new innermost level, an expansion that the caller fills before the next line is read;
    // name is the macro's, for the notes. Fatal when expansions nest too deep.
    Expansion& expand(std::string_view name);
    // Ends the innermost expansion, and anything entered inside it (EXITM).
    void leave_expansion();
    int expansion_depth() const { return expansions_; }
    void limit_expanded_lines(std::size_t lines) { max_expanded_lines_ = lines; }
    // Counts a line just filed in the innermost expansion; fatal past the limits of one pass,
    // naming the outermost expansion, where the growth began.
    void count_expanded_line(std::size_t bytes) {
        expanded_bytes_ += bytes;
        if (++expanded_lines_ > max_expanded_lines_ || expanded_bytes_ > MAX_EXPANDED_BYTES) {
            fail_expansion_too_large();
        }
    }
    // Levels below the source (0 while the source itself is read).
    std::size_t depth() const { return levels_.empty() ? 0 : levels_.size() - 1; }
    std::vector<SourceLevel> levels() const;
    // A copy of the path that lives as long as the reader, for lines kept past their file.
    std::string_view keep_path(std::string_view path);
    // find_source_file's answer, asked of the file system once per name and including file.
    std::optional<std::string> find_included(std::string_view name, std::string_view beside,
                                             const std::vector<std::string>& directories);

    // Where an error is reported: the line last read, numbered 1 from the start of its file and
    // carrying its text over into the next pass, so that an error between two passes still
    // shows the line the first one ended with. Line 0 before any source was opened.
    const Line& current() const { return current_; }

private:
    // A file being read, or the lines of an expansion; and where it was entered.
    struct Level {
        bool is_expansion = false;
        std::string_view site_file;
        long site_line = 0;

        std::string_view path;
        std::string identity;
        std::unique_ptr<std::ifstream> file;     // none for an expansion or a kept text
        const std::string* kept_text = nullptr;  // an included file's bytes, read before
        bool keep = false;  // its bytes are kept, under its identity, when read whole
        std::vector<char> buffer;
        std::size_t block = 0;         // bytes asked of the file at a time
        std::size_t pos = 0, end = 0;  // the unread bytes in buffer
        bool ended = false;            // the file or a Ctrl-Z was reached: nothing more to read
        long lines_read = 0;

        Expansion expansion;
        std::size_t next = 0;
    };
    // Takes the line of the level that ends at newline, without its line end, as current_'s
    // text, and moves past it.
    void take_line(Level& level, const char* newline) {
        const char* start = level.buffer.data() + level.pos;
        std::size_t length = static_cast<std::size_t>(newline - start);
        level.pos += length + 1;
        if (length > 0 && start[length - 1] == '\r') --length;
        if (length > MAX_LINE_LENGTH) fail_line_too_long(level);
        current_.text = std::string_view(start, length);
        current_.has_end = true;
    }

    // A file level for path, its buffer sized to the file; nothing when it cannot be opened. An
    // included file read whole before is read again from the bytes kept.
    std::unique_ptr<Level> open_file(const std::string& path, std::string identity, bool included);
    // Reads the level's next block into its buffer at `at`; the count read.
    std::size_t read_block(Level& level, std::size_t at);
    // The name the file at path is known by for cycles, worked out once per path.
    const std::string& identity_of(const std::string& path);
    const Line* next_line_slowly();
    const Line* next_file_line(Level& level);
    [[noreturn]] void fail_line_too_long(const Level& level);
    [[noreturn]] void fail_expansion_too_large() const;
    bool fill(Level& level);
    void keep_current_text();
    void pop_level();
    void push_level(std::unique_ptr<Level> level);

    std::vector<std::unique_ptr<Level>> levels_;
    // Expansion levels left, kept with their buffers for the next expansion.
    std::vector<std::unique_ptr<Level>> spare_;
    // The innermost level and the origin of its lines, kept at hand for next_line.
    Level* top_ = nullptr;
    bool top_is_file_ = false;
    LineOrigin top_origin_ = ORIGIN_SOURCE;
    int expansions_ = 0;
    std::size_t max_expanded_lines_ = MAX_EXPANDED_LINES;
    std::size_t expanded_lines_ = 0;  // this pass's
    std::size_t expanded_bytes_ = 0;
    std::deque<std::string> paths_;
    std::map<std::string, std::string, std::less<>> identities_;  // by path
    // Small included files' bytes by identity, and the paths INCLUDE found by what it named.
    std::map<std::string, std::string, std::less<>> kept_texts_;
    std::size_t kept_bytes_ = 0;
    std::map<std::string, std::string, std::less<>> found_;
    Line current_;
    std::string kept_;  // current_'s text when the buffer it lay in is reused
};

// The file an INCLUDE or INCBIN names: beside the file that names it, then in each directory
// in turn; nothing when it is in none of them.
std::optional<std::string> find_source_file(std::string_view name, std::string_view beside,
                                            const std::vector<std::string>& directories);

// The whole file; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> read_binary_file(const std::string& path);

}  // namespace z8asm
