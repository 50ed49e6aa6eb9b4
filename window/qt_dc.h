// The device context of owner-drawn controls on a QPainter: the lines and polygons the plug-in
// draws into a control land in the widget's painter.
#pragma once

#include <QPainter>

#include "platform/ui/dc.h"

namespace mvk::qt {

class PainterDC : public CDC {
public:
    explicit PainterDC(QPainter& painter) : painter_(painter) {}

protected:
    void drawLine(POINT a, POINT b, const CPen& pen) override;
    void drawPolygon(const POINT* points, int count, const CPen& pen, const CBrush* brush) override;

private:
    QPainter& painter_;
};

QColor toQColor(COLORREF color);

}  // namespace mvk::qt
