// The command loop, its tokens and arguments, the end of input, and the memory commands d and a.
#include "monitor/monitor.hpp"

#include <gtest/gtest.h>

#include <new>

#include "io/hex.hpp"
#include "test_support.hpp"

namespace {

// Types command lines into the monitor and compares what it prints, mostly character for
// character, so prompts, blank lines and messages are all pinned down. Tables hold the input and
// expected text of each case; the loops further down feed them to run_session, which runs one
// session and gives back its output, or call run_monitor and run_program directly with string
// streams. Memory is not inspected from outside: a case stores bytes with one command and shows
// them with a later one in the same session. Sessions share no memory, so a case may expect 00 at
// an address that another case has written.
const std::string MENU =
    "rb <filename> (addr) Read binary file into buffer starting at addr\n"
    "ri <filename> Read Intel File into buffer\n"
    "rm <filename> Read Motorola File into buffer\n"
    "u  (pcvalue)  disasm @ pcvalue for 20 lines\n"
    "uf (pcvalue)  disasm @ pcvalue for 20 lines, also output to file\n"
    "d  (hexval)   dumpmem @ hexval for 256 bytes\n"
    "a  (hexval)   Alter memory starting at hexval\n"
    "bf <filename> (hexval) Read Basic textfile into mem @ hexval\n"
    "wb <filename> <start addr> <end addr> Write binary file from buffer\n"
    "wm <filename> <start addr> <end addr> Write Motorola file from buffer\n"
    "wi <filename> <start addr> <end addr> Write Intel file from buffer\n"
    "f  <start addr> <end addr> <byte> Fill memory with byte\n"
    "m  <start addr> <end addr> <dest addr> Move memory to dest addr\n"
    "c  <start addr> <end addr> <dest addr> Compare memory with dest addr\n"
    "se <start addr> <end addr> <byte>... Search memory for bytes\n"
    "ls <filename> Load symbol file\n"
    "lc Clear symbols\n"
    "sx (zilog|native) Listing notation\n"
    "cpu (z8|z86c|ez8) Instruction set: Z8, with the CMOS parts' own, or eZ8 (listing only)\n"
    "r             Show the CPU state\n"
    "rs <name> <value> Set a register: PC, SP, RP, FLAGS, a control register, r0-r15\n"
    "dr            Dump the register file\n"
    "ar (reg)      Alter registers starting at reg\n"
    "dd (hexval)   Dump data memory @ hexval for 256 bytes\n"
    "ad (hexval)   Alter data memory starting at hexval\n"
    "t  (n)        Trace n instructions (default 1)\n"
    "p             Trace one instruction; a call runs until it returns\n"
    "g  (addr) (n) Run from addr (default PC) until a stop, at most n instructions\n"
    "b  <addr>     Set a breakpoint\n"
    "bc (addr)     Clear the breakpoint at addr, or all\n"
    "bl            List the breakpoints\n"
    "irq <n>       Raise interrupt request n (0-5)\n"
    "reset         Reset the CPU: PC 000c, control registers\n"
    "cy            Cycles and time since the last cy\n"
    "sin <filename> | \"text\"  Queue serial input\n"
    "sdelay (ms)   Line delay of queued serial input (default 100)\n"
    "clk (mhz)     Crystal frequency (default 8)\n"
    "mem data split|same, mem 80-ef on|off  Memory of the simulated part\n"
    "?  Display this menu\n"
    "x  Exit program\n";
// Printed once before the first prompt. The file-loading test also uses its length to find where
// the load messages begin.
const std::string START = "\nZ8 Disassembler Ver 1.0\n\n" + MENU;
// Printed when the session ends, whether by x, q or quit or because the input ran out.
const std::string END = "\nEnd Program\n";
// Starts with a line end but has none after it, and typed input is not echoed, so the answers to
// two silent commands show up as P + P. The read that meets the end of input prints its prompt
// too, which is why a session of empty input still expects one P.
const std::string P = "\nEnter Command:";
// Heading of the a command. Each cell follows as address, old value and a blank, with no line end,
// so successive cells run together in the expected text. The address moves on by the number of
// values in an answer: at 0100 the answer "12 34,56" fills 0100 to 0102 and the next cell shown is
// 0103. An empty answer keeps the byte and moves on by one.
const std::string ALTER = "\nAlter memory -- Enter '.' to exit\n";
// Shared by the file commands when a parameter is left out; each such command also makes the exit
// status 1.
const std::string MISSING = "\nMissing required parameters\n";
// The radix command prints this both when it only asks and when it sets a value, so the expected
// text is the same for "radix 16" and a following plain "radix".
std::string RADIX(const std::string& radix) {
    return "\nRadix of native register numbers and immediates: " + radix + "\n";
}
// Belongs to standard error, so it goes in the errors member of a case and not in its output. An
// unknown word does not count as a failed command: the status stays 0.
std::string UNKNOWN(const std::string& word) {
    return "unknown command '" + word + "' (? lists the commands)\n";
}
// Goes to standard output in the middle of an alter command. The same cell is shown again after
// it, with its old value, because the refused answer stored nothing, not even the valid numbers
// beside the wrong word.
std::string NOT_HEX(const std::string& word) {
    return "\nNot a hex number: " + word + " (nothing stored; '.' exits)\n";
}

// One typed session and everything it must produce. The last two members have defaults, so most
// rows give only three values; since initialisation goes by position, a row that expects text on
// standard error must write its status first, even when that is 0.
struct SessionCase {
    const char* what;
    std::string input;
    std::string output;       // between the menu and "End Program"
    int status = 0;           // 1 once any command failed
    std::string errors = "";  // standard error
};

// clang-format off
const SessionCase SESSION_CASES[] = {
    {"end of input at the first prompt",             "",                     P},
    {"x ends; later lines are never read",           "x\na 0\n",             P},
    {"x with further tokens",                        "x 1 2 3 4 5\n",        P},
    {"a last line without line end runs",            "?",                    P + MENU + P},
    {"empty lines and separators only",              "\n , ,,\n\nx\n",       P + P + P + P},
    // Mended: an unknown word was ignored without a word; standard output stays as it was.
    {"command words are lower case, tokens of their own",
     "RB f\nX\nd100\nA\n?x\nx\n",                                            P + P + P + P + P + P, 0,
     UNKNOWN("RB") + UNKNOWN("X") + UNKNOWN("d100") + UNKNOWN("A") + UNKNOWN("?x")},
    {"q and quit are x",                             "q\na 0\n",             P},
    {"quit with further tokens",                     "quit 1\na 0\n",        P},
    {"help CMD prints the command's menu line",
     "help b\nhelp q\nhelp help\nhelp ?\nhelp zz\nhelp\n",
     P + "b  <addr>     Set a breakpoint\n" + P + "x  Exit program\n" + P +
         "help (command) Show that command's line of this menu\n" + P + "?  Display this menu\n" +
         P + "\nUnknown command: zz (? lists the commands)\n" + P + MENU + P,
     1},
    {"? prints the menu",                            "?\nx\n",               P + MENU + P},
    {"comma and blank separate alike",               "a,,12 ,\n.\na , 13\n.\n",
     P + ALTER + "0012: 00 " + P + ALTER + "0013: 00 " + P},
    {"CR LF command lines",                          "a 20\r\n7\r\n.\r\na 20\r\n.\r\n",
     P + ALTER + "0020: 00 0021: 00 " + P + ALTER + "0020: 07 " + P},
    {"a Ctrl-Z ends the input",                      "a 1\n\x1a.\nx\n",      P + ALTER + "0001: 00 " + P},
    {"alter answers: last two digits, leading blank, empty, full stop",
     "a fffe\n123\n 5\n\n.5\na fffe\n\n.\na fffe\n.\n",
     P + ALTER + "fffe: 00 ffff: 00 0000: 00 0001: 00 " + P + ALTER + "fffe: 23 ffff: 05 " + P +
         ALTER + "fffe: 23 " + P},
    // Mended: an answer without digits stored 00 (q, x or exit after a c stored 00 00 0E), and
    // one with a word that is no hex number stored the digits in it.
    {"an answer that is no hex number stores nothing and asks again",
     "a 5\n41\n.\na 5\nzz\nq\nexit\n7 x 8\n12h .\na 5\n.\n",
     P + ALTER + "0005: 00 0006: 00 " + P + ALTER + "0005: 41 " + NOT_HEX("zz") + "0005: 41 " +
         NOT_HEX("q") + "0005: 41 " + NOT_HEX("exit") + "0005: 41 " + NOT_HEX("x") +
         "0005: 41 " + P + ALTER + "0005: 12 " + P},
    {"ar and ad refuse such an answer alike",
     "ar 30\nq\n7\n.\nar 30\n.\nad 40\n1 zz\n.\nad 40\n.\n",
     P + "\nAlter registers -- Enter '.' to exit\n30: 00 " + NOT_HEX("q") + "30: 00 31: 00 " + P +
         "\nAlter registers -- Enter '.' to exit\n30: 07 " + P +
         "\nAlter data memory -- Enter '.' to exit\n0040: 00 " + NOT_HEX("zz") + "0040: 00 " + P +
         "\nAlter data memory -- Enter '.' to exit\n0040: 00 " + P},
    {"a without address goes on where the last command stopped",
     "a 30\n1\n2\n.\na\n.\n",                          P + ALTER + "0030: 00 0031: 00 0032: 00 " + P + ALTER + "0032: 00 " + P},
    {"end of input at the alter prompt ends the command, then the program",
     "a 10\n1\n2",                                     P + ALTER + "0010: 00 0011: 00 0012: 00 " + P},
    {"hex arguments: the accepted spellings, last four digits count",
     "a $1F\n.\na 12345\n.\na 0x1F\n.\na #1f\n.\na h1F\n.\na 1fH\n.\n",
     P + ALTER + "001f: 00 " + P + ALTER + "2345: 00 " + P + ALTER + "001f: 00 " + P + ALTER +
         "001f: 00 " + P + ALTER + "001f: 00 " + P + ALTER + "001f: 00 " + P},
    // Mended: such a word was read by the hex digits in it (a -5 at 0005, b putcc at 00cc), or
    // as 0000 without any (a zz); the command now fails and changes nothing.
    {"an address word that is no hex number is refused, naming it",
     "a -5\na zz\nb putcc\nd $\nu 0x\nad 1fhh\nar 12g\ndd #\nbl\n",
     P + "\nNot a symbol or hex number: -5\n" + P + "\nNot a symbol or hex number: zz\n" + P +
         "\nNot a symbol or hex number: putcc\n" + P + "\nNot a symbol or hex number: $\n" + P +
         "\nNot a symbol or hex number: 0x\n" + P + "\nNot a symbol or hex number: 1fhh\n" + P +
         "\nNot a symbol or hex number: 12g\n" + P + "\nNot a symbol or hex number: #\n" + P +
         "\nNo breakpoints\n" + P,
     1},
    // Mended: "0x" ended the number at its 0, so a 0x100 was address 0000.
    {"a 0x prefix reads as hex, before and after the mend",
     "a 0x200\n.\na 0X1ff\n.\n",                   P + ALTER + "0200: 00 " + P + ALTER + "01ff: 00 " + P},
    // Mended: "12 34 56" stored 12 and dropped the rest.
    {"every value of an alter answer is stored in turn",
     "a 100\n12 34,56\n\n.\na 100\n.\n",
     P + ALTER + "0100: 00 0103: 00 0104: 00 " + P + ALTER + "0100: 12 " + P},
    {"a full stop among the values ends after those before it",
     "a 100\n1 2 . 3\na 100\n7 .\na 100\n.\n",
     P + ALTER + "0100: 00 " + P + ALTER + "0100: 01 " + P + ALTER + "0100: 07 " + P},
    {"alter values wrap at ffff",                     "a ffff\n1 2\n.\n",  P + ALTER + "ffff: 00 0001: 00 " + P},
    {"a fifth token is ignored",                     "a 40 1 2 3 4\n.\n",    P + ALTER + "0040: 00 " + P},
    {"file commands without a file name",            "rb\nbf\nri\nrm\nwb f 0\nwb\n",
     P + MISSING + P + MISSING + P + MISSING + P + MISSING + P + MISSING + P + MISSING + P, 1},
    {"a file name from an earlier line is never used",
     "rb /nonexistent/a 100\nrb\nri /nonexistent/b\nri\n",
     P + "\n Unable to open input file\n" + P + MISSING + P + "Can't open input file\n" + P + MISSING + P, 1},
    {"default-address messages only after a load that succeeded",
     "rb /nonexistent/a\nbf /nonexistent/b\n",
     P + "\n Unable to open input file\n" + P + "Can't open input file\n" + P, 1},
    {"wb: end below start",                          "wb /nonexistent/f 10 5\n",
     P + "\nEnd address below start address\n" + P, 1},
    {"wb: a file that cannot be created",            "wb /nonexistent/f 0 5\n",
     P + "\n Unable to open output file\n" + P, 1},
    // Mended: a session whose commands failed ended with status 0.
    {"a failed command fails the session, whatever follows", "rm /nonexistent/a\n?\n",
     P + "Can't open input file\n" + P + MENU + P, 1},
    {"radix alone names it; 16 and 10 set it; another is refused",
     "radix\nradix 16\nradix\nradix 10\nradix 8\nradix\n",
     P + RADIX("10") + P + RADIX("16") + P + RADIX("16") + P + RADIX("10") + P +
         "\nUnknown radix: 8 (10 or 16)\n" + P + RADIX("10") + P,
     1},
    {"help radix, which the menu does not list",    "help radix\n",
     P + "radix (10|16) Native listing's register numbers and immediates: decimal (default) or $hex\n" + P},
    {"help watch names its reads, writes or both",  "help watch\n",
     P + "watch <addr> (r|w|rw) Stop after an instruction reads, writes (default) or either addr: a register, r:NN, m:NNNN, d:NNNN\n" + P},
    {"an unknown word is no failure",               "dump 100\n",            P + P, 0, UNKNOWN("dump")},
};
// clang-format on

TEST(CommandLoop, TypedSessionsGiveWholeOutput) {
    // Rows are independent sessions, and the checks are EXPECT, so one wrong row does not hide the
    // rows after it.
    for (const SessionCase& test : SESSION_CASES) {
        // Puts the description of the row into a failure message, which otherwise would name only
        // this loop.
        SCOPED_TRACE(test.what);
        // A value no row expects, so a status that was never filled in cannot pass for success.
        int status = -1;
        std::string errors;
        // START and END are added here, so the rows hold only what lies between them. The
        // comparison covers the whole output: a stray blank or line end fails it.
        EXPECT_EQ(z8dis_test::run_session(test.input, &status, &errors), START + test.output + END);
        EXPECT_EQ(status, test.status);
        EXPECT_EQ(errors, test.errors);
    }
}

// A terminal after Ctrl-D: it gives no line once, then reads on as if nothing happened.
class TerminalAfterEnd : public z8dis::LineSource {
public:
    // end_at counts read_line calls from 0: with 1, the second call reports the end. The stream is
    // kept by reference and must outlive this object.
    TerminalAfterEnd(std::vector<std::string> lines, std::size_t end_at, std::ostream& out)
        : lines_(std::move(lines)), end_at_(end_at), out_(out) {}
    // Writes the prompt before deciding anything, so a call that returns no line still leaves its
    // prompt in the output. On false, line is left untouched.
    bool read_line(const std::string& prompt, std::string& line) override {
        out_ << prompt;
        // The counter goes up on each call, so the equality holds for one call only and later
        // calls deliver lines again. The failing call takes no line from the list.
        if (reads_++ == end_at_) return false;
        // The ordinary end once the lines are used up; it also keeps the index below within range.
        if (next_ == lines_.size()) return false;
        line = lines_[next_++];
        return true;
    }

private:
    std::vector<std::string> lines_;
    std::size_t end_at_;
    // The same stream the monitor writes to, so prompts and answers land in one text in the order
    // they were made.
    std::ostream& out_;
    // Counts calls, including those that fail, while next_ counts only lines handed out; after the
    // simulated end the two differ.
    std::size_t reads_ = 0;
    std::size_t next_ = 0;
};

// The first read gives "a 10", and the second, at the cell 0010, reports the end. The source would
// now hand out "?", so a monitor that took another line would print the menu and break the
// expected text. The alter command must end, one more prompt appear, and the session close with
// status 0.
TEST(CommandLoop, EndOfInputStaysForAnySource) {
    std::ostringstream out;
    TerminalAfterEnd terminal({"a 10", "?", "x"}, 1, out);
    EXPECT_EQ(z8dis::run_monitor(terminal, out), 0);
    EXPECT_EQ(out.str(), START + P + ALTER + "0010: 00 " + P + END);
}

// The rows of every dump in a session's output: lines of 72 characters after an address.
std::vector<std::string> dump_rows(const std::string& output) {
    std::vector<std::string> rows;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // A row is 4 address digits, 2 blanks, 16 times 3 characters, 2 blanks and 16 characters:
        // 4 + 2 + 48 + 2 + 16 = 72. The length test comes first so that compare has a position 4
        // to look at. The column heading is also 72 long with blanks at 4 and 5; only the last
        // test drops it, because its first character is a blank and not a hex digit.
        if (line.size() == 72 && line.compare(4, 2, "  ") == 0 &&
            line.find_first_not_of("0123456789abcdef") == 4) {
            rows.push_back(line);
        }
    }
    return rows;
}

