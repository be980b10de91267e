// What the run tells besides the listing: warnings, the phase error, the mended misreads, and
// the files and errors of the new command-line options.
#include "diagnostics.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "asm_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using z8asm_test::assemble_tree;
using z8asm_test::TreeRun;
using Bytes = std::vector<std::uint8_t>;
using namespace std::literals;

// The image arrives as char, which may be signed, so each value is converted to uint8_t; a byte
// such as 0xFF then compares equal to the number in the tables.
Bytes bytes_of(const std::string& image) {
    return Bytes(image.begin(), image.end());
}

// Each warning: a source that gives it (on its last line) and a near twin that does not.
struct WarningCase {
    const char* quiet;
    const char* warned;
    const char* warning;  // "LINE:COL: warning: MESSAGE" after "prog.asm:"
};

const WarningCase WARNING_CASES[] = {
    {"\tLD R1,#%1010\n", "\tLD R1,#%45\n",
     "1:9: warning: '%45' reads as 0: '%' starts a binary number here"},
    {"\tLD R1,#%1\n", "\tLD R1,#%1F\n",
     "1:9: warning: '%1F' reads as 1: '%' starts a binary number here"},
    {"\tLD R1,#$FF\n", "\tLD R1,#0FFH\n",
     "1:9: warning: '0FFH' reads as 0: hex numbers are written $FF here"},
    {"\tLD R1,#$20\n", "\tLD R1,#0x20\n",
     "1:9: warning: '0x20' reads as 0: hex numbers are written $FF here"},
    {"\tDW 12\n", "\tDW 12AB\n",
     "1:5: warning: '12AB' reads as 12: 'AB' after the number is skipped"},
    {"\tLD R2,#$40+1\n", "\tLD R2,#$40 + 1\n",
     "1:13: warning: text '+ 1' after a blank is ignored: a blank ends the operands"},
    {"\tCLR R3 ; clear\n", "\tCLR R3,JUNK\n",
     "1:9: warning: operand 'JUNK' is one too many: CLR takes one; it is ignored"},
    {"\tNOP\n", "\tNOP R1\n",
     "1:6: warning: operand 'R1' is one too many: NOP takes none; it is ignored"},
    {"\tINCW RR2\n", "\tINCW RR3\n",
     "1:7: warning: odd register pair 'RR3': a pair starts at an even register"},
    {"\tDEF P RR2\n\tINCW P\n", "\tDEF P RR3\n\tINCW P\n",
     "2:7: warning: odd register pair 'RR3': a pair starts at an even register"},
    {"\tLDCI @RR4,@R2\n", "\tLDC R1,@RR5\n",
     "1:9: warning: odd register pair '@RR5': a pair starts at an even register"},
    {"\tSRP #$30\n", "\tSRP #$31\n",
     "1:6: warning: SRP '#$31': the low nibble of the register pointer is not zero"},
    {"\tNOP\n\tNOP\n\tORG 2\n", "\tNOP\n\tNOP\n\tORG 1\n",
     "3:2: warning: ORG goes back over bytes already written (0001 to 0001)"},
    {"\tNOP\n\tORG $10\n\tDS 1\n", "\tNOP\n\tORG $10\n\tDS $FFF0\n",
     "3:2: warning: DS goes back over bytes already written (0000 to 000F)"},
    {"\tORG $FFFE\n\tNOP\n\tNOP\n", "\tORG $FFFF\n\tNOP\n\tNOP\n",
     "3:2: warning: output wraps past FFFF to 0000"},
};

TEST(Warnings, EachRowWarnsOnceAndItsTwinNot) {
    for (const WarningCase& c : WARNING_CASES) {
        SCOPED_TRACE(c.warned);
        const TreeRun quiet = assemble_tree({{"prog.asm", c.quiet}});
        EXPECT_EQ(quiet.status, 0) << quiet.console;
        EXPECT_EQ(quiet.errors, "");
        const TreeRun warned = assemble_tree({{"prog.asm", c.warned}});
        EXPECT_EQ(warned.status, 0) << warned.console;
        // The whole error text is compared, so a second warning or an added note fails the row as
        // surely as a missing one.
        EXPECT_EQ(warned.errors, std::string("prog.asm:") + c.warning + "\n");
        // Warnings go to standard error only.
        EXPECT_EQ(warned.console.find("warning"), std::string::npos);
        // -w silences them; --werror ends the run at the first.
        EXPECT_EQ(assemble_tree({{"prog.asm", c.warned}}, {"-w"}).errors, "");
        // The expected error is the warning's own text with its first "warning", seven letters
        // long, replaced by "error"; position and message must stay the same under --werror.
        const TreeRun fatal = assemble_tree({{"prog.asm", c.warned}}, {"--werror"});
        EXPECT_EQ(fatal.status, 1);
        EXPECT_EQ(fatal.errors, std::string("prog.asm:") +
                                    std::string(c.warning).replace(
                                        std::string(c.warning).find("warning"), 7, "error") +
                                    "\n");
        // A warning raised to an error counts as a failed run, so no object file may appear.
        EXPECT_EQ(fatal.files.count("prog.hex"), 0u);
    }
}

TEST(Warnings, InsideAnExpansionNameTheCall) {
    const TreeRun run =
        assemble_tree({{"prog.asm", "PAIR\tMACRO N\n\tINCW N\n\tENDM\n\tPAIR RR2\n\tPAIR RR3\n"}});
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.errors,
              "prog.asm:2:7: warning: odd register pair 'RR3': a pair starts at an even register\n"
              "prog.asm:5: note: in the expansion of macro 'PAIR' called here\n");
}

// JP VEC is sized as three bytes in pass 1; the DEF further down makes it JP @R4, two bytes, in
// pass 2, and every later label would be wrong in the object file.
TEST(PhaseError, ALabelThatMovedBetweenThePasses) {
    const TreeRun run =
        assemble_tree({{"prog.asm", "\tJP VEC\nAFTER:\tNOP\n\tDEF VEC @R4\n\tJP AFTER\n"}});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.console.find("\n ** Fatal Error ** at line # 2\nAFTER:\tNOP\nPhase error\n"),
              std::string::npos)
        << run.console;
    EXPECT_EQ(run.errors,
              "prog.asm:2:1: error: phase error: label 'AFTER' is at 0002 in pass 2 but 0003 in "
              "pass 1\n");
    // An EQU label's value is no address: no phase error.
    const TreeRun equ = assemble_tree({{"prog.asm", "L:\n\tEQU 5\nM:\tEQU 6\n\tNOP\nN:\tNOP\n"}});
    // The EQU on a line of its own gives its value to the label before it, so L holds 5 after pass
    // 1 although pass 2 meets it again at 0000. That difference has to be let through, or this
    // common way of naming a value would end the run.
    EXPECT_EQ(equ.status, 0) << equ.console;
}

