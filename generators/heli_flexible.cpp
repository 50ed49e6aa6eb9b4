/*
 * Draws the heli-flexible coupling's front view with an OutlinePen whose frame measures u from the
 * left end face and v from the axis. FrontView first finds where three slanted full slits and two
 * half slits cross the top and bottom edges, then draws the outline between those points. It then
 * draws the bore as a hidden polyline mirrored about the axis. GenerateHeliFlexible sends side
 * views straight to DrawSideAndFinish. For the front view it runs draw, drawBore, the fastener
 * plan and then the shared finish, and returns the first status that is not eOk.
 */
#include "generators/heli_flexible.h"

#include <cmath>

#include "catalogue/kaz_global.h"
#include "drawkit/model_space.h"
#include "drawkit/primitives.h"
#include "generators/fasteners.h"
#include "generators/frame.h"
#include "generators/outline_pen.h"
#include "platform/ed/editor.h"

namespace {

// Half a slit's width: the two edges of each slit are drawn 0.4 apart.
constexpr double kSlitHalfWidth = 0.2;

// The two edges of a slit, as lines parallel to its centre line at 0.2 either side; the left
// edge is the one that crosses a horizontal line further left.
struct SlitEdges {
    AcGeLine2d left, right;
};

// Side is the direction turned 90° anticlockwise, so which of a and b is the left edge depends on
// the slant; the edges are sorted by where they cross the horizontal through from. Example: from
// (0,0) to (1,1) gives a through (-0.141, 0.141), crossing y=0 at -0.283, and b crossing at 0.283,
// so a is the left edge.
SlitEdges Edges(const AcGePoint2d& from, const AcGePoint2d& to) {
    AcGeVector2d dir = (to - from).normal();
    AcGeVector2d side(-dir.y, dir.x);  // to the left of the direction of travel
    AcGeLine2d a(from + side * kSlitHalfWidth, dir), b(from - side * kSlitHalfWidth, dir);
    AcGePoint2d pa, pb;
    const AcGeLine2d horizontal(from, AcGeVector2d(1, 0));
    a.intersectWith(horizontal, pa);
    b.intersectWith(horizontal, pb);
    return pa.x <= pb.x ? SlitEdges{a, b} : SlitEdges{b, a};
}

// Where the edge crosses the horizontal line v of the pen's frame.
AcGePoint2d Cross(const AcGeLine2d& edge, const OutlinePen& pen, double v) {
    AcGePoint2d p;
    edge.intersectWith(AcGeLine2d(pen.at(0, v), AcGeVector2d(1, 0)), p);
    return p;
}

// Every line goes through pen_, which lists it in the series' entity list; the frame's origin is
// dim08 left of leftPoint, on the axis.
class FrontView {
public:
    // The pen's frame: u from the left end face, v from the axis.
    FrontView(LCHCSeries& s, const DrawRequest& request)
        : s_(s), request_(request), pen_(s, s.leftPoint.x - s.dim08, s.leftPoint.y, s.entities) {}

