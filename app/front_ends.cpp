#include "app/front_ends.h"

#include <histedit.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <iostream>
#include <optional>

#include "platform/ed/input.h"
#include "platform/ui/help.h"
#include "platform/win/text.h"

namespace mvk {

// ---------------------------------------------------------------------------------------------
// Restoring the terminal

namespace {

termios g_original{};
volatile std::sig_atomic_t g_haveOriginal = 0;
// Set while the terminal is not in the mode the program found it in.
volatile std::sig_atomic_t g_terminalChanged = 0;
volatile std::sig_atomic_t g_windowResized = 0;

void restoreTerminal() {
    if (g_haveOriginal && g_terminalChanged) {
        tcsetattr(STDIN_FILENO, TCSANOW, &g_original);
        g_terminalChanged = 0;
    }
}

// Between prompts keys typed ahead are held as they are (no echo, no line editing by the
// terminal) for the line editor to read at the next prompt: in the terminal's own line mode they
// would be echoed twice, and its erase, kill and end-of-file keys would act on them before the
// editor sees them. Ctrl+C too is a key then, not a signal: pressed a moment early it cancels the
// next prompt, as it would a moment later, instead of ending the session with its drawings.
void holdTypedKeys() {
    if (!g_haveOriginal)
        return;
    termios hold = g_original;
    hold.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN | ISIG);
    hold.c_cc[VMIN] = 1;
    hold.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &hold) == 0)
        g_terminalChanged = 1;
}

extern "C" void restoreAndDie(int signo) {
    // Only async-signal-safe calls: tcsetattr, then the signal again with its default action
    // (SA_RESETHAND put it back), so that the program ends as the signal says.
    restoreTerminal();
    raise(signo);
}

extern "C" void noteResize(int) {
    g_windowResized = 1;
}

}  // namespace

void installTerminalRestore() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &g_original) == 0)
        g_haveOriginal = 1;
    struct sigaction action {};
    action.sa_handler = restoreAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signo : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signo, &action, nullptr);
    struct sigaction resize {};
    resize.sa_handler = noteResize;
    resize.sa_flags = SA_RESTART;  // output under way is not cut short by a resize
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
    std::atexit(restoreTerminal);
}

// ---------------------------------------------------------------------------------------------
// Output

void StreamOutput::write(std::string_view text) {
    const std::string shown = visibleText(text);
    std::fwrite(shown.data(), 1, shown.size(), out_);
    std::fflush(out_);
    if (!shown.empty())
        atLineStart_ = shown.back() == '\n';
}

void StreamOutput::writeLine(std::string_view text) {
    write(atLineStart_ ? text : "\n" + std::string(text));
}

int StreamOutput::messageBox(std::string_view text, std::string_view caption, unsigned style) {
    std::string line = "\n[" + std::string(caption) + "] " + std::string(text);
    write(line);
    return defaultMessageBoxAnswer(style);
}

// ---------------------------------------------------------------------------------------------
// Bounded lines

BoundedLineReader::Result BoundedLineReader::next(std::string& line) {
    line.clear();
    if (stopped_)
        return Result::End;
    bool any = false, nul = false;
    std::istream::int_type c;
    while ((c = in_.get()) != std::istream::traits_type::eof()) {
        any = true;
        if (c == '\n')
            break;
        if (c == 0)
            nul = true;
        if (line.size() == kMaxInputLine + 1) {  // +1: room for a CR before the line break
            ++lineNo_;
            stopped_ = true;
            return Result::TooLong;
        }
        line.push_back(static_cast<char>(c));
    }
    if (!any)
        return Result::End;
    ++lineNo_;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kMaxInputLine) {
        stopped_ = true;
        return Result::TooLong;
    }
    if (nul) {
        stopped_ = true;
        return Result::NulByte;
    }
    return Result::Line;
}

