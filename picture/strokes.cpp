#include "picture/strokes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mvk::picture {

std::vector<AcGePoint2d> tessellateArc(const AcGePoint2d& center, double radius, double start, double sweep,
                                       double tolerance) {
    std::vector<AcGePoint2d> pts;
    appendArc(center, radius, start, sweep, tolerance, pts);
    return pts;
}

namespace {

// A full circle from angle 0, as every circle of a picture is, takes its sines and cosines from
// a table: the same numbers, without the calls that cost the most of cutting it.
struct CircleTurns {
    std::array<double, 4097> cos{}, sin{};
    double endCos = std::cos(kTwoPi), endSin = std::sin(kTwoPi);
    CircleTurns() {
        for (int k = 1; k <= 4096; ++k) {
            cos[static_cast<std::size_t>(k)] = std::cos(kTwoPi / k);
            sin[static_cast<std::size_t>(k)] = std::sin(kTwoPi / k);
        }
    }
};

const CircleTurns& circleTurns() {
    static const CircleTurns turns;
    return turns;
}

bool fullCircleFromZero(double start, double sweep) {
    return sweep == kTwoPi && start == 0;
}

}  // namespace

int arcPieces(double radius, double sweep, double tolerance) {
    // The chord of angle t stays within r(1 - cos(t/2)) of the arc, and no chord spans more
    // than an eighth of a turn. Where the tolerance is over a sixth of the radius (a curve of a
    // few pixels) that eighth is within it already, and the arc's pieces do not depend on the
    // tolerance: no need to ask for the angle.
    double step = M_PI / 4;
    if (radius > tolerance && tolerance > 0 && tolerance < 0.16 * radius)
        step = std::min(step, 2 * std::acos(1 - tolerance / radius));
    return std::clamp(static_cast<int>(std::ceil(std::fabs(sweep) / std::max(step, 1e-6))), 1, 4096);
}

ArcEnds arcEnds(double radius, double start, double sweep) {
    if (fullCircleFromZero(start, sweep)) {
        const CircleTurns& turns = circleTurns();
        return {radius, start, sweep, radius, radius * 0.0, radius * turns.endCos, radius * turns.endSin};
    }
    return {radius,
            start,
            sweep,
            radius * std::cos(start),
            radius * std::sin(start),
            radius * std::cos(start + sweep),
            radius * std::sin(start + sweep)};
}

void appendArc(const AcGePoint2d& center, double radius, double start, double sweep, double tolerance,
               std::vector<AcGePoint2d>& pts) {
    appendArc(center, radius, arcEnds(radius, start, sweep), tolerance, pts);
}

void appendArc(const AcGePoint2d& center, double radius, const ArcEnds& ends, double tolerance,
               std::vector<AcGePoint2d>& pts) {
    const double sweep = ends.sweep;
    const int n = arcPieces(radius, sweep, tolerance);
    pts.reserve(pts.size() + static_cast<std::size_t>(n) + 1);
    // Each point is the one before turned by the step: one sine and cosine for the arc instead
    // of one a point (a view far out of a large drawing cuts a million curves at once). The
    // turn's rounding grows by about an ulp a step, far below a pixel; the last point is
    // placed exactly, so that closed circles close and arcs meet what they join.
    const bool circle = fullCircleFromZero(ends.start, sweep);
    const double turn = sweep / n;
    const double c = circle ? circleTurns().cos[static_cast<std::size_t>(n)] : std::cos(turn);
    const double sn = circle ? circleTurns().sin[static_cast<std::size_t>(n)] : std::sin(turn);
    double x = ends.startX, y = ends.startY;
    for (int i = 0; i < n; ++i) {
        pts.emplace_back(center.x + x, center.y + y);
        const double nx = x * c - y * sn;
        y = x * sn + y * c;
        x = nx;
    }
    pts.emplace_back(center.x + ends.endX, center.y + ends.endY);
}

