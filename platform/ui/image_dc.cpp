/*
 * Draws lines and filled polygons into a row-major vector holding one colour per pixel, which
 * starts as the background colour. drawLine clips a line only when an end lies far outside the
 * raster, then the shared line stepper yields each pixel and plot stamps the pen's square there.
 * drawPolygon fills row by row between pairs of edge crossings, then outlines each edge through
 * drawLine. Reads outside the raster answer the background colour, and writes outside it are
 * dropped pixel by pixel.
 */
#include "platform/ui/image_dc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gi/raster_line.h"

namespace mvk {

namespace {

// Lines far outside the raster are cut to a margin around it first, so that a stray coordinate
// costs no more than a line across the picture. Lines within the margin are stepped whole, which
// keeps their pixels exactly where the whole line puts them.
bool clipToBox(double& x0, double& y0, double& x1, double& y1, double minX, double minY, double maxX,
               double maxY) {
    // The segment is x0 + t*dx for t in [t0, t1]; each box side narrows that span, and an empty
    // span means the segment misses the box.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to a side lies wholly on one side of it, and the sign of q tells
        // which.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // The new start is kept aside because the new end is computed from the old x0 and y0.
    const double nx0 = x0 + t0 * dx, ny0 = y0 + t0 * dy;
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = nx0;
    y0 = ny0;
    return true;
}

}  // namespace

// Negative sizes give an empty raster, where pixel() answers the background and nothing is drawn.
ImageDC::ImageDC(int width, int height, COLORREF background)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      background_(background),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background) {}

COLORREF ImageDC::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return background_;
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

int ImageDC::countNot(COLORREF background) const {
    return static_cast<int>(
        std::count_if(pixels_.begin(), pixels_.end(), [&](COLORREF c) { return c != background; }));
}

// Example: a 2 by 1 raster gives the header "P6\n2 1\n255\n", then six bytes, the red, green and
// blue of each pixel, rows from the top.
std::string ImageDC::toPpm() const {
    std::string out = "P6\n" + std::to_string(width_) + " " + std::to_string(height_) + "\n255\n";
    out.reserve(out.size() + pixels_.size() * 3);
    for (COLORREF c : pixels_) {
        out.push_back(static_cast<char>(GetRValue(c)));
        out.push_back(static_cast<char>(GetGValue(c)));
        out.push_back(static_cast<char>(GetBValue(c)));
    }
    return out;
}

// Example: width 1 or 0 gives before 0 and after 0, one pixel; width 4 gives before 1 and after 2,
// columns x-1 to x+2, so even widths lean right and down.
void ImageDC::plot(long x, long y, COLORREF colour, int penWidth) {
    // A wide pen is a square centred on the point.
    const long before = (penWidth - 1) / 2, after = penWidth / 2;
    for (long py = y - before; py <= y + after; ++py) {
        if (py < 0 || py >= height_)
            continue;
        for (long px = x - before; px <= x + after; ++px) {
            if (px >= 0 && px < width_)
                pixels_[static_cast<std::size_t>(py) * static_cast<std::size_t>(width_) +
                        static_cast<std::size_t>(px)] = colour;
        }
    }
}

void ImageDC::drawLine(POINT a, POINT b, const CPen& pen) {
    // Example: for a 100 by 50 raster the margin is 264, so only a line with an end left of -264,
    // above -264, right of 364 or below 314 is clipped.
    const double margin = 2.0 * std::max(width_, height_) + 64;
    long x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    auto outside = [&](long x, long y) {
        return x < -margin || y < -margin || x > width_ + margin || y > height_ + margin;
    };
    if (outside(x0, y0) || outside(x1, y1)) {
        double fx0 = static_cast<double>(x0), fy0 = static_cast<double>(y0);
        double fx1 = static_cast<double>(x1), fy1 = static_cast<double>(y1);
        if (!clipToBox(fx0, fy0, fx1, fy1, -margin, -margin, width_ + margin, height_ + margin))
            return;
        x0 = std::lround(fx0);
        y0 = std::lround(fy0);
        x1 = std::lround(fx1);
        y1 = std::lround(fy1);
    }
    mvk::gi::forEachLinePixel(x0, y0, x1, y1, [&](long x, long y) { plot(x, y, pen.color(), pen.width()); });
}

void ImageDC::drawPolygon(const POINT* points, int count, const CPen& pen, const CBrush* brush) {
    if (count < 1)
        return;
    if (brush && count >= 3) {
        long minY = points[0].y, maxY = points[0].y;
        for (int i = 1; i < count; ++i) {
            minY = std::min(minY, points[i].y);
            maxY = std::max(maxY, points[i].y);
        }
        minY = std::max(minY, 0L);
        maxY = std::min(maxY, static_cast<long>(height_) - 1);
        std::vector<double> crossings;
        for (long y = minY; y <= maxY; ++y) {
            // Edges count on the half-open span [y0, y1): a vertex on the scan line is met once.
            crossings.clear();
            for (int i = 0; i < count; ++i) {
                const POINT& p = points[i];
                const POINT& q = points[(i + 1) % count];
                // Horizontal edges never pass this test, so the division below never has q.y equal
                // to p.y.
                if ((p.y <= y && y < q.y) || (q.y <= y && y < p.y)) {
                    const double t = static_cast<double>(y - p.y) / static_cast<double>(q.y - p.y);
                    crossings.push_back(static_cast<double>(p.x) + t * static_cast<double>(q.x - p.x));
                }
            }
            std::sort(crossings.begin(), crossings.end());
            // Sorted crossings pair first with second, third with fourth; an odd last crossing
            // stays unpaired.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                // Pixel x is filled when left <= x < right: crossings 2.3 and 5.0 give from 3 and
                // to 4. The bounds -1 and 1e9 keep huge crossings within long before the cast.
                const long from = std::max(0L, static_cast<long>(std::ceil(std::max(crossings[i], -1.0))));
                const long to = std::min(static_cast<long>(width_) - 1,
                                         static_cast<long>(std::ceil(std::min(crossings[i + 1], 1e9))) - 1);
                for (long x = from; x <= to; ++x)
                    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                            static_cast<std::size_t>(x)] = brush->color();
            }
        }
    }
    // The outline goes over the fill, the last edge joining the last point to the first; a single
    // point draws a line to itself.
    for (int i = 0; i < count; ++i)
        drawLine(points[i], points[(i + 1) % count], pen);
}

}  // namespace mvk
