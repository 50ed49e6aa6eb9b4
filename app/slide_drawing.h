// Slides and drawings: a drawing's visible entities as slide vectors (the previews shipped in
// MORVEK.SLB are made this way from the plug-in's own drawings), and a slide as a drawing, for
// pictures of it through the picture back-ends.
#pragma once

#include <string>

#include "platform/ui/slide_file.h"

class AcDbDatabase;

namespace mvk {

// The visible entities of the drawing's model space as lines of a slide `width` by `height`
// pixels: scaled to fit within a margin, centred; curves and linetype dashes as the picture
// layer gives them (texts are left out). Each line has its entity's colour number (ByLayer: the
// layer's), numbers above 16 as 7, since a slide preview knows only 0 to 16. False, and why, when
// the drawing has nothing to show or holds a value that is not a finite number.
bool drawingToSlide(AcDbDatabase& db, int width, int height, slide::Slide& slide, std::string& error);

// The slide's lines and fills as lines and solid hatches in the drawing's model space, in slide
// pixels (y up), each in its colour number. Colour 0 draws in the background colour of a slide
// and is left out. False, and why, when model space cannot be written.
bool slideToDrawing(const slide::Slide& slide, AcDbDatabase& db, std::string& error);

}  // namespace mvk
