/*
 * Draws the fasteners of a coupling's hubs into model space: clamp bolts seen end-on and from the
 * side, the counterbored clamp bolt hole, and tapped set-screw holes, each drawer appending the
 * ids of what it adds to a caller's list. DrawFrontFasteners takes the step list of the record's
 * hub style from a FrontFasteners plan and runs the matching drawer for each step, stopping at the
 * first status other than eOk. The drawers get bolt and boring rows through ClampRows, with
 * UsesSmallHubRows choosing the small hub's size, and place geometry from outline points 4 and 5
 * and the record's dimensions. Hole outlines are elliptical arcs from NewStatedEllipse; their
 * thread-depth copies are polylines from OffsetEllipsePoints. Whatever was appended before a
 * failure stays in the drawing.
 */
#include "generators/fasteners.h"

#include <cmath>
#include <functional>

#include "catalogue/fastener_tables.h"
#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"
#include "catalogue/release.h"
#include "drawkit/model_space.h"
#include "drawkit/primitives.h"
#include "generators/basics.h"
#include "generators/construct.h"
#include "generators/outline_pen.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"

namespace {

// Offset copies stay within this distance of the exact offset curve.
constexpr double kOffsetTolerance = 0.0005;

// Adds the entity through AppendNewEntity and records its id only when that returns eOk, so the
// list holds appended entities alone; the status goes back unchanged for the caller to stop on.
Acad::ErrorStatus AppendToList(LCKazSeries& s, AcDbEntity* entity, AcDbObjectIdArray& list,
                               const char* message) {
    AcDbObjectId id;
    Acad::ErrorStatus es = AppendNewEntity(s.modelSpace, entity, id, message);
    if (es == Acad::eOk)
        list.push_back(id);
    return es;
}

// Builds an unappended polyline with one vertex per point, in order and with zero bulge, so every
// segment is straight; `closed` adds the segment from the last point back to the first.
AcDbPolyline* NewPolyline(const AcGePoint2dArray& points, bool closed, const char* layer) {
    auto* pline = new AcDbPolyline(static_cast<unsigned>(points.size()));
    for (unsigned i = 0; i < points.size(); ++i)
        pline->addVertexAt(i, points[i], 0.0, -1.0, -1.0);
    pline->setClosed(closed);
    SetCommonProperties(pline, layer);
    return pline;
}

}  // namespace

// Both hubs small means small rows whatever includeB says; otherwise only includeB together with
// the rule's small flag for this side gives small rows. DrawBoltHeadView passes false, so a style
// with one small hub takes the regular rows there, while the clamp bolt and clamp hole pass true.
bool UsesSmallHubRows(const LCKazSeries& s, HubSide hub, bool includeB) {
    const HubStyleRule& rule = HubStyleRuleOf(s.hubStyle);
    if (rule.smallLeft && rule.smallRight)
        return true;
    return includeB && rule.small(hub == HubSide::kLeft);
}

// The small hub looks its rows up by clampBoltSize2 in the global tables and gets none when there
// is no global; the regular hub uses the rows already on the record. Either row missing prints the
// size and spec code and returns false, which each caller turns into eKeyNotFound.
bool ClampRows(LCKazSeries& s, bool smallHub, const tagBOLT*& bolt, const tagBORING*& boring) {
    const double size = smallHub ? s.clampBoltSize2 : s.clampBoltSize;
    if (smallHub) {
        bolt = g_pKazGlobal ? g_pKazGlobal->FindBolt(size) : nullptr;
        boring = g_pKazGlobal ? g_pKazGlobal->FindBoring(size) : nullptr;
    } else {
        bolt = s.bolt;
        boring = s.boring;
    }
    if (bolt && boring)
        return true;
    ZTPrintf("\nERROR : The fastener tables have no clamp bolt M%s for %s.", FormatNumber(size).c_str(),
             s.GetSpecCode().c_str());
    return false;
}

