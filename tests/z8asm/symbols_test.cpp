// Label and DEF tables: lookups, duplicates, tails, and the order of the symbol dump.
#include "symbols.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "asm_test_support.hpp"
#include "context.hpp"
#include "fatal.hpp"

namespace {

using z8asm::AssemblerContext;
using z8asm::FatalError;

// Runs the action and hands back the text of the FatalError it throws. Another exception type,
// such as a bare std::bad_alloc, passes through and fails the test.
std::string fatal_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const FatalError& error) {
        return error.what();
    }
    // A text no expected message equals, so an action that fails to throw shows up as a mismatch.
    return "(no error)";
}

TEST(SymbolTable, LabelsAreCaseSensitiveAndUnique) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    ctx.symbols.define("Loop", 1);
    ctx.symbols.define("LOOP", 2);
    // ASSERT leaves the test here on null, before the next line dereferences the result.
    ASSERT_NE(ctx.symbols.find("Loop"), nullptr);
    EXPECT_EQ(*ctx.symbols.find("Loop"), 1);
    EXPECT_EQ(*ctx.symbols.find("LOOP"), 2);
    EXPECT_EQ(ctx.symbols.find("loop"), nullptr);
    EXPECT_EQ(ctx.symbols.find("Loo"), nullptr);
    // find_prefix looks up the name in front of an operator: "Loop!H" gives Loop's 1. An opening
    // parenthesis does not end a label name, so "Loop(R2)" gives null, unlike in the define table.
    EXPECT_EQ(*ctx.symbols.find_prefix("Loop!H"), 1);
    EXPECT_EQ(*ctx.symbols.find_prefix("LOOP+1"), 2);
    EXPECT_EQ(ctx.symbols.find_prefix("Loop(R2)"), nullptr);
    EXPECT_EQ(fatal_message([&] { ctx.symbols.define("Loop", 3); }), "Duplicate define");
    EXPECT_EQ(*ctx.symbols.find("Loop"), 1);
}

TEST(SymbolTable, ManyLabelsStayFindable) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    const int count = 100000;
    for (int i = 0; i < count; ++i) {
        // Values wrap at 16 bits: L65802 is stored as 65802 - 65536 = 266, and the check below
        // applies the same cast.
        ctx.symbols.define("L" + std::to_string(i), static_cast<std::uint16_t>(i));
    }
    // Samples every 997th label, 0 to 99700, which is 101 lookups instead of 100000.
    for (int i = 0; i < count; i += 997) {
        const std::uint16_t* value = ctx.symbols.find("L" + std::to_string(i));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, static_cast<std::uint16_t>(i));
    }
    EXPECT_EQ(ctx.symbols.find("L" + std::to_string(count)), nullptr);
}

TEST(SymbolTable, AllocationFailureEntersNothing) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    // The hook stands in for memory running out. Both tables must turn the bad_alloc into a
    // FatalError, the only type fatal_message catches, each with its own wording, matched letter
    // for letter.
    ctx.symbols.before_allocation = [] { throw std::bad_alloc(); };
    ctx.defines.before_allocation = ctx.symbols.before_allocation;
    EXPECT_EQ(fatal_message([&] { ctx.symbols.define("A", 1); }),
              "Unable to allocte symbol table mem.");
    EXPECT_EQ(fatal_message([&] { ctx.defines.add("B", "1"); }),
              "Unable to alloc symbol table mem.");
    ctx.symbols.before_allocation = nullptr;
    ctx.defines.before_allocation = nullptr;
    EXPECT_EQ(ctx.symbols.find("A"), nullptr);
    EXPECT_EQ(ctx.defines.find("B").text, nullptr);
    // Would end in "Duplicate define" if the failed attempt had left an entry for A behind.
    ctx.symbols.define("A", 7);
    EXPECT_EQ(*ctx.symbols.find("A"), 7);
}

