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
#include <vector>

#include "platform/ui/help_reader.h"
#include "platform/win/types.h"

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
using DWORD_PTR = std::uintptr_t;

// Shows the topic of `file` ("C:/x/MORVEK.chm::/CONTENTS/about.htm"; without "::" the file's
// default topic), in the user's language where the file has the page in it (helpLanguage,
// localizedHelpTopic). A file or topic that cannot be read gets a message on the command line
// that starts "Can't show the help:", which counts as a failed command. Returns the viewer's
// window token, null when nothing was shown.
HWND HtmlHelp(HWND owner, const char* file, UINT command, DWORD_PTR data);

namespace mvk {
class EditorFrontEnd;
}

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

// The language the user reads help in: "ko" when the locale of messages is Korean (the first of
// LC_ALL, LC_MESSAGES and LANG that is set starts with "ko"), else "" (English).
std::string helpLanguage();
// Where a help file keeps a page in another language: its pages in English are where the
// program's topics name them ("/CONTENTS/about.htm"), each further language has a tree of the
// same pages beside them ("/ko/CONTENTS/about.htm"). A topic already in a language's tree, or
// the empty language, gives the topic itself (with its leading "/").
std::string localizedHelpTopic(std::string_view topic, std::string_view language);
// The contents page of the help whose first page is `homeTopic`: "contents.htm" in the folder of
// that page ("/ko/CONTENTS/about.htm" gives "/ko/CONTENTS/contents.htm").
std::string helpContentsTopic(std::string_view homeTopic);

// The page a link of the page `fromTopic` leads to ("placing.htm" from "/CONTENTS/about.htm" is
// "/CONTENTS/placing.htm"; "../x.htm" and "/x.htm" as in any web page, an anchor "#..." left
// out); nothing for a link out of the help file (one with a scheme: "http:", "mailto:") or one
// that climbs above the file's root.
std::optional<std::string> resolveHelpLink(std::string_view fromTopic, std::string_view href);

struct HelpLink {
    std::string text;                   // what the page shows of it
    std::string href;                   // as the page writes it
    std::optional<std::string> target;  // the page of the help file it leads to (resolveHelpLink)
};
// A page's text for a terminal with its links numbered: each link that leads to a page of the
// help file is followed by its number ("placing a coupling [1]"); `links` gets them in that
// order, numbered from 1. Links that lead out of the file are text only.
struct NumberedHelpText {
    std::string text;
    std::vector<HelpLink> links;
};
NumberedHelpText htmlToNumberedText(std::string_view html, std::string_view topic);
// Every link of a page (<a href="...">), in the order of the page, with where it leads.
std::vector<HelpLink> helpLinks(std::string_view html, std::string_view topic);

// A page of help at a text front end: the page as text. When `follow`, its links are numbered,
// listed after it, and the user is asked for the number of one to follow: the linked page is
// printed in the same way, until Enter (or Esc, or the end of input) leaves the help. A page
// that cannot be read is said so, and the links of the page before are offered again.
void showHelpAsText(EditorFrontEnd& frontEnd, const std::string& chmFile, const std::string& topic,
                    std::string_view html, bool follow);

}  // namespace mvk::ui
