// The seam between the host's editor services (command-line output, prompts, message boxes)
// and whatever shows them to the user: a terminal, a script runner, a window, or a test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class AcGiWorldDraw;
class CDialog;

namespace mvk {

// What a prompt asks: its text, whether it is the command line's own prompt (no command runs)
// or a command's question, the keywords it takes, and whether it takes keys and cursor samples
// (a drag). Front ends go by these, never by the prompt's wording. A prompt's text alone makes a
// command's question with the keywords and keys of the scopes it is asked in (see
// PromptKeywordsScope, KeysWantedScope).
struct InputRequest {
    enum class Kind {
        CommandPrompt,  // the command line waits for a command
        Question,       // a command asks
    };
    InputRequest(std::string_view text);  // NOLINT(google-explicit-constructor): a question
    InputRequest(const char* text) : InputRequest(std::string_view(text)) {}
    InputRequest(const std::string& text) : InputRequest(std::string_view(text)) {}
    static InputRequest commandPrompt(std::string_view text);

    std::string_view prompt;
    Kind kind = Kind::Question;
    std::vector<std::string> keywords;  // in full, as the keyword list gives them ("Setting")
    bool keys = false;                  // Key and Sample answers are wanted
    bool repeated = false;              // a drag asks again after a sample or a key
    bool isCommandPrompt() const { return kind == Kind::CommandPrompt; }
};

class EditorFrontEnd {
public:
    virtual ~EditorFrontEnd() = default;

    // Text for the command line, exactly as the caller formatted it ("\n" starts a new line).
    virtual void print(std::string_view text) = 0;
    // A message about something that failed. Front ends that keep errors apart (a terminal's
    // standard error) show it there; the others print it with the rest.
    virtual void printError(std::string_view text) { print(text); }
    // A prompt could not use an answer and asks again; `why` says what it needs. A script counts
    // these as failures.
    virtual void answerRefused(std::string_view why) { printError(why); }

    enum class InputStatus {
        Line,    // the user entered a line (possibly empty: Enter alone)
        Cancel,  // Esc or Ctrl+C
        End,     // no more input will come (end of script, closed terminal)
        Key,     // a key that is not text (text names it: "SHIFT"), given only while keysWanted()
        Sample,  // the cursor moved over the drawing view (text: its drawing point "x,y"): one more
                 // sample of a drag, not a pick; given only while keysWanted()
    };
    struct Input {
        InputStatus status = InputStatus::End;
        std::string text;
    };
    // Shows the prompt and waits for one answer.
    virtual Input readInput(const InputRequest& request) = 0;

    // A modal message box; returns the id of the button that closed it (IDOK, IDCANCEL, ...).
    virtual int messageBox(std::string_view text, std::string_view caption, unsigned style) = 0;

    // Runs a modal dialog of the plug-in until it ends (CDialog::ended) or the user can give
    // no more input: a window shows it with widgets, a terminal or a script as the text form
    // (mvk::runTextForm over this front end's own prompts), which is what this one does.
    virtual void runDialog(CDialog& dialog);
    // Opens a link (http, https or mailto) with the desktop's opener; false when it could not.
    // A front end without a desktop prints it for the user, which counts as opened.
    virtual bool openLink(std::string_view target) {
        print("\n  " + std::string(target));
        return true;
    }
    // The warning sound (a terminal's bell).
    virtual void beep() {}
    // The placement tip next to the cursor; a text front end shows it on its own line.
    virtual void showTip(std::string_view text) { print("\n  [" + std::string(text) + "]"); }
    // The tip window is gone.
    virtual void hideTip() {}
    // How near a picked point an entity must be to be picked, in drawing units: a window says
    // what a few pixels are at its zoom; a typed point picks what it lies on.
    virtual double pickAperture() const { return kTypedPickAperture; }
    static constexpr double kTypedPickAperture = 0.5;
    // The current cursor changed (its standard id: 32512 arrow, 32515 crosshair, 32649 hand; 0
    // none): a window shows it over its drawing view, 0 giving the view's own cursor back.
    virtual void cursorChanged(int /*cursorId*/) {}
    // ZOOM: a front end with a drawing view zooms it by `factor` about its middle (0: shows the
    // whole drawing); one without a view answers false.
    virtual bool zoomView(double /*factor*/) { return false; }

    // The drag's preview: a front end with a drawing view gives the sink the dragged entity is
    // drawn into at each sample (after it cleared what the last sample drew) and shows it when
    // showPreview comes; clearPreview ends the preview with the drag. Without a view: nullptr.
    virtual AcGiWorldDraw* beginPreview() { return nullptr; }
    virtual void showPreview() {}
    virtual void clearPreview() {}

    // The prompt read next asks for the other corner of a selection box whose first corner is
    // (x, y) in drawing units: a front end with a drawing view draws the box from there to the
    // cursor until the answer comes (endRubberBand), solid for a window, dashed for a crossing,
    // and for ByDirection solid while the cursor is right of the corner and dashed left of it.
    enum class BoxKind { ByDirection, Window, Crossing };
    virtual void beginRubberBand(double /*x*/, double /*y*/, BoxKind /*kind*/) {}
    virtual void endRubberBand() {}

