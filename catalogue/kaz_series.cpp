/*
 * Defines the series record classes and, for each coupling type, a table of its catalogue values
 * in stored order. Each table entry pairs a value's name with get and set functions, so code can
 * walk a record's values by position. A macro builds each entry from a class and a member pointer,
 * and an integer member is set through a clamp that turns NaN into 0 and saturates at the int
 * range. CreateSeries makes the record class for a type code. PrepareDrawParams must run before a
 * drawing to find the fastener rows and derive the corner radius, dim08Plus and screw angle.
 * GetSpecCode builds the order code from the type, size, style and the two chosen bores.
 */
#include "catalogue/kaz_series.h"

#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"

namespace {

// Sized by the enum counts, so a list longer than its enum does not compile; the functions below
// index these lists only after a range check.
constexpr const char* kStyleCodes[kStyleCount] = {"A", "B", "C", "CS", "S", "SA", "SB", "SC", "SS"};
constexpr const char* kTypePrefixes[kTypeCount] = {"HC", "JC", "DC", "OC"};
constexpr const char* kTypeNames[kTypeCount] = {"Heli.-Coupling", "Jaw-Coupling", "Disk-Coupling",
                                                "Oldham-Coupling"};

// Truncates toward zero and saturates at the int range: 3.9 gives 3, -3.9 gives -3, 1e12 gives
// INT_MAX and NaN gives 0.
int ClampToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// The member pointer is a template argument, so each instantiation is a plain function that fits
// SeriesValue's function pointers. The static_cast down to C is valid only when the record really
// is a C. That holds when the table is chosen by the record's own typeCode, which each class's
// constructor fixes.
template <class C, double C::*M>
double GetReal(const LCKazSeries& s) {
    return static_cast<const C&>(s).*M;
}
template <class C, double C::*M>
void SetReal(LCKazSeries& s, double v) {
    static_cast<C&>(s).*M = v;
}
template <class C, int C::*M>
double GetInt(const LCKazSeries& s) {
    return static_cast<const C&>(s).*M;
}
template <class C, int C::*M>
void SetInt(LCKazSeries& s, double v) {
    static_cast<C&>(s).*M = ClampToInt(v);
}

// #m turns the member into the value's name, so REAL(LCHCSeries, hc24) gives a non-integer entry
// named "hc24".
#define REAL(C, m)                                            \
    SeriesValue {                                             \
#m, false, &GetReal < C, &C::m>, &SetReal < C, &C::m> \
    }
#define INTEGER(C, m)                                      \
    SeriesValue {                                          \
#m, true, &GetInt < C, &C::m>, &SetInt < C, &C::m> \
    }

// The common part, in stored order: note that the smallest bore comes before the largest.
#define COMMON_VALUES                                                                                   \
    INTEGER(LCKazSeries, hubStyle), REAL(LCKazSeries, outerDiameter), REAL(LCKazSeries, overallLength), \
        REAL(LCKazSeries, minBore), REAL(LCKazSeries, maxBore), REAL(LCKazSeries, dim08),               \
        REAL(LCKazSeries, dim09), REAL(LCKazSeries, clampBoltSize), REAL(LCKazSeries, setScrewSize),    \
        REAL(LCKazSeries, dim12), REAL(LCKazSeries, dim13), REAL(LCKazSeries, dim14),                   \
        REAL(LCKazSeries, dim15), REAL(LCKazSeries, dim16), REAL(LCKazSeries, dim17),                   \
        REAL(LCKazSeries, dim18), REAL(LCKazSeries, ratedTorque), REAL(LCKazSeries, mass),              \
        REAL(LCKazSeries, maxSpeed), REAL(LCKazSeries, dim22), REAL(LCKazSeries, dim23)

// 21 common values and the two slit values make the 23 entries of a heli-flexible record.
const std::array kHCValues = {COMMON_VALUES, REAL(LCHCSeries, hc24), REAL(LCHCSeries, hc25)};

// 21 common values, four jaw dimensions and the jaw count make 26; jcCount is the only integer
// after hubStyle.
const std::array kJCValues = {COMMON_VALUES,          REAL(LCJCSeries, jc24), REAL(LCJCSeries, jc25),
                              REAL(LCJCSeries, jc26), REAL(LCJCSeries, jc27), INTEGER(LCJCSeries, jcCount)};

// The spacer length dc34 follows dc28..dc33 in the stored order.
const std::array kDCValues = {COMMON_VALUES,
                              REAL(LCDCSeries, dc24),
                              REAL(LCDCSeries, dc25),
                              REAL(LCDCSeries, dc26),
                              REAL(LCDCSeries, dc27),
                              REAL(LCDCSeries, dc28),
                              REAL(LCDCSeries, dc29),
                              REAL(LCDCSeries, dc30),
                              REAL(LCDCSeries, dc31),
                              REAL(LCDCSeries, dc32),
                              REAL(LCDCSeries, dc33),
                              REAL(LCDCSeries, dc34),
                              REAL(LCKazSeries, dim35),
                              REAL(LCKazSeries, dim36),
                              REAL(LCKazSeries, dim37),
                              REAL(LCKazSeries, dim38),
                              REAL(LCKazSeries, dim39),
                              REAL(LCKazSeries, dim40),
                              REAL(LCKazSeries, dim41),
                              REAL(LCKazSeries, dim42),
                              REAL(LCKazSeries, dim43),
                              REAL(LCKazSeries, dim44),
                              REAL(LCKazSeries, dim45),
                              REAL(LCKazSeries, clampBoltSize2),
                              REAL(LCKazSeries, dim47)};

// 21 common values and seven Oldham dimensions make 28.
const std::array kOCValues = {COMMON_VALUES,          REAL(LCOCSeries, oc24), REAL(LCOCSeries, oc25),
                              REAL(LCOCSeries, oc26), REAL(LCOCSeries, oc27), REAL(LCOCSeries, oc28),
                              REAL(LCOCSeries, oc29), REAL(LCOCSeries, oc30)};

// 21 common values plus 2, 5, 24 and 7 type values. Since a value's index fixes its position in
// the catalogue file and its database column, adding, removing or moving an entry shifts every
// later value and must update these counts.
static_assert(kHCValues.size() == 23 && kJCValues.size() == 26 && kDCValues.size() == 45 &&
              kOCValues.size() == 28);

#undef COMMON_VALUES
#undef INTEGER
#undef REAL

}  // namespace

