// The reference points a drawing of a record hangs on.
#pragma once

#include "catalogue/draw_request.h"
#include "catalogue/kaz_series.h"

// Sets leftPoint and rightPoint from the point of the base hub: the two lie
// overallLength - (dim09 + dim08) apart, the other way round when the drawing is mirrored.
void SetBasePoints(LCKazSeries& series, const AcGePoint2d& point, const DrawRequest& request);
