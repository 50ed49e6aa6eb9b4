// The view arithmetic every picture and the window's view share, without a display.
#include <gtest/gtest.h>

#include "picture/view_transform.h"

namespace {

using mvk::picture::Box;
using mvk::picture::Picture;
using mvk::picture::ViewTransform;

Picture pictureOf(AcGePoint2d min, AcGePoint2d max) {
    Picture p;
    p.hasExtents = true;
    p.min = min;
    p.max = max;
    return p;
}

void expectNear(const AcGePoint2d& a, const AcGePoint2d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// With extents 10..210 by 20..70, the longer side is 200, so 10 is added on every side, giving
// 0..220 by 10..80. With no extents, the 0..100 square gets 5 on each side.
TEST(ViewTransform, FramingAddsFivePercentOfTheLongerSideAndAnEmptyPictureIsAHundredSquare) {
    const Box framed = mvk::picture::framedExtents(pictureOf({10, 20}, {210, 70}));
    expectNear(framed.min, {0, 10});
    expectNear(framed.max, {220, 80});
    const Box empty = mvk::picture::framedExtents(Picture{});
    expectNear(empty.min, {-5, -5});
    expectNear(empty.max, {105, 105});
}

TEST(ViewTransform, AFitShowsTheFramedExtentsWholeAndCentred) {
    struct Case {
        const char* name;
        double width, height;
    };
    const Picture pic = pictureOf({10, 20}, {210, 70});  // framed 220 x 70
    // For the wide area, the height limits the scale: 300/70 ≈ 4.29 against 2000/220 ≈ 9.09. The
    // picture then spans about 943 of the 2000 pixels, centred.
    for (const Case c :
         {Case{"wide area", 2000, 300}, Case{"tall area", 400, 900}, Case{"square", 500, 500}}) {
        const ViewTransform t = ViewTransform::fit(pic, c.width, c.height);
        // Pixel y grows downward, so the lowest drawing corner has the larger pixel y. The checks
        // below therefore bound low.y by the height and high.y by zero.
        const AcGePoint2d low = t.toPixel({0, 10}), high = t.toPixel({220, 80});
        // Inside the area, touching it on the side that limits the scale, centred on the other.
        EXPECT_GE(low.x, -1e-9) << c.name;
        EXPECT_LE(high.x, c.width + 1e-9) << c.name;
        EXPECT_GE(high.y, -1e-9) << c.name;
        EXPECT_LE(low.y, c.height + 1e-9) << c.name;
        EXPECT_TRUE(std::abs(high.x - low.x - c.width) < 1e-6 || std::abs(low.y - high.y - c.height) < 1e-6)
            << c.name;
        // The centre of the framed extents, (110, 45), must land on the centre of the area.
        expectNear(t.toPixel({110, 45}), {c.width / 2, c.height / 2}, 1e-6);
    }
}

TEST(ViewTransform, ZoomKeepsThePointUnderThePixelAndPanMovesWithTheHand) {
    ViewTransform t = ViewTransform::fit(pictureOf({0, 0}, {100, 50}), 800, 600);
    // The factor 1e-3 zooms far out, yet the drawing point under pixel (123, 456) must not move.
    for (const double factor : {2.0, 0.5, 1.25, 1e-3}) {
        const AcGePoint2d under = t.toDrawing(123, 456);
        t.zoomAbout(123, 456, factor);
        expectNear(t.toDrawing(123, 456), under, 1e-6);
    }
    const double before = t.scale;
    // Factors far beyond the range are clamped exactly to the limits, not merely kept near them.
    t.zoomAbout(0, 0, 1e30);
    EXPECT_EQ(t.scale, ViewTransform::kMaxScale) << "from " << before;
    t.zoomAbout(0, 0, 1e-60);
    EXPECT_EQ(t.scale, ViewTransform::kMinScale);

    ViewTransform p = ViewTransform::fit(pictureOf({0, 0}, {100, 50}), 800, 600);
    const AcGePoint2d grabbed = p.toDrawing(100, 100);
    // Dragging by (30, -20) carries the point grabbed at (100, 100) to (130, 80), both ways round.
    p.panBy(30, -20);
    expectNear(p.toDrawing(130, 80), grabbed);
    expectNear(p.toPixel(grabbed), {130, 80});
}

}  // namespace

TEST(DrawingScale, TheLargestStandardScaleThatFits) {
    struct Case {
        double fit, ratio;
        const char* text;
    } cases[] = {
        {3.55, 2, "2:1"},      {2.0, 2, "2:1"},   {1.999, 1, "1:1"}, {9.99, 5, "5:1"},
        {10.0, 10, "10:1"},    {0.7, 0.5, "1:2"}, {0.3, 0.2, "1:5"}, {0.15, 0.1, "1:10"},
        {0.049, 0.02, "1:50"}, {1.0, 1, "1:1"},   {0, 1, "1:1"},     {-2, 1, "1:1"},
    };
    // The largest standard ratio not above the fit is chosen: 3.55 gives 2:1 and 0.049 gives 1:50.
    // Ratios below one are written 1:N, and a fit of zero or less falls back to 1:1.
    for (const Case& c : cases) {
        const mvk::picture::DrawingScale s = mvk::picture::standardScale(c.fit);
        EXPECT_DOUBLE_EQ(s.ratio, c.ratio) << c.fit;
        EXPECT_EQ(s.text, c.text) << c.fit;
    }
}
