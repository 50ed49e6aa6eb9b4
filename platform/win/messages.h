// Window messages, as the plug-in's message filter sees them during a drag. The host's drag loop
// turns key presses of the front end into key-down messages, and a mouse move sent to the
// drawing view into one more sample.
#pragma once

#include "platform/win/types.h"

constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr WPARAM VK_SHIFT = 0x10;

using LONG = long;
struct POINT {
    LONG x = 0, y = 0;
};
struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    unsigned long time = 0;
    POINT pt;
};
using LRESULT = LPARAM;

inline LPARAM MAKELPARAM(int low, int high) {
    return static_cast<LPARAM>((static_cast<unsigned>(low) & 0xFFFF) |
                               ((static_cast<unsigned>(high) & 0xFFFF) << 16));
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL GetCursorPos(POINT* point);
HWND GetFocus();

namespace mvk {
// The drag loop's side of the messages: whether the drawing view was asked to sample again
// (a mouse move sent or posted to it), cleared by reading.
bool takeResampleRequest();
}  // namespace mvk