// A define matches only as the whole name at the start of the operand; the rest, from the operator
// or parenthesis on, comes back as the tail. COUNTER is therefore not COUNT with a tail "ER", and
// X+COUNT does not find COUNT.
TEST(DefineTable, FindDefineSplitsTheTail) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    ctx.defines.add("COUNT", "5");
    ctx.defines.add("IDX", "R:$10");
    const struct {
        const char* operand;
        const char* text;  // nullptr: not found
        // Tells whether an operator followed the name; without one the tail is empty as well.
        bool tail_set;
        const char* tail;
    } cases[] = {
        {"COUNT+1", "5", true, "+1"},    {"COUNT", "5", false, ""},
        {"COUNTER", nullptr, false, ""}, {"IDX(R2)", "R:$10", true, "(R2)"},
        {"#COUNT", nullptr, false, ""},  {"COUNT!L", "5", true, "!L"},
        {"X+COUNT", nullptr, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operand);
        z8asm::DefineMatch match = ctx.defines.find(c.operand);
        if (c.text == nullptr) {
            EXPECT_EQ(match.text, nullptr);
        } else {
            ASSERT_NE(match.text, nullptr);
            EXPECT_EQ(*match.text, c.text);
        }
        EXPECT_EQ(match.tail_set, c.tail_set);
        EXPECT_EQ(match.tail, c.tail);
    }
}

// Adding "COUNT+1" reports the existing COUNT, so the name before the operator is looked up before
// the operator itself can be objected to. The first text, "5", survives both attempts, and "count"
// is a separate name.
TEST(DefineTable, DuplicatesAreCheckedBeforeTheOperator) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    ctx.defines.add("COUNT", "5");
    EXPECT_EQ(fatal_message([&] { ctx.defines.add("COUNT", "6"); }), "Duplicate def");
    EXPECT_EQ(fatal_message([&] { ctx.defines.add("COUNT+1", "6"); }), "Duplicate def");
    EXPECT_EQ(*ctx.defines.find("COUNT").text, "5");
    ctx.defines.add("count", "7");
    EXPECT_EQ(*ctx.defines.find("count").text, "7");
}

// MESSAGE_BUFFER is exactly 14 characters, so whatever follows it is ignored and the _1 and _2
// names tie. MESSAGE_BUFFE has 13 and still sorts first.
TEST(CompareSymbolNames, FourteenCharactersIgnoringCase) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"ABC", "abd", -1},
        {"abc", "ABC", 0},
        {"AB", "ABC", -1},  // a prefix sorts first
        {"MESSAGE_BUFFER_1", "MESSAGE_BUFFER_2", 0},
        {"MESSAGE_BUFFER", "MESSAGE_BUFFER_2", 0},
        {"MESSAGE_BUFFE", "MESSAGE_BUFFER_2", -1},
        {"_START", "ABORT", -1},  // 0x5B-0x60 lie before the folded letters
        {"Z9", "ZA", -1},         // digits before letters
        {"[", "a", -1},
        {"B", "a", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        int r = z8asm::compare_symbol_names(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign matters.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        // Swapping the arguments must flip the sign, which a sort relies on for a consistent
        // order.
        int back = z8asm::compare_symbol_names(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

std::string dump_of(const std::vector<std::pair<std::string, std::uint16_t>>& labels) {
    std::ostringstream out;
    z8asm::SymbolTable table;
    for (const auto& [name, value] : labels) table.define(name, value);
    z8asm::dump_symbols(table, out);
    return out.str();
}

// The two MESSAGE_BUFFER names tie within 14 characters, and LOOP ties with Loop when case is
// ignored. Plain byte order then decides: "1" before "2", and "O" (4F) before "o" (6F).
TEST(DumpSymbols, SortedWithTiesBrokenByBytes) {
    // Defined in an order that no sort result could come from by accident.
    EXPECT_EQ(dump_of({{"MESSAGE_BUFFER_2", 2},
                       {"zeta", 0xBEEF},
                       {"LOOP", 0x10},
                       {"_START", 5},
                       {"MESSAGE_BUFFER_1", 1},
                       {"Loop", 0x11},
                       {"abort", 0x20},
                       {"A1", 0xFFFF}}),
              "\n\nSymbol Table:\n\n"
              " 0005 -- _START\n"
              " FFFF -- A1\n"
              " 0020 -- abort\n"
              " 0010 -- LOOP\n"
              " 0011 -- Loop\n"
              " 0001 -- MESSAGE_BUFFER_1\n"
              " 0002 -- MESSAGE_BUFFER_2\n"
              " BEEF -- zeta\n");
}

TEST(DumpSymbols, NothingWithoutLabelsOrOption) {
    // An empty table prints nothing, not even the heading. The run below does define a label, but
    // without the option it prints no table either.
    EXPECT_EQ(dump_of({}), "");
    auto run = z8asm_test::assemble("A:\tNOP\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console.find("Symbol Table"), std::string::npos) << run.console;
}

}  // namespace
