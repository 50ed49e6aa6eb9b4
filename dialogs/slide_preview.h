// The picture of the chosen coupling in the selection dialog's preview button: a slide of the
// add-in's slide library (MORVEK.SLB beside the plug-in), drawn to fit the button.
#pragma once

#include "platform/ui/dc.h"

// Views of the preview: 1 the left side, 2 the right side, anything else the front.
// Only the right and bottom edges of item are used (the button's item rectangle starts at 0, 0).
void DrawCouplingPreview(CDC* dc, const RECT& item, int type, int hubStyle, int view, double angle);
