// Line editing and history for the monitor's prompts when a person types at a terminal.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "io/line_source.hpp"

struct editline;
struct history;

namespace z8dis {

// Reads through libedit: the prompt's last line is shown by the editor, everything
// before it goes to out, so the terminal shows exactly what the plain reader prints.
// The up arrow recalls commands at the command prompt and earlier answers elsewhere.
class LineEditor : public LineSource {
public:
    LineEditor(const char* program_name, std::ostream& out);
    ~LineEditor() override;
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    bool ready() const { return editor_ != nullptr && commands_ != nullptr && answers_ != nullptr; }
    bool read_line(const std::string& prompt, std::string& line) override;
    bool at_terminal() const override { return true; }

private:
    static char* prompt_text(editline* editor);
    static unsigned char cancel_line(editline* editor, int key);

    std::ostream& out_;
    editline* editor_ = nullptr;
    history* commands_ = nullptr;  // lines typed at the command prompt
    history* answers_ = nullptr;   // alter values and the answers to uf's questions
    std::string prompt_line_;
    bool cancelled_ = false;  // Ctrl-C ended the last el_gets
};

// A LineEditor when standard input and output are both terminals, otherwise none:
// piped input is read plainly, and a redirected output never receives editing codes.
std::unique_ptr<LineSource> make_terminal_line_source(const char* program_name, std::ostream& out);

}  // namespace z8dis
