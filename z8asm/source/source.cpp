// The source reader: the lines of the source, its included files and macro expansions, one
// value at a time.
#include "source.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>

#include "fatal.hpp"

namespace z8asm {

namespace fs = std::filesystem;

namespace {

constexpr char CTRL_Z = '\x1a';
constexpr std::size_t READ_BLOCK = 64 * 1024;
// The bytes kept of small included files in all: a tick file included thousands of times costs
// a few hundred.
constexpr std::size_t KEPT_TEXTS_BYTES = 1024 * 1024;

// A lone CR ends a line as an LF does, so it is made one in the buffer, where no line's text
// holds its end. A CR last in the data waits for the next block to show whether an LF follows,
// unless the data is all there is.
void end_lines_at_lone_crs(char* data, std::size_t from, std::size_t end, bool ended) {
    char* const stop = data + end;
    for (char* p = data + from;
         (p = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(stop - p)))) !=
         nullptr;
         ++p) {
        if (p + 1 == stop) {
            if (ended) *p = '\n';
            break;
        }
        if (p[1] != '\n') *p = '\n';
    }
}

}  // namespace

// The same file reached by two paths is one file. A file included again and again asks for its
// canonical path once, not with a readlink per part of the path at every INCLUDE (5,280 of them
// and a getcwd each time on the benchmark's firmware-shaped program of 200,000 lines).
const std::string& SourceReader::identity_of(const std::string& path) {
    if (const auto known = identities_.find(path); known != identities_.end()) {
        return known->second;
    }
    std::error_code ignored;
    const fs::path canonical = fs::weakly_canonical(path, ignored);
    return identities_.emplace(path, canonical.empty() ? path : canonical.string()).first->second;
}

// A small file gets a buffer of its size, not a block of 64 KiB zeroed at every INCLUDE: with the
// identity kept, 4% fewer instructions on the benchmark's firmware-shaped program. A file that
// grows meanwhile is still read to its end, a block at a time.
//
// An included file smaller than a block, read whole, keeps its bytes for the rest of the run
// (KEPT_TEXTS_BYTES in all): its next INCLUDE, and pass 2's, open, stat and read nothing, and
// pass 2 reads the text pass 1 read. The bytes are kept as read, so a Ctrl-Z, a lone CR or a
// byte-order mark is dealt with by fill() as the first time. On the benchmark's firmware-shaped
// program of 200,000 lines, its tick included 8,934 times: 539 system calls, not 107,734.
std::unique_ptr<SourceReader::Level> SourceReader::open_file(const std::string& path,
                                                             std::string identity, bool included) {
    auto level = std::make_unique<Level>();
    level->path = keep_path(path);
    level->identity = std::move(identity);
    if (const auto kept = kept_texts_.find(level->identity);
        included && kept != kept_texts_.end()) {
        level->kept_text = &kept->second;
        level->block = kept->second.size() + 1;
        level->buffer.resize(level->block);
        return level;
    }
    level->file = std::make_unique<std::ifstream>(path, std::ios::in | std::ios::binary);
    if (!level->file->is_open()) return nullptr;
    std::error_code unknown;
    const std::uintmax_t size = fs::file_size(path, unknown);
    level->block = unknown || size >= READ_BLOCK ? READ_BLOCK : static_cast<std::size_t>(size) + 1;
    level->keep = included && level->block < READ_BLOCK && kept_bytes_ + size <= KEPT_TEXTS_BYTES;
    level->buffer.resize(level->block);
    return level;
}

std::size_t SourceReader::read_block(Level& level, std::size_t at) {
    char* const into = level.buffer.data() + at;
    if (level.kept_text != nullptr) {
        // Read whole at once: the block is one byte more than the text, so this ends the level.
        std::memcpy(into, level.kept_text->data(), level.kept_text->size());
        return level.kept_text->size();
    }
    level.file->read(into, static_cast<std::streamsize>(level.block));
    if (level.file->bad()) {
        current_.number = level.lines_read + 1;  // the line that could not be read
        fatal_stop("Error reading input file");
    }
    const auto count = static_cast<std::size_t>(level.file->gcount());
    if (level.keep && at == 0 && count < level.block) {
        kept_texts_.emplace(level.identity, std::string(into, count));
        kept_bytes_ += count;
    }
    level.keep = false;
    return count;
}

std::optional<std::string> SourceReader::find_included(
    std::string_view name, std::string_view beside, const std::vector<std::string>& directories) {
    std::string key(beside);
    key.append(1, '\0').append(name);
    if (const auto found = found_.find(key); found != found_.end()) return found->second;
    std::optional<std::string> path = find_source_file(name, beside, directories);
    if (path) found_.emplace(std::move(key), *path);
    return path;
}

SourceReader::SourceReader() = default;
SourceReader::~SourceReader() = default;

std::string_view SourceReader::keep_path(std::string_view path) {
    for (const std::string& kept : paths_) {
        if (kept == path) return kept;
    }
    paths_.emplace_back(path);
    return paths_.back();
}

