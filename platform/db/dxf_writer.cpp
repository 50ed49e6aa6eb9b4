#include "platform/db/dxf_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/win/codepage.h"
#include "platform/win/text.h"

namespace mvk::dxf {
namespace {

// Group codes as the file writes them: right-aligned in three columns, then the line break.
// The format's codes run from 0 to 1071.
constexpr int kMaxCode = 1071;
struct CodeText {
    char text[6];
    unsigned char size;
};
constexpr std::array<CodeText, kMaxCode + 1> makeCodeTable() {
    std::array<CodeText, kMaxCode + 1> table{};
    for (int c = 0; c <= kMaxCode; ++c) {
        CodeText& t = table[static_cast<std::size_t>(c)];
        char digits[4] = {};
        int n = 0;
        for (int v = c; n == 0 || v > 0; v /= 10)
            digits[n++] = static_cast<char>('0' + v % 10);
        int width = n < 3 ? 3 : n;
        for (int i = 0; i < width - n; ++i)
            t.text[i] = ' ';
        for (int i = 0; i < n; ++i)
            t.text[width - n + i] = digits[n - 1 - i];
        t.text[width] = '\n';
        t.size = static_cast<unsigned char>(width + 1);
    }
    return table;
}
constexpr std::array<CodeText, kMaxCode + 1> kCodes = makeCodeTable();

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
constexpr int kMaxFastFraction = 8;

// Drawings are full of values with few decimals (3.25, 0.1, 12.5): their shortest text is
// found here without the general algorithm, and comes out the same as std::to_chars gives it.
//
// The value |v| = m / 10^k for the smallest k that reads back exactly. With m below 10^15 the
// decimal step 10^-k is more than four times the spacing of doubles there, so at most one
// k-decimal reads back as v: the one found is the shortest, as the general algorithm finds it.
// (m and 10^k are exact doubles, so m / 10^k is the correctly rounded reading of the text.)
// Returns nullptr when the value is not of that kind, or when the exponent form would be
// shorter (to_chars picks the shorter form, the plain one on a tie).
char* fastRealText(char* out, double value) {
    double a = std::fabs(value);
    if (!(a < 1e15))
        return nullptr;
    if (std::nearbyint(a * kPowersOfTen[kMaxFastFraction]) / kPowersOfTen[kMaxFastFraction] != a)
        return nullptr;  // more than eight decimals
    int k = 0;
    double m = 0;
    for (;; ++k) {
        if (k > kMaxFastFraction)
            return nullptr;
        double scaled = a * kPowersOfTen[k];
        if (scaled >= 1e15)
            return nullptr;
        m = std::nearbyint(scaled);
        if (m / kPowersOfTen[k] == a)
            break;
    }
    char digits[16];
    int n = 0;
    for (auto im = static_cast<std::uint64_t>(m); n == 0 || im > 0; im /= 10)
        digits[n++] = static_cast<char>('0' + im % 10);  // reversed
    // Significant digits and the length of each form (the sign is common to both).
    int significant = n;
    if (k == 0)
        while (significant > 1 && digits[n - significant] == '0')
            --significant;
    int fixedLength = k == 0 ? n : (n > k ? n + 1 : k + 2);
    int exponentLength = significant + (significant > 1 ? 1 : 0) + 4;
    if (m == 0)
        exponentLength = fixedLength;
    if (fixedLength > exponentLength)
        return nullptr;
    char* p = out;
    if (std::signbit(value) && m != 0)
        *p++ = '-';
    if (k == 0) {
        for (int i = n - 1; i >= 0; --i)
            *p++ = digits[i];
    } else if (n > k) {
        for (int i = n - 1; i >= k; --i)
            *p++ = digits[i];
        *p++ = '.';
        for (int i = k - 1; i >= 0; --i)
            *p++ = digits[i];
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = k; i > n; --i)
            *p++ = '0';
        for (int i = n - 1; i >= 0; --i)
            *p++ = digits[i];
    }
    return p;
}

}  // namespace

