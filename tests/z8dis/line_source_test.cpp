// Lines of text: the line-end and Ctrl-Z rules, and the plain console reader.
#include "io/line_source.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Each row pairs a whole input with the lines that repeated reads must yield. No input gives no
// lines at all, while two bare line ends give two empty strings.
struct TextLineCase {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
};

// clang-format off
const TextLineCase TEXT_LINE_CASES[] = {
    {"nothing",                         "",                 {}},
    {"LF",                              "a\nb\n",           {"a", "b"}},
    {"CR LF",                           "a\r\nb\r\n",       {"a", "b"}},
    {"last line without line end",      "a\nb",             {"a", "b"}},
    {"empty lines count",               "\n\n",             {"", ""}},
    {"a CR inside a line stays",        "a\rb\n",           {"a\rb"}},
    {"Ctrl-Z ends, text before it counts", "a\nb\x1a" "c\nd\n", {"a", "b"}},
    {"Ctrl-Z at a line start",          "a\n\x1a\nb\n",     {"a"}},
};
// clang-format on

TEST(ReadTextLine, TextToLines) {
    for (const TextLineCase& test : TEXT_LINE_CASES) {
        SCOPED_TRACE(test.what);
        std::istringstream in(test.text);
        std::vector<std::string> lines;
        std::string line;
        while (z8dis::read_text_line(in, line)) lines.push_back(line);
        EXPECT_EQ(lines, test.lines);
        // The loop has already met one false; this extra call checks that the end holds. In the
        // Ctrl-Z rows more text follows the mark, and it must not surface on a later call.
        EXPECT_FALSE(z8dis::read_text_line(in, line));
    }
}

TEST(StreamLineSource, PromptFlushedAndEndOfInputStays) {
    std::istringstream in("one\n");
    std::ostringstream out;
    z8dis::StreamLineSource source(in, out);
    std::string line;
    // This read uses up the single line, so the next two both meet the end of input.
    EXPECT_TRUE(source.read_line("first:", line));
    EXPECT_EQ(line, "one");
    EXPECT_FALSE(source.read_line("second:", line));
    EXPECT_FALSE(source.read_line("third:", line));
    // A prompt is written even when no line follows it.
    EXPECT_EQ(out.str(), "first:second:third:");
}

}  // namespace