    Acad::ErrorStatus draw() {
        const double L = s_.overallLength, D = s_.outerDiameter, p = s_.hc25, h = s_.hc24;
        const double top = D / 2, bottom = -D / 2;
        AcGePoint2d TL[3], TR[3], BL[3], BR[3];
        // Full slit k rises from the bottom edge at L/2+(k-1.5)p to the top edge one pitch further
        // right, so the three slits are centred on L/2. With L=30 and p=6 they span u=6..12,
        // 12..18 and 18..24.
        for (int k = 0; k < 3; ++k) {
            SlitEdges e = Edges(pen_.at(L / 2 + (k - 1.5) * p, bottom), pen_.at(L / 2 + (k - 0.5) * p, top));
            TL[k] = Cross(e.left, pen_, top), TR[k] = Cross(e.right, pen_, top);
            BL[k] = Cross(e.left, pen_, bottom), BR[k] = Cross(e.right, pen_, bottom);
        }
        // Half slit a rises from the axis at L/2-h/2 to the top edge at L/2-1.5p, and b mirrors it
        // through the centre, from L/2+h/2 down to the bottom edge; their crossings with v=0 close
        // their inner ends.
        SlitEdges a = Edges(pen_.at(L / 2 - h / 2, 0), pen_.at(L / 2 - 1.5 * p, top));
        const AcGePoint2d TLa = Cross(a.left, pen_, top), TRa = Cross(a.right, pen_, top);
        const AcGePoint2d ALa = Cross(a.left, pen_, 0), ARa = Cross(a.right, pen_, 0);
        SlitEdges b = Edges(pen_.at(L / 2 + h / 2, 0), pen_.at(L / 2 + 1.5 * p, bottom));
        const AcGePoint2d BLb = Cross(b.left, pen_, bottom), BRb = Cross(b.right, pen_, bottom);
        const AcGePoint2d ALb = Cross(b.left, pen_, 0), ARb = Cross(b.right, pen_, 0);

        const double s = s_.dim14, wc = s_.dim13, e = s_.dim12, rC = s_.cornerRadius;
        const bool styleC = s_.hubStyle == kStyleC;
        // The C style's clamp slot, wc wide and centred s from the left face. Its near side runs
        // from each edge to ±e/2 and meets the left face along v=±e/2; its far side crosses the
        // whole diameter.
        if (styleC) {
            if (!pen_.line(s - wc / 2, top, s - wc / 2, e / 2) || !pen_.line(0, e / 2, s - wc / 2, e / 2) ||
                !pen_.line(s - wc / 2, bottom, s - wc / 2, -e / 2) ||
                !pen_.line(0, -e / 2, s - wc / 2, -e / 2) || !pen_.line(s + wc / 2, top, s + wc / 2, bottom))
                return pen_.status();
        }
        // The full slits and the surface between them.
        const AcGePoint2d slits[10][2] = {{BL[0], TL[0]}, {BR[0], TR[0]}, {BR[0], BL[1]}, {TR[0], TL[1]},
                                          {BL[1], TL[1]}, {BR[1], TR[1]}, {BR[1], BL[2]}, {TR[1], TL[2]},
                                          {BL[2], TL[2]}, {BR[2], TR[2]}};
        // Each slit's two edges, then the top and bottom edge pieces between neighbours, from slit
        // k's right edge to slit k+1's left edge.
        for (const auto& l : slits)
            if (!pen_.line(l[0], l[1]))
                return pen_.status();
        // The half slits.
        if (!pen_.line(TL[0], TRa) || !pen_.line(ALa, TLa) || !pen_.line(ARa, TRa) || !pen_.line(ALa, ARa))
            return pen_.status();
        // The bottom edge from slit 2 to half slit b, then b's edges and its closing line on the
        // axis; the line before does the same for a on the top.
        if (!pen_.line(BR[2], BLb) || !pen_.line(ALb, BLb) || !pen_.line(ARb, BRb) || !pen_.line(ALb, ARb))
            return pen_.status();
        // The left end.
        if (styleC) {
            // With the slot, the top edge runs from half slit a and the bottom edge from slit 0 to
            // the slot's far side. The corner pieces stop at its near side and at ±e/2.
            if (!pen_.line(TLa, pen_.at(s + wc / 2, top)) || !pen_.line(BL[0], pen_.at(s + wc / 2, bottom)) ||
                !pen_.fillet(0, top, kCornerTopLeft, rC) || !pen_.line(rC, top, s - wc / 2, top) ||
                !pen_.line(0, top - rC, 0, e / 2) || !pen_.fillet(0, bottom, kCornerBottomLeft, rC) ||
                !pen_.line(rC, bottom, s - wc / 2, bottom) || !pen_.line(0, bottom + rC, 0, -e / 2))
                return pen_.status();
        } else {
            // Without the slot, the left face is one line between the two corner fillets, and the
            // edges run from the fillets to a and to slit 0.
            if (!pen_.fillet(0, top, kCornerTopLeft, rC) || !pen_.fillet(0, bottom, kCornerBottomLeft, rC) ||
                !pen_.line(pen_.at(rC, top), TLa) || !pen_.line(pen_.at(rC, bottom), BL[0]) ||
                !pen_.line(0, top - rC, 0, bottom + rC))
                return pen_.status();
        }
        // The right end.
        if (!pen_.fillet(L, top, kCornerTopRight, rC) || !pen_.fillet(L, bottom, kCornerBottomRight, rC) ||
            !pen_.line(pen_.at(L - rC, top), TR[2]) || !pen_.line(pen_.at(L - rC, bottom), BRb) ||
            !pen_.line(L, top - rC, L, bottom + rC))
            return pen_.status();
        // The centre line overhangs each end face by 1.
        if (request_.has(kOptCenterLines) && !pen_.line(-1, 0, L + 1, 0, kLayerCenter))
            return pen_.status();
        return DrawFrontSpecCode(s_, request_);
    }

