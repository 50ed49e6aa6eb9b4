#include "generators/construct.h"

namespace {
// A line that misses by rounding only (a construction point exactly on the rim) still meets.
const AcGeTol& constructionTol() {
    static AcGeTol tol = [] {
        AcGeTol t;
        t.setEqualPoint(1e-9);
        return t;
    }();
    return tol;
}
}  // namespace

bool CircleYAt(const AcGePoint2d& center, double radius, double x, bool upper, double& y) {
    int n = 0;
    AcGePoint2d p1, p2;
    AcGeCircArc2d circle(center, radius);
    if (!circle.intersectWith(AcGeLine2d(AcGePoint2d(x, center.y), AcGeVector2d(0, 1)), n, p1, p2,
                              constructionTol()))
        return false;
    // The line runs upwards: the first point is the lower one.
    y = (n == 2 && upper) ? p2.y : p1.y;
    return true;
}

bool CircleXAt(const AcGePoint2d& center, double radius, double y, bool right, double& x) {
    int n = 0;
    AcGePoint2d p1, p2;
    AcGeCircArc2d circle(center, radius);
    if (!circle.intersectWith(AcGeLine2d(AcGePoint2d(center.x, y), AcGeVector2d(1, 0)), n, p1, p2,
                              constructionTol()))
        return false;
    x = (n == 2 && right) ? p2.x : p1.x;
    return true;
}

double ThreadDepth(double pitch) {
    return 0.86603 * 5 * 0.125 * pitch;
}
