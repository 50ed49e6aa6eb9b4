#include "generators/principal_dimensions.h"

#include <cmath>

#include "catalogue/kaz_series.h"
#include "catalogue/number_text.h"
#include "generators/base_points.h"
#include "generators/basics.h"

namespace {

constexpr const char* kDiameterSign = "\xc3\x98";  // Ø

// How the frame turns a finished drawing: mirrored across the vertical through the left
// reference point, then turned about it by the drawing angle, with the same transforms.
class FinishedPlacement {
public:
    FinishedPlacement(const AcGePoint2d& pivot, const DrawRequest& request) {
        const AcGePoint3d p(pivot.x, pivot.y, 0);
        if (request.has(kOptMirror))
            transform_ = AcGeMatrix3d::mirroring(AcGeLine3d(p, AcGePoint3d(pivot.x, pivot.y + 1, 0)));
        if (request.has(kOptFixedAngle))
            transform_ =
                AcGeMatrix3d::rotation(request.angle * M_PI / 180.0, AcGeVector3d::kZAxis, p) * transform_;
    }
    AcGeVector2d direction(const AcGeVector2d& v) const {
        AcGeVector3d d(v.x, v.y, 0);
        d.transformBy(transform_);
        return {d.x, d.y};
    }
    AcGePoint2d point(const AcGePoint2d& p) const {
        AcGePoint3d q(p.x, p.y, 0);
        q.transformBy(transform_);
        return {q.x, q.y};
    }

private:
    AcGeMatrix3d transform_;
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
