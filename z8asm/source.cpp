// The source reader: the lines of a source file, one value at a time.
#include "source.hpp"

#include <cstring>
#include <filesystem>

#include "fatal.hpp"

namespace z8asm {

namespace {

// Ends the text of a file wherever it stands: fill cuts the buffer before it and reads no further
// block.
constexpr char CTRL_Z = '\x1a';
constexpr std::size_t READ_BLOCK = 64 * 1024;

}  // namespace

bool SourceReader::open(const std::string& path) {
    close();
    keep_current_text();
    current_.file = {};
    path_ = path;
    std::error_code ignored;
    if (std::filesystem::is_directory(path_, ignored)) return false;
    file_.open(path_, std::ios::in | std::ios::binary);
    if (buffer_.empty()) buffer_.resize(READ_BLOCK);
    pos_ = end_ = 0;
    ended_ = false;
    return file_.is_open();
}

void SourceReader::start_pass() {
    keep_current_text();
    current_.number = 1;
    lines_read_ = 0;
}

void SourceReader::close() {
    file_.close();
    file_.clear();
}

// The current line is a view into a level's buffer or expansion text. This copies it out before
// that memory is moved or released, so the line stays readable after its level is popped. Text
// already in kept_ is left alone.
void SourceReader::keep_current_text() {
    if (current_.text.data() == kept_.data()) return;
    kept_.assign(current_.text);
    current_.text = kept_;
}

// Moves the unread bytes to the front of the buffer and reads a block after them; the buffer
// grows only for a line longer than a block. False when nothing more was read.
bool SourceReader::fill() {
    if (ended_) return false;
    keep_current_text();
    const std::size_t unread = end_ - pos_;
    if (unread > 0) std::memmove(buffer_.data(), buffer_.data() + pos_, unread);
    if (buffer_.size() < unread + READ_BLOCK) buffer_.resize(unread + READ_BLOCK);
    file_.read(buffer_.data() + unread, static_cast<std::streamsize>(READ_BLOCK));
    if (file_.bad()) {
        current_.number = lines_read_ + 1;  // the line that could not be read
        fatal_error("Error reading input file");
    }
    const auto count = static_cast<std::size_t>(file_.gcount());
    const void* ctrl_z = std::memchr(buffer_.data() + unread, CTRL_Z, count);
    pos_ = 0;
    end_ = ctrl_z != nullptr
               ? static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - buffer_.data())
               : unread + count;
    ended_ = ctrl_z != nullptr || count < READ_BLOCK;
    return count > 0 && end_ > unread;
}

const Line* SourceReader::next_line() {
    std::size_t searched = pos_;  // no line end lies between pos_ and here
    for (;;) {
        const char* start = buffer_.data() + pos_;
        const void* newline = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
        if (newline != nullptr) {
            std::size_t length =
                static_cast<std::size_t>(static_cast<const char*>(newline) - start);
            pos_ += length + 1;
            if (length > 0 && start[length - 1] == '\r') --length;
            current_.text = std::string_view(start, length);
            current_.has_end = true;
            break;
        }
        const std::size_t scanned = end_ - pos_;
        if (!fill()) {
            if (pos_ == end_) return nullptr;
            current_.text = std::string_view(buffer_.data() + pos_, end_ - pos_);
            current_.has_end = false;
            pos_ = end_;
            break;
        }
        searched = scanned;
    }
    current_.file = path_;
    current_.number = ++lines_read_;
    return &current_;
}

}  // namespace z8asm
