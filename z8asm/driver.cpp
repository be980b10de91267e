// The assembler's run: the command line, the two passes and the fatal-error block.
#include "driver.hpp"

#include <new>
#include <ostream>

#include "fatal.hpp"
#include "source.hpp"
#include "statements.hpp"

namespace z8asm {

namespace {

// The banner and --version name the same version.
constexpr char VERSION[] = "1.2";

constexpr char USAGE[] =
    "Usage: z8asm name [-m | -i | -z] [-l] [-s]\n"
    "       z8asm -h | --help | --version\n"
    "Assembles name.asm into the object file name.hex.\n"
    "  -m  write Motorola S-records (the default)\n"
    "  -i  write Intel hex records\n"
    "  -z  write the percent format\n"
    "  -l  print a listing of pass 2\n"
    "  -s  print the symbol table\n";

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
    ctx.location_counter = 0;
    while (const Line* line = source.next_line()) {
        process_line(ctx, *line);
        if (ctx.object.write_failed()) fatal_error("Error writing output file");
    }
    source.close();
}

void assemble(AssemblerContext& ctx, SourceReader& source, const std::vector<std::string>& args,
              const RunHooks& hooks) {
    ctx.out << "\n\tz8 Cross Assembler Ver. " << VERSION << "\n";
    ctx.options.input_path = args[0] + ".asm";
    if (!source.open(ctx.options.input_path)) fatal_error("Can't open input file");
    ctx.options.output_path = args[0] + ".hex";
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

int run_assembler(const std::vector<std::string>& args, std::ostream& out, const RunHooks& hooks) {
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
        assemble(ctx, source, args, hooks);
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
