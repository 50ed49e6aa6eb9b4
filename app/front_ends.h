// The front ends of the host application: a terminal (a line editor with history; Esc and
// Ctrl+C cancel) and a script file (one answer per line).
#pragma once

#include <cstdio>
#include <fstream>
#include <istream>
#include <memory>
#include <string>

#include "platform/ed/frontend.h"

namespace mvk {

// Output to a stream; message boxes are printed and answered with their default button. Control
// characters never reach the stream raw (see visibleText).
class StreamOutput {
public:
    explicit StreamOutput(std::FILE* out) : out_(out) {}
    void write(std::string_view text);
    // The text as a line of its own: after a line break when what was written last did not end
    // with one. The text ends its own line.
    void writeLine(std::string_view text);
    int messageBox(std::string_view text, std::string_view caption, unsigned style);

private:
    std::FILE* out_;
    bool atLineStart_ = true;
};

// No answer to a prompt is longer than this; a longer line is an error, never cut.
constexpr std::size_t kMaxInputLine = 4096;

// Reads lines of at most kMaxInputLine bytes from a stream. A line with a NUL byte or one that
// is too long is reported as such (the stream is not read further): text that a NUL would cut
// short, or that was cut to size, must not run as a command.
class BoundedLineReader {
public:
    explicit BoundedLineReader(std::istream& in) : in_(in) {}
    enum class Result { Line, End, TooLong, NulByte };
    // The next line without its line break (and a CR before it).
    Result next(std::string& line);
    int lineNumber() const { return lineNo_; }

private:
    std::istream& in_;
    int lineNo_ = 0;
    bool stopped_ = false;
};

// Where a script stops: at the first line whose command failed or whose answer was refused.
// Nothing after that line runs, so that a SAVE never follows an OPEN that did not happen, and a
// prompt that refused an answer does not take the next lines as more tries.
class ScriptStop {
public:
    void note(int line) {
        if (line_ < 0)
            line_ = line;
    }
    bool stopped() const { return line_ >= 0; }
    // The message that says where the script stopped (naming `source`), the first time only.
    std::string tell(const std::string& source);

private:
    int line_ = -1;
    bool told_ = false;
};

// The history file of the terminal's line editor: $XDG_DATA_HOME/morvek/history, or
// ~/.local/share/morvek/history; empty when neither can be found.
std::string defaultHistoryFile();

// Interactive: a line editor (UTF-8 aware editing, Left/Right, Up/Down through the history of
// this and earlier sessions) on the terminal. Esc and Ctrl+C cancel the prompt, as in the CAD
// host, Ctrl+D on an empty line ends the input, and Tab stands in for Shift (which a terminal
// cannot see on its own) while a coupling is placed; elsewhere Tab does nothing. When standard
// input is not a terminal it reads plain lines ("<SHIFT>" as in scripts).
class TerminalFrontEnd : public EditorFrontEnd {
public:
    explicit TerminalFrontEnd(std::string historyFile = defaultHistoryFile());
    ~TerminalFrontEnd() override;
    TerminalFrontEnd(const TerminalFrontEnd&) = delete;
    TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;
    void print(std::string_view text) override { out_.write(text); }
    // Piped input is a script: its first failure ends it. A person at the terminal goes on.
    void printError(std::string_view text) override {
        if (!interactive() && plain_)
            stop_.note(plain_->lineNumber());
        err_.write(text);
    }
    Input readInput(const InputRequest& request) override;
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override {
        return out_.messageBox(text, caption, style);
    }
    // The terminal's bell, where a person is there to hear it.
    void beep() override {
        if (interactive())
            out_.write("\a");
    }
    // The page as text; a person at the terminal may follow its links by number. Piped input is
    // a script's, whose next lines are commands, not answers to a question about links.
    void showHelp(std::string_view chmFile, std::string_view topic, std::string_view html) override;
    // Whether a person answers at a terminal (standard input and output are terminals).
    bool interactive() const { return editor_ != nullptr; }
    // Input that could not be read (a NUL byte, an overlong line) when it is not a terminal, or
    // piped input that stopped at a failed line.
    bool inputFailed() const { return inputFailed_ || stop_.stopped(); }

