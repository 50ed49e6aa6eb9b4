#include "generators/heli_flexible.h"

#include <cmath>

#include "catalogue/kaz_global.h"
#include "drawkit/model_space.h"
#include "drawkit/primitives.h"
#include "generators/fasteners.h"
#include "generators/frame.h"
#include "platform/ed/editor.h"

namespace {

constexpr double kSlitHalfWidth = 0.2;

// The drawing's local frame: (u, v) is (x0 + u, y0 + v), x0 the left end face, y0 the axis.
struct Frame {
    double x0, y0;
    AcGePoint2d operator()(double u, double v) const { return {x0 + u, y0 + v}; }
};

// The two edges of a slit, as lines parallel to its centre line at 0.2 either side; the left
// edge is the one that crosses a horizontal line further left.
struct SlitEdges {
    AcGeLine2d left, right;
};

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

AcGePoint2d Cross(const AcGeLine2d& edge, const Frame& f, double v) {
    AcGePoint2d p;
    edge.intersectWith(AcGeLine2d(f(0, v), AcGeVector2d(1, 0)), p);
    return p;
}

class FrontView {
public:
    FrontView(LCHCSeries& s) : s_(s), f_{s.leftPoint.x - s.dim08, s.leftPoint.y} {}

    Acad::ErrorStatus draw() {
        const double L = s_.overallLength, D = s_.outerDiameter, p = s_.hc25, h = s_.hc24;
        const double top = D / 2, bottom = -D / 2;
        AcGePoint2d TL[3], TR[3], BL[3], BR[3];
        for (int k = 0; k < 3; ++k) {
            SlitEdges e = Edges(f_(L / 2 + (k - 1.5) * p, bottom), f_(L / 2 + (k - 0.5) * p, top));
            TL[k] = Cross(e.left, f_, top), TR[k] = Cross(e.right, f_, top);
            BL[k] = Cross(e.left, f_, bottom), BR[k] = Cross(e.right, f_, bottom);
        }
        SlitEdges a = Edges(f_(L / 2 - h / 2, 0), f_(L / 2 - 1.5 * p, top));
        const AcGePoint2d TLa = Cross(a.left, f_, top), TRa = Cross(a.right, f_, top);
        const AcGePoint2d ALa = Cross(a.left, f_, 0), ARa = Cross(a.right, f_, 0);
        SlitEdges b = Edges(f_(L / 2 + h / 2, 0), f_(L / 2 + 1.5 * p, bottom));
        const AcGePoint2d BLb = Cross(b.left, f_, bottom), BRb = Cross(b.right, f_, bottom);
        const AcGePoint2d ALb = Cross(b.left, f_, 0), ARb = Cross(b.right, f_, 0);

        const double s = s_.dim14, wc = s_.dim13, e = s_.dim12, rC = s_.cornerRadius;
        const bool styleC = s_.hubStyle == kStyleC;
        if (styleC) {
            if (!line(f_(s - wc / 2, top), f_(s - wc / 2, e / 2)) ||
                !line(f_(0, e / 2), f_(s - wc / 2, e / 2)) ||
                !line(f_(s - wc / 2, bottom), f_(s - wc / 2, -e / 2)) ||
                !line(f_(0, -e / 2), f_(s - wc / 2, -e / 2)) ||
                !line(f_(s + wc / 2, top), f_(s + wc / 2, bottom)))
                return status_;
        }
        // The full slits and the surface between them.
        const AcGePoint2d slits[10][2] = {{BL[0], TL[0]}, {BR[0], TR[0]}, {BR[0], BL[1]}, {TR[0], TL[1]},
                                          {BL[1], TL[1]}, {BR[1], TR[1]}, {BR[1], BL[2]}, {TR[1], TL[2]},
                                          {BL[2], TL[2]}, {BR[2], TR[2]}};
        for (const auto& l : slits)
            if (!line(l[0], l[1]))
                return status_;
        // The half slits.
        if (!line(TL[0], TRa) || !line(ALa, TLa) || !line(ARa, TRa) || !line(ALa, ARa))
            return status_;
        if (!line(BR[2], BLb) || !line(ALb, BLb) || !line(ARb, BRb) || !line(ALb, ARb))
            return status_;
        // The left end.
        if (styleC) {
            if (!line(TLa, f_(s + wc / 2, top)) || !line(BL[0], f_(s + wc / 2, bottom)) ||
                !fillet(f_(0, top), kCornerTopLeft) || !line(f_(rC, top), f_(s - wc / 2, top)) ||
                !line(f_(0, top - rC), f_(0, e / 2)) || !fillet(f_(0, bottom), kCornerBottomLeft) ||
                !line(f_(rC, bottom), f_(s - wc / 2, bottom)) || !line(f_(0, bottom + rC), f_(0, -e / 2)))
                return status_;
        } else {
            if (!fillet(f_(0, top), kCornerTopLeft) || !fillet(f_(0, bottom), kCornerBottomLeft) ||
                !line(f_(rC, top), TLa) || !line(f_(rC, bottom), BL[0]) ||
                !line(f_(0, top - rC), f_(0, bottom + rC)))
                return status_;
        }
        // The right end.
        if (!fillet(f_(L, top), kCornerTopRight) || !fillet(f_(L, bottom), kCornerBottomRight) ||
            !line(f_(L - rC, top), TR[2]) || !line(f_(L - rC, bottom), BRb) ||
            !line(f_(L, top - rC), f_(L, bottom + rC)))
            return status_;
        if (HasOption(kOptCenterLines) && !line(f_(-1, 0), f_(L + 1, 0), kLayerCenter))
            return status_;
        return DrawFrontSpecCode(s_);
    }