// Names only the first address of each dump, since the other 15 follow in steps of 16. The member
// after shows where the current address ended up: "d 1234" starts at 1200, the next d at 1300, and
// a plain a then stands at 1400.
struct DumpCase {
    const char* what;
    std::string input;
    std::vector<std::string> row_starts;  // the first row of each dump of 16 rows
    std::string after;                    // the alter prompt that follows the dumps
};

// clang-format off
const DumpCase DUMP_CASES[] = {
    {"an address is rounded down, a plain d pages on",
     "d 1234\nd\n",                           {"1200", "1300"}, "1400: 00 "},
    {"after a, d starts where a stopped, unrounded",
     "a 1234\n1\n2\n3\n.\nd\n",               {"1237"},         "1337: 00 "},
    {"a dump across 0xFFFF continues at 0x0000",
     "a ff80\n.\nd\n",                        {"ff80"},         "0080: 00 "},
};
// clang-format on

TEST(DumpMemory, RowsAndCurrentAddress) {
    for (const DumpCase& test : DUMP_CASES) {
        SCOPED_TRACE(test.what);
        // A plain a shows the current address without changing it, and the full stop leaves at
        // once, so this reveals where the dumps stopped.
        const std::string output = z8dis_test::run_session(test.input + "a\n.\n");
        const std::vector<std::string> rows = dump_rows(output);
        // ASSERT, because the loops below index rows by this count. It also catches a dump with
        // too few or too many rows.
        ASSERT_EQ(rows.size(), 16 * test.row_starts.size());
        for (std::size_t dump = 0; dump < test.row_starts.size(); ++dump) {
            const unsigned start = std::stoul(test.row_starts[dump], nullptr, 16);
            for (unsigned row = 0; row < 16; ++row) {
                // The mask follows the wrap at the top of memory: from ff80, row 8 would be 10000
                // and must be shown as 0000.
                const std::string address = z8dis::hex_text((start + 16 * row) & 0xFFFF, 4);
                EXPECT_EQ(rows[16 * dump + row].substr(0, 4), address);
            }
        }
        const std::string last_alter = ALTER + test.after + P + END;
        // Compares only the tail of the output, as the rows before it were checked by their
        // addresses.
        EXPECT_EQ(output.substr(output.size() - last_alter.size()), last_alter);
    }
}

