// The run's errors and warnings: the first error's fatal block on standard output, each error
// and warning as a "FILE:LINE:COL:" line on standard error, --max-errors and --werror.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "context.hpp"
#include "fatal.hpp"
#include "source.hpp"

namespace z8asm {

// The errors of a run. The first one's block goes to standard output, as it always has, and
// standard output takes nothing after it; each error goes to standard error, up to
// --max-errors, except one that only follows from an error told before: an error at a name that
// a failed line would have defined, or a second one at a name that is defined nowhere.
class ErrorReport {
public:
    ErrorReport(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    ErrorReport(const ErrorReport&) = delete;
    ErrorReport& operator=(const ErrorReport&) = delete;
    ~ErrorReport() {
        if (muted_ != nullptr) out_.rdbuf(muted_);
    }

    std::size_t count() const { return told_ + untold_; }

    void tell(const AssemblerContext& ctx, const SourceReader& source, const FatalError& error);
    // An error about another line than the reader's (a copy of it), told without its levels.
    void tell_at(const AssemblerContext& ctx, const Line& where, const FatalError& error);

    // After the run: how many errors --max-errors kept from standard error.
    void finish(const AssemblerContext& ctx);

private:
    void tell(const AssemblerContext& ctx, const Line& where,
              const std::vector<SourceLevel>& levels, const FatalError& error);
    // The label of a failed line that it did not define.
    void left_undefined(const AssemblerContext& ctx, const Line& line);

    std::ostream& out_;
    std::ostream& err_;
    std::streambuf* muted_ = nullptr;  // standard output's, while it takes nothing
    std::size_t told_ = 0, untold_ = 0;
    std::unordered_set<std::string> names_at_fault_;
};

// With --werror each is an error of the line, which is done all the same.
void tell_warnings(AssemblerContext& ctx, const SourceReader& source, const Line& line,
                   ErrorReport& errors, std::ostream& err);

}  // namespace z8asm
