// The small jobs on text that every layer does: blanks cut from the ends, ASCII letter case, and
// UTF-8 taken apart into characters and put back together. Texts inside the program are UTF-8;
// conversion to and from the Windows code pages is in codepage.h.
//
// Letter case is ASCII only and never follows the locale: commands, keywords, file extensions,
// section names and registry keys are ASCII, and the process runs under the user's locale (the
// window's library sets it), where a Turkish "I" or a byte of a legacy code page would otherwise
// change which name a text matches.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mvk {

// The C locale's white space: blank, tab, line feed, vertical tab, form feed, carriage return.
inline constexpr std::string_view kBlanks = " \t\n\v\f\r";

// The text without the characters of `blanks` at its start, its end, or both.
std::string_view trimStart(std::string_view text, std::string_view blanks = kBlanks);
std::string_view trimEnd(std::string_view text, std::string_view blanks = kBlanks);
std::string_view trim(std::string_view text, std::string_view blanks = kBlanks);

// ASCII letters in upper or lower case; every other byte (UTF-8 included) as it is.
char toUpperAscii(char c);
char toLowerAscii(char c);
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);
// Equal, or starting or ending with the other, when ASCII letter case is ignored.
bool equalsNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);
bool endsWithNoCase(std::string_view text, std::string_view suffix);

// The largest code point; and the replacement character put where a text cannot be read.
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// How many bytes the UTF-8 sequence that starts with `lead` has (1 to 4); 0 for a byte that
// starts none (a continuation byte, or 0xF8 and above).
int utf8SequenceLength(unsigned char lead);
// The character whose UTF-8 sequence starts at text[pos]; pos moves past it. Nothing, and pos
// unmoved, when no well-formed sequence starts there: a stray continuation byte, a sequence cut
// short or broken by a byte that does not continue it, an overlong form, a UTF-16 surrogate half
// or a code point beyond U+10FFFF.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos);
// The code point appended in UTF-8; false, and nothing appended, for a surrogate half or a code
// point beyond U+10FFFF.
bool appendUtf8(std::string& out, char32_t codePoint);
// How many characters the text holds, counted as the bytes that are no continuation bytes.
std::size_t utf8Length(std::string_view text);
// How many bytes of the text, at most `maxBytes`, end on a character boundary: a text cut there
// never ends in half a character.
std::size_t utf8Fit(std::string_view text, std::size_t maxBytes);

}  // namespace mvk