// Writes the shortest round-trip text of a finite value at out; returns the end.
char* Writer::realText(char* out, double value) {
    if (value == 0.0)
        value = 0.0;  // no "-0.0"
    char* end = fastRealText(out, value);
    if (!end) {
        auto result = std::to_chars(out, out + kRealRoom - 2, value);
        end = result.ptr;  // the room always suffices for a finite double
    }
    for (const char* p = out; p != end; ++p)
        if (*p == '.' || *p == 'e' || *p == 'E')
            return end;
    *end++ = '.';
    *end++ = '0';
    return end;
}

namespace {
constexpr char kInvalidNameCharacters[] = "<>/\\\":;?*,=|`";
}  // namespace

Writer::Writer(Sink& sink)
    : sink_(sink), block_(new char[kBlockSize]), pos_(block_.get()), end_(block_.get() + kBlockSize) {}

Writer::~Writer() = default;

void Writer::flush() {
    std::size_t size = static_cast<std::size_t>(pos_ - block_.get());
    pos_ = block_.get();
    // After a refusal nothing more reaches the sink: the output is abandoned anyway.
    if (size == 0 || !ok())
        return;
    std::string why;
    if (!sink_.write(block_.get(), size, why))
        error_ = why.empty() ? "the output cannot be written" : why;
}

bool Writer::finish() {
    flush();
    return ok();
}

void Writer::append(const char* data, std::size_t size) {
    while (size > 0) {
        if (pos_ == end_)
            flush();
        std::size_t n = std::min(size, static_cast<std::size_t>(end_ - pos_));
        std::memcpy(pos_, data, n);
        pos_ += n;
        data += n;
        size -= n;
    }
}

void Writer::refuse(int c, const std::string& why) {
    if (!ok())
        return;
    std::string where;
    if (contextType_) {
        char hex[24];
        auto [end, ec] = std::to_chars(hex, hex + sizeof hex, contextHandle_, 16);
        (void)ec;
        where = std::string(contextType_) + " " + toUpper(std::string_view(hex, end)) + ", ";
    }
    error_ = where + "group code " + std::to_string(c) + ": " + why;
}

void Writer::code(int c) {
    if (c < 0 || c > kMaxCode) {
        refuse(c, "not a group code of the format");
        return;
    }
    const CodeText& t = kCodes[static_cast<std::size_t>(c)];
    char* out = reserve(sizeof t.text);
    std::memcpy(out, t.text, sizeof t.text);
    pos_ = out + t.size;
}

void Writer::str(int c, std::string_view value) {
    for (unsigned char ch : value) {
        if (ch < 0x20 || ch >= 0x7F) {
            refuse(c, "a keyword with a control or non-ASCII character");
            return;
        }
    }
    code(c);
    append(value.data(), value.size());
    put('\n');
}

bool Writer::validSymbolName(std::string_view name, bool reservedAllowed) {
    return name.size() <= 255 && symbolNameCharacterProblem(name, reservedAllowed).empty();
}

std::string Writer::symbolNameCharacterProblem(std::string_view name, bool reservedAllowed) {
    if (name.empty())
        return "a name must not be empty";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return "a name must not hold control characters or line breaks";
        if (c == '*' && i == 0 && reservedAllowed)
            continue;
        if (std::strchr(kInvalidNameCharacters, c))
            return std::string("a name must not hold ") + c + " (none of < > / \\ \" : ; ? * | = ` ,)";
    }
    return {};
}

void Writer::name(int c, std::string_view utf8, bool reservedAllowed) {
    if (!validSymbolName(utf8, reservedAllowed)) {
        std::string shown;
        for (unsigned char ch : utf8.substr(0, 64))
            shown += ch < 0x20 || ch == 0x7F ? '?' : static_cast<char>(ch);
        refuse(c, "the name \"" + shown + "\" is not a valid symbol name");
        return;
    }
    code(c);
    encodedText(utf8);
    put('\n');
}

