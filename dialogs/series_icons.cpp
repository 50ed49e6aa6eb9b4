/*
 * Builds the coupling-type icons from 16-row character pictures held in code and registers them as
 * icon resources of the module. imageOf reads each row left to right and maps every letter through
 * colourOf to one ARGB pixel, so the rows join into a 256-pixel, row-major image. SeriesIconImage
 * picks a picture by type code. ZTRegisterSeriesIcons registers one image for each type under the
 * id that ZTSeriesIconId gives it.
 */
#include "dialogs/series_icons.h"

#include "catalogue/kaz_series.h"
#include "catalogue/release.h"
#include "platform/win/resources.h"

namespace {

// Each icon is a side view of its coupling in 16 x 16 pixels: '.' is transparent, the other
// letters are the colours below.
using Rows = const char* [16];

constexpr Rows kHeliFlexible = {
    "................", "................", "..kkkkkkkkkkkk..", "..kbbbbbbbbbbk..",
    "..kbrbbrbbrbbk..", "..kbbrbbrbbrbk..", "..kbbbrbbrbbrk..", "..kbrbbrbbrbbk..",
    "..kbbrbbrbbrbk..", "..kbbbrbbrbbrk..", "..kbrbbrbbrbbk..", "..kbbbbbbbbbbk..",
    "..kkkkkkkkkkkk..", "................", "................", "................",
};
constexpr Rows kJaw = {
    "................", "................", ".kkkkkk..kkkkkk.", ".kbbbbkyykbbbbk.",
    ".kbbbbkyykbbbbk.", ".kbbbbbkkbbbbbk.", ".kbbbbkyykbbbbk.", ".kbbbbkyykbbbbk.",
    ".kbbbbbkkbbbbbk.", ".kbbbbkyykbbbbk.", ".kbbbbkyykbbbbk.", ".kbbbbbkkbbbbbk.",
    ".kkkkkk..kkkkkk.", "................", "................", "................",
};
constexpr Rows kDisk = {
    "................", "................", ".kkkkk.kk.kkkkk.", ".kbbbk.gg.kbbbk.",
    ".kbbbkkggkkbbbk.", ".kbbbbbggbbbbbk.", ".kbbbbbggbbbbbk.", ".kbbbbbggbbbbbk.",
    ".kbbbbbggbbbbbk.", ".kbbbbbggbbbbbk.", ".kbbbkkggkkbbbk.", ".kbbbk.gg.kbbbk.",
    ".kkkkk.kk.kkkkk.", "................", "................", "................",
};
constexpr Rows kOldham = {
    "................", "................", ".kkkkk....kkkkk.", ".kbbbkkkkkkbbbk.",
    ".kbbbkyyyykbbbk.", ".kbbbkyyyykbbbk.", ".kbbbkyyyykbbbk.", ".kbbbkyyyykbbbk.",
    ".kbbbkyyyykbbbk.", ".kbbbkyyyykbbbk.", ".kbbbkyyyykbbbk.", ".kbbbkkkkkkbbbk.",
    ".kkkkk....kkkkk.", "................", "................", "................",
};

// Alpha is the top byte: every listed colour is opaque (0xFF), and any other letter, '.' included,
// becomes 0, fully transparent.
std::uint32_t colourOf(char c) {
    switch (c) {
        case 'k':
            return 0xFF202830;  // outline
        case 'b':
            return 0xFF8FA8C0;  // steel body
        case 'r':
            return 0xFF304860;  // helical slits
        case 'y':
            return 0xFFE0B030;  // elastic spider, centre member
        case 'g':
            return 0xFF506070;  // disk pack
        default:
            return 0x00000000;
    }
}

IconImage imageOf(const Rows& rows) {
    IconImage image;
    image.width = 16;
    image.height = 16;
    image.argb.reserve(256);
    // Only the first 16 characters of a row are read, so every row must be at least that long.
    for (const char* row : rows)
        for (int x = 0; x < 16; ++x)
            image.argb.push_back(colourOf(row[x]));
    return image;
}

}  // namespace

IconImage SeriesIconImage(int typeCode) {
    // The type code indexes this array: 0 is kHeliFlexible, 1 kJaw, 2 kDisk, 3 kOldham.
    const Rows* icons[kTypeCount] = {&kHeliFlexible, &kJaw, &kDisk, &kOldham};
    // A code out of range, negative included, gives a default-constructed IconImage.
    return typeCode >= 0 && typeCode < kTypeCount ? imageOf(*icons[typeCode]) : IconImage{};
}

void ZTRegisterSeriesIcons(HINSTANCE module) {
    for (int type = 0; type < kTypeCount; ++type)
        mvk::registerIconResource(module, static_cast<UINT>(ZTSeriesIconId(type)), SeriesIconImage(type));
}
