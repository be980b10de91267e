// The run as a whole: command line, exit status, source line ends, the two passes, file safety.
#include "driver.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "asm_test_support.hpp"

namespace {

using z8asm_test::assemble;
using z8asm_test::BANNER;
using z8asm_test::fatal_block;
using z8asm_test::read_file;
using z8asm_test::TempDir;
using z8asm_test::write_file;

struct Invocation {
    int status;
    std::string console;
    std::string errors;  // standard error
};

// The arguments exclude the program name, so args[0] is where the assembler looks for the source
// name. Giving it two separate streams lets a test prove that a text went to one of them and not
// to the other.
Invocation invoke(const std::vector<std::string>& args) {
    std::ostringstream console, errors;
    int status = z8asm::run_assembler(args, console, errors);
    return {status, console.str(), errors.str()};
}

TEST(CommandLine, UsageHelpAndVersion) {
    // Without arguments the usage is an error: on standard error; --help asks for it.
    auto none = invoke({});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.console, "");
    // rfind with start position 0 can match only at index 0, so this is a "starts with" test: any
    // text printed before the usage line makes it return npos.
    EXPECT_EQ(none.errors.rfind("Usage: z8asm name", 0), 0u) << none.errors;
    for (const char* option :
         {"-m", "-i", "-z", "-b", "-l", "-s", "-y", "-M", "-o", "-D", "-I", "-w", "--werror"}) {
        // The two blanks on each side make this match an option standing as its own column.
        // Without them "-w" would also be found inside "--werror", and a dropped help line could
        // go unnoticed.
        EXPECT_NE(none.errors.find(std::string("  ") + option + "  "), std::string::npos) << option;
    }
    for (const char* help : {"-h", "--help"}) {
        auto run = invoke({help});
        EXPECT_EQ(run.status, 0);
        // Help and the usage error must print the same text. Only the stream and the status
        // differ: standard output with 0 here, standard error with 2 above.
        EXPECT_EQ(run.console, none.errors);
        EXPECT_EQ(run.errors, "");
    }
    auto version = invoke({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.console, "z8asm 1.2\n");
}

TEST(CommandLine, ErrorsBeforePass1ReportLineZero) {
    TempDir dir;
    write_file(dir.path() / "prog.asm", "\tNOP\n");
    // The directory is named folder.asm so that the argument "folder" leads to a path that exists
    // but holds no source. A mere existence check in the driver would accept it.
    std::filesystem::create_directory(dir.path() / "folder.asm");
    // An unknown option is a usage error, status 2 (was 1).
    const struct {
        std::vector<std::string> args;
        const char* message;
        int status;
    } cases[] = {
        {{dir.base("missing")}, "Can't open input file", 1},
        {{dir.base("folder")}, "Can't open input file", 1},         // a directory is no source
        {{dir.base("missing"), "-q"}, "Can't open input file", 1},  // the file comes first
        {{dir.base(), "-"}, "Invalid assembler option", 2},
        {{dir.base(), "-L"}, "Invalid assembler option", 2},
        {{dir.base(), "-l", "-x"}, "Invalid assembler option", 2},
        {{dir.base("folder.asm")}, "Can't open input file", 1},  // the name of a directory
        {{"-l", dir.base()}, "Can't open input file", 1},        // options only after the name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        auto run = invoke(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.console, BANNER + fatal_block(0, "", c.message));
    }
    auto entries = dir.entries();
    // Directory order is unspecified, so the names are sorted before the comparison. The full list
    // shows that no failed run left an object file or a temporary one behind.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"folder.asm", "prog.asm"}));
}

TEST(Run, ReadErrorIsNoShortSource) {
    // Reading this process's memory from address 0 fails with an I/O error.
    if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
    TempDir dir;
    std::filesystem::create_symlink("/proc/self/mem", dir.path() / "prog.asm");
    auto run = invoke({dir.base()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.console,
              BANNER + std::string("Pass 1:\n") + fatal_block(1, "", "Error reading input file"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "prog.hex"));
}

TEST(Run, CompletedRunOutput) {
    auto run = assemble("\tNOP\n\tRET\n");
    EXPECT_EQ(run.status, 0);
    // NOP and RET take one byte each, which gives the 2. The blank line after "Pass 2:" is the
    // line end that opens the closing message; with a listing, that same line end closes a last
    // line that has none of its own.
    EXPECT_EQ(run.console, std::string(BANNER) +
                               "Pass 1:\nPass 2:\n\n\tAssembly Complete..\n\t2 Bytes Generated.\n");
}

TEST(Run, SourceLineEnds) {
    const std::string plain = "\tORG $10\nA:\tNOP\n\tDB 'X'\n";
    auto reference = assemble(plain, {"-l", "-s"});
    // ASSERT leaves the test here, because comparing the variants with a failed reference run
    // would prove nothing.
    ASSERT_EQ(reference.status, 0);
    const struct {
        const char* name;
        std::string source;
    } cases[] = {
        {"CR LF", "\tORG $10\r\nA:\tNOP\r\n\tDB 'X'\r\n"},
        {"Ctrl-Z ends the source", plain + "\x1a\tJUNK\n"},
        {"Ctrl-Z after a CR LF", "\tORG $10\r\nA:\tNOP\r\n\tDB 'X'\r\n\x1a"},
        // A CR alone ends a line, as an LF does: it was read as one line, which made nothing.
        {"CR only", "\tORG $10\rA:\tNOP\r\tDB 'X'\r"},
        {"CR only before a Ctrl-Z", "\tORG $10\rA:\tNOP\r\tDB 'X'\r\x1a"},
        {"line ends mixed", "\tORG $10\rA:\tNOP\r\n\tDB 'X'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = assemble(c.source, {"-l", "-s"});
        EXPECT_EQ(run.status, 0);
        // The console holds the listing, so this also requires that CR, CR LF and LF come out
        // alike there, and that nothing after a Ctrl-Z is listed.
        EXPECT_EQ(run.console, reference.console);
        EXPECT_EQ(run.object, reference.object);
    }
    // The same in the Zilog syntax, where a CR inside a line is no blank either.
    const std::string zilog = "\torg 10h\nA:\tnop\n\tdb 'X'\n";
    auto zilog_reference = assemble(zilog, {"--syntax=zilog", "-l", "-s"});
    ASSERT_EQ(zilog_reference.status, 0);
    // The first source uses CR alone throughout. The second mixes CR, CR LF and LF, so a reader
    // that settles on one kind of line end from the first line would fail.
    for (const std::string& source :
         {std::string("\torg 10h\rA:\tnop\r\tdb 'X'\r"), std::string("\torg 10h\rA:\tnop\r\n\tdb 'X'\n")}) {
        auto run = assemble(source, {"--syntax=zilog", "-l", "-s"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.console, zilog_reference.console);
        EXPECT_EQ(run.object, zilog_reference.object);
    }
    // Text before a Ctrl-Z on its line is a last line without a line end.
    auto cut = assemble("\tNOP\n\tRET\x1a\tJUNK\n", {"-l"});
    EXPECT_EQ(cut.status, 0);
    // NOP takes address 0000, so RET is listed at 0001. The cut line is listed without a line end,
    // and the "\n" matched here is the one that opens the closing message. If the listing added
    // its own, a blank line would stand in between and the search would fail.
    EXPECT_NE(cut.console.find("0001 af         \tRET\n\tAssembly"), std::string::npos)
        << cut.console;
}

TEST(Run, LinesAcrossReadBlocks) {
    // The source is read in blocks of 64 KiB: line ends, CR LF pairs and a Ctrl-Z on a boundary.
    const std::size_t block = 64 * 1024;
    // 2 + (65536 - 3) = 65535 characters, at offsets 0 to 65534. The next character is then the
    // last byte of the first block, at offset 65535, and the one after it is the first byte of the
    // second block. In the CR LF case the pair is split exactly there, so the reader must remember
    // the CR across the read to avoid counting an empty line.
    const std::string comment = "; " + std::string(block - 3, 'x');  // one short of a block
    const struct {
        const char* name;
        std::string source;
        std::string listing;
    } cases[] = {
        {"line end last in the block", comment + "\n\tNOP\n",
         "0000            " + comment + "\n0000 ff         \tNOP\n"},
        {"CR LF split by the boundary", comment + "\r\n\tNOP\r\n",
         "0000            " + comment + "\n0000 ff         \tNOP\n"},
        {"CR alone last in the block", comment + "\r\tNOP\r",
         "0000            " + comment + "\n0000 ff         \tNOP\n"},
        {"CR alone last in the file, on the boundary", comment + "\r",
         "0000            " + comment + "\n"},
        {"Ctrl-Z first in the next block", comment + "x\x1a\tNOP\n",
         "0000            " + comment + "x"},
        {"Ctrl-Z after a line end on the boundary", comment + "\n\x1a\tNOP\n",
         "0000            " + comment + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto run = assemble(c.source, {"-l"});
        EXPECT_EQ(run.status, 0);
        // A comment line makes no bytes, so the NOP after it is still listed at 0000. An extra
        // empty line from a split CR LF would show up here as a further listing line.
        EXPECT_EQ(z8asm_test::listing_of(run.console), c.listing);
    }
}

TEST(Run, LineNumbersCountRealLines) {
    // The first line spans several read blocks.
    std::string source = "\tNOP ;" + std::string(150000, 'x') + "\r\n\tNOP\n\tBAD\n";
    auto run = assemble(source);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.console.find(fatal_block(3, "\tBAD\n", "** syntax **")), std::string::npos)
        << run.console;
}

TEST(Run, ByteTotalCountsPass2Only) {
    auto run = assemble("\tDB 1,2,3\n\tDW 4\n\tNOP\n");
    // DB gives 3 bytes, DW 2 and NOP 1. Adding up both passes would report 12. The leading tab in
    // the search text keeps a total such as 16 from matching.
    EXPECT_NE(run.console.find("\t6 Bytes Generated.\n"), std::string::npos) << run.console;
}

// Pass 2 assembles the source as it reads it then, with the tables pass 1 completed.
TEST(Run, Pass2AssemblesWhatItReads) {
    const struct {
        const char* name;
        const char* source;
        const char* pass2_source;  // written between the passes, or nullptr
        const char* same_as;       // a source that must give the same object
    } cases[] = {
        {"source rewritten between the passes", "\tNOP\n\tLD R1,#5\n\tRET\n",
         "\tNOP\n\tLD R1,#6\n\tRET\n", "\tNOP\n\tLD R1,#6\n\tRET\n"},
        // The DEF is only known to pass 2 when line 1 is read there.
        {"a later DEF", "\tLD R1,#1\n\tDEF #1 #2\n", nullptr, "\tLD R1,#2\n\tDEF #1 #2\n"},
        {"a label that EQU changes later", "A:\tNOP\n\tLD R1,#A\n\tEQU 7\n", nullptr,
         "A:\tNOP\n\tLD R1,#7\n\tEQU 7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        z8asm::RunHooks hooks;
        if (c.pass2_source != nullptr) {
            const std::string text = c.pass2_source;
            // The hook runs after pass 1 and overwrites the input file in place, so pass 2 finds
            // the new text when it opens the same path again. The lambda holds its own copy of the
            // text.
            hooks.between_passes = [text](z8asm::AssemblerContext& ctx) {
                write_file(ctx.options.input_path, text);
            };
        }
        auto run = assemble(c.source, {"-l"}, hooks);
        auto expected = assemble(c.same_as, {"-l"});
        EXPECT_EQ(run.status, 0) << run.console;
        EXPECT_EQ(run.object, expected.object);
        // The rewritten source is the one both listings show.
        if (c.pass2_source != nullptr) {
            EXPECT_EQ(run.console, expected.console);
        }
    }
}

TEST(ObjectFile, FailedRunsLeaveTheOldFileAlone) {
    // In the last source, DB takes address 0 and JR addresses 1 and 2, so the jump counts from 3.
    // FAR at $200 (512) is 509 bytes away, far beyond the 127 that a signed byte can reach.
    const char* failing[] = {
        "\tNOP\n\tBAD\n",                        // pass 1
        "\tNOP\n\tDW NOWHERE\n",                 // pass 2, after bytes were written
        "\tDB 1\n\tJR FAR\n\tORG $200\nFAR:\n",  // pass 2, from an encoder
    };
    for (const char* source : failing) {
        SCOPED_TRACE(source);
        TempDir dir;
        write_file(dir.path() / "prog.asm", source);
        write_file(dir.path() / "prog.hex", "old contents\n");
        std::ostringstream console;
        EXPECT_EQ(z8asm::run_assembler({dir.base()}, console), 1);
        EXPECT_EQ(read_file(dir.path() / "prog.hex"), "old contents\n");
        // Reading prog.hex shows that the old object is untouched. The list of names adds that no
        // partly written file stays beside it, even when pass 2 had already produced bytes.
        auto entries = dir.entries();
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{"prog.asm", "prog.hex"}));
    }
}

TEST(ObjectFile, NoOutputReplacesAnInputOrAnotherOutput) {
    const struct {
        // A null contents pointer asks for a symbolic link to the first file of the case, so the
        // first entry must be a real file.
        std::vector<std::pair<const char*, const char*>> files;  // name, contents
        std::vector<std::string> args;  // every one without "-" a name in the folder
        const char* detail;             // DIR stands for the folder
    } cases[] = {
        {{{"p.sym", "\tNOP\n"}}, {"p.sym", "-y"}, "the symbol file 'DIR/p.sym' is the source"},
        {{{"q.asm", "\tNOP\n"}}, {"q", "-o", "q.asm"}, "the object file 'DIR/q.asm' is the source"},
        {{{"r.bin", "\tNOP\n"}}, {"r.bin", "-b"}, "the object file 'DIR/r.bin' is the source"},
        {{{"p.d", "\tNOP\n"}}, {"p.d", "-M"}, "the dependency file 'DIR/p.d' is the source"},
        // Two outputs that do not exist yet: the same path, written differently.
        {{{"s.asm", "\tNOP\n"}},
         {"s", "-o", "s.sym", "-y"},
         "the symbol file 'DIR/s.sym' is the object file"},
        {{{"s.asm", "\tNOP\n"}},
         {"s", "-M", "-o", "./s.d"},
         "the dependency file 'DIR/s.d' is the object file"},
        // The same file under another name.
        {{{"q.asm", "\tNOP\n"}, {"link.hex", nullptr}},
         {"q", "-o", "link.hex"},
         "the object file 'DIR/link.hex' is the source"},
        {{{"t.asm", "\tINCLUDE \"t.inc\"\n\tNOP\n"}, {"t.inc", "\tNOP\n"}},
         {"t", "-o", "t.inc"},
         "the object file 'DIR/t.inc' is the included file 'DIR/t.inc'"},
        {{{"u.asm", "\tINCBIN \"u.sym\"\n"}, {"u.sym", "data"}},
         {"u", "-y"},
         "the symbol file 'DIR/u.sym' is the included file 'DIR/u.sym'"},
        // A side file beside the object file that -o names.
        {{{"w.asm", "\tINCBIN \"x.sym\"\n"}, {"x.sym", "data"}},
         {"w", "-o", "x.hex", "-y"},
         "the symbol file 'DIR/x.sym' is the included file 'DIR/x.sym'"},
        {{{"w.asm", "\tNOP\n"}},
         {"w", "-o", "w.d", "-M", "-b"},
         "the dependency file 'DIR/w.d' is the object file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        TempDir dir;
        for (const auto& [name, contents] : c.files) {
            if (contents != nullptr) {
                write_file(dir.path() / name, contents);
            } else {
                // The target is a bare name, which the system resolves from the folder of the
                // link, so it reaches the first file in the same temporary folder.
                std::filesystem::create_symlink(c.files[0].first, dir.path() / name);
            }
        }
        std::vector<std::string> args;
        // Options stay as they are and names become paths in the folder. The value after -o has no
        // dash, so it is turned into a path too; "./s.d" keeps its dot and so differs in spelling
        // from the dependency file's path.
        for (const std::string& arg : c.args) args.push_back(arg[0] == '-' ? arg : dir.base(arg));
        auto run = invoke(args);
        EXPECT_EQ(run.status, 1);
        // Only the end of the console is compared, because what comes before depends on the case:
        // a clash with an included file cannot be known until the source has been read.
        const std::string tail =
            "\nOutput file is an input or another output\nAssembly Terminated\n";
        // If the console were shorter than the tail, the unsigned subtraction below would wrap
        // round and substr would throw instead of giving a readable failure.
        ASSERT_GE(run.console.size(), tail.size());
        EXPECT_EQ(run.console.substr(run.console.size() - tail.size()), tail);
        std::string detail = c.detail;
        // A detail may name the folder twice, as in "the object file 'DIR/t.inc' is the included
        // file 'DIR/t.inc'", so the replacement repeats until no DIR is left.
        for (std::size_t at; (at = detail.find("DIR")) != std::string::npos;) {
            detail.replace(at, 3, dir.path().string());
        }
        EXPECT_NE(run.errors.find(detail), std::string::npos) << run.errors;
        // Every file as it was, and nothing beside them.
        for (const auto& [name, contents] : c.files) {
            if (contents != nullptr) {
                EXPECT_EQ(read_file(dir.path() / name), contents) << name;
            }
        }
        // Links are not read back above, but they are counted here: the number matches only if
        // each link still stands and no output or temporary file was added.
        EXPECT_EQ(dir.entries().size(), c.files.size());
    }
}

// Standard output that takes text until its buffer is full, and then nothing.
class FullOutput : public std::streambuf {
public:
    // The buffer is built before the body runs, so setp gets valid pointers. Characters go
    // straight into this area until it is full, and only then does the stream call overflow.
    explicit FullOutput(std::size_t room) : buffer_(room) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

protected:
    // Returning eof makes the stream set its bad bit, as a write to a full disk would. No
    // character beyond the given room is accepted.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // A flush always fails, even with room left in the buffer. This brings out the failure that
    // appears only at the end of a run, when buffered text has to be delivered.
    int sync() override { return -1; }

private:
    // It must keep its size after construction, since the stream's write pointers point into it.
    std::vector<char> buffer_;
};

TEST(ObjectFile, FullStandardOutputKeepsEveryOldFile) {
    // Found while the banner is written, and only when the last lines are flushed.
    for (std::size_t room : {std::size_t{16}, std::size_t{1} << 16}) {
        SCOPED_TRACE(room);
        TempDir dir;
        write_file(dir.path() / "prog.asm", "START:\tNOP\n");
        for (const char* name : {"prog.hex", "prog.sym", "prog.d"}) {
            write_file(dir.path() / name, "old\n");
        }
        FullOutput full(room);
        std::ostream out(&full);
        std::ostringstream errors;
        EXPECT_EQ(z8asm::run_assembler({dir.base(), "-l", "-y", "-M"}, out, errors), 1);
        EXPECT_NE(errors.str().find("cannot write the standard output"), std::string::npos)
            << errors.str();
        for (const char* name : {"prog.hex", "prog.sym", "prog.d"}) {
            EXPECT_EQ(read_file(dir.path() / name), "old\n") << name;
        }
        // The source and the three old files, with no temporary file left from any of the three
        // outputs.
        EXPECT_EQ(dir.entries().size(), 4u);
    }
}

TEST(ObjectFile, ReplacedWithUsualPermissions) {
    TempDir dir;
    write_file(dir.path() / "prog.asm", "\tNOP\n");
    // The old text is longer than the new object, so writing over it without cutting it off would
    // leave a tail that the comparison below catches.
    write_file(dir.path() / "prog.hex", "old contents that are longer than the new ones\n");
    // The mask is set to a known value because the expected mode depends on it: 0666 without 022
    // is 0644. It applies to the whole process, so it is put back right after the run, before any
    // check can leave the test.
    mode_t saved = umask(022);
    std::ostringstream console;
    int status = z8asm::run_assembler({dir.base()}, console);
    umask(saved);
    EXPECT_EQ(status, 0);
    // The S1 record counts 4 bytes: two of address, the data FF and the checksum. 04 + 00 + 00 +
    // FF is 103 hex; the low byte 03 inverted gives FC.
    EXPECT_EQ(read_file(dir.path() / "prog.hex"), "S1040000FFFC\nS9030000FC\n");
    struct stat info {};
    ASSERT_EQ(stat((dir.path() / "prog.hex").c_str(), &info), 0);
    // The mask 0777 drops the file type bits. An object built in a private temporary file of mode
    // 0600 and renamed without a change of mode would fail here.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(dir.entries().size(), 2u);
}

TEST(ObjectFile, RenameFailureKeepsWhatStandsThere) {
    TempDir dir;
    write_file(dir.path() / "prog.asm", "\tNOP\nLAST:\tRET\n");
    // A file cannot be renamed over a directory, whatever rights the user has, so this failure
    // also occurs when the tests run as root.
    std::filesystem::create_directory(dir.path() / "prog.hex");
    std::ostringstream console;
    EXPECT_EQ(z8asm::run_assembler({dir.base()}, console), 1);
    EXPECT_EQ(console.str(), BANNER + std::string("Pass 1:\nPass 2:\n") +
                                 fatal_block(2, "LAST:\tRET\n", "Error writing output file"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "prog.hex"));
    EXPECT_EQ(dir.entries().size(), 2u);
}

TEST(ObjectFile, ErrorsBetweenThePasses) {
    const struct {
        const char* name;
        std::function<void(z8asm::AssemblerContext&)> hook;
        const char* message;
    } cases[] = {
        {"source gone",
         [](z8asm::AssemblerContext& ctx) { std::remove(ctx.options.input_path.c_str()); },
         "Can't re-open input file"},
        {"object directory gone",
         [](z8asm::AssemblerContext& ctx) {
             // This gives a path inside "prog.asm.d", a directory that does not exist, so the
             // object file cannot be created there.
             ctx.options.output_path = ctx.options.input_path + ".d/prog.hex";
         },
         "Can't open output file"},
        {"memory exhausted", [](z8asm::AssemblerContext&) { throw std::bad_alloc(); },
         "Out of memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        z8asm::RunHooks hooks;
        // The bad_alloc case throws from inside the hook, so the run itself must catch it and turn
        // it into a message and status 1; otherwise the exception would reach the test.
        hooks.between_passes = c.hook;
        auto run = assemble("\tNOP\nLAST:\tRET\n", {}, hooks);
        EXPECT_EQ(run.status, 1);
        // Reported at line 1, with the last line that pass 1 read.
        EXPECT_EQ(run.console, BANNER + std::string("Pass 1:\nPass 2:\n") +
                                   fatal_block(1, "LAST:\tRET\n", c.message));
        EXPECT_FALSE(run.object_exists);
    }
}

TEST(ObjectFile, TableMemoryExhausted) {
    z8asm::RunHooks hooks;
    hooks.before_table_allocation = [] { throw std::bad_alloc(); };
    const struct {
        const char* source;
        const char* line;
        const char* message;
    } cases[] = {
        {"\tNOP\nA:\tNOP\n", "A:\tNOP\n", "Unable to allocte symbol table mem."},
        {"\tNOP\n\tDEF A B\n", "\tDEF A B\n", "Unable to alloc symbol table mem."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        auto run = assemble(c.source, {}, hooks);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.console,
                  BANNER + std::string("Pass 1:\n") + fatal_block(2, c.line, c.message));
    }
}

}  // namespace

namespace {

TEST(CommandLine, LongOptionsStandAnywhereAfterTheProgramName) {
    // %45 is hex in the Zilog syntax and binary (0) in the native one.
    TempDir dir;
    write_file(dir.path() / "prog.asm", "\tLD R0,#%45\n");
    // The S1 record holds 0C 45, the load of 45 hex into R0. Its checksum comes from 05 + 0C + 45
    // = 56 hex, which inverted is A9. The native run below has 00 as the operand, so its sum is 11
    // hex and its checksum EE.
    const std::string object =
        "S1050000"
        "0C45A9\nS9030000FC\n";
    // The syntax option comes after the name, before it, between short options, and twice. With
    // the option first, the driver must still take the next plain argument as the source name.
    const std::vector<std::vector<std::string>> zilog_runs = {
        {dir.base(), "--syntax=zilog"},
        {"--syntax=zilog", dir.base()},
        {dir.base(), "-m", "--syntax=zilog", "-s"},
        {"--syntax=native", dir.base(), "--syntax=zilog"},  // the last one counts
    };
    for (const auto& args : zilog_runs) {
        SCOPED_TRACE(args[0]);
        EXPECT_EQ(invoke(args).status, 0);
        EXPECT_EQ(read_file(dir.path() / "prog.hex"), object);
    }
    EXPECT_EQ(invoke({dir.base(), "--syntax=native"}).status, 0);
    EXPECT_EQ(read_file(dir.path() / "prog.hex"),
              "S1050000"
              "0C00EE\nS9030000FC\n");

    // A known option with an unknown value gives status 1, while an option that does not exist
    // gives 2. "--syntax" without "=" counts as known with an empty value, hence the empty quotes
    // in its message.
    const struct {
        std::vector<std::string> args;
        const char* message;
        int status;
    } errors[] = {
        {{dir.base(), "--syntax=motorola"}, "Unknown syntax 'motorola'", 1},
        {{dir.base(), "--syntax"}, "Unknown syntax ''", 1},
        {{dir.base(), "--cpu=z80"}, "Unknown CPU 'z80'", 1},
        {{dir.base(), "--listing"}, "Invalid assembler option", 2},  // a usage error (was 1)
    };
    for (const auto& c : errors) {
        SCOPED_TRACE(c.args.back());
        const Invocation run = invoke(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.console, BANNER + fatal_block(0, "", c.message));
    }
    const Invocation help = invoke({"--help"});
    EXPECT_NE(help.console.find("--syntax=native|zilog"), std::string::npos);
    EXPECT_NE(help.console.find("--cpu="), std::string::npos);
}

TEST(CommandLine, NameWithAnExtensionIsTheSourceWhenNameAsmIsMissing) {
    TempDir dir;
    write_file(dir.path() / "prog.s", "\tNOP\n");
    write_file(dir.path() / "BOOT.ASM", "\tRET\n");
    write_file(dir.path() / "both.z8", "\tNOP\n");
    // The two candidates hold different instructions, NOP (FF) and RET (AF), so the object file
    // shows which of them was read.
    write_file(dir.path() / "both.z8.asm", "\tRET\n");
    write_file(dir.path() / "image.hex", "\tNOP\n");
    EXPECT_EQ(invoke({dir.base("prog.s")}).status, 0);
    EXPECT_EQ(read_file(dir.path() / "prog.hex"), "S1040000FFFC\nS9030000FC\n");
    EXPECT_EQ(invoke({dir.base("BOOT.ASM"), "--syntax=zilog"}).status, 0);
    // No BOOT.ASM.asm exists, so BOOT.ASM itself is the source, and its extension is replaced for
    // the object name. An upper-case extension must be dropped just like ".s" above.
    EXPECT_EQ(read_file(dir.path() / "BOOT.hex"), "S1040000AF4C\nS9030000FC\n");
    // NAME.asm first, as always: both.z8.asm is read and both.z8.hex written.
    EXPECT_EQ(invoke({dir.base("both.z8")}).status, 0);
    EXPECT_EQ(read_file(dir.path() / "both.z8.hex"), "S1040000AF4C\nS9030000FC\n");
    // A source named .hex would be overwritten by its own object file.
    const Invocation hex = invoke({dir.base("image.hex")});
    EXPECT_EQ(hex.status, 1);
    EXPECT_EQ(hex.console, BANNER + fatal_block(0, "", "Can't open input file"));
    // The refusal must come before anything is written: the source still has its text, not
    // S-records.
    EXPECT_EQ(read_file(dir.path() / "image.hex"), "\tNOP\n");
}

// -D NAME=VALUE reads VALUE as the run's syntax reads an operand, with the warnings a source
// line's gets, told naming the option: the native syntax took -D FOO=0x10 as 0 without a word.
// In the Zilog syntax the value may be wider than a word, as its EQU keeps one.
TEST(CommandLine, DefineReadsItsValueInTheSyntaxOfTheRun) {
    // The same text serves as a warning and, under --werror, as an error; only the prefix differs,
    // and with it the exit status.
    const std::string HEX_WARNING =
        "-D FOO=0x10: '0x10' reads as 0: hex numbers are written $FF here\n";
    // clang-format off
    const struct {
        std::vector<std::string> options;
        const char* source;
        int status;
        // Left empty where the run fails, since no object is compared then.
        std::vector<std::uint8_t> bytes;
        // The whole of standard error, compared exactly, so the empty string means that the run
        // gave no message at all. In the XTAL cases 7372800 / (9600*32) is 24, or 18 hex. Cut to
        // 16 bits, XTAL would be 32768 and the quotient 0, which is how a lost upper part would
        // show. Used alone in a db, the full value is reported at column 5, where the operand
        // starts after the tab, "db" and a blank.
        std::string errors;
    } CASES[] = {
        {{"-D", "FOO=0x10"},              "\tDB FOO\n", 0, {0x00}, "z8asm: warning: " + HEX_WARNING},
        {{"-w", "-D", "FOO=0x10"},        "\tDB FOO\n", 0, {0x00}, ""},
        {{"--werror", "-D", "FOO=0x10"},  "\tDB FOO\n", 1, {},     "z8asm: error: " + HEX_WARNING},
        {{"-D", "FOO=$10"},               "\tDB FOO\n", 0, {0x10}, ""},
        {{"-D", "FOO=1+"},                "\tDB FOO\n", 1, {},
         "z8asm: error: -D FOO=1+: a number or label is missing\n"},
        {{"--syntax=zilog", "-D", "FOO=0FFH"}, "\tdb FOO\n", 0, {0xFF}, ""},
        {{"--syntax=zilog", "-D", "FOO=%FF"},  "\tdb FOO\n", 0, {0xFF}, ""},
        {{"--syntax=zilog", "-D", "FOO=0x10"}, "\tdb FOO\n", 0, {0x10}, ""},
        {{"--syntax=zilog", "-D", "XTAL=7372800"}, "\tdb XTAL/(9600*32)\n", 0, {0x18}, ""},
        {{"--syntax=zilog", "-D", "XTAL=7372800"}, "\tdb XTAL\n", 1, {},
         "prog.asm:1:5: error: value 7372800 does not fit in a byte\n"},
        {{"--syntax=zilog", "-D", "FOO=1+"}, "\tdb FOO\n", 1, {},
         "z8asm: error: -D FOO=1+: Missing operand in '1+'\n"},
    };
    // clang-format on
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.options.back());
        const z8asm_test::TreeRun run =
            z8asm_test::assemble_tree({{"prog.asm", c.source}}, c.options);
        EXPECT_EQ(run.status, c.status) << run.console;
        EXPECT_EQ(run.errors, c.errors);
        // A failed run has no bytes to compare, and at() would throw if the result held no
        // prog.hex.
        if (c.status == 0) {
            EXPECT_EQ(z8asm_test::object_bytes(run.files.at("prog.hex")), c.bytes);
        }
    }
}

}  // namespace
