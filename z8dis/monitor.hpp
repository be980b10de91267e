// The monitor: memory image, current address, prompt and dispatch, and the memory commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace z8dis {

// Where command lines and answers come from. The prompt is shown before the read;
// false means the end of input, and every later read shows its prompt and gives false again.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual bool read_line(const std::string& prompt, std::string& line) = 0;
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

inline constexpr std::size_t IMAGE_SIZE = 0x10000;

// All state of one monitor run; made by run_monitor and passed by reference.
struct MonitorState {
    MonitorState(LineSource& source, std::ostream& console) : input(source), out(console) {}

    std::vector<std::uint8_t> image;  // MemoryImage: IMAGE_SIZE bytes once allocated
    std::uint16_t current_address = 0;
    std::uint16_t hex_load_start = 0;

    std::unique_ptr<std::ostream> listing_file;  // open while present
    bool hex_listing = false;
    bool listing_request = false;
    bool listing_error_reported = false;

    LineSource& input;
    std::ostream& out;
};

// The one place where a 16-bit address meets the image.
inline std::uint8_t image_byte(const MonitorState& state, std::uint16_t address) {
    return state.image[address];
}
inline void set_image_byte(MonitorState& state, std::uint16_t address, std::uint8_t value) {
    state.image[address] = value;
}

std::uint16_t parse_hex(std::string_view text);
void set_current_address(MonitorState& state, std::string_view text);
void advance_current_address(MonitorState& state, int count);

void print_menu(MonitorState& state);
// 99 after x (or the end of input), 1 after anything else.
int run_command(MonitorState& state);

void dump_memory(MonitorState& state);
void alter_memory(MonitorState& state);
void write_binary(MonitorState& state, const std::string& name, std::uint16_t start,
                  std::uint16_t end);

// Prints "\n<text>\n", closes the listing file and hands back status for the process to end with.
int exit_with_message(MonitorState& state, std::string_view text, int status);

// The whole program: banner, menu, command loop, "End Program". Returns the exit status.
// before_image_allocation is a seam for tests: it may throw std::bad_alloc.
int run_monitor(LineSource& input, std::ostream& out,
                const std::function<void()>& before_image_allocation = {});
int run_monitor(std::istream& in, std::ostream& out);

// The command line: --help and --version answer and end; anything else is ignored and the
// monitor runs.
int run_program(const std::vector<std::string>& args, LineSource& input, std::ostream& out);

}  // namespace z8dis
