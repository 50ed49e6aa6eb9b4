// Series records: one catalogue entry (a coupling type in one size and one hub style) with the
// dimensions the generators draw from, the values the selection dialog shows, and the state of
// the current drawing run.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/db/object.h"
#include "platform/ge/geometry.h"

struct tagBOLT;
struct tagBORING;
struct tagTAP;
class ZTKazGlobal;
class AcDbBlockTableRecord;

enum SeriesType : int { kTypeHC = 0, kTypeJC = 1, kTypeDC = 2, kTypeOC = 3, kTypeCount = 4 };

enum HubStyle : int {
    kStyleA = 0,
    kStyleB,
    kStyleC,
    kStyleCS,
    kStyleS,
    kStyleSA,
    kStyleSB,
    kStyleSC,
    kStyleSS,
    kStyleCount,
};

// The texts below are never null: a value outside the range gives "?", so that a message or a
// spec code built from a damaged record stays a text.
// "A", "B", "C", "CS", "S", "SA", "SB", "SC", "SS"; "?" outside 0..8.
const char* HubStyleCode(int hubStyle);
// "HC", "JC", "DC", "OC"; "?" outside 0..3.
const char* SeriesTypePrefix(int typeCode);
// "Heli.-Coupling", "Jaw-Coupling", "Disk-Coupling", "Oldham-Coupling"; "?" outside 0..3.
const char* SeriesTypeName(int typeCode);

class LCKazSeries {
public:
    virtual ~LCKazSeries();
    LCKazSeries(const LCKazSeries&) = delete;
    LCKazSeries& operator=(const LCKazSeries&) = delete;

    // Finds the fastener rows of the record's sizes and derives the corner radius, the bore
    // length of heli-flexible ends and the set-screw angle. Run before each drawing.
    void PrepareDrawParams(const ZTKazGlobal& global);
    void PrepareDrawParams();  // with the add-in's global state

    // Order code: type prefix, size, style, the two bores ("JC30C8-10").
    std::string GetSpecCode() const;

    const int typeCode;
    int hubStyle = kStyleC;
    double outerDiameter = 0.0;  // D, the catalogue size
    double overallLength = 0.0;  // L
    double maxBore = 0.0;
    double minBore = 0.0;
    double dim08 = 0.0;          // left reference point to the left end of the outline
    double dim09 = 0.0;          // right reference point to the right end of the outline
    double clampBoltSize = 0.0;  // M size of the clamp bolt, 0 = none
    double setScrewSize = 0.0;   // M size of the set screw, 0 = none
    double dim12 = 0.0;          // clamp opening at the outer face; side-view slit width
    double dim13 = 0.0;          // width of the slit across a clamp hub
    double dim14 = 0.0;          // slit centre from the outer face
    double dim15 = 0.0;          // clamp bolt offset across the hub
    double dim16 = 0.0;          // clamp bolt from the hub end face
    double dim17 = 0.0;          // clamp bolt seat depth below D/2
    double dim18 = 0.0;          // set-screw hole from the hub end face
    double ratedTorque = 0.0;    // N·m
    double mass = 0.0;           // g
    double maxSpeed = 0.0;       // r.p.m
    double dim22 = 0.0;          // clamp bolt length
    double dim23 = 0.0;          // kept for the catalogue; nothing draws with it
    // Filled only by disk couplings; zero in every other record.
    double dim35 = 0.0;           // length of the A-type left hub; 0 = dc27
    double dim36 = 0.0;           // hub diameter of styles A, B, SA, SB
    double dim37 = 0.0;           // neck length of those hubs
    double dim38 = 0.0;           // side-view tapped holes: distance either side of the centre
    double dim39 = 0.0;           // side-view tapped holes: thread size, 0 = none
    double dim40 = 0.0;           // slit centre from the end face of those hubs
    double dim41 = 0.0;           // dim15 of the small hub
    double dim42 = 0.0;           // dim16 of the small hub
    double dim43 = 0.0;           // dim17 of the small hub
    double dim44 = 0.0;           // smallest bore of the small hubs
    double dim45 = 0.0;           // largest bore of the small hubs
    double clampBoltSize2 = 0.0;  // clamp bolt of the small hubs
    double dim47 = 0.0;           // dim22 of the small hub

