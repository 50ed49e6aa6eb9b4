// The jaw coupling: two hubs whose jaws interlock, with the elastic element between the jaw
// tips; the hubs clamped by a bolt across a slit or fixed by set screws.
#pragma once

#include "catalogue/draw_request.h"
#include "catalogue/kaz_series.h"
#include "platform/db/database.h"

Acad::ErrorStatus GenerateJaw(LCJCSeries& series, const DrawRequest& request);
