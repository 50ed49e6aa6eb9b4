// A device context that paints into an RGB raster held in memory: what tests compare pixel for
// pixel and what tools without a window use. Lines include both ends (as the pen's line-to
// draws them, ends included); polygons are filled by the even-odd rule at pixel centres and
// then outlined with the pen.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dc.h"

namespace mvk {

class ImageDC : public CDC {
public:
    ImageDC(int width, int height, COLORREF background = RGB(0, 0, 0));

    int width() const { return width_; }
    int height() const { return height_; }
    // The colour of a pixel inside the raster; the background colour outside it.
    COLORREF pixel(int x, int y) const;
    // Pixels that are not the background colour.
    int countNot(COLORREF background) const;
    // The picture as a binary PPM (P6) file's bytes, to look at by hand.
    std::string toPpm() const;

protected:
    void drawLine(POINT a, POINT b, const CPen& pen) override;
    void drawPolygon(const POINT* points, int count, const CPen& pen, const CBrush* brush) override;

private:
    void plot(long x, long y, COLORREF colour, int penWidth);
    int width_, height_;
    COLORREF background_;
    std::vector<COLORREF> pixels_;
};

}  // namespace mvk
