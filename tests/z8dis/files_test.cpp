// The file side of the monitor: wb writes a range of the image, safely.
#include "io/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "io/hex.hpp"
#include "test_support.hpp"

namespace {

// Every byte tells its address apart from its neighbours'.
void fill_pattern(z8dis::MemoryImage& image) {
    for (std::size_t a = 0; a < z8dis::IMAGE_SIZE; ++a) {
        image[a] = static_cast<std::uint8_t>(a ^ (a >> 8) ^ 0x5A);
    }
}

struct WriteCase {
    std::uint16_t start;
    std::uint16_t end;
};

TEST(WriteBinary, RangeToFileReplacingOlderFile) {
    z8dis_test::TempDir dir;
    const std::string name = dir.file("out.bin");
    const WriteCase cases[] = {
        {0x1234, 0x1234}, {0x0000, 0xFFFF}, {0x8000, 0x80FF}, {0xFFF0, 0xFFFF}};
    for (const WriteCase& test : cases) {
        SCOPED_TRACE(z8dis::hex_text(test.start, 4) + "-" + z8dis::hex_text(test.end, 4));
        z8dis_test::write_file(name, std::string(70000, 'x'));  // longer than any range
        ::chmod(name.c_str(), 0444);
        z8dis_test::Bench bench;
        fill_pattern(bench.image);
        z8dis::write_binary(bench.image, name, test.start, test.end, bench.out);
        EXPECT_EQ(bench.out.str(), "");
        const auto first = bench.image.begin() + test.start;
        EXPECT_EQ(z8dis_test::read_file(name),
                  std::string(first, bench.image.begin() + test.end + 1));
        struct stat info {};
        ASSERT_EQ(::stat(name.c_str(), &info), 0);
        // Mended: the new file had the default mode, whatever the old one's.
        EXPECT_EQ(info.st_mode & 07777, 0444u) << "the old file's mode is kept";
    }
    // Nothing but the target stays behind in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(WriteBinary, FailuresLeaveOlderFileAsItWas) {
    z8dis_test::TempDir dir;
    const std::string older = dir.file("older.bin");
    z8dis_test::write_file(older, "older contents");
    std::filesystem::create_directory(dir.file("subdir"));
    struct FailureCase {
        std::string name;
        std::uint16_t start;
        std::uint16_t end;
        std::string output;
    };
    const FailureCase cases[] = {
        {older, 0x0010, 0x000F, "\nEnd address below start address\n"},
        {dir.file("subdir"), 0x0000, 0x000F, "\n Unable to open output file\n"},
        {dir.file("absent/out.bin"), 0x0000, 0x000F, "\n Unable to open output file\n"},
    };
    for (const FailureCase& test : cases) {
        SCOPED_TRACE(test.name);
        z8dis_test::Bench bench;
        fill_pattern(bench.image);
        z8dis::write_binary(bench.image, test.name, test.start, test.end, bench.out);
        EXPECT_EQ(bench.out.str(), test.output);
    }
    EXPECT_EQ(z8dis_test::read_file(older), "older contents");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("subdir")));
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("subdir")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// Mended: a symbolic link was replaced by a regular file. The file behind it is replaced, the
// link stays, and a link to a file not yet there makes that file.
TEST(WriteBinary, SymbolicLinkIsWrittenThrough) {
    z8dis_test::TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    z8dis_test::write_file(dir.file("real/target.bin"), "older contents");
    ::chmod(dir.file("real/target.bin").c_str(), 0640);
    std::filesystem::create_symlink("real/target.bin", dir.file("link.bin"));
    std::filesystem::create_symlink("link.bin", dir.file("link2.bin"));
    std::filesystem::create_symlink("real/new.bin", dir.file("dangling.bin"));
    z8dis_test::Bench bench;
    fill_pattern(bench.image);
    const std::string expected(bench.image.begin() + 0x10, bench.image.begin() + 0x20);
    for (const char* name : {"link2.bin", "dangling.bin"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(z8dis::write_binary(bench.image, dir.file(name), 0x10, 0x1F, bench.out));
        EXPECT_EQ(bench.out.str(), "");
        EXPECT_TRUE(std::filesystem::is_symlink(dir.file(name)));
        EXPECT_EQ(z8dis_test::read_file(dir.file(name)), expected);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.bin")));
    EXPECT_EQ(z8dis_test::read_file(dir.file("real/target.bin")), expected);
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("real/target.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("real")), {}), 2);
}

// A pipe or a device is written through, never replaced by a regular file.
TEST(WriteBinary, PipeIsWrittenThrough) {
    z8dis_test::TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = z8dis_test::read_file(fifo); });
    z8dis_test::Bench bench;
    fill_pattern(bench.image);
    z8dis::write_binary(bench.image, fifo, 0x0100, 0x01FF, bench.out);
    reader.join();
    EXPECT_EQ(bench.out.str(), "");
    EXPECT_EQ(received, std::string(bench.image.begin() + 0x100, bench.image.begin() + 0x200));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

}  // namespace
