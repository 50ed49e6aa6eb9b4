// Conversion between the program's UTF-8 texts and the Windows ANSI code page that files of
// Windows origin use (code page 949 for Korean: settings file, menu file, DXF texts).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mvk {

// Windows' code page for Korean: the Unified Hangul Code, a superset of EUC-KR that holds every
// modern Korean syllable in two bytes and ASCII unchanged in one.
constexpr int kCodePageKorean = 949;

// Nothing when the text cannot be represented (or is not valid in the source encoding).
std::optional<std::string> utf8ToCodePage(std::string_view utf8, int codePage = kCodePageKorean);
std::optional<std::string> codePageToUtf8(std::string_view bytes, int codePage = kCodePageKorean);

}  // namespace mvk
