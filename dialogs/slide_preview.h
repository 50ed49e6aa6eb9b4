// The picture of the chosen coupling in the selection dialog's preview button: a slide of the
// add-in's slide library (MORVEK.SLB beside the plug-in), drawn to fit the button.
#pragma once

#include <string>

#include "platform/ui/dc.h"
#include "platform/ui/slide_file.h"

// Views of the preview: 1 the left side, 2 the right side, anything else the front.
// Only the right and bottom edges of item are used (the button's item rectangle starts at 0, 0).
void DrawCouplingPreview(CDC* dc, const RECT& item, int type, int hubStyle, int view, double angle);

// The slide library beside the plug-in.
constexpr const char* kSlideLibraryName = "MORVEK.SLB";

// The name of the slide that shows a type (0 to 3) and hub style (0 to 8) in a view: the front
// view of each type and style ("3_front_2"); a side view shows the kind of hub on that side
// ("0_screw", "0_clamp_h", "0_clamp").
std::string PreviewSlideName(int type, int hubStyle, int view);

// Draws the named slide of the library (the name in any letter case) into the rectangle, turned
// by angle (radians, counter-clockwise); nothing when the library or the slide is missing.
void DrawLibrarySlide(CDC* dc, const std::string& library, const std::string& name, const RECT& rect,
                      double angle);

// Draws the slide at the source's position: the rectangle black, the slide scaled to fit it
// whole, centred, turned by angle about the slide's centre. 1 when the slide's end record was
// reached; 0 when the data ended first or the slide draws more than a slide may (what was read is
// drawn), or the slide has no size.
int DrawSlide(CDC* dc, mvk::slide::ByteSource& source, const RECT& rect, double angle);
