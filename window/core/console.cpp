/*
 * Keeps the command line's state between the window and the command that waits. ask stores a
 * request's prompt, kind, keywords and key flag, and take, echo and commandOfKey then go by them.
 * Input goes into a queue and is taken in arrival order, with back-to-back samples merged into the
 * latest. Typed lines form a history walked by the index historyAt_; remember puts it past the
 * newest line, so the next Up returns that line.
 */
#include "window/core/console.h"

namespace mvk::window {

Console::Shown Console::ask(const InputRequest& request) {
    prompt_ = std::string(request.prompt);
    kind_ = request.kind;
    keywords_ = request.keywords;
    keys_ = request.keys;
    Shown shown;
    std::size_t start = 0;
    // Leading breaks are counted and cut off: "\n\nPoint:" gives start 2, so newLines 2 and the
    // prompt "Point:"; a repeated request keeps the cut prompt but prints no breaks.
    while (start < prompt_.size() && prompt_[start] == '\n')
        ++start;
    // A drag asks again after each sample or key with the same prompt: it starts a new line only
    // the first time.
    shown.newLines = request.repeated ? 0 : static_cast<int>(start);
    shown.prompt = prompt_.substr(start);
    // echo prefixes answers with this cut prompt, not with the full one kept in prompt_.
    shown_ = shown.prompt;
    return shown;
}

void Console::post(Input input) {
    // Only a sample directly behind another sample replaces it; a sample queued after a key or
    // line is appended, so the order against other input is kept.
    if (input.status == InputStatus::Sample && !queued_.empty() &&
        queued_.back().status == InputStatus::Sample)
        queued_.back() = std::move(input);
    else
        queued_.push_back(std::move(input));
}

std::optional<Console::Input> Console::take() {
    while (!queued_.empty()) {
        Input input = std::move(queued_.front());
        queued_.pop_front();
        // Keys and samples that arrive while the current request takes no keys are discarded, not
        // kept for a later prompt; the loop moves on to the next input.
        if ((input.status == InputStatus::Key || input.status == InputStatus::Sample) && !keys_)
            continue;
        return input;
    }
    return std::nullopt;
}

std::optional<std::string> Console::echo(const Input& input) const {
    if (input.status == InputStatus::Line)
        return shown_ + input.text;
    if (input.status == InputStatus::Cancel)
        return shown_;
    return std::nullopt;
}

void Console::remember(const std::string& line) {
    if (!line.empty() && (lines_.empty() || lines_.back() != line))
        lines_.push_back(line);
    historyAt_ = lines_.size();
}

std::optional<std::string> Console::previousLine() {
    if (historyAt_ == 0)
        return std::nullopt;
    // At index 0 the oldest line has been reached and further Up gives nothing.
    return lines_[--historyAt_];
}

std::string Console::nextLine() {
    // With three lines at index 1 this returns lines_[2]; at index 2 it resets to 3, past the end,
    // and gives an empty box.
    if (historyAt_ + 1 < lines_.size())
        return lines_[++historyAt_];
    historyAt_ = lines_.size();
    return {};
}

const char* Console::commandOfKey(Key key, bool ctrl, bool inputEmpty) const {
    if (!waiting_ || kind_ != InputRequest::Kind::CommandPrompt || !inputEmpty)
        return nullptr;
    if (ctrl && key == Key::Z)
        return "U";
    if (ctrl && key == Key::Y)
        return "REDO";
    if (!ctrl && key == Key::Delete)
        return "ERASE";
    return nullptr;
}

}  // namespace mvk::window
