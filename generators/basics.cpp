/*
 * Builds the front view's box from a record's figures, and reports records that cannot be drawn.
 */
#include "generators/basics.h"

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"

AcGePoint2dArray GetOutlinePoints(const LCKazSeries& s) {
    // The box starts dim08 left of leftPoint. With L 80 and D 40, it spans y0 - 20 to y0 + 20, and
    // its middle is at x0 + 40.
    const double x0 = s.leftPoint.x - s.dim08, y0 = s.leftPoint.y;
    const double L = s.overallLength, D = s.outerDiameter;
    return {{x0, y0 - D / 2}, {x0 + L, y0 - D / 2}, {x0 + L, y0 + D / 2}, {x0, y0 + D / 2},
            {x0, y0},         {x0 + L, y0},         {x0 + L / 2, y0}};
}

Acad::ErrorStatus ReportMisfit(const LCKazSeries& s, const char* what) {
    ZTPrintf("\nERROR : %s of %s do not fit together.", what, s.GetSpecCode().c_str());
    return Acad::eInvalidInput;
}
