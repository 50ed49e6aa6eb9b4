/*
 * Handles window messages without a window system: a mouse move sent or posted to the drawing view
 * records its position for GetCursorPos and raises a flag that takeResampleRequest reads and
 * clears.
 */
#include "platform/win/messages.h"

#include "platform/ui/host_windows.h"

namespace {
bool g_resample = false;
POINT g_cursor;
}  // namespace

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (hwnd == acedGetAcadDwgView() && message == WM_MOUSEMOVE) {
        g_resample = true;
        // The low 16 bits hold x and the next 16 hold y, as MAKELPARAM packs them.
        g_cursor.x = static_cast<LONG>(lParam & 0xFFFF);
        g_cursor.y = static_cast<LONG>((lParam >> 16) & 0xFFFF);
    }
    return 0;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SendMessage(hwnd, message, wParam, lParam);
    return 1;
}

BOOL ScreenToClient(HWND, POINT*) {
    return 1;
}
BOOL GetCursorPos(POINT* point) {
    if (point)
        *point = g_cursor;
    return 1;
}
HWND GetFocus() {
    return acedGetAcadDwgView();
}

namespace mvk {
bool takeResampleRequest() {
    bool r = g_resample;
    g_resample = false;
    return r;
}
}  // namespace mvk
