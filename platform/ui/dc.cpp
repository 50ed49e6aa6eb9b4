/*
 * Keeps the device context's state. Creating or deleting a pen or brush only sets its valid flag
 * and stores its width and colour. Selecting swaps pointers. The drawing calls shift each point by
 * the viewport origin and hand device points to the back-end's drawLine and drawPolygon.
 */
#include "platform/ui/dc.h"

#include <vector>

BOOL CGdiObject::DeleteObject() {
    // 1 only for the first delete of a created object; later deletes return 0.
    const BOOL was = valid_ ? 1 : 0;
    valid_ = false;
    return was;
}

BOOL CPen::CreatePen(int /*style*/, int width, COLORREF color) {
    valid_ = true;
    // Width 0 or negative becomes 1.
    width_ = width < 1 ? 1 : width;
    color_ = color;
    return 1;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    valid_ = true;
    color_ = color;
    return 1;
}

CDC::CDC()
    : defaultPen_(PS_SOLID, 1, RGB(0, 0, 0)),
      defaultBrush_(RGB(255, 255, 255)),
      pen_(&defaultPen_),
      brush_(&defaultBrush_) {}

CPen* CDC::SelectObject(CPen* pen) {
    CPen* previous = pen_;
    // Null falls back to the default, so pen_ and brush_ are never null.
    pen_ = pen ? pen : &defaultPen_;
    return previous;
}

CBrush* CDC::SelectObject(CBrush* brush) {
    CBrush* previous = brush_;
    brush_ = brush ? brush : &defaultBrush_;
    return previous;
}

POINT CDC::SetViewportOrg(int x, int y) {
    const POINT previous = origin_;
    origin_ = POINT{x, y};
    return previous;
}

int CDC::SetMapMode(int mode) {
    const int previous = mapMode_;
    // Only stored: toDevice ignores the mode.
    mapMode_ = mode;
    return previous;
}

POINT CDC::MoveTo(int x, int y) {
    const POINT previous = current_;
    current_ = POINT{x, y};
    return previous;
}

BOOL CDC::LineTo(int x, int y) {
    // Draws from the current position, then moves that position to the end, so chained LineTo
    // calls draw a connected path.
    drawLine(toDevice(current_.x, current_.y), toDevice(x, y), *pen_);
    current_ = POINT{x, y};
    return 1;
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    // Rectangle(0, 0, 10, 5) outlines the corners (0,0) and (9,4), before the origin is added.
    const POINT corners[4] = {toDevice(left, top), toDevice(right - 1, top), toDevice(right - 1, bottom - 1),
                              toDevice(left, bottom - 1)};
    // A deleted or hollow brush is passed as null, so nothing is filled.
    drawPolygon(corners, 4, *pen_, brush_->valid() ? brush_ : nullptr);
    return 1;
}

BOOL CDC::Polygon(const POINT* points, int count) {
    // Null points or fewer than 2 of them draw nothing and return 0.
    if (!points || count < 2) {
        return 0;
    }
    std::vector<POINT> device(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        device[static_cast<std::size_t>(i)] = toDevice(points[i].x, points[i].y);
    }
    drawPolygon(device.data(), count, *pen_, brush_->valid() ? brush_ : nullptr);
    return 1;
}
