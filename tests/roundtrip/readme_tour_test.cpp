// The README's tour, run as a newcomer would: its shell blocks against the built binaries, its
// monitor transcript typed into z8dis, every shown output compared with what really comes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct Block {
    std::string language;  // the word after the opening fence: sh, text, console
    std::string body;
};

// The fenced blocks between the tour's two markers, in order.
std::vector<Block> tour_blocks(const std::string& readme) {
    const std::string begin = "<!-- tour -->", end = "<!-- /tour -->";
    const std::size_t from = readme.find(begin), to = readme.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from) return {};
    std::vector<Block> blocks;
    Block* open = nullptr;
    for (const std::string& line : split_lines(readme.substr(from, to - from))) {
        if (line.rfind("```", 0) == 0) {
            if (open == nullptr) {
                blocks.push_back({line.substr(3), ""});
                open = &blocks.back();
            } else {
                open = nullptr;
            }
        } else if (open != nullptr) {
            open->body += line + "\n";
        }
    }
    return blocks;
}

// A "..." line in the expected text stands for any number of lines.
bool lines_match(const std::vector<std::string>& expected, std::size_t i,
                 const std::vector<std::string>& actual, std::size_t j) {
    if (i == expected.size()) return j == actual.size();
    if (expected[i] == "...") {
        for (std::size_t k = j; k <= actual.size(); ++k) {
            if (lines_match(expected, i + 1, actual, k)) return true;
        }
        return false;
    }
    return j < actual.size() && expected[i] == actual[j] &&
           lines_match(expected, i + 1, actual, j + 1);
}

// A monitor transcript shows each answer after its prompt, where the terminal echoed it. Piped
// input is not echoed: the answer and its line end are taken out of the expected output.
struct Session {
    std::string input;
    std::string piped_output;
};

Session session_from_transcript(const std::vector<std::string>& transcript) {
    static const std::regex alter_prompt("^([0-9a-f]{4}: [0-9a-f]{2})(?: (.*))?$");
    static const char* const FIXED_PROMPTS[] = {
        "Enter Command:", "Enter a filename for disasm output:",
        "Do you want hex listing included (y/n):"};
    Session session;
    for (const std::string& line : transcript) {
        std::string prompt;
        std::string answer;
        std::smatch match;
        for (const char* fixed : FIXED_PROMPTS) {
            if (line.rfind(fixed, 0) == 0) {
                prompt = fixed;
                answer = line.substr(prompt.size());
            }
        }
        if (prompt.empty() && std::regex_match(line, match, alter_prompt)) {
            prompt = match[1].str() + " ";
            answer = match[2].str();
        }
        if (prompt.empty()) {
            session.piped_output += line + "\n";
        } else {
            session.piped_output += prompt;
            session.input += answer + "\n";
        }
    }
    return session;
}

class ReadmeTour : public ScratchDirTest {
protected:
    // Runs a tour command in the scratch directory with both programs on the PATH.
    int run_tour(const std::string& command, std::string& output) {
        const fs::path bin = fs::path(Z8ASM_BINARY).parent_path();
        return run("PATH=" + quoted(bin) + ":\"$PATH\" sh -e -c " + shell_quote(command), output);
    }

    static std::string shell_quote(const std::string& text) {
        std::string quoted_text = "'";
        for (char c : text) quoted_text += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted_text + "'";
    }
};

