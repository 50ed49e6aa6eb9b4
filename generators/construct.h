// The constructions the generators build their points from, done once through the platform's
// geometry: where a vertical or horizontal line meets a circle, on the side the drawing needs.
#pragma once

#include "platform/ge/geometry.h"

// The y where the vertical line through x meets the circle, above the centre (upper) or below.
// False when the line misses the circle.
bool CircleYAt(const AcGePoint2d& center, double radius, double x, bool upper, double& y);
// The x where the horizontal line through y meets the circle, right of the centre or left.
bool CircleXAt(const AcGePoint2d& center, double radius, double y, bool right, double& x);

// Thread depth of a metric thread of this pitch (the depth of a fully formed thread).
double ThreadDepth(double pitch);
