// Text put into the formats the server answers in. Every text that reaches a page or a JSON
// answer goes through one of these, whatever its source: a catalogue of the maker's own can hold
// anything, and a request echoed back (a wrong spec code) is the visitor's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mvk::web {

// Text for HTML element content and quoted attribute values: & < > " ' as references; a byte
// that is not part of valid UTF-8 and control characters other than tab and line end as U+FFFD.
std::string htmlText(std::string_view text);
// A JSON string literal, quotes included: \" \\ and control characters escaped, < > & ' and the
// line separators U+2028 and U+2029 as \u escapes (so that the literal can stand inside a
// <script> element), invalid UTF-8 as U+FFFD.
std::string jsonString(std::string_view text);
// A number for JSON (shortest form that reads back; null when not finite).
std::string jsonNumber(double value);

// Percent-decoding of a path segment or a query value ('+' is a blank in a query only). Nothing
// for a broken escape, a result that is not valid UTF-8 or that holds a control character
// (NUL included).
std::optional<std::string> percentDecode(std::string_view text, bool query);

}  // namespace mvk::web
