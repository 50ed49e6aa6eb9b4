// A front end for tests: answers prompts from a list, records everything printed and every
// message box, and installs itself for its lifetime.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/ed/frontend.h"
#include "platform/ui/dialog.h"

namespace mvk::test {

class ScriptedFrontEnd : public EditorFrontEnd {
public:
    // "<CANCEL>" in the list answers with a cancel (Esc), "<SHIFT>" presses Shift; after the list,
    // input has ended.
    explicit ScriptedFrontEnd(std::vector<std::string> answers = {})
        : answers_(answers.begin(), answers.end()) {
        previous_ = setEditorFrontEnd(this);
    }
    ~ScriptedFrontEnd() override { setEditorFrontEnd(previous_); }
    ScriptedFrontEnd(const ScriptedFrontEnd&) = delete;
    ScriptedFrontEnd& operator=(const ScriptedFrontEnd&) = delete;

    void print(std::string_view text) override { output_ += text; }
    Input readInput(const InputRequest& request) override {
        output_ += request.prompt;
        prompts_.emplace_back(request.prompt);
        if (answers_.empty())
            return {InputStatus::End, {}};
        std::string a = answers_.front();
        answers_.pop_front();
        if (a == "<CANCEL>")
            return {InputStatus::Cancel, {}};
        if (a == "<SHIFT>")
            return {InputStatus::Key, "SHIFT"};
        return {InputStatus::Line, a};
    }
    // Dialogs end with the buttons of the list given to answerDialogsWith, in turn, clicked
    // through the dialog's own handlers; after the list they are cancelled, or with
    // useTextForms() read as text forms from the answers.
    void runDialog(CDialog& dialog) override {
        dialogs_.emplace_back(dialog.dialogTemplate().caption);
        if (!dialogAnswers_.empty()) {
            const int button = dialogAnswers_.front();
            dialogAnswers_.pop_front();
            dialog.userClick(button);
            return;
        }
        if (textForms_)
            EditorFrontEnd::runDialog(dialog);
    }
    void answerDialogsWith(std::vector<int> buttons) {
        dialogAnswers_.assign(buttons.begin(), buttons.end());
    }
    void useTextForms() { textForms_ = true; }
    bool openLink(std::string_view target) override {
        links_.emplace_back(target);
        return linksOpen_;
    }
    void beep() override { ++beeps_; }
    void failLinks() { linksOpen_ = false; }
    const std::vector<std::string>& links() const { return links_; }
    int beeps() const { return beeps_; }
    const std::vector<std::string>& dialogs() const { return dialogs_; }
    void showTip(std::string_view text) override { tips_.emplace_back(text); }
    struct HelpPage {
        std::string file, topic, html;
    };
    void showHelp(std::string_view file, std::string_view topic, std::string_view html) override {
        helpPages_.push_back({std::string(file), std::string(topic), std::string(html)});
    }
    const std::vector<HelpPage>& helpPages() const { return helpPages_; }
    const std::vector<std::string>& tips() const { return tips_; }
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override {
        boxes_.push_back({std::string(text), std::string(caption), style});
        return boxAnswer_ ? boxAnswer_ : defaultMessageBoxAnswer(style);
    }

    struct Box {
        std::string text, caption;
        unsigned style;
    };
    void answerBoxesWith(int button) { boxAnswer_ = button; }
    void addAnswers(const std::vector<std::string>& more) {
        answers_.insert(answers_.end(), more.begin(), more.end());
    }
    const std::string& output() const { return output_; }
    void clearOutput() { output_.clear(); }
    const std::vector<Box>& boxes() const { return boxes_; }
    const std::vector<std::string>& prompts() const { return prompts_; }

private:
    std::deque<std::string> answers_;
    std::string output_;
    std::vector<std::string> prompts_;
    std::vector<Box> boxes_;
    int boxAnswer_ = 0;
    std::deque<int> dialogAnswers_;
    bool textForms_ = false;
    bool linksOpen_ = true;
    int beeps_ = 0;
    std::vector<std::string> links_;
    std::vector<std::string> dialogs_, tips_;
    std::vector<HelpPage> helpPages_;
    EditorFrontEnd* previous_ = nullptr;
};

}  // namespace mvk::test
