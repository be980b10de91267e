// Hostile structure and hostile Zilog-syntax input: each row a clear message and an exit status,
// in bounded time and memory (bench/hostile_bench.sh measures each row in a process of its own).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "asm_test_support.hpp"

namespace {

using Files = std::map<std::string, std::string>;

// Each row is one complete run: a source tree, the options after the base name, and what must come
// back. Nothing in a row ties it to its neighbours, so rows can be added, moved or removed freely
// as long as their names stay unique.
struct HostileSource {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores, as GoogleTest demands of parameter names.
    const char* name;
    // A function rather than a ready map, so that a text of up to a million terms or 100000 macros
    // is built when its own test runs and not for the whole table at program start.
    std::function<Files()> files;  // prog.asm and what it reads
    // Passed on in this order behind the base name; empty braces run the assembler with no options
    // at all.
    std::vector<std::string> options;
    // Only a prefix is compared, so a row can stop before a long or variable tail: "Number too
    // large '777" is enough for a number of 10000 digits.
    const char* expected;  // the fatal block's message begins so; "" for a run that succeeds
    // Also decides whether prog.hex must exist after the run: 0 demands the file, any other value
    // demands that it is absent.
    int status;
    // Last and defaulted, so that rows which don't need it can leave it out. A row that sets it
    // must supply a file named locked.inc, the name whose mode the test changes.
    bool needs_permissions = false;  // a row that root, who reads anything, cannot show
};

// The tree for rows that need one file only. Rows with includes or binary data spell out their own
// map, and it too must hold prog.asm.
Files source(const std::string& text) {
    return {{"prog.asm", text}};
}

// The separator goes before each piece except the first, so repeated("1", 3, "+") is 1+1+1 and a
// count of 0 gives an empty text. With 500000 ones and "-" the expression is 1 minus 499999 ones,
// hence the -499998 that ZilogHalfAMillionTerms expects.
std::string repeated(const std::string& text, long count, const std::string& between = "") {
    std::string out;
    for (long k = 0; k < count; ++k) out += (k ? between : "") + text;
    return out;
}

// M0 calls M1 twice, M1 calls M2 twice, ... M40 is a NOP: 2^40 lines.
std::string doubling_macros() {
    std::string text;
    for (int k = 0; k < 40; ++k) {
        const std::string next = "M" + std::to_string(k + 1);
        text += "M" + std::to_string(k) + "\tMACRO\n\t" + next + "\n\t" + next + "\n\tENDM\n";
    }
    return text + "M40\tMACRO\n\tNOP\n\tENDM\n\tM0\n";
}

// prog.asm includes i0.inc, each file includes the next, and the last, i<files-1>.inc, holds a
// NOP. Every file of the chain really exists, so a run that stops early does so because of the
// nesting and not because a file can't be found.
Files include_chain(int files) {
    Files tree{{"prog.asm", "\tINCLUDE \"i0.inc\"\n"}};
    for (int k = 0; k < files; ++k) {
        tree["i" + std::to_string(k) + ".inc"] =
            k + 1 < files ? "\tINCLUDE \"i" + std::to_string(k + 1) + ".inc\"\n" : "\tNOP\n";
    }
    return tree;
}

// Defines M0 to M<count-1> and then calls the last one, so the run succeeds only if the final
// definition can still be found among all the others. The count must be at least 1, or the call
// would name M-1.
std::string many_macros(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += "M" + std::to_string(k) + "\tMACRO\n\tNOP\n\tENDM\n";
    return text + "\tM" + std::to_string(count - 1) + "\n";
}

// Builds a parameter list without blanks: parameters(3) is P0,P1,P2. The row that uses it reads P0
// and P9999 in the macro body, the two ends of the list.
std::string parameters(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += (k ? ",P" : "P") + std::to_string(k);
    return text;
}

// Must stay above the table: its rows copy this vector during static initialization, which runs in
// the order of definition within a file.
const std::vector<std::string> ZILOG = {"--syntax=zilog"};

// f1 calls f0 eight times, f2 calls f1 eight times, ...: a call of f<levels> makes 8^levels.
std::string octupling_functions(int levels) {
    // Returns the definitions only; the row adds the line that calls them. One f3(1) makes 1 + 8 +
    // 64 + 512 = 585 calls, so 2000 of them make 1170000, within the bound of 2000000 for one
    // pass, while two passes counted together would exceed it. For f9 the calls of f0 alone are
    // 8^9 = 134217728.
    std::string text = "f0\tfunction x, x+1\n";
    for (int k = 1; k <= levels; ++k) {
        // Level k names level k-1 eight times, joined by "+". The text grows by one line a level
        // while the calls grow eightfold, so a short source is enough to reach the bound.
        text += "f" + std::to_string(k) + "\tfunction x, " +
                repeated("f" + std::to_string(k - 1) + "(x)", 8, "+") + "\n";
    }
    return text;
}

// clang-format off
const HostileSource HOSTILE_SOURCES[] = {
    // Macros without end.
    {"MacroCallingItself", [] { return source("M\tMACRO\n\tM\n\tENDM\n\tM\n"); }, {},
     "Macro expansion nested deeper than 64", 1},
    {"MacrosCallingEachOther", [] { return source("A\tMACRO\n\tB\n\tENDM\nB\tMACRO\n\tA\n\tENDM\n\tA\n"); }, {},
     "Macro expansion nested deeper than 64", 1},
    {"MacrosDoublingFortyLevels", [] { return source(doubling_macros()); }, {},
     "Expansion beyond 2000000 lines in one pass: macro 'M0' at line # 164", 1},
    {"ReptInsideRept", [] { return source("\tREPT 65535\n\tREPT 65535\n\tNOP\n\tENDM\n\tENDM\n"); }, {},
     "Expansion beyond 2000000 lines in one pass: REPT at line # 1", 1},
    {"ReptOfAlmostAMebibyteLine",
     [] { return source("M\tMACRO A\n\tREPT 40\n\tDB A\n\tENDM\n\tENDM\n\tM " + std::string(900000, 'x') + "\n"); }, {},
     "Expansion beyond 16 MiB in one pass: macro 'M' at line # 6", 1},
    // Files that are no source or no data.
    {"IncbinOfDevZero", [] { return source("\tINCBIN \"/dev/zero\"\n"); }, {},
     "INCBIN file is not a regular file", 1},
    {"IncbinBeyondTheAddressSpaceLeft",
     [] { return Files{{"prog.asm", "\tORG $F000\n\tINCBIN \"big.bin\"\n"}, {"big.bin", std::string(0x1001, '\1')}}; }, {},
     "INCBIN file larger than the address space left", 1},
    {"IncbinFillingTheAddressSpaceLeft",
     [] { return Files{{"prog.asm", "\tORG $F000\n\tINCBIN \"big.bin\"\n"}, {"big.bin", std::string(0x1000, '\1')}}; }, {},
     "", 0},
    {"IncbinOfAFolder", [] { return Files{{"prog.asm", "\tINCBIN \"lib\"\n"}, {"lib/x", "x"}}; }, {},
     "INCBIN file is a folder", 1},
    {"IncbinOfAMissingFile", [] { return source("\tINCBIN \"none.bin\"\n"); }, {},
     "Can't find INCBIN file", 1},
    {"IncludeOfDevZero", [] { return source("\tINCLUDE \"/dev/zero\"\n"); }, {},
     "INCLUDE file is not a regular file", 1},
    {"IncludeOfAFolder", [] { return Files{{"prog.asm", "\tINCLUDE \"lib\"\n"}, {"lib/x", "x"}}; }, {},
     "INCLUDE file is a folder", 1},
    {"IncludeWithoutReadPermission", [] { return Files{{"prog.asm", "\tINCLUDE \"locked.inc\"\n"}, {"locked.inc", "\tNOP\n"}}; }, {},
     "Can't open include file", 1, true},
    {"IncludeOfItself", [] { return source("\tINCLUDE \"prog.asm\"\n"); }, {},
     "Include cycle: prog.asm -> prog.asm", 1},
    {"IncludeChainOf10000Files", [] { return include_chain(10000); }, {},
     "Include nesting deeper than 32: prog.asm -> i0.inc -> i1.inc -> ", 1},
    // Blocks left open, or closed without an opener.
    {"MacroOpenAtTheEnd", [] { return source("M\tMACRO\n\tNOP\n"); }, {},
     "Missing ENDM for the MACRO at line # 1", 1},
    {"ReptOpenAtTheEnd", [] { return source("\tREPT 3\n\tNOP\n"); }, {},
     "Missing ENDM for the REPT at line # 1", 1},
    {"IfOpenAtTheEnd", [] { return source("\tIF 1\n\tNOP\n"); }, {},
     "Missing ENDIF for the IF at line # 1", 1},
    {"MacroOpenAtTheEndOfAnInclude",
     [] { return Files{{"prog.asm", "\tINCLUDE \"a.inc\"\n\tENDM\n"}, {"a.inc", "\tNOP\nM\tMACRO\n\tNOP\n"}}; }, {},
     "Missing ENDM for the MACRO at line # 2", 1},
    {"ReptOpenAtTheEndOfAnInclude",
     [] { return Files{{"prog.asm", "\tINCLUDE \"a.inc\"\n\tENDM\n"}, {"a.inc", "\tREPT 2\n\tNOP\n"}}; }, {},
     "Missing ENDM for the REPT at line # 1", 1},
    {"IfOpenAtTheEndOfAnInclude",
     [] { return Files{{"prog.asm", "\tINCLUDE \"a.inc\"\n\tENDIF\n"}, {"a.inc", "\tIF 1\n\tNOP\n"}}; }, {},
     "Missing ENDIF for the IF at line # 1", 1},
    {"EndmWithoutOpener", [] { return source("\tNOP\n\tENDM\n"); }, {}, "ENDM without MACRO or REPT", 1},
    {"EndifWithoutOpener", [] { return source("\tENDIF\n"); }, {}, "ENDIF without IF", 1},
    {"ElseTwice", [] { return source("\tIF 1\n\tELSE\n\tELSE\n\tENDIF\n"); }, {}, "ELSE after ELSE", 1},
    // Definitions.
    {"MacroDefinedInsideAMacroCalledTwice",
     [] { return source("A\tMACRO\nB\tMACRO\n\tNOP\n\tENDM\n\tENDM\n\tA\n\tA\n"); }, {},
     "Macro defined twice", 1},
    {"MacroNamedLikeARegister", [] { return source("RR4\tMACRO\n\tNOP\n\tENDM\n"); }, {},
     "Macro name is a register", 1},
    {"MacroNamedLikeADirective", [] { return source("INCBIN\tMACRO\n\tNOP\n\tENDM\n"); }, {},
     "Macro name is a mnemonic or directive", 1},
    {"MacroParameterNamedLikeARegister", [] { return source("M\tMACRO A,r15\n\tLD r15,#A\n\tENDM\n"); }, {},
     "Macro parameter is a register, mnemonic or directive", 1},
    {"MacroParameterNamedLikeADirective", [] { return source("M\tMACRO ORG\n\tDB ORG\n\tENDM\n"); }, {},
     "Macro parameter is a register, mnemonic or directive", 1},
    {"HundredThousandMacros", [] { return source(many_macros(100000)); }, {}, "", 0},
    {"CallWith10000Arguments",
     [] { return source("M\tMACRO A\n\tDB A\n\tENDM\n\tM " + repeated("1", 10000, ",") + "\n"); }, {},
     "Too many arguments to macro 'M'", 1},
    {"CallWith10000ArgumentsTo10000Parameters",
     [] { return source("M\tMACRO " + parameters(10000) + "\n\tDB P0,P9999\n\tENDM\n\tM " + repeated("1", 10000, ",") + "\n"); }, {},
     "", 0},
    {"ArgumentOfAMebibyte",
     [] { return source("M\tMACRO A\n\tDB 1\n\tENDM\n\tM " + std::string(1 << 20, 'x') + "\n"); }, {},
     "Line too long", 1},
    {"ArgumentsMakingALineOfMoreThanAMebibyte",
     [] { return source("M\tMACRO A\n\tDB A,A\n\tENDM\n\tM " + std::string(600000, 'x') + "\n"); }, {},
     "Line too long", 1},
    // The Zilog syntax.
    {"ZilogHundredThousandParentheses",
     [] { return source("\tdb " + std::string(100000, '(') + "1" + std::string(100000, ')') + "\n"); }, ZILOG,
     "Expression nested too deep", 1},
    {"ZilogMillionTerms", [] { return source("\tdw " + repeated("1", 1000000, "+") + "\n"); }, ZILOG,
     "Line too long", 1},
    {"ZilogHalfAMillionTerms", [] { return source("\tdw " + repeated("1", 500000, "-") + "\n"); }, ZILOG,
     "value -499998 does not fit in a word", 1},
    {"ZilogNumberOf10000Digits", [] { return source("\tdw " + std::string(10000, '7') + "\n"); }, ZILOG,
     "Number too large '777", 1},
    {"ZilogNumberOf10000DigitsOfSmallValue", [] { return source("\tdw %" + std::string(9999, '0') + "1\n"); }, ZILOG,
     "", 0},
    {"ZilogStringOfAMebibyte", [] { return source("\tdb '" + std::string(1 << 20, 'A') + "'\n"); }, ZILOG,
     "Line too long", 1},
    {"ZilogRadix2", [] { return source("\tRADIX 2\n"); }, ZILOG, "Invalid radix '2'", 1},
    {"ZilogRadix8", [] { return source("\tRADIX 8\n"); }, ZILOG, "Invalid radix '8'", 1},
    {"ZilogRadix36", [] { return source("\tRADIX 36\n"); }, ZILOG, "Invalid radix '36'", 1},
    {"ZilogAssumeWithoutValue", [] { return source("\tASSUME RP:\n"); }, ZILOG, "ASSUME takes RP:value", 1},
    {"ZilogCpuNameOf10000Characters", [] { return source("\tCPU " + std::string(10000, 'Z') + "\n"); }, ZILOG,
     "Unknown CPU 'ZZZ", 1},
    // Took seconds a level (8 levels 4.9 s, 9 over 30 s); now a bound on the calls of a pass,
    // which counts each pass afresh (twice 1.2 million calls here).
    {"ZilogFunctionsCallingTheOneBeforeEightTimes",
     [] { return source(octupling_functions(9) + "\tdw f9(1)\n"); }, ZILOG,
     "Function calls beyond 2000000 in one pass, calling 'f0'", 1},
    {"ZilogFunctionCallsWithinTheBoundOfEachPass",
     [] { return source(octupling_functions(3) + "\tREPT 2000\n\tdw f3(1)\n\tENDM\n"); }, ZILOG,
     "", 0},
    {"CpuOptionOf10000Characters", [] { return source("\tNOP\n"); }, {"--cpu=" + std::string(10000, 'Z')},
     "Unknown CPU 'ZZZ", 1},
};
// clang-format on

class Hostile : public testing::TestWithParam<HostileSource> {};

// Writes the row's tree into a fresh folder, runs the assembler in this process, and checks the
// message, the status and the object file together. A hang or a crash would therefore end the
// whole test program, not just this row.
TEST_P(Hostile, ClearMessageAndStatus) {
    const HostileSource& test = GetParam();
    // Mode 0 doesn't stop root from reading, so the include would succeed and the expected message
    // would never come.
    if (test.needs_permissions && ::geteuid() == 0) GTEST_SKIP() << "root reads anything";
    z8asm_test::TempDir dir;
    for (const auto& [name, text] : test.files()) {
        // Names may hold a folder, as lib/x does in the rows that include or INCBIN a folder;
        // creating its parent is what makes lib exist. For a plain name the parent is already
        // there and nothing happens.
        std::filesystem::create_directories((dir.path() / name).parent_path());
        z8asm_test::write_file(dir.path() / name, text);
    }
    // Has to follow the loop, since the file must exist before its mode can be changed.
    if (test.needs_permissions) ::chmod((dir.path() / "locked.inc").c_str(), 0);
    // The base name comes first and the options after it, the order in which run_assembler gets
    // its words.
    std::vector<std::string> args{dir.base()};
    args.insert(args.end(), test.options.begin(), test.options.end());
    std::ostringstream console;
    const int status = z8asm::run_assembler(args, console);

    // The folder's path is taken out first, because it belongs to this run alone while rows expect
    // bare names, as in "Include cycle: prog.asm -> prog.asm".
    const std::string message =
        z8asm_test::fatal_message(z8asm_test::without_dir(console.str(), dir.path().string()));
    if (*test.expected) {
        // A message shorter than the expected text fails as well, since compare then returns a
        // nonzero value. The failure output is cut to 400 characters because a message may quote
        // very long input or list a long include chain.
        EXPECT_EQ(message.compare(0, std::string(test.expected).size(), test.expected), 0)
            << message.substr(0, 400);
    } else {
        // A row that succeeds must show both signs: no fatal message and the closing line of a
        // complete run.
        EXPECT_EQ(message, "");
        EXPECT_NE(console.str().find("Assembly Complete"), std::string::npos);
    }
    EXPECT_EQ(status, test.status);
    // A failed run writes no object file.
    EXPECT_EQ(std::filesystem::exists(dir.path() / "prog.hex"), test.status == 0);
}

// The row's own name replaces the default index, giving names such as
// Assembler/Hostile.ClearMessageAndStatus/ElseTwice, which can be used to filter for a single row.
INSTANTIATE_TEST_SUITE_P(Assembler, Hostile, testing::ValuesIn(HOSTILE_SOURCES),
                         [](const testing::TestParamInfo<HostileSource>& param_info) {
                             return std::string(param_info.param.name);
                         });

}  // namespace