// With SETRP 20h, INC FWD is INC 21h (two bytes) in pass 1 and, once FWD EQU 21h is known,
// INC r1 (one) in pass 2. A value or a condition that read $ after it read the pass-1 address:
// JP HERE landed inside its own instruction, the IF took the pass-1 branch, both with status 0.
// Each is the phase error at its line; what reads no moved address still assembles.
struct MovedValueCase {
    const char* name;
    const char* source;
    const char* error;  // after "prog.asm:"; nullptr for a run that succeeds
};

const MovedValueCase MOVED_VALUE_CASES[] = {
    {"EQU of $", "\torg 0Dh\n\tSETRP 20h\n\tinc FWD\nHERE\tequ $\n\tjp HERE\nFWD\tequ 21h\n",
     "4:1: error: phase error: label 'HERE' is at 000E in pass 2 but 000F in pass 1"},
    {"IF on $", "\torg 0Dh\n\tSETRP 20h\n\tinc FWD\n\tif $ == 0Fh\n\tdb 1\n\telse\n\tdb 2\n"
     "\tendif\nFWD\tequ 21h\n",
     "4:5: error: phase error: the condition '$ == 0Fh' is false in pass 2 but true in pass 1"},
    {"ELSEIF on $ through a SET", "\torg 0Dh\n\tSETRP 20h\n\tinc FWD\nAT\tset $\n\tif 0\n"
     "\telseif AT > 0Eh\n\tdb 1\n\tendif\nFWD\tequ 21h\n",
     "6:9: error: phase error: the condition 'AT > 0Eh' is false in pass 2 but true in pass 1"},
    {"EQU and IF that read no moved address", "\torg 0Dh\n\tSETRP 20h\n\tinc FWD\nTWO\tequ 2\n"
     "\tif TWO == 2 && $ > 0\n\tdb TWO\n\tendif\nFWD\tequ 21h\n", nullptr},
};

TEST(PhaseError, AValueOrConditionThatReadAMovedAddress) {
    for (const MovedValueCase& c : MOVED_VALUE_CASES) {
        SCOPED_TRACE(c.name);
        const TreeRun run = assemble_tree({{"prog.asm", c.source}}, {"--syntax=zilog"});
        if (c.error == nullptr) {
            EXPECT_EQ(run.status, 0) << run.console;
            EXPECT_EQ(run.errors, "");
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.console.find("\nPhase error\nAssembly Terminated\n"), std::string::npos)
            << run.console;
        EXPECT_EQ(run.errors, std::string("prog.asm:") + c.error + "\n");
        EXPECT_EQ(run.files.count("prog.hex"), 0u);
    }
    // Pass 2 reads a condition again for the check alone: it tells no warning of its own.
    const TreeRun native = assemble_tree({{"prog.asm", "\tIF 12AB\n\tNOP\n\tENDIF\n"}});
    EXPECT_EQ(native.status, 0);
    EXPECT_EQ(native.errors, "");
}

// Each silent misread of the native syntax, with what it gave before and gives now.
struct MendedCase {
    const char* source;
    Bytes before;  // for the record
    Bytes now;
};

// In the CP rows the last byte is the quoted character itself: 0x20 for the blank, 0x2C for the
// comma, 0x3B for the semicolon, none of which may end the operand or start a comment. In the CALL
// row the instruction takes 0000 to 0002 and the NOP 0003, so READ is 0004. The last row has the
// same bytes in both columns: a jump with a condition must keep reading READ as a label.
const MendedCase MENDED_CASES[] = {
    {"\tCP R1,#' '\n", {0xA6, 0xE1, 0x00}, {0xA6, 0xE1, 0x20}},
    {"\tCP R1,#','\n", {0xA6, 0xE1, 0x00}, {0xA6, 0xE1, 0x2C}},
    {"\tCP R1,#';'\n", {0xA6, 0xE1, 0x00}, {0xA6, 0xE1, 0x3B}},
    {"\tDB 'a;b',0\n", {0x61}, {0x61, 0x3B, 0x62, 0x00}},
    {"\tDB 'a,b'\n", {0x61, 0x00}, {0x61, 0x2C, 0x62}},
    {"\tCALL READ\n\tNOP\nREAD:\tRET\n", {}, {0xD6, 0x00, 0x04, 0xFF, 0xAF}},
    {"\tJP READ\n\tNOP\nREAD:\tRET\n", {}, {0x8D, 0x00, 0x04, 0xFF, 0xAF}},
    {"\tJP Z,READ\nREAD:\tRET\n", {0x6D, 0x00, 0x03, 0xAF}, {0x6D, 0x00, 0x03, 0xAF}},
};

TEST(Mended, QuotesAndNamesReadAsWritten) {
    for (const MendedCase& c : MENDED_CASES) {
        SCOPED_TRACE(c.source);
        // With -b the file holds the bare bytes, so they can be compared without taking addresses
        // and checksums out of records.
        const TreeRun run = assemble_tree({{"prog.asm", c.source}}, {"-b"});
        ASSERT_EQ(run.status, 0) << run.console << run.errors;
        EXPECT_EQ(bytes_of(run.files.at("prog.bin")), c.now);
        EXPECT_NE(c.before, c.now == c.before ? Bytes{0xEE} : c.now);
    }
}

TEST(Mended, ALoneDollarIsNoNumber) {
    const TreeRun run = assemble_tree({{"prog.asm", "\tNOP\n\tJR $\n"}});
    EXPECT_EQ(run.status, 1);
    // The console gives only the line and the short message; the column and the reason are on
    // standard error, where column 5 is the '$' itself.
    EXPECT_NE(run.console.find("\tJR $\nInvalid constant\n"), std::string::npos);
    EXPECT_EQ(run.errors, "prog.asm:2:5: error: '$' is no number: '$' needs a hex digit\n");
}

