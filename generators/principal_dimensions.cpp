#include "generators/principal_dimensions.h"

#include <cmath>

#include "catalogue/kaz_series.h"
#include "catalogue/number_text.h"
#include "generators/base_points.h"
#include "generators/basics.h"

namespace {

constexpr const char* kDiameterSign = "\xc3\x98";  // Ø

// How the frame turns a finished drawing: mirrored across the vertical through the left
// reference point, then turned about it by the drawing angle.
class FinishedPlacement {
public:
    FinishedPlacement(const AcGePoint2d& pivot, const DrawRequest& request)
        : pivot_(pivot), mirror_(request.has(kOptMirror)) {
        const double turn = request.has(kOptFixedAngle) ? request.angle * M_PI / 180.0 : 0.0;
        cos_ = std::cos(turn);
        sin_ = std::sin(turn);
    }
    AcGeVector2d direction(const AcGeVector2d& v) const {
        const double x = mirror_ ? -v.x : v.x;
        return {x * cos_ - v.y * sin_, x * sin_ + v.y * cos_};
    }
    AcGePoint2d point(const AcGePoint2d& p) const { return pivot_ + direction(p - pivot_); }

private:
    AcGePoint2d pivot_;
    bool mirror_;
    double cos_ = 1, sin_ = 0;
};

}  // namespace

std::vector<DimensionLine> PrincipalDimensions(const DrawRequest& request) {
    std::vector<DimensionLine> dimensions;
    const LCKazSeries* s = request.record;
    if (!s)
        return dimensions;
    const AcGePoint2d P = LeftBasePoint(*s, AcGePoint2d(0, 0), request.baseAtRight != 0, request);
    const FinishedPlacement placed(P, request);
    const double D = s->outerDiameter, L = s->overallLength;
    if (request.view == kViewFront) {
        // The outline spans dim08 to the left of the left reference point to L beyond, about
        // the axis through it.
        const double left = P.x - s->dim08;
        const AcGePoint2d lowLeft(left, P.y - D / 2), lowRight(left + L, P.y - D / 2),
            highLeft(left, P.y + D / 2);
        dimensions.push_back({DimensionLine::Kind::Linear, placed.point(lowLeft), placed.point(lowRight),
                              placed.direction({0, -1}), FormatNumber(L)});
        dimensions.push_back({DimensionLine::Kind::Linear, placed.point(lowLeft), placed.point(highLeft),
                              placed.direction({-1, 0}), kDiameterSign + FormatNumber(D)});
        return dimensions;
    }
    const double bore = request.view == kViewLeft ? request.boreLeft : request.boreRight;
    if (!(bore > 0))
        return dimensions;
    // A diameter of the bore on the upward diagonal, clear of the axis lines.
    const AcGeVector2d half(bore / 2 * M_SQRT1_2, bore / 2 * M_SQRT1_2);
    dimensions.push_back({DimensionLine::Kind::Diameter, placed.point(P - half), placed.point(P + half),
                          AcGeVector2d(), kDiameterSign + FormatNumber(bore)});
    return dimensions;
}