StatedEllipse NewStatedEllipse(const AcGePoint2d& center, const AcGeVector2d& axis, double ratio,
                               double startParam, double endParam) {
    StatedEllipse out;
    AcGeVector2d major = axis;
    double r = ratio;
    // A ratio of 1 or less is kept as stated. Example: axis (0,4) with ratio 1.5 becomes major
    // axis (-6,0), ratio 2/3 and a shift of -pi/2; the stored point at parameter t - pi/2 is then
    // the stated point at t.
    if (ratio > 1.0) {
        // The axis at parameter pi/2 is the longer one: it becomes the major axis.
        major = AcGeVector2d(-axis.y, axis.x) * ratio;
        r = 1.0 / ratio;
        out.paramShift = -M_PI / 2;
    }
    out.ellipse = new AcDbEllipse();
    // The normal is +Z, so parameters run counter-clockwise in the XY plane. If set fails, the
    // ellipse is deleted and a null ellipse comes back with paramShift still filled in;
    // AddHoleEllipse reports that as a misfit.
    if (out.ellipse->set(AcGePoint3d(center.x, center.y, 0), AcGeVector3d(0, 0, 1),
                         AcGeVector3d(major.x, major.y, 0), r, startParam + out.paramShift,
                         endParam + out.paramShift) != Acad::eOk) {
        delete out.ellipse;
        out.ellipse = nullptr;
    }
    return out;
}

AcGePoint2dArray OffsetEllipsePoints(const AcDbEllipse& e, double distance, double tolerance) {
    const AcGePoint2d c = e.center().convert2d();
    const AcGeVector2d a = e.majorAxis().convert2d();
    const AcGeVector2d b = e.minorAxis().convert2d();
    auto at = [&](double t) {
        // Each point is the ellipse point at t moved by `distance` along the tangent turned
        // clockwise, which for this counter-clockwise ellipse points away from the centre; a
        // negative distance therefore moves towards it.
        AcGeVector2d d = a * -std::sin(t) + b * std::cos(t);
        AcGeVector2d outward = AcGeVector2d(d.y, -d.x).normal();
        return c + a * std::cos(t) + b * std::sin(t) + outward * distance;
    };
    const double start = e.startParam(), sweep = acgeCcwSweep(start, e.endParam());
    // The start point is pushed first and refine pushes only the end point of each accepted piece,
    // so the list runs continuously from start to end with no repeated points.
    AcGePoint2dArray points{at(start)};
    // Adaptive: a piece is fine when the curve's middle lies within the tolerance of its chord.
    auto refine = [&](auto&& self, double t0, const AcGePoint2d& p0, double t1, const AcGePoint2d& p1,
                      int depth) -> void {
        const double tm = (t0 + t1) / 2;
        const AcGePoint2d pm = at(tm);
        const AcGeVector2d chord = p1 - p0;
        const double len = chord.length();
        // Deviation is the perpendicular distance of the parameter midpoint from the chord; a
        // zero-length chord, such as a piece whose ends coincide, falls back to the midpoint's
        // distance from the start.
        const double deviation = len > 0 ? std::fabs(chord.crossProduct(pm - p0)) / len : pm.distanceTo(p0);
        // Each split halves the parameter span; depth 24 stops splitting even if the tolerance is
        // still missed, so one piece yields at most 2^24 points.
        if (depth < 24 && deviation > tolerance) {
            self(self, t0, p0, tm, pm, depth + 1);
            self(self, tm, pm, t1, p1, depth + 1);
        } else {
            points.push_back(p1);
        }
    };
    const int pieces = 16;
    // The sweep is first cut into sixteen equal parameter pieces, each refined on its own from the
    // last point pushed.
    for (int i = 0; i < pieces; ++i) {
        const double t0 = start + sweep * i / pieces, t1 = start + sweep * (i + 1) / pieces;
        refine(refine, t0, points.back(), t1, at(t1), 0);
    }
    return points;
}