// A value outside the enum, such as kStyleCount (9), gives "?" rather than indexing past the list.
const char* HubStyleCode(int hubStyle) {
    return hubStyle >= 0 && hubStyle < kStyleCount ? kStyleCodes[hubStyle] : "?";
}
const char* SeriesTypePrefix(int typeCode) {
    return typeCode >= 0 && typeCode < kTypeCount ? kTypePrefixes[typeCode] : "?";
}
const char* SeriesTypeName(int typeCode) {
    return typeCode >= 0 && typeCode < kTypeCount ? kTypeNames[typeCode] : "?";
}

// The span views a static table, so it never dangles; an unknown type gives an empty span and any
// loop over it does nothing.
std::span<const SeriesValue> SeriesValues(int typeCode) {
    switch (typeCode) {
        case kTypeHC:
            return kHCValues;
        case kTypeJC:
            return kJCValues;
        case kTypeDC:
            return kDCValues;
        case kTypeOC:
            return kOCValues;
        default:
            return {};
    }
}

// typeCode is const and is set only here, from each subclass constructor, which keeps it matching
// the record's real class.
LCKazSeries::LCKazSeries(int type) : typeCode(type) {
    entities.reserve(8);
}
LCKazSeries::~LCKazSeries() = default;

LCHCSeries::LCHCSeries() : LCKazSeries(kTypeHC) {}
LCHCSeries::~LCHCSeries() = default;
LCJCSeries::LCJCSeries() : LCKazSeries(kTypeJC), jawPoints(4) {}
LCJCSeries::~LCJCSeries() = default;
LCDCSeries::LCDCSeries() : LCKazSeries(kTypeDC) {}
LCDCSeries::~LCDCSeries() = default;
LCOCSeries::LCOCSeries() : LCKazSeries(kTypeOC) {}
LCOCSeries::~LCOCSeries() = default;

// Callers must check for null, since an unknown type code from a file or database yields no
// record.
std::unique_ptr<LCKazSeries> CreateSeries(int typeCode) {
    switch (typeCode) {
        case kTypeHC:
            return std::make_unique<LCHCSeries>();
        case kTypeJC:
            return std::make_unique<LCJCSeries>();
        case kTypeDC:
            return std::make_unique<LCDCSeries>();
        case kTypeOC:
            return std::make_unique<LCOCSeries>();
        default:
            return nullptr;
    }
}

// Both the bolt and the boring rows are looked up by the clamp bolt size, and the tap row by the
// set-screw size. A size of 0 (none) or a size with no table row leaves that pointer null.
void LCKazSeries::PrepareDrawParams(const ZTKazGlobal& global) {
    bolt = global.FindBolt(clampBoltSize);
    boring = global.FindBoring(clampBoltSize);
    tap = global.FindTap(setScrewSize);

    const double d = outerDiameter;
    // For example, D 16 gives 0.23, D 25 gives 0.3 and D 50 gives 1.0.
    cornerRadius = d <= 16.0 ? 0.23 : (d <= 40.0 ? 0.3 : 1.0);

    // Each test overrides the one before: the bore of the larger sizes reaches the slit start.
    dim08Plus = dim08 + 0.1;
    // Worked through: D 20 gives dim08 + 0.1, D 25 gives + 0.5, D 40 gives + 1.0, and D 50 gives
    // dim08 unchanged.
    if (d > 20.0)
        dim08Plus = dim08 + 0.5;
    if (d > 32.0)
        dim08Plus = dim08 + 1.0;
    if (d > 42.0)
        dim08Plus = dim08;

    // Oldham couplings get 90 degrees, every other type 120.
    screwAngle = typeCode == kTypeOC ? 90.0 : 120.0;
}

void LCKazSeries::PrepareDrawParams() {
    if (g_pKazGlobal) {
        PrepareDrawParams(*g_pKazGlobal);
    } else {
        // With no global state, an empty local object leaves all three fastener rows null, while
        // the radius, dim08Plus and angle are still derived.
        ZTKazGlobal noTables;
        PrepareDrawParams(noTables);
    }
}

// For example, kTypeJC, kStyleC, 30, 8 and 10 give "JC30C8-10"; an out-of-range type or style puts
// "?" in its place.
std::string FormatSpecCode(int typeCode, int hubStyle, double size, double bore1, double bore2) {
    std::string code = SeriesTypePrefix(typeCode);
    code += FormatNumber(size);
    code += HubStyleCode(hubStyle);
    code += FormatNumber(bore1);
    code += '-';
    code += FormatNumber(bore2);
    return code;
}

std::string LCKazSeries::GetSpecCode() const {
    // Uses the bores currently chosen, so the code follows the dialog; a fresh record's default
    // bores of 3 give, for example, "HC16C3-3".
    return FormatSpecCode(typeCode, hubStyle, outerDiameter, boreLeft, boreRight);
}
