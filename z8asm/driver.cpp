// The assembler's run: the command line, the two passes and the fatal-error block.
#include "driver.hpp"

#include <filesystem>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <unordered_set>

#include "diagnostics.hpp"
#include "fatal.hpp"
#include "isa/model.hpp"
#include "objwriter.hpp"
#include "source.hpp"
#include "statements.hpp"
#include "structure.hpp"
#include "syntax.hpp"
#include "text.hpp"

namespace z8asm {

namespace {

// The banner and --version name the same version.
constexpr char VERSION[] = "1.2";

constexpr char USAGE[] =
    "Usage: z8asm name [-m | -i | -z | -b] [-l] [-s] [-y] [-M] [-MF FILE] [-MT TARGET]...\n"
    "                  [-MP] [-o FILE] [-D NAME[=VALUE]]... [-I DIR]... [-w | --werror]\n"
    "                  [--max-errors N] [--fill=XX] [--syntax=native|zilog]\n"
    "                  [--cpu=z8|z86c|ez8]\n"
    "       z8asm -h | --help | --version\n"
    "Assembles name.asm (or name itself, prog.s, when only it exists) into the object\n"
    "file name.hex (name.bin with -b).\n"
    "  -m  write Motorola S-records (the default)\n"
    "  -i  write Intel hex records\n"
    "  -z  write the percent format\n"
    "  -b  write a raw binary image, gaps filled with FF (--fill=XX: with XX)\n"
    "  -l  print a listing of pass 2\n"
    "  -s  print the symbol table\n"
    "  -y  also write name.sym: a VALUE NAME line per label (not EQU/SET/-D), by address\n"
    "  -M  also write name.d: a make dependency line naming the included files\n"
    "  -MF  FILE: the dependency file, instead of name.d; implies -M\n"
    "  -MT  TARGET: the rule's target, as written (several: one rule); implies -M\n"
    "  -MP  an empty rule for each included file in the dependency file; implies -M\n"
    "  -o  FILE: the object file; name.sym and name.d go beside it, under its name\n"
    "  -D  NAME[=VALUE]: defines NAME as VALUE (1 without one) before the first line\n"
    "  -I  DIR: searched for INCLUDE and INCBIN files after the including file's folder\n"
    "  -w  no warnings\n"
    "  --werror  warnings are fatal errors\n"
    "  --max-errors N  tell at most N errors (20; 0: all of them)\n"
    "  --syntax=zilog  read the Zilog-convention syntax (%FF, 0FFH, LD 20H,R3, ...)\n"
    "  --cpu=z86c      a CMOS part: also HALT, STOP, WDT and WDH\n"
    "  --cpu=ez8       a Z8 Encore! part: the eZ8's instruction set\n";

// A command-line error: the fatal block as always, and the reason on standard error.
[[noreturn]] void fail_option(const std::string& reason) {
    fatal_error("Invalid assembler option", reason);
}

// An argument the command line has no place for: a second name, an option letter with more
// after it, an unknown option. Told as fail_option's are, then the usage, with status 2: a run
// that passed over it would assemble what was not asked for.
class UsageError : public FatalError {
public:
    explicit UsageError(const std::string& reason)
        : FatalError("Invalid assembler option", reason) {}
};

[[noreturn]] void fail_usage(const std::string& reason) {
    throw UsageError(reason);
}

// Long options, --name=value, stand anywhere after the program name; one row each.
void set_syntax(Options& options, std::string_view value) {
    if (value == "native") {
        options.syntax = &NATIVE_SYNTAX;
    } else if (value == "zilog") {
        options.syntax = &ZILOG_SYNTAX;
    } else {
        fatal_error("Unknown syntax '" + std::string(value) + "'");
    }
}

void set_fill(Options& options, std::string_view value) {
    if (value.size() != 2 || digit_value(value[0], 16) < 0 || digit_value(value[1], 16) < 0) {
        fail_option("--fill needs two hex digits, as in --fill=00");
    }
    options.fill =
        static_cast<std::uint8_t>(digit_value(value[0], 16) * 16 + digit_value(value[1], 16));
}

void set_werror(Options& options, std::string_view value) {
    if (!value.empty()) fail_option("--werror takes no value");
    options.warnings_fatal = true;
}

void set_max_errors(Options& options, std::string_view value) {
    long count = 0;
    for (const char c : value) {
        if (c < '0' || c > '9' || count > 100000000) count = -1;
        if (count < 0) break;
        count = count * 10 + (c - '0');
    }
    if (value.empty() || count < 0) fail_option("--max-errors needs a count, as in --max-errors 5");
    options.max_errors = count;
}

void set_cpu(Options& options, std::string_view value) {
    options.cpu = isa::find_cpu(value);
    if (options.cpu == nullptr) fatal_error("Unknown CPU '" + std::string(value) + "'");
}

// clang-format off
constexpr struct {
    std::string_view name;
    void (*apply)(Options&, std::string_view value);
} LONG_OPTIONS[] = {
    // name         apply
    {"syntax",      set_syntax},
    {"cpu",         set_cpu},
    {"fill",        set_fill},
    {"werror",      set_werror},
    {"max-errors",  set_max_errors},
};
// clang-format on

bool is_long_option(const std::string& argument) {
    return argument.size() > 2 && argument.compare(0, 2, "--") == 0 && argument != "--help" &&
           argument != "--version";
}

void parse_long_option(Options& options, std::string_view argument) {
    argument.remove_prefix(2);
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1);
    for (const auto& option : LONG_OPTIONS) {
        if (option.name == name) {
            option.apply(options, value);
            return;
        }
    }
    fail_usage("unknown option " + in_quotes("--" + std::string(argument)));
}

// NAME.asm; or, when that does not exist, NAME itself if it has an extension, its object file
// beside it with the extension replaced (prog.s -> prog.hex), as tab completion names a file.
void choose_paths(Options& options, const std::string& name) {
    namespace fs = std::filesystem;
    options.input_path = name + ".asm";
    options.output_path = name + ".hex";
    std::error_code ignored;
    const fs::path path(name);
    if (fs::exists(options.input_path, ignored) || !path.has_extension() ||
        compare_ignoring_case(path.extension().string(), ".hex") == 0 ||
        !fs::exists(path, ignored) || fs::is_directory(path, ignored)) {
        return;
    }
    options.input_path = name;
    options.output_path = fs::path(path).replace_extension(".hex").string();
}

// The value of -o, -D or -I (-MF, -MT: length 3): the rest of the argument, or the next one.
std::string option_value(const std::vector<std::string>& args, std::size_t& i,
                         std::size_t length = 2) {
    const std::string& argument = args[i];
    if (argument.size() > length) return argument.substr(length);
    if (i + 1 >= args.size()) fail_option("option " + argument + " needs a value");
    return args[++i];
}

// -M, and -MF FILE, -MT TARGET and -MP as compilers take them; each of these asks for the
// dependency file too, as a make user who names its file or target means.
void set_depend_option(Options& options, const std::vector<std::string>& args, std::size_t& i) {
    options.depend_file = true;
    const char kind = args[i].size() > 2 ? args[i][2] : '\0';
    if (kind == 'F') {
        options.depend_path = option_value(args, i, 3);
    } else if (kind == 'T') {
        options.depend_targets.push_back(option_value(args, i, 3));
    } else if (kind == 'P') {
        options.depend_phony = true;
    }
}

// A letter without a value stands alone (-l, not -lo); -o, -D, -I, -MF and -MT take theirs in
// the same argument or the next.
void parse_options(Options& options, const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& argument = args[i];
        if (argument.empty() || argument[0] != '-') {
            fail_usage("unexpected argument " + in_quotes(argument) + ": one source name only");
        }
        const char letter = argument.size() > 1 ? argument[1] : '\0';
        const bool takes_value = letter == 'o' || letter == 'D' || letter == 'I' ||
                                 argument.compare(0, 3, "-MF") == 0 ||
                                 argument.compare(0, 3, "-MT") == 0;
        if (argument.size() > 2 && !takes_value && argument != "-MP") {
            fail_usage("unknown option " + in_quotes(argument));
        }
        switch (letter) {
            case 'm':
                options.format = FORMAT_MOTOROLA;
                break;
            case 'i':
                options.format = FORMAT_INTEL;
                break;
            case 'z':
                options.format = FORMAT_PERCENT;
                break;
            case 'b':
                options.format = FORMAT_BINARY;
                break;
            case 'l':
                options.listing = true;
                break;
            case 's':
                options.symbol_dump = true;
                break;
            case 'y':
                options.symbol_file = true;
                break;
            case 'M':
                set_depend_option(options, args, i);
                break;
            case 'w':
                options.quiet = true;
                break;
            case 'o':
                options.output_path = option_value(args, i);
                break;
            case 'D':
                options.defines.push_back(option_value(args, i));
                break;
            case 'I':
                options.include_dirs.push_back(option_value(args, i));
                break;
            default:
                fail_usage("unknown option " + in_quotes(argument));
        }
    }
}

