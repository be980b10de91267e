// The built z8asm executable on files on disk: exit statuses, files left behind, write errors.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "asm_test_support.hpp"

namespace {

using z8asm_test::read_file;
using z8asm_test::TempDir;
using z8asm_test::write_file;

struct Shell {
    int status;
    std::string output;
};

// Runs a shell command line in dir; its standard output goes through a pipe.
Shell run_in(const TempDir& dir, const std::string& command) {
    std::string line = "cd '" + dir.path().string() + "' && " + command;
    FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return {-1, ""};
    std::string output;
    char chunk[4096];
    std::size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

const std::string BINARY = std::string("'") + Z8ASM_BINARY + "'";

TEST(Binary, ExitStatuses) {
    TempDir dir;
    write_file(dir.path() / "good.asm", "\tORG $1000\n\tNOP\n\tRET\n");
    write_file(dir.path() / "bad.asm", "\tNOP\n\tJP NOWHERE\n");
    write_file(dir.path() / "warn.asm", "\tEQU 1\n");
    const struct {
        const char* args;
        int status;
        const char* output_start;
    } cases[] = {
        {"", 2, ""},  // the usage goes to standard error
        {"--help", 0, "Usage: z8asm"},
        {"--version", 0, "z8asm "},
        {"good -s", 0, "\n\tz8 Cross Assembler"},
        {"warn", 0, "\n\tz8 Cross Assembler"},
        {"bad", 1, "\n\tz8 Cross Assembler"},
        {"missing", 1, "\n\tz8 Cross Assembler"},
        {"good -q", 2, "\n\tz8 Cross Assembler"},  // a usage error (was 1)
        {"good good.asm", 2, "\n\tz8 Cross Assembler"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Shell run = run_in(dir, BINARY + " " + c.args + " 2>/dev/null");
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output.rfind(c.output_start, 0), 0u) << run.output;
    }
    // Console output that cannot be written fails the run.
    EXPECT_EQ(run_in(dir, BINARY + " good -l >/dev/full").status, 1);
    EXPECT_EQ(read_file(dir.path() / "good.hex"), "S1051000FFAF3C\nS9030000FC\n");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "bad.hex"));
    auto entries = dir.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"bad.asm", "good.asm", "good.hex", "warn.asm",
                                                 "warn.hex"}));
}

TEST(Binary, FileSizeLimitIsAWriteError) {
    const std::string line = "\tDB 1,2,3,4,5,6,7,8,9,10\n";
    const struct {
        int lines;
        std::string block_start;  // where the failure shows
    } cases[] = {
        {60, "\n ** Fatal Error ** at line # 60\n" + line},  // found when the file is closed
        {5000, "\n ** Fatal Error ** at line # "},           // found while pass 2 writes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        TempDir dir;
        std::string source;
        for (int i = 0; i < c.lines; ++i) source += line;
        write_file(dir.path() / "big.asm", source);
        write_file(dir.path() / "big.hex", "old object\n");
        // Two 512-byte blocks, as a user's shell would set them: the assembler itself must
        // turn the limit into its error rather than be killed by the signal.
        Shell run = run_in(dir, "ulimit -f 2; exec " + BINARY + " big");
        EXPECT_EQ(run.status, 1);
        std::string tail = "\nError writing output file\nAssembly Terminated\n";
        std::size_t block = run.output.find(c.block_start);
        ASSERT_NE(block, std::string::npos) << run.output;
        long line_number = std::stol(run.output.substr(block + 30));
        EXPECT_LE(line_number, c.lines);
        if (c.lines == 5000) {
            EXPECT_LT(line_number, c.lines) << "the run went on after the error";
        }
        EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
        EXPECT_EQ(read_file(dir.path() / "big.hex"), "old object\n");
        EXPECT_EQ(dir.entries().size(), 2u);
    }
}

TEST(Binary, SideFileOrConsoleFailureKeepsTheOldObject) {
    // Labels enough for a symbol file past the limit that the object file stays within.
    std::string source;
    for (int i = 0; i < 200; ++i) source += "L" + std::to_string(i) + ":\tNOP\n";
    const struct {
        const char* name;
        const char* folder;  // made where a side file goes
        std::string command;
    } cases[] = {
        {"symbol file past the file-size limit", nullptr,
         "ulimit -f 2; exec " + BINARY + " prog -y -M >/dev/null"},
        {"folder named like the symbol file", "prog.sym", BINARY + " prog -y -M >/dev/null"},
        {"folder named like the dependency file", "prog.d", BINARY + " prog -y -M >/dev/null"},
        {"listing to a full disk", nullptr, BINARY + " prog -y -M -l >/dev/full"},
        {"completion lines to a full disk", nullptr, BINARY + " prog -y -M >/dev/full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir.path() / "prog.asm", source);
        write_file(dir.path() / "prog.hex", "old object\n");
        if (c.folder != nullptr) std::filesystem::create_directory(dir.path() / c.folder);
        Shell run = run_in(dir, c.command + " 2>/dev/null");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(read_file(dir.path() / "prog.hex"), "old object\n");
        // No side file took its place either, and no temporary file is left.
        EXPECT_EQ(dir.entries().size(), c.folder != nullptr ? 3u : 2u);
    }
}

}  // namespace
