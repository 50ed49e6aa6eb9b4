// The device context the plug-in's owner-drawn controls paint into: the subset of the Windows
// graphics interface they use (solid pens and brushes selected into the context, a viewport
// origin, move-to / line-to, rectangles and filled polygons), in device pixels with y down.
// The base class keeps the selection state and the current position exactly as the Windows
// calls do; a back-end (a QPainter in the window, an RGB image in tests and tools) only draws
// finished lines and polygons in device coordinates.
#pragma once

#include <cstdint>

#include "platform/win/messages.h"
#include "platform/win/types.h"

using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int GetGValue(COLORREF c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int GetBValue(COLORREF c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};

constexpr int PS_SOLID = 0;
constexpr int MM_TEXT = 1;

// What pens and brushes share: made by their Create call, gone after DeleteObject.
class CGdiObject {
public:
    BOOL DeleteObject();
    bool valid() const { return valid_; }

protected:
    bool valid_ = false;
};

// A solid pen; width in device pixels (0 and 1 both draw one pixel wide).
class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    int width() const { return width_; }
    COLORREF color() const { return color_; }

private:
    int width_ = 1;
    COLORREF color_ = RGB(0, 0, 0);
};

// A solid brush; a default-constructed brush is the hollow one (fills nothing).
class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    COLORREF color() const { return color_; }

private:
    COLORREF color_ = RGB(0, 0, 0);
};

class CDC {
public:
    CDC();
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Selecting returns the previously selected object, to be selected back when done; the
    // context starts with a black pen one pixel wide and a white brush.
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);

    POINT SetViewportOrg(int x, int y);
    POINT GetViewportOrg() const { return origin_; }
    int SetMapMode(int mode);

    POINT MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    // The rectangle's outline in the current pen, its inside filled with the current brush;
    // right and bottom are excluded, as in Windows.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Polygon(const POINT* points, int count);

protected:
    // Back-end: a line from a to b, both ends included, in device pixels (origin applied).
    virtual void drawLine(POINT a, POINT b, const CPen& pen) = 0;
    // Back-end: a closed polygon in device pixels, filled with brush (when valid) and outlined
    // with pen.
    virtual void drawPolygon(const POINT* points, int count, const CPen& pen, const CBrush* brush) = 0;

private:
    POINT toDevice(int x, int y) const { return POINT{x + origin_.x, y + origin_.y}; }

    CPen defaultPen_;
    CBrush defaultBrush_;
    CPen* pen_;
    CBrush* brush_;
    POINT origin_;
    POINT current_;
    int mapMode_ = MM_TEXT;
};
