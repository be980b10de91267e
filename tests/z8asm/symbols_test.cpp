// Label and DEF tables: lookups, duplicates, tails, and the order of the symbol dump.
#include "symbols.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "driver.hpp"

namespace {

using z8asm::AssemblerContext;
using z8asm::FatalError;

std::string fatal_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const FatalError& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(SymbolTable, LabelsAreCaseSensitiveAndUnique) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    z8asm::define_label(ctx, "Loop", 1);
    z8asm::define_label(ctx, "LOOP", 2);
    ASSERT_NE(z8asm::find_label(ctx, "Loop"), nullptr);
    EXPECT_EQ(*z8asm::find_label(ctx, "Loop"), 1);
    EXPECT_EQ(*z8asm::find_label(ctx, "LOOP"), 2);
    EXPECT_EQ(z8asm::find_label(ctx, "loop"), nullptr);
    EXPECT_EQ(z8asm::find_label(ctx, "Loo"), nullptr);
    EXPECT_EQ(*z8asm::find_label_prefix(ctx, "Loop!H"), 1);
    EXPECT_EQ(*z8asm::find_label_prefix(ctx, "LOOP+1"), 2);
    EXPECT_EQ(z8asm::find_label_prefix(ctx, "Loop(R2)"), nullptr);
    EXPECT_EQ(fatal_message([&] { z8asm::define_label(ctx, "Loop", 3); }), "Duplicate define");
    EXPECT_EQ(*z8asm::find_label(ctx, "Loop"), 1);
}

TEST(SymbolTable, ManyLabelsStayFindable) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    const int count = 100000;
    for (int i = 0; i < count; ++i) {
        z8asm::define_label(ctx, "L" + std::to_string(i), static_cast<std::uint16_t>(i));
    }
    for (int i = 0; i < count; i += 997) {
        const std::uint16_t* value = z8asm::find_label(ctx, "L" + std::to_string(i));
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(*value, static_cast<std::uint16_t>(i));
    }
    EXPECT_EQ(z8asm::find_label(ctx, "L" + std::to_string(count)), nullptr);
}

TEST(SymbolTable, AllocationFailureEntersNothing) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    ctx.hooks.before_table_allocation = [] { throw std::bad_alloc(); };
    EXPECT_EQ(fatal_message([&] { z8asm::define_label(ctx, "A", 1); }),
              "Unable to allocte symbol table mem.");
    EXPECT_EQ(fatal_message([&] { z8asm::add_define(ctx, "B", "1"); }),
              "Unable to alloc symbol table mem.");
    ctx.hooks.before_table_allocation = nullptr;
    EXPECT_EQ(z8asm::find_label(ctx, "A"), nullptr);
    EXPECT_EQ(z8asm::find_define_exact(ctx, "B"), nullptr);
    z8asm::define_label(ctx, "A", 7);
    EXPECT_EQ(*z8asm::find_label(ctx, "A"), 7);
}

TEST(DefineTable, FindDefineSplitsTheTail) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    z8asm::add_define(ctx, "COUNT", "5");
    z8asm::add_define(ctx, "IDX", "R:$10");
    const struct {
        const char* operand;
        const char* text;  // nullptr: not found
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
        z8asm::DefineMatch match = z8asm::find_define(ctx, c.operand);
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

TEST(DefineTable, DuplicatesAreCheckedBeforeTheOperator) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    z8asm::add_define(ctx, "COUNT", "5");
    EXPECT_EQ(fatal_message([&] { z8asm::add_define(ctx, "COUNT", "6"); }), "Duplicate def");
    EXPECT_EQ(fatal_message([&] { z8asm::add_define(ctx, "COUNT+1", "6"); }), "Duplicate def");
    EXPECT_EQ(*z8asm::find_define_exact(ctx, "COUNT"), "5");
    z8asm::add_define(ctx, "count", "7");
    EXPECT_EQ(*z8asm::find_define_exact(ctx, "count"), "7");
}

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
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
        int back = z8asm::compare_symbol_names(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

std::string dump_of(const std::vector<std::pair<std::string, std::uint16_t>>& labels, bool dump) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    ctx.symbol_dump = dump;
    for (const auto& [name, value] : labels) z8asm::define_label(ctx, name, value);
    z8asm::dump_symbols(ctx);
    return out.str();
}

TEST(DumpSymbols, SortedWithTiesBrokenByBytes) {
    // Defined in an order that no sort result could come from by accident.
    EXPECT_EQ(dump_of({{"MESSAGE_BUFFER_2", 2},
                       {"zeta", 0xBEEF},
                       {"LOOP", 0x10},
                       {"_START", 5},
                       {"MESSAGE_BUFFER_1", 1},
                       {"Loop", 0x11},
                       {"abort", 0x20},
                       {"A1", 0xFFFF}},
                      true),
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
    EXPECT_EQ(dump_of({}, true), "");
    EXPECT_EQ(dump_of({{"A", 1}}, false), "");
}

}  // namespace
