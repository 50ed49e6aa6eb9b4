// The command line of the drawing window, without its widgets: the prompt a command waits at,
// the input queued for it (typed, picked, chosen from a menu), the lines typed before and the
// keys that stand for whole commands. The Qt window shows what this decides and waits in its
// event loop while nothing is queued; everything else is here, where it is tested without a
// display.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ed/frontend.h"

namespace mvk::window {

class Console {
public:
    using Input = EditorFrontEnd::Input;
    using InputStatus = EditorFrontEnd::InputStatus;

    // What the window shows for a new request: line breaks to print first (the prompt's leading
    // "\n"s; none when a drag asks again), and the prompt beside the input box.
    struct Shown {
        int newLines = 0;
        std::string prompt;
    };
    Shown ask(const InputRequest& request);

    // Input as it arrives. Cursor samples do not pile up: only the latest position counts.
    void post(Input input);
    // Input is queued (typed ahead of the prompt that comes next, or not yet taken).
    bool hasInput() const { return !queued_.empty(); }
    // The next queued input that answers the current prompt; keys and samples are dropped
    // unless a drag asks. Nothing when the queue is empty.
    std::optional<Input> take();
    // What the history shows once the input answered the prompt: the prompt and the line for a
    // line, the prompt alone for a cancel, nothing otherwise.
    std::optional<std::string> echo(const Input& input) const;

    // The window waits in its event loop for this prompt.
    void setWaiting(bool waiting) { waiting_ = waiting; }
    bool waiting() const { return waiting_; }
    bool waitingForKeys() const { return waiting_ && keys_; }
    // A command (not the command line) waits for an answer: Esc or a menu's "^C" cancels it.
    bool commandWaits() const { return waiting_ && kind_ != InputRequest::Kind::CommandPrompt; }

    const std::string& prompt() const { return prompt_; }
    const std::vector<std::string>& keywords() const { return keywords_; }
    bool takesKeys() const { return keys_; }

    // A line typed and entered is kept in the history (once, when it repeats the last one); the
    // window posts it as the answer.
    void remember(const std::string& line);
    // Up and Down through the lines typed: the text to put in the input box (empty after the
    // last line), nothing at the oldest.
    std::optional<std::string> previousLine();
    std::string nextLine();

    // The keys that run a whole command at an empty command prompt, as the typed command does:
    // Ctrl+Z takes back (U), Ctrl+Y does again (REDO), Delete erases. While text is typed they
    // edit it instead, and a command that waits gets them as keys of its own.
    enum class Key { Z, Y, Delete, Other };
    const char* commandOfKey(Key key, bool ctrl, bool inputEmpty) const;

private:
    std::deque<Input> queued_;
    std::vector<std::string> lines_;
    std::size_t historyAt_ = 0;
    std::string prompt_, shown_;
    InputRequest::Kind kind_ = InputRequest::Kind::CommandPrompt;
    std::vector<std::string> keywords_;
    bool keys_ = false;
    bool waiting_ = false;
};

}  // namespace mvk::window
