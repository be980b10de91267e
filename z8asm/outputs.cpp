// The files a run writes.
#include "outputs.hpp"

#include <filesystem>
#include <sstream>

#include "fatal.hpp"
#include "symbols.hpp"
#include "text.hpp"

namespace z8asm {

namespace {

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

}  // namespace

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

}  // namespace z8asm
