// A dimension line a picture draws over a view of a drawing (a data sheet's principal
// dimensions): what it measures, in the drawing's coordinates, and its text. How it looks on
// paper (offsets, arrows, text height) is the back-end's, in paper units, so that it reads the
// same at every drawing scale.
#pragma once

#include <string>

#include "platform/ge/geometry.h"

namespace mvk::picture {

struct Dimension {
    // A diameter: from and to are the ends of a diameter of the circle measured. Otherwise a
    // distance between two points of the outline, its dimension line standing off toward outward.
    bool diameter = false;
    AcGePoint2d from, to;
    AcGeVector2d outward;  // unit vector, drawing coordinates
    std::string text;      // UTF-8
};

}  // namespace mvk::picture
