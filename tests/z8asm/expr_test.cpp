// Expression evaluation: constants, labels, address operators, left-to-right operators, errors.
#include "expr.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "fatal.hpp"

namespace {

using z8asm::AssemblerContext;
using z8asm::FatalError;

// Labels that every case below may name.
void define_test_labels(AssemblerContext& ctx) {
    ctx.symbols.define("TABLE", 0x1234);
    ctx.symbols.define("LBL", 0x8123);
    ctx.symbols.define("Loop", 0x0042);
    ctx.symbols.define("H", 0x00FF);
}

struct ValueCase {
    const char* text;
    std::uint16_t value;
};

const ValueCase VALUE_CASES[] = {
    {"1+2*3", 9},  // strictly left to right
    {"2+3*4", 20},
    {"10-2-3", 5},
    {"7/2", 3},
    {"7/0", 7},      // division by zero is skipped
    {"8/$FFFF", 8},  // so is division by a negative term
    {"$10|%101", 0x15},
    {"$FF&$0F", 0x0F},
    {"$FFFE/2", 0xFFFF},  // signed division
    {"$8000/2", 0xC000},
    {"1-2", 0xFFFF},
    {"9999", 9999},
    {"$FfFf", 0xFFFF},
    {"$12345", 0x2345},  // five digits wrap as they are read
    {"$100*$100", 0},    // the low 16 bits of the product
    {"$1234*3", 0x369C},
    {"65536", 0},  // digits wrap while they are read
    {"70000", 0x1170},
    {"0FFH", 0},  // decimal 0, the rest skipped
    {"$ff", 255},
    {"$FF", 255},
    {"%", 0},
    {"%102", 2},
    {"%1111000011110000", 0xF0F0},
    {"'A", 65},
    {"'A'", 65},
    {"'a'", 97},
    {"'", 0},
    {"'A'+1", 66},
    {"'+'", 43},  // a character constant is passed over whole
    {"'*'", 42},
    {"'+", 43},
    {"'!'", 33},
    {"'\xE9'", 0xFFE9},  // the character is a signed byte
    {"12AB+1", 13},
    {"$1FZZ", 31},
    {"5(R2)", 5},
    {"5;comment", 5},
    {"2!3", 2},  // "!" where an operator stands drops the next term
    {"TABLE", 0x1234},
    {"TABLE!H", 0x12},
    {"TABLE!h", 0x12},
    {"TABLE!l", 0x34},
    {"TABLE!L", 0x34},
    {"TABLE!H+1", 0x13},
    {"TABLE+1", 0x1235},
    {"TABLE!HIGH", 0x12},  // the rest of the operator word is skipped
    {"LBL!H", 0x81},
    {"LBL!L", 0x23},
    {"LBL/2", 0xC092},  // a label's value is signed where sign matters
    {"$FF!H", 255},     // "!" after a constant is an operator; H is then a label
    {"Loop", 0x42},
    {"Loop-2*2", 0x80},
};

TEST(EvalExpression, ValuesInPass2) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    define_test_labels(ctx);
    ctx.pass = 2;
    for (const auto& c : VALUE_CASES) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(z8asm::eval_expression(ctx, c.text), c.value);
        // A leading "0+" takes every case, plain numbers too, through the term reader.
        EXPECT_EQ(z8asm::eval_expression(ctx, std::string("0+") + c.text), c.value);
    }
    EXPECT_EQ(out.str(), "");
}

struct ErrorCase {
    const char* text;
    const char* message;
};

const ErrorCase ERROR_CASES[] = {
    {"-1", "Invalid constant"},  // no unary minus
    {"$", "Invalid constant"},   // once 0, so that JR $ jumped to 0000
    {"$+1", "Invalid constant"},
    {"+1", "Invalid constant"},
    {"", "Invalid constant"},
    {"1+", "Invalid constant"},
    {"@5", "Invalid constant"},
    {"(5)", "Invalid constant"},
    {"\xC3\xA9t\xC3\xA9", "Invalid constant"},  // a first byte above 0x7F is no letter
    {"TABLE!X", "Invalid address operator"},
    {"TABLE!", "Invalid address operator"},
    {"TABLE!+1", "Invalid address operator"},
    {"NOWHERE", "Undefined Label"},
    {"LOOP", "Undefined Label"},  // labels are case-sensitive
    {"1+NOWHERE!H", "Undefined Label"},
    {"table", "Undefined Label"},
};

TEST(EvalExpression, ErrorsInPass2) {
    std::ostringstream out;
    AssemblerContext ctx(out);
    define_test_labels(ctx);
    ctx.pass = 2;
    for (const auto& c : ERROR_CASES) {
        SCOPED_TRACE(c.text);
        try {
            z8asm::eval_expression(ctx, c.text);
            ADD_FAILURE() << "no error";
        } catch (const FatalError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(EvalExpression, UndefinedLabelsCountZeroInPass1) {
    const struct {
        const char* text;
        std::uint16_t value;
        bool undefined;
    } cases[] = {
        {"FWD!H+1", 1, true},  // the name and its !H are skipped together
        {"NOWHERE", 0, true},     {"TABLE+FWD", 0x1234, true},
        {"FWD!X", 0, true},  // the operator of an unknown label is never looked at
        {"TABLE!L", 0x34, false}, {"$10", 0x10, false},
    };
    std::ostringstream out;
    AssemblerContext ctx(out);
    define_test_labels(ctx);
    ctx.pass = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const z8asm::ExprValue value = z8asm::evaluate(ctx, c.text);
        EXPECT_EQ(value.value, c.value);
        EXPECT_EQ(value.undefined_label, c.undefined);
    }
}

TEST(DigitValue, RadixLimits) {
    const struct {
        char c;
        int radix;
        int value;
    } cases[] = {
        {'0', 2, 0},   {'1', 2, 1},   {'2', 2, -1},  {'9', 10, 9},  {'A', 10, -1}, {'a', 16, 10},
        {'F', 16, 15}, {'f', 16, 15}, {'G', 16, -1}, {'g', 16, -1}, {'@', 16, -1}, {' ', 16, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.c) + " radix " + std::to_string(c.radix));
        EXPECT_EQ(z8asm::digit_value(c.c, c.radix), c.value);
    }
}

}  // namespace
