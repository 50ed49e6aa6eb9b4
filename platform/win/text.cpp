/*
 * Small text helpers: trimming, ASCII-only letter case and comparison that ignores it, and UTF-8
 * decoding, encoding, counting and cutting. The trim functions return views into the caller's
 * text, so that text must outlive them. The case functions map byte by byte and never change a
 * length, which the comparisons rely on.
 */
#include "platform/win/text.h"

namespace mvk {

std::string_view trimStart(std::string_view text, std::string_view blanks) {
    const std::size_t first = text.find_first_not_of(blanks);
    // A text of blanks only, or an empty one, gives an empty view.
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view trimEnd(std::string_view text, std::string_view blanks) {
    const std::size_t last = text.find_last_not_of(blanks);
    // last + 1 keeps the last non-blank character: trimEnd("ab  ") finds 1 and returns "ab".
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view trim(std::string_view text, std::string_view blanks) {
    return trimEnd(trimStart(text, blanks), blanks);
}

char toUpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char toLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toUpperAscii(c);
    return out;
}

std::string toLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = toLowerAscii(c);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Case mapping keeps lengths, so texts of different sizes can never match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (toLowerAscii(a[i]) != toLowerAscii(b[i]))
            return false;
    }
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

int utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // The masks test the high bits: 0xE2 & 0xF0 is 0xE0, so 0xE2 starts a 3-byte sequence.
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& pos) {
    if (pos >= text.size())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[pos]);
    const int length = utf8SequenceLength(lead);
    // Too few bytes left for the announced length fails without touching pos.
    if (length == 0 || text.size() - pos < static_cast<std::size_t>(length))
        return std::nullopt;
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // kLeadBits keeps the payload bits of the lead byte for each length.
    char32_t code = lead & kLeadBits[length];
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        code = (code << 6) | (next & 0x3Fu);
    }
    // The shortest form only: an overlong one would let a '/' or a NUL through in disguise.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // kLeast is the smallest code point each length may carry: C0 AF would give 0x2F, which is
    // below 0x80, and is refused.
    if (code < kLeast[length] || code > kMaxCodePoint || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    pos += static_cast<std::size_t>(length);
    return code;
}

bool appendUtf8(std::string& out, char32_t code) {
    if (code > kMaxCodePoint || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    // The length follows the range: 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return true;
}

std::size_t utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (char c : text)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

std::size_t utf8Fit(std::string_view text, std::size_t maxBytes) {
    // maxBytes is clamped to the text's size.
    std::size_t n = maxBytes < text.size() ? maxBytes : text.size();
    // Steps back while the cut would fall on a continuation byte: for C3 A9 and maxBytes 1,
    // text[1] is 0xA9, so n becomes 0. At n == size the whole text fits, and nothing is checked.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

}  // namespace mvk
