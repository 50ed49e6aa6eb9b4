/*
 * Turns one series record into the label and value texts of its data sheet, in a fixed order. Each
 * hub's bore range comes from HubBoreRange, and every figure is formatted through FormatNumber
 * with its unit appended.
 */
#include "catalogue/record_figures.h"

#include "catalogue/hub_styles.h"
#include "catalogue/number_text.h"

namespace {

// A size of 0 means the record has no such fastener and shows "-"; 4 gives "M4".
std::string ThreadText(double size) {
    return size == 0 ? std::string("-") : "M" + FormatNumber(size);
}

}  // namespace

// Equal bounds collapse to one figure: (3, 3) gives "3 mm" and (3, 8) gives "3 - 8 mm".
std::string BoreRangeText(double low, double high) {
    return low == high ? FormatNumber(low) + " mm" : FormatNumber(low) + " - " + FormatNumber(high) + " mm";
}

std::vector<std::pair<std::string, std::string>> RecordFigures(const LCKazSeries& r) {
    const BoreLimits left = HubBoreRange(r, true), right = HubBoreRange(r, false);
    std::vector<std::pair<std::string, std::string>> texts = {
        {"Outer diameter D", FormatNumber(r.outerDiameter) + " mm"},
        {"Overall length L", FormatNumber(r.overallLength) + " mm"},
        {"Bore, left hub", BoreRangeText(left.low, left.high)},
        {"Bore, right hub", BoreRangeText(right.low, right.high)},
        {"Clamp bolt", ThreadText(r.clampBoltSize)},
    };
    // The small-hub clamp bolt gets its own row only when it exists and differs from the first, so
    // the list has 9 or 10 rows.
    if (r.clampBoltSize2 != 0 && r.clampBoltSize2 != r.clampBoltSize)
        texts.emplace_back("Clamp bolt, small hub", ThreadText(r.clampBoltSize2));
    texts.emplace_back("Set screw", ThreadText(r.setScrewSize));
    texts.emplace_back("Rated torque", FormatNumber(r.ratedTorque) + " N\xc2\xb7m");
    texts.emplace_back("Maximum speed", FormatNumber(r.maxSpeed) + " r.p.m");
    texts.emplace_back("Mass", FormatNumber(r.mass) + " g");
    return texts;
}
