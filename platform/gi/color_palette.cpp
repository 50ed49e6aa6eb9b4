#include "platform/gi/color_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace mvk::gi {
namespace {

// The linear light of each 8-bit sRGB value: every pen of every picture asks for it, and pow()
// was most of the cost of choosing a pen's colour.
const std::array<double, 256>& linearLight() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = static_cast<double>(i) / 255.0;
            t[static_cast<std::size_t>(i)] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double channel(unsigned int rgb, int shift) {
    return linearLight()[(rgb >> shift) & 0xFF];
}

double luminance(unsigned int rgb) {
    return 0.2126 * channel(rgb, 16) + 0.7152 * channel(rgb, 8) + 0.0722 * channel(rgb, 0);
}

// Each channel moved the fraction t of the way towards the target (0 or 255).
unsigned int mix(unsigned int rgb, unsigned int target, double t) {
    unsigned int out = 0;
    for (int shift : {16, 8, 0}) {
        double c = (rgb >> shift) & 0xFF, goal = (target >> shift) & 0xFF;
        out |= static_cast<unsigned int>(std::lround(c + (goal - c) * t)) << shift;
    }
    return out;
}

constexpr double kMinimumContrast = 3.0;

}  // namespace

double contrastRatio(unsigned int a, unsigned int b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

unsigned int paletteRgb(unsigned short index) {
    static const unsigned int basic[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                           0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
    if (index < 10)
        return basic[index];
    if (index >= 250) {
        static const unsigned int greys[6] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
        return greys[std::min(index - 250, 5)];
    }
    // 10..249: 24 hues, each in five shades from full to dark, odd indices half-saturated.
    double hue = ((index - 10) / 10) * 15.0;
    int shade = (index % 10) / 2;
    bool pale = index % 2 == 1;
    double value = 1.0 - shade * 0.175;
    double saturation = pale ? 0.5 : 1.0;
    double c = value * saturation, x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2) - 1)), m = value - c;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue / 60.0) % 6) {
        case 0:
            r = c, g = x;
            break;
        case 1:
            r = x, g = c;
            break;
        case 2:
            g = c, b = x;
            break;
        case 3:
            g = x, b = c;
            break;
        case 4:
            r = x, b = c;
            break;
        default:
            r = c, b = x;
            break;
    }
    auto to8 = [](double v) { return static_cast<unsigned int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return (to8(r + m) << 16) | (to8(g + m) << 8) | to8(b + m);
}

unsigned int colorIndexToRgb(unsigned short index, unsigned int background) {
    background &= 0xFFFFFF;
    const bool light = luminance(background) > 0.18;  // brighter than a middle grey
    const unsigned int opposite = light ? 0x000000 : 0xFFFFFF;
    if (index == 7 || index == 0 || index > 255)
        return opposite;
    unsigned int rgb = paletteRgb(index);
    if (contrastRatio(rgb, background) >= kMinimumContrast)
        return rgb;
    // The least move towards the opposite that reaches the contrast (it grows with the move).
    double lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        double mid = (lo + hi) / 2;
        (contrastRatio(mix(rgb, opposite, mid), background) >= kMinimumContrast ? hi : lo) = mid;
    }
    return mix(rgb, opposite, hi);
}

}  // namespace mvk::gi
