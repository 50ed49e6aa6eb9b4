/*
 * Frames a picture's extents with a margin, fits that frame into a pixel area, keeps the drawing
 * point under a pixel fixed while zooming, and picks a standard drawing scale. fit sets left, top
 * and scale once, and zoomAbout and panBy then change them in place.
 */
#include "picture/view_transform.h"

#include <algorithm>
#include <cmath>

namespace mvk::picture {

Box framedExtents(const Picture& picture) {
    Box box{picture.hasExtents ? picture.min : AcGePoint2d(0, 0),
            picture.hasExtents ? picture.max : AcGePoint2d(100, 100)};
    // The 1e-3 floor keeps a margin for extents of zero size, so width() and height() stay above 0
    // for fit. For example, extents of 200 x 50 get a margin of 10 and become 220 x 70.
    const double margin = std::max({box.width(), box.height(), 1e-3}) * 0.05;
    box.min = AcGePoint2d(box.min.x - margin, box.min.y - margin);
    box.max = AcGePoint2d(box.max.x + margin, box.max.y + margin);
    return box;
}

ViewTransform ViewTransform::fit(const Picture& picture, double width, double height) {
    return fit(framedExtents(picture), width, height);
}

ViewTransform ViewTransform::fit(const Box& box, double width, double height) {
    ViewTransform t;
    // The smaller ratio makes both sides fit. A box of 220 x 70 in 1100 x 200 pixels gives min(5,
    // 2.857), so the scale is 2.857.
    t.scale = std::min(width / box.width(), height / box.height());
    const double cx = (box.min.x + box.max.x) / 2, cy = (box.min.y + box.max.y) / 2;
    t.left = cx - width / 2 / t.scale;
    t.top = cy + height / 2 / t.scale;
    return t;
}

void ViewTransform::zoomAbout(double x, double y, double factor) {
    // The point is captured before the scale changes, so it lands under (x, y) again even when the
    // clamp limits the factor.
    const AcGePoint2d at = toDrawing(x, y);
    scale = std::clamp(scale * factor, kMinScale, kMaxScale);
    left = at.x - x / scale;
    top = at.y + y / scale;
}

void ViewTransform::panBy(double dx, double dy) {
    left -= dx / scale;
    top += dy / scale;
}

DrawingScale standardScale(double fit) {
    if (!(fit > 0) || !std::isfinite(fit))
        return {1, "1:1"};
    // fit lies in [base, 10 base); a hair of slack keeps a fit of exactly 2 at 2 whatever the
    // rounding of the logarithm.
    const double base = std::pow(10.0, std::floor(std::log10(fit)));
    // For a fit of 0.3 the base is 0.1, 0.5 is too large and 0.2 fits, so the result is 0.2, named
    // "1:5".
    double ratio = base;
    for (double step : {5.0, 2.0})
        if (base * step <= fit * (1 + 1e-9) && ratio < base * step)
            ratio = base * step;
    if (ratio * 10 <= fit * (1 + 1e-9))
        ratio *= 10;
    if (ratio >= 1)
        return {ratio, std::to_string(std::llround(ratio)) + ":1"};
    return {ratio, "1:" + std::to_string(std::llround(1 / ratio))};
}

}  // namespace mvk::picture