    // The bore as a hidden line, relieved 0.5 above the larger bore in the middle, and its
    // reflection below the axis.
    Acad::ErrorStatus drawBore() {
        // The bore steps from the left radius a, eb deep, up to m (the larger radius plus 0.5),
        // then down to the right radius c for the last eb. Bores 10 and 12 give a=5, m=6.5, c=6.
        const double L = s_.overallLength, eb = s_.dim08Plus;
        const double a = s_.boreLeft / 2, c = s_.boreRight / 2;
        const double m = (a >= c ? a : c) + 0.5;
        AcDbObjectId id;
        Acad::ErrorStatus es = DrawPolylineId(s_.modelSpace,
                                              {pen_.at(0, a), pen_.at(eb, a), pen_.at(eb, m),
                                               pen_.at(L - eb, m), pen_.at(L - eb, c), pen_.at(L, c)},
                                              RoleLayer(kLayerHidden), 0, id);
        if (es != Acad::eOk)
            return es;
        // The polyline's id is not pushed here; it goes to AppendMirroredCopies with
        // kCopyAfterOriginal, which orders the copy after it in s_.entities.
        return AppendMirroredCopies(s_.modelSpace, {id}, MirrorLine(pen_.at(0, 0), pen_.at(L, 0)),
                                    "\nERROR : Can't draw pline copyed.", CopyListing::kCopyAfterOriginal,
                                    s_.entities);
    }

private:
    LCHCSeries& s_;
    const DrawRequest& request_;
    OutlinePen pen_;
};

}  // namespace

Acad::ErrorStatus GenerateHeliFlexible(LCHCSeries& s, const DrawRequest& request) {
    const int view = request.view;
    if (view == kViewLeft || view == kViewRight)
        return DrawSideAndFinish(s, request, view);
    FrontView front(s, request);
    Acad::ErrorStatus es = front.draw();
    if (es != Acad::eOk)
        return es;
    if ((es = front.drawBore()) != Acad::eOk)
        return es;

    // Drawing coordinates, not the pen's frame: the bolt seat is dim16 in from the left face and
    // dim17 below the top edge.
    const double D = s.outerDiameter, L = s.overallLength;
    const double x0 = s.leftPoint.x - s.dim08, y0 = s.leftPoint.y;
    const AcGePoint2d boltSeat(x0 + s.dim16, y0 + D / 2 - s.dim17);
    // The plain clamp plan shows the left hole seen, the right one hidden and the bolt at the left
    // seat. The clamp-and-screw plan swaps the hidden hole for a tapped hole dim18 in from the
    // right face on the axis. Set screws are drawn above the axis on both hubs.
    const FrontFasteners plan{
        .clamp = {FastenerStep::clampHole(HubSide::kLeft, HoleLines::kSeen),
                  FastenerStep::clampHole(HubSide::kRight, HoleLines::kHidden),
                  FastenerStep::clampBolt(boltSeat, s.dim22, HubSide::kLeft)},
        .clampAndScrew = {FastenerStep::clampHole(HubSide::kLeft, HoleLines::kSeen),
                          FastenerStep::tappedHole({x0 + L - s.dim18, y0}, HubSide::kRight,
                                                   TappedHoleHalf::kAboveAxis),
                          FastenerStep::clampBolt(boltSeat, s.dim22, HubSide::kLeft)},
        .screwLeft = TappedHoleHalf::kAboveAxis,
        .screwRight = TappedHoleHalf::kAboveAxis,
    };
    if ((es = DrawFrontFasteners(s, request, plan)) != Acad::eOk)
        return es;
    // kViewFront makes the finish draw no hub, only the bolt, spec code and the grouping,
    // mirroring and rotating.
    return DrawSideAndFinish(s, request, kViewFront);
}
