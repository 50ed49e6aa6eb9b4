// A picture of the drawing as SVG: every visible entity of model space on a white page, in its
// layer's colour, with its linetype's dashes; hatches as their pattern lines.
#pragma once

#include <string>

class AcDbDatabase;

namespace mvk {

// The SVG text of the drawing (empty drawings give an empty page).
std::string drawingToSvg(AcDbDatabase& db);
// Writes the picture whole or not at all; false (and why) when it cannot be written.
bool writeSvg(AcDbDatabase& db, const std::string& path, std::string& error);

// The RGB colour of a colour index (1..255) on a white page: index 7 is black here.
unsigned int colorIndexToRgb(unsigned short index);

}  // namespace mvk
