// The command line.
#include "command_line.hpp"

#include <filesystem>
#include <string>

#include "isa/model.hpp"
#include "structure.hpp"
#include "syntax.hpp"
#include "text.hpp"

namespace z8asm {

const char VERSION[] = "1.2";

const char USAGE[] =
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

namespace {

// A command-line error: the fatal block as always, and the reason on standard error.
[[noreturn]] void fail_option(const std::string& reason) {
    fatal_error("Invalid assembler option", reason);
}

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

}  // namespace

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

}  // namespace z8asm