// The bytes stored lie on both sides of the limits of the character column: 20 and 7e to 7f appear
// as themselves, while 1f, 80 and ff become full stops. They sit in the last row of the page, so
// the 15 rows before it show plain zeros.
TEST(DumpMemory, WholeLayoutAndCharacterColumn) {
    const std::string output =
        z8dis_test::run_session("a 1ff0\n20\n7f\n1f\n80\nff\n41\n7e\n.\nd 1f00\nx\n");
    std::string expected =
        "\n       0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F   0123456789ABCDEF\n";
    const std::string zeros = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00   ................";
    // Builds rows 1f00 to 1fe0: the single hex digit of the row number goes between "1f" and "0".
    for (int row = 0; row < 15; ++row) expected += "\n1f" + z8dis::hex_text(row, 1) + "0  " + zeros;
    // Three blanks separate the columns; the fourth is the character 20 itself. The byte 7f is
    // expected raw, and the escape ends there because a full stop is not a hex digit.
    expected += "\n1ff0  20 7f 1f 80 ff 41 7e 00 00 00 00 00 00 00 00 00    \x7f...A~.........";
    // Closes the last row. The prompt brings its own line end, so a blank line stands between
    // them.
    expected += "\n";
    // Seven values from 1ff0 leave the alter command at 1ff7, so this text marks the end of its
    // output, and the dump starts right behind the prompt.
    const std::string prompt_before = "1ff7: 00 " + P;
    const std::size_t begin = output.find(prompt_before);
    // Without a match, adding to npos would wrap round and the comparison would start at a
    // meaningless place, so the test stops here.
    ASSERT_NE(begin, std::string::npos);
    EXPECT_EQ(output.substr(begin + prompt_before.size()), expected + P + END);
}

