/*
 * Checks catalogue records one at a time. CheckCatalogue builds a RecordCheck for each record, and
 * its run appends each broken rule to one shared violation list. run checks the style first, then
 * the values, then the fasteners, and stops once any of these adds a violation, because the
 * geometry after them depends on them. Under Loadable rules it adds only the count checks;
 * otherwise it hands off to the construction checks for the record's type. Under All rules
 * CheckCatalogue also flags records that repeat an earlier type, style and outer diameter.
 * RefuseUnloadableRecords runs the Loadable check and drops each record that has a violation.
 */
#include "catalogue/catalogue_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>

#include "catalogue/catalogue_source.h"
#include "catalogue/hub_styles.h"
#include "catalogue/number_text.h"

namespace {

std::string num(double v) {
    return FormatNumber(v);
}

// Compares each bore exactly with the standard list, so 9.99 does not pass for 10. An empty list
// makes every bore fail.
bool isStandardBore(double v) {
    const std::span<const double> bores = StandardBores();
    return std::find(bores.begin(), bores.end(), v) != bores.end();
}

// Thread depth from the pitch, as the fastener drawings compute it.
double threadDepth(double pitch) {
    // For a pitch of 1 the depth is about 0.541; for a pitch of 0.7 it is about 0.379.
    return 0.86603 * 5 * 0.125 * pitch;
}

// Steps with the outer diameter: 16 gives 0.23, 25 gives 0.3, and anything above 40 gives 1.0.
double cornerRadiusOf(double d) {
    return d <= 16.0 ? 0.23 : (d <= 40.0 ? 0.3 : 1.0);
}

// Holds references to the record, the fastener tables and the shared output, so it must not
// outlive them. run is its only public entry point.
class RecordCheck {
public:
    RecordCheck(std::size_t index, const LCKazSeries& r, const ZTKazGlobal& g, CatalogueRules rules,
                std::vector<CatalogueViolation>& out)
        : index_(index), r_(r), g_(g), rules_(rules), out_(out) {}

    void run();

private:
    // index_ is the 1-based position that CheckCatalogue passes in, so messages and the refusal
    // code can name the record.
    void fail(const std::string& field, const std::string& rule) {
        // The model code is only built for a message: every record of every catalogue read
        // passes through here.
        out_.push_back({index_, SeriesModelCode(r_), field, rule});
    }
    // Records the rule when the condition does not hold; returns the condition.
    bool require(bool ok, const std::string& field, const std::string& rule) {
        if (!ok)
            fail(field, rule);
        return ok;
    }

    void checkValues();
    void checkCounts();
    void checkBores(const char* minName, double lo, const char* maxName, double hi, double hubDiameter);
    void checkFasteners();
    // A clamp hub's bolt: in the side view across the slit, in the front view between the end
    // face and the cross slit.
    struct ClampSet {
        const char* offsetName;  // lateral offset e
        double offset;
        const char* axialName;  // distance from the end face
        double axial;
        const char* depthName;
        double seatHeight;  // height of the bolt seat above the axis
        const char* lengthName;
        double length;
        const char* sizeName;
        double size;
        // hubDiameter is the circle the bolt and counterbore must stay inside, and largestBore is
        // the bore the clearance hole must clear. For the small disk hub these are dim36 and dim45
        // rather than D and maxBore.
        double hubDiameter;
        double largestBore;
        double slitEnd;  // the axial room for the counterbore: slit centre - slit width / 2
        const char* slitName;
    };
    void checkClamp(const ClampSet& c);
    void checkSetScrew(const char* hubName, double hubLength);
    void checkSlit(const char* centreName, double centre, double lo, double hi, const std::string& where);
    void checkHC();
    void checkJC();
    void checkDC();
    void checkOC();

    // A hub of the record clamps; a hub holds with a set screw.
    bool isClampStyle() const { return HasClampHub(r_); }
    bool isScrewStyle() const { return HasSetScrewHub(r_); }
    // Only disk couplings can have a small hub, and only in styles whose rule marks a small left
    // hub.
    bool hasSmallHub() const { return r_.typeCode == kTypeDC && HubStyleRuleOf(r_.hubStyle).smallLeft; }

