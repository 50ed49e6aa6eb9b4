// Default front end and the installed-front-end switch.
#include "platform/ed/frontend.h"

#include <cstdio>

#include "platform/ed/input.h"
#include "platform/ui/help.h"
#include "platform/ui/message_box.h"
#include "platform/ui/text_form.h"

namespace mvk {

// Dialogs are run as text forms whose questions go through this front end's own prompts, so any
// front end that only overrides readInput can still answer them.
void EditorFrontEnd::runDialog(CDialog& dialog) {
    runTextForm(dialog, *this);
}

void EditorFrontEnd::showHelp(std::string_view chmFile, std::string_view topic, std::string_view html) {
    mvk::ui::showHelpAsText(*this, std::string(chmFile), std::string(topic), html, false);
}

namespace {

// Used until a program installs its own: output to stdout, no input, boxes answered by default.
class StdoutFrontEnd final : public EditorFrontEnd {
public:
    void print(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    // With no reader, every prompt ends as if input had closed, once the prompt text is shown.
    Input readInput(const InputRequest& request) override {
        print(request.prompt);
        return {InputStatus::End, {}};
    }
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override {
        std::string line = "\n[" + std::string(caption) + "] " + std::string(text) + "\n";
        print(line);
        return defaultMessageBoxAnswer(style);
    }
};

// A function-local static, so it is built on first use whatever order globals are initialized in.
StdoutFrontEnd& stdoutFrontEnd() {
    static StdoutFrontEnd instance;
    return instance;
}

// Null means the stdout front end is in use. The other two hold the state that the scope guards
// below set and restore.
EditorFrontEnd* installed = nullptr;
bool g_keysWanted = false;
std::vector<std::string> g_promptKeywords;

}  // namespace

// Each question takes a copy of the keywords and the keys flag of the scopes it is created in.
InputRequest::InputRequest(std::string_view text)
    : prompt(text), keywords(promptKeywords()), keys(keysWanted()) {}

// The command line's own prompt takes no keywords or keys, even when created inside a drag's
// scopes.
InputRequest InputRequest::commandPrompt(std::string_view text) {
    InputRequest request(text);
    request.kind = Kind::CommandPrompt;
    request.keywords.clear();
    request.keys = false;
    return request;
}

EditorFrontEnd& editorFrontEnd() {
    return installed ? *installed : stdoutFrontEnd();
}

// The previous front end is returned so that a temporary one (such as a wrapper) can put it back.
EditorFrontEnd* setEditorFrontEnd(EditorFrontEnd* frontEnd) {
    EditorFrontEnd* previous = installed;
    installed = frontEnd;
    return previous;
}

bool keysWanted() {
    return g_keysWanted;
}

// The outer value is kept so that nested scopes unwind to it rather than to false.
KeysWantedScope::KeysWantedScope() : previous_(g_keysWanted) {
    g_keysWanted = true;
}

KeysWantedScope::~KeysWantedScope() {
    g_keysWanted = previous_;
}

const std::vector<std::string>& promptKeywords() {
    return g_promptKeywords;
}

// The outer prompt's list is moved aside and replaced by full names: "Setting eXit" gives
// "Setting" and "eXit".
PromptKeywordsScope::PromptKeywordsScope(std::string_view list) : previous_(std::move(g_promptKeywords)) {
    const KeywordList keywords(list);
    g_promptKeywords.clear();
    for (std::size_t i = 0; i < keywords.size(); ++i)
        g_promptKeywords.push_back(keywords.fullName(i));
}

PromptKeywordsScope::~PromptKeywordsScope() {
    g_promptKeywords = std::move(previous_);
}

int SilentFrontEnd::messageBox(std::string_view, std::string_view, unsigned style) {
    return defaultMessageBoxAnswer(style);
}

// MB_YESNO and MB_YESNOCANCEL answer IDYES, and every other type, such as MB_OKCANCEL, answers
// IDOK.
int defaultMessageBoxAnswer(unsigned style) {
    switch (style & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDYES;
        default:
            return IDOK;
    }
}

}  // namespace mvk
