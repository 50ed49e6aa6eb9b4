// Drawing units to the pixels of a view or an image, and the framing every picture shares: the
// window's view, PNG and PDF pictures and SVG's view box. No toolkit here: the window's widgets
// and the picture back-ends put their own types over it.
#pragma once

#include <string>

#include "picture/picture.h"
#include "platform/ge/geometry.h"

namespace mvk::picture {

// A rectangle of the drawing, low corner and high corner.
struct Box {
    AcGePoint2d min, max;
    double width() const { return max.x - min.x; }
    double height() const { return max.y - min.y; }
};

// What a picture is framed by: its extents with a margin of 5% of their larger side on every
// side (a picture of nothing: 100 units square at the origin).
Box framedExtents(const Picture& picture);

// The drawing point at the top left pixel, and pixels per drawing unit. y grows upwards in the
// drawing and downwards in pixels.
struct ViewTransform {
    double left = 0, top = 0, scale = 1;

    // The scale a view keeps to: nearer or farther has no use and loses the numbers' precision.
    static constexpr double kMinScale = 1e-6, kMaxScale = 1e6;

    AcGePoint2d toPixel(const AcGePoint2d& p) const { return {(p.x - left) * scale, (top - p.y) * scale}; }
    AcGePoint2d toDrawing(double x, double y) const { return {left + x / scale, top - y / scale}; }

    // The framed extents of the picture, centred in a width x height area at the largest scale
    // that shows them whole.
    static ViewTransform fit(const Picture& picture, double width, double height);
    // The box centred in the area at the largest scale that shows it whole.
    static ViewTransform fit(const Box& box, double width, double height);
    // Closer by `factor` (farther below 1) about the pixel (x, y): the drawing point under it
    // stays under it.
    void zoomAbout(double x, double y, double factor);
    // The drawing moves by (dx, dy) pixels, as under a dragging hand.
    void panBy(double dx, double dy);
};

// A drawing scale of the standard series (1, 2 and 5 times a power of ten): the largest one at
// most `fit` (paper millimetres per drawing millimetre, above 0), and how a drawing names it:
// "2:1", "1:1", "1:5".
struct DrawingScale {
    double ratio = 1;
    std::string text;
};
DrawingScale standardScale(double fit);

}  // namespace mvk::picture
