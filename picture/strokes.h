// Primitives as the polylines a back-end strokes, for back-ends that cannot draw a curve or a
// dash pattern in drawing units.
#pragma once

#include <vector>

#include "picture/picture.h"

namespace mvk::picture {

// A primitive as polylines in drawing units: curves as chords within `tolerance` of the curve,
// dashes cut out along the whole length (a dash pattern runs on across vertices), a dot as a
// polyline of two equal points, a fill as the outlines of its loops. Texts give nothing.
void strokes(const Primitive& item, const Pen& pen, double tolerance,
             std::vector<std::vector<AcGePoint2d>>& out);

// A circular arc as points within `tolerance` of it (at least 2 points; full circles closed).
std::vector<AcGePoint2d> tessellateArc(const AcGePoint2d& center, double radius, double start, double sweep,
                                       double tolerance);

}  // namespace mvk::picture
