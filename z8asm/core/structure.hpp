// The structure of a source: INCLUDE and INCBIN, conditional assembly, macros and REPT.
// Written against a statement's fields, so that every syntax's reader can hand its lines here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context.hpp"
#include "source.hpp"

namespace z8asm {

enum StructureOp : int {
    STRUCTURE_NONE = 0,
    STRUCTURE_INCLUDE,
    STRUCTURE_INCBIN,
    STRUCTURE_IF,
    STRUCTURE_IFDEF,
    STRUCTURE_IFNDEF,
    STRUCTURE_ELSEIF,
    STRUCTURE_ELSE,
    STRUCTURE_ENDIF,
    STRUCTURE_MACRO,
    STRUCTURE_ENDM,
    STRUCTURE_LOCAL,
    STRUCTURE_EXITM,
    STRUCTURE_REPT,
};

// The directive the name is (ignoring case), or STRUCTURE_NONE.
StructureOp find_structure_op(std::string_view name);

// The run state of the structure directives in one pass.
class Structure {
public:
    void start_pass();
    // While a false IF skips lines or a macro or REPT body is being recorded, every line comes
    // here, not to the statements.
    bool holds_lines() const { return recording_.has_value() || skipping_; }
    // A line the statements did not assemble, or any line while holds_lines(). False when it
    // is no directive of the structure, nor a macro call.
    bool take_line(AssemblerContext& ctx, SourceReader& source, const Line& line,
                   const Statement& statement);
    // A line that opens or closes a block (a condition, a macro or REPT body, an included
    // file): one that fails leaves the lines after it read as part of another block than the
    // source means, so the driver ends the run at its error.
    static bool opens_or_closes_block(const AssemblerContext& ctx, const Statement& statement);
    // The innermost level of the source is at its end: an IF or a body still open in it is an
    // error.
    void level_ends(const SourceReader& source) const;
    // A condition pass 1 could not read (taken as false, to be told in pass 2), which a pass 1
    // that failed before it must tell itself: fail_unknown_condition throws its error, as pass 2
    // would, about a piece of unknown_condition_line, a copy of the condition's line.
    bool read_an_unknown_condition() const {
        return unknown_decision_ != static_cast<std::size_t>(-1);
    }
    [[noreturn]] void fail_unknown_condition(const AssemblerContext& ctx) const;
    const Line& unknown_condition_line() const { return unknown_line_; }
    // Every file INCLUDE and INCBIN read, in order, once each (pass 1).
    const std::vector<std::string>& dependencies() const { return dependencies_; }

private:
    struct Condition {
        bool active;   // its lines are assembled
        bool decided;  // a branch was taken, or the whole IF lies in skipped lines
        bool else_seen;
        std::size_t depth;  // the source level it was opened in
        SourceSite site;
    };
    // A line of a body as it was written.
    struct BodyLine {
        std::string text;
        std::string_view file;
        long number;
    };
    // Where an expansion inserts an argument (its parameter's number) or, after a LOCAL name,
    // the expansion's own suffix (-1).
    struct Insertion {
        std::size_t at;
        int parameter;
    };
    // A body line ready to expand: the text without the parameters' names, and the insertions.
    struct MacroLine {
        std::string text;
        std::vector<Insertion> insertions;
        std::string_view file;
        long number;
    };
    struct Macro {
        std::vector<MacroLine> body;
        std::size_t parameters = 0;
        bool locals = false;  // a LOCAL name stands in the body
    };
    struct Recording {
        bool rept;
        std::string name;
        std::vector<std::string> parameters;
        long count;
        std::vector<BodyLine> body;
        int nesting;
        std::size_t depth;
        SourceSite site;
    };

    void take_skipped_line(AssemblerContext& ctx, const SourceReader& source, const Line& line,
                           const Statement& statement);
    void take_recorded_line(AssemblerContext& ctx, SourceReader& source, const Line& line,
                            const Statement& statement);
    bool condition(AssemblerContext& ctx, const Line& line, StructureOp op,
                   std::string_view operands, std::string_view opcode);
    [[noreturn]] void fail_unknown_condition(const AssemblerContext& ctx, std::string_view operands,
                                             std::string_view opcode) const;
    Condition& innermost(const SourceReader& source, StructureOp op, std::string_view opcode);
    void update_skipping();
    [[noreturn]] static void fail_after_else(const Condition& condition, std::string_view opcode);
    void define_macro(AssemblerContext& ctx, const SourceReader& source, const Line& line,
                      std::string_view name, std::string_view parameters);
    void call_macro(SourceReader& source, std::string_view name, const Macro& macro,
                    std::string_view arguments);
    const Macro* find_macro(std::string_view name) const;
    static Macro compile_macro(const AssemblerContext& ctx,
                               const std::vector<std::string>& parameters,
                               const std::vector<BodyLine>& body);
    std::string find_file(const AssemblerContext& ctx, SourceReader& source, const Line& line,
                          std::string_view operands, std::string_view opcode);
    void add_dependency(const AssemblerContext& ctx, const std::string& path);

    std::vector<Condition> conditions_;
    bool skipping_ = false;
    // Pass 1 decides every condition and pass 2 takes its decisions in the same order: IFDEF
    // of a label defined further down must not change its mind between the passes.
    std::vector<bool> decisions_;
    std::size_t next_decision_ = 0;
    // The first condition that read a name pass 1 did not know: taken as false there, and told
    // in pass 2, when the whole source has shown whether the name is defined further down (a
    // forward reference) or nowhere.
    std::size_t unknown_decision_ = static_cast<std::size_t>(-1);
    std::string unknown_name_;
    std::string unknown_opcode_;
    std::string unknown_text_;  // the condition's line, which unknown_line_ views
    Line unknown_line_;
    std::size_t unknown_operands_at_ = 0, unknown_operands_size_ = 0;
    NameIndex macro_names_;
    std::vector<Macro> macros_;  // by the index of their names
    std::optional<Recording> recording_;
    long expansions_ = 0;                      // numbers each expansion's LOCAL labels
    std::vector<std::string_view> arguments_;  // of the call being expanded
    std::vector<std::string> dependencies_;
};

}  // namespace z8asm
