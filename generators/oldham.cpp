/*
 * Draws the Oldham coupling's front view with an OutlinePen whose frame has its origin at outline
 * point 4, u along the axis and v from it. The view is made of the left hub with its chamfered
 * recess, the centre member as one closed polyline with two arcs, and the right hub with its boss,
 * followed by the bores as hidden lines. GenerateOldham sends side views straight to
 * DrawSideAndFinish. For the front view it runs drawFront, drawBores and the fastener plan, then
 * the shared finish, and returns the first status that is not eOk.
 */
#include "generators/oldham.h"

#include <cmath>

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "drawkit/model_space.h"
#include "drawkit/primitives.h"
#include "generators/fasteners.h"
#include "generators/frame.h"
#include "generators/outline_pen.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"

namespace {

class OldhamFront {
public:
    OldhamFront(LCOCSeries& s, const DrawRequest& request) : s_(s), request_(request) {
        const AcGePoint2dArray r = GetOutlinePoints(s);
        x0_ = r[4].x, y0_ = r[4].y;
        D_ = s.outerDiameter, L_ = s.overallLength, r_ = s.cornerRadius;
        // The chamfer is 0.5 only for radii above 8, else 0.3. D=16 gives 0.3 and D=17 gives 0.5.
        chamfer_ = D_ / 2 > 8 ? 0.5 : 0.3;
        // The gap kept between the centre member and the hubs: 0.4 for radii above 13, else 0.2.
        clearance_ = D_ / 2 > 13 ? 0.4 : 0.2;
    }

    Acad::ErrorStatus drawFront() {
        // The pen lists each piece in s_.entities as it is drawn.
        OutlinePen pen(s_, x0_, y0_, s_.entities);
        if (!leftHub(pen) || !recess(pen))
            return pen.status();
        // The centre member is drawn without the pen, so its own status is returned, not the
        // pen's.
        Acad::ErrorStatus es = centreMember();
        if (es != Acad::eOk)
            return es;
        // The centre line overhangs each end face by 1.
        if (!rightHub(pen) || (request_.has(kOptCenterLines) && !pen.line(-1, 0, L_ + 1, 0, kLayerCenter)))
            return pen.status();
        return DrawFrontSpecCode(s_, request_);
    }

    // The bores as hidden lines: the left one ends at the recess when it is narrower than the
    // recess (it opens into it), else it runs through the hub; the right one runs through the
    // hub and its boss.
    Acad::ErrorStatus drawBores() {
        OutlinePen pen(s_, x0_, y0_, s_.entities);
        const double a = s_.oc24, e = s_.oc25, d1 = s_.oc26, a2 = s_.oc27, f = s_.oc28;
        // The left bore ends at the recess floor a-e when it is narrower than the recess width
        // oc26. With a=10 and e=3, bore 6 with oc26=8 stops at u=7, while bore 10 runs to u=10.
        const double t = s_.boreLeft < d1 ? a - e : a;
        const double bl = s_.boreLeft / 2, br = s_.boreRight / 2;
        // After a failure the pen draws nothing more; its status tells.
        pen.line(0, bl, t, bl, kLayerHidden);
        pen.line(0, -bl, t, -bl, kLayerHidden);
        // The right bore runs from the right face to L-a2-f, the end of the boss.
        pen.line(L_, br, L_ - a2 - f, br, kLayerHidden);
        pen.line(L_, -br, L_ - a2 - f, -br, kLayerHidden);
        return pen.status();
    }

private:
    bool leftHub(OutlinePen& pen) {
        const double R = D_ / 2, r = r_, a = s_.oc24, s = s_.dim14, w = s_.dim13, b = s_.dim12;
        const int style = s_.hubStyle;
        // C, CS and SC styles clamp the left hub with a slot w wide at s. Its near side reaches
        // ±b/2 from each edge and meets the left face there; its far side crosses the whole
        // diameter, and the top and bottom edges resume beyond it.
        if (style == kStyleC || style == kStyleCS || style == kStyleSC) {
            return pen.line(s - w / 2, R, s - w / 2, b / 2) && pen.line(0, b / 2, s - w / 2, b / 2) &&
                   pen.line(s - w / 2, -R, s - w / 2, -b / 2) && pen.line(0, -b / 2, s - w / 2, -b / 2) &&
                   pen.line(s + w / 2, R, s + w / 2, -R) && pen.fillet(0, R, kCornerTopLeft, r) &&
                   pen.line(r, R, s - w / 2, R) && pen.line(0, R - r, 0, b / 2) &&
                   pen.fillet(0, -R, kCornerBottomLeft, r) && pen.line(r, -R, s - w / 2, -R) &&
                   pen.line(0, -R + r, 0, -b / 2) && pen.fillet(a, R, kCornerTopRight, r) &&
                   pen.fillet(a, -R, kCornerBottomRight, r) && pen.line(a - r, R, s + w / 2, R) &&
                   pen.line(a - r, -R, s + w / 2, -R);
        }
        // Other styles draw a plain body of length a with four rounded corners.
        return pen.fillet(0, R, kCornerTopLeft, r) && pen.fillet(0, -R, kCornerBottomLeft, r) &&
               pen.line(0, R - r, 0, -R + r) && pen.fillet(a, -R, kCornerBottomRight, r) &&
               pen.line(r, -R, a - r, -R) && pen.fillet(a, R, kCornerTopRight, r) && pen.line(r, R, a - r, R);
    }

