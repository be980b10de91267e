// The bundled examples through the built binaries: each assembles to its checked-in object
// file, and loads into the monitor, from Motorola and from Intel records, as the same image.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.hpp"

namespace {

using namespace z8test;

struct Example {
    const char* name;
    int bytes;                    // the assembler's byte total
    const char* first_code_line;  // "u c" lists the reset entry at $000C first
};

// clang-format off
const Example EXAMPLES[] = {
    {"blink",  56,  "000c  8f        di     "},
    {"echo",   116, "000c  8f        di     "},
    {"table",  136, "000c  8f        di     "},
    {"timer",  49,  "000c  8f        di     "},
    {"bcd",    52,  "000c  8f        di     "},
};
// clang-format on

// The image that the S1 records of a Motorola file describe, decoded here independently of
// both programs; the checksum of every record is checked on the way.
std::vector<std::uint8_t> image_from_s_records(const std::string& text) {
    std::vector<std::uint8_t> image(0x10000, 0);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("S1", 0) != 0) continue;
        std::vector<unsigned> bytes;
        for (std::size_t i = 2; i + 1 < line.size(); i += 2) {
            bytes.push_back(static_cast<unsigned>(std::stoul(line.substr(i, 2), nullptr, 16)));
        }
        unsigned sum = 0;
        for (unsigned b : bytes) sum += b;
        EXPECT_EQ(sum & 0xFF, 0xFFu) << "checksum of " << line;
        EXPECT_EQ(bytes.size(), bytes[0] + 1u) << "count of " << line;
        const unsigned address = bytes[1] * 256 + bytes[2];
        for (std::size_t i = 3; i + 1 < bytes.size(); ++i) {
            image[(address + i - 3) & 0xFFFF] = static_cast<std::uint8_t>(bytes[i]);
        }
    }
    return image;
}

class ExamplesTest : public ScratchDirTest {
protected:
    int assemble(const Example& example, const std::string& options, std::string& output) {
        fs::copy_file(source(example), dir / (std::string(example.name) + ".asm"),
                      fs::copy_options::overwrite_existing);
        return run(quoted(Z8ASM_BINARY) + " " + example.name + options, output);
    }

    // Loads a hex file into a fresh monitor, lists $000C and writes the whole image.
    int load(const std::string& command, const std::string& file, std::string& output) {
        std::ofstream(dir / ".typed")
            << command << " " << file << "\nu c\nwb image.bin 0 ffff\nx\n";
        return run(quoted(Z8DIS_BINARY) + " < .typed", output);
    }

    static fs::path source(const Example& example) {
        return fs::path(Z8_SOURCE_DIR) / "examples" / (std::string(example.name) + ".asm");
    }
    static fs::path golden(const Example& example) {
        return fs::path(Z8_SOURCE_DIR) / "examples" / (std::string(example.name) + ".hex");
    }
};

