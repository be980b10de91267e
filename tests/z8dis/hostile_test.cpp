// Hostile input to the monitor: each row a clear message and an exit status, in bounded time and
// memory (bench/hostile_bench.sh measures each row in a process of its own).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "monitor/batch_run.hpp"
#include "monitor/monitor.hpp"
#include "test_support.hpp"

namespace {

using z8dis_test::TempDir;

struct HostileSession {
    const char* name;
    // Writes the row's files into the folder; its path stands for "%D" in the session.
    std::function<void(const std::string& dir)> make_files;
    const char* session;
    const char* expected;  // a part of the console output
    int status;
    // A file the session must leave as it was ("" when none), relative to the folder.
    const char* kept = "";
    bool needs_permissions = false;  // a row that root, who writes anywhere, cannot show
};

void no_files(const std::string&) {}

std::string lines(long count, const std::function<std::string(long)>& line) {
    std::string text;
    for (long k = 0; k < count; ++k) text += line(k);
    return text;
}

void write(const std::string& path, const std::string& bytes) {
    z8dis_test::write_file(path, bytes);
}

std::string hex4(long value) {
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    for (int shift = 12; shift >= 0; shift -= 4) text += DIGITS[(value >> shift) & 0xF];
    return text;
}

std::string repeated(const std::string& word, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += word;
    return text;
}

// An old file beside the folder's other entries, which a failed write must keep.
void old_file(const std::string& dir) {
    write(dir + "/old.hex", "old contents\n");
    std::filesystem::create_directory(dir + "/folder");
    write(dir + "/folder/inside", "inside\n");
}

const std::string SEARCH_10K = "se 0 ffff" + repeated(" 1", 10000) + "\n";
const std::string SEARCH_256 = "f 0 ffff 1\nse 0 ffff" + repeated(" 1", 256) + "\n";

// clang-format off
const HostileSession HOSTILE_SESSIONS[] = {
    {"LsDevZero", no_files, "ls /dev/zero\n",
     "Symbol line too long at line 1\nNo symbols loaded\n", 1},
    {"SymbolFileOfAMillionLines",
     [](const std::string& dir) {
         write(dir + "/big.sym", lines(1000000, [](long k) { return hex4(k & 0xFFFF) + " S" + std::to_string(k) + "\n"; }));
     },
     "ls %D/big.sym\nu 0\n", "More than 262144 symbols at line 262145\nNo symbols loaded\n", 1},
    {"SymbolFileOfAMillionLinesWithinTheLimit",
     [](const std::string& dir) {
         write(dir + "/big.sym", lines(1000000, [](long k) {
             return k % 8 ? std::string("; comment\n") : hex4(k & 0xFFFF) + " S" + std::to_string(k) + "\n";
         }));
     },
     "ls %D/big.sym\nu 0\n", "125000 symbols loaded\n", 0},
    {"SymbolNameOf10kCharacters",
     [](const std::string& dir) { write(dir + "/long.sym", "0010 " + std::string(10000, 'N') + "\n"); },
     "ls %D/long.sym\n", "Symbol line too long at line 1\nNo symbols loaded\n", 1},
    {"SearchFor10kBytes", no_files, SEARCH_10K.c_str(), "\nMore than 256 bytes to search for\n", 1},
    {"Search256BytesOverAllMemoryWrapping", no_files, SEARCH_256.c_str(),
     "fff8 fff9 fffa fffb fffc fffd fffe ffff\n65536 matches\n", 0},
    // One byte at FFFF, the whole image moved up by one: it comes round to 0000.
    {"FillMoveCompareAllMemoryWrapping", no_files,
     "f 0 ffff 0\nf ffff ffff 7\nm 0 ffff 1\nc 0 ffff 1\n",
     "\n0000: 07  0001: 00\nffff: 00  0000: 07\n2 differences\n", 0},
    {"FillAllMemoryThenCompareWithItself", no_files, "f 0 ffff aa\nc 0 ffff 0\nc 0 ffff 8000\n",
     "\n0 differences\n", 0},
    {"WmToAFolder", old_file, "wm %D/folder 0 ff\n", "\n Unable to open output file\n", 1,
     "folder/inside"},
    {"WiToAFolder", old_file, "wi %D/folder 0 ff\n", "\n Unable to open output file\n", 1,
     "folder/inside"},
    {"WmBelowAMissingFolder", old_file, "wm %D/missing/new.hex 0 ff\n",
     "\n Unable to open output file\n", 1, "old.hex"},
    {"WiBelowARegularFile", old_file, "wi %D/old.hex/new.hex 0 ff\n",
     "\n Unable to open output file\n", 1, "old.hex"},
    {"SinOfDevZero", no_files, "sin /dev/zero\nsin \"AB\"\n",
     "More than 16 MiB of serial input queued: nothing queued\n", 1},
    {"SinOfMoreThan16MiB",
     [](const std::string& dir) { write(dir + "/big.txt", std::string(16 * 1024 * 1024 + 1, 'A')); },
     "sin %D/big.txt\n", "More than 16 MiB of serial input queued: nothing queued\n", 1},
    {"SinOf16MiBThenOneByteMore",
     [](const std::string& dir) { write(dir + "/big.txt", std::string(16 * 1024 * 1024, 'A')); },
     "sin %D/big.txt\nsin \"A\"\n", "16777216 bytes of serial input queued\n\nEnter Command:\nMore than 16 MiB", 1},
    // Found by the fuzzer: halted, T1 running but its request masked, the run let time pass
    // for ever.
    {"HaltWithOnlyAMaskedTimerRunning", no_files,
     "cpu z86c\na 100\ne6 f3 07 e6 f2 0a e6 f1 0c 9f 7f\n.\nrs pc 100\ng\ng\n",
     "Halted by HALT\nPC=010b", 0},
    {"WmToAFullDevice", no_files, "wm /dev/full 0 ffff\n", "\n Unable to write output file\n", 1},
    {"WiOverAFileInAReadOnlyFolder",
     [](const std::string& dir) {
         old_file(dir);
         ::chmod(dir.c_str(), 0555);
     },
     "wi %D/old.hex 0 ff\n", "\n Unable to open output file\n", 1, "old.hex", true},
};
// clang-format on

class Hostile : public testing::TestWithParam<HostileSession> {};

TEST_P(Hostile, ClearMessageAndStatus) {
    const HostileSession& test = GetParam();
    if (test.needs_permissions && ::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    TempDir dir;
    const std::string folder = dir.path().string();
    test.make_files(folder);
    const std::string kept =
        *test.kept ? z8dis_test::read_file(folder + "/" + test.kept) : std::string();

    std::string session = test.session;
    for (std::size_t at = session.find("%D"); at != std::string::npos; at = session.find("%D"))
        session.replace(at, 2, folder);
    int status = -1;
    const std::string output = z8dis_test::run_session(session, &status);
    ::chmod(folder.c_str(), 0755);

    EXPECT_NE(output.find(test.expected), std::string::npos) << output.substr(0, 4000);
    EXPECT_EQ(status, test.status);
    if (*test.kept) {
        EXPECT_EQ(z8dis_test::read_file(folder + "/" + test.kept), kept);
    }
}

// --run reads its --sin file as sin does.
TEST(HostileBatchRun, SerialInputFromDevZeroIsRefused) {
    TempDir dir;
    write(dir.file("prog.bin"), "\xff");
    std::ostringstream out, err;
    const int status =
        z8dis::run_batch({"--run", dir.file("prog.bin"), "--sin", "/dev/zero"}, {out, err});
    EXPECT_EQ(status, z8dis::RUN_FAILED);
    EXPECT_EQ(err.str(), "Serial input file larger than 16 MiB: /dev/zero\n");
}

// The values of the firmware-test options are read whole: a typo is never half taken, and an
// address out of its space is no address.
TEST(HostileBatchRun, BadValuesOfTheTestOptionsAreUsageErrors) {
    const struct {
        const char* option;
        const char* value;
    } cases[] = {
        {"--max-cycles", "0"},      {"--max-cycles", "1e6"},  {"--max-time", "0"},
        {"--max-time", "86400001"}, {"--dump", "q:0-f"},      {"--dump", "r:100"},
        {"--dump", "m:20-10"},      {"--dump", "m:0-10000"},  {"--dump", "m:"},
        {"--dump", "m:0x10"},       {"--expect", "r:30"},     {"--expect", "r:30-31=00"},
        {"--expect", "m:10000=00"}, {"--expect", "r:30=100"}, {"--expect", "r:30="},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::string(test.option) + " " + test.value);
        std::ostringstream out, err;
        EXPECT_EQ(z8dis::run_batch({"--run", "prog.hex", test.option, test.value}, {out, err}),
                  z8dis::RUN_USAGE);
        EXPECT_EQ(err.str().rfind("z8dis: Invalid value for " + std::string(test.option) + ": " +
                                      test.value + "\n",
                                  0),
                  0u)
            << err.str();
    }
}

TEST(HostileBatchRun, DumpFileThatCannotBeWrittenFailsAPassingRun) {
    TempDir dir;
    write(dir.file("prog.bin"), std::string(12, '\0') + "\x8b\xfe");  // jr to itself at 000c
    std::ostringstream out, err;
    const std::string dump_file = dir.file("no-such-folder/state.txt");
    EXPECT_EQ(z8dis::run_batch(
                  {"--run", dir.file("prog.bin"), "--dump", "r:30", "--dump-file", dump_file},
                  {out, err}),
              z8dis::RUN_FAILED);
    EXPECT_NE(err.str().find("Can't write dump file " + dump_file + "\n"), std::string::npos)
        << err.str();
}

// Standard output on a full disk or past a file-size limit: room bytes are taken, then every
// write fails, as the stream of a full device does.
class FullDevice : public std::streambuf {
public:
    explicit FullDevice(std::size_t room) : room_(room) {}
    const std::string& written() const { return written_; }

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        if (written_.size() >= room_) return traits_type::eof();
        written_ += traits_type::to_char_type(c);
        return c;
    }

private:
    std::size_t room_;
    std::string written_;
};

