// The single exception of the assembler: an error ends the line it is in (or the run), and only
// the driver catches it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace z8asm {

// Where a fatal error or warning points when it is not the line being assembled: an IF still
// open at the end of its file names the IF's line.
struct SourceSite {
    std::string file;
    long line = 0;
    int column = 1;
};

class FatalError : public std::runtime_error {
public:
    // message is what the fatal block on standard output prints; detail, when given, is the
    // message of the error line on standard error, naming the name or value at fault. at is the
    // piece of the line's text it is about, for the column.
    explicit FatalError(const std::string& message, std::string detail = {},
                        std::string_view at = {}, SourceSite site = {})
        : std::runtime_error(message),
          detail_(std::move(detail)),
          at_(at),
          site_(std::move(site)) {}

    const std::string& detail() const { return detail_; }
    std::string_view at() const { return at_; }
    const SourceSite& site() const { return site_; }

    // What the driver does after telling it. ERROR_LINE: goes on with the next line.
    // ERROR_UNDEFINED: the same, and tells no later error at the same name (at). ERROR_STOPS_RUN:
    // the source cannot be read on as it was meant, and the run ends here.
    enum Kind : unsigned char { ERROR_LINE, ERROR_UNDEFINED, ERROR_STOPS_RUN };
    Kind kind() const { return kind_; }
    FatalError& of_kind(Kind kind) {
        kind_ = kind;
        return *this;
    }
    // A note line under the error at another place: a label's first definition.
    FatalError& with_note(SourceSite site, std::string note) {
        note_site_ = std::move(site);
        note_ = std::move(note);
        return *this;
    }
    const std::string& note() const { return note_; }
    const SourceSite& note_site() const { return note_site_; }

private:
    std::string detail_;
    std::string_view at_;
    SourceSite site_;
    Kind kind_ = ERROR_LINE;
    SourceSite note_site_;
    std::string note_;
};

[[noreturn]] inline void fatal_error(const std::string& message) {
    throw FatalError(message);
}

[[noreturn]] inline void fatal_error(const std::string& message, std::string detail,
                                     std::string_view at = {}) {
    throw FatalError(message, std::move(detail), at);
}

// An error after which no line can be read as the source means it: the run stops at it.
[[noreturn]] inline void fatal_stop(const std::string& message, std::string detail = {}) {
    throw FatalError(message, std::move(detail)).of_kind(FatalError::ERROR_STOPS_RUN);
}

[[noreturn]] inline void fatal_syntax_error() {
    fatal_error("Syntax Error .. Unable to evaluate..");
}

// A name or text quoted for a message: 'FOO'.
inline std::string in_quotes(std::string_view text) {
    std::string q;
    q.reserve(text.size() + 2);
    q.push_back('\'');
    q.append(text);
    q.push_back('\'');
    return q;
}

}  // namespace z8asm
