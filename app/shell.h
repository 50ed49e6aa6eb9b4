// The host's command line: reads commands from the installed front end, runs the host's own
// commands and those the plug-ins registered, until QUIT or the end of input.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ed/frontend.h"

class AcApDocument;

namespace mvk {

// Gives the rest of a command line ("SAVE out.dxf") to the command's first prompt, as the
// host's command line treats a blank after the command name like Enter.
class PendingInputFrontEnd : public ForwardingFrontEnd {
public:
    explicit PendingInputFrontEnd(EditorFrontEnd& inner) : ForwardingFrontEnd(inner) {}
    void push(std::string answer) { pending_.push_back(std::move(answer)); }
    // Whether the next prompt is answered by the rest of the command line.
    bool hasPending() const { return !pending_.empty(); }
    void clear() { pending_.clear(); }
    // The lines a menu item types: they answer the prompts that follow, across commands, after
    // what is pending; an empty entry lets the user answer that prompt ("\\" in the macro).
    void pushMacro(std::vector<std::optional<std::string>> lines) {
        macro_.insert(macro_.end(), lines.begin(), lines.end());
        ++macroChain_;
    }
    // Menu macros typed one after another with no input of the user's in between: a macro that
    // chooses its own menu item would otherwise type itself for ever.
    int macroChain() const { return macroChain_; }
    void clearMacro() { macro_.clear(); }
    // Failure messages (a command's "ERROR : ..." or "Can't ...") and refused answers are counted:
    // a script that had any exits with 1. In a script the rest of a menu macro goes with them.
    void printError(std::string_view text) override {
        ++errors_;
        if (scripted_)
            macro_.clear();
        inner().printError(text);
    }
    void answerRefused(std::string_view why) override {
        ++refusals_;
        if (scripted_)
            macro_.clear();
        inner().answerRefused(why);
    }
    // Answers that a prompt could not use, since the start.
    int refusals() const { return refusals_; }
    int errors() const { return errors_; }
    void setScripted(bool scripted) { scripted_ = scripted; }
    Input readInput(const InputRequest& request) override;

private:
    std::deque<std::string> pending_;
    std::deque<std::optional<std::string>> macro_;
    int refusals_ = 0;
    int errors_ = 0;
    int macroChain_ = 0;
    bool scripted_ = false;
};

struct ShellOptions {
    // A person answers at a terminal: Enter alone at "Command: " repeats the last command,
    // CLOSE and QUIT ask before they drop unsaved changes, and the session's exit status is 0.
    // Scripts (and piped input) do none of this: they close and quit without asking, as CAD
    // scripts do; the first command that fails or answer that is refused ends the script (the
    // script front end stops giving lines), and the exit status is then 1.
    bool interactive = false;
};

class Shell {
public:
    explicit Shell(EditorFrontEnd& frontEnd, ShellOptions options = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Runs commands until QUIT or the end of input. Returns the process exit code: 0, or 1 when
    // a command failed or an answer was refused in a script.
    int run();
    // Runs one command line ("SAVE out.dxf"); false for QUIT.
    bool execute(const std::string& line);
    // Ends the session: every plug-in is told to unload, every drawing is closed.
    void shutdown();
    int failures() const { return failures_; }
    // Reads a DXF drawing and makes it the current one; a file that cannot be read is refused
    // with why, and the current drawing stays.
    bool openDrawing(const std::string& file);

private:
    bool runHostCommand(const std::string& name, bool& handled);
    void commandNew();
    void commandOpen();
    void commandSave();
    void commandClose();
    void commandAppLoad();
    void commandAppUnload();
    void commandHelp();
    void commandMenu();
    void commandUndo(const std::string& name);
    void commandRedo();
    void commandErase();
    void commandZoom();
    // Whether the drawing may go: true when it has no unsaved changes, when nobody is there to
    // ask (a script), or when the user says so.
    bool mayDiscard(AcApDocument* doc);
    // Writes the drawing as DXF to `file`, which becomes its file and its name; false (and a
    // failure counted) when it cannot.
    bool saveDrawing(AcApDocument* doc, const std::string& file);
    bool mayQuit();
    // Whether SAVE may write `file`: true when nothing is there or it is the drawing's own file
    // (`ownFile`), else when the user or the script's next line says so.
    bool mayReplace(const std::string& file, const std::string& ownFile);
    void fail(const std::string& message);

    PendingInputFrontEnd input_;
    EditorFrontEnd* previous_ = nullptr;
    ShellOptions options_;
    std::string lastCommand_;
    int failures_ = 0;
    bool shutDown_ = false;
};

}  // namespace mvk