Acad::ErrorStatus DrawThreadSymbol(LCKazSeries& s, const AcGePoint2d& center, double radius, double depth,
                                   AcDbObjectIdArray& entities) {
    // The arc runs from -110 to 200 degrees, 310 degrees in all, leaving the gap between 200 and
    // 250 degrees; if it cannot be appended the core circle, whose radius is the nominal radius
    // less the depth, is not drawn.
    Acad::ErrorStatus es =
        DrawArc(s.modelSpace, AcGeCircArc2d(center, radius, -110.0 * M_PI / 180, 200.0 * M_PI / 180),
                RoleLayer(kLayerThin), entities);
    if (es != Acad::eOk)
        return es;
    return DrawCircle(s.modelSpace, AcGeCircArc2d(center, radius - depth), RoleLayer(kLayerBody), entities);
}

Acad::ErrorStatus DrawBoltHeadView(LCKazSeries& s, const DrawRequest& request, const AcGePoint2d& q,
                                   AcDbObjectIdArray& entities) {
    const tagBOLT* bolt = nullptr;
    const tagBORING* boring = nullptr;
    // Takes the right hub's rows, counting the small size only when both hubs are small. The
    // counterbore circle is always drawn; the bolts option adds head, body circle and hexagon on
    // PHANTOM, otherwise the thread symbol at the hole diameter.
    if (!ClampRows(s, UsesSmallHubRows(s, HubSide::kRight, false), bolt, boring))
        return Acad::eKeyNotFound;
    Acad::ErrorStatus es = DrawCircle(s.modelSpace, AcGeCircArc2d(q, boring->counterboreDiameter / 2),
                                      RoleLayer(kLayerBody), entities);
    if (es != Acad::eOk)
        return es;
    if (request.has(kOptBolts)) {
        const char* phantom = RoleLayer(kLayerPhantom);
        if ((es = DrawCircle(s.modelSpace, AcGeCircArc2d(q, bolt->headDiameter / 2), phantom, entities)) !=
            Acad::eOk)
            return es;
        if ((es = DrawCircle(s.modelSpace, AcGeCircArc2d(q, bolt->bodyDiameter / 2), phantom, entities)) !=
            Acad::eOk)
            return es;
        AcGePoint2dArray hexagon;
        // Seven points at 60 degree steps on the body-diameter circle starting at angle 0; k = 6
        // lands on the same point as k = 0.
        for (int k = 0; k <= 6; ++k) {
            const double a = k * M_PI / 3;
            hexagon.push_back(q + AcGeVector2d(std::cos(a), std::sin(a)) * (bolt->bodyDiameter / 2));
        }
        es = AppendToList(s, NewPolyline(hexagon, true, phantom), entities,
                          "\nERROR : Can't drawing hex polygon to Model Space.");
        if (es != Acad::eOk)
            return es;
    } else {
        es = DrawThreadSymbol(s, q, boring->holeDiameter / 2, ThreadDepth(bolt->pitch), entities);
        if (es != Acad::eOk)
            return es;
    }
    if (request.has(kOptCenterLines)) {
        // Centre lines reach 1 unit beyond the head circle on each side.
        const double h = bolt->headDiameter / 2 + 1;
        const char* center = RoleLayer(kLayerCenter);
        if ((es = DrawLine(s.modelSpace, {q.x + h, q.y}, {q.x - h, q.y}, center, entities)) != Acad::eOk)
            return es;
        if ((es = DrawLine(s.modelSpace, {q.x, q.y + h}, {q.x, q.y - h}, center, entities)) != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

// Side view seated at p: the head rises k above p with its top corners chamfered by c, and the
// shank runs `length` below p with its tip chamfered by the thread depth t. Example with p.y = 0
// and length 30: the shank ends at y = -30 and its straight sides stop at y = -(30 - t).
Acad::ErrorStatus DrawClampBolt(LCKazSeries& s, const AcGePoint2d& p, double length,
                                AcDbObjectIdArray& entities, HubSide hub) {
    const tagBOLT* bolt = nullptr;
    const tagBORING* boring = nullptr;
    if (!ClampRows(s, UsesSmallHubRows(s, hub, true), bolt, boring))
        return Acad::eKeyNotFound;
    const double d = bolt->size, k = bolt->headHeight, dh = bolt->headDiameter, c = bolt->headChamfer;
    const double t = ThreadDepth(bolt->pitch);
    const char* phantom = RoleLayer(kLayerPhantom);
    const char* message = "\nERROR : Can't draw hex polygon to Model Space.";
    Acad::ErrorStatus es = AppendToList(s,
                                        NewPolyline({{p.x + dh / 2, p.y},
                                                     {p.x + dh / 2, p.y + k - c},
                                                     {p.x + dh / 2 - c, p.y + k},
                                                     {p.x - dh / 2 + c, p.y + k},
                                                     {p.x - dh / 2, p.y + k - c},
                                                     {p.x - dh / 2, p.y}},
                                                    true, phantom),
                                        entities, message);
    if (es != Acad::eOk)
        return es;
    // The line across the head where the chamfers begin.
    if ((es = DrawLine(s.modelSpace, {p.x + dh / 2, p.y + k - c}, {p.x - dh / 2, p.y + k - c}, phantom,
                       entities)) != Acad::eOk)
        return es;
    // Left open, since the head polyline already closes the top at p.y.
    es = AppendToList(s,
                      NewPolyline({{p.x + d / 2, p.y},
                                   {p.x + d / 2, p.y - (length - t)},
                                   {p.x + d / 2 - t, p.y - length},
                                   {p.x - d / 2 + t, p.y - length},
                                   {p.x - d / 2, p.y - (length - t)},
                                   {p.x - d / 2, p.y}},
                                  false, phantom),
                      entities, message);
    if (es != Acad::eOk)
        return es;
    // The line across the shank where the tip chamfer begins, and the two core lines from the tip
    // up to the seat.
    const AcGePoint2d lines[3][2] = {{{p.x + d / 2, p.y - (length - t)}, {p.x - d / 2, p.y - (length - t)}},
                                     {{p.x + d / 2 - t, p.y - length}, {p.x + d / 2 - t, p.y}},
                                     {{p.x - d / 2 + t, p.y - length}, {p.x - d / 2 + t, p.y}}};
    for (const auto& l : lines)
        if ((es = DrawLine(s.modelSpace, l[0], l[1], phantom, entities)) != Acad::eOk)
            return es;
    return Acad::eOk;
}

namespace {

// Appends a half-ellipse of the clamp bolt hole.
Acad::ErrorStatus AddHoleEllipse(LCKazSeries& s, const StatedEllipse& se, const char* layer,
                                 AcDbObjectIdArray& entities) {
    // A null ellipse comes from a failed set in NewStatedEllipse and is reported as a misfit
    // instead of appended.
    if (!se.ellipse)
        return ReportMisfit(s, "The clamp bolt hole dimensions");
    SetCommonProperties(se.ellipse, layer);
    return AppendToList(s, se.ellipse, entities, "\nERROR : Can't draw ellipse to Model Space.");
}

// The offset copy of a drawn half-ellipse towards its centre, as a polyline with the ellipse's
// properties; then the ellipse itself moves to `movedLayer` and `afterCopy` trims it. The
// copy's append status (the copy is discarded on failure, the operation goes on).
Acad::ErrorStatus AddOffsetCopy(LCKazSeries& s, AcDbObjectId ellipseId, double depth, const char* movedLayer,
                                AcDbObjectIdArray& entities, Acad::ErrorStatus& offsetStatus,
                                const std::function<void(AcDbEllipse*)>& afterCopy) {
    // The copy is built while the ellipse is open for read; the block ends that opening before the
    // append and before the ellipse is opened again for write.
    AcDbPolyline* copy = nullptr;
    {
        mvk::db::Opened<AcDbEllipse> ellipse(ellipseId, AcDb::kForRead);
        offsetStatus = ellipse.openStatus();
        // An ellipse that will not open still returns eOk; the failure reaches the caller only
        // through offsetStatus.
        if (offsetStatus != Acad::eOk) {
            ZTPrintf("\nERROR : Can't offset ellipse.");
            return Acad::eOk;
        }
        // The negative depth places the copy towards the centre; the polyline is left open and
        // takes the ellipse's layer and other properties before the ellipse moves.
        AcGePoint2dArray points = OffsetEllipsePoints(*ellipse, -depth, kOffsetTolerance);
        copy = new AcDbPolyline(static_cast<unsigned>(points.size()));
        for (unsigned i = 0; i < points.size(); ++i)
            copy->addVertexAt(i, points[i], 0.0, -1.0, -1.0);
        copy->copyPropertiesFrom(*ellipse);
    }
    AcDbObjectId copyId;
    Acad::ErrorStatus es =
        AppendNewEntity(s.modelSpace, copy, copyId, "\nERROR : Can't draw copied ellipse to Model Space.");
    // On a failed append the copy's id is not listed and the ellipse keeps its layer and full
    // sweep.
    if (es != Acad::eOk)
        return es;
    entities.push_back(copyId);
    // The ellipse moves to movedLayer and is trimmed only if it reopens for write; otherwise it
    // stays as drawn and eOk is still returned.
    if (mvk::db::Opened<AcDbEllipse> ellipse(ellipseId, AcDb::kForWrite); ellipse) {
        ellipse->setLayer(movedLayer);
        if (afterCopy)
            afterCopy(ellipse.get());
    }
    return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus DrawClampBoltHole(LCKazSeries& s, const DrawRequest& request, double hubDiameter,
                                    AcDbObjectIdArray& entities, HubSide hub, HoleLines drawnAs) {
    // `small` picks dims 41 to 43 and the small clamp rows, otherwise dims 15 to 17.
    const bool small = UsesSmallHubRows(s, hub, true);
    const bool hidden = drawnAs == HoleLines::kHidden;
    const double D = s.outerDiameter;
    // e1 is the hole axis's offset from the reference circle's centre, e2 places the hole along
    // the axis, in from outline point 4 for the left hub or 5 for the right.
    const double e1 = small ? s.dim41 : s.dim15;
    const double e2 = small ? s.dim42 : s.dim16;
    // The seat height above the axis, taken from the outer diameter for a small hub and from
    // hubDiameter otherwise.
    const double seat = small ? D / 2 - s.dim43 : hubDiameter / 2 - s.dim17;
    const tagBOLT* bolt = nullptr;
    const tagBORING* boring = nullptr;
    if (!ClampRows(s, small, bolt, boring))
        return Acad::eKeyNotFound;

    const AcGePoint2dArray r = GetOutlinePoints(s);
    const double y0 = r[4].y;
    const AcGePoint2d q(hub == HubSide::kLeft ? r[4].x + e2 : r[5].x - e2, y0);
    const double R = hubDiameter / 2, rc = boring->counterboreDiameter / 2, rs = boring->size / 2;
    const double t = ThreadDepth(boring->pitch);
    // The reference circle stands for the hub's cross-section, centred on the hole, with the
    // hole's axis at the offset e1 from the coupling axis.
    const AcGePoint2d ref(q.x - e1, y0);
    double yA, yB, u, yT1, yT2;
    // yA and yB are where the counterbore edges meet the side of the reference circle chosen by
    // true, yT1 and yT2 where the tapped hole's edges meet the side chosen by false, and u the
    // distance from the axis of the circle about (0, y0) at the seat height. Any of them missing
    // means the hole and hub do not fit, reported as a misfit.
    if (!CircleYAt(ref, R, q.x - rc, true, yA) || !CircleYAt(ref, R, q.x + rc, true, yB) ||
        !CircleXAt(AcGePoint2d(0, y0), R, y0 + seat, true, u) || !CircleYAt(ref, R, q.x - rs, false, yT1) ||
        !CircleYAt(ref, R, q.x + rs, false, yT2))
        return ReportMisfit(s, "The clamp bolt hole and the hub");
    // When u is at most e1 + rc the counterbore's near side ends at the seat; otherwise at yB on
    // the circle.
    const double yL = (u <= e1 + rc) ? y0 + seat : yB;
    // The counterbore outline spans yL to yA in thirds. Example: yL = 10, yA = 16 gives h1 = 2 and
    // m.y = 12; the upper half-ellipse reaches m.y + 2*h1 = 16 = yA, the lower one m.y - h1 = 10 =
    // yL, both rc to each side of q.
    const double h1 = (yA - yL) / 3;
    const AcGePoint2d m(q.x, yL + h1);
    const char* outline = RoleLayer(hidden ? kLayerHidden : kLayerBody);
    const char* thin = RoleLayer(hidden ? kLayerHidden : kLayerThin);
    const char* hiddenLayer = RoleLayer(kLayerHidden);

    // Stated axis (0, 2*h1) at parameter 0, so -pi/2 to pi/2 runs from q.x + rc over the top to
    // q.x - rc; a ratio rc/(2*h1) above 1 makes NewStatedEllipse swap the axes.
    Acad::ErrorStatus es = AddHoleEllipse(
        s, NewStatedEllipse(m, {0, 2 * h1}, rc / (2 * h1), -M_PI / 2, M_PI / 2), outline, entities);
    if (es != Acad::eOk)
        return es;
    // Parameters pi to 0 counter-clockwise pass through 3pi/2, the bottom at m.y - h1.
    es = AddHoleEllipse(s, NewStatedEllipse(m, {rc, 0}, h1 / rc, M_PI, 0), outline, entities);
    if (es != Acad::eOk)
        return es;

    // Seen holes also get the counterbore sides down to the seat, the seat line, and the hole
    // sides from the seat to dim13/2 above the axis, all on HIDDEN.
    if (!hidden) {
        const AcGePoint2d lines[5][2] = {{{q.x - rc, m.y}, {q.x - rc, y0 + seat}},
                                         {{q.x - rc, y0 + seat}, {q.x + rc, y0 + seat}},
                                         {{q.x + rc, y0 + seat}, {q.x + rc, m.y}},
                                         {{q.x - rs, y0 + seat}, {q.x - rs, y0 + s.dim13 / 2}},
                                         {{q.x + rs, y0 + seat}, {q.x + rs, y0 + s.dim13 / 2}}};
        for (const auto& l : lines)
            if ((es = DrawLine(s.modelSpace, l[0], l[1], hiddenLayer, entities)) != Acad::eOk)
                return es;
    }

    // The tapped exit is split in thirds the same way: e3 rises h2 above m2 to yT2, e4 falls 2*h2
    // below it to yT1.
    const double h2 = (yT2 - yT1) / 3;
    const AcGePoint2d m2(q.x, yT2 - h2);
    Acad::ErrorStatus copyStatus = Acad::eOk, offsetStatus = Acad::eOk;
    // E3, the inner half of the tapped exit, and its copy at the thread depth.
    StatedEllipse e3 = NewStatedEllipse(m2, {rs, 0}, h2 / rs, 0, M_PI);
    if ((es = AddHoleEllipse(s, e3, outline, entities)) != Acad::eOk)
        return es;
    // The copy moves in by the thread depth and keeps the outline layer while the ellipse itself
    // goes to the thin layer; only offsetStatus is checked here.
    AddOffsetCopy(s, entities.back(), t, thin, entities, offsetStatus, nullptr);
    if (offsetStatus != Acad::eOk)
        return offsetStatus;
    // E4, the outer half: after its copy it keeps only the quarter down to the far surface.
    StatedEllipse e4 = NewStatedEllipse(m2, {0, 2 * h2}, rs / (2 * h2), M_PI / 2, -M_PI / 2);
    if ((es = AddHoleEllipse(s, e4, outline, entities)) != Acad::eOk)
        return es;
    // The trim is given in stated parameters, so the stored end is pi plus e4's shift; this keeps
    // the stated sweep pi/2 to pi, from q.x - rs down to the lowest point at yT1.
    const double shift = e4.paramShift;
    copyStatus = AddOffsetCopy(s, entities.back(), t, thin, entities, offsetStatus,
                               [shift](AcDbEllipse* e) { e->setEndParam(M_PI + shift); });
    if (offsetStatus != Acad::eOk)
        return offsetStatus;

    if (!hidden) {
        // Nominal sides and core lines of the thread run from m2.y to dim13/2 below the axis.
        for (double x : {q.x - rs, q.x + rs, q.x - rs + t, q.x + rs - t})
            if ((es = DrawLine(s.modelSpace, {x, m2.y}, {x, y0 - s.dim13 / 2}, hiddenLayer, entities)) !=
                Acad::eOk)
                return es;
    }
    if (request.has(kOptCenterLines)) {
        // From 1 above m.y to 1 below m2.y.
        if ((es = DrawLine(s.modelSpace, {q.x, m.y + 1}, {q.x, m2.y - 1}, RoleLayer(kLayerCenter),
                           entities)) != Acad::eOk)
            return es;
    }
    // Returns e4's copy append status once everything else is drawn.
    return copyStatus;
}

Acad::ErrorStatus DrawTappedHole(LCKazSeries& s, const DrawRequest& request, const AcGePoint2d& p,
                                 AcDbObjectIdArray& entities, HubSide hub, TappedHoleHalf half) {
    // Draws the thread symbol at p straight into `entities`; the side-view lines and centre lines
    // go to a local list first so that, for the lower half, only they are reflected.
    if (!s.tap) {
        ZTPrintf("\nERROR : The fastener tables have no set screw M%s for %s.",
                 FormatNumber(s.setScrewSize).c_str(), s.GetSpecCode().c_str());
        return Acad::eKeyNotFound;
    }
    // sz is the nominal size, t the thread depth and b the bore at this hub; the side view runs
    // from D/2 above p, the outer surface, to b/2 above p, the bore.
    const double sz = s.tap->size, t = ThreadDepth(s.tap->pitch);
    const double b = hub == HubSide::kLeft ? s.boreLeft : s.boreRight;
    const double D = s.outerDiameter;
    Acad::ErrorStatus es = DrawThreadSymbol(s, p, sz / 2, t, entities);
    if (es != Acad::eOk)
        return es;

    AcDbObjectIdArray local;
    const char* hiddenLayer = RoleLayer(kLayerHidden);
    // Nominal sides, the two entry chamfers of depth t, the core line across, and the core sides
    // down to the bore.
    const AcGePoint2d lines[7][2] = {
        {{p.x - sz / 2, p.y + D / 2}, {p.x - sz / 2, p.y + b / 2}},
        {{p.x + sz / 2, p.y + D / 2}, {p.x + sz / 2, p.y + b / 2}},
        {{p.x - sz / 2, p.y + D / 2}, {p.x - sz / 2 + t, p.y + D / 2 - t}},
        {{p.x + sz / 2, p.y + D / 2}, {p.x + sz / 2 - t, p.y + D / 2 - t}},
        {{p.x - sz / 2 + t, p.y + D / 2 - t}, {p.x + sz / 2 - t, p.y + D / 2 - t}},
        {{p.x - sz / 2 + t, p.y + D / 2 - t}, {p.x - sz / 2 + t, p.y + b / 2}},
        {{p.x + sz / 2 - t, p.y + D / 2 - t}, {p.x + sz / 2 - t, p.y + b / 2}},
    };
    for (const auto& l : lines)
        if ((es = DrawLine(s.modelSpace, l[0], l[1], hiddenLayer, local)) != Acad::eOk)
            return es;
    if (request.has(kOptCenterLines)) {
        const char* center = RoleLayer(kLayerCenter);
        if ((es = DrawCircleCenterLines(s.modelSpace, p, sz / 2, 1.0, center, local)) != Acad::eOk)
            return es;
        // The vertical centre line runs from 1 above the outer surface to 1 below p.
        if ((es = DrawLine(s.modelSpace, {p.x, p.y + D / 2 + 1}, {p.x, p.y - 1}, center, local)) != Acad::eOk)
            return es;
    }
    if (half == TappedHoleHalf::kAboveAxis) {
        entities.insert(entities.end(), local.begin(), local.end());
        return Acad::eOk;
    }
    // Each listed entity is reflected across the line through outline points 4 and 5; one that
    // fails is reported and left unlisted, staying in the drawing unreflected, while the rest
    // carry on and eOk is returned.
    const AcGePoint2dArray r = GetOutlinePoints(s);
    const AcGeLine3d axis = MirrorLine(r[4], r[5]);
    for (const AcDbObjectId& id : local) {
        if (ReflectInPlace(id, axis) != Acad::eOk) {
            ZTPrintf("\nERROR : Can't draw tap's entity to Model Space.");
            continue;
        }
        entities.push_back(id);
    }
    return Acad::eOk;
}

Acad::ErrorStatus DrawSetScrewHoles(LCKazSeries& s, const DrawRequest& request, AcDbObjectIdArray& entities,
                                    TappedHoleHalf leftHalf, TappedHoleHalf rightHalf) {
    // The left hole goes first and a failure there skips the right; each sits dim18 in from
    // outline point 4 or 5 at that point's height.
    const AcGePoint2dArray r = GetOutlinePoints(s);
    Acad::ErrorStatus es =
        DrawTappedHole(s, request, {r[4].x + s.dim18, r[4].y}, entities, HubSide::kLeft, leftHalf);
    if (es != Acad::eOk)
        return es;
    return DrawTappedHole(s, request, {r[5].x - s.dim18, r[5].y}, entities, HubSide::kRight, rightHalf);
}

Acad::ErrorStatus DrawFrontFasteners(LCKazSeries& s, const DrawRequest& request, const FrontFasteners& plan) {
    const std::vector<FastenerStep>* steps = nullptr;
    // C and SC run the clamp steps, CS the clamp-and-screw steps, S and SS the set-screw holes
    // with the plan's halves; any other style draws nothing and returns eOk.
    switch (s.hubStyle) {
        case kStyleC:
        case kStyleSC:
            steps = &plan.clamp;
            break;
        case kStyleCS:
            steps = &plan.clampAndScrew;
            break;
        case kStyleS:
        case kStyleSS:
            return DrawSetScrewHoles(s, request, s.entities, plan.screwLeft, plan.screwRight);
        default:
            return Acad::eOk;
    }
    const double D = s.outerDiameter;
    for (const FastenerStep& step : *steps) {
        Acad::ErrorStatus es = Acad::eOk;
        switch (step.kind) {
            case FastenerStep::Kind::BoltHead:
                es = DrawBoltHeadView(s, request, step.at, s.entities);
                break;
            case FastenerStep::Kind::ClampHole:
                // The clamp hole takes the outer diameter as its hub diameter.
                es = DrawClampBoltHole(s, request, D, s.entities, step.hub, step.lines);
                break;
            case FastenerStep::Kind::ClampBolt:
                // Without the bolts option the step is skipped and es stays eOk.
                if (request.has(kOptBolts))
                    es = DrawClampBolt(s, step.at, step.length, s.entities, step.hub);
                break;
            case FastenerStep::Kind::TappedHole:
                es = DrawTappedHole(s, request, step.at, s.entities, step.hub, step.half);
                break;
        }
        if (es != Acad::eOk)
            return es;
    }
    return Acad::eOk;
}
