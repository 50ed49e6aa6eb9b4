// The heli-flexible coupling: one body with a helical slit, drawn as three slanted slits and two
// half slits, with a clamp or set-screw hub at each end.
#pragma once

#include "catalogue/draw_request.h"
#include "catalogue/kaz_series.h"
#include "platform/db/database.h"

Acad::ErrorStatus GenerateHeliFlexible(LCHCSeries& series, const DrawRequest& request);
