/*
 * Side views of one hub are drawn around a centre point p from the series record's figures.
 * DrawClampHubSide draws the hub and bore circles broken by a horizontal slit dim12 wide, then the
 * hidden bolt hole across the slit through DrawClampBoltHoleSide, and, on a hub smaller than the
 * outer diameter, two threaded holes on the horizontal axis through DrawSideTappedHoles.
 * DrawScrewHubSide draws the outer and bore circles and one set screw in hidden lines, turns the
 * screw, and lists it with its mirror image across the vertical. Any intersection that does not
 * exist ends the drawing through ReportMisfit.
 */
#include "generators/side_views.h"

#include <cmath>

#include "catalogue/fastener_tables.h"
#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"
#include "catalogue/release.h"
#include "drawkit/model_space.h"
#include "drawkit/primitives.h"
#include "generators/basics.h"
#include "generators/construct.h"
#include "generators/fasteners.h"
#include "generators/outline_pen.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"

Acad::ErrorStatus DrawClampHubSide(LCKazSeries& s, const DrawRequest& request, const AcGePoint2d& p, double d,
                                   HubSide hub, AcDbObjectIdArray& entities) {
    const double D = s.outerDiameter, R = D / 2, rd = d / 2, b = s.dim12;
    const double bore = hub == HubSide::kLeft ? s.boreLeft : s.boreRight, rb = bore / 2;
    // Half chords of the bore and the hub circle at the slit edges.
    double yTop = p.y + b / 2, sbx, sdx;
    // sbx and sdx are where the slit's upper edge meets the bore and hub circles on the right.
    // Their distances from p, sb and sd, serve as half chords at the lower edge too. A circle
    // narrower than the slit has no crossing, and the misfit is reported.
    if (!CircleXAt(p, rb, yTop, true, sbx) || !CircleXAt(p, rd, yTop, true, sdx))
        return ReportMisfit(s, "The clamp slit and the bore");
    const double sb = sbx - p.x, sd = sdx - p.x;
    // The slit ends on the left halfway through the wall, at minus the mean of the two radii. For
    // d 40 and bore 20, xn is p.x - 15, between the bore at -10 and the hub at -20.
    const double xn = p.x - (d + bore) / 4;
    const char* body = RoleLayer(kLayerBody);
    AcDbBlockTableRecord* ms = s.modelSpace;

    // The left part of the slit is three sides of a rectangle, open at the bore.
    Acad::ErrorStatus es = DrawPolyline(
        ms, {{p.x - sb, p.y + b / 2}, {xn, p.y + b / 2}, {xn, p.y - b / 2}, {p.x - sb, p.y - b / 2}}, body, 0,
        entities);
    if (es != Acad::eOk)
        return es;
    // On the right the slit cuts through the whole wall, so only its two edges, from hub circle to
    // bore, are drawn.
    if ((es = DrawLine(ms, {p.x + sd, p.y + b / 2}, {p.x + sb, p.y + b / 2}, body, entities)) != Acad::eOk)
        return es;
    if ((es = DrawLine(ms, {p.x + sb, p.y - b / 2}, {p.x + sd, p.y - b / 2}, body, entities)) != Acad::eOk)
        return es;
    // The outer circle is drawn as a separate outline only when the hub is smaller than the
    // coupling's outer diameter.
    if (d != D && (es = DrawCircle(ms, AcGeCircArc2d(p, R), body, entities)) != Acad::eOk)
        return es;
    // Each arc runs counterclockwise from the angle of `from` to that of `to`, both taken about p.
    auto arcThrough = [&](double radius, const AcGePoint2d& from, const AcGePoint2d& to) {
        return AcGeCircArc2d(p, radius, (from - p).angle(), (to - p).angle());
    };
    // The hub circle goes the long way round from the upper slit edge to the lower one, leaving
    // the opening on the right.
    if ((es = DrawArc(ms, arcThrough(rd, {p.x + sd, p.y + b / 2}, {p.x + sd, p.y - b / 2}), body,
                      entities)) != Acad::eOk)
        return es;
    // The slit splits the bore on both sides, into an upper arc from right to left and a lower arc
    // from left to right.
    if ((es = DrawArc(ms, arcThrough(rb, {p.x + sb, p.y + b / 2}, {p.x - sb, p.y + b / 2}), body,
                      entities)) != Acad::eOk)
        return es;
    if ((es = DrawArc(ms, arcThrough(rb, {p.x - sb, p.y - b / 2}, {p.x + sb, p.y - b / 2}), body,
                      entities)) != Acad::eOk)
        return es;
    if (request.has(kOptCenterLines)) {
        const char* center = RoleLayer(kLayerCenter);
        // Centre lines stand 1 unit past the outer radius at each end.
        if ((es = DrawLine(ms, {p.x - R - 1, p.y}, {p.x + R + 1, p.y}, center, entities)) != Acad::eOk)
            return es;
        if ((es = DrawLine(ms, {p.x, p.y - R - 1}, {p.x, p.y + R + 1}, center, entities)) != Acad::eOk)
            return es;
    }
    DrawClampBoltHoleSide(s, request, p, d, entities, hub);
    // The B types' full right hub beside their small left hub.
    const bool fullRightHub = hub == HubSide::kRight && HubStyleRuleOf(s.hubStyle).smallLeftOnly();
    // Tapped holes are drawn only on a hub narrower than D, and not on the full right hub of a
    // style whose rule gives only the left hub the small form.
    if (d != D && !fullRightHub)
        DrawSideTappedHoles(s, request, p, entities);
    return Acad::eOk;
}

