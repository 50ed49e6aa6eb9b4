#include "platform/db/dxf_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/win/codepage.h"

namespace mvk::dxf {

void Writer::code(int c) {
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%3d\n", c);
    out_.append(buf, static_cast<std::size_t>(n));
}

void Writer::str(int c, std::string_view value) {
    code(c);
    out_.append(value);
    out_.push_back('\n');
}

void Writer::text(int c, std::string_view utf8) {
    code(c);
    bool ascii = true;
    for (unsigned char ch : utf8) {
        if (ch >= 0x80 || ch < 0x20) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        out_.append(utf8);
    } else if (auto converted = utf8ToCodePage(utf8);
               converted && converted->find_first_of("\r\n") == std::string::npos) {
        out_.append(*converted);
    } else {
        // Characters the code page lacks (and control characters, which would break the line
        // structure) are written as \U+XXXX escapes, which every DXF reader understands.
        std::size_t i = 0;
        while (i < utf8.size()) {
            unsigned char c0 = static_cast<unsigned char>(utf8[i]);
            std::size_t len = c0 < 0x80         ? 1
                              : (c0 >> 5) == 6  ? 2
                              : (c0 >> 4) == 14 ? 3
                              : (c0 >> 3) == 30 ? 4
                                                : 1;
            if (i + len > utf8.size())
                len = 1;
            std::string_view ch = utf8.substr(i, len);
            std::optional<std::string> single = c0 >= 0x20 && c0 != 0x7F ? utf8ToCodePage(ch) : std::nullopt;
            if (single) {
                out_.append(*single);
            } else {
                unsigned cp = c0;
                if (len == 2)
                    cp = ((c0 & 0x1Fu) << 6) | (utf8[i + 1] & 0x3F);
                if (len == 3)
                    cp = ((c0 & 0x0Fu) << 12) | ((utf8[i + 1] & 0x3Fu) << 6) | (utf8[i + 2] & 0x3F);
                if (len == 4)
                    cp = ((c0 & 0x07u) << 18) | ((utf8[i + 1] & 0x3Fu) << 12) | ((utf8[i + 2] & 0x3Fu) << 6) |
                         (utf8[i + 3] & 0x3F);
                char buf[16];
                std::snprintf(buf, sizeof buf, "\\U+%04X", cp > 0xFFFF ? 0xFFFDu : cp);
                out_.append(buf);
            }
            i += len;
        }
    }
    out_.push_back('\n');
}

void Writer::integer(int c, long long value) {
    code(c);
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out_.append(buf, end);
    out_.push_back('\n');
}

std::string Writer::formatReal(double value) {
    if (!std::isfinite(value))
        value = 0.0;
    if (value == 0.0)
        value = 0.0;  // no "-0.0"
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    std::string s(buf, end);
    if (s.find_first_of(".eE") == std::string::npos)
        s += ".0";
    return s;
}

void Writer::real(int c, double value) {
    code(c);
    out_.append(formatReal(value));
    out_.push_back('\n');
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
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
    out_.append(buf, static_cast<std::size_t>(n));
    out_.push_back('\n');
}

}  // namespace mvk::dxf