TEST(Startup, FailedImageAllocationEndsWithStatusOne) {
    std::istringstream in("?\n");
    std::ostringstream out;
    z8dis::StreamLineSource source(in, out);
    // The callable passed last throws inside run_monitor, standing for an image that cannot be
    // allocated. The monitor must catch it and return 1 rather than let it escape.
    const int status = z8dis::run_monitor(source, out, [] { throw std::bad_alloc(); });
    EXPECT_EQ(status, 1);
    // The banner comes before the allocation and the menu after it, so neither the menu, a prompt
    // nor the end message may appear, and the "?" waiting in the input stays unanswered.
    EXPECT_EQ(out.str(), "\nZ8 Disassembler Ver 1.0\n\n\nCouldn't allocate required memory\n");
}

TEST(Startup, NewImageIsZeroEverywhere) {
    std::string input;
    // No address is needed: each plain d goes on where the last one stopped, and 256 dumps of 256
    // bytes cover all 65536 addresses.
    for (unsigned page = 0; page < 256; ++page) input += "d\n";
    const std::vector<std::string> rows = dump_rows(z8dis_test::run_session(input));
    // 65536 bytes at 16 to a row make 4096 rows; a lower count would mean that part of the image
    // was not looked at.
    ASSERT_EQ(rows.size(), 4096u);
    std::string zero_row;
    for (int k = 0; k < 16; ++k) zero_row += "00 ";
    // Each byte already brings one blank, so two more give the three before the character column.
    zero_row += "  ................";
    for (const std::string& row : rows) {
        // Skips the four address digits and two blanks. ASSERT ends the test at the first
        // differing row instead of reporting thousands.
        ASSERT_EQ(row.substr(6), zero_row);
    }
}

