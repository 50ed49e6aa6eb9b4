#include "platform/db/dxf_reader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace mvk::dxf {
namespace {
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}
constexpr char kBinarySentinel[] = "AutoCAD Binary DXF\r\n\x1a";
}  // namespace

TagReader::TagReader(std::string_view text) : text_(text) {
    // A byte order mark is not part of the first line.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF")
        pos_ = 3;
}

bool TagReader::isBinary(std::string_view text) {
    return text.substr(0, sizeof kBinarySentinel - 1) ==
           std::string_view(kBinarySentinel, sizeof kBinarySentinel - 1);
}

bool TagReader::fail(std::size_t line, const std::string& why) {
    if (error_.empty())
        error_ = "line " + std::to_string(line) + ": " + why;
    return false;
}

bool TagReader::nextLine(std::string_view& out) {
    if (pos_ >= text_.size())
        return false;
    ++line_;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos)
        end = text_.size();
    if (end - pos_ > kMaxLine)
        return fail(line_, "a line of more than " + std::to_string(kMaxLine) + " bytes");
    out = text_.substr(pos_, end - pos_);
    if (!out.empty() && out.back() == '\r')
        out.remove_suffix(1);
    pos_ = end + 1;
    return true;
}

bool TagReader::next(Tag& tag) {
    if (failed())
        return false;
    std::string_view codeLine;
    // Blank lines after the last tag end the text quietly (some writers add one).
    if (!nextLine(codeLine))
        return false;
    std::size_t codeLineNo = line_;
    long long code = 0;
    std::string_view c = trimmed(codeLine);
    if (c.empty() && pos_ >= text_.size())
        return false;
    if (!parseInteger(c, code) || code < 0 || code > 1071) {
        std::string shown;
        for (unsigned char ch : c.substr(0, 40))
            shown += std::isprint(ch) ? static_cast<char>(ch) : '?';
        return fail(codeLineNo, "\"" + shown + "\" is not a group code");
    }
    std::string_view value;
    if (!nextLine(value))
        return failed() ? false : fail(codeLineNo, "the file ends after group code " + std::to_string(code));
    tag.code = static_cast<int>(code);
    tag.value = value;
    tag.line = codeLineNo;
    return true;
}

bool parseInteger(std::string_view text, long long& value) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool parseReal(std::string_view text, double& value) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

bool parseHandle(std::string_view text, unsigned long long& value) {
    text = trimmed(text);
    if (text.empty() || text.size() > 16)
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace mvk::dxf