TEST_F(ExamplesTest, EachAssemblesToItsCheckedInObjectFile) {
    for (const Example& example : EXAMPLES) {
        SCOPED_TRACE(example.name);
        std::string output;
        ASSERT_EQ(assemble(example, "", output), 0) << output;
        EXPECT_NE(output.find("\t" + std::to_string(example.bytes) + " Bytes Generated.\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(read_file(dir / (std::string(example.name) + ".hex")),
                  read_file(golden(example)));

        // The README's command: listing and symbol table change nothing in the object file.
        ASSERT_EQ(assemble(example, " -l -s", output), 0) << output;
        EXPECT_NE(output.find("\nSymbol Table:\n\n"), std::string::npos);
        EXPECT_EQ(read_file(dir / (std::string(example.name) + ".hex")),
                  read_file(golden(example)));
    }
}

TEST_F(ExamplesTest, EachLoadsIntoTheMonitorFromMotorolaAndIntelRecords) {
    for (const Example& example : EXAMPLES) {
        SCOPED_TRACE(example.name);
        const std::vector<std::uint8_t> expected = image_from_s_records(read_file(golden(example)));

        std::string output;
        fs::copy_file(golden(example), dir / "golden.hex", fs::copy_options::overwrite_existing);
        ASSERT_EQ(load("rm", "golden.hex", output), 0) << output;
        EXPECT_NE(output.find("Loading Motorola Hex file\n\nHex load starting at 0000\n"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find(std::string("Enter Command:") + example.first_code_line + "\n"),
                  std::string::npos)
            << output;
        const std::string image_text = read_file(dir / "image.bin");
        EXPECT_EQ(std::vector<std::uint8_t>(image_text.begin(), image_text.end()), expected);

        ASSERT_EQ(assemble(example, " -i", output), 0) << output;
        ASSERT_EQ(load("ri", std::string(example.name) + ".hex", output), 0) << output;
        EXPECT_NE(output.find("Loading Intel Hex file\n\nHex load starting at 0000\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(read_file(dir / "image.bin"), image_text);
    }
}

// The Z8 Encore! example is eZ8 code in the chip maker's notation: its CPU directive selects the
// eZ8, and the monitor lists it under cpu ez8 in that notation, the peripherals' 12-bit
// addresses whole and the manual's working-register escapes as working registers.
TEST_F(ExamplesTest, TheEncoreExampleAssemblesAndListsAsEz8Code) {
    const Example example{"encore_hello", 131, ""};
    std::string output;
    ASSERT_EQ(assemble(example, " --syntax=zilog", output), 0) << output;
    EXPECT_NE(output.find("\t131 Bytes Generated.\n"), std::string::npos) << output;
    EXPECT_EQ(read_file(dir / "encore_hello.hex"), read_file(golden(example)));

    std::ofstream(dir / ".typed") << "cpu ez8\nsx zilog\nrm encore_hello.hex\nu 40\nu 83\nx\n";
    ASSERT_EQ(run(quoted(Z8DIS_BINARY) + " < .typed", output), 0) << output;
    for (const char* line : {
             "0040  8f              di     \n",
             "0041  e9 04 0f fe     ldx    SPH,#%04\n",
             "0071  e8 f4 0e e0     ldx    r0,%F40\n",
             "0083  e8 f4 1e e1     ldx    r1,%F41\n",
             "0087  f6 21 f9        btj    0,2,r1,%0083\n",
             "008a  94 0f 40        ldx    %F40,r0\n",
         }) {
        EXPECT_NE(output.find(line), std::string::npos) << line << output;
    }

    // The simulator runs classic code only: the eZ8's is refused, not run as if it were classic.
    fs::copy_file(golden(example), dir / "golden.hex", fs::copy_options::overwrite_existing);
    EXPECT_EQ(shell_status("cd " + quoted(dir) + " && " + quoted(Z8DIS_BINARY) +
                           " --run golden.hex --cpu ez8 > serial.out 2> state.err"),
              2);
}

// The project folder: a header with names and a macro, one source built twice by its Makefile,
// release and debug; a change to the header rebuilds, an error shows as an editor reads it.
TEST_F(ExamplesTest, TheProjectBuildsWithMake) {
    const fs::path project = fs::path(Z8_SOURCE_DIR) / "examples" / "project";
    for (const char* file : {"Makefile", "board.inc", "lights.asm"}) {
        fs::copy_file(project / file, dir / file);
    }
    const std::string make = "make Z8ASM=" + quoted(Z8ASM_BINARY);
    std::string output;
    ASSERT_EQ(run(make + " all debug", output), 0) << output;
    for (const char* built : {"lights.hex", "lights-debug.hex", "lights.sym", "lights.d"}) {
        EXPECT_EQ(read_file(dir / built), read_file(project / "expected" / built)) << built;
    }
    EXPECT_NE(
        read_file(dir / "lights-debug.lst").find("\n001d 2c 14     +        LD      R2,#PAUSE\n"),
        std::string::npos);
    ASSERT_EQ(run(make, output), 0);
    EXPECT_EQ(output, "make: Nothing to be done for 'all'.\n");

    // A broken header: make runs z8asm again, which names the header's line and the call. (In an
    // expansion the column counts in the expanded text, where INNER is INNER??1.)
    std::string header = read_file(dir / "board.inc");
    header.replace(header.find("DJNZ    R3,INNER"), 16, "DJNZ    R3,INNR");
    write_file(dir / "board.inc", header);
    EXPECT_NE(run(make, output), 0);
    EXPECT_NE(output.find("board.inc:17:23: error: undefined label 'INNR'\n"
                          "lights.asm:24: note: in the expansion of macro 'WAIT' called here\n"),
              std::string::npos)
        << output;
}

// The firmware test: `make test` passes only when the program reaches PASS and leaves the sum
// it was built for; a wrong table runs into FAIL, a wrong expectation is named, and either way
// make fails, as a CI job needs it to.
struct SelftestCase {
    const char* name;
    const char* table;  // the source's table line
    const char* make_arguments;
    bool passes;
    const char* stop;  // a text of the run's state
};

// clang-format off
const SelftestCase SELFTEST_CASES[] = {
    {"as shipped",          nullptr,                              "",       true,
     "Reached --until 0027 (PASS)\n"},
    {"a wrong table",       "TABLE:  DB      $01,$03,$04,$08,$10,$20", "",  false,
     "Breakpoint at 0029 (FAIL)\n"},
    {"another expectation", nullptr,                              " SUM=3e", false,
     "Expected r:30=3e, found 3f\n"},
};
// clang-format on

TEST_F(ExamplesTest, TheFirmwareTestRunsWithMakeTest) {
    const fs::path selftest = fs::path(Z8_SOURCE_DIR) / "examples" / "selftest";
    const std::string make = "make Z8ASM=" + quoted(Z8ASM_BINARY) + " Z8DIS=" + quoted(Z8DIS_BINARY);
    for (const SelftestCase& c : SELFTEST_CASES) {
        SCOPED_TRACE(c.name);
        for (const char* file : {"Makefile", "selftest.asm"}) {
            fs::copy_file(selftest / file, dir / file, fs::copy_options::overwrite_existing);
        }
        if (c.table != nullptr) {
            std::string source = read_file(dir / "selftest.asm");
            const std::size_t at = source.find("TABLE:");
            ASSERT_NE(at, std::string::npos);
            source.replace(at, source.find('\n', at) - at, c.table);
            write_file(dir / "selftest.asm", source);
        }
        std::string output;
        ASSERT_EQ(run(make + " clean", output), 0) << output;
        const int status = run(make + " test" + c.make_arguments, output);
        EXPECT_EQ(status == 0, c.passes) << output;
        EXPECT_NE(output.find(c.stop), std::string::npos) << output;
    }
}

// Each example runs in the simulator as a firmware test would: its serial output, how it ended
// and the registers that hold its results.
struct ExampleRun {
    const char* name;
    const char* command;  // after z8dis, in the folder holding the example's object file
    int status;
    std::string serial;            // standard output, whole
    std::vector<const char*> end;  // texts of standard error
};

const ExampleRun EXAMPLE_RUNS[] = {
    {"echo, input from a file",
     "--run echo.hex --sin typed.txt --idle 50",
     0,
     "Z8 echo at 9600 baud\r\nhello\r\n",
     {"Idle: no input left and no output for 50 ms\n", "IMR=88"}},
    {"echo, input from standard input",
     "--run echo.hex --idle 20 < typed.txt",
     0,
     "Z8 echo at 9600 baud\r\nhello\r\n",
     {"Idle: no input left"}},
    {"echo, input that never ends",
     "--run echo.hex --idle 20 --steps 200000 < /dev/zero",
     3,
     "",
     {"Stopped after 200000 instructions\n"}},
    {"timer",
     "--run timer.hex",
     0,
     "",
     {"Jump to itself at 002a with interrupts off\n", "r4=0a", "CYCLES=400162"}},
    {"bcd",
     "--run bcd.hex",
     0,
     "",
     {"Jump to itself at 0031 with interrupts off\n", "r4=49 r5=50 r6=50 r7=49"}},
};

TEST_F(ExamplesTest, EachRunsInTheSimulator) {
    for (const char* name : {"echo", "timer", "bcd"}) {
        fs::copy_file(fs::path(Z8_SOURCE_DIR) / "examples" / (std::string(name) + ".hex"),
                      dir / (std::string(name) + ".hex"), fs::copy_options::overwrite_existing);
    }
    write_file(dir / "typed.txt", "hello\r");
    for (const ExampleRun& run_case : EXAMPLE_RUNS) {
        SCOPED_TRACE(run_case.name);
        const int status = shell_status("cd " + quoted(dir) + " && " + quoted(Z8DIS_BINARY) + " " +
                                        run_case.command + " > serial.out 2> state.err");
        const std::string serial = read_file(dir / "serial.out");
        const std::string state = read_file(dir / "state.err");
        EXPECT_EQ(status, run_case.status) << state;
        if (run_case.status == 0) {
            EXPECT_EQ(serial, run_case.serial);
        }
        for (const char* text : run_case.end)
            EXPECT_NE(state.find(text), std::string::npos) << state;
    }
}

}  // namespace
