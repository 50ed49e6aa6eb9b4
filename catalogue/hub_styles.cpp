#include "catalogue/hub_styles.h"

#include "catalogue/number_text.h"

namespace {

constexpr HubHold kClamp = HubHold::kClamp;
constexpr HubHold kScrew = HubHold::kSetScrew;

// In the order of HubStyle.
constexpr HubStyleRule kRules[kStyleCount] = {
    // left  right   disk   others small L small R spacer
    {kClamp, kClamp, true, false, true, true, true},     // A: both hubs small, spacer
    {kClamp, kClamp, true, false, true, false, true},    // B: the left hub small, spacer
    {kClamp, kClamp, true, true, false, false, true},    // C: both hubs full, spacer
    {kClamp, kScrew, false, true, false, false, false},  // CS: clamp and set screw
    {kScrew, kScrew, false, true, false, false, false},  // S: set screws
    {kClamp, kClamp, true, false, true, true, false},    // SA: A with one disk pack
    {kClamp, kClamp, true, false, true, false, false},   // SB: B with one disk pack
    {kClamp, kClamp, true, true, false, false, false},   // SC: C with one disk pack
    {kScrew, kScrew, false, true, false, false, false},  // SS: set screws, short hubs
};
constexpr HubStyleRule kNoRule{};

constexpr double kStandardSizes[] = {16, 20, 25, 32, 42, 48, 54, 68};

constexpr double kStandardBores[] = {3,  4,  5,  6,  6.35, 8,  9.525, 10, 12, 12.7, 14, 15, 16, 18,
                                     19, 20, 22, 23, 24,   25, 26,    28, 30, 32,   34, 35, 36, 38};

// Bores of the standard list the maker does not make for a type, style and size, though they lie
// inside the hub's range.
struct Exclusion {
    int type;         // kTypeCount: any
    unsigned styles;  // bits of HubStyle
    int hubs;         // 1 left, 2 right, 3 both
    double bore;
    double size;      // 0: any size
    bool exceptSize;  // true: every size but `size`
};
constexpr unsigned bit(int style) {
    return 1u << style;
}
constexpr unsigned kB = bit(kStyleB) | bit(kStyleSB);
constexpr int kLeft = 1, kRight = 2, kBoth = 3;
constexpr Exclusion kExclusions[] = {
    // The B types' small left hub: no 26, and 23 only on size 68.
    {kTypeCount, kB, kLeft, 26, 0, false},
    {kTypeCount, kB, kLeft, 23, 68, true},
    // Their full right hub: no 23 or 26, and no 19 on size 68.
    {kTypeCount, kB, kRight, 23, 0, false},
    {kTypeCount, kB, kRight, 26, 0, false},
    {kTypeCount, kB, kRight, 19, 68, false},
    // Disk couplings otherwise: no 23 in the C types, 25 only on size 54.
    {kTypeDC, bit(kStyleC) | bit(kStyleSC), kBoth, 23, 0, false},
    {kTypeDC, ~kB, kBoth, 25, 54, true},
    // Heli-flexible size 48 in C, S and SS: no 23.
    {kTypeHC, bit(kStyleC) | bit(kStyleS) | bit(kStyleSS), kBoth, 23, 48, false},
};

}  // namespace

const HubStyleRule& HubStyleRuleOf(int hubStyle) {
    return hubStyle >= 0 && hubStyle < kStyleCount ? kRules[hubStyle] : kNoRule;
}

bool HasClampHub(const LCKazSeries& record) {
    if (record.typeCode == kTypeDC)
        return true;
    const HubStyleRule& rule = HubStyleRuleOf(record.hubStyle);
    return rule.others && (rule.left == HubHold::kClamp || rule.right == HubHold::kClamp);
}

bool HasSetScrewHub(const LCKazSeries& record) {
    const HubStyleRule& rule = HubStyleRuleOf(record.hubStyle);
    return record.typeCode != kTypeDC && rule.others &&
           (rule.left == HubHold::kSetScrew || rule.right == HubHold::kSetScrew);
}

std::span<const double> StandardSizes() {
    return kStandardSizes;
}

std::span<const double> StandardBores() {
    return kStandardBores;
}

BoreLimits HubBoreRange(const LCKazSeries& record, bool leftHub) {
    return HubStyleRuleOf(record.hubStyle).small(leftHub) && record.dim45 > 0
               ? BoreLimits{record.dim44, record.dim45}
               : BoreLimits{record.minBore, record.maxBore};
}

bool BoreOffered(const LCKazSeries& record, bool leftHub, double bore) {
    if (!HubBoreRange(record, leftHub).contains(bore))
        return false;
    const int style = record.hubStyle;
    if (style < 0 || style >= kStyleCount)
        return true;
    for (const Exclusion& e : kExclusions) {
        if ((e.type != kTypeCount && e.type != record.typeCode) || !(e.styles & bit(style)) ||
            !(e.hubs & (leftHub ? kLeft : kRight)) || e.bore != bore)
            continue;
        const bool sizeMatches = e.size == 0 || (record.outerDiameter == e.size) != e.exceptSize;
        if (sizeMatches)
            return false;
    }
    return true;
}

std::string ClampBoltText(const LCKazSeries& record) {
    if (record.clampBoltSize == 0)
        return "-";
    if (record.clampBoltSize2 == 0 || record.clampBoltSize2 == record.clampBoltSize)
        return "M" + FormatNumber(record.clampBoltSize);
    const HubStyleRule& rule = HubStyleRuleOf(record.hubStyle);
    if (rule.smallLeft && rule.smallRight)
        return "M" + FormatNumber(record.clampBoltSize2);
    return "M" + FormatNumber(record.clampBoltSize2) + "/M" + FormatNumber(record.clampBoltSize);
}