TEST_F(ReadmeTour, EveryCommandDoesWhatTheTextSays) {
    const std::vector<Block> blocks = tour_blocks(read_file(fs::path(Z8_SOURCE_DIR) / "README.md"));
    ASSERT_GE(blocks.size(), 4u) << "the README's tour markers or blocks are missing";

    // The set-up before the tour copies the example the tour runs and the projects it builds.
    fs::copy_file(fs::path(Z8_SOURCE_DIR) / "examples" / "echo.asm", dir / "echo.asm");
    fs::copy(fs::path(Z8_SOURCE_DIR) / "examples" / "project", dir / "project",
             fs::copy_options::recursive);
    fs::copy(fs::path(Z8_SOURCE_DIR) / "examples" / "selftest", dir / "selftest",
             fs::copy_options::recursive);
    int transcripts = 0;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Block& block = blocks[b];
        SCOPED_TRACE("README tour block " + std::to_string(b + 1) + ":\n" + block.body);
        std::string output;
        if (block.language == "sh") {
            ASSERT_EQ(run_tour(block.body, output), 0) << output;
            if (b + 1 < blocks.size() && blocks[b + 1].language == "text") {
                EXPECT_TRUE(lines_match(split_lines(blocks[b + 1].body), 0, split_lines(output), 0))
                    << "the README shows:\n"
                    << blocks[b + 1].body << "but the commands print:\n"
                    << output;
                ++b;
            }
        } else if (block.language == "console") {
            std::vector<std::string> transcript = split_lines(block.body);
            ASSERT_FALSE(transcript.empty());
            // "$ z8dis" and its arguments, if any, as the shell line that starts the session.
            const std::string command_line = transcript.front();
            ASSERT_TRUE(command_line == "$ z8dis" || command_line.rfind("$ z8dis ", 0) == 0)
                << command_line;
            transcript.erase(transcript.begin());
            const Session session = session_from_transcript(transcript);
            write_file(dir / ".typed", session.input);
            ASSERT_EQ(run_tour(command_line.substr(2) + " < .typed", output), 0) << output;
            // A simulated program's CR LF is one line end on the terminal the transcript shows.
            output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
            EXPECT_TRUE(lines_match(split_lines(session.piped_output), 0, split_lines(output), 0))
                << "typed:\n"
                << session.input << "expected (without the echo of the typed lines):\n"
                << session.piped_output << "but z8dis prints:\n"
                << output;
            ++transcripts;
        } else {
            ADD_FAILURE() << "a '" << block.language << "' block that no command precedes";
        }
    }
    EXPECT_GE(transcripts, 1);
    EXPECT_TRUE(fs::exists(dir / "count.hex"));
    EXPECT_EQ(fs::file_size(dir / "count.bin"), 8u);
}

// The README's install command puts both programs and both man pages under the prefix.
TEST_F(ReadmeTour, InstallPutsProgramsAndManPagesUnderThePrefix) {
    const fs::path build_dir = fs::path(Z8ASM_BINARY).parent_path().parent_path();
    std::string output;
    ASSERT_EQ(
        run_tour("cmake --install " + quoted(build_dir) + " --prefix " + quoted(dir / "prefix"),
                 output),
        0)
        << output;
    for (const char* installed :
         {"bin/z8asm", "bin/z8dis", "share/man/man1/z8asm.1", "share/man/man1/z8dis.1"}) {
        EXPECT_TRUE(fs::is_regular_file(dir / "prefix" / installed)) << installed << "\n" << output;
    }
    ASSERT_EQ(run_tour(quoted(dir / "prefix/bin/z8asm") + " --version", output), 0) << output;
    EXPECT_EQ(output.rfind("z8asm ", 0), 0u) << output;
}

// The matcher and the transcript reader decide what the test above can see; a fault in them
// would let a wrong README pass.
TEST(ReadmeTourReader, EllipsisAndTranscript) {
    struct MatchCase {
        std::vector<std::string> expected, actual;
        bool matches;
    };
    const MatchCase MATCH_CASES[] = {
        {{"a", "b"}, {"a", "b"}, true},        {{"a", "...", "d"}, {"a", "b", "c", "d"}, true},
        {{"a", "...", "d"}, {"a", "d"}, true}, {{"a", "...", "d"}, {"a", "b", "c"}, false},
        {{"a", "b"}, {"a", "b", "c"}, false},  {{"a", "b"}, {"a", "B"}, false},
    };
    for (const MatchCase& c : MATCH_CASES) {
        EXPECT_EQ(lines_match(c.expected, 0, c.actual, 0), c.matches);
    }

    const Session session = session_from_transcript(
        {"Enter Command:a d", "", "Alter memory -- Enter '.' to exit", "000d: 0a 5", "000e: 09",
         "000f: 02 .", "", "Enter Command:x", "", "End Program"});
    EXPECT_EQ(session.input, "a d\n5\n\n.\nx\n");
    EXPECT_EQ(session.piped_output,
              "Enter Command:\nAlter memory -- Enter '.' to exit\n000d: 0a 000e: 09 000f: 02 \n"
              "Enter Command:\nEnd Program\n");
}

}  // namespace
