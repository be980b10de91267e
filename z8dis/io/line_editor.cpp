// Line editing and history for the monitor's prompts, through libedit.
#include "io/line_editor.hpp"

#include <histedit.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>

namespace z8dis {
namespace {

constexpr char COMMAND_PROMPT_LINE[] = "Enter Command:";
constexpr int HISTORY_SIZE = 1000;

History* make_history() {
    History* lines = history_init();
    if (lines != nullptr) {
        HistEvent event;
        history(lines, &event, H_SETSIZE, HISTORY_SIZE);
        history(lines, &event, H_SETUNIQUE, 1);
    }
    return lines;
}

}  // namespace

LineEditor::LineEditor(const char* program_name, std::ostream& out) : out_(out) {
    // Lets the editor show and erase multibyte characters as the terminal does.
    std::setlocale(LC_CTYPE, "");
    editor_ = el_init(program_name, stdin, stdout, stderr);
    commands_ = make_history();
    answers_ = make_history();
    if (!ready()) return;
    el_set(editor_, EL_CLIENTDATA, this);
    el_set(editor_, EL_PROMPT, &LineEditor::prompt_text);
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_SIGNAL, 1);
    // While a line is edited Ctrl-C is a key that cancels it, not a signal that ends the
    // monitor; between prompts it stays SIGINT for whatever command runs.
    el_set(editor_, EL_SETTY, "-d", "-isig", nullptr);
    // The wide call takes the names as they stand; the narrow one copies them and never frees.
    el_wset(editor_, EL_ADDFN, L"z8-cancel-line", L"Cancel the line and prompt again",
            &LineEditor::cancel_line);
    el_set(editor_, EL_BIND, "^C", "z8-cancel-line", nullptr);
}

LineEditor::~LineEditor() {
    if (editor_ != nullptr) el_end(editor_);
    if (commands_ != nullptr) history_end(commands_);
    if (answers_ != nullptr) history_end(answers_);
}

char* LineEditor::prompt_text(editline* editor) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    return static_cast<LineEditor*>(self)->prompt_line_.data();
}

unsigned char LineEditor::cancel_line(editline* editor, int) {
    void* self = nullptr;
    el_get(editor, EL_CLIENTDATA, &self);
    static_cast<LineEditor*>(self)->cancelled_ = true;
    return CC_NEWLINE;
}

bool LineEditor::read_line(const std::string& prompt, std::string& line) {
    // The editor redraws only its own line, so a prompt that starts with line ends
    // prints them first.
    const std::size_t last_break = prompt.rfind('\n');
    const std::size_t shown = last_break == std::string::npos ? 0 : last_break + 1;
    out_ << prompt.substr(0, shown) << std::flush;
    prompt_line_ = prompt.substr(shown);

    History* lines = prompt_line_ == COMMAND_PROMPT_LINE ? commands_ : answers_;
    el_set(editor_, EL_HIST, history, lines);
    int count = 0;
    const char* text = nullptr;
    for (;;) {
        cancelled_ = false;
        text = el_gets(editor_, &count);
        if (!cancelled_) break;
        out_ << "^C\n" << prompt.substr(0, shown) << std::flush;
    }
    if (text == nullptr || count <= 0) return false;
    line.assign(text, static_cast<std::size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.find_first_not_of(" ,\t") != std::string::npos) {
        HistEvent event;
        history(lines, &event, H_ENTER, line.c_str());
    }
    return true;
}

std::unique_ptr<LineSource> make_terminal_line_source(const char* program_name, std::ostream& out) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) return nullptr;
    auto editor = std::make_unique<LineEditor>(program_name, out);
    if (!editor->ready()) return nullptr;
    return editor;
}

}  // namespace z8dis
