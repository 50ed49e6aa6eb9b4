// Primitives as the polylines a back-end strokes, for back-ends that cannot draw a curve or a
// dash pattern in drawing units.
#pragma once

#include <cstddef>
#include <vector>

#include "picture/picture.h"

namespace mvk::picture {

// A primitive as polylines in drawing units: curves as chords within `tolerance` of the curve,
// dashes cut out along the whole length (a dash pattern runs on across vertices), a dot as a
// polyline of two equal points, a fill as the outlines of its loops, a hatch as its pattern lines.
// Texts give nothing.
void strokes(const Primitive& item, const Pen& pen, double tolerance,
             std::vector<std::vector<AcGePoint2d>>& out);

// Polylines one after another in one array of points: what a view cuts a drawing's primitives
// into at every redraw, without an allocation for each dash.
class Polylines {
public:
    void clear() {
        points.clear();
        ends_.clear();
    }
    std::size_t size() const { return ends_.size(); }
    // Polyline i: its first point's index in `points`, and how many points it has.
    std::size_t first(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }
    std::size_t count(std::size_t i) const { return ends_[i] - first(i); }
    // The points added since the last polyline ended.
    std::size_t open() const { return points.size() - (ends_.empty() ? 0 : ends_.back()); }
    // Ends the polyline of the points added since the last one ended (none: nothing).
    void end() {
        if (open() > 0)
            ends_.push_back(points.size());
    }
    // Drops the points added since the last polyline ended.
    void drop() { points.resize(ends_.empty() ? 0 : ends_.back()); }

    std::vector<AcGePoint2d> points;

private:
    std::vector<std::size_t> ends_;  // one past each polyline's last point
};

// The same polylines after those in `out`.
void strokes(const Primitive& item, const Pen& pen, double tolerance, Polylines& out);

// A hatch's pattern lines clipped to its loops (even-odd rule): the start and end of each.
void hatchLines(const Primitive& hatch, std::vector<AcGePoint2d>& ends);

// Whether a view whose chords are cut within `tolerance` (half a pixel at the largest scale they
// serve, a quarter at the smallest) draws the hatch as the outlines of its loops: where its
// pattern lines would lie closer than two pixels even at the largest scale. Such lines blur into
// grey, and cost the most of anything to make and paint.
bool hatchAsOutline(const Primitive& hatch, double tolerance);

// The loops of a hatch as closed polylines within an eighth of its closest pattern spacing of
// them: its boundary, sampled finely enough for its pattern lines, has far more vertices than its
// outline needs where it is drawn (within a quarter pixel there), and the same at every scale.
void hatchOutline(const Primitive& hatch, Polylines& out);

// A circular arc as points within `tolerance` of it (at least 2 points; full circles closed).
std::vector<AcGePoint2d> tessellateArc(const AcGePoint2d& center, double radius, double start, double sweep,
                                       double tolerance);
// The same points after those in `pts`.
void appendArc(const AcGePoint2d& center, double radius, double start, double sweep, double tolerance,
               std::vector<AcGePoint2d>& pts);

// An arc's start and sweep, and its ends as offsets from its centre: what cutting it again at
// another tolerance takes besides the turn between its points.
struct ArcEnds {
    double radius = 0, start = 0, sweep = 0;
    double startX = 0, startY = 0, endX = 0, endY = 0;
};
ArcEnds arcEnds(double radius, double start, double sweep);
// How many chords the arc is cut into within `tolerance`: where this is the same at two
// tolerances, so are its points.
int arcPieces(double radius, double sweep, double tolerance);
// The same points as appendArc's for the arc of these ends.
void appendArc(const AcGePoint2d& center, double radius, const ArcEnds& ends, double tolerance,
               std::vector<AcGePoint2d>& pts);

}  // namespace mvk::picture
