// HTML Help: compiled help files (.chm) and the topics in them. "FILE.chm::/TOPIC.htm" names a
// page; the front end shows it (the window in its help viewer, a terminal as plain text). The
// file is read with chmlib, loaded when help is first asked for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/types.h"

constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
using DWORD_PTR = std::uintptr_t;

// Shows the topic of `file` ("C:/x/MORVEK.chm::/CONTENTS/about.htm"; without "::" the file's
// default topic). A file or topic that cannot be read gets the viewer's own message box. Returns
// the viewer's window token, null when nothing was shown.
HWND HtmlHelp(HWND owner, const char* file, UINT command, DWORD_PTR data);

namespace mvk::ui {

// Topics larger than this are refused.
constexpr std::size_t kMaxHelpTopicBytes = 4 << 20;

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
