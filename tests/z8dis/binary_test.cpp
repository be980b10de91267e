// The built z8dis on real pipes and files: exit status, the command line, a file-size limit, and
// hex files written by other tools loading into exactly the bytes they were made from.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "io/hex.hpp"
#include "test_support.hpp"

namespace {

// What one run of the binary leaves behind: how it ended, and its standard output and standard
// error merged in the order written.
struct ProcessResult {
    // Exit status 0 to 255, or -1 when the shell itself did not exit normally. A z8dis killed by a
    // signal normally arrives as 128 plus the signal number, for example 139 for signal 11.
    int status;
    std::string output;
};

// Runs "prefix z8dis args" in dir with input piped in; prefix may set limits first.
ProcessResult run_z8dis(const z8dis_test::TempDir& dir, const std::string& args,
                        const std::string& input, const std::string& prefix = "") {
    // The piped input and captured output live in a second directory, so dir holds only what the
    // test and z8dis put there; the test that counts directory entries depends on this.
    z8dis_test::TempDir io;
    z8dis_test::write_file(io.file("input"), input);
    // The shell enters dir first, so a relative Z8DIS_BINARY would be resolved from there. A
    // "ulimit ...; " prefix runs in this same shell, and both ends of the pipe inherit the limit,
    // as does the captured output file. The pipeline's status is that of its last command, z8dis.
    // args is left unquoted so that the shell splits it into words, and an empty args passes none.
    const std::string command = "cd '" + dir.path().string() + "' && " + prefix + "cat '" +
                                io.file("input") + "' | '" + Z8DIS_BINARY + "' " + args + " > '" +
                                io.file("output") + "' 2>&1";
    const int result = std::system(command.c_str());
    const int status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return {status, z8dis_test::read_file(io.file("output"))};
}

const std::string MENU_END = "x  Exit program\n";
const std::string P = "\nEnter Command:";
const std::string END = "\nEnd Program\n";

// One whole session: the arguments and input fed in, and the text and status expected back.
struct PipedCase {
    const char* what;
    std::string args;
    std::string input;
    std::string output_tail;  // the end of the output, from the menu's last line on
    int status;
};

// clang-format off
const PipedCase PIPED_CASES[] = {
    {"x ends",                             "",          "?\nx\n",       MENU_END + P + "rb <filename>", 0},
    {"end of input without x",             "",          "a 10\n5",      MENU_END + P + "\nAlter memory -- Enter '.' to exit\n0010: 00 0011: 00 " + P + END, 0},
    {"other options are ignored",          "-q",        "x\n",          MENU_END + P + END, 0},
    // Mended: each of these exited 0.
    {"a failed load",                      "",          "rm nonexist.hex\nx\n", P + "Can't open input file\n" + P + END, 1},
    {"a failed write, then good commands", "",          "wb /nonexistent/f 0 1\n?\nx\n", P + "\n Unable to open output file\n" + P, 1},
    {"a file argument that does not load", "nonexist.hex", "x\n",       "nonexist.hex: \n Unable to open input file\n" + P + END, 1},
    {"a listing file that cannot be made", "",          "uf\n/nonexistent/l\nx\n", "Can't open output file\n", 1},
};
// clang-format on

TEST(Binary, PipedSessionStatusTellsFailure) {
    // All cases share this directory, and two of them rely on nonexist.hex not being in it.
    z8dis_test::TempDir dir;
    for (const PipedCase& test : PIPED_CASES) {
        SCOPED_TRACE(test.what);
        const ProcessResult run = run_z8dis(dir, test.args, test.input);
        EXPECT_EQ(run.status, test.status);
        // rfind with position 0 can match only at the very start, so 0 means the output begins
        // with the banner and menu.
        EXPECT_EQ(run.output.rfind("\nZ8 Disassembler Ver 1.0\n\nrb <filename>", 0), 0u);
        // The tail is looked for anywhere in the output, so a case may leave out END; the last
        // check of the loop ties END to the final characters.
        const std::size_t tail = run.output.find(test.output_tail);
        EXPECT_NE(tail, std::string::npos) << run.output;
        EXPECT_EQ(run.output.substr(run.output.size() - END.size()), END);
    }
}

TEST(Binary, HelpAndVersion) {
    z8dis_test::TempDir dir;
    const ProcessResult version = run_z8dis(dir, "--version", "x\n");
    EXPECT_EQ(version.status, 0);
    // Exact equality also shows that no session was started: the banner, the menu or a prompt
    // would make the output longer.
    EXPECT_EQ(version.output, "z8dis 1.0\n");
    const ProcessResult help = run_z8dis(dir, "--help", "x\n");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: z8dis [--help | --version] [FILE...]\n", 0), 0u);
    EXPECT_EQ(help.output.find("Enter Command:"), std::string::npos);
    // Mended: -h started the monitor.
    const ProcessResult short_help = run_z8dis(dir, "-h", "x\n");
    EXPECT_EQ(short_help.status, 0);
    EXPECT_EQ(short_help.output, help.output);
}

// Past the limit the write fails with its message; the older file and the directory stay as
// they were.
TEST(Binary, WriteErrorUnderFileSizeLimitKeepsOlderFile) {
    z8dis_test::TempDir dir;
    z8dis_test::write_file(dir.file("out.bin"), "older contents");
    // The range 0 to ffff is 65536 bytes, far past 8 blocks whether the shell counts in 512 bytes
    // (4096) or 1024 (8192). Passing the limit raises SIGXFSZ, which kills a process by default,
    // so status 1 with a message also shows that z8dis survived the signal.
    const ProcessResult run = run_z8dis(dir, "", "wb out.bin 0 ffff\nx\n", "ulimit -f 8; ");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(P + "\n Unable to write output file\n" + P + END), std::string::npos)
        << run.output;
    EXPECT_EQ(z8dis_test::read_file(dir.file("out.bin")), "older contents");
    // Only out.bin may be there; a temporary file left by the failed write would make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// Mended: output lost on standard output exited 0. The monitor's session, a listing cut by a
// file-size limit, and --run's serial output (the greeting of echo.hex) each end with status 1.
TEST(Binary, LostStandardOutputEndsWithStatusOne) {
    z8dis_test::TempDir dir;
    std::string listing;
    // The forty listings must together exceed the 4-block limit of the second case, or nothing is
    // cut and the run has no error to report.
    for (int k = 0; k < 40; ++k) listing += "u\n";
    z8dis_test::write_file(dir.file("listing"), listing + "x\n");
    const std::string z8dis = std::string("'") + Z8DIS_BINARY + "'";
    const std::string echo_hex = std::string("'") + Z8_SOURCE_DIR + "/examples/echo.hex'";
    const struct {
        const char* what;
        std::string command;
    } cases[] = {
        {"a session to a full device", "echo x | " + z8dis + " > /dev/full"},
        {"a listing past the file-size limit", "ulimit -f 4; " + z8dis + " < listing > out"},
        {"--run to a full device",
         z8dis + " --run " + echo_hex + " --idle 10 < /dev/null > /dev/full 2> err"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The parentheses keep the whole command behind the cd, even where it contains a
        // semicolon. Its status is that of z8dis, the last program run. On /dev/full every write
        // fails for lack of space.
        const int result =
            std::system(("cd '" + dir.path().string() + "' && (" + test.command + ")").c_str());
        ASSERT_TRUE(WIFEXITED(result));
        EXPECT_EQ(WEXITSTATUS(result), 1);
    }
    // Only the --run case creates err; its message goes to standard error, which is still writable
    // while standard output is lost.
    EXPECT_EQ(z8dis_test::read_file(dir.file("err")).rfind("Serial output could not be written\n", 0),
              0u);
}

// Shared by both directions. In WRITTEN_CASES the command instead makes back.bin from prog.hex,
// and load holds the writing command, wm or wi.
struct InteropCase {
    const char* name;
    const char* tool;
    std::string command;  // makes prog.hex from prog.bin
    const char* load;     // rm or ri
    // Address of the first of the 1000 program bytes. 0xFC18 is the highest that fits, since
    // 0xFC18 + 999 = 0xFFFF.
    std::uint16_t start;
};

// A failing case is named, not dumped byte by byte.
void PrintTo(const InteropCase& test, std::ostream* out) {
    *out << test.name;
}

// Addresses chosen to end at 0xFFFF, to begin above 0x8000, or to start at zero.
const InteropCase INTEROP_CASES[] = {
    {"objcopy_srec", "objcopy", "objcopy -I binary -O srec prog.bin prog.hex", "rm", 0x0000},
    {"objcopy_srec_top", "objcopy",
     "objcopy -I binary -O srec --change-addresses 0xfc18 prog.bin prog.hex", "rm", 0xFC18},
    {"objcopy_srec_s3", "objcopy",
     "objcopy -I binary -O srec --srec-forceS3 --change-addresses 0x8000 prog.bin prog.hex", "rm",
     0x8000},
    {"objcopy_ihex", "objcopy", "objcopy -I binary -O ihex prog.bin prog.hex", "ri", 0x0000},
    {"objcopy_ihex_top", "objcopy",
     "objcopy -I binary -O ihex --change-addresses 0xfc18 prog.bin prog.hex", "ri", 0xFC18},
    {"srec_cat_motorola", "srec_cat", "srec_cat prog.bin -binary -o prog.hex -motorola", "rm",
     0x0000},
    {"srec_cat_motorola_top", "srec_cat",
     "srec_cat prog.bin -binary -offset 0xfc18 -o prog.hex -motorola", "rm", 0xFC18},
    {"srec_cat_motorola_s2", "srec_cat",
     "srec_cat prog.bin -binary -offset 0x8000 -o prog.hex -motorola -address-length=3", "rm",
     0x8000},
    {"srec_cat_motorola_s3", "srec_cat",
     "srec_cat prog.bin -binary -offset 0x1234 -o prog.hex -motorola -address-length=4", "rm",
     0x1234},
    {"srec_cat_intel", "srec_cat", "srec_cat prog.bin -binary -o prog.hex -intel", "ri", 0x0000},
    {"srec_cat_intel_top", "srec_cat",
     "srec_cat prog.bin -binary -offset 0xfc18 -o prog.hex -intel", "ri", 0xFC18},
    {"srec_cat_intel_crlf", "srec_cat",
     "srec_cat prog.bin -binary -offset 0x8000 -o prog.hex -intel -output_block_size 255 && "
     "sed -i 's/$/\\r/' prog.hex",
     "ri", 0x8000},
};

class Interop : public testing::TestWithParam<InteropCase> {};

TEST_P(Interop, HexFileLoadsIntoTheSameBytes) {
    const InteropCase& test = GetParam();
    if (std::system(("command -v " + std::string(test.tool) + " > /dev/null").c_str()) != 0) {
        GTEST_SKIP() << test.tool << " is not installed";
    }
    z8dis_test::TempDir dir;
    std::string program(1000, '\0');
    for (std::size_t i = 0; i < program.size(); ++i) {
        // The i >> 3 term keeps the pattern from repeating every 256 bytes: byte i + 256 differs
        // from byte i by 32 * 7 = 224. Data loaded one page off therefore fails the comparison.
        program[i] = static_cast<char>((i * 151 + (i >> 3) * 7 + 0x3D) & 0xFF);
    }
    z8dis_test::write_file(dir.file("prog.bin"), program);
    ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && " + test.command).c_str()), 0);

    // The last address, inclusive as wb takes it: 0x8000 gives 83E7.
    const std::string end = z8dis::hex_text(test.start + program.size() - 1, 4);
    const ProcessResult run = run_z8dis(dir, "",
                                        std::string(test.load) + " prog.hex\nwb back.bin " +
                                            z8dis::hex_text(test.start, 4) + " " + end + "\nx\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("\nHex load starting at " + z8dis::hex_text(test.start, 4) + "\n"),
              std::string::npos)
        << run.output;
    // Compared inside EXPECT_TRUE so that a mismatch does not print both 1000-byte strings.
    EXPECT_TRUE(z8dis_test::read_file(dir.file("back.bin")) == program);
}

INSTANTIATE_TEST_SUITE_P(Tools, Interop, testing::ValuesIn(INTEROP_CASES),
                         [](const testing::TestParamInfo<InteropCase>& param_info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // its table and hold only letters, digits and underscores.
                             return std::string(param_info.param.name);
                         });

// The other way: what wm and wi write, the tools turn back into the same bytes. START stands
// for the range's first address in each command, LIMIT for the one after its last.
const InteropCase WRITTEN_CASES[] = {
    {"wm_objcopy", "objcopy", "objcopy -I srec -O binary prog.hex back.bin", "wm", 0x0000},
    {"wm_objcopy_top", "objcopy", "objcopy -I srec -O binary prog.hex back.bin", "wm", 0xFC18},
    {"wi_objcopy", "objcopy", "objcopy -I ihex -O binary prog.hex back.bin", "wi", 0x1234},
    {"wi_objcopy_top", "objcopy", "objcopy -I ihex -O binary prog.hex back.bin", "wi", 0xFC18},
    {"wm_srec_cat", "srec_cat",
     "srec_cat prog.hex -motorola -crop START LIMIT -offset -START -o back.bin -binary", "wm",
     0x8000},
    {"wm_srec_cat_top", "srec_cat",
     "srec_cat prog.hex -motorola -crop START LIMIT -offset -START -o back.bin -binary", "wm",
     0xFC18},
    {"wi_srec_cat", "srec_cat",
     "srec_cat prog.hex -intel -crop START LIMIT -offset -START -o back.bin -binary", "wi", 0x0000},
    {"wi_srec_cat_top", "srec_cat",
     "srec_cat prog.hex -intel -crop START LIMIT -offset -START -o back.bin -binary", "wi", 0xFC18},
};

// Replaces every occurrence of name. The search resumes at the start of the inserted value, so a
// value containing name, or an empty name, would loop for ever.
std::string replaced(std::string text, const std::string& name, const std::string& value) {
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at))
        text.replace(at, name.size(), value);
    return text;
}