Acad::ErrorStatus DrawClampBoltHoleSide(LCKazSeries& s, const DrawRequest& request, const AcGePoint2d& p,
                                        double d, AcDbObjectIdArray& entities, HubSide hub) {
    const double R = s.outerDiameter / 2, rd = d / 2, b = s.dim12;
    // The small hub uses bolt offset dim41 and height R - dim43; the full hub uses dim15 and rd -
    // dim17.
    const bool small = UsesSmallHubRows(s, hub, true);
    const double e = small ? s.dim41 : s.dim15;
    const double h = small ? R - s.dim43 : rd - s.dim17;
    const tagBOLT* bolt = nullptr;
    const tagBORING* boring = nullptr;
    // Without matching bolt and boring rows nothing is drawn, and the answer is eKeyNotFound.
    if (!ClampRows(s, small, bolt, boring))
        return Acad::eKeyNotFound;
    const double xb = p.x + e, yh = p.y + h;
    const double rc = boring->counterboreDiameter / 2, rh = boring->holeDiameter / 2, rs = bolt->size / 2;
    // rr is the thread root radius: the bolt radius less the thread depth for the boring's pitch.
    const double t = ThreadDepth(boring->pitch), rr = rs - t;
    auto top = [&](double u, double& y) { return CircleYAt(p, rd, p.x + u, true, y); };
    auto bottom = [&](double u, double& y) { return CircleYAt(p, rd, p.x + u, false, y); };
    double yQ3, yQ4, tx, yb1, yb2, yr1, yr2, yTop, yBottom;
    // Each height is where a vertical, offset from the bolt axis, meets the top or bottom of the
    // hub circle. If any vertical misses the circle, the bolt does not fit the hub.
    if (!top(e - rc, yQ3) || !top(e + rc, yQ4) || !CircleXAt(p, rd, yh, true, tx) || !bottom(e - rs, yb1) ||
        !bottom(e + rs, yb2) || !bottom(e - rr, yr1) || !bottom(e + rr, yr2) || !top(e, yTop) ||
        !bottom(e, yBottom))
        return ReportMisfit(s, "The clamp bolt and the hub");
    const char* hidden = RoleLayer(kLayerHidden);
    AcDbBlockTableRecord* ms = s.modelSpace;
    const AcGePoint2d q3(xb - rc, yQ3), q1(xb - rc, yh), q2(xb + rc, yh), q4(xb + rc, yQ4), tPoint(tx, yh);
    // The counterbore is a full four-point pocket only when the hub circle at the counterbore's
    // floor lies farther right than one counterbore diameter from its left wall. Otherwise it runs
    // out through the circle at tPoint. With diameter 8, left wall at x 10 and tx 20, the gap is
    // 10 > 8, so the four-point outline is drawn.
    AcGePoint2dArray counterbore = (tPoint.x - (xb - rc) > boring->counterboreDiameter)
                                       ? AcGePoint2dArray{q3, q1, q2, q4}
                                       : AcGePoint2dArray{q3, q1, tPoint};
    Acad::ErrorStatus es = DrawPolyline(ms, counterbore, hidden, 0, entities);
    if (es != Acad::eOk)
        return es;
    // Above the slit the clearance hole's walls run from the counterbore floor down to the slit.
    // Below it the bolt's outer and root lines run from the slit to the hub circle.
    const AcGePoint2d lines[6][2] = {
        {{xb - rh, yh}, {xb - rh, p.y + b / 2}},  {{xb + rh, yh}, {xb + rh, p.y + b / 2}},
        {{xb - rs, p.y - b / 2}, {xb - rs, yb1}}, {{xb + rs, p.y - b / 2}, {xb + rs, yb2}},
        {{xb - rr, p.y - b / 2}, {xb - rr, yr1}}, {{xb + rr, p.y - b / 2}, {xb + rr, yr2}},
    };
    for (const auto& l : lines)
        if ((es = DrawLine(ms, l[0], l[1], hidden, entities)) != Acad::eOk)
            return es;
    if (request.has(kOptCenterLines)) {
        // The bolt's centre line runs 1 unit beyond the hub circle at both ends.
        if ((es = DrawLine(ms, {xb, yTop + 1}, {xb, yBottom - 1}, RoleLayer(kLayerCenter), entities)) !=
            Acad::eOk)
            return es;
    }
    return Acad::eOk;
}

