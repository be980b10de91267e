// The worked examples of the reference documents, checked against the built binaries: every
// instruction shown with its bytes, every expression shown with its value, the BASIC layout.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_dir.hpp"

namespace {

using namespace z8test;

// Treats the prose of the reference documents as test data. Each test cuts examples out of a
// document by pattern or by marker text, feeds them to the assembler or monitor binary in the
// scratch folder, and compares the result with what the document prints. Rewording a document can
// therefore stop an example from being found, which the minimum counts and the position assertions
// are there to catch.
std::string document(const char* name) {
    return read_file(fs::path(Z8_SOURCE_DIR) / "docs" / name);
}

class DocsExamples : public ScratchDirTest {
protected:
    // Assembles the lines and returns the object bytes in order, as upper-case hex pairs
    // separated by blanks, read back from the Motorola records.
    std::string object_bytes(const std::string& source) {
        std::ofstream(dir / "doc.asm") << source;
        std::string output;
        // A failure comes back as text that can't equal any hex pairs, so the caller's comparison
        // fails and prints the assembler's messages.
        if (run(quoted(Z8ASM_BINARY) + " doc", output) != 0) return "status != 0:\n" + output;
        std::string bytes;
        std::istringstream records(read_file(dir / "doc.hex"));
        for (std::string record; std::getline(records, record);) {
            if (record.rfind("S1", 0) != 0) continue;
            // Data starts at index 8, after S1, two count digits and four address digits; the
            // bound leaves out the checksum. In S105000C8F312E (14 characters) i takes 8 and 10,
            // giving 8F 31, and stops at 12. Addresses are dropped, so gaps between records don't
            // show.
            for (std::size_t i = 8; i + 2 < record.size(); i += 2) {
                bytes += (bytes.empty() ? "" : " ") + record.substr(i, 2);
            }
        }
        return bytes;
    }
};

TEST_F(DocsExamples, EveryInstructionShownWithItsBytesAssemblesToThem) {
    const std::string text = document("assembler.md");
    // Group 2 is the optional address, group 3 the instruction, group 4 its bytes.
    static const std::regex example(
        "(at \\$([0-9A-F]{4}), )?`([^`]+)`\\s+(?:→|is|gives)\\s+`([0-9A-F]{2}(?: [0-9A-F]{2})*)`");
    int checked = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), example);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        const std::string origin =
            match[2].matched ? "        ORG     $" + match[2].str() + "\n" : "";
        SCOPED_TRACE(match.str());
        EXPECT_EQ(object_bytes(origin + "        " + match[3].str() + "\n"), match[4].str());
        ++checked;
    }
    // With no match the loop would pass without testing anything; this floor makes that a failure.
    EXPECT_GE(checked, 35);
}

// In the expressions section: table rows "| `expr` | value" and prose "`expr` is value", the
// warning for users of other assemblers among them.
TEST_F(DocsExamples, EveryExpressionShownWithItsValueHasIt) {
    const std::string whole = document("assembler.md");
    const std::size_t section = whole.find("\n## Expressions");
    ASSERT_NE(section, std::string::npos);
    // The search starts one past the heading so as not to find it again. If no section follows,
    // npos minus the start is still larger than the rest, and substr stops at the end.
    const std::string text = whole.substr(section, whole.find("\n## ", section + 1) - section);
    static const std::regex table_row("\\n\\| `([^`]+)` \\| (\\$[0-9A-F]+|[0-9]+)[ |]");
    // The lookahead refuses a number that runs on, so $12345 isn't taken as $1234.
    static const std::regex prose("`([^`]+)` is (\\$[0-9A-F]{1,4}|[0-9]+)(?![0-9A-Za-z])");
    int checked = 0;
    for (const std::regex* form : {&table_row, &prose}) {
        for (auto it = std::sregex_iterator(text.begin(), text.end(), *form);
             it != std::sregex_iterator(); ++it) {
            std::string expression = (*it)[1].str();
            // A Markdown table writes | inside a cell as \|; the backslash goes before assembling.
            // Only the first one is removed.
            const std::size_t escaped = expression.find("\\|");
            if (escaped != std::string::npos) expression.erase(escaped, 1);
            const std::string shown = (*it)[2].str();
            const unsigned long value = shown[0] == '$' ? std::stoul(shown.substr(1), nullptr, 16)
                                                        : std::stoul(shown, nullptr, 10);
            // DW stores the high byte first: 258 is expected as 01 02.
            char expected[16];
            std::snprintf(expected, sizeof expected, "%02lX %02lX", (value >> 8) & 0xFF,
                          value & 0xFF);
            SCOPED_TRACE(expression + " is " + shown);
            EXPECT_EQ(object_bytes("        DW      " + expression + "\n"), expected);
            ++checked;
        }
    }
    EXPECT_GE(checked, 15);
}

TEST_F(DocsExamples, BasicProgramLiesInMemoryAsShown) {
    const std::string text = document("monitor.md");
    const std::size_t program = text.find("```\n10 PRINT");
    const std::size_t dump = text.find("```\n1020  ");
    ASSERT_NE(program, std::string::npos);
    ASSERT_NE(dump, std::string::npos);
    // The 4 skips the opening fence and its newline.
    const std::string lines = text.substr(program + 4, text.find("```", program + 4) - program - 4);
    const std::string shown = text.substr(dump + 4, text.find("```", dump + 4) - dump - 4);

    std::ofstream(dir / "prog.bas") << lines;
    std::ofstream(dir / ".typed") << "bf prog.bas\nd 1000\nx\n";
    std::string output;
    ASSERT_EQ(run(quoted(Z8DIS_BINARY) + " < .typed", output), 0) << output;
    EXPECT_NE(output.find("\nLoaded at Default Autostart Addr: 0x1020\n"), std::string::npos);
    EXPECT_NE(output.find(shown), std::string::npos) << "shown:\n" << shown << "real:\n" << output;
}

TEST_F(DocsExamples, DisassemblyShownIsThatOfTheBlinkExample) {
    const std::string text = document("monitor.md");
    const std::string start = "```\nEnter Command:u c\n";
    const std::size_t block = text.find(start);
    ASSERT_NE(block, std::string::npos);
    const std::size_t from = block + start.size();
    // The typed command is left out of the expected text: input from a file isn't echoed, so the
    // listing follows the prompt directly, as the last check expects.
    const std::string shown = text.substr(from, text.find("```", from) - from);

    std::ofstream(dir / ".typed") << "rm " << Z8_SOURCE_DIR << "/examples/blink.hex\nu c\nx\n";
    std::string output;
    ASSERT_EQ(run(quoted(Z8DIS_BINARY) + " < .typed", output), 0) << output;
    EXPECT_NE(output.find("Enter Command:" + shown), std::string::npos) << "shown:\n"
                                                                        << shown << "real:\n"
                                                                        << output;
}

}  // namespace
