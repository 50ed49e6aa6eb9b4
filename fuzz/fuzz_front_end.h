// The front end of the fuzz targets that drive the host: answers prompts with the input's lines,
// prints nothing, and checks what reaches the desktop.
#pragma once

#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "platform/ed/frontend.h"
#include "platform/win/text.h"

namespace mvk::fuzz {

class LinesFrontEnd : public EditorFrontEnd {
public:
    // At most `maxLines` lines of the text, each answering one prompt; then the input ends.
    void feed(std::string_view text, std::size_t maxLines) {
        lines_.clear();
        std::size_t start = 0;
        while (start <= text.size() && lines_.size() < maxLines) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            lines_.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
    }
    void print(std::string_view) override {}
    Input readInput(const mvk::InputRequest&) override {
        if (lines_.empty())
            return {InputStatus::End, {}};
        std::string line = std::move(lines_.front());
        lines_.pop_front();
        if (line == "<ESC>")
            return {InputStatus::Cancel, {}};
        return {InputStatus::Line, std::move(line)};
    }
    int messageBox(std::string_view, std::string_view, unsigned style) override {
        return defaultMessageBoxAnswer(style);
    }
    // Only web and mail links ever reach the desktop's opener: anything else could start a
    // program.
    bool openLink(std::string_view target) override {
        const std::string scheme = toLower(target.substr(0, target.find(':') + 1));
        if (scheme != "http:" && scheme != "https:" && scheme != "mailto:")
            std::abort();
        if (scheme != "mailto:" && target.substr(scheme.size(), 2) != "//")
            std::abort();
        for (unsigned char c : target)
            if (c < 0x20 || c == 0x7F)
                std::abort();
        return true;
    }

private:
    std::deque<std::string> lines_;
};

}  // namespace mvk::fuzz
