// The u and uf listings: page layout, the current address, and the listing file's questions,
// appends and write errors.
#include "render/listing.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "io/hex.hpp"
#include "monitor/monitor.hpp"

namespace z8dis {
namespace {

namespace fs = std::filesystem;

// Answers from a script; prompts are echoed to the console as the real monitor shows them.
class ScriptSource : public LineSource {
public:
    // Keeps a reference to the console stream, which must outlive this object; the answers are
    // moved in.
    ScriptSource(std::ostream& console, std::vector<std::string> lines)
        : console_(console), lines_(std::move(lines)) {}
    bool read_line(const std::string& prompt, std::string& line) override {
        console_ << prompt;
        // A script that has run out stands for end of input. The prompt is already out by then,
        // line stays as it was, and next_ does not move, so later calls return false as well.
        if (next_ == lines_.size()) return false;
        line = lines_[next_++];
        return true;
    }
    // Counts the answers handed out, not the prompts shown: a question that met the end of the
    // script adds nothing.
    std::size_t lines_read() const { return next_; }

private:
    std::ostream& console_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// The parts of a monitor run that u and uf use.
struct Monitor {
    // The image must have its full size before a test stores bytes or lists a page. A pair of zero
    // bytes lists as "dec    r:0", which is why the unused memory fills the expected pages with
    // that line.
    explicit Monitor(std::vector<std::string> answers = {}) : source(console, std::move(answers)) {
        memory.image.assign(IMAGE_SIZE, 0);
    }
    // The address is a 16-bit copy, so the increment goes from 0xFFFF to 0x0000 and the bytes may
    // run over the top of memory.
    void put(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
        for (std::uint8_t byte : bytes) set_image_byte(memory.image, address++, byte);
    }
    void u() { disassemble_page(memory, console); }
    // What the command loop does for uf.
    void uf() {
        // The questions are asked only while no file is open. A failed open leaves the file
        // closed, so the next uf asks again; the page is listed either way.
        if (!listing.file.is_open()) open_listing_file(listing, source, console);
        disassemble_page_to_file(memory, listing, console);
    }
    // Empties the buffer after copying it, so that a comparison covers only what was written since
    // the last call.
    std::string take_console() {
        std::string text = console.str();
        console.str("");
        return text;
    }

