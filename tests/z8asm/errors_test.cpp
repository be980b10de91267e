// Every error of a run: each on standard error up to --max-errors, none that only follows from
// one told before, the first one's block on standard output, and no file written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "asm_test_support.hpp"

namespace {

using z8asm_test::assemble_tree;
using z8asm_test::TreeRun;

// The file that INCLUDE defs.inc reads, two errors in three lines.
constexpr char DEFS[] = "\tA1\n\tNOP\n\tA3\n";

struct ErrorsCase {
    const char* name;
    const char* source;
    std::vector<std::string> options;
    long first_line;     // of the first error, whose block standard output shows
    const char* errors;  // standard error, "prog.asm:" left out of each line
};

const ErrorsCase ERRORS_CASES[] = {
    {"independent errors in pass 1", "\tLD R3,#300\n\tNOP\n\tFOO R1\n\tBAR\n", {}, 1,
     "1:8: error: value 300 does not fit in a byte\n"
     "3:2: error: 'FOO' is not a mnemonic, directive or macro\n"
     "4:2: error: 'BAR' is not a mnemonic, directive or macro\n"},
    {"independent errors in pass 1, Zilog", " LD R3,#300\n NOP\n FOO R1\n", {"--syntax=zilog"}, 1,
     "1:8: error: value 300 does not fit in a byte\n"
     "3:2: error: 'FOO' is not a mnemonic, directive or macro\n"},
    // X is left undefined by its failed line: its uses are no further faults.
    {"a name a failed line left undefined", "X:\tEQU LATER\n\tORG X\n\tDS X\n\tFOO\nLATER:\tNOP\n",
     {}, 1,
     "1:8: error: forward reference to 'LATER': the value must be known where it stands\n"
     "4:2: error: 'FOO' is not a mnemonic, directive or macro\n"},
    {"a name a failed line left undefined, Zilog", "X EQU 1/0\n ORG X\n DS X\n FOO\n",
     {"--syntax=zilog"}, 1,
     "1:7: error: Division by zero\n"
     "4:2: error: 'FOO' is not a mnemonic, directive or macro\n"},
    // Pass 2: a name defined nowhere is told at its first use; the bytes a failed line lost
    // give the next label no phase error, and the errors after it are still found.
    {"a name defined nowhere, told once", "\tJP NOWHERE\nL1:\tNOP\n\tJP NOWHERE\n\tDW ELSEWHERE\n",
     {}, 1,
     "1:5: error: undefined label 'NOWHERE'\n"
     "4:5: error: undefined label 'ELSEWHERE'\n"},
    {"a name defined nowhere, told once, Zilog",
     " JP NOWHERE\nL1: NOP\n CALL NOWHERE\n JR L1\n DW ELSEWHERE\n", {"--syntax=zilog"}, 1,
     "1:5: error: Undefined label 'NOWHERE'\n"
     "5:5: error: Undefined label 'ELSEWHERE'\n"},
    // An error ends its line only, in an included file or an expansion as in the source.
    {"errors in an included file and an expansion",
     "\tINCLUDE defs.inc\nM\tMACRO\n\tFOO\n\tENDM\n\tM\n\tNOP\n\tM\n", {}, 1,
     "defs.inc:1:2: error: 'A1' is not a mnemonic, directive or macro\n"
     "1: note: in the file 'defs.inc' included here\n"
     "defs.inc:3:2: error: 'A3' is not a mnemonic, directive or macro\n"
     "1: note: in the file 'defs.inc' included here\n"
     "3:2: error: 'FOO' is not a mnemonic, directive or macro\n"
     "5: note: in the expansion of macro 'M' called here\n"
     "3:2: error: 'FOO' is not a mnemonic, directive or macro\n"
     "7: note: in the expansion of macro 'M' called here\n"},
    // Pass 2 runs only after a pass 1 without errors: NOWHERE is told in the next run.
    {"pass 1's errors end the run", "\tFOO\n\tJP NOWHERE\n", {}, 1,
     "1:2: error: 'FOO' is not a mnemonic, directive or macro\n"},
    {"more than --max-errors", "\tA1\n\tA2\n\tA3\n\tA4\n", {"--max-errors", "2"}, 1,
     "1:2: error: 'A1' is not a mnemonic, directive or macro\n"
     "2:2: error: 'A2' is not a mnemonic, directive or macro\n"
     "z8asm: note: 2 more errors not shown (--max-errors 2)\n"},
    {"--max-errors=1", "\tA1\n\tA2\n", {"--max-errors=1"}, 1,
     "1:2: error: 'A1' is not a mnemonic, directive or macro\n"
     "z8asm: note: 1 more error not shown (--max-errors 1)\n"},
    {"--werror: each warning is an error that counts",
     "\tSRP #$21\n\tCLR R3,JUNK\n\tJP NOWHERE\n\tSRP #$31\n", {"--werror", "--max-errors=3"}, 1,
     "1:6: error: SRP '#$21': the low nibble of the register pointer is not zero\n"
     "2:9: error: operand 'JUNK' is one too many: CLR takes one; it is ignored\n"
     "3:5: error: undefined label 'NOWHERE'\n"
     "z8asm: note: 1 more error not shown (--max-errors 3)\n"},
    // An IF pass 1 cannot read takes one branch or the other: an error after it may only follow
    // from the branch taken, and is passed over. After an earlier error the IF's own error is
    // told at the end of pass 1, at its line.
    {"an IF that cannot be read ends the run", "\tFOO\n\tIF LATER\n\tNOP\n\tENDIF\n\tBAR\nLATER:\n",
     {}, 1,
     "1:2: error: 'FOO' is not a mnemonic, directive or macro\n"
     "2:5: error: forward reference to 'LATER' in IF: a condition must be known where it "
     "stands\n"},
    {"an IF that cannot be read after an error", "\tFOO\n\tIF LATER\n\tNOP\n\tENDIF\nLATER:\n",
     {}, 1,
     "1:2: error: 'FOO' is not a mnemonic, directive or macro\n"
     "2:5: error: forward reference to 'LATER' in IF: a condition must be known where it "
     "stands\n"},
    {"an IF of a name a failed line left undefined", "V equ 1/0\n\tif V\n\tendif\n",
     {"--syntax=zilog"}, 1, "1:7: error: Division by zero\n"},
    {"an INCLUDE that cannot be opened ends the run", "\tFOO\n\tINCLUDE none.inc\n\tBAR\n", {}, 1,
     "1:2: error: 'FOO' is not a mnemonic, directive or macro\n"
     "2:10: error: cannot find 'none.inc' beside 'prog.asm'\n"},
};

std::string with_file_names(const std::string& errors) {
    std::string named;
    std::size_t begin = 0;
    while (begin < errors.size()) {
        const std::size_t end = errors.find('\n', begin) + 1;
        const std::string line = errors.substr(begin, end - begin);
        named += (line[0] >= '0' && line[0] <= '9' ? "prog.asm:" : "") + line;
        begin = end;
    }
    return named;
}

// The first lines of the source, up to the one numbered last.
std::string first_lines(const std::string& source, long last) {
    std::size_t end = 0;
    for (long line = 0; line < last; ++line) end = source.find('\n', end) + 1;
    return source.substr(0, end);
}

TEST(Errors, EveryErrorOfTheRunOnStandardError) {
    for (const ErrorsCase& c : ERRORS_CASES) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"-l", "-y", "-M"});
        const TreeRun run = assemble_tree(
            {{"prog.asm", c.source}, {"prog.hex", "old object\n"}, {"defs.inc", DEFS}}, options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, with_file_names(c.errors));
        // Standard output is the first error's run: the source cut after it tells the same.
        const TreeRun first = assemble_tree(
            {{"prog.asm", first_lines(c.source, c.first_line)}, {"defs.inc", DEFS}}, options);
        EXPECT_EQ(run.console, first.console);
        // No object file, nor side file, and the old object stays.
        EXPECT_EQ(run.files.size(), 3u);
        EXPECT_EQ(run.files.at("prog.hex"), "old object\n");
    }
}