    class LineEditor;

private:
    Input readPlainLine(bool keys);
    StreamOutput out_{stdout};
    StreamOutput err_{stderr};
    std::unique_ptr<LineEditor> editor_;
    std::unique_ptr<BoundedLineReader> plain_;
    ScriptStop stop_;
    bool inputFailed_ = false;
};

// A script: one input per line. Lines starting with ";" are comments; a line "^C" or "<ESC>"
// cancels the prompt it answers; "<SHIFT>" presses Shift (it cycles the view of a coupling being
// placed, and is passed over elsewhere); a blank line is Enter. Each answer is echoed after its
// prompt, so the output reads like the session would at a terminal. Errors go to standard error.
class ScriptFrontEnd : public EditorFrontEnd {
public:
    // `error` says why the file cannot be read (empty when it can): it must be a regular file.
    ScriptFrontEnd(const std::string& path, std::string& error);
    void print(std::string_view text) override {
        if (echo_)
            echo_->print(text);
        else
            out_.write(text);
    }
    // A message about a failure: the command of the line being run failed, and the script
    // stops after it.
    void printError(std::string_view text) override {
        noteFailure();
        if (echo_)
            echo_->printError(text);
        else
            err_.write(text);
    }
    void noteFailure() { stop_.note(reader_.lineNumber()); }
    // Shows the prompts, the answers and the messages there instead of on standard output and
    // standard error (a script run in the window).
    void echoTo(EditorFrontEnd* frontEnd) { echo_ = frontEnd; }
    Input readInput(const InputRequest& request) override;
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override {
        return out_.messageBox(text, caption, style);
    }
    int lineNumber() const { return reader_.lineNumber(); }
    // The script had a line that cannot be run (a NUL byte, an overlong line), or one that
    // failed; it ended there.
    bool inputFailed() const { return inputFailed_ || stop_.stopped(); }

private:
    std::string path_;
    std::ifstream in_;
    BoundedLineReader reader_{in_};
    ScriptStop stop_;
    StreamOutput out_{stdout};
    StreamOutput err_{stderr};
    EditorFrontEnd* echo_ = nullptr;
    bool inputFailed_ = false;
};

// A script run in the window, visibly: its lines answer the prompts until it ends, and then the
// window's user does. Everything else is the window's.
class ScriptThenFrontEnd : public ForwardingFrontEnd {
public:
    ScriptThenFrontEnd(ScriptFrontEnd& script, EditorFrontEnd& then)
        : ForwardingFrontEnd(then), script_(script) {
        script_.echoTo(&then);
    }
    // A failure while the script answers stops the script; the window's user answers from there.
    void printError(std::string_view text) override {
        if (!scriptEnded_)
            script_.noteFailure();
        inner().printError(text);
    }
    void answerRefused(std::string_view why) override {
        if (!scriptEnded_)
            script_.noteFailure();
        inner().answerRefused(why);
    }
    Input readInput(const InputRequest& request) override {
        if (!scriptEnded_) {
            Input in = script_.readInput(request);
            if (in.status != InputStatus::End)
                return in;
            scriptEnded_ = true;
        }
        return inner().readInput(request);
    }
    // While the script answers, a dialog is its text form read from the script; after it, the
    // front end behind shows it.
    void runDialog(CDialog& dialog) override {
        if (scriptEnded_)
            inner().runDialog(dialog);
        else
            EditorFrontEnd::runDialog(dialog);
    }
    // While the script answers, its next line answers the question at the command line.
    SaveChanges askSaveChanges(std::string_view title, std::string_view fileName) override {
        return scriptEnded_ ? inner().askSaveChanges(title, fileName) : SaveChanges{};
    }
    bool scriptEnded() const { return scriptEnded_; }

private:
    ScriptFrontEnd& script_;
    bool scriptEnded_ = false;
};

// Restores the terminal as the program found it when the program ends by a signal (SIGTERM,
// SIGHUP, SIGINT, SIGQUIT and the fatal ones) or by exit(): installed once, at the first
// terminal front end, and harmless when the terminal was never changed.
void installTerminalRestore();

}  // namespace mvk
