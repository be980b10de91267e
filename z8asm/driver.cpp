// The assembler's run: the command line, the two passes and the fatal-error block.
#include "driver.hpp"

#include <filesystem>
#include <new>
#include <ostream>

#include "fatal.hpp"
#include "source.hpp"
#include "statements.hpp"
#include "text.hpp"
#include "zilog_statements.hpp"

namespace z8asm {

namespace {

// The banner and --version name the same version.
constexpr char VERSION[] = "1.2";

constexpr char USAGE[] =
    "Usage: z8asm name [-m | -i | -z] [-l] [-s] [--syntax=native|zilog] [--cpu=z8|z86c]\n"
    "       z8asm -h | --help | --version\n"
    "Assembles name.asm (or name itself, prog.s, when only it exists) into the object\n"
    "file name.hex.\n"
    "  -m  write Motorola S-records (the default)\n"
    "  -i  write Intel hex records\n"
    "  -z  write the percent format\n"
    "  -l  print a listing of pass 2\n"
    "  -s  print the symbol table\n"
    "  --syntax=zilog  read the Zilog-convention syntax (%FF, 0FFH, LD 20H,R3, ...)\n"
    "  --cpu=z86c      a CMOS part: also HALT, STOP, WDT and WDH\n";

// Long options, --name=value, stand anywhere after the program name; one row each.
void set_syntax(Options& options, std::string_view value) {
    if (value == "native") {
        options.syntax = SYNTAX_NATIVE;
    } else if (value == "zilog") {
        options.syntax = SYNTAX_ZILOG;
    } else {
        fatal_error("Unknown syntax '" + std::string(value) + "'");
    }
}

void set_cpu(Options& options, std::string_view value) {
    if (compare_ignoring_case(value, "z8") == 0) {
        options.cmos = false;
    } else if (compare_ignoring_case(value, "z86c") == 0) {
        options.cmos = true;
    } else {
        fatal_error("Unknown CPU '" + std::string(value) + "'");
    }
}

// clang-format off
constexpr struct {
    std::string_view name;
    void (*apply)(Options&, std::string_view value);
} LONG_OPTIONS[] = {
    // name     apply
    {"syntax",  set_syntax},
    {"cpu",     set_cpu},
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
    fatal_error("Invalid assembler option");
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

// Only the letter after the "-" counts; an argument without "-" is passed over.
void parse_option(Options& options, const std::string& argument) {
    if (argument.empty() || argument[0] != '-') return;
    const char letter = argument.size() > 1 ? argument[1] : '\0';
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
        case 'l':
            options.listing = true;
            break;
        case 's':
            options.symbol_dump = true;
            break;
        default:
            fatal_error("Invalid assembler option");
    }
}

void run_pass(AssemblerContext& ctx, SourceReader& source) {
    begin_pass(ctx);
    const bool zilog = ctx.options.syntax == SYNTAX_ZILOG;
    while (const Line* line = source.next_line()) {
        const LineResult result = zilog ? process_zilog_line(ctx, *line) : process_line(ctx, *line);
        if (ctx.object.write_failed()) fatal_error("Error writing output file");
        if (result == LINE_END) break;
    }
    source.close();
}

void assemble(AssemblerContext& ctx, SourceReader& source, const std::vector<std::string>& args,
              const std::vector<std::string>& long_options, const RunHooks& hooks) {
    ctx.out << "\n\tz8 Cross Assembler Ver. " << VERSION << "\n";
    for (const std::string& option : long_options) parse_long_option(ctx.options, option);
    choose_paths(ctx.options, args[0]);
    if (!source.open(ctx.options.input_path)) fatal_error("Can't open input file");
    for (std::size_t i = 1; i < args.size(); ++i) parse_option(ctx.options, args[i]);

    ctx.pass = 1;
    source.start_pass();
    ctx.out << "Pass 1:\n";
    run_pass(ctx, source);

    ctx.pass = 2;
    source.start_pass();
    ctx.out << "Pass 2:\n";
    if (hooks.between_passes) hooks.between_passes(ctx);
    if (!source.open(ctx.options.input_path)) fatal_error("Can't re-open input file");
    ctx.object.create(ctx.options.output_path, ctx.options.format);
    run_pass(ctx, source);

    ctx.object.finish();
    ctx.object.commit();
    ctx.out << "\n\tAssembly Complete..\n";
    ctx.out << '\t' << ctx.object.bytes_generated() << " Bytes Generated.\n";
    if (ctx.options.symbol_dump) dump_symbols(ctx.symbols, ctx.out);
}

void print_fatal_block(std::ostream& out, const Line& where, const char* message) {
    out << "\n ** Fatal Error ** at line # " << where.number << '\n';
    // Always with a line end, also for a last line that has none.
    if (where.has_end || !where.text.empty()) out << where.text << '\n';
    out << message << '\n';
    out << "Assembly Terminated\n";
}

}  // namespace

int run_assembler(const std::vector<std::string>& args, std::ostream& out) {
    return run_assembler(args, out, RunHooks{});
}

int run_assembler(const std::vector<std::string>& arguments, std::ostream& out,
                  const RunHooks& hooks) {
    std::vector<std::string> args, long_options;
    for (const std::string& argument : arguments) {
        (is_long_option(argument) ? long_options : args).push_back(argument);
    }
    if (args.empty()) {
        out << USAGE;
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
    SourceReader source;
    int status = 0;
    try {
        assemble(ctx, source, args, long_options, hooks);
    } catch (const FatalError& error) {
        print_fatal_block(out, source.current(), error.what());
        status = 1;
    } catch (const std::bad_alloc&) {
        print_fatal_block(out, source.current(), "Out of memory");
        status = 1;
    }
    source.close();
    ctx.object.discard();
    out.flush();
    return status;
}

}  // namespace z8asm
