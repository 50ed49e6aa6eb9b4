// A picture of the drawing as SVG: every visible entity of model space on a white page, in its
// layer's colour, with its linetype's dashes; hatches as their pattern lines.
#pragma once

#include <string>

class AcDbDatabase;

namespace mvk {
namespace picture {
struct Picture;
}

// How the SVG text writes a number: rounded to four decimals (a tenth of a micrometre in drawing
// units), without trailing zeros: "12", "-0.5", "3.1416"; "0" for a value that is not finite.
std::string svgNumber(double value);

// The SVG text of a picture (empty when a number in it is not finite).
std::string pictureToSvg(const picture::Picture& picture);

// The SVG text of the drawing (empty drawings give an empty page); colours follow the palette
// rule for a white background (mvk::gi::colorIndexToRgb). Empty, and why in error, when the
// drawing holds a value that is not a finite number.
std::string drawingToSvg(AcDbDatabase& db, std::string* error = nullptr);
// Writes the picture whole or not at all; false (and why) when it cannot be written, the old
// file then untouched.
bool writeSvg(AcDbDatabase& db, const std::string& path, std::string& error);

}  // namespace mvk