void Writer::text(int c, std::string_view utf8) {
    code(c);
    encodedText(utf8);
    put('\n');
}

void Writer::encodedText(std::string_view utf8) {
    bool ascii = true;
    for (unsigned char ch : utf8) {
        if (ch >= 0x7F || ch < 0x20) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        append(utf8.data(), utf8.size());
        return;
    }
    if (auto converted = utf8ToCodePage(utf8, codePage_)) {
        bool clean = true;
        for (unsigned char ch : *converted)
            if (ch < 0x20 || ch == 0x7F)
                clean = false;
        if (clean) {
            append(converted->data(), converted->size());
            return;
        }
    }
    // Characters the code page lacks, and control characters (which would break the line
    // structure), are written as \U+XXXX escapes, which every DXF reader understands.
    std::size_t i = 0;
    while (i < utf8.size()) {
        const unsigned char c0 = static_cast<unsigned char>(utf8[i]);
        // A byte that starts no well-formed character is written as the one character of its
        // value, and the bytes after it are read afresh: none of them is swallowed.
        std::size_t next = i;
        const std::optional<char32_t> decoded = decodeUtf8(utf8, next);
        const std::size_t len = decoded ? next - i : 1;
        std::string_view ch = utf8.substr(i, len);
        std::optional<std::string> single =
            c0 >= 0x20 && c0 != 0x7F ? utf8ToCodePage(ch, codePage_) : std::optional<std::string>();
        if (single && !single->empty() && static_cast<unsigned char>((*single)[0]) >= 0x20) {
            append(single->data(), single->size());
        } else {
            char32_t cp = decoded ? *decoded : c0;
            if (cp > 0xFFFF)
                cp = 0xFFFD;
            static constexpr char kHex[] = "0123456789ABCDEF";
            char buf[7] = {
                '\\',         'U', '+', kHex[(cp >> 12) & 15], kHex[(cp >> 8) & 15], kHex[(cp >> 4) & 15],
                kHex[cp & 15]};
            append(buf, sizeof buf);
        }
        i += len;
    }
}

void Writer::rawTag(int c, std::string_view value) {
    code(c);
    append(value.data(), value.size());
    put('\n');
}

void Writer::integer(int c, long long value) {
    code(c);
    char* out = reserve(24);
    auto [end, ec] = std::to_chars(out, out + 22, value);
    (void)ec;
    *end++ = '\n';
    pos_ = end;
}

std::string Writer::formatReal(double value) {
    if (!std::isfinite(value))
        return {};
    char buf[kRealRoom];
    return std::string(buf, realText(buf, value));
}

void Writer::real(int c, double value) {
    if (!std::isfinite(value)) {
        refuse(c, "a value that is not a finite number");
        return;
    }
    code(c);
    char* out = reserve(kRealRoom);
    char* end = realText(out, value);
    *end++ = '\n';
    pos_ = end;
}

void Writer::angle(int c, double radians) {
    real(c, radians * 180.0 / M_PI);
}

void Writer::point(int c, double x, double y, double z) {
    real(c, x);
    real(c + 10, y);
    real(c + 20, z);
}

void Writer::point2(int c, double x, double y) {
    real(c, x);
    real(c + 10, y);
}

void Writer::handle(int c, std::uint64_t h) {
    code(c);
    const char* kHex = lowerCaseHandles_ ? "0123456789abcdef" : "0123456789ABCDEF";
    char digits[16];
    int n = 0;
    do {
        digits[n++] = kHex[h & 15];
        h >>= 4;
    } while (h);
    char* out = reserve(18);
    for (int i = n - 1; i >= 0; --i)
        *out++ = digits[i];
    *out++ = '\n';
    pos_ = out;
}

}  // namespace mvk::dxf