    tagBOLT* bolt = nullptr;  // rows of the fastener tables, not owned
    tagBORING* boring = nullptr;
    tagTAP* tap = nullptr;

    double boreLeft = 3.0;  // chosen in the selection dialog
    double boreRight = 3.0;
    int drawFromRight = 0;
    AcGePoint2d leftPoint;
    AcGePoint2d rightPoint;
    double cornerRadius = 0.0;
    double dim08Plus = 0.0;
    double screwAngle = 0.0;                     // degrees
    AcDbBlockTableRecord* modelSpace = nullptr;  // open during a run, owned by the command
    AcDbObjectIdArray entities;                  // ids of the entities drawn by the current run

protected:
    explicit LCKazSeries(int type);
};

class LCHCSeries : public LCKazSeries {
public:
    LCHCSeries();
    ~LCHCSeries() override;
    double hc24 = 0.0;  // axial distance between the starts of the two half slits
    double hc25 = 0.0;  // slit pitch
};

class LCJCSeries : public LCKazSeries {
public:
    LCJCSeries();
    ~LCJCSeries() override;
    double jc24 = 0.0;           // left hub body length
    double jc25 = 0.0;           // right hub body length
    double jc26 = 0.0;           // jaw length beyond the hub body
    double jc27 = 0.0;           // jaw width
    int jcCount = 0;             // jaws per hub
    AcGePoint2dArray jawPoints;  // jaw-tip corners handed from the hubs to the element
};

class LCDCSeries : public LCKazSeries {
public:
    LCDCSeries();
    ~LCDCSeries() override;
    double dc24 = 0.0;  // kept for the catalogue; nothing draws with it
    double dc25 = 0.0;  // disk-pack bolt diameter seen end-on
    double dc26 = 0.0;  // radius of the disk-pack bolt circle
    double dc27 = 0.0;  // length of the C-type hubs
    double dc34 = 0.0;  // spacer length
    double dc28 = 0.0;  // disk pack thickness
    double dc29 = 0.0;  // disk pack extent beyond the bolt circle
    double dc30 = 0.0;  // bore of spacer and disk packs
    double dc31 = 0.0;  // kept for the catalogue
    double dc32 = 0.0;  // disk-pack bolt diameter in the front view
    double dc33 = 0.0;  // kept for the catalogue
};

class LCOCSeries : public LCKazSeries {
public:
    LCOCSeries();
    ~LCOCSeries() override;
    double oc24 = 0.0;  // left hub length
    double oc25 = 0.0;  // recess depth in the left hub
    double oc26 = 0.0;  // recess and tongue diameter
    double oc27 = 0.0;  // right hub length
    double oc28 = 0.0;  // right hub boss length
    double oc29 = 0.0;  // right hub boss diameter
    double oc30 = 0.0;  // centre member bore length
};

// A new record of the type's class with the constructor values; null for a type outside 0..3.
std::unique_ptr<LCKazSeries> CreateSeries(int typeCode);

// "%s%s%s%s-%s": prefix, size, style code, bore 1, bore 2, the numbers by FormatNumber.
std::string FormatSpecCode(int typeCode, int hubStyle, double size, double bore1, double bore2);

// The catalogue values of a record in their stored order: value i sits at position i + 1 of a
// catalogue record and in column i + 3 of the type's database table.
struct SeriesValue {
    const char* name;
    bool isInteger;  // stored as a decimal integer text
    double (*get)(const LCKazSeries&);
    void (*set)(LCKazSeries&, double);
};
// Empty for a type outside 0..3.
std::span<const SeriesValue> SeriesValues(int typeCode);
