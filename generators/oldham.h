// The Oldham coupling: a left hub with a recess, a centre member whose tongue sits in that
// recess, and a right hub whose boss sits in the member; clamp or set-screw hubs.
#pragma once

#include "catalogue/draw_request.h"
#include "catalogue/kaz_series.h"
#include "platform/db/database.h"

Acad::ErrorStatus GenerateOldham(LCOCSeries& series, const DrawRequest& request);
