// Fasteners of a hub and the holes they sit in: the end view of a clamp bolt, its side view,
// the counterbored clamp bolt hole of the front view, and a tapped set-screw hole.
#pragma once

#include <vector>

#include "catalogue/draw_request.h"
#include "catalogue/kaz_series.h"
#include "platform/db/database.h"

struct tagBOLT;
struct tagBORING;

// The end of the coupling a hub is at. A side view shows one hub: the left view the left hub.
enum class HubSide { kLeft, kRight };
// How a clamp bolt hole is drawn: as seen, or all of it hidden (behind the hub in front).
enum class HoleLines { kSeen, kHidden };
// Where a tapped hole's side view goes: as drawn above the axis, or reflected below it.
enum class TappedHoleHalf { kAboveAxis, kBelowAxis };

Acad::ErrorStatus DrawBoltHeadView(LCKazSeries& series, const DrawRequest& request, const AcGePoint2d& center,
                                   AcDbObjectIdArray& entities);
// Head above the seat point, shank below; the left hub takes the small hub's bolt for styles B, SB.
Acad::ErrorStatus DrawClampBolt(LCKazSeries& series, const AcGePoint2d& seat, double length,
                                AcDbObjectIdArray& entities, HubSide hub);
// The hole where it pierces the hub of diameter hubDiameter at that end of the coupling.
Acad::ErrorStatus DrawClampBoltHole(LCKazSeries& series, const DrawRequest& request, double hubDiameter,
                                    AcDbObjectIdArray& entities, HubSide hub, HoleLines drawnAs);
// The thread symbol at the point and the hole's side view from the surface to the bore of the
// hub at that end, above the axis or reflected below it.
Acad::ErrorStatus DrawTappedHole(LCKazSeries& series, const DrawRequest& request, const AcGePoint2d& center,
                                 AcDbObjectIdArray& entities, HubSide hub, TappedHoleHalf half);
// The set-screw holes of both hubs (styles S, SS), each dim18 from its end face on the axis.
Acad::ErrorStatus DrawSetScrewHoles(LCKazSeries& series, const DrawRequest& request,
                                    AcDbObjectIdArray& entities, TappedHoleHalf leftHalf,
                                    TappedHoleHalf rightHalf);

// The end view of a thread of nominal radius r: an arc with a 50 degree gap on THIN, the core
// circle on BODY.
Acad::ErrorStatus DrawThreadSymbol(LCKazSeries& series, const AcGePoint2d& center, double radius,
                                   double depth, AcDbObjectIdArray& entities);

// The clamp rows a hub uses (the small hub's size for styles A, SA, and for B, SB when
// smallHubForB). Null rows after a message naming what the tables lack.
bool ClampRows(LCKazSeries& series, bool smallHub, const tagBOLT*& bolt, const tagBORING*& boring);
bool UsesSmallHubRows(const LCKazSeries& series, HubSide hub, bool includeB);

// An elliptical arc given as the curve is meant (centre, the axis at parameter 0, the ratio of
// the axis at parameter pi/2 to it, counter-clockwise parameters), stored with a ratio of at
// most 1: when the stated ratio exceeds 1 the axes change places and the parameters shift by
// -pi/2 (paramShift remembers it).
struct StatedEllipse {
    AcDbEllipse* ellipse = nullptr;
    double paramShift = 0.0;
};
StatedEllipse NewStatedEllipse(const AcGePoint2d& center, const AcGeVector2d& axis, double ratio,
                               double startParam, double endParam);

// Points of the curve at distance `distance` from the elliptical arc, towards its centre for a
// negative distance, close enough that a polyline through them stays within `tolerance` of the
// exact offset curve.
AcGePoint2dArray OffsetEllipsePoints(const AcDbEllipse& ellipse, double distance, double tolerance);

// The fasteners a coupling type shows in its front view, by the hold of its hubs: the steps for
// the clamp styles (C and SC: the left hub clamps), for CS (clamp left, set screw right), and
// the halves of the set screws' tapped holes for S and SS. Each generator states its own plan
// from the record's figures; DrawFrontFasteners picks the steps of the record's style and draws
// them in order.
struct FastenerStep {
    enum class Kind {
        BoltHead,    // a clamp bolt seen end-on at `at`
        ClampHole,   // a clamp bolt hole through the hub `hub`, `lines` seen or hidden
        ClampBolt,   // a clamp bolt seated at `at`, `length` long (only with the bolts option)
        TappedHole,  // a set screw's tapped hole at `at`, `half` of it drawn
    };
    Kind kind = Kind::BoltHead;
    AcGePoint2d at;
    HubSide hub = HubSide::kLeft;
    HoleLines lines = HoleLines::kSeen;
    TappedHoleHalf half = TappedHoleHalf::kAboveAxis;
    double length = 0;

    static FastenerStep boltHead(const AcGePoint2d& at) { return {Kind::BoltHead, at}; }
    static FastenerStep clampHole(HubSide hub, HoleLines lines) { return {Kind::ClampHole, {}, hub, lines}; }
    static FastenerStep clampBolt(const AcGePoint2d& seat, double length, HubSide hub) {
        return {Kind::ClampBolt, seat, hub, HoleLines::kSeen, TappedHoleHalf::kAboveAxis, length};
    }
    static FastenerStep tappedHole(const AcGePoint2d& at, HubSide hub, TappedHoleHalf half) {
        return {Kind::TappedHole, at, hub, HoleLines::kSeen, half};
    }
};

struct FrontFasteners {
    std::vector<FastenerStep> clamp;                                                                 // C, SC
    std::vector<FastenerStep> clampAndScrew;                                                         // CS
    TappedHoleHalf screwLeft = TappedHoleHalf::kAboveAxis, screwRight = TappedHoleHalf::kAboveAxis;  // S, SS
};

// Draws the plan's fasteners for the record's hub style (other styles have none in this view):
// eOk or the status of the first step that failed.
Acad::ErrorStatus DrawFrontFasteners(LCKazSeries& series, const DrawRequest& request,
                                     const FrontFasteners& plan);