// -D NAME or NAME=VALUE: a constant in the symbol table before the first line. VALUE is read
// as the syntax reads an operand, with the warnings a source line's gets, told at once; its
// whole value, as an IF reads it: wider than a word in the Zilog syntax, as its EQU keeps one.
void define_constants(AssemblerContext& ctx, std::ostream& err) {
    ctx.warnings.set_active(!ctx.options.quiet);
    for (const std::string& definition : ctx.options.defines) {
        const std::size_t equals = definition.find('=');
        const std::string name = definition.substr(0, equals);
        if (name.empty()) fail_option("-D needs a name: -D NAME or -D NAME=VALUE");
        std::int64_t value = 1;
        if (equals != std::string::npos) {
            const std::string text = definition.substr(equals + 1);
            StructureValue parsed{0, true, {}};
            try {
                if (!text.empty()) parsed = ctx.syntax().structure_value(ctx, text);
            } catch (const FatalError& error) {
                // The value's text is no line's: the error names the option.
                const std::string& why = error.detail().empty() ? error.what() : error.detail();
                throw FatalError(error.what(), "-D " + definition + ": " + why);
            }
            if (parsed.undefined_label) {
                fail_option("-D " + name + ": the value " + in_quotes(text) + " is no number");
            }
            for (const Warning& warning : ctx.warnings.take()) {
                const std::string message = "-D " + definition + ": " + warning.message;
                if (ctx.options.warnings_fatal) {
                    throw FatalError("Warning treated as an error: " + message, message);
                }
                err << "z8asm: warning: " << message << '\n';
            }
            value = parsed.value;
        }
        ctx.symbols.define(name, static_cast<std::uint16_t>(value & 0xFFFF), true);
        ctx.symbols.set_whole_value(name, value);
    }
    ctx.warnings.set_active(false);
}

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