TEST(Mended, ALineWithoutEndIsCutAtOneMebibyte) {
    // The two characters of "; " make this line exactly MAX_LINE_LENGTH long. The line end is not
    // counted, so it still fits, and the NOP after it gives the single byte FF.
    const std::string just = "; " + std::string(z8asm::MAX_LINE_LENGTH - 2, 'x') + "\n\tNOP\n";
    const TreeRun fits = assemble_tree({{"prog.asm", just}}, {"-b"});
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(fits.files.at("prog.bin"), "\xFF");
    const TreeRun too_long =
        assemble_tree({{"prog.asm", "\tNOP\n" + std::string(z8asm::MAX_LINE_LENGTH + 1, 'x')}});
    EXPECT_EQ(too_long.status, 1);
    EXPECT_NE(too_long.console.find(" ** Fatal Error ** at line # 2\nLine too long\n"),
              std::string::npos);
    EXPECT_EQ(too_long.errors,
              "prog.asm:2:1: error: line longer than 1048576 bytes (a file without line ends?)\n");
}

TEST(Mended, AnObjectFileLinkIsWrittenThroughAndKeepsItsMode) {
    z8asm_test::TempDir dir;
    z8asm_test::write_file(dir.path() / "prog.asm", "\tNOP\n");
    fs::create_directory(dir.path() / "out");
    z8asm_test::write_file(dir.path() / "out" / "image.hex", "old\n");
    // Under the usual umask of 022 a new file gets 0644, so 0640 tells whether the target kept its
    // own mode or was made afresh.
    ASSERT_EQ(::chmod((dir.path() / "out" / "image.hex").c_str(), 0640), 0);
    fs::create_symlink("out/image.hex", dir.path() / "prog.hex");
    std::ostringstream console, errors;
    ASSERT_EQ(z8asm::run_assembler({dir.base()}, console, errors), 0) << console.str();
    // Putting a new file in place of the name prog.hex would turn the link into a plain file and
    // leave out/image.hex with its old text. Both are checked: the link still stands and the
    // target has the new records.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "prog.hex"));
    EXPECT_EQ(z8asm_test::read_file(dir.path() / "out" / "image.hex"),
              "S1040000FFFC\nS9030000FC\n");
    struct stat written {};
    ASSERT_EQ(::stat((dir.path() / "out" / "image.hex").c_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0640u);
    // Directory entries come in no fixed order, hence the sort. The exact list also shows that no
    // temporary file stays beside the source.
    auto entries = dir.entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"out", "prog.asm", "prog.hex"}));
}

TEST(Options, ObjectFileNameAndBinaryImage) {
    const char* source = "\tORG 2\n\tDB 1\n\tORG 5\n\tDB 2\n";
    const TreeRun named = assemble_tree({{"prog.asm", source}}, {"-o", "{dir}/rom.s19"});
    EXPECT_EQ(named.files.count("prog.hex"), 0u);
    // Each gap starts a new record. In the first, 04 counts two address bytes, one data byte and
    // the checksum; 04+00+02+01 is 07, and its complement is F8.
    EXPECT_EQ(named.files.at("rom.s19"), "S104000201F8\nS104000502F4\nS9030000FC\n");
    const TreeRun image = assemble_tree({{"prog.asm", source}}, {"-b"});
    // The image begins at the lowest written address, not at 0: addresses 2 to 5 make four bytes,
    // and the gap at 3 and 4 is filled with FF unless --fill says otherwise.
    EXPECT_EQ(bytes_of(image.files.at("prog.bin")), (Bytes{0x01, 0xFF, 0xFF, 0x02}));
    const TreeRun filled = assemble_tree({{"prog.asm", source}}, {"-b", "--fill=a5", "-o{dir}/x"});
    EXPECT_EQ(bytes_of(filled.files.at("x")), (Bytes{0x01, 0xA5, 0xA5, 0x02}));
    // Nothing written: an empty image.
    EXPECT_EQ(assemble_tree({{"prog.asm", "\tORG 5\n"}}, {"-b"}).files.at("prog.bin"), "");
}

// Before, -y and -M wrote beside the source whatever -o named, and -b wrote its image under
// -o's name even when that was "uart.hex": a second build into another folder overwrote the
// first's symbol and dependency files.
TEST(Mended, SideFilesFollowTheObjectFile) {
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> written;  // besides prog.asm and build/keep
        const char* depend;                // the dependency file's rule
    } cases[] = {
        {{"-y", "-M"}, {"prog.d", "prog.hex", "prog.sym"}, "prog.hex: prog.asm\n"},
        {{"-y", "-M", "-o", "{dir}/build/uart.hex"},
         {"build/uart.d", "build/uart.hex", "build/uart.sym"},
         "build/uart.hex: prog.asm\n"},
        {{"-y", "-o{dir}/rom.s19"}, {"rom.s19", "rom.sym"}, nullptr},
        {{"-y", "-o", "{dir}/build/raw"}, {"build/raw", "build/raw.sym"}, nullptr},
        // The place beside the source spelled another way keeps the source's spelling.
        {{"-M", "-o", "{dir}/build/../prog.hex"},
         {"prog.d", "prog.hex"},
         "build/../prog.hex: prog.asm\n"},
        {{"-b", "-y"}, {"prog.bin", "prog.sym"}, nullptr},
        {{"-b", "-M", "-o", "{dir}/build/uart.hex"},
         {"build/uart.bin", "build/uart.d"},
         "build/uart.bin: prog.asm\n"},
        {{"-o", "{dir}/build/uart.HEX", "-b"}, {"build/uart.bin"}, nullptr},
        {{"-b", "-y", "-o", "{dir}/build/rom.img"}, {"build/rom.img", "build/rom.sym"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back());
        const TreeRun run =
            assemble_tree({{"prog.asm", "START:\tNOP\n"}, {"build/keep", ""}}, c.options);
        ASSERT_EQ(run.status, 0) << run.console << run.errors;
        std::vector<std::string> written;
        for (const auto& [name, text] : run.files) {
            if (name != "prog.asm" && name != "build/keep") written.push_back(name);
        }
        EXPECT_EQ(written, c.written);
        for (const std::string& name : written) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sym") == 0) {
                EXPECT_EQ(run.files.at(name), "0000 START\n");
            }
            if (name.size() > 2 && name.compare(name.size() - 2, 2, ".d") == 0) {
                EXPECT_EQ(run.files.at(name), c.depend);
            }
        }
    }
}

