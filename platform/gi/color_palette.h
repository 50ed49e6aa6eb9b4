// The colours of the colour index (1..255) as a screen or a picture shows them, on the
// background it is drawn on. One rule for every view of a drawing (pictures, windows), so that
// a layer looks the same wherever it is shown.
#pragma once

namespace mvk::gi {

constexpr unsigned int kWhiteBackground = 0xFFFFFF;
constexpr unsigned int kBlackBackground = 0x000000;

// The palette as the host shows it on its dark drawing area (0xRRGGBB); index 7 is white.
unsigned int paletteRgb(unsigned short index);

// The colour to draw an index with on the background (0xRRGGBB). Index 7 is the background's
// opposite (black on a light background, white on a dark one), as plotting does; every other
// colour keeps its hue but is darkened (on a light background) or lightened (on a dark one)
// just enough to stand out from it: a contrast ratio of at least 3 to 1 (relative luminance,
// as for graphics on the web), so yellow, green, cyan and the pale shades read on white.
unsigned int colorIndexToRgb(unsigned short index, unsigned int background);

// The contrast ratio of two colours (1 to 21).
double contrastRatio(unsigned int a, unsigned int b);

}  // namespace mvk::gi
