// One chosen coupling drawn into the current drawing at the origin, the way the MORVEK command
// draws it, and left visible: for the batch drawings of `morvek draw` and the web configurator,
// which must hand out the same drawing for the same choice.
#pragma once

#include "catalogue/draw_request.h"
#include "catalogue/kaz_global.h"
#include "platform/db/database.h"

// Applies the request to the global state for this drawing only (its options, angle, base side,
// view and current record are put back when the drawing ends, however it ends, so that the
// settings file written at unload keeps the user's own), opens model space of the current
// drawing and runs the generator of the record's type. eOk, or the status of the first failed
// step (eInvalidInput without a record, eNotOpenForWrite when model space cannot be opened);
// what was drawn before a failure stays in the drawing.
Acad::ErrorStatus DrawChosenCoupling(ZTKazGlobal& global, const DrawRequest& request);
