// Mouse cursors: the shapes the plug-in asks for by their standard ids, the current cursor, a
// window's class cursor, and the display count. The front end shows the current cursor over the
// drawing view (a text front end has none to show).
#pragma once

#include <cstdint>

#include "platform/win/types.h"

struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using LPCSTR = const char*;
using LONG_PTR = std::intptr_t;

inline LPCSTR MAKEINTRESOURCEA(int id) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<unsigned short>(id)));
}
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_HAND MAKEINTRESOURCEA(32649)

constexpr int GCLP_HCURSOR = -12;

// A standard cursor (instance null and one of the IDC_ ids); null for anything else.
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Makes cursor the current one (null: no cursor) and returns the one it replaces.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Raises (show) or lowers the display count; the cursor shows while the count is 0 or more.
int ShowCursor(BOOL show);
// Of a window's class values only the cursor (GCLP_HCURSOR) is kept; returns the previous one.
LONG_PTR SetClassLongPtr(HWND window, int index, LONG_PTR value);
LONG_PTR GetClassLongPtr(HWND window, int index);

namespace mvk::ui {
// The standard id of a cursor LoadCursor gave (32512, 32515, 32649), 0 for none.
int cursorId(HCURSOR cursor);
}  // namespace mvk::ui
