// The pixels of a straight line on a raster, for the back-ends that set pixels themselves (the
// dialogs' image device, the window's far-out frames).
#pragma once

namespace mvk::gi {

// Calls plot(x, y) for each pixel of the line from (x0, y0) to (x1, y1), both ends included, by
// Bresenham's stepping. The ends are the caller's to clip.
template <typename Integer, typename Plot>
void forEachLinePixel(Integer x0, Integer y0, Integer x1, Integer y1, Plot&& plot) {
    const Integer dx = x0 < x1 ? x1 - x0 : x0 - x1, dy = -(y0 < y1 ? y1 - y0 : y0 - y1);
    const Integer sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    Integer err = dx + dy;
    for (;;) {
        plot(x0, y0);
        if (x0 == x1 && y0 == y1)
            break;
        const Integer e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace mvk::gi
