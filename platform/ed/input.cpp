#include "platform/ed/input.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace mvk {

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::string toUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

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
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> parseInt(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<Point3> parsePoint(std::string_view text, const Point3* basePoint) {
    text = trim(text);
    bool relative = false;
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
    if (count < 2)
        return std::nullopt;
    Point3 p{coords[0], coords[1], coords[2]};
    if (relative) {
        p.x += basePoint->x;
        p.y += basePoint->y;
        p.z += basePoint->z;
    }
    return p;
}

}  // namespace mvk
