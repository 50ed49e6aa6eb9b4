// String resources of a module. A module registers its string table when it is attached (the
// table is part of the library, as compiled resources are on Windows) and withdraws it when it
// is detached; LoadStringA finds a string by module and id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/types.h"

struct StringResource {
    UINT id;
    const char* text;  // UTF-8
};

namespace mvk {
void registerStringResources(HINSTANCE module, const StringResource* table, std::size_t count);
void unregisterStringResources(HINSTANCE module);
}  // namespace mvk

// Copies the string (cut to size - 1 bytes, always terminated) and returns its length; 0 when
// the module has no string of that id.
int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size);

// The class library's dialog extension for the host, made ready when a plug-in attaches.
void InitAcUiDLL();

// Icon resources: pixels 0xAARRGGBB, row by row from the top. A module registers its icons when
// it is attached, as its strings.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};
using HICON = const IconImage*;
struct ICONINFO {
    BOOL fIcon = 1;
    int xHotspot = 0;
    int yHotspot = 0;
};
constexpr UINT IMAGE_ICON = 1;
constexpr UINT LR_DEFAULTCOLOR = 0;

namespace mvk {
void registerIconResource(HINSTANCE module, UINT id, IconImage image);
}  // namespace mvk

// The module's icon of that id, or null. The icon is given in the size it was drawn in (no
// scaling); its hot spot is its centre, so an icon asked for at 16 x 16 that has another size
// tells by its hot spot.
HICON LoadImageA(HINSTANCE module, UINT id, UINT type, int cx, int cy, UINT flags);
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// Icons of resources are shared: nothing to free.
BOOL DestroyIcon(HICON icon);
