// The wrappers the host puts between a command and the front end that shows it (the rest of a
// command line, a script run in the window) change only what they are for: every other call
// reaches the front end behind them. A call a wrapper forgot used to vanish (the window's cursor,
// its help viewer behind a script).
#include <gtest/gtest.h>

#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "app/front_ends.h"
#include "app/shell.h"
#include "platform/ed/frontend.h"
#include "platform/ui/dialog.h"

namespace {

using mvk::EditorFrontEnd;

// Names each call it gets.
class RecordingFrontEnd : public EditorFrontEnd {
public:
    // Each override appends its own name, and the test expects exactly one name, so a wrapper that
    // drops a call or passes it on twice fails.
    std::vector<std::string> calls;
    void print(std::string_view) override { calls.emplace_back("print"); }
    void printError(std::string_view) override { calls.emplace_back("printError"); }
    void answerRefused(std::string_view) override { calls.emplace_back("answerRefused"); }
    Input readInput(const mvk::InputRequest& request) override {
        // The recorded name depends on the request's kind, so a wrapper must pass on the whole
        // request and not only its prompt text.
        calls.emplace_back(request.isCommandPrompt() ? "readInput command" : "readInput question");
        return {InputStatus::Line, "answer"};
    }
    int messageBox(std::string_view, std::string_view, unsigned) override {
        calls.emplace_back("messageBox");
        // The answers 7, 2.5, false, true and Discard are distinct, so everyCall can check that a
        // wrapper returns the inner front end's answer and not one of its own.
        return 7;
    }
    void runDialog(CDialog&) override { calls.emplace_back("runDialog"); }
    bool openLink(std::string_view) override {
        calls.emplace_back("openLink");
        return false;
    }
    void beep() override { calls.emplace_back("beep"); }
    void showTip(std::string_view) override { calls.emplace_back("showTip"); }
    void hideTip() override { calls.emplace_back("hideTip"); }
    double pickAperture() const override {
        // pickAperture is const, so recording needs the const_cast. The test only ever uses
        // non-const RecordingFrontEnd objects.
        const_cast<RecordingFrontEnd*>(this)->calls.emplace_back("pickAperture");
        return 2.5;
    }
    void cursorChanged(int) override { calls.emplace_back("cursorChanged"); }
    bool zoomView(double) override {
        calls.emplace_back("zoomView");
        return true;
    }
    AcGiWorldDraw* beginPreview() override {
        calls.emplace_back("beginPreview");
        return nullptr;
    }
    void showPreview() override { calls.emplace_back("showPreview"); }
    void clearPreview() override { calls.emplace_back("clearPreview"); }
    void beginRubberBand(double, double, BoxKind) override { calls.emplace_back("beginRubberBand"); }
    void endRubberBand() override { calls.emplace_back("endRubberBand"); }
    SaveChanges askSaveChanges(std::string_view, std::string_view) override {
        calls.emplace_back("askSaveChanges");
        return {SaveChoice::Discard, {}};
    }
    void showHelp(std::string_view, std::string_view, std::string_view) override {
        calls.emplace_back("showHelp");
    }
};

// name is the single entry calls must hold after make has run against a wrapper.
struct Call {
    const char* name;
    std::function<void(EditorFrontEnd&)> make;
};

// Every call of EditorFrontEnd, with what the recording front end answers where it answers.
std::vector<Call> everyCall() {
    // It is static, so the captureless runDialog lambda can use it and it outlives this function's
    // return.
    static const DialogTemplate dialogTemplate{};
    return {
        {"print", [](EditorFrontEnd& f) { f.print("x"); }},
        {"printError", [](EditorFrontEnd& f) { f.printError("x"); }},
        {"answerRefused", [](EditorFrontEnd& f) { f.answerRefused("x"); }},
        {"readInput question", [](EditorFrontEnd& f) { EXPECT_EQ(f.readInput("\nPoint: ").text, "answer"); }},
        {"readInput command",
         [](EditorFrontEnd& f) {
             // A request built by commandPrompt must arrive as "readInput command". The plain
             // string above, even worded as a prompt, must arrive as "readInput question".
             EXPECT_EQ(f.readInput(mvk::InputRequest::commandPrompt("\nCommand: ")).text, "answer");
         }},
        {"messageBox", [](EditorFrontEnd& f) { EXPECT_EQ(f.messageBox("x", "y", 0), 7); }},
        {"runDialog",
         [](EditorFrontEnd& f) {
             CDialog dialog(dialogTemplate, static_cast<HWND>(nullptr));
             f.runDialog(dialog);
         }},
        {"openLink", [](EditorFrontEnd& f) { EXPECT_FALSE(f.openLink("https://example.org")); }},
        {"beep", [](EditorFrontEnd& f) { f.beep(); }},
        {"showTip", [](EditorFrontEnd& f) { f.showTip("x"); }},
        {"hideTip", [](EditorFrontEnd& f) { f.hideTip(); }},
        {"pickAperture", [](EditorFrontEnd& f) { EXPECT_EQ(f.pickAperture(), 2.5); }},
        {"cursorChanged", [](EditorFrontEnd& f) { f.cursorChanged(32515); }},
        {"zoomView", [](EditorFrontEnd& f) { EXPECT_TRUE(f.zoomView(2)); }},
        {"beginPreview", [](EditorFrontEnd& f) { f.beginPreview(); }},
        {"showPreview", [](EditorFrontEnd& f) { f.showPreview(); }},
        {"clearPreview", [](EditorFrontEnd& f) { f.clearPreview(); }},
        {"beginRubberBand",
         [](EditorFrontEnd& f) { f.beginRubberBand(1, 2, EditorFrontEnd::BoxKind::Crossing); }},
        {"endRubberBand", [](EditorFrontEnd& f) { f.endRubberBand(); }},
        {"askSaveChanges",
         [](EditorFrontEnd& f) {
             EXPECT_EQ(f.askSaveChanges("Drawing1", "").choice, EditorFrontEnd::SaveChoice::Discard);
         }},
        {"showHelp", [](EditorFrontEnd& f) { f.showHelp("MORVEK.chm", "/CONTENTS/about.htm", "<p>x</p>"); }},
    };
}

// Checks every wrapper against every EditorFrontEnd call.
TEST(FrontEndWrappers, EveryCallReachesTheFrontEndBehindEveryWrapper) {
    // A script of no lines: it ends at its first prompt, and the window's user answers from there.
    char path[] = "/tmp/morvek-empty-script-XXXXXX";
    // mkstemp fills in the XXXXXX and creates the file empty. The descriptor is closed at once
    // because ScriptFrontEnd opens the script by its path.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);

    // wrap builds one wrapper around inner and hands it to use. The wrapper lives only while use
    // runs.
    struct Wrapper {
        const char* name;
        std::function<void(RecordingFrontEnd&, const std::function<void(EditorFrontEnd&)>&)> wrap;
    };
    const Wrapper wrappers[] = {
        {"forwarding",
         [](RecordingFrontEnd& inner, const std::function<void(EditorFrontEnd&)>& use) {
             mvk::ForwardingFrontEnd wrapper(inner);
             use(wrapper);
         }},
        {"the rest of a command line",
         [](RecordingFrontEnd& inner, const std::function<void(EditorFrontEnd&)>& use) {
             mvk::PendingInputFrontEnd wrapper(inner);
             use(wrapper);
         }},
        {"a script run in the window, after the script",
         [&](RecordingFrontEnd& inner, const std::function<void(EditorFrontEnd&)>& use) {
             // ScriptFrontEnd reports a failure to open the script through error, not by throwing.
             std::string error;
             mvk::ScriptFrontEnd script(path, error);
             ASSERT_EQ(error, "");
             mvk::ScriptThenFrontEnd wrapper(script, inner);
             wrapper.readInput("\nPoint: ");  // ends the empty script
             ASSERT_TRUE(wrapper.scriptEnded());
             // Clearing drops whatever the read that ended the script left in inner, so only the
             // call under test is compared.
             inner.calls.clear();
             use(wrapper);
         }},
    };
    // Each wrapper and call pair gets a fresh RecordingFrontEnd, so calls holds that pair's calls
    // alone.
    for (const Wrapper& w : wrappers)
        for (const Call& c : everyCall()) {
            RecordingFrontEnd inner;
            // The call is made on the wrapper, never on inner directly.
            w.wrap(inner, [&](EditorFrontEnd& wrapper) { c.make(wrapper); });
            EXPECT_EQ(inner.calls, std::vector<std::string>{c.name}) << w.name << ": " << c.name;
        }
    ::unlink(path);
}

// The command line's own prompt is told from a command's question by what it is, not by its
// words: a command that asks "Command: " is still a command asking.
TEST(FrontEndWrappers, ARequestSaysWhetherACommandRunsAndWhatThePromptTakes) {
    // Text alone does not make a command prompt: a plain request worded "Command: " is still a
    // question.
    const mvk::InputRequest question("\nCommand: ");
    EXPECT_FALSE(question.isCommandPrompt());
    EXPECT_FALSE(question.keys);
    EXPECT_TRUE(question.keywords.empty());
    {
        // While these two scope objects live, each request built takes their keys and keywords.
        const mvk::PromptKeywordsScope offered("Setting eXit");
        const mvk::KeysWantedScope keys;
        const mvk::InputRequest drag("\nInsertion point: ");
        EXPECT_TRUE(drag.keys);
        // The offered string is split at spaces into keywords, with their case kept.
        EXPECT_EQ(drag.keywords, (std::vector<std::string>{"Setting", "eXit"}));
        // commandPrompt ignores both scopes, unlike the drag request above.
        const mvk::InputRequest command = mvk::InputRequest::commandPrompt("\nCommand: ");
        EXPECT_TRUE(command.isCommandPrompt());
        EXPECT_FALSE(command.keys) << "the command line takes no keys, whatever runs around it";
        EXPECT_TRUE(command.keywords.empty());
    }
}

}  // namespace
