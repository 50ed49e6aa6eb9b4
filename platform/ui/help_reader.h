// The help reader program, `morvek-help-reader FILE.chm TOPIC`, and what it answers. HtmlHelp
// runs it for every page it shows: the decompressor of compiled help files can crash or loop on
// a damaged file, and in a process of its own that costs a message, never the drawing.
//
// The answer is on its standard output:
//   "page TOPIC\n" followed by the page's bytes (exit status 0), TOPIC being the page read (the
//   file's default page when TOPIC was given empty), or
//   "refused WHY\n" (exit status 1), WHY the end of a sentence naming the file or the page.
// Both lines are printable text of at most kMaxAnswerLine bytes.
#pragma once

#include <cstddef>
#include <string_view>

namespace mvk::ui {

// Pages larger than this are refused.
constexpr std::size_t kMaxHelpTopicBytes = 4 << 20;

}  // namespace mvk::ui

namespace mvk::ui::help_reader {

constexpr const char* kProgram = "morvek-help-reader";
constexpr std::string_view kPage = "page ";
constexpr std::string_view kRefused = "refused ";
constexpr int kExitPage = 0;
constexpr int kExitRefused = 1;
constexpr std::size_t kMaxAnswerLine = 1024;
// How a refusal starts when the file is sound but has no such page: a page asked for in the
// user's language is then asked for as the program named it.
constexpr std::string_view kNoPage = "there is no page ";

// How long the reader may take, in seconds of processor time; the host gives it as long in
// seconds of wall time before it stops it.
constexpr int kTimeLimitSeconds = 5;

}  // namespace mvk::ui::help_reader