    std::size_t index_;
    const LCKazSeries& r_;
    const ZTKazGlobal& g_;
    CatalogueRules rules_;
    std::vector<CatalogueViolation>& out_;
    // run sets these before any check reads them; they stay zero until then.
    double D_ = 0, L_ = 0, rC_ = 0;
};

void RecordCheck::run() {
    D_ = r_.outerDiameter;
    L_ = r_.overallLength;
    rC_ = cornerRadiusOf(D_);
    // An out-of-range style stops the check at once, because every later step looks the style up.
    if (!require(r_.hubStyle >= 0 && r_.hubStyle < kStyleCount, "hubStyle",
                 "must be 0 to 8 (A, B, C, CS, S, SA, SB, SC, SS), is " + std::to_string(r_.hubStyle))) {
        return;
    }
    // A disk coupling in a non-disk style stops here too, before the disk geometry looks up its
    // small-hub flags.
    if (r_.typeCode == kTypeDC &&
        !require(HubStyleRuleOf(r_.hubStyle).disk, "hubStyle",
                 std::string("disk couplings are drawn in styles A, B, C, SA, SB, SC only, not ") +
                     HubStyleCode(r_.hubStyle))) {
        return;
    }
    // out_ already holds the violations of earlier records, so a change in its size is what shows
    // that this record failed a step.
    std::size_t before = out_.size();
    checkValues();
    if (out_.size() != before)
        return;  // the geometry below needs finite, positive sizes
    checkFasteners();
    if (out_.size() != before)
        return;  // and the fastener rows
    // Loadable rules stop after the counts; the construction rules of each type run only under
    // All.
    if (rules_ == CatalogueRules::Loadable) {
        checkCounts();
        return;
    }
    switch (r_.typeCode) {
        case kTypeHC:
            checkHC();
            break;
        case kTypeJC:
            checkJC();
            break;
        case kTypeDC:
            checkDC();
            break;
        case kTypeOC:
            checkOC();
            break;
        default:
            break;
    }
}

// The figures the generators loop over or divide by.
void RecordCheck::checkCounts() {
    // Repeats the jaw count and slit pitch tests of checkJC and checkHC, because under Loadable
    // rules those type checks never run, yet the generators loop over or divide by these figures.
    if (r_.typeCode == kTypeJC) {
        // The downcast relies on the record's concrete class matching its typeCode, as
        // CreateSeries pairs them.
        const int count = static_cast<const LCJCSeries&>(r_).jcCount;
        require(count >= 2 && count <= 4, "jcCount", "must be 2, 3 or 4, is " + std::to_string(count));
    } else if (r_.typeCode == kTypeHC) {
        const auto& hc = static_cast<const LCHCSeries&>(r_);
        require(hc.hc25 > 0, "hc25", "the slit pitch must be above 0");
        require(hc.hc24 > 0, "hc24", "must be above 0");
    }
}

void RecordCheck::checkValues() {
    // A non-finite value gets only the first message. The continue skips the sign test, so -inf
    // reports "must be a number" and not also "negative".
    for (const SeriesValue& v : SeriesValues(r_.typeCode)) {
        double x = v.get(r_);
        if (!require(std::isfinite(x), v.name, "must be a number, is " + num(x)))
            continue;
        require(x >= 0, v.name, "must not be negative, is " + num(x));
    }
    require(D_ > 0, "outerDiameter", "must be above 0");
    require(L_ > 0, "overallLength", "must be above 0");
    require(r_.ratedTorque > 0, "ratedTorque", "must be above 0");
    require(r_.mass > 0, "mass", "must be above 0");
    require(r_.maxSpeed > 0, "maxSpeed", "must be above 0");
    // Reported under dim08. For example, overallLength 30 with dim08 12 and dim09 20 gives 32,
    // which fails.
    require(
        r_.dim08 + r_.dim09 <= L_, "dim08",
        "dim08 + dim09 (" + num(r_.dim08 + r_.dim09) + ") must not exceed overallLength (" + num(L_) + ")");
    // The name array and the value array are parallel, 13 entries each: the name at i labels the
    // value at i. Both must keep the same order and length.
    if (r_.typeCode != kTypeDC) {
        const char* diskOnly[] = {"dim35", "dim36", "dim37", "dim38", "dim39",          "dim40", "dim41",
                                  "dim42", "dim43", "dim44", "dim45", "clampBoltSize2", "dim47"};
        const double values[] = {r_.dim35, r_.dim36,          r_.dim37, r_.dim38, r_.dim39,
                                 r_.dim40, r_.dim41,          r_.dim42, r_.dim43, r_.dim44,
                                 r_.dim45, r_.clampBoltSize2, r_.dim47};
        for (std::size_t i = 0; i < std::size(values); ++i) {
            require(values[i] == 0, diskOnly[i], "only disk couplings carry it; must be 0");
        }
    }
    // For the main bores the outer diameter stands in as the hub diameter.
    checkBores("minBore", r_.minBore, "maxBore", r_.maxBore, D_);
}

void RecordCheck::checkBores(const char* minName, double lo, const char* maxName, double hi,
                             double hubDiameter) {
    // Every rule is reported on its own, so a non-standard bore that is also larger than maxBore
    // yields two violations.
    require(isStandardBore(lo), minName, "must be one of the standard bores, is " + num(lo));
    require(isStandardBore(hi), maxName, "must be one of the standard bores, is " + num(hi));
    require(lo <= hi, minName,
            std::string(minName) + " (" + num(lo) + ") must not exceed " + maxName + " (" + num(hi) + ")");
    // The comparison is strict: a maxBore equal to the hub diameter fails.
    require(hi < hubDiameter, maxName,
            std::string(maxName) + " (" + num(hi) + ") must be smaller than the hub diameter (" +
                num(hubDiameter) + ")");
}

void RecordCheck::checkFasteners() {
    // A size of 0, a size missing from the bolt rows and a size missing from the boring rows all
    // give the same message.
    auto needRows = [&](const char* name, double size) {
        require(size > 0 && g_.FindBolt(size) && g_.FindBoring(size), name,
                std::string("M") + num(size) + " is not a clamp bolt of the fastener tables");
    };
    if (isClampStyle()) {
        needRows("clampBoltSize", r_.clampBoltSize);
        require(r_.dim12 > 0, "dim12", "the clamp slit width must be above 0");
        require(r_.dim13 > 0, "dim13", "the cross slit width must be above 0");
        require(r_.dim22 > 0, "dim22", "the clamp bolt length must be above 0");
        // For disk couplings checkDC compares the slit with the bores of each hub kind instead,
        // under All rules only.
        if (r_.typeCode != kTypeDC) {
            require(r_.dim12 < r_.minBore, "dim12",
                    "the clamp slit (" + num(r_.dim12) + ") must be narrower than the smallest bore (" +
                        num(r_.minBore) + ")");
        }
    } else {
        // A style without a clamp must carry 0 here, so that no bolt row is linked for it.
        require(r_.clampBoltSize == 0, "clampBoltSize",
                std::string("style ") + HubStyleCode(r_.hubStyle) + " has no clamp bolt; must be 0");
    }
    if (isScrewStyle()) {
        require(r_.setScrewSize > 0 && g_.FindTap(r_.setScrewSize), "setScrewSize",
                "M" + num(r_.setScrewSize) + " is not a set screw of the fastener tables");
    } else {
        require(r_.setScrewSize == 0, "setScrewSize",
                std::string("style ") + HubStyleCode(r_.hubStyle) + " has no set screw; must be 0");
    }
    if (r_.typeCode == kTypeDC) {
        // The small hub is clamped by a second bolt, and that bolt needs its own table rows and
        // its own length.
        if (hasSmallHub()) {
            needRows("clampBoltSize2", r_.clampBoltSize2);
            require(r_.dim47 > 0, "dim47", "the small hub's clamp bolt length must be above 0");
        } else {
            require(r_.clampBoltSize2 == 0, "clampBoltSize2", "styles C and SC have no small hub; must be 0");
        }
        // 0 means there are no flange holes; any other size must be a tapped-hole row.
        require(r_.dim39 == 0 || g_.FindTap(r_.dim39), "dim39",
                "M" + num(r_.dim39) + " is not a tapped hole of the fastener tables (0 = none)");
    }
}

void RecordCheck::checkClamp(const ClampSet& c) {
    const tagBOLT* bolt = g_.FindBolt(c.size);
    const tagBORING* boring = g_.FindBoring(c.size);
    if (!bolt || !boring)
        return;  // reported with the fasteners
    // Coordinates put the axis at the origin, with offset measured across the slit and heights
    // above the axis. rd is the hub radius, rc the counterbore radius, rh the clearance hole
    // radius and rs the bolt radius.
    const double rd = c.hubDiameter / 2;
    const double rc = boring->counterboreDiameter / 2;
    const double rh = boring->holeDiameter / 2;
    const double rs = bolt->size / 2;
    const double b = r_.dim12;
    const std::string m = "M" + num(c.size);
    // Side view: the bolt crosses the slit between the bore and the hub rim.
    require(c.offset - rh > c.largestBore / 2, c.offsetName,
            "the " + m + " clearance hole (" + num(c.offset) + " - " + num(rh) +
                ") must clear the largest bore's radius (" + num(c.largestBore / 2) + ")");
    require(c.offset + rc < rd, c.offsetName,
            "the " + m + " counterbore (" + num(c.offset) + " + " + num(rc) +
                ") must lie inside the hub circle (radius " + num(rd) + ")");
    if (c.offset + rc >= rd)
        return;  // the heights below need the construction to meet
    // top is the height of the hub circle above the axis at the counterbore's inner edge, x =
    // offset - rc. The seat must stay below it.
    const double top = std::sqrt(rd * rd - (c.offset - rc) * (c.offset - rc));
    // The seat must sit above both the clamp slit half-width and the cross slit half-width.
    require(c.seatHeight > b / 2 && c.seatHeight > r_.dim13 / 2 && c.seatHeight < top, c.depthName,
            "the bolt seat (" + num(c.seatHeight) + " above the axis) must lie between the slit (" +
                num(std::max(b, r_.dim13) / 2) + ") and the hub surface (" + num(top) + ")");
    // The bolt runs down from the seat. Seat 5 and length 12 put the tip at -7, which must lie
    // below -b/2 and above the hub circle at the bolt's outer flank, x = offset + rs.
    const double tip = c.seatHeight - c.length;
    const double bottom = -std::sqrt(rd * rd - (c.offset + rs) * (c.offset + rs));
    require(tip < -b / 2 && tip > bottom, c.lengthName,
            "the bolt tip (" + num(tip) + ") must lie across the slit (below " + num(-b / 2) +
                ") and inside the hub (above " + num(bottom) + ")");
    // Front view: the counterbore between the hub's end face and its cross slit.
    require(c.axial - rc >= 0 && c.axial + rc <= c.slitEnd, c.axialName,
            "the " + m + " counterbore (" + num(c.axial) + " +- " + num(rc) +
                ") must lie between the end face and the " + c.slitName + " slit (" + num(c.slitEnd) + ")");
}

void RecordCheck::checkSetScrew(const char* hubName, double hubLength) {
    // A size missing from the tap rows was already reported by checkFasteners, and run would have
    // stopped before reaching this.
    const tagTAP* tap = g_.FindTap(r_.setScrewSize);
    if (!tap)
        return;
    const double s = tap->size;
    const double t = threadDepth(tap->pitch);
    // dim18 is the screw centre measured from the hub end. The screw's full width must lie
    // strictly between 0 and hubLength.
    require(r_.dim18 - s / 2 > 0 && r_.dim18 + s / 2 < hubLength, "dim18",
            "the M" + num(s) + " set screw (" + num(r_.dim18) + " +- " + num(s / 2) +
                ") must lie inside the " + hubName + " (0 to " + num(hubLength) + ")");
    // Example: M4 with pitch 0.7 gives a depth of about 0.379 and a root radius of about 1.621,
    // which lies inside a 4 bore's radius of 2.
    require(s / 2 - t < r_.minBore / 2, "setScrewSize",
            "the thread root of M" + num(s) + " (radius " + num(s / 2 - t) +
                ") must lie inside the smallest bore (radius " + num(r_.minBore / 2) + ")");
}

void RecordCheck::checkSlit(const char* centreName, double centre, double lo, double hi,
                            const std::string& where) {
    // Every slit tested here has width dim13, with strict bounds. Example: centre 5 and width 2
    // span 4 to 6, which must lie inside lo to hi.
    const double w = r_.dim13;
    require(centre - w / 2 > lo && centre + w / 2 < hi, centreName,
            "the slit (" + num(centre) + " +- " + num(w / 2) + ") must lie inside the " + where + " (" +
                num(lo) + " to " + num(hi) + ")");
}

void RecordCheck::checkHC() {
    const auto& hc = static_cast<const LCHCSeries&>(r_);
    const double p = hc.hc25;
    const double h = hc.hc24;
    // Tested again because under All rules checkCounts does not run, and the hub length below
    // needs a positive pitch and half-slit length.
    if (!require(p > 0, "hc25", "the slit pitch must be above 0") ||
        !require(h > 0, "hc24", "must be above 0"))
        return;
    // Where the outermost slit edges cross the outline: the end of each solid hub.
    const double fullEdge = 0.2 * std::hypot(p, D_) / D_;
    const double halfEdge = 0.2 * std::hypot(h / 2 - 1.5 * p, D_ / 2) / (D_ / 2);
    // Example: L 30, p 4, D 20, h 8 gives a fullEdge and halfEdge of about 0.204 each, so the hub
    // ends at 15 - 6 - 0.204, about 8.796.
    const double hubEnd = L_ / 2 - 1.5 * p - std::max(fullEdge, halfEdge);
    require(hubEnd > rC_ + 0.5, "hc25",
            "the slits (" + num(1.5 * p) +
                " either side of the middle) must leave a hub at each end, hub length " + num(hubEnd));
    require(h / 2 < L_ / 2 - rC_, "hc24", "the half slits must start inside the body");
    // The bore depth steps with the diameter: dim08 + 0.1 up to 20, + 0.5 up to 32, + 1.0 up to
    // 42, and dim08 itself above 42. Each later test overwrites the earlier one.
    double eb = r_.dim08 + 0.1;
    if (D_ > 20.0)
        eb = r_.dim08 + 0.5;
    if (D_ > 32.0)
        eb = r_.dim08 + 1.0;
    if (D_ > 42.0)
        eb = r_.dim08;
    require(eb > 0 && eb < L_ / 2 - h / 2, "dim08",
            "the shaft bore (" + num(eb) + " deep) must end before the half slits start on the axis (" +
                num(L_ / 2 - h / 2) + ")");
    require(r_.maxBore + 1.0 < D_, "maxBore",
            "the relief bore (largest bore + 1) must be smaller than the body");
    if (isClampStyle()) {
        // The slit lies between the corner radius and the hub end. The seat height is D/2 - dim17,
        // and the counterbore's room ends at the near edge of the cross slit.
        checkSlit("dim14", r_.dim14, rC_, hubEnd, "hub (up to the helical slits)");
        checkClamp({"dim15", r_.dim15, "dim16", r_.dim16, "dim17", D_ / 2 - r_.dim17, "dim22", r_.dim22,
                    "clampBoltSize", r_.clampBoltSize, D_, r_.maxBore, r_.dim14 - r_.dim13 / 2, "cross"});
    }
    if (isScrewStyle())
        checkSetScrew("hub (up to the helical slits)", hubEnd);
}

void RecordCheck::checkJC() {
    const auto& jc = static_cast<const LCJCSeries&>(r_);
    const double a1 = jc.jc24, a2 = jc.jc25, k = jc.jc26, w = jc.jc27;
    const double r = rC_;
    // ok collects every result with &=, so all the basic faults are reported before the check
    // stops.
    bool ok = require(a1 > 2 * r, "jc24", "the left hub body must be longer than two corner radii");
    ok &= require(a2 > 2 * r, "jc25", "the right hub body must be longer than two corner radii");
    ok &= require(k > r, "jc26", "the jaws must be longer than the corner radius (" + num(r) + ")");
    ok &= require(w > 2 * r && w < D_, "jc27",
                  "the jaw width must lie between two corner radii and the diameter");
    ok &= require(jc.jcCount >= 2 && jc.jcCount <= 4, "jcCount",
                  "must be 2, 3 or 4, is " + std::to_string(jc.jcCount));
    if (!ok)
        return;
    // The hubs leave a gap of L - a1 - a2, and jaws from both sides overlap by 2k - gap. Example:
    // L 40 with a1 = a2 = 12 gives a gap of 16; k 10 then overlaps by 4.
    const double gap = L_ - a1 - a2;
    // The element corner radius is 0.5 above a diameter of 40, and the coupling corner radius
    // otherwise.
    const double re = D_ > 40 ? 0.5 : r;
    require(k < gap, "jc26", "the jaws (" + num(k) + ") must not reach the other hub (gap " + num(gap) + ")");
    require(2 * k - gap > 2 * re, "jc26",
            "the jaws must overlap by more than two element corner radii (overlap " + num(2 * k - gap) + ")");
    // hc is the height where a jaw edge at x = w/2 meets the outer circle. Example: D 20 and w 8
    // give sqrt(100 - 16), about 9.165.
    const double hc = std::sqrt(D_ * D_ / 4 - w * w / 4);
    // Three jaws turn by 30 degrees; four use 45. Two jaws use neither angle. q1 and q2 are the
    // heights of a jaw's outer corners after that turn.
    const double theta = (jc.jcCount == 3 ? 30.0 : 45.0) * std::numbers::pi / 180.0;
    const double q1 = hc * std::cos(theta) + w / 2 * std::sin(theta);
    const double q2 = hc * std::cos(theta) - w / 2 * std::sin(theta);
    // Two jaws leave one element piece between the jaw top and the outline. Three or four jaws
    // also limit how high a turned jaw reaches.
    if (jc.jcCount == 2) {
        require(hc - w / 2 > 2 * re, "jc27",
                "the element piece between the jaws must be higher than " + num(2 * re) + " (is " +
                    num(hc - w / 2) + ")");
    } else if (jc.jcCount == 3) {
        require(q1 < D_ / 2 - r && std::fabs(q2 - w / 2) > 2 * re, "jc27",
                "the jaw turned by 30 degrees must reach no higher than " + num(D_ / 2 - r) + " (reaches " +
                    num(q1) + ") and leave an element piece higher than " + num(2 * re) + " (" +
                    num(std::fabs(q2 - w / 2)) + ")");
    } else {
        require(q1 < D_ / 2 - r && hc - q1 > 2 * re && q2 - w / 2 > 2 * re, "jc27",
                "the jaws turned by 45 degrees must reach no higher than " + num(D_ / 2 - r) + " (reach " +
                    num(q1) + ") and leave element pieces higher than " + num(2 * re) + " (" + num(hc - q1) +
                    " and " + num(q2 - w / 2) + ")");
    }
    if (isClampStyle()) {
        checkSlit("dim14", r_.dim14, r, std::min(a1, a2), "hub bodies");
        checkClamp({"dim15", r_.dim15, "dim16", r_.dim16, "dim17", D_ / 2 - r_.dim17, "dim22", r_.dim22,
                    "clampBoltSize", r_.clampBoltSize, D_, r_.maxBore, r_.dim14 - r_.dim13 / 2, "cross"});
    }
    if (isScrewStyle())
        checkSetScrew("hub bodies", std::min(a1, a2));
}

void RecordCheck::checkOC() {
    const auto& oc = static_cast<const LCOCSeries&>(r_);
    // Read from the messages: a is the left hub, e the recess depth, d1 the tongue or recess
    // width, a2 the right hub, f the boss length, d2 the boss diameter and g the centre member
    // bore length.
    const double a = oc.oc24, e = oc.oc25, d1 = oc.oc26, a2 = oc.oc27, f = oc.oc28, d2 = oc.oc29, g = oc.oc30;
    const double b = r_.dim12, r = rC_;
    // The chamfer is 0.5 above a radius of 8, else 0.3; the clearance is 0.4 above a radius of 13,
    // else 0.2.
    const double c = D_ / 2 > 8 ? 0.5 : 0.3;
    const double k = D_ / 2 > 13 ? 0.4 : 0.2;
    bool ok = require(a > 2 * r, "oc24", "the left hub must be longer than two corner radii");
    ok &= require(a2 > 2 * r, "oc27", "the right hub must be longer than two corner radii");
    ok &= require(
        e > k + c && e < a, "oc25",
        "the recess depth must exceed clearance + chamfer (" + num(k + c) + ") and stay inside the hub");
    ok &= require(d1 / 2 - c > b / 2 && d1 / 2 + c < D_ / 2 - r, "oc26",
                  "the tongue must be wider than the centre bore (dim12) and narrower than the hub");
    ok &= require(f > k && f < a2, "oc28",
                  "the boss must be longer than the clearance and shorter than the hub");
    ok &= require(d2 > r_.maxBore && d2 < D_ - 2 * r, "oc29",
                  "the boss must wrap the largest bore and fit the hub");
    ok &= require(g > 0, "oc30", "the centre member bore length must be above 0");
    // The left bore opens into the recess; a bore as wide as the recess would leave the
    // recess and the centre member's tongue nothing to stand on.
    ok &= require(r_.maxBore < d1, "maxBore",
                  "the largest bore (" + num(r_.maxBore) + ") must be narrower than the recess (oc26 " +
                      num(d1) + ") it opens into");
    if (!ok)
        return;
    // These need the basic figures above to hold, so they run only when all of them passed.
    require(a + r < L_ - a2 - k, "overallLength", "the centre member must show between the hubs");
    require(a - e + k + g < L_ - a2 - f, "oc30", "the centre member bore must end before the boss recess");
    require(b > 0, "dim12", "the centre member bore must be above 0");
    if (isClampStyle()) {
        // The left hub is usable only up to its recess, so its length counts as a - e.
        checkSlit("dim14", r_.dim14, r, std::min(a - e, a2), "hubs (left one up to its recess)");
        checkClamp({"dim15", r_.dim15, "dim16", r_.dim16, "dim17", D_ / 2 - r_.dim17, "dim22", r_.dim22,
                    "clampBoltSize", r_.clampBoltSize, D_, r_.maxBore, r_.dim14 - r_.dim13 / 2, "cross"});
    }
    if (isScrewStyle())
        checkSetScrew("hubs (left one up to its recess)", std::min(a - e, a2));
}

void RecordCheck::checkDC() {
    const auto& dc = static_cast<const LCDCSeries&>(r_);
    const int style = r_.hubStyle;
    // The style's rule decides whether there is a spacer and which sides carry a small A-type hub.
    const HubStyleRule& rule = HubStyleRuleOf(style);
    const bool spacer = rule.spacer;
    const bool smallLeft = rule.smallLeft;
    const bool smallRight = rule.smallRight;
    const double Dh = r_.dim36;
    const double w = r_.dim13;

    if (smallLeft) {
        bool ok = require(r_.dim35 > 0, "dim35", "the A-type hub length must be above 0");
        // Example: D 40 with rC 0.3 needs Dh below 40 - 0.6 - 0.8 = 38.6.
        ok &= require(Dh > 0 && Dh / 2 + 0.4 < D_ / 2 - rC_, "dim36",
                      "the small hub diameter must be above 0 and leave the flange corners (below " +
                          num(D_ - 2 * rC_ - 0.8) + ")");
        ok &= require(r_.dim37 > 0.4 + rC_ && r_.dim35 - r_.dim37 > 2 * rC_, "dim37",
                      "the neck (" + num(r_.dim37) +
                          ") must leave a flange of more than two corner radii in the hub (" + num(r_.dim35) +
                          ")");
        // The small-hub bores and clamp below need a positive hub and neck.
        if (!ok)
            return;
        checkBores("dim44", r_.dim44, "dim45", r_.dim45, Dh);
        require(r_.dim12 < r_.dim44, "dim12",
                "the clamp slit (" + num(r_.dim12) + ") must be narrower than the smallest small-hub bore (" +
                    num(r_.dim44) + ")");
        require(r_.dim12 / 2 < Dh / 2 - rC_, "dim12", "the opening must lie inside the small hub's end face");
        // The neck slit must lie between the corner radius and 0.4 short of the neck's end.
        checkSlit("dim40", r_.dim40, rC_, r_.dim37 - 0.4, "neck");
        // The second clamp uses the small hub's circle, its largest bore dim45 and the neck slit's
        // near edge.
        checkClamp({"dim41", r_.dim41, "dim42", r_.dim42, "dim43", D_ / 2 - r_.dim43, "dim47", r_.dim47,
                    "clampBoltSize2", r_.clampBoltSize2, Dh, r_.dim45, r_.dim40 - w / 2, "neck"});
        if (r_.dim39 > 0) {
            const double rt = r_.dim39 / 2;
            require(r_.dim38 - rt > Dh / 2 && r_.dim38 + rt < D_ / 2, "dim38",
                    "the M" + num(r_.dim39) + " flange holes (" + num(r_.dim38) + " +- " + num(rt) +
                        ") must lie between the small hub and the rim");
        }
    } else {
        require(r_.dim35 == 0, "dim35", "styles C and SC take the hub length from dc27; must be 0");
        require(Dh == 0, "dim36", "styles C and SC have no small hub; must be 0");
    }
    // The C-type hub rules apply unless both sides carry small hubs.
    const bool bigHub = !(smallLeft && smallRight);  // some hub is of the C type
    if (bigHub) {
        require(dc.dc27 > 2 * rC_, "dc27", "the C-type hub length must be longer than two corner radii");
        require(r_.dim12 < r_.minBore, "dim12",
                "the clamp slit (" + num(r_.dim12) + ") must be narrower than the smallest bore (" +
                    num(r_.minBore) + ")");
        require(r_.dim12 / 2 < D_ / 2 - rC_, "dim12", "the opening must lie inside the hub's end face");
        checkSlit("dim14", r_.dim14, rC_, dc.dc27 - rC_, "C-type hub");
        checkClamp({"dim15", r_.dim15, "dim16", r_.dim16, "dim17", D_ / 2 - r_.dim17, "dim22", r_.dim22,
                    "clampBoltSize", r_.clampBoltSize, D_, r_.maxBore, r_.dim14 - w / 2, "cross"});
    }

    // The hub lengths, the gap for the disk packs, the spacer.
    const double a = r_.dim35 != 0 ? r_.dim35 : dc.dc27;
    const double b = smallRight ? r_.dim35 : dc.dc27;
    const double S = a + b;
    const double g = spacer ? (L_ - S - dc.dc34) / 2 : L_ - S;
    // The rounded bolt-end radius is 0.3 up to D 32, and 0.5 above.
    const double rb = D_ <= 32 ? 0.3 : 0.5;
    if (spacer)
        require(dc.dc34 > 2 * rC_, "dc34", "the spacer must be longer than two corner radii");
    require(dc.dc28 > 0, "dc28", "the disk pack must be thicker than 0");
    require(g > dc.dc28 + 2 * rb, "overallLength",
            "the gap beside each hub (" + num(g) + ") must hold the disk pack (" + num(dc.dc28) +
                ") and the rounded bolt ends");
    // Disk pack bolts: inside the outline, outside the bores and the spacer bore.
    const double largestBore = std::max(r_.maxBore, smallLeft ? r_.dim45 : 0.0);
    require(dc.dc32 > 2 * rb, "dc32", "the disk pack bolts must be thicker than their rounded ends");
    require(dc.dc26 + dc.dc32 / 2 < D_ / 2 - rC_ && dc.dc26 + dc.dc25 / 2 < D_ / 2, "dc26",
            "the disk pack bolts must lie inside the outline");
    require(dc.dc26 - dc.dc32 / 2 > largestBore / 2, "dc26",
            "the disk pack bolts must clear the largest bore (" + num(largestBore) + ")");
    require(dc.dc30 > 0 && dc.dc30 / 2 < dc.dc26 - dc.dc32 / 2, "dc30",
            "the disk pack bore must be above 0 and inside the bolt circle");
    require(dc.dc29 > dc.dc32 / 2 && dc.dc26 + dc.dc29 <= D_ / 2, "dc29",
            "the disk pack must reach past the bolts and stay within the diameter");
    require(dc.dc25 > 0, "dc25", "the bolt end view must be above 0");
}

}  // namespace

