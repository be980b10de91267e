// The assembler's folders are its layers: a module includes only its own folder's headers and
// those of the folders below it, so that what both syntaxes share knows neither of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each folder, from the bottom up, and the folders it may include besides its own.
const std::map<std::string, std::vector<std::string>> MAY_INCLUDE = {
    {"source", {}},
    {"output", {"source"}},
    {"core", {"source", "output"}},
    {"syntax/native", {"source", "output", "core"}},
    {"syntax/zilog", {"source", "output", "core"}},
    {".", {"source", "output", "core", "syntax/native", "syntax/zilog"}},
};

struct Module {
    std::string folder;  // relative to z8asm/
    std::vector<std::string> includes;
};

std::map<std::string, Module> modules_of(const fs::path& root) {
    const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::map<std::string, Module> modules;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp") continue;
        Module& module = modules[entry.path().filename().string()];
        module.folder = fs::relative(entry.path().parent_path(), root).generic_string();
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, include_line)) module.includes.push_back(m[1]);
        }
    }
    return modules;
}

TEST(Layers, EachFolderIncludesItsOwnAndThoseBelow) {
    const std::map<std::string, Module> modules = modules_of(fs::path(Z8_SOURCE_DIR) / "z8asm");
    ASSERT_GT(modules.size(), 30u);
    for (const auto& [file, module] : modules) {
        SCOPED_TRACE(module.folder + "/" + file);
        ASSERT_EQ(MAY_INCLUDE.count(module.folder), 1u) << "a folder that is no layer";
        const std::vector<std::string>& below = MAY_INCLUDE.at(module.folder);
        for (const std::string& header : module.includes) {
            if (header.rfind("isa/", 0) == 0) continue;  // the shared instruction set, below all
            ASSERT_EQ(modules.count(header), 1u) << header;
            const std::string& folder = modules.at(header).folder;
            EXPECT_TRUE(folder == module.folder ||
                        std::find(below.begin(), below.end(), folder) != below.end())
                << file << " includes " << header << " of " << folder;
        }
    }
}

}  // namespace
