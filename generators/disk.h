// The disk coupling: two hubs joined through one or two packs of thin disks bolted alternately
// to the hubs (and to a spacer between the packs in styles A, B and C).
#pragma once

#include "catalogue/draw_request.h"
#include "catalogue/kaz_series.h"
#include "platform/db/database.h"

Acad::ErrorStatus GenerateDisk(LCDCSeries& series, const DrawRequest& request);

// The front view's outline: hubs, spacer, disk packs with their bolts, centre lines and the
// spec code. Styles CS, S and SS have no disk coupling front view: refused with a message.
Acad::ErrorStatus DrawDiskFrontView(LCDCSeries& series, const DrawRequest& request);
