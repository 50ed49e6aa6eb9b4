// The principal dimensions of a coupling as a data sheet shows them beside its views: the
// overall length and the outer diameter on the front view, and each hub's bore on the side view
// that looks into it. They are placed where DrawChosenCoupling draws the same request (its view,
// base hub, mirror and drawing angle), so that a sheet can draw them as dimension lines on the
// drawing's own geometry.
#pragma once

#include <string>
#include <vector>

#include "catalogue/draw_request.h"
#include "platform/ge/geometry.h"

struct DimensionLine {
    enum class Kind { Linear, Diameter };
    Kind kind = Kind::Linear;
    // Linear: the two points measured, on the part's outline. Diameter: the ends of a diameter
    // of the circle measured.
    AcGePoint2d from, to;
    // Linear: a unit vector from the outline to the side the dimension line stands on.
    AcGeVector2d outward;
    std::string text;  // "28.5", "Ø25" (UTF-8)
};

// The request's view's principal dimensions; none without a record.
std::vector<DimensionLine> PrincipalDimensions(const DrawRequest& request);
