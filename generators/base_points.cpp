/*
 * Places a record's left and right reference points along one horizontal line, a fixed offset
 * apart, starting from the base hub's point. LeftBasePoint gives the same left point without
 * touching the record.
 */
#include "generators/base_points.h"

namespace {

double RightPointOffset(const LCKazSeries& s, const DrawRequest& request) {
    // For example, overallLength 100, dim09 15 and dim08 10 give an offset of 75, or -75 when
    // mirrored.
    const double offset = s.overallLength - (s.dim09 + s.dim08);
    return request.has(kOptMirror) ? -offset : offset;
}

}  // namespace

void SetBasePoints(LCKazSeries& s, const AcGePoint2d& p, const DrawRequest& request) {
    const double offset = RightPointOffset(s, request);
    if (s.drawFromRight) {
        s.rightPoint = p;
        s.leftPoint = AcGePoint2d(p.x - offset, p.y);
    } else {
        s.leftPoint = p;
        s.rightPoint = AcGePoint2d(p.x + offset, p.y);
    }
}

AcGePoint2d LeftBasePoint(const LCKazSeries& s, const AcGePoint2d& p, bool fromRight,
                          const DrawRequest& request) {
    return fromRight ? AcGePoint2d(p.x - RightPointOffset(s, request), p.y) : p;
}
