#include "app/front_ends.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/ed/input.h"

namespace mvk {

namespace {
constexpr std::size_t kMaxLine = 4096;  // longer answers are cut: no prompt needs more

termios g_saved{};
bool g_rawActive = false;

void restoreTerminal() {
    if (g_rawActive) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
        g_rawActive = false;
    }
}
}  // namespace

void StreamOutput::write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

int StreamOutput::messageBox(std::string_view text, std::string_view caption, unsigned style) {
    std::string line = "\n[" + std::string(caption) + "] " + std::string(text);
    write(line);
    return defaultMessageBoxAnswer(style);
}

// The terminal stays in raw mode for the whole session: switching modes around every prompt
// would lose or garble keys typed ahead of a prompt (the cooked mode echoes and buffers them).
TerminalFrontEnd::TerminalFrontEnd() {
    interactive_ = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (!interactive_ || tcgetattr(STDIN_FILENO, &g_saved) != 0) {
        interactive_ = false;
        return;
    }
    termios raw = g_saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    g_rawActive = true;
    std::atexit(restoreTerminal);
}

TerminalFrontEnd::~TerminalFrontEnd() {
    restoreTerminal();
}

EditorFrontEnd::Input TerminalFrontEnd::readInput(std::string_view prompt) {
    print(prompt);
    if (!interactive_) {
        std::string line;
        if (!std::getline(std::cin, line))
            return {InputStatus::End, {}};
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kMaxLine)
            line.resize(kMaxLine);
        if (trim(line) == "<SHIFT>")
            return {InputStatus::Key, "SHIFT"};
        return {InputStatus::Line, line};
    }
    return readRawLine();
}

EditorFrontEnd::Input TerminalFrontEnd::readRawLine() {
    std::string line;
    Input result{InputStatus::Line, {}};
    while (true) {
        unsigned char c = 0;
        ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n <= 0) {
            result.status = InputStatus::End;
            break;
        }
        if (c == '\r' || c == '\n')
            break;
        if (c == 0x03) {  // Ctrl+C
            result.status = InputStatus::Cancel;
            break;
        }
        if (c == 0x04 && line.empty()) {  // Ctrl+D on an empty line ends the session
            result.status = InputStatus::End;
            break;
        }
        if (c == 0x1B) {
            // A lone Esc cancels; an escape sequence (arrow keys and the like) is ignored.
            pollfd pfd{STDIN_FILENO, POLLIN, 0};
            if (::poll(&pfd, 1, 30) > 0) {
                unsigned char seq[8];
                ::read(STDIN_FILENO, seq, sizeof seq);
                continue;
            }
            result.status = InputStatus::Cancel;
            break;
        }
        if (c == '\t') {
            // A terminal cannot see Shift alone: Tab stands in for it while a coupling is dragged.
            result.status = InputStatus::Key;
            result.text = "SHIFT";
            return result;
        }
        if (c == 0x7F || c == 0x08) {
            if (line.empty())
                continue;
            // Remove one whole UTF-8 character, and its cell on the screen.
            do {
                line.pop_back();
            } while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80);
            print("\b \b");
            continue;
        }
        if (c < 0x20)
            continue;
        if (line.size() >= kMaxLine)
            continue;
        line.push_back(static_cast<char>(c));
        std::fwrite(&c, 1, 1, stdout);
        std::fflush(stdout);
    }
    if (result.status == InputStatus::Line)
        result.text = line;
    return result;
}

ScriptFrontEnd::ScriptFrontEnd(const std::string& path, std::string& error) : in_(path, std::ios::binary) {
    error.clear();
    if (!in_)
        error = "Can't open the script \"" + path + "\".";
}

EditorFrontEnd::Input ScriptFrontEnd::readInput(std::string_view prompt) {
    print(prompt);
    std::string line;
    while (true) {
        line.clear();
        // Bounded read: a line longer than any answer is cut, the rest of it skipped.
        char c;
        bool any = false;
        while (in_.get(c)) {
            any = true;
            if (c == '\n')
                break;
            if (line.size() < kMaxLine)
                line.push_back(c);
        }
        if (!any)
            return {InputStatus::End, {}};
        ++lineNo_;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (lineNo_ == 1 && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        std::string_view t = trim(line);
        if (!t.empty() && t.front() == ';')
            continue;
        if (t == "<SHIFT>") {
            print("<SHIFT>");
            return {InputStatus::Key, "SHIFT"};
        }
        if (t == "^C" || t == "<ESC>") {
            print("^C");
            return {InputStatus::Cancel, {}};
        }
        print(line);
        return {InputStatus::Line, std::string(t)};
    }
}

}  // namespace mvk
