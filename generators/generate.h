// The one place that knows every coupling generator: it picks the generator of a record's type.
// The generators share the frame (generators/frame.h) and never include this.
#pragma once

#include "catalogue/draw_request.h"
#include "catalogue/kaz_series.h"
#include "platform/db/database.h"

// The generator of the record's type for the request's view (kViewFront, kViewLeft, kViewRight)
// with its options and angle: eOk or the status of the first failed step; eInvalidInput for a
// type that has no generator. The series is what is drawn (the request's record is not read).
Acad::ErrorStatus GenerateSeries(LCKazSeries& series, const DrawRequest& request);
// The same with the global state's options and angle: a command's own run, and the tests.
Acad::ErrorStatus GenerateSeries(LCKazSeries& series, int view);