// Output lost is a failure: the session, the help text and --run end with status 1 (they ended
// with 0), and --run stops at the first byte it cannot write.
TEST(HostileOutput, LostStandardOutputFailsTheRun) {
    TempDir dir;
    // Sends 'A' for ever, polling the transmitter: ld pre0,#5; ld t0,#1; ld tmr,#3; ld p3m,#40;
    // ei; di; ld sio,#'A'; tm irq,#10; jr z,$-3; and irq,#ef; jr to the ld sio.
    write(dir.file("chatter.bin"),
          std::string(12, '\0') + "\xE6\xF5\x05\xE6\xF4\x01\xE6\xF1\x03\xE6\xF7\x40\x9F\x8F"
                                  "\xE6\xF0\x41\x76\xFA\x10\x6B\xFB\x56\xFA\xEF\x8B\xF3");
    // Sends two bytes and ends with jr $, interrupts off.
    write(dir.file("two.bin"),
          std::string(12, '\0') + "\xE6\xF5\x05\xE6\xF4\x01\xE6\xF1\x03\xE6\xF7\x40\x9F\x8F"
                                  "\xE6\xF0\x41\x76\xFA\x10\x6B\xFB\x56\xFA\xEF"
                                  "\xE6\xF0\x42\x8B\xFE");
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        std::size_t room;
        int status;
        const char* err;  // what --run tells on standard error ("" for the monitor)
    } cases[] = {
        {"a session to a full device", {}, "x\n", 0, 1, ""},
        {"a listing cut short", {}, "u 0\nu\nu\nu\nx\n", 3000, 1, ""},
        {"the help text", {"--help"}, "", 10, 1, ""},
        {"the version", {"--version"}, "", 3, 1, ""},
        {"--run whose serial output fills the device",
         {"--run", dir.file("chatter.bin"), "--sin", "/dev/null"}, "", 100, z8dis::RUN_FAILED,
         "Serial output could not be written\n"},
        {"--run whose last byte is lost",
         {"--run", dir.file("two.bin"), "--sin", "/dev/null"}, "", 1, z8dis::RUN_FAILED,
         "Serial output could not be written\n"},
        {"--run with room for its output", {"--run", dir.file("two.bin"), "--sin", "/dev/null"},
         "", 2, 0, "Jump to itself at 0028 with interrupts off\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        FullDevice device(test.room);
        std::ostream out(&device);
        std::ostringstream err;
        std::istringstream in(test.input);
        z8dis::StreamLineSource source(in, out);
        EXPECT_EQ(z8dis::run_program(test.args, source, z8dis::ProgramStreams{out, err}),
                  test.status);
        EXPECT_EQ(err.str().substr(0, std::string(test.err).size()), test.err);
        if (*test.err) {
            // The run stopped at the first lost byte, or went on only while bytes fitted.
            EXPECT_LE(device.written().size(), test.room);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Monitor, Hostile, testing::ValuesIn(HOSTILE_SESSIONS),
                         [](const testing::TestParamInfo<HostileSession>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