    // The bore as a hidden line, relieved 0.5 above the larger bore in the middle, and its
    // reflection below the axis.
    Acad::ErrorStatus drawBore() {
        const double L = s_.overallLength, eb = s_.dim08Plus;
        const double a = s_.boreLeft / 2, c = s_.boreRight / 2;
        const double m = (a >= c ? a : c) + 0.5;
        AcDbObjectId id;
        Acad::ErrorStatus es = DrawPolylineId(
            s_.modelSpace, {f_(0, a), f_(eb, a), f_(eb, m), f_(L - eb, m), f_(L - eb, c), f_(L, c)},
            RoleLayer(kLayerHidden), 0, id);
        if (es != Acad::eOk)
            return es;
        AcDbPolyline* pline = nullptr;
        if ((es = acdbOpenObject(pline, id, AcDb::kForRead)) != Acad::eOk) {
            acutPrintf("\nERROR : Can't open pline.");
            return es;
        }
        auto* clone = static_cast<AcDbPolyline*>(pline->clone());
        const AcGePoint2dArray r = GetOutlinePoints(s_);
        clone->transformBy(AcGeMatrix3d::mirroring(
            AcGeLine3d(AcGePoint3d(r[4].x, r[4].y, 0), AcGePoint3d(r[5].x, r[5].y, 0))));
        AcDbObjectId cloneId;
        es = s_.modelSpace->appendAcDbEntity(cloneId, clone);
        pline->close();
        if (es != Acad::eOk) {
            acutPrintf("\nERROR : Can't draw pline copyed.");
            delete clone;
            return es;
        }
        clone->close();
        s_.entities.push_back(id);
        s_.entities.push_back(cloneId);
        return Acad::eOk;
    }

private:
    bool line(const AcGePoint2d& a, const AcGePoint2d& b, int role = kLayerBody) {
        status_ = DrawLine(s_.modelSpace, a, b, RoleLayer(role), s_.entities);
        return status_ == Acad::eOk;
    }
    bool fillet(const AcGePoint2d& corner, int kind) {
        AcGePoint2dArray points;
        status_ = DrawFilletArc(s_.modelSpace, corner, s_.cornerRadius, kind, RoleLayer(kLayerBody), points,
                                s_.entities);
        return status_ == Acad::eOk;
    }

    LCHCSeries& s_;
    Frame f_;
    Acad::ErrorStatus status_ = Acad::eOk;
};

}  // namespace

Acad::ErrorStatus GenerateHeliFlexible(LCHCSeries& s, int view) {
    if (view == kViewLeft || view == kViewRight)
        return DrawSideAndFinish(s, view);
    FrontView front(s);
    Acad::ErrorStatus es = front.draw();
    if (es != Acad::eOk)
        return es;
    if ((es = front.drawBore()) != Acad::eOk)
        return es;

    const double D = s.outerDiameter, L = s.overallLength;
    const double x0 = s.leftPoint.x - s.dim08, y0 = s.leftPoint.y;
    const AcGePoint2d boltSeat(x0 + s.dim16, y0 + D / 2 - s.dim17);
    switch (s.hubStyle) {
        case kStyleC:
        case kStyleSC:
            if ((es = DrawClampBoltHole(s, D, s.entities, HubSide::kLeft, HoleLines::kSeen)) != Acad::eOk)
                return es;
            if ((es = DrawClampBoltHole(s, D, s.entities, HubSide::kRight, HoleLines::kHidden)) != Acad::eOk)
                return es;
            if (HasOption(kOptBolts) &&
                (es = DrawClampBolt(s, boltSeat, s.dim22, s.entities, HubSide::kLeft)) != Acad::eOk)
                return es;
            break;
        case kStyleCS:
            if ((es = DrawClampBoltHole(s, D, s.entities, HubSide::kLeft, HoleLines::kSeen)) != Acad::eOk)
                return es;
            if ((es = DrawTappedHole(s, {x0 + L - s.dim18, y0}, s.entities, HubSide::kRight,
                                     TappedHoleHalf::kAboveAxis)) != Acad::eOk)
                return es;
            if (HasOption(kOptBolts) &&
                (es = DrawClampBolt(s, boltSeat, s.dim22, s.entities, HubSide::kLeft)) != Acad::eOk)
                return es;
            break;
        case kStyleS:
        case kStyleSS:
            if ((es = DrawTappedHole(s, {x0 + s.dim18, y0}, s.entities, HubSide::kLeft,
                                     TappedHoleHalf::kAboveAxis)) != Acad::eOk)
                return es;
            if ((es = DrawTappedHole(s, {x0 + L - s.dim18, y0}, s.entities, HubSide::kRight,
                                     TappedHoleHalf::kAboveAxis)) != Acad::eOk)
                return es;
            break;
        default:
            break;
    }
    return DrawSideAndFinish(s, kViewFront);
}
