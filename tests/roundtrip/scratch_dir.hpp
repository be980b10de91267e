// Scratch folders and shell runs for the tests that drive the built programs through files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace z8test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// For sh; our own paths hold no single quote.
inline std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

inline int shell_status(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder per test, removed afterwards; ctest runs tests side by side, so mkdtemp.
class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "z8-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs a shell command in the folder; standard output and error land in output.
    int run(const std::string& command, std::string& output) {
        const fs::path captured = dir / ".output";
        const int status = shell_status("cd " + quoted(dir) + " && " + command + " > " +
                                        quoted(captured) + " 2>&1");
        output = read_file(captured);
        return status;
    }

    fs::path dir;
};

}  // namespace z8test