namespace {

// Cuts a polyline into the dashes of the pattern, which runs on from vertex to vertex and
// starts afresh with each polyline.
void dashPolyline(const AcGePoint2d* pts, std::size_t n, const std::vector<double>& pattern, Polylines& out) {
    out.drop();
    const auto whole = [&] {
        out.points.insert(out.points.end(), pts, pts + n);
        out.end();
    };
    double period = 0;
    for (double d : pattern)
        period += std::fabs(d);
    if (!(period > 0)) {
        whole();
        return;
    }
    // Lengths too short to see at any size would make millions of pieces: such a pattern is
    // drawn solid.
    double total = 0;
    for (std::size_t i = 1; i < n; ++i)
        total += pts[i - 1].distanceTo(pts[i]);
    if (total / period > 100000) {
        whole();
        return;
    }
    // The dash being drawn is the points added to `out` since its last polyline ended.
    std::size_t k = 0;                    // the element of the pattern being drawn
    double left = std::fabs(pattern[0]);  // what remains of it
    if (pattern[0] >= 0)
        out.points.push_back(pts[0]);
    // Ends the element at `at` and starts the next one there.
    auto advance = [&](const AcGePoint2d& at) {
        if (pattern[k] >= 0) {
            if (out.open() == 1)
                out.points.push_back(at);  // a dot
            out.end();
        }
        k = (k + 1) % pattern.size();
        left = std::fabs(pattern[k]);
        if (pattern[k] >= 0)
            out.points.push_back(at);
    };
    for (std::size_t i = 1; i < n; ++i) {
        AcGePoint2d a = pts[i - 1];
        const AcGePoint2d& b = pts[i];
        double len = a.distanceTo(b);
        // The period is above 0, so every round of the pattern moves on along the segment.
        while (left <= len) {
            AcGePoint2d cut = len > 0 ? a + (b - a) * (left / len) : a;
            if (left > 0 && pattern[k] >= 0)
                out.points.push_back(cut);
            len -= left;
            a = cut;
            advance(a);
        }
        left -= len;
        if (pattern[k] >= 0 && (out.open() == 0 || !out.points.back().isEqualTo(b)))
            out.points.push_back(b);
    }
    if (pattern[k] >= 0 && out.open() >= 2)
        out.end();
    else
        out.drop();
}

}  // namespace

namespace {

// No hatch is cut into more lines than this per pattern line family: a pattern scale far too
// small for the boundary would otherwise make millions.
constexpr int kMaxHatchLines = 20000;

}  // namespace

void hatchLines(const Primitive& hatch, std::vector<AcGePoint2d>& ends) {
    ends.clear();
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& loop : hatch.loops)
        for (const auto& p : loop) {
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
    if (!(minX <= maxX && minY <= maxY))
        return;
    std::vector<double> hits;
    for (const HatchFamily& family : hatch.pattern) {
        const AcGeVector2d dir(std::cos(family.angle), std::sin(family.angle)), across(-dir.y, dir.x);
        const double spacing = family.spacing;
        if (!(spacing > 0) || !std::isfinite(spacing))
            continue;
        double lo = 1e300, hi = -1e300;
        for (double x : {minX, maxX})
            for (double y : {minY, maxY}) {
                double t = AcGeVector2d(x, y).dotProduct(across);
                lo = std::min(lo, t), hi = std::max(hi, t);
            }
        int count = 0;
        for (double off = std::ceil(lo / spacing) * spacing; off <= hi && count < kMaxHatchLines;
             off += spacing, ++count) {
            AcGePoint2d origin = AcGePoint2d(0, 0) + across * off;
            hits.clear();
            for (const auto& loop : hatch.loops) {
                for (std::size_t i = 0; i < loop.size(); ++i) {
                    const AcGePoint2d& p = loop[i];
                    const AcGePoint2d& q = loop[(i + 1) % loop.size()];
                    double sp = (p - origin).dotProduct(across), sq = (q - origin).dotProduct(across);
                    if ((sp > 0) == (sq > 0))
                        continue;
                    double t = sp / (sp - sq);
                    AcGePoint2d x = p + (q - p) * t;
                    hits.push_back((x - origin).dotProduct(dir));
                }
            }
            std::sort(hits.begin(), hits.end());
            for (std::size_t i = 0; i + 1 < hits.size(); i += 2) {
                ends.push_back(origin + dir * hits[i]);
                ends.push_back(origin + dir * hits[i + 1]);
            }
        }
    }
}