    // Must stay declared before source, which is given a reference to it: members are constructed
    // in this order and destroyed in reverse.
    std::ostringstream console;
    ScriptSource source;
    Memory memory;
    ListingFile listing;
};

// The line end after the last line adds no empty entry, so a page of twenty lines gives exactly
// twenty strings.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened reads as an
// empty string, just like an empty file.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ScriptSource echoes prompts but not answers, so in the expected console text the two prompts
// follow each other directly.
const char* const NAME_PROMPT = "\nEnter a filename for disasm output:";
const char* const HEX_PROMPT = "Do you want hex listing included (y/n):";

// The expected line has no line end. It is made of four address digits, two blanks, ten characters
// for the bytes and then the instruction text, which therefore starts at column 16.
struct LineCase {
    std::uint16_t address;
    std::vector<std::uint8_t> bytes;
    const char* line;
};

// clang-format off
const LineCase LINE_CASES[] = {
    {0x1000, {0xE5, 0xE1, 0x30}, "1000  e5 e1 30  ld     r:48,@r1"},
    {0x0200, {0x8B, 0xFE},       "0200  8b fe     jr     always,$0200"},
    {0x0000, {0x0F},             "0000  0f        invalid???"},
    {0x0010, {0x01, 0xE7},       "0010  01 e7     dec\t@r7"},
    {0x0300, {0xFF},             "0300  ff        nop   "},
    {0xabcd, {0x8F},             "abcd  8f        di     "},
    {0x4000, {0x07, 0xE3, 0x05}, "4000  07 e3 05  add    @r3,#5"},
    {0xFFFF, {0xD6, 0x12, 0x34}, "ffff  d6 12 34  call   $1234"},
    {0xFFFE, {0xBB, 0xFC},       "fffe  bb fc     jr     ugt,$fffc"},
};
// clang-format on

TEST(DisassemblePage, FirstLineLayout) {
    // A new Monitor for each row keeps one row's bytes out of the next. Jump targets count from
    // the address after the instruction: at 0xFFFE the bytes bb fc give 0x0000 - 4, shown as
    // $fffc. The call at 0xFFFF takes its two operand bytes from 0x0000 and 0x0001.
    for (const LineCase& c : LINE_CASES) {
        SCOPED_TRACE(c.line);
        Monitor m;
        m.put(c.address, c.bytes);
        m.memory.current_address = c.address;
        m.u();
        const std::vector<std::string> lines = lines_of(m.take_console());
        // A fatal check, because lines[0] would be out of range on an empty page.
        ASSERT_EQ(lines.size(), 20u);
        EXPECT_EQ(lines[0], c.line);
    }
}

TEST(DisassemblePage, TwentyLinesAdvancingByEachLength) {
    Monitor m;
    // These seven bytes form four instructions of 1, 3, 1 and 2 bytes. An invalid opcode takes one
    // byte, and the listing goes on at the next.
    m.put(0x0100, {0x8F, 0x04, 0x20, 0xE3, 0x0F, 0x38, 0xE5});
    m.memory.current_address = 0x0100;
    m.u();
    const std::string expected =
        "0100  8f        di     \n"
        "0101  04 20 e3  add    r3,r:32\n"
        "0104  0f        invalid???\n"
        "0105  38 e5     ld     r3,r5\n";
    std::string rest;
    // The other sixteen lines each take two zero bytes: 0x0107 + 32 = 0x0127, which is also where
    // the current address must stop.
    for (std::uint16_t address = 0x0107; address < 0x0107 + 32; address += 2)
        rest += hex_text(address, 4) + "  00 00     dec    r:0\n";
    EXPECT_EQ(m.take_console(), expected + rest);
    EXPECT_EQ(m.memory.current_address, 0x0127);
}

TEST(DisassemblePage, SecondPageContinuesWhereTheFirstStopped) {
    Monitor m;
    m.u();
    const std::vector<std::string> first = lines_of(m.take_console());
    m.u();
    const std::vector<std::string> second = lines_of(m.take_console());
    ASSERT_EQ(first.size(), 20u);
    ASSERT_EQ(second.size(), 20u);
    EXPECT_EQ(first.back(), "0026  00 00     dec    r:0");
    EXPECT_EQ(second.front(), "0028  00 00     dec    r:0");
    // Two pages of twenty two-byte instructions cover 80 bytes, or 0x50.
    EXPECT_EQ(m.memory.current_address, 0x0050);
}

TEST(DisassemblePage, WrapsPastTheTopOfMemory) {
    Monitor m;
    // Three one-byte lines fill 0xFFFD to 0xFFFF. The other seventeen take 34 bytes from 0x0000,
    // which leaves the current address at 0x0022.
    m.put(0xFFFD, {0x0F, 0x0F, 0x0F});
    m.memory.current_address = 0xFFFD;
    m.u();
    const std::vector<std::string> lines = lines_of(m.take_console());
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[2], "ffff  0f        invalid???");
    EXPECT_EQ(lines[3], "0000  00 00     dec    r:0");
    EXPECT_EQ(lines[4], "0002  00 00     dec    r:0");
    EXPECT_EQ(m.memory.current_address, 0x0022);
}

TEST(PrintRawBytes, TenCharactersForEveryLength) {
    Monitor m;
    // The bytes lie across the top of memory, so a count of 3 from 0xFFFE must fetch its last byte
    // from 0x0000.
    m.put(0xFFFE, {0xAB, 0xCD});
    m.put(0x0000, {0xEF});
    // A count of zero appends nothing, not even padding; the other counts are padded to ten
    // characters.
    const char* const expected[4] = {"", "ab        ", "ab cd     ", "ab cd ef  "};
    for (int count = 0; count <= 3; ++count) {
        SCOPED_TRACE(count);
        std::string sink;
        print_raw_bytes(m.memory.image, sink, 0xFFFE, count);
        EXPECT_EQ(sink, expected[count]);
    }
}

// The console page of twenty two-byte instructions from start, after whatever was asked.
std::string zero_page(std::uint16_t start, bool with_hex) {
    std::string page;
    for (int line = 0; line < 20; ++line) {
        const auto address = static_cast<std::uint16_t>(start + 2 * line);
        // The eight blanks replace all sixteen characters of address and bytes, so the instruction
        // text moves left in a listing without hex.
        page += with_hex ? hex_text(address, 4) + "  00 00     " : std::string(8, ' ');
        page += "dec    r:0\n";
    }
    return page;
}

class ListingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "z8dis-listing-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer, and pattern
        // holds the real name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(ListingFileTest, HexListingRepeatsTheConsoleLines) {
    const fs::path file = dir / "out.lst";
    Monitor m({file.string(), "y"});
    m.put(0x1000, {0xE5, 0xE1, 0x30});
    m.memory.current_address = 0x1000;
    m.uf();
    const std::string console = m.take_console();
    const std::string prompts = std::string(NAME_PROMPT) + HEX_PROMPT;
    // The prompts go to the console alone. They are checked and cut off first, so that the rest
    // can be compared with the file as a whole.
    ASSERT_EQ(console.substr(0, prompts.size()), prompts);
    const std::string page = console.substr(prompts.size());
    EXPECT_EQ(page.substr(0, 32), "1000  e5 e1 30  ld     r:48,@r1\n");
    EXPECT_EQ(read_file(file), page);
    EXPECT_TRUE(m.listing.with_hex);
    // One instruction of three bytes and nineteen of two make 41 bytes, or 0x29.
    EXPECT_EQ(m.memory.current_address, 0x1029);
}

TEST_F(ListingFileTest, WithoutHexEightBlanksReplaceAddressAndBytes) {
    const fs::path file = dir / "out.lst";
    Monitor m({file.string(), "n"});
    m.put(0x1000, {0xE5, 0xE1, 0x30});
    m.memory.current_address = 0x1000;
    m.uf();
    const std::vector<std::string> lines = lines_of(read_file(file));
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "        ld     r:48,@r1");
    EXPECT_EQ(lines[1], "        dec    r:0");
    // The same end address as with hex: the answer changes the text in the file, not how far the
    // page reaches.
    EXPECT_EQ(m.memory.current_address, 0x1029);
}

