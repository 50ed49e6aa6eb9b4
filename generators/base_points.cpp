#include "generators/base_points.h"

void SetBasePoints(LCKazSeries& s, const AcGePoint2d& p, const DrawRequest& request) {
    double offset = s.overallLength - (s.dim09 + s.dim08);
    if (request.has(kOptMirror))
        offset = -offset;
    if (s.drawFromRight) {
        s.rightPoint = p;
        s.leftPoint = AcGePoint2d(p.x - offset, p.y);
    } else {
        s.leftPoint = p;
        s.rightPoint = AcGePoint2d(p.x + offset, p.y);
    }
}
