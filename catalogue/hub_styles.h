// What a hub style means, in one table: how each hub holds its shaft, which hubs of a disk
// coupling are the small ones on a neck, whether a disk coupling has a spacer, and which bores
// the selection dialog offers for each hub. The catalogue's checks, the selection dialog, the
// generators and the catalogue tool read the rules here rather than listing styles themselves.
#pragma once

#include <span>
#include <string>

#include "catalogue/kaz_series.h"

enum class HubHold { kClamp, kSetScrew };

struct HubStyleRule {
    // Heli-flexible, jaw and Oldham couplings: how each hub holds its shaft (a disk coupling's
    // hubs all clamp).
    HubHold left = HubHold::kClamp, right = HubHold::kClamp;
    // Disk couplings are drawn in this style; the other types are.
    bool disk = false, others = false;
    // Disk couplings: the hub is a small one on a neck (A type): its bores lie in dim44..dim45,
    // its clamp bolt is clampBoltSize2 and its figures are dim35 to dim47.
    bool smallLeft = false, smallRight = false;
    // Disk couplings: two disk packs with a spacer between them (else one pack).
    bool spacer = false;

    HubHold hold(bool leftHub) const { return leftHub ? left : right; }
    bool small(bool leftHub) const { return leftHub ? smallLeft : smallRight; }
    // The B types: a small left hub beside a full right one.
    bool smallLeftOnly() const { return smallLeft && !smallRight; }
};

// The rule of a style (kStyleA ... kStyleSS); a style outside them has the rule of none (both
// hubs clamp, nothing small, no spacer, not a disk style).
const HubStyleRule& HubStyleRuleOf(int hubStyle);

// A hub of the record clamps / holds with a set screw, in a style its type is drawn in (a disk
// coupling's hubs all clamp).
bool HasClampHub(const LCKazSeries& record);
bool HasSetScrewHub(const LCKazSeries& record);

// The catalogue sizes (outer diameters) the selection dialog offers, in its order.
std::span<const double> StandardSizes();

// The bore diameters the selection dialog offers, in its order.
std::span<const double> StandardBores();

// The bores a hub takes, low to high.
struct BoreLimits {
    double low = 0, high = 0;
    bool contains(double bore) const { return low <= bore && bore <= high; }
};
// The small hub's range (dim44..dim45) for a small hub that has one, else the record's.
BoreLimits HubBoreRange(const LCKazSeries& record, bool leftHub);

// Whether the selection dialog offers the standard bore for the hub: inside the hub's range and
// not one the maker does not make for that type, style and size.
bool BoreOffered(const LCKazSeries& record, bool leftHub, double bore);

// The clamp bolt of a record as the data sheet and the dialog show it: "-" without one, "M4",
// or the small hub's and the large hub's "M3/M4" where they differ.
std::string ClampBoltText(const LCKazSeries& record);