// Before, -MF, -MT and -MP each acted as -M alone: the file beside the object file, with the
// object file's rule and no rule for the headers.
TEST(Mended, DependencyFileOptionsAsCompilersTakeThem) {
    const std::map<std::string, std::string> tree{
        {"prog.asm", "\tINCLUDE \"a b.inc\"\n\tINCBIN \"$1.bin\"\n\tINCLUDE \"a b.inc\"\n"},
        {"a b.inc", "\tNOP\n"},
        {"$1.bin", "x"},
        {"deps/keep", ""}};
    const char* rule = ": prog.asm a\\ b.inc $$1.bin\n";
    const struct {
        std::vector<std::string> options;
        const char* file;  // the dependency file
        std::string text;
    } cases[] = {
        {{"-M"}, "prog.d", std::string("prog.hex") + rule},
        {{"-M", "-MP"}, "prog.d", std::string("prog.hex") + rule + "a\\ b.inc:\n$$1.bin:\n"},
        // Each of them asks for the file without -M.
        {{"-MP"}, "prog.d", std::string("prog.hex") + rule + "a\\ b.inc:\n$$1.bin:\n"},
        {{"-MF", "{dir}/deps/prog.dep"}, "deps/prog.dep", std::string("prog.hex") + rule},
        {{"-MF{dir}/deps/p", "-o", "{dir}/deps/q.hex"}, "deps/p", std::string("deps/q.hex") + rule},
        // Targets as written, a make variable among them; several make one rule.
        {{"-MT", "prog.o"}, "prog.d", std::string("prog.o") + rule},
        {{"-MT$(OUT)/prog.hex", "-MT", "prog.d", "-M"},
         "prog.d",
         std::string("$(OUT)/prog.hex prog.d") + rule},
        {{"-MTx", "-MF", "{dir}/deps/x.d", "-MP"},
         "deps/x.d",
         std::string("x") + rule + "a\\ b.inc:\n$$1.bin:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front());
        const TreeRun run = assemble_tree(tree, c.options);
        ASSERT_EQ(run.status, 0) << run.console << run.errors;
        EXPECT_EQ(run.files.at(c.file), c.text);
        EXPECT_EQ(run.files.size(), tree.size() + 2) << "the object and the dependency file";
    }
    const TreeRun missing = assemble_tree(tree, {"-MF"});
    EXPECT_EQ(missing.errors, "z8asm: error: option -MF needs a value\n");
    const TreeRun source = assemble_tree(tree, {"-MF", "{dir}/prog.asm"});
    EXPECT_EQ(source.errors, "z8asm: error: the dependency file 'prog.asm' is the source\n");
    EXPECT_EQ(source.files.at("prog.asm"), tree.at("prog.asm"));
}

// Before, the symbol file held every name of the table, the constants too ("0002 BASE"), which
// the monitor then showed as labels in the code and as the names of breakpoints.
TEST(Options, SymbolFileByAddress) {
    const TreeRun run = assemble_tree(
        {{"prog.asm", "\tORG $100\nSTART:\tNOP\nBASE:\tEQU 2\nLOOP:\tJR LOOP\nALSO:\tEQU LOOP\n"}},
        {"-y"});
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(run.files.at("prog.sym"), "0100 START\n0101 LOOP\n");
    // The console is unchanged by -y.
    EXPECT_EQ(run.console, assemble_tree({{"prog.asm",
                                           "\tORG $100\nSTART:\tNOP\nBASE:\tEQU 2\n"
                                           "LOOP:\tJR LOOP\nALSO:\tEQU LOOP\n"}})
                               .console);
}

// The symbol file names addresses: labels, local ones under their owner's name and a macro's
// under the expansion's; a constant is left out however it was defined, an address among them.
TEST(Options, SymbolFileHoldsTheLabelsNotTheConstants) {
    const struct {
        const char* syntax;
        const char* source;
        std::vector<std::string> options;
        const char* symbols;
    } cases[] = {
        {"native",
         "CR:\tEQU 13\n\tORG $20\nMAIN:\tNOP\n.loop:\tJR .loop\nHALFPER: EQU 50\n"
         "NEXT:\tNOP\n.loop:\tNOP\n",
         {"-D", "DEBUG", "-DBAUD=96"},
         "0020 MAIN\n0021 MAIN.loop\n0023 NEXT\n0024 NEXT.loop\n"},
        {"native",
         ".early:\tNOP\nSTART:\tNOP\nALSO:\tEQU START\n",
         {},
         "0000 .early\n0001 START\n"},
        {"native",
         "WAIT\tMACRO\n\tLOCAL AGAIN\nAGAIN:\tDJNZ R2,AGAIN\n\tENDM\nSTART:\tWAIT\n\tWAIT\n",
         {},
         "0000 AGAIN??1\n0000 START\n0002 AGAIN??2\n"},
        {"zilog",
         "CR\tequ 0Dh\nTOP = 7Fh\ncnt\tset 0\ncnt\tset cnt+1\n\t.CONST LIMIT = 5\n"
         "\torg 20h\nmain:\tnop\n1$:\tjr 1$\n__x:\tnop\n.y:\tnop\nhere\tequ $\n",
         {"-D", "DEBUG=2"},
         "0020 main\n0021 main.1$\n0023 main.__x\n0024 main.y\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        std::vector<std::string> options = c.options;
        options.push_back("-y");
        options.push_back(std::string("--syntax=") + c.syntax);
        const TreeRun run = assemble_tree({{"prog.asm", c.source}}, options);
        ASSERT_EQ(run.status, 0) << run.console << run.errors;
        EXPECT_EQ(run.files.at("prog.sym"), c.symbols);
    }
}

TEST(Options, CommandLineErrorsOnStandardError) {
    // A usage error is told as the others are, then the usage follows with status 2. Before, an
    // unknown option had status 1 without the usage, and the rows marked "was passed over"
    // assembled as if the argument were not there (-lo as -l; -mx as -m).
    const struct {
        std::vector<std::string> options;
        const char* error;
        bool usage;
    } cases[] = {
        {{"-q"}, "z8asm: error: unknown option '-q'\n", true},
        {{"--bogus"}, "z8asm: error: unknown option '--bogus'\n", true},
        {{"-"}, "z8asm: error: unknown option '-'\n", true},
        {{"-lo", "out.hex"}, "z8asm: error: unknown option '-lo'\n", true},  // was passed over
        {{"-mx"}, "z8asm: error: unknown option '-mx'\n", true},            // was passed over
        {{"listing"},  // was passed over
         "z8asm: error: unexpected argument 'listing': one source name only\n", true},
        {{"-l", "prog.asm"},  // was passed over
         "z8asm: error: unexpected argument 'prog.asm': one source name only\n", true},
        {{"-o"}, "z8asm: error: option -o needs a value\n", false},
        {{"-D", "=5"}, "z8asm: error: -D needs a name: -D NAME or -D NAME=VALUE\n", false},
        {{"-D", "N=FOO"}, "z8asm: error: -D N: the value 'FOO' is no number\n", false},
        {{"--fill=1"}, "z8asm: error: --fill needs two hex digits, as in --fill=00\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const TreeRun run = assemble_tree({{"prog.asm", "\tNOP\n"}}, c.options);
        EXPECT_EQ(run.status, c.usage ? 2 : 1);
        EXPECT_EQ(run.errors.substr(0, std::string(c.error).size()), c.error);
        const std::string after = run.errors.substr(std::string(c.error).size());
        EXPECT_EQ(after.rfind("Usage: z8asm name", 0) == 0, c.usage) << run.errors;
        if (!c.usage) {
            EXPECT_EQ(after, "");
        }
        EXPECT_EQ(run.files.count("prog.hex"), 0u);
        // The block on standard output is as it always was.
        EXPECT_NE(run.console.find("\nInvalid assembler option\nAssembly Terminated\n"),
                  std::string::npos)
            << run.console;
    }
    const TreeRun missing = assemble_tree({}, {});
    EXPECT_EQ(missing.errors, "z8asm: error: cannot open the source 'prog.asm'\n");
}

// Each error names the column of the operand or name at fault, in both syntaxes. Before, every
// Zilog-syntax error named the mnemonic, and a native one whose operand text was at hand but
// not passed on named the first operand or the mnemonic: was is that column, for the record
// (the rows where it is the column named now were right before).
struct ColumnCase {
    const char* syntax;
    const char* source;
    int was;
    const char* error;  // after "prog.asm:"
};

const ColumnCase COLUMN_CASES[] = {
    {"zilog", "        ld r0,#300\n", 9, "1:15: error: value 300 does not fit in a byte"},
    {"zilog", "        call nowhere\n", 9, "1:14: error: Undefined label 'nowhere'"},
    {"zilog", "        db 1,2,300\n", 9, "1:16: error: value 300 does not fit in a byte"},
    {"zilog", "        dw 1,70000\n", 9, "1:14: error: value 70000 does not fit in a word"},
    {"zilog", "        ld r3,@rr5\n", 9, "1:16: error: Odd register pair 'rr5'"},
    {"zilog", "        jr c,nowhere\n", 9, "1:14: error: Undefined label 'nowhere'"},
    {"zilog", "        jr far\n        org 200h\nfar:    nop\n", 9,
     "1:12: error: relative branch to 0200 out of range: 510 bytes, -128 to 127 reach"},
    {"zilog", "        ld r0,#0zzh\n", 9, "1:16: error: Invalid number '0zzh'"},
    {"zilog", "        ld r1,2(r16)\n", 9, "1:15: error: Invalid expression '2(r16)'"},
    {"zilog", "        db \"abc\n", 9, "1:12: error: Missing closing quote"},
    {"zilog", "        db 1,,2\n", 9, "1:14: error: Missing value"},
    {"zilog", "        ld r1,r2,r3\n", 9, "1:18: error: Too many operands"},
    {"zilog", "        ld r0,#1/0\n", 9, "1:16: error: Division by zero"},
    {"zilog", "        ld r1,#foo(1)\n", 9, "1:16: error: Unknown function 'foo'"},
    // An error inside a function's body names the call.
    {"zilog", "f       function x, x/0\n        ld r1,#f(1)\n", 9, "2:16: error: Division by zero"},
    {"zilog", "        cpu z99\n", 9, "1:13: error: Unknown CPU 'z99'"},
    {"zilog", "        radix 12\n", 9, "1:15: error: Invalid radix '12'"},
    {"zilog", "        setrp 300h\n", 9,
     "1:15: error: value 768 does not fit in a register address"},
    {"zilog", "x       set 1\nx:      nop\n", 1,
     "2:1: error: label 'x' is defined twice\nprog.asm:1:1: note: first defined here"},
    {"native", "\tLD R3,#300\n", 5, "1:8: error: value 300 does not fit in a byte"},
    {"native", "\tCALL NOWHERE\n", 7, "1:7: error: undefined label 'NOWHERE'"},
    {"native", "\tJR FAR\n\tORG $200\nFAR:\tNOP\n", 2,
     "1:5: error: relative branch to 0200 out of range: 510 bytes, -128 to 127 reach"},
    {"native", "\tDJNZ R3,FAR\n\tORG $200\nFAR:\tNOP\n", 2,
     "1:10: error: relative branch to 0200 out of range: 510 bytes, -128 to 127 reach"},
    {"native", "\tDJNZ 5,$0\n", 2,  // was "Invalid reg. spec" (MessageCases)
     "1:7: error: DJNZ counts in a working register, r0 to r15: '5' is none"},
    {"native", "\tLD R1,R:$10(R16)\n", 2, "1:14: error: source INDEX must be working reg."},
    {"native", "\tLD R:$10(R2),R:5\n", 2, "1:15: error: source must be working reg."},
    {"native", "\tCPU Z99\n", 2, "1:6: error: Unknown CPU 'Z99'"},
    // In a DEF's text: at the DEF's name in the line.
    {"native", "\tDEF BIG #300\n\tLD R3,BIG\n", 2, "2:8: error: value 300 does not fit in a byte"},
    {"native", "\tDEF TO NOWHERE\n\tJP TO\n", 2, "2:5: error: undefined label 'NOWHERE'"},
};

TEST(Diagnostics, EachErrorNamesTheColumnOfWhatIsAtFault) {
    for (const ColumnCase& c : COLUMN_CASES) {
        SCOPED_TRACE(c.source);
        const TreeRun run = assemble_tree({{"prog.asm", c.source}},
                                          {std::string("--syntax=") + c.syntax});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, std::string("prog.asm:") + c.error + "\n");
    }
}

// A byte that no field starts with is named by its value at its column; before, the native
// syntax quoted the field that held it ("'NOP\xC2\xA0' is not a mnemonic, ...") and the Zilog
// one said "** syntax **" or "Invalid expression" with the byte raw in the line. The block on
// standard output keeps its message. Bytes inside quotes are text.
struct StrayByteCase {
    const char* syntax;
    std::string_view source;  // NUL among its bytes
    const char* error;        // after "prog.asm:"
};

const StrayByteCase STRAY_BYTE_CASES[] = {
    {"native", "\tNOP\xC2\xA0\n"sv, "1:5: error: stray bytes 0xC2 0xA0 (a non-breaking space?)"},
    {"native", "L:\xC2\xA0NOP\n"sv, "1:3: error: stray bytes 0xC2 0xA0 (a non-breaking space?)"},
    {"native", "\tNOP\n\x00\n"sv, "2:1: error: stray byte 0x00 (NUL)"},
    {"native", "\x01\tNOP\n"sv, "1:1: error: stray byte 0x01 (a control character)"},
    {"native", "\tLD R1,\x7F\n"sv, "1:8: error: stray byte 0x7F (a control character)"},
    {"native", "\tDB \xA0\n"sv, "1:5: error: stray byte 0xA0 (a non-breaking space?)"},
    // In a DEF's text: at the DEF's name in the line.
    {"native", "\tDEF X \xA0\n\tLD R1,X\n"sv, "2:8: error: stray byte 0xA0 (a non-breaking space?)"},
    {"native", "\tDB \xE9\n"sv,
     "1:5: error: stray byte 0xE9 (not ASCII: only quotes may hold such bytes)"},
    {"zilog", "\xC2\xA0\tnop\n"sv, "1:1: error: stray bytes 0xC2 0xA0 (a non-breaking space?)"},
    {"zilog", "l:\xC2\xA0nop\n"sv, "1:3: error: stray bytes 0xC2 0xA0 (a non-breaking space?)"},
    {"zilog", "\tnop\n\x00\n"sv, "2:1: error: stray byte 0x00 (NUL)"},
    {"zilog", "\tld r1,#1\x00\n"sv, "1:10: error: stray byte 0x00 (NUL)"},
    {"zilog", "\tld r1,\x1B\n"sv, "1:8: error: stray byte 0x1B (a control character)"},
    {"zilog", "\tdb \xE9\n"sv,
     "1:5: error: stray byte 0xE9 (not ASCII: only quotes may hold such bytes)"},
};

TEST(Diagnostics, AStrayByteIsNamedByItsValue) {
    for (const StrayByteCase& c : STRAY_BYTE_CASES) {
        SCOPED_TRACE(c.error);
        const TreeRun run = assemble_tree({{"prog.asm", std::string(c.source)}},
                                          {std::string("--syntax=") + c.syntax});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, std::string("prog.asm:") + c.error + "\n");
    }
    // In quotes such bytes are the string's.
    const TreeRun quoted =
        assemble_tree({{"prog.asm", "\tdb \"\xC2\xA0\x01\"\n"}}, {"--syntax=zilog", "-b"});
    ASSERT_EQ(quoted.status, 0) << quoted.errors;
    EXPECT_EQ(quoted.files.at("prog.bin"), "\xC2\xA0\x01");
}

// A UTF-8 byte-order mark at the start of the source or of an included file is passed over:
// the first line is read, and counted, from after it. Before, it was "'\xEF\xBB\xBF' is not a
// mnemonic, directive or macro". Elsewhere the same bytes are stray.
TEST(Diagnostics, AByteOrderMarkStartsNoLine) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const char* syntax : {"native", "zilog"}) {
        SCOPED_TRACE(syntax);
        const TreeRun run = assemble_tree(
            {{"prog.asm", bom + "\tNOP\n\tINCLUDE \"inc.asm\"\n"}, {"inc.asm", bom + "\tRET\n"}},
            {std::string("--syntax=") + syntax, "-b"});
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.files.at("prog.bin"), "\xFF\xAF");
        const TreeRun column = assemble_tree({{"prog.asm", bom + "\tLD R1,#300\n"}},
                                             {std::string("--syntax=") + syntax});
        EXPECT_EQ(column.errors.substr(0, 13), "prog.asm:1:8:");
        const TreeRun later = assemble_tree({{"prog.asm", "\tNOP\n" + bom + "\tNOP\n"}},
                                            {std::string("--syntax=") + syntax});
        EXPECT_EQ(later.errors.substr(0, 25), "prog.asm:2:1: error: stra");
    }
}

