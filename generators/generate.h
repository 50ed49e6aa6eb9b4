// The one place that knows every coupling generator: it picks the generator of a record's type.
// The generators share the frame (generators/frame.h) and never include this.
#pragma once

#include "catalogue/kaz_series.h"
#include "platform/db/database.h"

// The generator of the record's type for the view (kViewFront, kViewLeft, kViewRight): eOk or
// the status of the first failed step; eInvalidInput for a type that has no generator.
Acad::ErrorStatus GenerateSeries(LCKazSeries& series, int view);