void tell_error(std::ostream& err, const SourceReader& source, const FatalError& error) {
    std::string message = error.detail().empty() ? error.what() : error.detail();
    const Line& where = source.current();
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
        print_diagnostic(err, where, at, "error", message, source.levels());
    }
    if (!error.note().empty()) print_site_diagnostic(err, error.note_site(), "note", error.note());
}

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

    void tell(const AssemblerContext& ctx, const SourceReader& source, const FatalError& error) {
        // A name is read only where it is a piece of the line (see is_piece_of).
        const std::string_view at =
            is_piece_of(source.current(), error.at()) ? error.at() : std::string_view();
        if (!at.empty() && names_at_fault_.count(std::string(at)) != 0) return;
        if (count() == 0) {
            print_fatal_block(out_, source.current(), error.what());
            // The block first where both streams meet, as on a terminal.
            out_.flush();
            muted_ = out_.rdbuf(nullptr);
        }
        const long most = ctx.options.max_errors;
        if (most == 0 || told_ < static_cast<std::size_t>(most)) {
            tell_error(err_, source, error);
            ++told_;
        } else {
            ++untold_;
        }
        if (error.kind() == FatalError::ERROR_UNDEFINED && !at.empty()) names_at_fault_.emplace(at);
        left_undefined(ctx, source.current());
    }

    // After the run: how many errors --max-errors kept from standard error.
    void finish(const AssemblerContext& ctx) {
        if (untold_ == 0) return;
        err_ << "z8asm: note: " << untold_ << " more error" << (untold_ == 1 ? "" : "s")
             << " not shown (--max-errors " << ctx.options.max_errors << ")\n";
    }