bool SourceReader::open(const std::string& path) {
    close();
    current_.file = {};
    std::error_code ignored;
    if (fs::is_directory(path, ignored)) return false;
    auto level = open_file(path, identity_of(path), false);
    if (level == nullptr) return false;
    push_level(std::move(level));
    return true;
}

void SourceReader::start_pass() {
    expanded_lines_ = 0;
    expanded_bytes_ = 0;
    keep_current_text();
    current_.number = 1;
    if (!levels_.empty()) levels_.front()->lines_read = 0;
}

void SourceReader::close() {
    while (!levels_.empty()) pop_level();
}

void SourceReader::keep_current_text() {
    if (current_.text.data() == kept_.data()) return;
    kept_.assign(current_.text);
    current_.text = kept_;
}

void SourceReader::push_level(std::unique_ptr<Level> level) {
    top_ = level.get();
    top_is_file_ = !level->is_expansion;
    top_origin_ = level->is_expansion ? ORIGIN_EXPANSION
                  : levels_.empty()   ? ORIGIN_SOURCE
                                      : ORIGIN_INCLUDE;
    levels_.push_back(std::move(level));
}

void SourceReader::pop_level() {
    // An expansion's text stays where it is until expand() reuses the level, which keeps the
    // line then: a copy at every macro's end was 7% of a call's instructions.
    if (levels_.back()->is_expansion) {
        --expansions_;
        spare_.push_back(std::move(levels_.back()));
    } else {
        keep_current_text();
    }
    levels_.pop_back();
    top_ = levels_.empty() ? nullptr : levels_.back().get();
    top_is_file_ = top_ != nullptr && !top_->is_expansion;
    top_origin_ = top_ == nullptr || levels_.size() == 1 ? ORIGIN_SOURCE
                  : top_->is_expansion                   ? ORIGIN_EXPANSION
                                                         : ORIGIN_INCLUDE;
}

bool SourceReader::leave() {
    if (levels_.size() <= 1) return false;
    pop_level();
    return true;
}

void SourceReader::leave_expansion() {
    while (levels_.size() > 1) {
        const bool expansion = levels_.back()->is_expansion;
        pop_level();
        if (expansion) return;
    }
}

void SourceReader::include(const std::string& path) {
    const std::string& identity = identity_of(path);
    std::string chain;
    int files = 0;
    bool cycle = false;
    for (const auto& level : levels_) {
        if (level->is_expansion) continue;
        ++files;
        chain.append(level->path).append(" -> ");
        cycle = cycle || level->identity == identity;
    }
    chain.append(path);
    if (cycle) fatal_stop("Include cycle: " + chain);
    if (files > MAX_INCLUDE_DEPTH) {
        fatal_stop("Include nesting deeper than " + std::to_string(MAX_INCLUDE_DEPTH) + ": " +
                    chain);
    }
    auto level = open_file(path, identity, true);
    if (level == nullptr) {
        fatal_stop("Can't open include file", "cannot open include file " + in_quotes(path));
    }
    level->site_file = current_.file;
    level->site_line = current_.number;
    push_level(std::move(level));
}

Expansion& SourceReader::expand(std::string_view name) {
    if (expansions_ >= MAX_EXPANSION_DEPTH) {
        fatal_stop("Macro expansion nested deeper than " + std::to_string(MAX_EXPANSION_DEPTH),
                    "macro expansion nested deeper than " + std::to_string(MAX_EXPANSION_DEPTH) +
                        " (" + in_quotes(name) + " calls itself?)");
    }
    std::unique_ptr<Level> level;
    if (spare_.empty()) {
        level = std::make_unique<Level>();
        level->is_expansion = true;
    } else {
        level = std::move(spare_.back());
        spare_.pop_back();
        const std::string& text = level->expansion.text;
        const std::less<const char*> before;
        if (!before(current_.text.data(), text.data()) &&
            !before(text.data() + text.size(), current_.text.data())) {
            keep_current_text();
        }
    }
    level->site_file = current_.file;
    level->site_line = current_.number;
    level->expansion.name.assign(name);
    level->expansion.text.clear();
    level->expansion.lines.clear();
    level->next = 0;
    Expansion& expansion = level->expansion;
    push_level(std::move(level));
    ++expansions_;
    return expansion;
}

void SourceReader::fail_expansion_too_large() const {
    const auto outermost = std::find_if(levels_.begin(), levels_.end(),
                                        [](const auto& level) { return level->is_expansion; });
    const Level& level = **outermost;
    // A REPT expands at its ENDM; its body begins on the line after the REPT.
    const bool rept = level.expansion.name == "REPT";
    const long line = rept && !level.expansion.lines.empty()
                          ? level.expansion.lines.front().number - 1
                          : level.site_line;
    const std::string what =
        rept ? std::string("REPT") : "macro " + in_quotes(level.expansion.name);
    const std::string limit = expanded_lines_ > max_expanded_lines_
                                  ? std::to_string(max_expanded_lines_) + " lines"
                                  : std::to_string(MAX_EXPANDED_BYTES / (1024 * 1024)) + " MiB";
    fatal_stop("Expansion beyond " + limit + " in one pass: " + what + " at line # " +
                    std::to_string(line),
                "macro and REPT expansion beyond " + limit + " in one pass, in the " + what +
                    (rept ? " at line " : " called at line ") + std::to_string(line) +
                    " (an expansion that grows without end?)");
}