// A plausible form that no instruction has is told with what does what it looks like, and a
// condition names the name it could not read: was is the message before.
struct MessageCase {
    const char* syntax;
    const char* source;
    const char* was;
    const char* error;  // after "prog.asm:"
};

const MessageCase MESSAGE_CASES[] = {
    {"native", "\tLD R0,@RR2\n", "no form of LD takes 'R0', '@RR2'",
     "1:8: error: no LD reads or writes through a pair '@RR2': LDC does in program memory, LDE "
     "in data memory"},
    {"zilog", "\tld @rr2,r0\n", "no form of LD takes '@rr2', 'r0'",
     "1:5: error: no LD reads or writes through a pair '@rr2': LDC does in program memory, LDE "
     "in data memory"},
    {"zilog", "\tldc r0,@r2\n", "no form of LDC takes 'r0', '@r2'",
     "1:9: error: LDC reads and writes memory through a working pair, as @rr2: '@r2' is none"},
    {"native", "\tLDE @R2,R0\n", "no form of LDE takes '@R2', 'R0'",
     "1:6: error: LDE reads and writes memory through a working pair, as @rr2: '@R2' is none"},
    {"native", "\tLDCI @R2,@R3\n", "no form of LDCI takes '@R2', '@R3'",
     "1:11: error: LDCI reads and writes memory through a working pair, as @rr2: '@R3' is none"},
    {"native", "\tCALL R2\n", "no form of CALL takes 'R2'",
     "1:7: error: CALL takes an address, or a pair to call through as @rr2: 'R2' is none"},
    {"zilog", "\tcall @r2\n", "no form of CALL takes '@r2'",
     "1:7: error: CALL takes an address, or a pair to call through as @rr2: '@r2' is none"},
    {"native", "\tINC @@R2\n", "'@@R2' is no number or label",
     "1:6: error: '@@R2': no mode reads through a register twice; '@R2' reads through it once"},
    {"zilog", "\tld r0,@@r2\n", "Invalid expression '@r2'",
     "1:8: error: '@@r2': no mode reads through a register twice; '@r2' reads through it once"},
    {"native", "\tJP RR2\n", "undefined label 'RR2'",
     "1:5: error: JP jumps to an address, or through a pair as JP @rr2: 'RR2' is a register"},
    {"zilog", "\tjp c,r2\n", "Undefined label 'r2'",
     "1:7: error: JP cc jumps to an address: 'r2' is a register"},
    {"native", "\tDJNZ R:$30,L\nL:\tNOP\n", "Invalid reg. spec",
     "1:7: error: DJNZ counts in a working register, r0 to r15: 'R:$30' is none"},
    {"native", "\tDJNZ R16,L\nL:\tNOP\n", "Syntax error",
     "1:7: error: DJNZ counts in a working register, r0 to r15: 'R16' is none"},
    {"zilog", "\tdjnz 30h,l\nl:\tnop\n", "Invalid reg. spec",
     "1:7: error: DJNZ counts in a working register, r0 to r15: '30h' is none"},
    {"zilog", "\tdjnz #3,l\nl:\tnop\n", "Invalid reg. spec",
     "1:7: error: DJNZ counts in a working register, r0 to r15: '#3' is none"},
    // A name defined nowhere is no forward reference; one defined below still is, named alone.
    {"native", "\tIF UNDEF\n\tENDIF\n", "forward reference to 'UNDEF' in IF: ...",
     "1:5: error: 'UNDEF' is not defined"},
    {"zilog", "\tif !DEBUG\n\tendif\n", "forward reference to 'DEBUG' in IF: ...",
     "1:6: error: 'DEBUG' is not defined"},
    {"zilog", "\tif 0\n\telseif UND+1\n\tendif\n", "forward reference to 'UND' in ELSEIF: ...",
     "2:9: error: 'UND' is not defined"},
    {"zilog", "\tif LATER > 1\n\tendif\nLATER equ 2\n", "forward reference to 'LATER > 1' ...",
     "1:5: error: forward reference to 'LATER' in IF: a condition must be known where it stands"},
    {"zilog", "X equ 1\n\tif HIGH(X) AND LATER\n\tendif\nLATER equ 2\n",
     "forward reference to 'HIGH(X) AND LATER' ...",
     "2:17: error: forward reference to 'LATER' in IF: a condition must be known where it "
     "stands"},
    // An error later in pass 1 (here one that follows from the condition taken as false) is
    // passed over: pass 2 stops at the condition, which stands first.
    {"zilog", "\tif USE_UART\nUART equ 10h\n\tendif\n\torg UART\n",
     "forward reference to 'USE_UART' in IF: ...", "1:5: error: 'USE_UART' is not defined"},
    {"zilog", "\torg (LATER+1)\nLATER:\tnop\n", "forward reference to '(LATER+1)': ...",
     "1:7: error: forward reference to 'LATER': the value must be known where it stands"},
};

