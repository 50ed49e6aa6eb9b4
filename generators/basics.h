// What every generator, fastener and side view reads before it draws: the views, the drawing
// options of the run, and the box of the front view.
#pragma once

#include "catalogue/draw_request.h"
#include "catalogue/kaz_series.h"
#include "platform/db/database.h"

// Views a generator draws.
enum GeneratedView { kViewFront = 0, kViewLeft = 1, kViewRight = 2 };

// R1..R7 of the front view's box, hung on leftPoint: the four corners from the bottom left
// counter-clockwise, then the left and right ends of the axis and its middle.
AcGePoint2dArray GetOutlinePoints(const LCKazSeries& series);

// Prints that parts of the record do not fit together ("The clamp slit and the bore of
// JC25CS8-10 do not fit together.") and returns eInvalidInput: a record whose figures cannot be
// drawn stops the drawing with this.
Acad::ErrorStatus ReportMisfit(const LCKazSeries& series, const char* what);