    // The left hub's inner face and the chamfered recess the centre member's tongue sits in.
    bool recess(OutlinePen& pen) {
        // h is half the recess width. The inner face at u=a runs from each corner to h+c, a 45°
        // chamfer c deep leads in to ±h, and the floor is at u=a-e.
        const double R = D_ / 2, r = r_, a = s_.oc24, e = s_.oc25, h = s_.oc26 / 2, c = chamfer_;
        return pen.line(a, R - r, a, h + c) && pen.line(a, -R + r, a, -h - c) &&
               pen.line(a, h + c, a - c, h) && pen.line(a, -h - c, a - c, -h) &&
               pen.line(a - c, h, a - e, h) && pen.line(a - c, -h, a - e, -h) &&
               pen.line(a - e, h, a - e, -h);
    }

    // The centre member as one closed outline: its bore, the chamfered tongue in the left hub's
    // recess, the body with its two rounded outer corners, and the recess for the right hub's
    // boss; the lower half is the upper half reflected in the axis.
    Acad::ErrorStatus centreMember() {
        const double R = D_ / 2, r = r_, a = s_.oc24, e = s_.oc25, d1 = s_.oc26, a2 = s_.oc27;
        const double f = s_.oc28, d2 = s_.oc29, g = s_.oc30, b = s_.dim12, c = chamfer_, k = clearance_;
        // The tongue's face stops k short of the recess floor. With a=10, e=3 and k=0.2 it is at
        // u=7.2.
        const double tongue = a - e + k;
        // The upper half runs from the bore edge (b/2, g right of the tongue face) along the
        // tongue and its chamfer, up the body's left face to the corner, along the top to k short
        // of the right hub's face, and down into the boss recess.
        const AcGePoint2d upper[10] = {
            at(tongue + g, b / 2),
            at(tongue, b / 2),
            at(tongue, d1 / 2 - c),
            at(tongue + c, d1 / 2),
            at(a, d1 / 2),
            at(a, R - r),
            at(a + r, R),
            at(L_ - a2 - k, R),
            at(L_ - a2 - k, d2 / 2),
            at(L_ - a2 - f, d2 / 2),
        };
        AcGePoint2dArray outline(upper, upper + 10);
        // The lower half is appended in reverse with v mirrored about y0, so the 20 vertices run
        // round the outline without crossing it.
        for (int i = 9; i >= 0; --i)
            outline.push_back(AcGePoint2d(upper[i].x, 2 * y0_ - upper[i].y));
        AcDbObjectId id;
        // Flag 1 closes the polyline, on the body layer.
        Acad::ErrorStatus es = DrawPolylineId(s_.modelSpace, outline, RoleLayer(kLayerBody), 1, id);
        if (es != Acad::eOk)
            return es;
        mvk::db::Opened<AcDbPolyline> pline(id, AcDb::kForWrite);
        if (!pline) {
            ZTPrintf("\nERROR : Can't open pline from Model Space.");
            return pline.openStatus();
        }
        // Clockwise quarter circles from the body's left face round to its top and bottom.
        const double quarter = -std::tan(M_PI / 8);
        pline->setBulgeAt(5, quarter);
        pline->setBulgeAt(13, quarter);
        // Closed before the id is listed, once both bulges are set.
        pline.close();
        s_.entities.push_back(id);
        return Acad::eOk;
    }

