// Golden sessions, in-process. Each folder of golden/ is one run:
//   args       the command line after the program name (none when absent)
//   input      what is typed, line by line
//   files/     the working directory before the run
//   output     the whole console text
//   status     the exit status
//   expected/  every file the run writes or changes, byte for byte
// Z8_UPDATE_GOLDEN=1 rewrites output, status and expected/ from the actual run; review that diff.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>

#include "monitor/monitor.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using FileMap = std::map<std::string, std::string>;  // relative path -> contents

const fs::path GOLDEN_DIR = fs::path(Z8_TEST_DIR) / "golden";

FileMap read_tree(const fs::path& root) {
    FileMap files;
    if (!fs::is_directory(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] =
                z8dis_test::read_file(entry.path().string());
        }
    }
    return files;
}

void write_tree(const fs::path& root, const FileMap& files) {
    for (const auto& [name, contents] : files) {
        fs::create_directories((root / name).parent_path());
        z8dis_test::write_file((root / name).string(), contents);
    }
}

// The session runs in its own scratch directory, so commands name files as a user would.
class InDirectory {
public:
    explicit InDirectory(const fs::path& dir) : previous_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~InDirectory() { fs::current_path(previous_); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    fs::path previous_;
};

std::vector<std::string> golden_cases() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(GOLDEN_DIR)) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> split_words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

class GoldenSession : public testing::TestWithParam<std::string> {};

TEST_P(GoldenSession, OutputAndWrittenFiles) {
    const fs::path case_dir = GOLDEN_DIR / GetParam();
    const FileMap given = read_tree(case_dir / "files");
    z8dis_test::TempDir work;
    write_tree(work.path(), given);

    const std::vector<std::string> args =
        split_words(z8dis_test::read_file((case_dir / "args").string()));
    std::istringstream typed(z8dis_test::read_file((case_dir / "input").string()));
    std::ostringstream console;
    int status = -1;
    {
        InDirectory in_work(work.path());
        z8dis::StreamLineSource input(typed, console);
        status = z8dis::run_program(args, input, console);
    }
    const std::string output = console.str();

    FileMap written;
    for (const auto& [name, contents] : read_tree(work.path())) {
        const auto before = given.find(name);
        if (before == given.end() || before->second != contents) written[name] = contents;
    }

    const char* update = std::getenv("Z8_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        z8dis_test::write_file((case_dir / "output").string(), output);
        z8dis_test::write_file((case_dir / "status").string(), std::to_string(status) + "\n");
        fs::remove_all(case_dir / "expected");
        write_tree(case_dir / "expected", written);
        return;
    }
    EXPECT_EQ(output, z8dis_test::read_file((case_dir / "output").string()));
    EXPECT_EQ(std::to_string(status) + "\n", z8dis_test::read_file((case_dir / "status").string()));
    const FileMap expected = read_tree(case_dir / "expected");
    for (const auto& [name, contents] : expected) {
        SCOPED_TRACE(name);
        const auto found = written.find(name);
        ASSERT_NE(found, written.end()) << "not written";
        EXPECT_TRUE(found->second == contents) << "contents differ";
    }
    for (const auto& entry : written) {
        EXPECT_EQ(expected.count(entry.first), 1u) << "unexpected file " << entry.first;
    }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenSession, testing::ValuesIn(golden_cases()),
                         [](const testing::TestParamInfo<std::string>& param_info) {
                             return param_info.param;
                         });

}  // namespace
