#include "platform/db/dxf_reader.h"

#include "platform/db/dxf_writer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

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

bool TagReader::nextLine(std::string_view& out, bool& plain) {
    if (pos_ >= text_.size())
        return false;
    ++line_;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos)
        end = text_.size();
    if (end - pos_ > kMaxLine)
        return fail(line_, "a line of more than " + std::to_string(kMaxLine) + " bytes");
    out = text_.substr(pos_, end - pos_);
    plain = end < text_.size();
    // Line ends of any platform: a carriage return belongs to the line break, never to a value
    // (a file passed through two conversions may end its lines in several).
    while (!out.empty() && out.back() == '\r') {
        out.remove_suffix(1);
        plain = false;
    }
    pos_ = end + 1;
    return true;
}

bool TagReader::next(Tag& tag) {
    if (failed())
        return false;
    std::string_view codeLine;
    const std::size_t begin = pos_;
    bool codePlain = false, valuePlain = false;
    // Blank lines after the last tag end the text quietly (some writers add one).
    if (!nextLine(codeLine, codePlain))
        return false;
    std::size_t codeLineNo = line_;
    // Nearly every code line is what a writer puts there: blanks, then at most four digits. Read
    // in place, that one is also known to be in the writer's own form or not without a second
    // look; anything else goes through the general reading.
    std::size_t at = 0;
    while (at < codeLine.size() && codeLine[at] == ' ')
        ++at;
    const std::size_t firstDigit = at;
    long long code = 0;
    while (at < codeLine.size() && at - firstDigit < 5 && codeLine[at] >= '0' && codeLine[at] <= '9')
        code = code * 10 + (codeLine[at++] - '0');
    const std::size_t digits = at - firstDigit;
    bool plainCode = false;
    if (at == codeLine.size() && digits > 0 && digits < 5 && code <= 1071) {
        // The writer's form: right-aligned in three places (or as wide as the code), no zeros
        // in front.
        plainCode = codeLine.size() == std::max<std::size_t>(digits, 3) &&
                    (codeLine[firstDigit] != '0' || digits == 1);
    } else {
        std::string_view c = trimmed(codeLine);
        if (c.empty() && pos_ >= text_.size())
            return false;
        if (!parseInteger(c, code) || code < 0 || code > 1071) {
            std::string shown;
            for (unsigned char ch : c.substr(0, 40))
                shown += std::isprint(ch) ? static_cast<char>(ch) : '?';
            return fail(codeLineNo, "\"" + shown + "\" is not a group code");
        }
        plainCode = plainCodeLine(codeLine, static_cast<int>(code));
    }
    std::string_view value;
    if (!nextLine(value, valuePlain))
        return failed() ? false : fail(codeLineNo, "the file ends after group code " + std::to_string(code));
    tag.code = static_cast<int>(code);
    tag.value = value;
    tag.line = codeLineNo;
    tag.begin = begin;
    tag.end = std::min(pos_, text_.size());
    tag.plain = codePlain && valuePlain && plainCode;
    return true;
}

namespace {
// The value types of binary DXF, by group code.
enum class Kind { Text, Real, Int16, Int32, Int64, Bool, Chunk };
Kind kindOf(int c) {
    auto in = [c](int a, int b) { return c >= a && c <= b; };
    if (in(310, 319) || c == 1004)
        return Kind::Chunk;
    if (in(290, 299))
        return Kind::Bool;
    if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
        return Kind::Int16;
    // 420-429 are true colours, 440-459 transparencies and other 32-bit values; 430-439 between
    // them are colour names, texts like the default.
    if (in(90, 99) || in(420, 429) || in(440, 459) || c == 1071)
        return Kind::Int32;
    if (in(160, 169))
        return Kind::Int64;
    if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059))
        return Kind::Real;
    return Kind::Text;
}
template <class T>
T little(const unsigned char* p) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    T out;
    if constexpr (sizeof(T) == 8 && std::is_floating_point_v<T>) {
        std::memcpy(&out, &v, 8);
    } else {
        using U = std::make_unsigned_t<T>;
        out = static_cast<T>(static_cast<U>(v));
    }
    return out;
}
}  // namespace

