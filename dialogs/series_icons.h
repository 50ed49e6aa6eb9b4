// The icons of the series list, one per coupling type, registered with the add-in's module.
#pragma once

#include "platform/win/resources.h"
#include "platform/win/types.h"

// Registers the four 16 x 16 icons under the ids of the build's series list (ZTSeriesIconId).
void ZTRegisterSeriesIcons(HINSTANCE module);
// The icon of a coupling type (16 x 16, ARGB, row by row); empty for a type outside the four.
IconImage SeriesIconImage(int typeCode);
