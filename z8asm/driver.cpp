// The assembler's run: the two passes between the command line and the outputs.
#include "driver.hpp"

#include <filesystem>
#include <new>
#include <ostream>
#include <string>

#include "command_line.hpp"
#include "error_report.hpp"
#include "fatal.hpp"
#include "outputs.hpp"
#include "source.hpp"
#include "statements.hpp"
#include "structure.hpp"
#include "syntax.hpp"
#include "text.hpp"

namespace z8asm {

namespace {

// A line the syntax's statements left to the structure.
void take_structure_line(AssemblerContext& ctx, SourceReader& source, Structure& structure,
                         const Line& line) {
    const Statement statement = ctx.syntax().read_statement(ctx, line.text);
    if (!structure.take_line(ctx, source, line, statement)) {
        fail_unknown_opcode(ctx, statement.opcode);
    }
}

// False at the end of the source itself.
bool leave_level(SourceReader& source, const Structure& structure) {
    structure.level_ends(source);
    return source.leave();
}

// Whether the run goes on after an error in the line: not after one in the reading of the source,
// nor in a line of the structure's blocks (a condition, a macro or REPT body, INCLUDE), as the
// lines after it would be read as part of another block than the source means.
bool goes_on_after(const AssemblerContext& ctx, const FatalError& error, const Line* structure_line,
                   bool held) {
    if (error.kind() == FatalError::ERROR_STOPS_RUN) return false;
    if (structure_line == nullptr) return true;
    if (held) return false;
    try {
        return !Structure::opens_or_closes_block(
            ctx, ctx.syntax().read_statement(ctx, structure_line->text));
    } catch (const FatalError&) {
        return false;
    }
}

void run_pass(AssemblerContext& ctx, SourceReader& source, Structure& structure,
              ErrorReport& errors, std::ostream& err) {
    begin_pass(ctx);
    structure.start_pass();
    ctx.bytes_lost = false;
    // Pass 1 reads warnings too, for the replay, and drops them: each is told once, in pass 2.
    ctx.warnings.set_active(ctx.pass == 1 || !ctx.options.quiet);
    const Syntax& syntax = ctx.syntax();
    // From a condition pass 1 could not read on, standard output takes nothing more of the
    // pass: pass 2 stops at the condition, and the lines after it print nothing before it.
    struct Muted {
        std::ostream& out;
        std::streambuf* kept = nullptr;
        bool on = false;
        void mute() {
            kept = out.rdbuf(nullptr);
            on = true;
        }
        ~Muted() {
            if (on) out.rdbuf(kept);
        }
    } muted{ctx.out};
    for (;;) {
        // The statements take the lines they know; the rest, and every line a false IF skips
        // or a body records, go to the structure.
        StatementsStop stop;
        const bool held = structure.holds_lines();
        const Line* structure_line = nullptr;
        bool ends_level = false;
        // An error ends its line: told, the pass goes on with the next one.
        try {
            if (held) {
                stop = {source.next_line(), LINE_OTHER};
            } else {
                stop = syntax.assemble_lines(ctx, source);
            }
            // END ends the file it stands in.
            ends_level = stop.line == nullptr || stop.result == LINE_END;
            if (!ends_level && stop.result == LINE_OTHER) {
                structure_line = stop.line;
                take_structure_line(ctx, source, structure, *stop.line);
                if (ctx.pass == 1 && !muted.on && structure.read_an_unknown_condition()) {
                    muted.mute();
                }
            }
            if (!ends_level && ctx.warnings.pending()) {
                if (ctx.pass == 2) {
                    tell_warnings(ctx, source, *stop.line, errors, err);
                } else {
                    ctx.warnings.take();
                }
            }
        } catch (const FatalError& error) {
            if (!goes_on_after(ctx, error, structure_line, held)) throw;
            // After a condition pass 1 could not read, taken as false, a later error may only
            // follow from the branch taken: pass 2, which stops at the condition, tells it.
            if (ctx.pass == 1 && structure.read_an_unknown_condition()) continue;
            errors.tell(ctx, source, error);
            ctx.warnings.take();
            if (ctx.pass == 2) ctx.bytes_lost = true;
            continue;
        }
        if (ends_level) {
            if (!leave_level(source, structure)) break;
            continue;
        }
        if (ctx.object.write_failed()) fatal_error("Error writing output file");
    }
    source.close();
}

void assemble(AssemblerContext& ctx, SourceReader& source, const std::vector<std::string>& args,
              const std::vector<std::string>& long_options, const RunHooks& hooks,
              ErrorReport& errors, std::ostream& err) {
    ctx.out << "\n\tz8 Cross Assembler Ver. " << VERSION << "\n";
    for (const std::string& option : long_options) parse_long_option(ctx.options, option);
    ctx.syntax_state = ctx.syntax().make_state();
    choose_paths(ctx.options, args[0]);
    const std::string default_output = ctx.options.output_path;
    if (!source.open(ctx.options.input_path)) {
        fatal_error("Can't open input file",
                    "cannot open the source " + in_quotes(ctx.options.input_path));
    }
    ctx.options.output_path.clear();
    parse_options(ctx.options, args);
    if (ctx.options.output_path.empty()) {
        ctx.options.output_path =
            ctx.options.format == FORMAT_BINARY
                ? std::filesystem::path(default_output).replace_extension(".bin").string()
                : default_output;
    } else if (ctx.options.format == FORMAT_BINARY) {
        // -o build/uart.hex -b: the records' name, as a make variable gives it, takes the image's
        // extension; any other name is the image's as it stands (-o rom.img).
        std::filesystem::path named(ctx.options.output_path);
        if (compare_ignoring_case(named.extension().string(), ".hex") == 0) {
            ctx.options.output_path = named.replace_extension(".bin").string();
        }
    }
    check_outputs(ctx.options, {});
    Structure structure;
    define_constants(ctx, err);

    ctx.pass = 1;
    source.start_pass();
    ctx.out << "Pass 1:\n";
    // The errors only pass 2 finds (a name defined nowhere, a value out of range that a later
    // label gives) would be told again for the lines that failed: the next run tells them, and
    // a condition pass 1 could not read is told here, at its line. Errors after such a
    // condition were passed over (see run_pass), and pass 2 tells those before it.
    try {
        run_pass(ctx, source, structure, errors, err);
    } catch (const FatalError&) {
        if (!structure.read_an_unknown_condition()) throw;
    }
    if (errors.count() != 0) {
        if (structure.read_an_unknown_condition()) {
            try {
                structure.fail_unknown_condition(ctx);
            } catch (const FatalError& error) {
                errors.tell_at(ctx, structure.unknown_condition_line(), error);
            }
        }
        return;
    }
    check_outputs(ctx.options, structure.dependencies());

    ctx.pass = 2;
    source.start_pass();
    ctx.out << "Pass 2:\n";
    if (hooks.between_passes) hooks.between_passes(ctx);
    if (!source.open(ctx.options.input_path)) fatal_error("Can't re-open input file");
    ctx.object.set_fill(ctx.options.fill);
    ctx.object.create(ctx.options.output_path, ctx.options.format);
    run_pass(ctx, source, structure, errors, err);
    if (errors.count() != 0) return;

    // Every file is written whole, and standard output too, before any takes its place: a
    // failure anywhere leaves all of them as they were. The object file goes last, as make
    // judges by it.
    ctx.object.finish();
    ctx.object.close();
    const std::vector<std::string> texts = side_file_texts(ctx, structure);
    const std::vector<OutputName> outputs = output_names(ctx.options);
    std::vector<OutputFile> side_files(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        write_side_file(side_files[i], outputs[i + 1], texts[i]);
    }
    ctx.out << "\n\tAssembly Complete..\n";
    ctx.out << '\t' << ctx.object.bytes_generated() << " Bytes Generated.\n";
    if (ctx.options.symbol_dump) dump_symbols(ctx.symbols, ctx.out);
    if (!ctx.out.flush()) {
        fatal_error("Error writing output file", "cannot write the standard output");
    }
    for (OutputFile& file : side_files) file.commit();
    ctx.object.commit();
}

}  // namespace

int run_assembler(const std::vector<std::string>& args, std::ostream& out) {
    return run_assembler(args, out, RunHooks{});
}

int run_assembler(const std::vector<std::string>& args, std::ostream& out, const RunHooks& hooks) {
    std::ostream discarded(nullptr);
    return run_assembler(args, out, discarded, hooks);
}

int run_assembler(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                  const RunHooks& hooks) {
    std::vector<std::string> args, long_options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // The one long option whose value may also be the next argument, as gcc's.
        if (argument == "--max-errors" && i + 1 < arguments.size()) {
            long_options.push_back(argument + "=" + arguments[++i]);
            continue;
        }
        (is_long_option(argument) ? long_options : args).push_back(argument);
    }
    if (args.empty()) {
        err << USAGE;
        return 2;
    }
    if (args[0] == "-h" || args[0] == "--help") {
        out << USAGE;
        return 0;
    }
    if (args[0] == "--version") {
        out << "z8asm " << VERSION << '\n';
        return 0;
    }
    AssemblerContext ctx(out);
    ctx.symbols.before_allocation = hooks.before_table_allocation;
    ctx.defines.before_allocation = hooks.before_table_allocation;
    ctx.replay.enable(hooks.replay);
    SourceReader source;
    ctx.symbols.read_sites_from(&source.current());
    if (hooks.max_expanded_lines != 0) source.limit_expanded_lines(hooks.max_expanded_lines);
    ErrorReport errors(out, err);
    bool usage_error = false;
    try {
        assemble(ctx, source, args, long_options, hooks, errors, err);
    } catch (const UsageError& error) {
        errors.tell(ctx, source, error);
        usage_error = true;
    } catch (const FatalError& error) {
        errors.tell(ctx, source, error);
    } catch (const std::bad_alloc&) {
        errors.tell(ctx, source, FatalError("Out of memory", "out of memory"));
    }
    errors.finish(ctx);
    source.close();
    ctx.object.discard();
    out.flush();
    if (usage_error) err << USAGE;
    err.flush();
    if (usage_error) return 2;
    return errors.count() == 0 ? 0 : 1;
}

}  // namespace z8asm