    bool rightHub(OutlinePen& pen) {
        const double R = D_ / 2, r = r_, a2 = s_.oc27, f = s_.oc28, h = s_.oc29 / 2, s = s_.dim14,
                     w = s_.dim13;
        // face is the right hub's inner face; the boss, oc29 wide, sticks out f to its left into
        // the centre member's recess.
        const double face = L_ - a2;
        if (!pen.line(face, R, face, h) || !pen.line(face, -R, face, -h) || !pen.line(face, h, face - f, h) ||
            !pen.line(face, -h, face - f, -h) || !pen.line(face - f, h, face - f, -h) ||
            !pen.fillet(L_, R, kCornerTopRight, r) || !pen.fillet(L_, -R, kCornerBottomRight, r))
            return false;
        // C and SC styles cut a slit w wide, centred s from the right face, down from the top
        // edge. Its floor is at R-0.6D, which is 0.1D below the axis: D=20 gives v=-2. The top
        // edge is split either side of the slit.
        if (s_.hubStyle == kStyleC || s_.hubStyle == kStyleSC) {
            // The slit cut from the top past the axis, 0.6 D deep.
            const double bottom = R - 3.0 * 0.2 * D_;
            if (!pen.chain({at(L_ - s + w / 2, R), at(L_ - s + w / 2, bottom), at(L_ - s - w / 2, bottom),
                            at(L_ - s - w / 2, R)}) ||
                !pen.line(face, R, L_ - s - w / 2, R) || !pen.line(L_ - s + w / 2, R, L_ - r, R))
                return false;
        } else if (!pen.line(face, R, L_ - r, R)) {
            return false;
        }
        // The right face between its fillets, then the bottom edge back to the inner face; the
        // slit never reaches the bottom edge, so that edge is drawn whole.
        return pen.line(L_, R - r, L_, -R + r) && pen.line(L_ - r, -R, face, -R);
    }

    // Converts frame offsets to drawing coordinates from point 4.
    AcGePoint2d at(double u, double v) const { return {x0_ + u, y0_ + v}; }

    LCOCSeries& s_;
    const DrawRequest& request_;
    double x0_ = 0, y0_ = 0, D_ = 0, L_ = 0, r_ = 0;
    double chamfer_ = 0, clearance_ = 0;
};

}  // namespace

Acad::ErrorStatus GenerateOldham(LCOCSeries& s, const DrawRequest& request) {
    const int view = request.view;
    if (view == kViewLeft || view == kViewRight)
        return DrawSideAndFinish(s, request, view);
    // The right hub's bolt head and tapped hole are measured back from outline point 5.
    const AcGePoint2dArray r = GetOutlinePoints(s);
    const double D = s.outerDiameter;
    OldhamFront front(s, request);
    Acad::ErrorStatus es = front.drawFront();
    if (es != Acad::eOk || (es = front.drawBores()) != Acad::eOk)
        return es;

    // The left bolt seat is dim16 in from the left face and dim17 below the top edge.
    const AcGePoint2d leftBoltSeat(r[4].x + s.dim16, r[4].y + D / 2 - s.dim17);
    // The left hub's bolt seen from the side, the right hub's end-on.
    const FrontFasteners plan{
        .clamp = {FastenerStep::clampHole(HubSide::kLeft, HoleLines::kSeen),
                  FastenerStep::clampBolt(leftBoltSeat, s.dim22, HubSide::kLeft),
                  FastenerStep::boltHead({r[5].x - s.dim16, r[5].y + s.dim15})},
        .clampAndScrew = {FastenerStep::clampHole(HubSide::kLeft, HoleLines::kHidden),
                          FastenerStep::clampBolt(leftBoltSeat, s.dim22, HubSide::kLeft),
                          FastenerStep::tappedHole({r[5].x - s.dim18, r[5].y}, HubSide::kRight,
                                                   TappedHoleHalf::kBelowAxis)},
        .screwLeft = TappedHoleHalf::kAboveAxis,
        .screwRight = TappedHoleHalf::kBelowAxis,
    };
    if ((es = DrawFrontFasteners(s, request, plan)) != Acad::eOk)
        return es;
    return DrawSideAndFinish(s, request, kViewFront);
}