    // A drawing with changes that are not saved is about to close (CLOSE, QUIT, a window's close
    // box). A window asks in a dialog whether to save them first (and, to save a drawing that
    // has no file yet, where); a text front end leaves the question to the command line.
    enum class SaveChoice { AskAtCommandLine, Save, Discard, Cancel };
    struct SaveChanges {
        SaveChoice choice = SaveChoice::AskAtCommandLine;
        std::string fileName;  // Save: the file chosen (empty: the drawing's own)
    };
    virtual SaveChanges askSaveChanges(std::string_view /*title*/, std::string_view /*fileName*/) {
        return {};
    }

    // A page of a compiled help file (`html` is the page of `topic` in `chmFile`): a window shows
    // it in its help viewer, where links lead to the file's other pages; a text front end prints
    // its text (mvk::ui::showHelpAsText), and one a person answers at may offer its links by
    // number.
    virtual void showHelp(std::string_view chmFile, std::string_view topic, std::string_view html);
};

// A front end over another: every call goes on to the inner one unless a wrapper overrides it,
// so that a call added to EditorFrontEnd reaches every front end behind every wrapper.
class ForwardingFrontEnd : public EditorFrontEnd {
public:
    explicit ForwardingFrontEnd(EditorFrontEnd& inner) : inner_(inner) {}
    void print(std::string_view text) override { inner_.print(text); }
    void printError(std::string_view text) override { inner_.printError(text); }
    void answerRefused(std::string_view why) override { inner_.answerRefused(why); }
    Input readInput(const InputRequest& request) override { return inner_.readInput(request); }
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override {
        return inner_.messageBox(text, caption, style);
    }
    void runDialog(CDialog& dialog) override { inner_.runDialog(dialog); }
    bool openLink(std::string_view target) override { return inner_.openLink(target); }
    void beep() override { inner_.beep(); }
    void showTip(std::string_view text) override { inner_.showTip(text); }
    void hideTip() override { inner_.hideTip(); }
    double pickAperture() const override { return inner_.pickAperture(); }
    void cursorChanged(int cursorId) override { inner_.cursorChanged(cursorId); }
    bool zoomView(double factor) override { return inner_.zoomView(factor); }
    AcGiWorldDraw* beginPreview() override { return inner_.beginPreview(); }
    void showPreview() override { inner_.showPreview(); }
    void clearPreview() override { inner_.clearPreview(); }
    void beginRubberBand(double x, double y, BoxKind kind) override { inner_.beginRubberBand(x, y, kind); }
    void endRubberBand() override { inner_.endRubberBand(); }
    SaveChanges askSaveChanges(std::string_view title, std::string_view fileName) override {
        return inner_.askSaveChanges(title, fileName);
    }
    void showHelp(std::string_view chmFile, std::string_view topic, std::string_view html) override {
        inner_.showHelp(chmFile, topic, html);
    }

protected:
    EditorFrontEnd& inner() const { return inner_; }

private:
    EditorFrontEnd& inner_;
};

// A front end for batch work and benchmarks: prints nothing, has no input, answers every box
// with its default button.
class SilentFrontEnd : public EditorFrontEnd {
public:
    void print(std::string_view) override {}
    Input readInput(const InputRequest&) override { return {}; }
    int messageBox(std::string_view, std::string_view, unsigned style) override;
};

// Silent, but keeps what is printed: batch work shows it only when the work fails.
class KeptOutputFrontEnd : public SilentFrontEnd {
public:
    void print(std::string_view text) override { kept_ += text; }
    const std::string& kept() const { return kept_; }

private:
    std::string kept_;
};

// The front end the host talks to. Until one is installed, output goes to stdout, input ends at
// once and message boxes are printed and answered with their default button.
EditorFrontEnd& editorFrontEnd();
// Installs a front end (not owned); nullptr restores the default one. Returns the previous one.
EditorFrontEnd* setEditorFrontEnd(EditorFrontEnd* frontEnd);

// Whether the prompt being read takes keys that are not text (Shift): true only while a drag
// runs. Elsewhere a front end ignores such keys.
bool keysWanted();
// Set by the drag for its lifetime (a scope guard restores the previous value).
class KeysWantedScope {
public:
    KeysWantedScope();
    ~KeysWantedScope();
    KeysWantedScope(const KeysWantedScope&) = delete;
    KeysWantedScope& operator=(const KeysWantedScope&) = delete;

private:
    bool previous_;
};

// The keywords the prompt being read takes, in full as its keyword list gives them ("Setting",
// "eXit": the capitals are the short form); empty where it takes none. A window offers them on
// the view's context menu.
const std::vector<std::string>& promptKeywords();
// Set by a prompt while it reads (a scope guard restores the keywords of the prompt around it).
class PromptKeywordsScope {
public:
    // A keyword list as acedInitGet takes it ("Setting eXit").
    explicit PromptKeywordsScope(std::string_view list);
    ~PromptKeywordsScope();
    PromptKeywordsScope(const PromptKeywordsScope&) = delete;
    PromptKeywordsScope& operator=(const PromptKeywordsScope&) = delete;

private:
    std::vector<std::string> previous_;
};

// The button a message box of the given style answers when nobody can click it.
int defaultMessageBoxAnswer(unsigned style);

}  // namespace mvk
