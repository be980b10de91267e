// Pass 2 writes the lines it may from pass 1's record: whatever a source holds, the run must
// give the same listing, messages, object and symbol files as assembling every line again.
#include <gtest/gtest.h>

#include "asm_test_support.hpp"

namespace {

using z8asm_test::assemble_tree;

// One source tree that is assembled twice under the same options, once with the record in use and
// once without it.
struct ReplayCase {
    const char* name;
    // Maps each path to its text. Every row has a prog.asm, which is the source assembled; another
    // entry, such as defs.inc, is there to be included by it.
    std::map<std::string, std::string> files;
    // Added after the options common to all rows, so a row names only what is special to it, such
    // as --werror.
    std::vector<std::string> options;
    // Exit status the replayed run must end with. A negative value, as in the row for SET, leaves
    // the status itself unchecked, though the two runs must still agree on it.
    int status;
};

// Each source holds lines that pass 1 must not log for pass 2 beside lines it may.
const ReplayCase CASES[] = {
    {"a DEF after the lines it changes",
     {{"prog.asm", "\tLD R1,#1\nA:\tLD R2,#3\n\tDEF #1 #2\n\tDEF #3 #4\n\tLD R3,#1\n"}},
     {},
     0},
    {"an EQU that changes a label read before",
     {{"prog.asm", "A:\tNOP\n\tLD R1,#A\n\tEQU 7\n\tLD R2,#A\n"}},
     {},
     0},
    {"forward references",
     {{"prog.asm", "\tLD R1,#B\n\tLD R2,#B!H\n\tDW B\nB:\tNOP\n\tLD R3,#B!L\n"}},
     {},
     0},
    {"labels, local labels and data",
     {{"prog.asm",
       "Start:\tLD R1,#5\n.loop:\tDJNZ R1,.loop\n\tDB 1,2,3,4,5\nTab:\tDW Start,Tab,$1234\n"
       "Next:\tLD R2,#.x\n.x:\tDB 'a string of more than sixteen bytes',0\n\tJR .x\n"
       "Last:\n\tDB 'AB'\n"
       "A_LABEL_OF_MORE_THAN_THIRTY_TWO_LETTERS:\tLD R3,#.y\n.y:\tJR .y\nC:\n.y:\tJR .y\n"}},
     {},
     0},
    {"warnings",
     {{"prog.asm", "\tLD R1,#5 junk\n\tSRP #$21\n\tLD R2,#12H\n\tINCW RR3\n\tNOP\n"}},
     {},
     0},
    {"warnings made errors", {{"prog.asm", "\tNOP\n\tLD R2,#12H\n\tNOP\n"}}, {"--werror"}, 1},
    {"warnings silenced", {{"prog.asm", "\tNOP\n\tLD R2,#12H\n\tNOP\n"}}, {"-w"}, 0},
    {"output past FFFF", {{"prog.asm", "\tORG $FFFE\n\tLD R1,#1\n\tLD R2,#2\n"}}, {}, 0},
    {"ORG back over bytes",
     {{"prog.asm", "\tORG $100\n\tLD R1,#1\n\tORG $100\n\tLD R1,#1\n"}},
     {},
     0},
    {"macros, REPT, IF and an include",
     {{"prog.asm",
       "\tINCLUDE \"defs.inc\"\nPUT\tMACRO V\n\tLOCAL L\nL:\tLD R1,#V\n\tDJNZ R1,L\n"
       "\tENDM\n\tPUT 3\n\tPUT 4\n\tREPT 3\n\tLD R2,#CNT\n\tENDM\n\tIF CNT\n\tNOP\n"
       "\tELSE\n\tRET\n\tENDIF\n"},
      {"defs.inc", "CNT:\tEQU 2\n\tLD R4,#CNT\n"}},
     {},
     0},
    {"Zilog: a FUNCTION after its use",
     {{"prog.asm", "\tld r1,#lo(35)\nlo FUNCTION x, x & 0Fh\n\tld r2,#lo(35)\n"}},
     {"--syntax=zilog"},
     0},
    {"Zilog: SET",
     {{"prog.asm", "V SET 1\n\tld r1,#V\nV SET V+1\n\tld r2,#V\n\tld r3,#W\nW SET 5\n"}},
     {"--syntax=zilog"},
     -1},
    {"Zilog: ASSUME RP",
     {{"prog.asm", "\tASSUME RP:%10\n\tld %11,%12\n\tASSUME RP:NOTHING\n\tld %11,%12\n"}},
     {"--syntax=zilog"},
     0},
    {"Zilog: a register name defined after its use",
     {{"prog.asm", "\tld SPL,#5\nSPL EQU 0F0H\n\tld SPL,#6\n"}},
     {"--syntax=zilog"},
     0},
    {"Zilog: local labels and the location counter",
     {{"prog.asm",
       "start:\tjr $\n1$:\tdjnz r1,1$\n\tld r1,#LOW($+2)\nnext:\n\tdb 'xy',0\n"
       "\tdw start, next\n"}},
     {"--syntax=zilog"},
     0},
    // Pass 1 reads FWD as 0, a register outside the working group (3 bytes); pass 2 as a
    // working register (2 bytes): every line after it stands one byte lower in pass 2.
    {"Zilog: an instruction shorter in pass 2",
     {{"prog.asm", "\tASSUME RP:%10\n\tld FWD,#5\n\tld r3,#$\n\tld r4,#7\nFWD equ 15h\n"}},
     {"--syntax=zilog"},
     0},
    {"Zilog: a label after an instruction shorter in pass 2",
     {{"prog.asm", "\tASSUME RP:%10\n\tld FWD,#5\nlbl:\tnop\nFWD equ 15h\n"}},
     {"--syntax=zilog"},
     1},
    {"JP with one operand and with two",
     {{"prog.asm", "\tJP @RR6\n\tJP @R:$20\n\tJP @R6\nA:\tJP A\n\tJP NZ,A\n\tJP B\nB:\tNOP\n"}},
     {},
     0},
    {"JP with an indirect first operand and a second", {{"prog.asm", "\tNOP\n\tJP @RR6,A\nA:\tNOP\n"}},
     {},
     1},
    {"Zilog: JP with one operand and with two",
     {{"prog.asm", "\tjp @rr6\n\tjp (rr8)\n\tjp @%20\na:\tjp a\n\tjp t,a\n\tjp b\nb:\tnop\n"}},
     {"--syntax=zilog"},
     0},
};

// Runs each row twice through the whole assembler and compares what the two runs give back. The
// expected status is checked as well, because two runs that fail alike would otherwise pass as
// equal.
TEST(Replay, GivesWhatAssemblingEveryLineGives) {
    for (const ReplayCase& c : CASES) {
        SCOPED_TRACE(c.name);
        // With -l and -s the listing and the symbol table become part of the console text, so
        // comparing the consoles below covers them too.
        std::vector<std::string> options{"-l", "-s", "-y"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        z8asm::RunHooks every_line;
        // With replay off, pass 2 assembles every line anew, which gives the result to compare
        // against.
        every_line.replay = false;
        const auto replayed = assemble_tree(c.files, options);
        // The name has to be spelled out here because the hooks come after it in the argument
        // list.
        const auto assembled = assemble_tree(c.files, options, "prog", every_line);
        if (c.status >= 0) {
            EXPECT_EQ(replayed.status, c.status) << replayed.console << replayed.errors;
        }
        EXPECT_EQ(replayed.status, assembled.status);
        EXPECT_EQ(replayed.console, assembled.console);
        EXPECT_EQ(replayed.errors, assembled.errors);
        // Compares names and contents together, so a file that only one of the runs wrote is a
        // failure too.
        EXPECT_EQ(replayed.files, assembled.files);
    }
}

}  // namespace
