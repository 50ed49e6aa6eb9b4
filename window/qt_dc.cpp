/*
 * Turns the plug-in's pens, brushes and COLORREF colours into Qt's and draws the device context's
 * lines and polygons with them on the wrapped painter.
 */
#include "window/qt_dc.h"

#include <QPolygon>

namespace mvk::qt {

// Only the red, green and blue bytes are read, so the colour is always opaque.
QColor toQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

namespace {
QPen qpen(const CPen& pen) {
    QPen p(toQColor(pen.color()));
    // Device pixels: a one-pixel pen is the cosmetic pen, wider ones square-capped as GDI draws.
    p.setWidth(pen.width() <= 1 ? 0 : pen.width());
    p.setCapStyle(Qt::SquareCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}
}  // namespace

void PainterDC::drawLine(POINT a, POINT b, const CPen& pen) {
    painter_.setPen(qpen(pen));
    painter_.drawLine(QPoint(static_cast<int>(a.x), static_cast<int>(a.y)),
                      QPoint(static_cast<int>(b.x), static_cast<int>(b.y)));
}

void PainterDC::drawPolygon(const POINT* points, int count, const CPen& pen, const CBrush* brush) {
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(static_cast<int>(points[i].x), static_cast<int>(points[i].y));
    painter_.setPen(qpen(pen));
    // With no brush the polygon is only outlined, not filled.
    painter_.setBrush(brush ? QBrush(toQColor(brush->color())) : QBrush(Qt::NoBrush));
    painter_.drawPolygon(polygon);
}

}  // namespace mvk::qt