// A fixture of its own, because every TEST_P of a fixture runs with all the cases instantiated for
// it.
class Written : public testing::TestWithParam<InteropCase> {};

TEST_P(Written, ToolReadsBackTheSameBytes) {
    const InteropCase& test = GetParam();
    if (std::system(("command -v " + std::string(test.tool) + " > /dev/null").c_str()) != 0) {
        GTEST_SKIP() << test.tool << " is not installed";
    }
    z8dis_test::TempDir dir;
    std::string program(1000, '\0');
    for (std::size_t i = 0; i < program.size(); ++i) {
        program[i] = static_cast<char>((i * 151 + (i >> 3) * 7 + 0x3D) & 0xFF);
    }
    z8dis_test::write_file(dir.file("prog.bin"), program);
    const unsigned end = test.start + program.size() - 1;
    const ProcessResult run = run_z8dis(
        dir, "",
        "rb prog.bin " + z8dis::hex_text(test.start, 4) + "\n" + test.load + " prog.hex " +
            z8dis::hex_text(test.start, 4) + " " + z8dis::hex_text(end, 4) + "\nx\n");
    EXPECT_EQ(run.status, 0) << run.output;
    // srec_cat places binary output by address, so its commands shift the data down by START to
    // begin at zero. The objcopy commands have no placeholders and pass through unchanged.
    std::string command = replaced(test.command, "START", "0x" + z8dis::hex_text(test.start, 4));
    // Five digits, because the address after the last can be 0x10000: 0xFC18 + 1000.
    command = replaced(command, "LIMIT", "0x" + z8dis::hex_text(end + 1, 5));
    ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && " + command).c_str()), 0)
        << command;
    EXPECT_TRUE(z8dis_test::read_file(dir.file("back.bin")) == program);
}

INSTANTIATE_TEST_SUITE_P(Tools, Written, testing::ValuesIn(WRITTEN_CASES),
                         [](const testing::TestParamInfo<InteropCase>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