TEST(Diagnostics, MessagesNameTheFaultAndTheLikelyFix) {
    for (const MessageCase& c : MESSAGE_CASES) {
        SCOPED_TRACE(c.source);
        const TreeRun run = assemble_tree({{"prog.asm", c.source}},
                                          {std::string("--syntax=") + c.syntax});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, std::string("prog.asm:") + c.error + "\n") << "was: " << c.was;
    }
    // The block is the condition's, at its line, and the passed-over line prints nothing.
    const TreeRun later = assemble_tree({{"prog.asm", "\tIF USE\n\tENDIF\n\tFOO\n"}});
    EXPECT_EQ(later.console,
              "\n\tz8 Cross Assembler Ver. 1.2\nPass 1:\nPass 2:\n\n ** Fatal Error ** at line # 1\n"
              "\tIF USE\nUndefined Label\nAssembly Terminated\n");
    // The forms they stand beside assemble as before.
    const TreeRun right = assemble_tree(
        {{"prog.asm", "\tldc r0,@rr2\n\tlde @rr2,r0\n\tldci @r2,@rr4\n\tcall @rr2\n"
                      "l:\tdjnz r3,l\n"}},
        {"--syntax=zilog", "-b"});
    ASSERT_EQ(right.status, 0) << right.errors;
    EXPECT_EQ(bytes_of(right.files.at("prog.bin")),
              (Bytes{0xC2, 0x02, 0x92, 0x02, 0xC3, 0x24, 0xD4, 0xE2, 0x3A, 0xFE}));
}

