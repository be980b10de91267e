// z8asm under a real make in a scratch folder: builds out of the source's folder, the
// dependency file's options, and a header renamed under a running project.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "scratch_dir.hpp"

namespace {

using namespace z8test;

constexpr char HEADER[] = "\tDEF PORT R:$02\n";
constexpr char SOURCE[] =
    "\tINCLUDE \"board.inc\"\n"
    "START:\tLD PORT,#1\n"
    "\tIFDEF DEBUG\n"
    "\tLD PORT,#2\n"
    "\tENDIF\n"
    "LOOP:\tJR LOOP\n";

class MakeTest : public ScratchDirTest {
protected:
    void SetUp() override {
        ScratchDirTest::SetUp();
        if (shell_status("command -v make > /dev/null") != 0) GTEST_SKIP() << "no make";
        write_file(dir / "board.inc", HEADER);
        write_file(dir / "uart.asm", SOURCE);
    }

    // Every file a minute older, so that a file written next is newer than what make built,
    // however coarse the file system's clock.
    void age_files() {
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.is_regular_file()) {
                fs::last_write_time(entry.path(),
                                    fs::last_write_time(entry.path()) - std::chrono::minutes(1));
            }
        }
    }

    // make with the rules given, z8asm as Z8ASM.
    int make(const std::string& rules, const std::string& goals, std::string& output) {
        write_file(dir / "Makefile", "Z8ASM ?= z8asm\n" + rules);
        return run("LC_ALL=C make -s Z8ASM=" + quoted(Z8ASM_BINARY) + " " + goals, output);
    }
};

// Two builds of one source, each into its own folder with its side files beside its object
// file: neither overwrites the other's, and each rebuilds alone when the header changes.
TEST_F(MakeTest, TwoFoldersKeepTheirOwnSideFiles) {
    const std::string rules =
        "all: release/uart.hex debug/uart.hex\n"
        "release/uart.hex: uart.asm\n"
        "\tmkdir -p release && $(Z8ASM) uart -y -M -o $@ > /dev/null\n"
        "debug/uart.hex: uart.asm\n"
        "\tmkdir -p debug && $(Z8ASM) uart -y -M -D DEBUG -o $@ > /dev/null\n"
        "-include release/uart.d debug/uart.d\n";
    std::string output;
    ASSERT_EQ(make(rules, "all", output), 0) << output;
    EXPECT_EQ(read_file(dir / "release/uart.sym"), "0000 START\n0003 LOOP\n");
    EXPECT_EQ(read_file(dir / "debug/uart.sym"), "0000 START\n0006 LOOP\n");
    EXPECT_EQ(read_file(dir / "release/uart.d"), "release/uart.hex: uart.asm board.inc\n");
    EXPECT_EQ(read_file(dir / "debug/uart.d"), "debug/uart.hex: uart.asm board.inc\n");
    // Nothing beside the source.
    for (const char* stray : {"uart.hex", "uart.sym", "uart.d"}) {
        EXPECT_FALSE(fs::exists(dir / stray)) << stray;
    }
    ASSERT_EQ(run("make -q Z8ASM=" + quoted(Z8ASM_BINARY), output), 0) << output;

    const std::string before = read_file(dir / "debug/uart.hex");
    age_files();
    write_file(dir / "board.inc", "\tDEF PORT R:$03\n");
    EXPECT_NE(run("make -q Z8ASM=" + quoted(Z8ASM_BINARY) + " release/uart.hex", output), 0);
    EXPECT_NE(run("make -q Z8ASM=" + quoted(Z8ASM_BINARY) + " debug/uart.hex", output), 0);
    ASSERT_EQ(make(rules, "all", output), 0) << output;
    EXPECT_NE(read_file(dir / "debug/uart.hex"), before);
}

// -b with -o: a name with the records' extension takes the image's; any other stands.
TEST_F(MakeTest, BinaryImageBesideItsSideFiles) {
    std::string output;
    ASSERT_EQ(make("out/uart.bin: uart.asm\n"
                   "\tmkdir -p out && $(Z8ASM) uart -b -y -M -o out/uart.hex > /dev/null\n"
                   "-include out/uart.d\n",
                   "out/uart.bin", output),
              0)
        << output;
    EXPECT_EQ(read_file(dir / "out/uart.bin"), "\xE6\x02\x01\x8B\xFE");
    EXPECT_FALSE(fs::exists(dir / "out/uart.hex"));
    EXPECT_EQ(read_file(dir / "out/uart.d"), "out/uart.bin: uart.asm board.inc\n");
    EXPECT_EQ(read_file(dir / "out/uart.sym"), "0000 START\n0003 LOOP\n");
    ASSERT_EQ(run("make -q Z8ASM=" + quoted(Z8ASM_BINARY) + " out/uart.bin", output), 0) << output;
}

// A header renamed, and the source changed to include it under its new name: the old rule
// names a file that is gone, and make stops before it runs z8asm, unless -MP gave that file an
// empty rule of its own.
TEST_F(MakeTest, ARenamedHeaderStopsMakeWithoutMP) {
    for (const char* options : {"-M", "-M -MP"}) {
        SCOPED_TRACE(options);
        write_file(dir / "board.inc", HEADER);
        write_file(dir / "uart.asm", SOURCE);
        for (const char* old : {"pins.inc", "uart.hex", "uart.d"}) fs::remove(dir / old);
        const std::string rules = std::string("uart.hex: uart.asm\n\t$(Z8ASM) uart ") + options +
                                  " > /dev/null\n-include uart.d\n";
        std::string output;
        ASSERT_EQ(make(rules, "", output), 0) << output;
        age_files();
        fs::rename(dir / "board.inc", dir / "pins.inc");
        std::string source = SOURCE;
        source.replace(source.find("board.inc"), 9, "pins.inc");
        write_file(dir / "uart.asm", source);
        const bool phony = std::string(options).find("-MP") != std::string::npos;
        EXPECT_EQ(make(rules, "", output), phony ? 0 : 2) << output;
        if (phony) {
            EXPECT_EQ(read_file(dir / "uart.d"), "uart.hex: uart.asm pins.inc\npins.inc:\n");
        } else {
            EXPECT_NE(output.find("No rule to make target 'board.inc'"), std::string::npos)
                << output;
        }
    }
}

// The dependency file in a folder of its own, its rule naming the object file and itself, so
// that make also remakes a dependency file that is older than a header.
TEST_F(MakeTest, DependencyFileAndTargetsNamed) {
    const std::string rules =
        "build/uart.hex: uart.asm\n"
        "\tmkdir -p build deps && $(Z8ASM) uart -o $@ -MF deps/uart.d -MT $@ -MT deps/uart.d"
        " -MP > /dev/null\n"
        "-include deps/uart.d\n";
    std::string output;
    ASSERT_EQ(make(rules, "", output), 0) << output;
    EXPECT_EQ(read_file(dir / "deps/uart.d"),
              "build/uart.hex deps/uart.d: uart.asm board.inc\nboard.inc:\n");
    EXPECT_FALSE(fs::exists(dir / "build/uart.d"));
    EXPECT_EQ(run("make -q Z8ASM=" + quoted(Z8ASM_BINARY), output), 0) << output;
    age_files();
    write_file(dir / "board.inc", "\tDEF PORT R:$03\n");
    EXPECT_NE(run("make -q Z8ASM=" + quoted(Z8ASM_BINARY), output), 0);
    ASSERT_EQ(make(rules, "", output), 0) << output;
    EXPECT_EQ(run("make -q Z8ASM=" + quoted(Z8ASM_BINARY), output), 0) << output;
}

}  // namespace
