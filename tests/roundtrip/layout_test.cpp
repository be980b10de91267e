// The source tree's shape: no module includes itself through others, and the two programs
// share no code but the instruction sets of isa/, which include nothing of either.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

using IncludeGraph = std::map<std::string, std::vector<std::string>>;

// Each file of the folder and its subfolders, named by its path from the folder
// ("sim/cpu.hpp"), with the project headers it names in #include "..." (or, with system true,
// the library headers in #include <...>). A header named without its folder, as a subfolder on
// the include path lets it be, stands for the file of that name.
IncludeGraph include_graph(const fs::path& folder, bool system = false) {
    const std::regex include_line(system ? R"re(^\s*#\s*include\s*<([^>]+)>)re"
                                         : R"re(^\s*#\s*include\s*"([^"]+)")re");
    IncludeGraph graph;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp") continue;
        std::vector<std::string>& includes =
            graph[entry.path().lexically_relative(folder).generic_string()];
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, include_line)) includes.push_back(m[1]);
        }
    }
    std::map<std::string, std::string> by_name;
    for (const auto& [file, includes] : graph) by_name[fs::path(file).filename().string()] = file;
    for (auto& [file, includes] : graph) {
        for (std::string& header : includes) {
            const auto named = by_name.find(header);
            if (!graph.count(header) && named != by_name.end()) header = named->second;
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

// isa/ is named as "isa/model.hpp" from everywhere; the graph's names are the files'.
constexpr std::string_view SHARED = "isa/";

bool is_shared(const std::string& header, const IncludeGraph& shared) {
    return header.rfind(SHARED, 0) == 0 && shared.count(header.substr(SHARED.size()));
}

TEST(SourceLayout, NoIncludeCyclesAndNothingSharedButIsa) {
    const fs::path root(Z8_SOURCE_DIR);
    const IncludeGraph shared = include_graph(root / "isa");
    ASSERT_FALSE(shared.empty());
    for (const char* program : {"z8asm", "z8dis"}) {
        SCOPED_TRACE(program);
        const IncludeGraph graph = include_graph(root / program);
        ASSERT_FALSE(graph.empty());
        EXPECT_EQ(joined(find_cycle(graph)), "");
        for (const auto& [file, includes] : graph) {
            for (const std::string& header : includes) {
                EXPECT_TRUE(graph.count(header) || is_shared(header, shared))
                    << file << " includes " << header << ", which is not a header of " << program;
            }
        }
    }
}

// isa/ includes only itself, without a cycle, and does no I/O.
TEST(SourceLayout, IsaIsAPureLibrary) {
    const fs::path root(Z8_SOURCE_DIR);
    IncludeGraph graph;
    for (const auto& [file, includes] : include_graph(root / "isa")) {
        for (const std::string& header : includes) {
            EXPECT_TRUE(header.rfind(SHARED, 0) == 0) << file << " includes " << header;
            graph[file].push_back(header.substr(std::min(header.size(), SHARED.size())));
        }
        graph[file];
    }
    for (const auto& [file, includes] : graph) {
        for (const std::string& header : includes) {
            EXPECT_TRUE(graph.count(header)) << file << " includes " << header << " outside isa/";
        }
    }
    EXPECT_EQ(joined(find_cycle(graph)), "");
    for (const auto& [file, includes] : include_graph(root / "isa", true)) {
        for (const std::string& header : includes) {
            EXPECT_TRUE(header != "iostream" && header != "fstream" && header != "cstdio" &&
                        header != "sstream" && header != "ostream" && header != "istream")
                << file << " includes <" << header << ">";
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

// Only a header of isa/ is shared: not another program's, nor a name isa/ does not hold.
TEST(SourceLayout, SharedMeansAHeaderOfIsa) {
    const IncludeGraph shared = {{"model.hpp", {}}};
    EXPECT_TRUE(is_shared("isa/model.hpp", shared));
    EXPECT_FALSE(is_shared("isa/cpu.hpp", shared));
    EXPECT_FALSE(is_shared("z8dis/model.hpp", shared));
    EXPECT_FALSE(is_shared("model.hpp", shared));
}

}  // namespace