// Only the Loadable rules protect readers; the All rules add construction and duplicate checks.
std::vector<CatalogueViolation> CheckCatalogue(const SeriesList& records, const ZTKazGlobal& global,
                                               CatalogueRules rules) {
    // Before start-up the global state has no fastener rows yet; the rows are constants. Owned
    // by a static object, so that unloading the plug-in frees them.
    static const std::unique_ptr<const ZTKazGlobal> builtIn = [] {
        auto g = std::make_unique<ZTKazGlobal>();
        FillFastenerTables(*g);
        return std::unique_ptr<const ZTKazGlobal>(std::move(g));
    }();
    // An empty bolt list in global means all three row kinds come from builtIn.
    const ZTKazGlobal& tables = global.boltList.empty() ? *builtIn : global;
    std::vector<CatalogueViolation> out;
    // First record of each type, style and size: the one FindSeries returns.
    std::map<std::tuple<int, int, double>, std::size_t> first;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const LCKazSeries& r = *records[i];
        // The record index passed on is 1-based.
        RecordCheck(i + 1, r, tables, rules, out).run();
        // Loadable rules skip the duplicate test; a repeat is still readable.
        if (rules != CatalogueRules::All)
            continue;
        auto [at, inserted] = first.emplace(std::make_tuple(r.typeCode, r.hubStyle, r.outerDiameter), i);
        if (!inserted) {
            // Example: if records 2 and 5 share a key, record 5 is reported as repeating record 2.
            out.push_back(
                {i + 1, SeriesModelCode(r), "outerDiameter",
                 "repeats record " + std::to_string(at->second + 1) + ", which is always found first"});
        }
    }
    return out;
}

std::vector<std::string> RefuseUnloadableRecords(SeriesList& records, const ZTKazGlobal& global) {
    std::vector<std::string> refused;
    const std::vector<CatalogueViolation> violations =
        CheckCatalogue(records, global, CatalogueRules::Loadable);
    if (violations.empty())
        return refused;
    // A record with several violations adds several lines but is dropped only once. v.record is
    // 1-based, so it is shifted here.
    std::vector<bool> drop(records.size(), false);
    for (const CatalogueViolation& v : violations) {
        drop[v.record - 1] = true;
        refused.push_back(FormatViolation(v));
    }
    // The kept records keep their order, while the messages keep the record numbers from before
    // the removal.
    SeriesList kept;
    kept.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!drop[i])
            kept.push_back(std::move(records[i]));
    }
    records = std::move(kept);
    return refused;
}

std::string FormatViolation(const CatalogueViolation& v) {
    return "record " + std::to_string(v.record) + " (" + v.model + "): " + v.field + ": " + v.rule;
}