// ERROR, WARNING and ASSERT, told in pass 2: an ASSERT reads names defined below it. Inside a
// false IF they do nothing.
struct UserCheckCase {
    const char* syntax;
    const char* source;
    std::vector<std::string> options;
    const char* block;   // the fatal block's message; nullptr for a run that succeeds
    const char* errors;  // standard error, each line after "prog.asm:"
};

const UserCheckCase USER_CHECK_CASES[] = {
    {"native", "\tNOP\n\tERROR 'baud divisor out of range'\n", {}, "baud divisor out of range",
     "2:2: error: baud divisor out of range"},
    {"zilog", "\t.error \"baud divisor out of range\" ; why\n", {}, "baud divisor out of range",
     "1:2: error: baud divisor out of range"},
    {"zilog", "ERROR \"in column 1\"\n", {}, "in column 1", "1:1: error: in column 1"},
    {"native", "\tIF 0\n\tERROR 'not here'\n\tASSERT 0\n\tWARNING 'nor here'\n\tENDIF\n", {},
     nullptr, ""},
    {"native", "\tWARNING \"check; this\" ; a comment\n", {}, nullptr,
     "1:2: warning: check; this"},
    {"zilog", "\t.warning 'slow'\n", {"-w"}, nullptr, ""},
    {"zilog", "\twarning 'slow'\n", {"--werror"}, "Warning treated as an error: slow",
     "1:2: error: slow"},
    {"native", "\tASSERT BAUD-1,'no baud rate'\nBAUD:\tEQU 1\n", {}, "no baud rate",
     "1:9: error: no baud rate"},
    {"native", "\tASSERT BAUD\nBAUD:\tEQU 1\n", {}, nullptr, ""},
    // A blank ends a native field: the words after it would have gone unread, and the check
    // passed whatever they said.
    {"native", "BAUD:\tEQU 9600\n\tASSERT BAUD < 5000, 'baud divisor out of range'\n", {},
     "ASSERT reads one expression",
     "2:14: error: ASSERT reads one expression: '< 5000' after 'BAUD' is left unread"},
    {"native", "BAUD:\tEQU 9600\n\tASSERT BAUD , 'spaced'\n", {}, nullptr, ""},
    {"native", "\tASSERT BAUD\nBAUD:\tEQU 0\n", {}, "Assertion failed",
     "1:9: error: assertion failed: 'BAUD' is 0"},
    {"zilog", "\tassert DIV < 256, \"divisor, too big\"\nDIV equ 300\n", {}, "divisor, too big",
     "1:9: error: divisor, too big"},
    {"zilog", "\t.ASSERT (LATER, 1) == 5\nLATER equ 5\n", {}, "Missing ')' in '(LATER, 1) == 5'",
     nullptr},
    {"zilog", "\tassert LATER == 5\nLATER equ 5\n", {}, nullptr, ""},
    {"zilog", "\tassert NOWHERE\n", {}, "Undefined label 'NOWHERE'",
     "1:9: error: Undefined label 'NOWHERE'"},
    {"native", "\tASSERT NOWHERE\n", {}, "Undefined Label", "1:9: error: undefined label 'NOWHERE'"},
    {"native", "\tERROR\n", {}, "ERROR takes a quoted text: ERROR \"...\"",
     "1:2: error: ERROR takes a quoted text: ERROR \"...\""},
    {"zilog", "\terror \"x\" y\n", {}, "ERROR takes a quoted text: ERROR \"...\"",
     "1:12: error: ERROR takes a quoted text: ERROR \"...\""},
    {"zilog", "\tassert 1, \"open\n", {}, "Missing closing quote",
     "1:12: error: Missing closing quote"},
    {"native", "\tASSERT\n", {}, "ASSERT needs an expression: ASSERT expr [, \"text\"]",
     "1:2: error: ASSERT needs an expression: ASSERT expr [, \"text\"]"},
    // In Zilog column 1, undotted, they are the checks only before what a check takes: before a
    // word or nothing a label (the golden zilog_check_names_as_labels), which a word that is no
    // mnemonic, directive or macro makes the check again.
    {"zilog", "ASSERT 0\n", {}, "Assertion failed", "1:8: error: assertion failed: '0' is 0"},
    {"zilog", "ASSERT X > 1, 'X too small'\nX equ 1\n", {}, "X too small",
     "1:8: error: X too small"},
    {"zilog", "ASSERT (X)\nX equ 1\n", {}, nullptr, ""},
    {"zilog", "Warning 'in column 1'\n", {}, nullptr, "1:1: warning: in column 1"},
    {"zilog", "ERROR oops\n", {}, "ERROR takes a quoted text: ERROR \"...\"",
     "1:7: error: ERROR takes a quoted text: ERROR \"...\""},
    {"zilog", ".assert 0\n", {}, "Assertion failed", "1:9: error: assertion failed: '0' is 0"},
    {"zilog", "here error \"with a label\"\n", {}, "with a label", "1:6: error: with a label"},
    {"zilog", "ASSERT: nop\n\tjp ASSERT\n", {}, nullptr, ""},
    // A macro of such a name is called: a check of it is no longer refused (it once was, in the
    // native syntax too: "Macro name is a mnemonic or directive").
    {"native", "ASSERT\tMACRO\n\tENDM\n", {}, nullptr, ""},
    {"native", "error\tMACRO\ttext\n\tNOP\n\tENDM\n\terror 'not told'\n", {}, nullptr, ""},
    {"zilog", "warning macro text\n nop\n endm\n warning 'not told'\n", {}, nullptr, ""},
    {"zilog", "assert macro x\n db x\n endm\n assert 0\n", {}, nullptr, ""},
    // The dot still makes the check.
    {"zilog", "assert macro x\n db x\n endm\n .assert 0\n", {}, "Assertion failed",
     "4:10: error: assertion failed: '0' is 0"},
};

