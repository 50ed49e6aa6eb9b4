// HTML Help: compiled help files (.chm) and the topics in them. "FILE.chm::/TOPIC.htm" names a
// page; the front end shows it (the window in its help viewer, a terminal as plain text). Every
// page is read by the help reader program (help_reader.h), never in this process: a help file is
// outside input, and a damaged one must not take the drawing down with it.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/help_reader.h"
#include "platform/win/types.h"

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
using DWORD_PTR = std::uintptr_t;

// Shows the topic of `file` ("C:/x/MORVEK.chm::/CONTENTS/about.htm"; without "::" the file's
// default topic). A file or topic that cannot be read gets a message on the command line that
// starts "Can't show the help:", which counts as a failed command. Returns the viewer's window
// token, null when nothing was shown.
HWND HtmlHelp(HWND owner, const char* file, UINT command, DWORD_PTR data);

namespace mvk::ui {

struct HelpPage {
    std::string topic;  // "/CONTENTS/about.htm"
    std::string html;
};

// How the reader program is run: the installed one (beside the platform library) unless named,
// and stopped when it has not answered within the time limit.
struct HelpReader {
    std::string program;
    std::chrono::milliseconds timeLimit{std::chrono::seconds(help_reader::kTimeLimitSeconds)};
};

// The page `topic` of a compiled help file, or the file's default page when `topic` is empty;
// nothing, and why (a missing file or page, a damaged file, a reader that crashed, hung or
// answered nonsense), when it cannot be had.
std::optional<HelpPage> readHelpPage(const std::string& chmFile, const std::string& topic, std::string& error,
                                     const HelpReader& reader = {});

// A page of a compiled help file ("/CONTENTS/about.htm"); nothing, and why, when the file or
// the page is not there.
std::optional<std::string> readHelpTopic(const std::string& chmFile, const std::string& topic,
                                         std::string& error);
// The file's default topic ("/CONTENTS/about.htm"), read from its system data; empty when none.
std::string defaultHelpTopic(const std::string& chmFile);

// The help viewer's window token (HtmlHelp's result when it showed a page).
HWND helpViewerToken();

// The text of an HTML page for a terminal: tags dropped, paragraphs and list items on lines of
// their own, character references decoded.
std::string htmlToText(std::string_view html);

}  // namespace mvk::ui
