// Messages for editors and make: "FILE:LINE:COL: error: ..." and warnings on standard error,
// with notes for the include chain and the macro call.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fatal.hpp"
#include "source.hpp"

namespace z8asm {

struct Warning {
    std::string message;
    std::string_view at;  // the piece of the line's text it is about, for the column
};

// The warnings of the line being assembled, which the driver reports after it. Told in pass 2
// only, so that each is told once (pass 1 reads them for the replay and drops them); a warning
// is output, not state, so a module that reads the context without changing it may still add
// one.
class Warnings {
public:
    // Whether warnings are read now: pass 1, and pass 2 unless silenced (the driver sets it).
    bool active() const { return active_; }
    void set_active(bool active) { active_ = active; }
    void warn(std::string message, std::string_view at = {}) const {
        if (active_) pending_.push_back({std::move(message), at});
    }
    bool pending() const { return !pending_.empty(); }
    // Each pending warning's piece of text becomes where(piece): what a reader put in place of
    // the line's text is told at the line's text.
    template <typename Where>
    void point_at(const Where& where) const {
        for (Warning& warning : pending_) warning.at = where(warning.at);
    }
    std::vector<Warning> take() const { return std::move(pending_); }

private:
    bool active_ = false;
    mutable std::vector<Warning> pending_;
};

// Where a piece of a line stands: its file, its line and its first and last column, 1-based
// (an empty piece ends one column before it starts). The piece itself travels as a view into
// the line's text, a pointer and a length, and its columns are worked out only here, when a
// message is told. A piece that lies elsewhere (a DEF's text, a FUNCTION's body, a message about
// the whole line) stands for the line from its first non-blank column.
struct Span {
    std::string_view file;
    long line = 0;
    int first_column = 1;
    int last_column = 0;
};
Span span_of(const Line& line, std::string_view at);
// Its first column.
int column_of(const Line& line, std::string_view at);

// The first byte outside quotes that no field can start with (a control byte, NUL, one above
// 7Fh), with the second byte of a UTF-8 non-breaking space; empty when there is none. An error
// about a piece holding one names it: the byte, not the piece, is what the user must find.
std::string_view stray_byte(std::string_view text);
// Whether an error's piece lies in the line. One built apart from it (a local label's scoped
// name) may be gone by the time the error is told: only its place is compared, and it is never
// read.
bool is_piece_of(const Line& line, std::string_view at);
// "stray byte 0xC2 0xA0 (a non-breaking space?)" for what stray_byte found.
std::string stray_byte_message(std::string_view stray);

// "FILE:LINE:COL: KIND: MESSAGE" for the line, then the notes for the levels below it.
void print_diagnostic(std::ostream& err, const Line& line, std::string_view at,
                      std::string_view kind, std::string_view message,
                      const std::vector<SourceLevel>& levels);
// The same for a line named by its site (an IF whose ENDIF is missing).
void print_site_diagnostic(std::ostream& err, const SourceSite& site, std::string_view kind,
                           std::string_view message);
// An error with no line: the command line, a file that cannot be opened.
void print_program_error(std::ostream& err, std::string_view message);

}  // namespace z8asm