std::vector<SourceLevel> SourceReader::levels() const {
    std::vector<SourceLevel> result;
    for (std::size_t i = levels_.size(); i-- > 1;) {
        const Level& level = *levels_[i];
        result.push_back({level.is_expansion,
                          level.is_expansion ? level.expansion.name : std::string(level.path),
                          level.site_file, level.site_line});
    }
    return result;
}

// Moves the unread bytes to the front of the buffer and reads a block after them; the buffer
// grows only for a line longer than a block. False when nothing more was read.
bool SourceReader::fill(Level& level) {
    if (level.ended) return false;
    keep_current_text();
    const std::size_t unread = level.end - level.pos;
    if (unread > 0) std::memmove(level.buffer.data(), level.buffer.data() + level.pos, unread);
    if (level.buffer.size() < unread + level.block) level.buffer.resize(unread + level.block);
    const std::size_t count = read_block(level, unread);
    const void* ctrl_z = std::memchr(level.buffer.data() + unread, CTRL_Z, count);
    level.pos = 0;
    level.end =
        ctrl_z != nullptr
            ? static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - level.buffer.data())
            : unread + count;
    level.ended = ctrl_z != nullptr || count < level.block;
    level.block = READ_BLOCK;  // a file that was larger than its size said goes on in blocks
    // A UTF-8 byte-order mark, which some editors write at the start of a file, is no text of
    // it. Nothing read yet and no line taken: this is the file's first block.
    if (unread == 0 && level.lines_read == 0 && level.end >= 3 &&
        std::memcmp(level.buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
        level.pos = 3;
    }
    end_lines_at_lone_crs(level.buffer.data(), unread > 0 ? unread - 1 : 0, level.end, level.ended);
    return count > 0 && level.end > unread;
}

const Line* SourceReader::next_line_slowly() {
    if (top_ == nullptr) return nullptr;
    Level& level = *top_;
    if (!level.is_expansion) return next_file_line(level);
    if (level.next == level.expansion.lines.size()) return nullptr;
    const ExpandedLine& expanded = level.expansion.lines[level.next++];
    current_.text = std::string_view(level.expansion.text).substr(expanded.begin, expanded.length);
    current_.has_end = true;
    current_.file = expanded.file;
    current_.number = expanded.number;
    current_.origin = ORIGIN_EXPANSION;
    return &current_;
}

void SourceReader::fail_line_too_long(const Level& level) {
    current_ = Line{{}, false, level.path, level.lines_read + 1, top_origin_};
    fatal_stop("Line too long", "line longer than " + std::to_string(MAX_LINE_LENGTH) +
                                     " bytes (a file without line ends?)");
}

const Line* SourceReader::next_file_line(Level& level) {
    std::size_t searched = level.pos;  // no line end lies between pos and here
    for (;;) {
        const void* newline =
            std::memchr(level.buffer.data() + searched, '\n', level.end - searched);
        if (newline != nullptr) {
            take_line(level, static_cast<const char*>(newline));
            break;
        }
        const std::size_t scanned = level.end - level.pos;
        if (scanned > MAX_LINE_LENGTH) fail_line_too_long(level);
        if (!fill(level)) {
            if (level.pos == level.end) return nullptr;
            // A CR that the file ends with became a line end only now.
            if (level.buffer[level.end - 1] == '\n') {
                take_line(level, level.buffer.data() + level.end - 1);
                break;
            }
            if (level.end - level.pos > MAX_LINE_LENGTH) fail_line_too_long(level);
            current_.text =
                std::string_view(level.buffer.data() + level.pos, level.end - level.pos);
            current_.has_end = false;
            level.pos = level.end;
            break;
        }
        // The last byte read before may be a CR that the block read now made a line end.
        searched = scanned > 0 ? scanned - 1 : 0;
    }
    current_.file = level.path;
    current_.number = ++level.lines_read;
    current_.origin = top_origin_;
    return &current_;
}

std::optional<std::string> find_source_file(std::string_view name, std::string_view beside,
                                            const std::vector<std::string>& directories) {
    std::error_code ignored;
    const fs::path wanted(name);
    // Regular files only: a device or a pipe (/dev/zero, /dev/stdin) has no end to read to.
    auto usable = [&ignored](const fs::path& path) { return fs::is_regular_file(path, ignored); };
    if (wanted.is_absolute()) {
        if (usable(wanted)) return wanted.string();
        return std::nullopt;
    }
    const fs::path here = fs::path(beside).parent_path() / wanted;
    if (usable(here)) return here.string();
    for (const std::string& directory : directories) {
        const fs::path there = fs::path(directory) / wanted;
        if (usable(there)) return there.string();
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> read_binary_file(const std::string& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace z8asm