bool hatchAsOutline(const Primitive& hatch, double tolerance) {
    if (hatch.kind != Primitive::Kind::Hatch)
        return false;
    // The largest scale the chords serve has a pixel of twice the tolerance.
    for (const HatchFamily& family : hatch.pattern)
        if (family.spacing > 0 && family.spacing < 2 * (2 * tolerance))
            return true;
    return false;
}

void hatchOutline(const Primitive& hatch, Polylines& out) {
    double tolerance = 0;
    for (const HatchFamily& family : hatch.pattern)
        if (family.spacing > 0 && (tolerance == 0 || family.spacing / 8 < tolerance))
            tolerance = family.spacing / 8;
    // Reumann and Witkam's thinning, one pass: a chord runs from its first vertex on through the
    // vertices that lie within half the tolerance of the line along its first edge, so that it
    // stays within the tolerance of what it stands for. Far out, where this is drawn, a boundary
    // keeps a few vertices of the hundred a circle was sampled with.
    const double half2 = tolerance * tolerance / 4;
    out.drop();
    for (const auto& loop : hatch.loops) {
        if (loop.empty())
            continue;
        const std::size_t n = loop.size();
        const auto at = [&](std::size_t i) -> const AcGePoint2d& { return loop[i % n]; };
        out.points.push_back(loop.front());
        AcGePoint2d anchor = loop.front();
        double dx = 0, dy = 0;  // along the chord's first edge; none yet
        for (std::size_t i = 1; i <= n; ++i) {
            const AcGePoint2d& p = at(i);
            const double px = p.x - anchor.x, py = p.y - anchor.y;
            if (dx == 0 && dy == 0) {
                dx = px, dy = py;
                continue;
            }
            const double across = dx * py - dy * px;
            if (across * across <= half2 * (dx * dx + dy * dy))
                continue;
            anchor = at(i - 1);
            out.points.push_back(anchor);
            dx = p.x - anchor.x, dy = p.y - anchor.y;
        }
        out.points.push_back(loop.front());
        out.end();
    }
}

namespace {

void unflatten(const Polylines& lines, std::vector<std::vector<AcGePoint2d>>& out) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto from = lines.points.begin() + static_cast<std::ptrdiff_t>(lines.first(i));
        out.emplace_back(from, from + static_cast<std::ptrdiff_t>(lines.count(i)));
    }
}

}  // namespace

void strokes(const Primitive& item, const Pen& pen, double tolerance, Polylines& out) {
    out.drop();
    switch (item.kind) {
        case Primitive::Kind::Text:
            return;
        case Primitive::Kind::Segments:
            for (std::size_t i = 0; i + 1 < item.points.size(); i += 2)
                dashPolyline(item.points.data() + i, 2, pen.dashes, out);
            return;
        case Primitive::Kind::Hatch: {
            std::vector<AcGePoint2d> ends;
            hatchLines(item, ends);
            for (std::size_t i = 0; i + 1 < ends.size(); i += 2)
                dashPolyline(ends.data() + i, 2, pen.dashes, out);
            return;
        }
        case Primitive::Kind::Fill:
            for (const auto& loop : item.loops) {
                if (loop.empty())
                    continue;
                out.points.insert(out.points.end(), loop.begin(), loop.end());
                out.points.push_back(loop.front());
                out.end();
            }
            return;
        case Primitive::Kind::Polyline:
            if (item.points.size() >= 2)
                dashPolyline(item.points.data(), item.points.size(), pen.dashes, out);
            return;
        case Primitive::Kind::Circle:
        case Primitive::Kind::Arc: {
            const std::vector<AcGePoint2d> chords =
                tessellateArc(item.center, item.radius, item.start, item.sweep, tolerance);
            dashPolyline(chords.data(), chords.size(), pen.dashes, out);
            return;
        }
    }
}

void strokes(const Primitive& item, const Pen& pen, double tolerance,
             std::vector<std::vector<AcGePoint2d>>& out) {
    Polylines lines;
    strokes(item, pen, tolerance, lines);
    unflatten(lines, out);
}

}  // namespace mvk::picture
