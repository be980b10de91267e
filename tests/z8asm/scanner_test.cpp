// Cutting lines into fields, labels by their colon, and DEF substitution of operands.
#include "scanner.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

using z8asm::DefineTable;
using Fields = std::vector<std::string>;

enum Reader { PLAIN, DATA };

// The fields of a line as a sequence of reads of one kind returns them, up to the first empty one.
Fields fields_of(const std::string& line, Reader reader) {
    z8asm::FieldReader reader_of_line(line);
    Fields fields;
    for (;;) {
        const std::string_view field =
            reader == PLAIN ? reader_of_line.next() : reader_of_line.next_data_item();
        if (field.empty()) break;
        fields.emplace_back(field);
    }
    return fields;
}

TEST(ReadField, CutsLinesIntoFields) {
    const struct {
        const char* line;
        Fields fields;
    } cases[] = {
        {"LOOP:   LD R1,#10 ; count", {"LOOP:", "LD", "R1", "#10"}},
        {"LD R1, R2", {"LD", "R1", "R2"}},
        {"LD R1,R2", {"LD", "R1", "R2"}},
        {"LD R1 R2", {"LD", "R1", "R2"}},
        {"\tLD\t,, R1 ,\tR2", {"LD", "R1", "R2"}},
        {"LD R1,#1 + 2", {"LD", "R1", "#1", "+", "2"}},
        {"", {}},
        {"  \t  ", {}},
        {"; only a comment", {}},
        {"NOP;x", {"NOP"}},
        {"START:NOP", {"START:NOP"}},
        {"DB 'HI THERE',0", {"DB", "'HI", "THERE'", "0"}},
        // A quoted character stays whole (once #' ' and #',' were cut after the quote).
        {"CP R1,#' '", {"CP", "R1", "#' '"}},
        {"CP R1,#','", {"CP", "R1", "#','"}},
        {"CP R1,#';' ; semicolon", {"CP", "R1", "#';'"}},
        {"CP R1,#'A+1,R2", {"CP", "R1", "#'A+1", "R2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(fields_of(c.line, PLAIN), c.fields);
    }
}

TEST(ReadDataField, KeepsBlanks) {
    const struct {
        const char* line;
        Fields fields;
    } cases[] = {
        {"'HI THERE',0", {"'HI THERE'", "0"}},
        {"  1 ,2\t3;4", {"1 ", "2", "3"}},  // trailing blanks before a comma stay
        // A quoted string keeps ";" and "," (once they cut it: 'A and B').
        {"'A;B'", {"'A;B'"}},
        {"'A,B',1", {"'A,B'", "1"}},
        {"'A;B", {"'A"}},  // no closing quote: no string
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(fields_of(c.line, DATA), c.fields);
    }
}

TEST(ReadField, LongFieldsWhole) {
    std::string name(5000, 'x');
    EXPECT_EQ(fields_of(name + ": NOP", PLAIN), (Fields{name + ":", "NOP"}));
}

TEST(StripLabelColon, OnlyATrailingColon) {
    const struct {
        const char* field;
        bool label;
        const char* rest;
    } cases[] = {
        {"LOOP:", true, "LOOP"}, {":", true, ""},     {"LOOP", false, "LOOP"},
        {"A:B", false, "A:B"},   {"A::", true, "A:"}, {"R:5", false, "R:5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string_view field = c.field;
        EXPECT_EQ(z8asm::strip_label_colon(field), c.label);
        EXPECT_EQ(field, c.rest);
    }
}

TEST(SubstituteDefine, ReplacesANameAtTheStart) {
    DefineTable defines;
    defines.add("PORT", "R5");
    defines.add("SIZE", "$10");
    defines.add("TABLE", "R:$20");
    const struct {
        const char* operand;
        const char* result;
    } cases[] = {
        {"PORT", "R5"},      {"PORT+1", "R5+1"},         {"port", "port"},  // case-sensitive
        {"#SIZE", "#SIZE"},  // a prefix is part of the name looked up
        {"SIZE!L", "$10!L"}, {"TABLE(R4)", "R:$20(R4)"}, {"PORTS", "PORTS"}, {"", ""}, {"R5", "R5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operand);
        std::string_view operand = c.operand;
        std::string storage;
        z8asm::substitute_define(defines, operand, storage);
        EXPECT_EQ(operand, c.result);
    }
}

TEST(SubstituteDefine, OnceOnly) {
    DefineTable defines;
    defines.add("A", "B");
    defines.add("B", "C");
    std::string_view operand = "A";
    std::string storage;
    z8asm::substitute_define(defines, operand, storage);
    EXPECT_EQ(operand, "B");
    // A tail that lies in the storage itself survives the rewrite.
    defines.add("C", "R:$10");
    storage = "C(R2)";
    operand = storage;
    z8asm::substitute_define(defines, operand, storage);
    EXPECT_EQ(operand, "R:$10(R2)");
}

}  // namespace