TEST_F(ListingFileTest, OnlyAReplyStartingWithYSelectsHex) {
    const struct {
        const char* reply;
        // Only the first character counts, in either case: "yes" selects hex, while " y" does not
        // because the blank is not skipped. An empty reply means no.
        bool hex;
    } cases[] = {{"y", true},  {"Y", true}, {"yes", true}, {"n", false},
                 {"N", false}, {"", false}, {"x", false},  {" y", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // All rounds use the same name, yet the file must hold exactly one page, so opening it
        // discards what the previous round wrote. It is also read while the Monitor still has it
        // open, so uf must have flushed the page before returning.
        const fs::path file = dir / "reply.lst";
        Monitor m({file.string(), c.reply});
        m.uf();
        EXPECT_EQ(m.listing.with_hex, c.hex);
        EXPECT_EQ(read_file(file), zero_page(0, c.hex));
    }
}

TEST_F(ListingFileTest, LaterUfAppendsWithoutAskingAndUNeverWrites) {
    const fs::path file = dir / "out.lst";
    Monitor m({file.string(), "n"});
    m.uf();
    m.take_console();
    // Both commands share the current address. This u moves it from 0x28 to 0x50 without writing,
    // so the file has the pages from 0x00 and 0x50 with a gap between them.
    m.u();
    EXPECT_EQ(m.take_console(), zero_page(0x28, true));
    m.uf();
    EXPECT_EQ(m.take_console(), zero_page(0x50, true));
    EXPECT_EQ(m.source.lines_read(), 2u);
    EXPECT_EQ(read_file(file), zero_page(0, false) + zero_page(0x50, false));
    EXPECT_EQ(m.memory.current_address, 0x0078);
}

TEST_F(ListingFileTest, FailedOpenStillListsAndAsksAgainNextTime) {
    const fs::path good = dir / "second.lst";
    // The directory "missing" is not created, so the first open fails. The hex question is then
    // left out, which is why the second answer is taken as a file name and "Y" is still there for
    // the second uf.
    Monitor m({(dir / "missing" / "out.lst").string(), good.string(), "Y"});
    m.uf();
    EXPECT_EQ(m.take_console(),
              NAME_PROMPT + std::string("Can't open output file\n") + zero_page(0, true));
    EXPECT_FALSE(m.listing.file.is_open());
    m.uf();
    EXPECT_EQ(m.take_console(), NAME_PROMPT + std::string(HEX_PROMPT) + zero_page(0x28, true));
    // The page listed after the failed open is not made up for later.
    EXPECT_EQ(read_file(good), zero_page(0x28, true));
}

TEST_F(ListingFileTest, NameIsUsedWhole) {
    // The name has 21 + 180 + 5 = 206 characters with a blank at either end, so trimming it or
    // cutting it short would miss the file looked up below.
    const std::string name = " listing with blanks " + std::string(180, 'n') + ".lst ";
    Monitor m({(dir / name).string(), "n"});
    m.uf();
    ASSERT_TRUE(fs::exists(dir / name));
    EXPECT_EQ(read_file(dir / name), zero_page(0, false));
}

TEST_F(ListingFileTest, EndOfInputAtTheQuestions) {
    // At the name: no file, no message, no hex question; the page still goes to the console.
    Monitor at_name;
    at_name.uf();
    EXPECT_EQ(at_name.take_console(), NAME_PROMPT + zero_page(0, true));
    EXPECT_FALSE(at_name.listing.file.is_open());
    EXPECT_TRUE(fs::is_empty(dir));

    // At the hex question: the file is open, and no answer means no.
    const fs::path file = dir / "out.lst";
    Monitor at_hex({file.string()});
    at_hex.uf();
    // The console shows addresses and bytes whatever the hex answer is; with_hex applies to the
    // file.
    EXPECT_EQ(at_hex.take_console(), NAME_PROMPT + std::string(HEX_PROMPT) + zero_page(0, true));
    EXPECT_FALSE(at_hex.listing.with_hex);
    EXPECT_EQ(read_file(file), zero_page(0, false));
}

// Whole sessions through the command loop: typed lines in, console after the menu and the file
// out. @ stands for the test's directory.
struct SessionCase {
    // The console text is compared from the first command prompt on, and typed lines do not appear
    // in it because the input is not echoed.
    const char* name;
    const char* input;
    std::string console;
    std::string file;  // "-" when no file may exist
};

// The directory's name is known only at run time, so the rows write @ and it is filled in before
// the session starts.
std::string replace_dir(const std::string& text, const std::string& dir) {
    std::string result;
    for (char ch : text) {
        if (ch == '@') {
            result += dir;
        } else {
            result += ch;
        }
    }
    return result;
}

const char* const COMMAND_PROMPT = "\nEnter Command:";
// Both the x command and the end of input finish this way, after one more command prompt.
const char* const END = "\nEnter Command:\nEnd Program\n";

TEST_F(ListingFileTest, SessionsThroughTheCommandLoop) {
    // An address given to uf moves the shared current address: uf 100 lists 40 bytes, so the u
    // after it starts at 0x128. In the CR LF row the CR must not become part of the file name, or
    // a.lst would not be found.
    const SessionCase cases[] = {
        {"uf 100 after u 200 lists from 0100 to both, then u goes on",
         "u 200\nuf 100\n@/a.lst\nn\nu\nx\n",
         COMMAND_PROMPT + zero_page(0x200, true) + COMMAND_PROMPT + NAME_PROMPT + HEX_PROMPT +
             zero_page(0x100, true) + COMMAND_PROMPT + zero_page(0x128, true) + END,
         zero_page(0x100, false)},
        {"end of input at the file name", "uf\n",
         COMMAND_PROMPT + std::string(NAME_PROMPT) + zero_page(0, true) + END, "-"},
        {"end of input at the hex question", "uf 10\n@/a.lst\n",
         COMMAND_PROMPT + std::string(NAME_PROMPT) + HEX_PROMPT + zero_page(0x10, true) + END,
         zero_page(0x10, false)},
        {"CR LF line ends", "uf\r\n@/a.lst\r\ny\r\nuf\r\nx\r\n",
         COMMAND_PROMPT + std::string(NAME_PROMPT) + HEX_PROMPT + zero_page(0, true) +
             COMMAND_PROMPT + zero_page(0x28, true) + END,
         zero_page(0, true) + zero_page(0x28, true)},
    };
    for (const SessionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each session starts in an empty directory: rows share the name a.lst, and the "-" row
        // checks that nothing was created.
        fs::remove_all(dir);
        fs::create_directory(dir);
        std::istringstream in(replace_dir(c.input, dir.string()));
        std::ostringstream out;
        EXPECT_EQ(run_monitor(in, out), 0);
        const std::string console = out.str();
        const std::size_t menu_end = console.find(COMMAND_PROMPT);
        // A fatal check, because substr would throw if the prompt were not found.
        ASSERT_NE(menu_end, std::string::npos);
        EXPECT_EQ(console.substr(menu_end), c.console);
        if (c.file == "-") {
            EXPECT_TRUE(fs::is_empty(dir));
        } else {
            EXPECT_EQ(read_file(dir / "a.lst"), c.file);
        }
    }
}

TEST(ListingFileErrors, WriteErrorIsReportedOnce) {
    // On Linux /dev/full opens normally and fails writes as if the disk were full, so the error
    // comes from writing and not from opening.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Monitor m({"/dev/full", "y"});
    m.uf();
    const std::string first = m.take_console();
    const std::string message = "Error writing listing file\n";
    // Guards the subtraction below, which would wrap around for a shorter text.
    ASSERT_GE(first.size(), message.size());
    EXPECT_EQ(first.substr(first.size() - message.size()), message);
    // find gives the first occurrence; if that is the one at the very end, the message was printed
    // once.
    EXPECT_EQ(first.find(message), first.size() - message.size());
    m.uf();
    // The second uf shows just the page: no questions, and no second message.
    EXPECT_EQ(m.take_console(), zero_page(0x28, true));
    EXPECT_EQ(m.memory.current_address, 0x0050);
}

}  // namespace
}  // namespace z8dis