// The arguments start with the first option or file; the program's own name is not among them.
struct ProgramCase {
    std::vector<std::string> args;
    std::string output;
};

// The whole output for --help and -h: a prompt or a menu around it would fail the comparison.
const std::string USAGE =
    "Usage: z8dis [--help | --version] [FILE...]\n"
    "       z8dis --run FILE [--steps N] [--sin FILE] [--line-delay MS] [--idle MS] [--clk MHZ]\n"
    "                  [--cpu z8|z86c] [--symbols FILE] [--until ADDR] [--break ADDR]...\n"
    "                  [--max-cycles N] [--max-time MS] [--dump RANGE]... [--dump-file FILE]\n"
    "                  [--expect SPACE:ADDR=VALUE]...\n"
    "Interactive monitor over a 64 KiB Z8 memory image. Each FILE is loaded at start-up\n"
    "(S-records and Intel hex by their content, anything else as binary at 0000). Commands\n"
    "are read from standard input one per line: ? at the prompt lists them, x (or the end of\n"
    "input) exits. The exit status is 1 when any command failed, else 0.\n"
    "--run loads FILE, resets the simulated Z8 and runs it: serial output to standard output,\n"
    "the stop reason and the CPU state to standard error. Its exit status: 0 stopped by the\n"
    "program or at --until, 1 failed, 2 usage, 3 a limit ran out, 4 at a --break, 5 a value\n"
    "differs from its --expect.\n";

