// iconv does the conversion: glibc's CP949 table is the complete Unified Hangul Code, which is
// what Windows means by code page 949.
#include "platform/win/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace mvk {
namespace {

// glibc's iconv knows the Windows and DOS code pages by "CP" and the number.
std::string iconvName(int codePage) {
    if (codePage == kCodePageUtf8)
        return "UTF-8";
    if (codePage <= 0 || codePage > 65535)
        return {};
    return "CP" + std::to_string(codePage);
}

std::optional<std::string> convert(std::string_view in, const std::string& from, const std::string& to) {
    if (from.empty() || to.empty())
        return std::nullopt;
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t used = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (rc == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            ok = false;  // EILSEQ or EINVAL: not representable, or a cut sequence
            break;
        }
    }
    iconv_close(cd);
    if (!ok)
        return std::nullopt;
    out.resize(used);
    return out;
}

}  // namespace

bool codePageKnown(int codePage) {
    const std::string name = iconvName(codePage);
    if (name.empty())
        return false;
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

std::optional<std::string> utf8ToCodePage(std::string_view utf8, int codePage) {
    return convert(utf8, "UTF-8", iconvName(codePage));
}

std::optional<std::string> codePageToUtf8(std::string_view bytes, int codePage) {
    return convert(bytes, iconvName(codePage), "UTF-8");
}

}  // namespace mvk
