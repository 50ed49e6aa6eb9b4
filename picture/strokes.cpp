#include "picture/strokes.h"

#include <algorithm>
#include <cmath>

namespace mvk::picture {

std::vector<AcGePoint2d> tessellateArc(const AcGePoint2d& center, double radius, double start, double sweep,
                                       double tolerance) {
    // The chord of angle t stays within r(1 - cos(t/2)) of the arc.
    double step = M_PI / 4;
    if (radius > tolerance && tolerance > 0)
        step = std::min(step, 2 * std::acos(1 - tolerance / radius));
    int n = std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-6))), 1, 4096);
    std::vector<AcGePoint2d> pts;
    pts.reserve(static_cast<std::size_t>(n) + 1);
    // Each point is the one before turned by the step: one sine and cosine for the arc instead
    // of one a point (a view far out of a large drawing cuts a million curves at once). The
    // turn's rounding grows by about an ulp a step, far below a pixel; the last point is
    // placed exactly, so that closed circles close and arcs meet what they join.
    const double turn = sweep / n, c = std::cos(turn), sn = std::sin(turn);
    double x = radius * std::cos(start), y = radius * std::sin(start);
    for (int i = 0; i < n; ++i) {
        pts.emplace_back(center.x + x, center.y + y);
        const double nx = x * c - y * sn;
        y = x * sn + y * c;
        x = nx;
    }
    pts.emplace_back(center.x + radius * std::cos(start + sweep),
                     center.y + radius * std::sin(start + sweep));
    return pts;
}

namespace {

// Cuts a polyline into the dashes of the pattern, which runs on from vertex to vertex and
// starts afresh with each polyline.
void dashPolyline(const std::vector<AcGePoint2d>& pts, const std::vector<double>& pattern,
                  std::vector<std::vector<AcGePoint2d>>& out) {
    double period = 0;
    for (double d : pattern)
        period += std::fabs(d);
    if (!(period > 0)) {
        out.push_back(pts);
        return;
    }
    // Lengths too short to see at any size would make millions of pieces: such a pattern is
    // drawn solid.
    double total = 0;
    for (std::size_t i = 1; i < pts.size(); ++i)
        total += pts[i - 1].distanceTo(pts[i]);
    if (total / period > 100000) {
        out.push_back(pts);
        return;
    }
    std::size_t k = 0;                    // the element of the pattern being drawn
    double left = std::fabs(pattern[0]);  // what remains of it
    std::vector<AcGePoint2d> current;
    if (pattern[0] >= 0)
        current.push_back(pts[0]);
    // Ends the element at `at` and starts the next one there.
    auto advance = [&](const AcGePoint2d& at) {
        if (pattern[k] >= 0) {
            if (current.size() == 1)
                current.push_back(at);  // a dot
            out.push_back(std::move(current));
            current.clear();
        }
        k = (k + 1) % pattern.size();
        left = std::fabs(pattern[k]);
        if (pattern[k] >= 0)
            current.assign(1, at);
    };
    for (std::size_t i = 1; i < pts.size(); ++i) {
        AcGePoint2d a = pts[i - 1];
        const AcGePoint2d& b = pts[i];
        double len = a.distanceTo(b);
        // The period is above 0, so every round of the pattern moves on along the segment.
        while (left <= len) {
            AcGePoint2d cut = len > 0 ? a + (b - a) * (left / len) : a;
            if (left > 0 && pattern[k] >= 0)
                current.push_back(cut);
            len -= left;
            a = cut;
            advance(a);
        }
        left -= len;
        if (pattern[k] >= 0 && (current.empty() || !current.back().isEqualTo(b)))
            current.push_back(b);
    }
    bool on = pattern[k] >= 0;
    if (on && current.size() >= 2)
        out.push_back(std::move(current));
}

}  // namespace

void strokes(const Primitive& item, const Pen& pen, double tolerance,
             std::vector<std::vector<AcGePoint2d>>& out) {
    std::vector<AcGePoint2d> path;
    switch (item.kind) {
        case Primitive::Kind::Text:
            return;
        case Primitive::Kind::Segments:
            for (std::size_t i = 0; i + 1 < item.points.size(); i += 2)
                dashPolyline({item.points[i], item.points[i + 1]}, pen.dashes, out);
            return;
        case Primitive::Kind::Fill:
            for (const auto& loop : item.loops) {
                if (loop.empty())
                    continue;
                std::vector<AcGePoint2d> closed = loop;
                closed.push_back(loop.front());
                out.push_back(std::move(closed));
            }
            return;
        case Primitive::Kind::Polyline:
            path = item.points;
            break;
        case Primitive::Kind::Circle:
        case Primitive::Kind::Arc:
            path = tessellateArc(item.center, item.radius, item.start, item.sweep, tolerance);
            break;
    }
    if (path.size() >= 2)
        dashPolyline(path, pen.dashes, out);
}

}  // namespace mvk::picture
