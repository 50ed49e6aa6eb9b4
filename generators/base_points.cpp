#include "generators/base_points.h"

#include "catalogue/kaz_global.h"

void SetBasePoints(LCKazSeries& s, const AcGePoint2d& p) {
    double offset = s.overallLength - (s.dim09 + s.dim08);
    if (g_pKazGlobal && (g_pKazGlobal->options & kOptMirror))
        offset = -offset;
    if (s.drawFromRight) {
        s.rightPoint = p;
        s.leftPoint = AcGePoint2d(p.x - offset, p.y);
    } else {
        s.leftPoint = p;
        s.rightPoint = AcGePoint2d(p.x + offset, p.y);
    }
}