// A label defined twice: the error at the second definition, a note at the first.
struct NoteCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> options;
    const char* errors;
};

const NoteCase NOTE_CASES[] = {
    {"native", {{"prog.asm", "AA:\tNOP\nBB:\tNOP\nAA:\tNOP\n"}}, {},
     "prog.asm:3:1: error: label 'AA' is defined twice\n"
     "prog.asm:1:1: note: first defined here\n"},
    {"Zilog, an indented label and an EQU", {{"prog.asm", " nop\n  aa: nop\naa equ 5\n"}},
     {"--syntax=zilog"},
     "prog.asm:3:1: error: label 'aa' is defined twice\n"
     "prog.asm:2:3: note: first defined here\n"},
    {"first defined in an included file",
     {{"prog.asm", "\tINCLUDE defs.inc\nAA:\tNOP\n"}, {"defs.inc", "\tNOP\nAA:\tNOP\n"}}, {},
     "prog.asm:2:1: error: label 'AA' is defined twice\n"
     "defs.inc:2:1: note: first defined here\n"},
    // Each second definition has its note; -D has no line to name.
    {"twice more, and after -D", {{"prog.asm", "AA:\tNOP\nAA:\tNOP\nBB:\tNOP\nAA:\tNOP\n"}},
     {"-DBB"},
     "prog.asm:2:1: error: label 'AA' is defined twice\n"
     "prog.asm:1:1: note: first defined here\n"
     "prog.asm:3:1: error: label 'BB' is defined twice\n"
     "prog.asm:4:1: error: label 'AA' is defined twice\n"
     "prog.asm:1:1: note: first defined here\n"},
};

TEST(Errors, ALabelDefinedTwiceNotesItsFirstDefinition) {
    for (const NoteCase& c : NOTE_CASES) {
        SCOPED_TRACE(c.name);
        const TreeRun run = assemble_tree(c.files, c.options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, c.errors);
    }
}

}  // namespace
