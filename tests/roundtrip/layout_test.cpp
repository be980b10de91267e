// The source tree's shape: no module includes itself through others, and the two programs
// share no code, not even a header.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using IncludeGraph = std::map<std::string, std::vector<std::string>>;

// Each file of the folder and its subfolders, with the project headers it names in
// #include "...".
IncludeGraph include_graph(const fs::path& folder) {
    const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    IncludeGraph graph;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp") continue;
        std::vector<std::string>& includes = graph[entry.path().filename().string()];
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, include_line)) includes.push_back(m[1]);
        }
    }
    return graph;
}

// A chain of includes that leads back to its start, or empty.
std::vector<std::string> find_cycle(const IncludeGraph& graph) {
    std::map<std::string, int> state;  // 1 on the current path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& file) {
        if (state[file] == 2) return false;
        if (state[file] == 1) {
            auto start = std::find(path.begin(), path.end(), file);
            cycle.assign(start, path.end());
            cycle.push_back(file);
            return true;
        }
        state[file] = 1;
        path.push_back(file);
        auto it = graph.find(file);
        if (it != graph.end()) {
            for (const std::string& next : it->second) {
                if (visit(next)) return true;
            }
        }
        path.pop_back();
        state[file] = 2;
        return false;
    };
    for (const auto& [file, includes] : graph) {
        if (visit(file)) break;
    }
    return cycle;
}

std::string joined(const std::vector<std::string>& chain) {
    std::string text;
    for (const std::string& file : chain) text += (text.empty() ? "" : " -> ") + file;
    return text;
}

TEST(SourceLayout, NoIncludeCyclesAndNothingShared) {
    const fs::path root(Z8_SOURCE_DIR);
    for (const char* program : {"z8asm", "z8dis"}) {
        SCOPED_TRACE(program);
        const IncludeGraph graph = include_graph(root / program);
        ASSERT_FALSE(graph.empty());
        EXPECT_EQ(joined(find_cycle(graph)), "");
        for (const auto& [file, includes] : graph) {
            for (const std::string& header : includes) {
                EXPECT_TRUE(graph.count(header))
                    << file << " includes " << header << ", which is not a header of " << program;
            }
        }
    }
}

// The checker itself: a cycle through three files is found and named.
TEST(SourceLayout, CycleFinderNamesTheChain) {
    const IncludeGraph graph = {
        {"a.cpp", {"a.hpp"}}, {"a.hpp", {"b.hpp"}}, {"b.hpp", {"c.hpp"}}, {"c.hpp", {"a.hpp"}}};
    EXPECT_EQ(joined(find_cycle(graph)), "a.hpp -> b.hpp -> c.hpp -> a.hpp");
    EXPECT_EQ(joined(find_cycle({{"a.cpp", {"a.hpp"}}, {"a.hpp", {}}})), "");
}

}  // namespace