// Options are taken in order and the first one that prints something decides: "--version --help"
// gives only the version. An unknown option such as -x is passed over, so alone it leads to an
// ordinary session.
TEST(CommandLine, HelpVersionAndIgnoredOptions) {
    const ProgramCase cases[] = {
        {{"--help"}, USAGE},
        // Mended: -h started the monitor.
        {{"-h"}, USAGE},
        {{"--version"}, "z8dis 1.0\n"},
        {{"--version", "--help"}, "z8dis 1.0\n"},
        {{"-x", "--help"}, USAGE},
        {{"-x"}, START + P + END},
    };
    for (const ProgramCase& test : cases) {
        SCOPED_TRACE(test.args.back());
        // Only the row with -x alone gets as far as reading this; it ends that session.
        std::istringstream in("x\n");
        std::ostringstream out;
        z8dis::StreamLineSource source(in, out);
        EXPECT_EQ(z8dis::run_program(test.args, source, out), 0);
        EXPECT_EQ(out.str(), test.output);
    }
}

// Mended: outside --run an option of --run was ignored and its value loaded as a file (--clk 8
// loaded a file named 8); now the command line is refused before the monitor starts.
TEST(CommandLine, RunOptionsOutsideRunAreAnError) {
    // Each option stands after a file name, so the refusal must come from looking through the
    // whole command line before any loading starts.
    for (const char* option :
         {"--clk", "--steps", "--sin", "--line-delay", "--idle", "--cpu", "--symbols", "--until",
          "--break", "--max-cycles", "--max-time", "--dump", "--dump-file", "--expect"}) {
        SCOPED_TRACE(option);
        std::istringstream in("x\n");
        std::ostringstream out;
        // A stream of its own for errors lets the test show that the message goes there and
        // nowhere else.
        std::ostringstream err;
        z8dis::StreamLineSource source(in, out);
        EXPECT_EQ(
            z8dis::run_program({"prog.hex", option, "8"}, source, z8dis::ProgramStreams{out, err}),
            2);
        // Prompts would go to this stream as well, so an empty text shows that neither the menu, a
        // load message nor a prompt was printed. The file prog.hex need not exist for the same
        // reason.
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), "z8dis: " + std::string(option) +
                                 " is an option of --run: z8dis --run FILE " + option + " VALUE\n");
    }
}