private:
    // The label of a failed line that it did not define.
    void left_undefined(const AssemblerContext& ctx, const Line& line) {
        if (line.number == 0) return;
        std::string_view label;
        try {
            label = ctx.syntax().read_statement(ctx, line.text).label;
        } catch (const FatalError&) {
            return;
        }
        if (label.empty() || ctx.syntax().is_local_name(label) ||
            ctx.symbols.find(label) != nullptr) {
            return;
        }
        names_at_fault_.emplace(label);
    }

    std::ostream& out_;
    std::ostream& err_;
    std::streambuf* muted_ = nullptr;  // standard output's, while it takes nothing
    std::size_t told_ = 0, untold_ = 0;
    std::unordered_set<std::string> names_at_fault_;
};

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
            }
            if (!ends_level && ctx.warnings.pending()) {
                if (ctx.pass == 2) {
                    tell_warnings(ctx, source, *stop.line, errors, err);
                } else {
                    ctx.warnings.take();
                }
            }
        } catch (const FatalError& error) {
            // After a condition pass 1 could not read, taken as false, a later error may only
            // follow from the branch taken: the condition's error is told in its place.
            if (ctx.pass == 1 && structure.read_an_unknown_condition()) throw;
            if (!goes_on_after(ctx, error, structure_line, held)) throw;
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

// Blanks in a make rule's names are escaped.
std::string make_name(const std::string& path) {
    std::string name;
    for (char c : path) {
        if (c == ' ' || c == '#') name.push_back('\\');
        if (c == '$') name.push_back('$');
        name.push_back(c);
    }
    return name;
}

// A side file (".sym", ".d") goes beside the object file under its stem, so that -o build/uart.hex
// gives build/uart.sym and two builds into two folders keep their own. Where that is the file
// beside the source anyway (no -o, or -o ./prog.hex), the name is spelled from the source's path
// without its extension, as always.
std::string side_file_path(const Options& options, const char* extension) {
    namespace fs = std::filesystem;
    const std::string beside_source =
        fs::path(options.input_path).replace_extension().string() + extension;
    const std::string beside_object =
        fs::path(options.output_path).replace_extension().string() + extension;
    return same_file(beside_object, beside_source) ? beside_source : beside_object;
}

// Every file the run writes, with its name for the messages.
struct OutputName {
    std::string path;
    const char* what;
};

std::vector<OutputName> output_names(const Options& options) {
    std::vector<OutputName> names{{options.output_path, "the object file"}};
    if (options.symbol_file) names.push_back({side_file_path(options, ".sym"), "the symbol file"});
    if (options.depend_file) {
        names.push_back(
            {options.depend_path.empty() ? side_file_path(options, ".d") : options.depend_path,
             "the dependency file"});
    }
    return names;
}

// No output may replace what the run reads or another output: checked before pass 1, and
// again after it with every file INCLUDE and INCBIN read, before the first file is made.
void check_outputs(const Options& options, const std::vector<std::string>& read) {
    const std::vector<OutputName> outputs = output_names(options);
    const std::string& source = options.input_path;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        auto refuse = [&](const std::string& what) {
            fatal_error(
                "Output file is an input or another output",
                std::string(outputs[i].what) + " " + in_quotes(outputs[i].path) + " is " + what);
        };
        if (same_file(outputs[i].path, source)) refuse("the source");
        for (const std::string& path : read) {
            if (same_file(outputs[i].path, path)) refuse("the included file " + in_quotes(path));
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (same_file(outputs[i].path, outputs[j].path)) refuse(outputs[j].what);
        }
    }
}

// Written whole and closed, not yet in place.
void write_side_file(OutputFile& file, const OutputName& name, const std::string& text) {
    file.create(name.path, name.what) << text;
    file.close();
}

// The object file's rule, or -MT's targets' as written (a make variable in them stays one);
// with -MP an empty rule for each included file, so that a header renamed or removed leaves
// make nothing it cannot build.
std::string dependency_rules(const Options& options, const Structure& structure) {
    std::string rule;
    for (const std::string& target : options.depend_targets) {
        rule += (rule.empty() ? "" : " ") + target;
    }
    if (options.depend_targets.empty()) rule = make_name(options.output_path);
    rule += ": " + make_name(options.input_path);
    for (const std::string& path : structure.dependencies()) rule += " " + make_name(path);
    rule += "\n";
    if (options.depend_phony) {
        for (const std::string& path : structure.dependencies()) rule += make_name(path) + ":\n";
    }
    return rule;
}

// The symbol and dependency files, in the order of output_names.
std::vector<std::string> side_file_texts(const AssemblerContext& ctx, const Structure& structure) {
    std::vector<std::string> texts;
    if (ctx.options.symbol_file) {
        std::ostringstream lines;
        write_symbol_lines(ctx.symbols, lines);
        texts.push_back(lines.str());
    }
    if (ctx.options.depend_file) texts.push_back(dependency_rules(ctx.options, structure));
    return texts;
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
    // label gives) would be told again for the lines that failed: the next run tells them. So
    // would an IF that read a name not defined above it, which a failed pass 1 tells itself.
    const auto tell_unknown_condition = [&] {
        try {
            structure.fail_first();
        } catch (const FatalError& error) {
            errors.tell(ctx, source, error);
        }
    };
    try {
        run_pass(ctx, source, structure, errors, err);
    } catch (const FatalError&) {
        if (!structure.read_an_unknown_condition()) throw;
        tell_unknown_condition();
        return;
    }
    if (errors.count() != 0) {
        if (structure.read_an_unknown_condition()) tell_unknown_condition();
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
