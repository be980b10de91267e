// Golden end-to-end runs, in-process. Each folder of golden/ is one run:
//   args       the command line after the program name; its first word is the base name
//   files/     the working directory before the run (the sources)
//   output     the whole console text
//   status     the exit status
//   expected/  every file the run writes or changes, byte for byte (the object file)
// Z8_UPDATE_GOLDEN=1 rewrites output, status and expected/ from the actual run; review that diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <map>

#include "asm_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using z8asm_test::read_file;
using z8asm_test::TempDir;
using z8asm_test::write_file;
using FileMap = std::map<std::string, std::string>;  // relative path -> contents

const fs::path GOLDEN_DIR = fs::path(Z8_TEST_DIR) / "golden";

FileMap read_tree(const fs::path& root) {
    FileMap files;
    if (!fs::is_directory(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), root).string()] = read_file(entry.path());
        }
    }
    return files;
}

void write_tree(const fs::path& root, const FileMap& files) {
    for (const auto& [name, contents] : files) {
        fs::create_directories((root / name).parent_path());
        write_file(root / name, contents);
    }
}

std::vector<std::string> case_names() {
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

class Golden : public testing::TestWithParam<std::string> {};

TEST_P(Golden, MatchesExpectedFiles) {
    const fs::path case_dir = GOLDEN_DIR / GetParam();
    std::vector<std::string> args = split_words(read_file(case_dir / "args"));
    ASSERT_FALSE(args.empty()) << "args names at least the base name";

    TempDir work;
    const FileMap given = read_tree(case_dir / "files");
    write_tree(work.path(), given);
    args[0] = work.base(args[0]);
    std::ostringstream console;
    int status = z8asm::run_assembler(args, console);

    FileMap written;
    for (const auto& [name, contents] : read_tree(work.path())) {
        const auto before = given.find(name);
        if (before == given.end() || before->second != contents) written[name] = contents;
    }

    const char* update = std::getenv("Z8_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        write_file(case_dir / "output", console.str());
        write_file(case_dir / "status", std::to_string(status) + "\n");
        fs::remove_all(case_dir / "expected");
        write_tree(case_dir / "expected", written);
        return;
    }
    EXPECT_EQ(console.str(), read_file(case_dir / "output"));
    EXPECT_EQ(std::to_string(status) + "\n", read_file(case_dir / "status"));
    EXPECT_EQ(written, read_tree(case_dir / "expected"));
}

std::string test_name(const testing::TestParamInfo<std::string>& case_info) {
    std::string name = case_info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(case_names()), test_name);

}  // namespace
