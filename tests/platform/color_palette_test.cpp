// The colour rule of every view of a drawing: index 7 against the background, every other
// index readable on it and still of its own hue.
#include <gtest/gtest.h>

#include "platform/gi/color_palette.h"

namespace {

using mvk::gi::colorIndexToRgb;
using mvk::gi::contrastRatio;

int channel(unsigned int rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

TEST(ColorPalette, SevenIsTheBackgroundsOpposite) {
    EXPECT_EQ(colorIndexToRgb(7, mvk::gi::kWhiteBackground), 0x000000u);
    EXPECT_EQ(colorIndexToRgb(7, mvk::gi::kBlackBackground), 0xFFFFFFu);
    EXPECT_EQ(colorIndexToRgb(7, 0xF0F0E8), 0x000000u) << "any light background";
    EXPECT_EQ(mvk::gi::paletteRgb(7), 0xFFFFFFu) << "the palette itself is the dark area's";
}

TEST(ColorPalette, EveryIndexReadsOnBothBackgroundsAndKeepsItsHue) {
    for (unsigned int background : {mvk::gi::kWhiteBackground, mvk::gi::kBlackBackground, 0xFFFFF0u}) {
        for (unsigned short index = 1; index <= 255; ++index) {
            unsigned int rgb = colorIndexToRgb(index, background);
            EXPECT_GE(contrastRatio(rgb, background), 3.0) << index << " on " << std::hex << background;
            unsigned int original = mvk::gi::paletteRgb(index);
            if (contrastRatio(original, background) >= 3.0) {
                EXPECT_EQ(rgb, original) << "colours that read already stay as they are: " << index;
            }
            // Darkening or lightening keeps the order of the channels (the hue).
            int r = channel(original, 16), g = channel(original, 8), b = channel(original, 0);
            int r2 = channel(rgb, 16), g2 = channel(rgb, 8), b2 = channel(rgb, 0);
            if (r > g + 8) {
                EXPECT_GE(r2, g2) << index;
            }
            if (g > b + 8) {
                EXPECT_GE(g2, b2) << index;
            }
            if (b > r + 8) {
                EXPECT_GE(b2, r2) << index;
            }
        }
    }
    // The light colours of a drawing's layers on white: darker, still of their colour.
    const unsigned int yellow = colorIndexToRgb(2, mvk::gi::kWhiteBackground);
    EXPECT_LT(channel(yellow, 16), 0xC0);
    EXPECT_EQ(channel(yellow, 16), channel(yellow, 8));
    EXPECT_EQ(channel(yellow, 0), 0);
    const unsigned int green = colorIndexToRgb(3, mvk::gi::kWhiteBackground);
    EXPECT_EQ(green & 0xFF00FF, 0u);
    EXPECT_LT(channel(green, 8), 0xC0);
    EXPECT_EQ(colorIndexToRgb(1, mvk::gi::kWhiteBackground), 0xFF0000u) << "red reads on white as it is";
    EXPECT_NE(colorIndexToRgb(5, mvk::gi::kBlackBackground), 0x0000FFu) << "blue is lightened on black";
}

}  // namespace
