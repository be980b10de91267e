// Golden end-to-end cases run in-process: tests/z8asm/golden/<case>/ holds the source files, the
// command line (args), and the expected console output, exit status and object file.
// Z8_UPDATE_GOLDEN=1 rewrites the expected files from the actual run; review that diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>

#include "asm_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using z8asm_test::read_file;
using z8asm_test::TempDir;
using z8asm_test::write_file;

const fs::path GOLDEN_DIR = fs::path(Z8_TEST_DIR) / "golden";

bool is_expectation(const std::string& name) {
    return name == "args" || name.rfind("expected", 0) == 0;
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
    for (const auto& entry : fs::directory_iterator(case_dir)) {
        std::string name = entry.path().filename().string();
        if (!is_expectation(name)) fs::copy_file(entry.path(), work.path() / name);
    }
    std::string base = args[0];
    args[0] = work.base(base);
    std::ostringstream console;
    int status = z8asm::run_assembler(args, console);
    fs::path object = work.path() / (base + ".hex");
    bool object_exists = fs::exists(object);
    std::string object_text = object_exists ? read_file(object) : "";

    const char* update = std::getenv("Z8_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        write_file(case_dir / "expected_output", console.str());
        write_file(case_dir / "expected_status", std::to_string(status) + "\n");
        if (object_exists) {
            write_file(case_dir / "expected.hex", object_text);
        } else {
            fs::remove(case_dir / "expected.hex");
        }
        return;
    }
    EXPECT_EQ(console.str(), read_file(case_dir / "expected_output"));
    EXPECT_EQ(std::to_string(status) + "\n", read_file(case_dir / "expected_status"));
    bool expect_object = fs::exists(case_dir / "expected.hex");
    EXPECT_EQ(object_exists, expect_object);
    if (expect_object) {
        EXPECT_EQ(object_text, read_file(case_dir / "expected.hex"));
    }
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