bool binaryToText(std::string_view data, std::string& text, std::string& error, std::size_t maxText) {
    constexpr std::size_t kSentinel = 22;
    if (!TagReader::isBinary(data) || data.size() < kSentinel) {
        error = "not a binary DXF file";
        return false;
    }
    // R12 files give group codes in one byte (255 and two more for larger ones), later ones in
    // two: the code of $ACADVER's value shows which ("$ACADVER\0", the code, then "AC10..").
    bool r12 = true;
    if (const std::size_t name = data.substr(0, 4096).find("$ACADVER"); name != std::string_view::npos) {
        const std::size_t code = name + 9;
        r12 = !(code + 2 < data.size() && data[code + 1] == 0 && data[code + 2] == 'A');
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t at = kSentinel;
    auto fail = [&](const std::string& why) {
        error = "byte " + std::to_string(at) + ": " + why;
        return false;
    };
    auto need = [&](std::size_t n) { return at + n <= data.size(); };
    // A whole number of T's size, low byte first, as its decimal text.
    auto integer = [&]<class T>(T) {
        if (!need(sizeof(T)))
            return fail("the file ends inside a value");
        text += std::to_string(little<T>(p + at));
        at += sizeof(T);
        return true;
    };
    text.clear();
    char buf[40];
    while (at < data.size()) {
        int code = 0;
        if (r12) {
            code = p[at++];
            if (code == 255) {
                if (!need(2))
                    return fail("the file ends inside a group code");
                code = little<std::int16_t>(p + at) & 0xFFFF;
                at += 2;
            }
        } else {
            if (!need(2))
                return fail("the file ends inside a group code");
            code = little<std::int16_t>(p + at) & 0xFFFF;
            at += 2;
        }
        if (code > 1071)
            return fail(std::to_string(code) + " is not a group code");
        int n = std::snprintf(buf, sizeof buf, "%3d\n", code);
        text.append(buf, static_cast<std::size_t>(n));
        switch (kindOf(code)) {
            case Kind::Chunk: {
                if (!need(1) || !need(1 + p[at]))
                    return fail("the file ends inside a binary chunk");
                std::size_t len = p[at++];
                static constexpr char kHex[] = "0123456789ABCDEF";
                for (std::size_t i = 0; i < len; ++i) {
                    text += kHex[p[at + i] >> 4];
                    text += kHex[p[at + i] & 15];
                }
                at += len;
                break;
            }
            case Kind::Bool:
                if (!need(1))
                    return fail("the file ends inside a value");
                text += std::to_string(p[at++]);
                break;
            case Kind::Int16:
                if (!integer(std::int16_t{}))
                    return false;
                break;
            case Kind::Int32:
                if (!integer(std::int32_t{}))
                    return false;
                break;
            case Kind::Int64:
                if (!integer(std::int64_t{}))
                    return false;
                break;
            case Kind::Real: {
                if (!need(8))
                    return fail("the file ends inside a value");
                double v = little<double>(p + at);
                if (!std::isfinite(v))
                    return fail("group code " + std::to_string(code) + " holds a value that is not a number");
                text += Writer::formatReal(v);
                at += 8;
                break;
            }
            case Kind::Text: {
                const std::size_t end = data.find('\0', at);
                if (end == std::string_view::npos)
                    return fail("the file ends inside a text");
                const std::string_view value = data.substr(at, end - at);
                if (value.find_first_of("\r\n") != std::string_view::npos)
                    return fail("a text holds a line break");
                text.append(value);
                at = end + 1;
                break;
            }
        }
        text += '\n';
        // Reals and codes grow into text: the bound holds for the text, not for the file.
        if (text.size() > maxText)
            return fail("its tags as text take more than " + std::to_string(maxText) +
                        " bytes, more than a drawing opened may hold");
    }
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
