// The files a run writes besides standard output: their names (the object file's and the side
// files' beside it), the check that none is an input or another output, and the side files' texts.
#pragma once

#include <string>
#include <vector>

#include "context.hpp"
#include "objwriter.hpp"
#include "structure.hpp"

namespace z8asm {

// Every file the run writes, with its name for the messages.
struct OutputName {
    std::string path;
    const char* what;
};

std::vector<OutputName> output_names(const Options& options);

// No output may replace what the run reads or another output: checked before pass 1, and
// again after it with every file INCLUDE and INCBIN read, before the first file is made.
void check_outputs(const Options& options, const std::vector<std::string>& read);

// Written whole and closed, not yet in place.
void write_side_file(OutputFile& file, const OutputName& name, const std::string& text);

// The symbol and dependency files, in the order of output_names.
std::vector<std::string> side_file_texts(const AssemblerContext& ctx, const Structure& structure);

}  // namespace z8asm
