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

// UTF-8, as a code page number (the texts of DXF files from AC1021 on).
constexpr int kCodePageUtf8 = 65001;

// Whether the conversion knows the code page: the Windows ANSI and DOS code pages that drawing
// files name (874, 932, 936, 949, 950, 1250 to 1258, 437, 850, ...) and UTF-8.
bool codePageKnown(int codePage);

// Nothing when the text cannot be represented (or is not valid in the source encoding).
std::optional<std::string> utf8ToCodePage(std::string_view utf8, int codePage = kCodePageKorean);
std::optional<std::string> codePageToUtf8(std::string_view bytes, int codePage = kCodePageKorean);

}  // namespace mvk
