// The run's errors and warnings.
#include "error_report.hpp"

#include <string>
#include <string_view>

#include "diagnostics.hpp"
#include "syntax.hpp"

namespace z8asm {

namespace {

// Unchanged for a line of the source itself; a line of an included file or an expansion also
// names its file.
void print_fatal_block(std::ostream& out, const Line& where, const char* message) {
    out << "\n ** Fatal Error ** at line # " << where.number;
    if (where.origin != ORIGIN_SOURCE) out << " in " << where.file;
    out << '\n';
    // Always with a line end, also for a last line that has none.
    if (where.has_end || !where.text.empty()) out << where.text << '\n';
    out << message << '\n';
    out << "Assembly Terminated\n";
}

void tell_error(std::ostream& err, const Line& where, const std::vector<SourceLevel>& levels,
                const FatalError& error) {
    std::string message = error.detail().empty() ? error.what() : error.detail();
    std::string_view at = error.at();
    const std::string_view stray = is_piece_of(where, at) ? stray_byte(at) : std::string_view();
    if (!stray.empty()) {
        message = stray_byte_message(stray);
        at = stray;
    }
    if (!error.site().file.empty()) {
        print_site_diagnostic(err, error.site(), "error", message);
    } else if (where.number == 0 || where.file.empty()) {
        print_program_error(err, message);
    } else {
        print_diagnostic(err, where, at, "error", message, levels);
    }
    if (!error.note().empty()) print_site_diagnostic(err, error.note_site(), "note", error.note());
}

}  // namespace

void ErrorReport::tell(const AssemblerContext& ctx, const SourceReader& source,
                       const FatalError& error) {
    tell(ctx, source.current(), source.levels(), error);
}

void ErrorReport::tell_at(const AssemblerContext& ctx, const Line& where,
                          const FatalError& error) {
    tell(ctx, where, {}, error);
}

void ErrorReport::tell(const AssemblerContext& ctx, const Line& where,
                       const std::vector<SourceLevel>& levels, const FatalError& error) {
    // A name is read only where it is a piece of the line (see is_piece_of).
    const std::string_view at = is_piece_of(where, error.at()) ? error.at() : std::string_view();
    if (!at.empty() && names_at_fault_.count(std::string(at)) != 0) return;
    if (count() == 0) {
        print_fatal_block(out_, where, error.what());
        // The block first where both streams meet, as on a terminal.
        out_.flush();
        muted_ = out_.rdbuf(nullptr);
    }
    const long most = ctx.options.max_errors;
    if (most == 0 || told_ < static_cast<std::size_t>(most)) {
        tell_error(err_, where, levels, error);
        ++told_;
    } else {
        ++untold_;
    }
    if (error.kind() == FatalError::ERROR_UNDEFINED && !at.empty()) names_at_fault_.emplace(at);
    left_undefined(ctx, where);
}

// After the run: how many errors --max-errors kept from standard error.
void ErrorReport::finish(const AssemblerContext& ctx) {
    if (untold_ == 0) return;
    err_ << "z8asm: note: " << untold_ << " more error" << (untold_ == 1 ? "" : "s")
         << " not shown (--max-errors " << ctx.options.max_errors << ")\n";
}

// The label of a failed line that it did not define.
void ErrorReport::left_undefined(const AssemblerContext& ctx, const Line& line) {
    if (line.number == 0) return;
    std::string_view label;
    try {
        label = ctx.syntax().read_statement(ctx, line.text).label;
    } catch (const FatalError&) {
        return;
    }
    if (label.empty() || ctx.syntax().is_local_name(label) || ctx.symbols.find(label) != nullptr) {
        return;
    }
    names_at_fault_.emplace(label);
}

// With --werror each is an error of the line, which is done all the same.
void tell_warnings(AssemblerContext& ctx, const SourceReader& source, const Line& line,
                   ErrorReport& errors, std::ostream& err) {
    for (const Warning& warning : ctx.warnings.take()) {
        if (ctx.options.warnings_fatal) {
            errors.tell(ctx, source,
                        FatalError("Warning treated as an error: " + warning.message,
                                   warning.message, warning.at));
            continue;
        }
        print_diagnostic(err, line, warning.at, "warning", warning.message, source.levels());
    }
}

}  // namespace z8asm
