/*
 * Turns typed command-line answers into values and makes text safe to echo. KeywordList splits a
 * keyword list at blanks and derives each keyword's short form, and match compares an upper-cased,
 * trimmed answer against both forms. parseReal is the one number reader: parseAngleDegrees adds a
 * range check on top of it, and parsePoint reads each comma-separated part with it. visibleText
 * and visibleLine share one escaper and differ only in whether line breaks and tabs stay.
 */
#include "platform/ed/input.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/win/text.h"

namespace mvk {

// Runs of blanks are skipped and each word becomes a keyword whose short form is its capitals and
// digits: "Setting eXit" gives "S" and "X". A word with neither, such as "exit", takes its whole
// upper-cased text "EXIT" as its short form.
KeywordList::KeywordList(std::string_view list) {
    std::size_t pos = 0;
    while (pos < list.size()) {
        while (pos < list.size() && list[pos] == ' ')
            ++pos;
        std::size_t end = list.find(' ', pos);
        if (end == std::string_view::npos)
            end = list.size();
        if (end > pos) {
            Keyword kw;
            kw.full = std::string(list.substr(pos, end - pos));
            for (char c : kw.full) {
                if (std::isupper(static_cast<unsigned char>(c)) ||
                    std::isdigit(static_cast<unsigned char>(c)))
                    kw.shortForm.push_back(c);
            }
            if (kw.shortForm.empty())
                kw.shortForm = toUpper(kw.full);
            keywords_.push_back(std::move(kw));
        }
        pos = end;
    }
}

// A blank answer names nothing. The first keyword that matches wins, so "x" and "EXIT" both give
// the index of "eXit".
std::optional<std::size_t> KeywordList::match(std::string_view answer) const {
    const std::string upper = toUpper(trim(answer));
    if (upper.empty())
        return std::nullopt;
    for (std::size_t i = 0; i < keywords_.size(); ++i) {
        if (upper == keywords_[i].shortForm || upper == toUpper(keywords_[i].full))
            return i;
    }
    return std::nullopt;
}

std::optional<double> parseReal(std::string_view text) {
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    // std::from_chars takes a leading minus but not a plus, so the plus is dropped here.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses trailing text ("12abc"), values out of range, and the "inf" and "nan" that
    // from_chars would accept.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseAngleDegrees(std::string_view text) {
    auto value = parseReal(text);
    // 1e6 passes and 1000001 is refused.
    if (!value || std::fabs(*value) > kMaxAngleDegrees)
        return std::nullopt;
    return value;
}

namespace {

// C0 controls are shown as a caret plus the character 0x40 above them (0x01 as ^A, ESC as ^[), and
// DEL as ^?. 0xC2 followed by 0x80..0x9F is a UTF-8 C1 control and is written as \x plus the
// second byte's hex (C2 85 as \x85). Every other byte from 0x20 up passes unchanged, so other
// multi-byte UTF-8 characters survive.
std::string visible(std::string_view text, bool lineBreaks) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((lineBreaks && (c == '\n' || c == '\t')) || (c >= 0x20 && c != 0x7F && c != 0xC2)) {
            out.push_back(static_cast<char>(c));
        } else if (c == 0xC2) {
            // U+0080..U+009F are the C1 controls; other characters after 0xC2 are text.
            const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            if (next >= 0x80 && next <= 0x9F) {
                static const char kHex[] = "0123456789ABCDEF";
                out += "\\x";
                out.push_back(kHex[next >> 4]);
                out.push_back(kHex[next & 0xF]);
                // The continuation byte was written as hex, so it is skipped.
                ++i;
            } else {
                out.push_back(static_cast<char>(c));
            }
        } else {
            out.push_back('^');
            out.push_back(static_cast<char>(c == 0x7F ? '?' : c + '@'));
        }
    }
    return out;
}

}  // namespace

std::string visibleText(std::string_view text) {
    return visible(text, true);
}

std::string visibleLine(std::string_view text) {
    return visible(text, false);
}

std::optional<int> parseInt(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Anything from_chars stops short of ("1.5") or that does not fit an int gives nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Point3> parsePoint(std::string_view text, const Point3* basePoint) {
    text = trim(text);
    bool relative = false;
    // "@" is only meaningful with a base point, so without one the answer is not a point.
    if (!text.empty() && text.front() == '@') {
        if (!basePoint)
            return std::nullopt;
        relative = true;
        text.remove_prefix(1);
    }
    double coords[3] = {0, 0, 0};
    int count = 0;
    std::size_t pos = 0;
    while (true) {
        std::size_t comma = text.find(',', pos);
        std::string_view part =
            text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        // A fourth part ("1,2,3,4") is not a point. An empty part ("1,,2") fails in parseReal.
        if (count == 3)
            return std::nullopt;
        auto value = parseReal(part);
        if (!value)
            return std::nullopt;
        coords[count++] = *value;
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    // A single number is not a point. With two numbers, z stays 0.
    if (count < 2)
        return std::nullopt;
    Point3 p{coords[0], coords[1], coords[2]};
    // The offset is added on all three axes: base (1,2,0) and "@3,4" give (4,6,0).
    if (relative) {
        p.x += basePoint->x;
        p.y += basePoint->y;
        p.z += basePoint->z;
    }
    return p;
}

}  // namespace mvk