Acad::ErrorStatus DrawSideTappedHoles(LCKazSeries& s, const DrawRequest& request, const AcGePoint2d& p,
                                      AcDbObjectIdArray& entities) {
    // A dim39 of zero means the series has no tapped holes, which is not an error.
    if (s.dim39 == 0.0)
        return Acad::eOk;
    // Without the global tables there is no lookup, and the hole is reported as missing.
    const tagTAP* tap = g_pKazGlobal ? g_pKazGlobal->FindTap(s.dim39) : nullptr;
    if (!tap) {
        ZTPrintf("\nERROR : The fastener tables have no tapped hole M%s for %s.",
                 FormatNumber(s.dim39).c_str(), s.GetSpecCode().c_str());
        return Acad::eKeyNotFound;
    }
    const double rt = s.dim39 / 2, t = ThreadDepth(tap->pitch);
    // Two holes sit on the horizontal through p, dim38 to either side.
    for (double x : {p.x - s.dim38, p.x + s.dim38}) {
        const AcGePoint2d c(x, p.y);
        Acad::ErrorStatus es = DrawThreadSymbol(s, c, rt, t, entities);
        if (es != Acad::eOk)
            return es;
        if (request.has(kOptCenterLines)) {
            es = DrawCircleCenterLines(s.modelSpace, c, rt, 1.0, RoleLayer(kLayerCenter), entities);
            if (es != Acad::eOk)
                return es;
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus DrawScrewHubSide(LCKazSeries& s, const DrawRequest& request, const AcGePoint2d& p,
                                   double alpha, HubSide hub, AcDbObjectIdArray& entities) {
    const double R = s.outerDiameter / 2;
    const double rb = (hub == HubSide::kLeft ? s.boreLeft : s.boreRight) / 2;
    const char* body = RoleLayer(kLayerBody);
    AcDbBlockTableRecord* ms = s.modelSpace;
    Acad::ErrorStatus es = DrawCircle(ms, AcGeCircArc2d(p, R), body, entities);
    if (es != Acad::eOk)
        return es;
    if ((es = DrawCircle(ms, AcGeCircArc2d(p, rb), body, entities)) != Acad::eOk)
        return es;
    // The circles are drawn before the screw lookup, so a missing screw row leaves them in
    // entities and returns eKeyNotFound.
    if (!s.tap) {
        ZTPrintf("\nERROR : The fastener tables have no set screw M%s for %s.",
                 FormatNumber(s.setScrewSize).c_str(), s.GetSpecCode().c_str());
        return Acad::eKeyNotFound;
    }
    const double sz = s.tap->size, t = ThreadDepth(s.tap->pitch);
    // yB stays at the centre's height when the screw is at least as wide as the bore, so the
    // screw's sides then run down to the axis.
    double yR, yB = p.y, yC;
    if (!CircleYAt(p, R, p.x + sz / 2, true, yR))
        return ReportMisfit(s, "The set screw and the hub");
    if (sz < 2 * rb && !CircleYAt(p, rb, p.x + sz / 2, true, yB))
        return ReportMisfit(s, "The set screw and the bore");
    const AcGePoint2d a2(p.x + sz / 2, yR), b2(p.x - sz / 2, yR);
    const AcGePoint2d a1(p.x + sz / 2, yB), b1(p.x - sz / 2, yB);
    // c1 and c2 are the ends of the thread root, one thread depth in from the outer corners a2 and
    // b2 and one thread depth down.
    const AcGePoint2d c1(a2.x - t, a2.y - t), c2(b2.x + t, b2.y - t);
    // A thread root that misses the bore ends one radius below its chamfer point.
    const bool rootMeetsBore = CircleYAt(p, rb, p.x + sz / 2 - t, true, yC);
    const AcGePoint2d c4(c1.x, rootMeetsBore ? yC : c1.y - R), c3(c2.x, rootMeetsBore ? yC : c2.y - R);

    // The screw goes into its own list first, so that only its lines are turned and mirrored.
    AcDbObjectIdArray screw;
    const char* hidden = RoleLayer(kLayerHidden);
    // The order fixes screw[0] as a2-a1 and screw[6] as c1-c4, the two lines trimmed below.
    const AcGePoint2d lines[7][2] = {{a2, a1}, {b2, b1}, {b2, c2}, {a2, c1}, {c2, c1}, {c2, c3}, {c1, c4}};
    for (const auto& l : lines)
        if ((es = DrawLine(ms, l[0], l[1], hidden, screw)) != Acad::eOk)
            return es;
    if (request.has(kOptCenterLines) &&
        (es = DrawLine(ms, {p.x, p.y}, {p.x, p.y + R + 1}, RoleLayer(kLayerCenter), screw)) != Acad::eOk)
        return es;

    // The angle alpha·π/360 is half of alpha in degrees, so after mirroring the two screws stand
    // alpha apart, symmetric about the vertical. With alpha 90, each screw sits 45° off the
    // vertical.
    const AcGeMatrix3d turn =
        AcGeMatrix3d::rotation(alpha * M_PI / 360.0, AcGeVector3d::kZAxis, AcGePoint3d(p.x, p.y, 0));
    for (const AcDbObjectId& id : screw) {
        mvk::db::Opened<AcDbEntity> entity;
        if ((es = acdbOpenAcDbEntity(entity.receive(), id, AcDb::kForWrite)) != Acad::eOk) {
            ZTPrintf("\nERROR : Can't open entity object.");
            return es;
        }
        entity->transformBy(turn);
    }
    // The lines that run past the vertical through the centre are cut back to it.
    for (std::size_t index : {std::size_t{0}, std::size_t{6}}) {
        mvk::db::Opened<AcDbLine> line(screw[index], AcDb::kForWrite);
        if ((es = line.openStatus()) != Acad::eOk) {
            ZTPrintf("\nERROR : Can't open entity object.");
            return es;
        }
        if (line->endPoint().x > p.x) {
            AcGePoint2d cut;
            const AcGeLine2d along(line->startPoint().convert2d(), line->endPoint().convert2d());
            // A line parallel to the vertical has no intersection, and its end is left as it is.
            if (along.intersectWith(AcGeLine2d(p, AcGeVector2d(0, 1)), cut))
                line->setEndPoint(AcGePoint3d(cut, 0));
        }
    }
    // With kCopyAfterOriginal each screw line reaches entities followed by its mirror copy. If an
    // append fails, the lines not yet mirrored are still listed.
    if ((es = AppendMirroredCopies(ms, screw, MirrorLine(p, {p.x, p.y + R}),
                                   "\nERROR : Can't append copied entity to Model Space.",
                                   CopyListing::kCopyAfterOriginal, entities)) != Acad::eOk)
        return es;
    if (request.has(kOptCenterLines))
        return DrawCircleCenterLines(ms, p, R, 1.0, RoleLayer(kLayerCenter), entities);
    return Acad::eOk;
}
