/*
 * Turns arbitrary text into HTML content, JSON string literals and JSON numbers, and
 * percent-decodes request parts. Both escapers walk the text one code point at a time through
 * eachCharacter, so broken UTF-8 has already become U+FFFD before any escaping is chosen.
 * percentDecode works the other way round: it refuses any input whose decoded bytes are not clean
 * UTF-8.
 */
#include "web/escape.h"

#include <cmath>

#include "platform/win/number_chars.h"
#include "platform/win/text.h"

namespace mvk::web {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Calls put(codePoint) for each character of text; invalid sequences give U+FFFD and resume at
// the next byte.
template <class Put>
void eachCharacter(std::string_view text, Put put) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t at = pos;
        // When decoding succeeds, pos takes the position decodeUtf8 leaves in at. When it fails,
        // only one byte is skipped, so a bad byte costs one replacement and decoding resumes right
        // after it.
        if (const std::optional<char32_t> c = decodeUtf8(text, at)) {
            put(*c);
            pos = at;
        } else {
            put(kReplacement);
            ++pos;
        }
    }
}

void appendHex4(std::string& out, unsigned value) {
    static const char kDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string htmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    eachCharacter(text, [&](char32_t c) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                // Tab and line end pass through unchanged; every other C0 control, and DEL,
                // becomes U+FFFD instead of being written raw.
                if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
                    c = kReplacement;
                appendUtf8(out, c);
        }
    });
    return out;
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    eachCharacter(text, [&](char32_t c) {
        if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == '&' || c == '\'' || c == 0x2028 ||
                   c == 0x2029) {
            appendHex4(out, static_cast<unsigned>(c));
        } else {
            appendUtf8(out, c);
        }
    });
    out += '"';
    return out;
}

std::string jsonNumber(double value) {
    // JSON has no form for NaN or infinity, so those become null.
    return std::isfinite(value) ? shortestText(value) : std::string("null");
}

std::optional<std::string> percentDecode(std::string_view text, bool query) {
    std::string raw;
    raw.reserve(text.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Two characters must follow the percent sign. "%4" at the end of the text, or "%G1"
            // anywhere, makes the whole decode fail.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hex(text[i + 1]), low = hex(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            raw += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && query) {
            raw += ' ';
        } else {
            raw += c;
        }
    }
    // The check runs only after decoding, so an escaped control such as %00, or an escaped stray
    // byte such as %FF, is refused as well.
    std::size_t pos = 0;
    while (pos < raw.size()) {
        const std::optional<char32_t> c = decodeUtf8(raw, pos);
        if (!c || *c < 0x20 || *c == 0x7F)
            return std::nullopt;
    }
    return raw;
}

}  // namespace mvk::web