// Each file named on the command line loads by its content before the first prompt; one that
// fails to load makes the exit status 1, and the others load all the same.
TEST(CommandLine, FilesLoadByContent) {
    z8dis_test::TempDir dir;
    // Puts AB CD at 1000. The checksum is the complement of the sum of count, address and data: 05
    // + 10 + 00 + AB + CD = 18D, low byte 8D, complement 72.
    z8dis_test::write_file(dir.file("prog.s19"), "S1051000ABCD72\nS9030000FC\n");
    // Starts with an empty line, which must not keep the content from being recognised. The record
    // puts EF 01 at 2000; its bytes add up to 112, and EE brings the low byte to 00.
    z8dis_test::write_file(dir.file("prog.hex"), "\n:02200000EF01EE\n:00000001FF\n");
    // Begins with S and contains a colon, yet is neither format, so it must be read as three plain
    // bytes at 0000.
    z8dis_test::write_file(dir.file("prog.bin"), "S\x01:");
    // Announces two data bytes but ends inside the record, so it is recognised as Intel hex and
    // then fails to load.
    z8dis_test::write_file(dir.file("bad.hex"), ":0220000\n");
    struct FilesCase {
        std::vector<std::string> files;
        std::string loads;  // between the menu and the first prompt
        int status;
    };
    const FilesCase cases[] = {
        {{"prog.s19", "prog.hex", "prog.bin"},
         "\nprog.s19: Loading Motorola Hex file\n\nHex load starting at 1000\n"
         "\nprog.hex: Loading Intel Hex file\n\nHex load starting at 2000\n"
         "\nprog.bin: 3 bytes read\n",
         0},
        {{"missing.bin", "bad.hex", "prog.s19"},
         "\nmissing.bin: \n Unable to open input file\n"
         "\nbad.hex: Loading Intel Hex file\nRecord cut short at line 1\n"
         "Unable to load file (not Intel format?)\n"
         "\nprog.s19: Loading Motorola Hex file\n\nHex load starting at 1000\n",
         1},
    };
    for (const FilesCase& test : cases) {
        SCOPED_TRACE(test.files.front());
        std::vector<std::string> args;
        for (const std::string& name : test.files) args.push_back(dir.file(name));
        // Dumps the three load addresses, so the loaded bytes can be looked for in the output.
        std::istringstream in("d 1000\nd 2000\nd 0\nx\n");
        std::ostringstream out;
        z8dis::StreamLineSource source(in, out);
        EXPECT_EQ(z8dis::run_program(args, source, out), test.status);
        // The messages name files by the path given on the command line, which depends on the
        // temporary directory, so the short names in the table are replaced before comparing.
        std::string loads = test.loads;
        for (const std::string& name : test.files) {
            const std::string full = dir.file(name);
            // Looks for the name only at the start of a line, leaves that line end in place, and
            // goes on from the end of the inserted path.
            for (std::size_t at = loads.find("\n" + name); at != std::string::npos;
                 at = loads.find("\n" + name, at + full.size()))
                loads.replace(at + 1, name.size(), full);
        }
        const std::string text = out.str();
        // The prompt is part of the comparison, so it must follow the last load message directly:
        // no file may load after it, and none may be left out.
        EXPECT_EQ(text.substr(START.size(), loads.size() + P.size()), loads + P);
        // Only the first case loads all three files; in the second just prog.s19 succeeds, so 2000
        // and 0000 would show zeros.
        if (test.status == 0) {
            // The 00 after the data shows that the load stopped where the record ended.
            EXPECT_NE(text.find("\n1000  ab cd 00"), std::string::npos);
            EXPECT_NE(text.find("\n2000  ef 01 00"), std::string::npos);
            // The characters S, 01 and colon as bytes 53 01 3a, which confirms the binary reading
            // at address 0000.
            EXPECT_NE(text.find("\n0000  53 01 3a 00"), std::string::npos);
        }
    }
}

}  // namespace
