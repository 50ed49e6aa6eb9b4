// The reference points a drawing of a record hangs on.
#pragma once

#include "catalogue/draw_request.h"
#include "catalogue/kaz_series.h"

// Sets leftPoint and rightPoint from the point of the base hub: the two lie
// overallLength - (dim09 + dim08) apart, the other way round when the drawing is mirrored.
void SetBasePoints(LCKazSeries& series, const AcGePoint2d& point, const DrawRequest& request);

// The left hub's reference point SetBasePoints gives when the base hub's point is `point` and the
// base is the right hub (fromRight) or the left one: every view is drawn about it, and a mirror
// or the drawing angle turns the drawing about it.
AcGePoint2d LeftBasePoint(const LCKazSeries& series, const AcGePoint2d& point, bool fromRight,
                          const DrawRequest& request);