TEST(UserChecks, ErrorWarningAndAssert) {
    for (const UserCheckCase& c : USER_CHECK_CASES) {
        SCOPED_TRACE(c.source);
        std::vector<std::string> options = c.options;
        options.push_back(std::string("--syntax=") + c.syntax);
        const TreeRun run = assemble_tree({{"prog.asm", c.source}}, options);
        EXPECT_EQ(run.status, c.block == nullptr ? 0 : 1) << run.console;
        if (c.block != nullptr) {
            EXPECT_EQ(z8asm_test::fatal_message(run.console), c.block) << run.console;
            EXPECT_EQ(run.files.count("prog.hex"), 0u);
        }
        if (c.errors != nullptr) {
            EXPECT_EQ(run.errors,
                      *c.errors == '\0' ? "" : std::string("prog.asm:") + c.errors + "\n");
        }
    }
    // A check's line lists as a directive's, without bytes.
    const TreeRun listed = assemble_tree({{"prog.asm", "\tASSERT 1\n\tNOP\n"}}, {"-l"});
    EXPECT_NE(listed.console.find("0000            \tASSERT 1\n0000 ff         \tNOP\n"),
              std::string::npos)
        << listed.console;
}

TEST(Diagnostics, ColumnOfAPieceOfTheLine) {
    const std::string text = "\tLD R1,#BAD";
    const z8asm::Line line{text, true, "p.asm", 3};
    EXPECT_EQ(z8asm::column_of(line, std::string_view(text).substr(8)), 9);
    EXPECT_EQ(z8asm::column_of(line, "elsewhere"), 2);  // the first non-blank
    EXPECT_EQ(z8asm::column_of(line, {}), 2);
    const z8asm::Line blank{"   ", true, "p.asm", 4};
    EXPECT_EQ(z8asm::column_of(blank, {}), 1);
    // The span: file, line, first and last column; the whole line from its first non-blank for
    // a piece that lies elsewhere.
    const z8asm::Span bad = z8asm::span_of(line, std::string_view(text).substr(8, 3));
    EXPECT_EQ(bad.file, "p.asm");
    EXPECT_EQ(bad.line, 3);
    EXPECT_EQ(bad.first_column, 9);
    EXPECT_EQ(bad.last_column, 11);
    const z8asm::Span empty = z8asm::span_of(line, std::string_view(text).substr(4, 0));
    EXPECT_EQ(empty.first_column, 5);
    EXPECT_EQ(empty.last_column, 4);
    const z8asm::Span whole = z8asm::span_of(line, "elsewhere");
    EXPECT_EQ(whole.first_column, 2);
    EXPECT_EQ(whole.last_column, 11);
}

}  // namespace