namespace {

std::string lineProblem(BoundedLineReader::Result r, const std::string& where, int lineNo) {
    const std::string at = where + " line " + std::to_string(lineNo);
    if (r == BoundedLineReader::Result::TooLong)
        return "\nmorvek: error: " + at + " is longer than " + std::to_string(kMaxInputLine) +
               " bytes; the input ends there.\n";
    return "\nmorvek: error: " + at + " holds a NUL byte; the input ends there.\n";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The terminal's line editor

std::string defaultHistoryFile() {
    namespace fs = std::filesystem;
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    if (data && *data == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
        base = fs::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return (base / "morvek" / "history").string();
}

class TerminalFrontEnd::LineEditor {
public:
    explicit LineEditor(std::string historyFile) : historyFile_(std::move(historyFile)) {
        // The editor measures and erases characters by the locale: a UTF-8 one, whatever the
        // environment names, because the command line's texts (Korean prompts) are UTF-8.
        if (!std::setlocale(LC_CTYPE, "") || MB_CUR_MAX == 1)
            std::setlocale(LC_CTYPE, "C.UTF-8");
        el_ = el_init("morvek", stdin, stdout, stderr);
        history_ = history_init();
        HistEvent ev;
        history(history_, &ev, H_SETSIZE, 1000);
        history(history_, &ev, H_SETUNIQUE, 1);
        if (!historyFile_.empty())
            history(history_, &ev, H_LOAD, historyFile_.c_str());
        el_set(el_, EL_CLIENTDATA, this);
        el_set(el_, EL_EDITOR, "emacs");
        el_source(el_, nullptr);  // the user's ~/.editrc, as every libedit program reads it
        el_set(el_, EL_HIST, history, history_);
        el_set(el_, EL_PROMPT, &LineEditor::promptOf);
        el_set(el_, EL_GETCFN, &LineEditor::readChar);
        // Ctrl+C is a key of the editor, not a signal, while a prompt waits: it cancels.
        el_set(el_, EL_SETTY, "-d", "-isig", nullptr);
        // Wide names: the editor keeps them as given (the narrow call keeps converted copies
        // that it never frees).
        el_wset(el_, EL_ADDFN, L"morvek-cancel", L"cancel the prompt", &LineEditor::cancel);
        el_wset(el_, EL_ADDFN, L"morvek-shift", L"Shift while placing", &LineEditor::shift);
        el_set(el_, EL_BIND, "^C", "morvek-cancel", nullptr);
        el_set(el_, EL_BIND, "^I", "morvek-shift", nullptr);
    }
    ~LineEditor() {
        el_end(el_);
        history_end(history_);
    }
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // `keys`: the prompt takes Shift (Tab) as a key.
    EditorFrontEnd::Input read(std::string_view prompt, bool keys) {
        using Status = EditorFrontEnd::InputStatus;
        prompt_ = prompt;
        keys_ = keys;
        cancelled_ = shifted_ = false;
        if (!carried_.empty()) {
            // Text typed before a Tab that only turned the view: it stays on the line.
            el_push(el_, carried_.c_str());
            carried_.clear();
        }
        int count = 0;
        const char* got = el_gets(el_, &count);
        holdTypedKeys();  // the editor left the terminal in its line mode
        if (shifted_)
            return {Status::Key, "SHIFT"};
        if (cancelled_)
            return {Status::Cancel, {}};
        if (!got || count <= 0)
            return {Status::End, {}};
        std::string line(got, static_cast<std::size_t>(count));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (line.size() > kMaxInputLine) {
            std::fputs("\nThe answer is too long; it was not used.", stderr);
            return {Status::Cancel, {}};
        }
        if (!trim(line).empty())
            remember(line);
        return {Status::Line, line};
    }

private:
    static LineEditor* self(EditLine* el) {
        void* data = nullptr;
        el_get(el, EL_CLIENTDATA, &data);
        return static_cast<LineEditor*>(data);
    }
    static char* promptOf(EditLine* el) { return self(el)->prompt_.data(); }

    // One key for the editor, decoded from UTF-8. A lone Esc (nothing follows within 30 ms, as
    // a key sequence would) becomes Ctrl+C, the cancel key.
    static int readChar(EditLine* el, wchar_t* out) {
        LineEditor* me = self(el);
        unsigned char first = 0;
        if (!me->readByte(first))
            return 0;
        if (first == 0x1B) {
            pollfd pfd{STDIN_FILENO, POLLIN, 0};
            if (::poll(&pfd, 1, 30) <= 0) {
                *out = L'\x03';
                return 1;
            }
            *out = L'\x1B';
            return 1;
        }
        const int length = utf8SequenceLength(first);
        if (length == 0)
            return readChar(el, out);  // a stray continuation byte: not a character
        std::string sequence(1, static_cast<char>(first));
        while (sequence.size() < static_cast<std::size_t>(length)) {
            unsigned char next = 0;
            if (!me->readByte(next))
                return 0;
            if ((next & 0xC0) != 0x80)
                return readChar(el, out);  // a broken sequence is dropped
            sequence += static_cast<char>(next);
        }
        std::size_t pos = 0;
        const std::optional<char32_t> c = decodeUtf8(sequence, pos);
        if (!c)
            return readChar(el, out);  // an overlong form or a surrogate half: not a character
        *out = static_cast<wchar_t>(*c);
        return 1;
    }

    bool readByte(unsigned char& byte) {
        while (true) {
            ssize_t n = ::read(STDIN_FILENO, &byte, 1);
            if (g_windowResized) {
                // The editor learns the new width before it draws the key.
                g_windowResized = 0;
                el_resize(el_);
            }
            if (n == 1)
                return true;
            if (n < 0 && errno == EINTR)
                continue;
            return false;
        }
    }

    static unsigned char cancel(EditLine* el, int) {
        self(el)->cancelled_ = true;
        return CC_EOF;
    }

    static unsigned char shift(EditLine* el, int) {
        LineEditor* me = self(el);
        if (!me->keys_)
            return CC_NORM;  // Tab means Shift only while a coupling is placed
        const LineInfo* li = el_line(el);
        me->carried_.assign(li->buffer, li->lastchar);
        me->shifted_ = true;
        return CC_EOF;
    }

    // Adds the line to the history and writes the history file whole (a temporary file renamed
    // over it), readable by the user only: answers may name private files.
    void remember(const std::string& line) {
        HistEvent ev;
        history(history_, &ev, H_ENTER, line.c_str());
        if (historyFile_.empty())
            return;
        std::error_code ec;
        const std::filesystem::path file(historyFile_);
        std::filesystem::create_directories(file.parent_path(), ec);
        // A name of this process's own: two sessions closing at once must not write into each
        // other's temporary file (the last rename wins, with a whole file either way).
        const std::string temporary = historyFile_ + "." + std::to_string(::getpid()) + ".tmp";
        const mode_t old = ::umask(077);
        const bool saved = history(history_, &ev, H_SAVE, temporary.c_str()) >= 0;
        ::umask(old);
        if (!saved || std::rename(temporary.c_str(), historyFile_.c_str()) != 0)
            std::remove(temporary.c_str());
    }

    EditLine* el_ = nullptr;
    History* history_ = nullptr;
    std::string historyFile_;
    std::string prompt_;
    std::string carried_;
    bool cancelled_ = false;
    bool shifted_ = false;
    bool keys_ = false;
};

TerminalFrontEnd::TerminalFrontEnd(std::string historyFile) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        installTerminalRestore();
        editor_ = std::make_unique<LineEditor>(std::move(historyFile));
        holdTypedKeys();
    } else {
        plain_ = std::make_unique<BoundedLineReader>(std::cin);
    }
}

TerminalFrontEnd::~TerminalFrontEnd() {
    editor_.reset();
    restoreTerminal();
}

void TerminalFrontEnd::showHelp(std::string_view chmFile, std::string_view topic, std::string_view html) {
    mvk::ui::showHelpAsText(*this, std::string(chmFile), std::string(topic), html, interactive());
}

EditorFrontEnd::Input TerminalFrontEnd::readInput(const InputRequest& request) {
    std::string_view prompt = request.prompt;
    if (!editor_) {
        print(prompt);
        return readPlainLine(request.keys);
    }
    // The editor shows the prompt's last line; what comes before it is printed as it is.
    const std::size_t lastBreak = prompt.rfind('\n');
    if (lastBreak != std::string_view::npos) {
        print(prompt.substr(0, lastBreak + 1));
        prompt.remove_prefix(lastBreak + 1);
    }
    return editor_->read(visibleText(prompt), request.keys);
}

std::string ScriptStop::tell(const std::string& source) {
    if (told_ || line_ < 0)
        return {};
    told_ = true;
    if (line_ == 0)
        return source + ": the start failed; the script does not run.\n";
    return source + ", line " + std::to_string(line_) + ": that line failed; the script stops there.\n";
}

EditorFrontEnd::Input TerminalFrontEnd::readPlainLine(bool keys) {
    if (stop_.stopped()) {
        if (const std::string told = stop_.tell("standard input"); !told.empty())
            err_.writeLine(told);
        return {InputStatus::End, {}};
    }
    while (true) {
        std::string line;
        auto r = plain_->next(line);
        if (r == BoundedLineReader::Result::End)
            return {InputStatus::End, {}};
        if (r != BoundedLineReader::Result::Line) {
            inputFailed_ = true;
            printError(lineProblem(r, "standard input", plain_->lineNumber()));
            return {InputStatus::End, {}};
        }
        if (trim(line) == "<SHIFT>") {
            if (keys)
                return {InputStatus::Key, "SHIFT"};
            continue;  // Shift means nothing outside a placement
        }
        return {InputStatus::Line, line};
    }
}

// ---------------------------------------------------------------------------------------------
// Scripts

ScriptFrontEnd::ScriptFrontEnd(const std::string& path, std::string& error) : path_(path) {
    error.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "can't open the script \"" + path + "\": " + std::strerror(errno) + ".";
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "the script \"" + path + "\" is a folder; give a script file.";
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "the script \"" + path + "\" is not a regular file (a device or a pipe never ends).";
        return;
    }
    in_.open(path, std::ios::binary);
    if (!in_)
        error = "can't open the script \"" + path + "\".";
}

EditorFrontEnd::Input ScriptFrontEnd::readInput(const InputRequest& request) {
    if (stop_.stopped()) {
        const std::string told = stop_.tell(path_);
        if (!told.empty()) {
            if (echo_)
                echo_->printError("\n" + told);
            else
                err_.writeLine(told);
        }
        return {InputStatus::End, {}};
    }
    print(request.prompt);
    std::string line;
    while (true) {
        auto r = reader_.next(line);
        if (r == BoundedLineReader::Result::End)
            return {InputStatus::End, {}};
        if (r != BoundedLineReader::Result::Line) {
            inputFailed_ = true;
            printError(lineProblem(r, path_, reader_.lineNumber()));
            return {InputStatus::End, {}};
        }
        if (reader_.lineNumber() == 1 && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
            line.erase(0, 3);
        std::string_view t = trim(line);
        if (!t.empty() && t.front() == ';')
            continue;
        if (t == "<SHIFT>") {
            if (!request.keys)
                continue;  // Shift means nothing outside a placement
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
