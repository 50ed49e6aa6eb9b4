#include "generators/disk.h"

#include <cmath>

#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "drawkit/model_space.h"
#include "drawkit/primitives.h"
#include "generators/fasteners.h"
#include "generators/frame.h"
#include "generators/outline_pen.h"
#include "platform/ed/editor.h"

namespace {

// The radius of the concave corner where an A-type hub's neck meets its flange.
constexpr double kNeckRadius = 0.4;

// What a failed mirrored copy of the bolts or centre lines prints.
constexpr const char* kCopyFailed = "\nERROR : Can't append copied entity.";

// Two disk packs with a spacer between them (A, B, C), or one pack (SA, SB, SC); A-type hubs
// (small ones) have a neck with the clamp and a flange the disks are bolted to.
bool HasSpacer(int style) {
    return HubStyleRuleOf(style).spacer;
}
bool LeftHubHasNeck(int style) {
    return HubStyleRuleOf(style).smallLeft;
}
bool RightHubHasNeck(int style) {
    return HubStyleRuleOf(style).smallRight;
}

// The lengths along the axis that the front view and the hidden bore lines share.
struct DiskLayout {
    double a = 0;   // left hub length
    double b = 0;   // right hub length
    double g = 0;   // the gap beside a hub that holds a disk pack and its bolts
    double sL = 0;  // spacer faces
    double sR = 0;
    double xm = 0;  // centre of the left disk pack
    double rb = 0;  // corner radius of the disk pack bolts

    explicit DiskLayout(const LCDCSeries& s) {
        const int style = s.hubStyle;
        const double L = s.overallLength;
        a = s.dim35 != 0.0 ? s.dim35 : s.dc27;
        b = RightHubHasNeck(style) ? s.dim35 : s.dc27;
        const double hubs =
            (LeftHubHasNeck(style) ? s.dim35 : s.dc27) + (RightHubHasNeck(style) ? s.dim35 : s.dc27);
        g = HasSpacer(style) ? (L - hubs - s.dc34) / 2 : L - hubs;
        sL = a + g;
        sR = (L - b) - g;
        xm = a + g / 2;
        rb = s.outerDiameter / 2 <= 16 ? 0.3 : 0.5;
    }
};

class DiskFront {
public:
    DiskFront(LCDCSeries& s, const DrawRequest& request) : s_(s), request_(request), layout_(s) {
        const AcGePoint2dArray r = GetOutlinePoints(s);
        x0_ = r[4].x, y0_ = r[4].y;
    }

    Acad::ErrorStatus draw() {
        const int style = s_.hubStyle;
        if (!HubStyleRuleOf(style).disk) {
            ZTPrintf(
                "\nERROR : Disk couplings have no front view in style %s; they are drawn in styles A, B, "
                "C, SA, SB and SC.",
                HubStyleCode(style));
            return Acad::eInvalidInput;
        }
        OutlinePen pen(s_, x0_, y0_, s_.entities);
        if (!leftHub(pen) || (HasSpacer(style) && !spacer(pen)) || !rightHub(pen))
            return pen.status();
        Acad::ErrorStatus es = bolts();
        if (es != Acad::eOk || (es = centreLines()) != Acad::eOk)
            return es;
        return DrawFrontSpecCode(s_, request_);
    }

private:
    // The left hub's clamp slit and the opening in its end face, then its outline.
    bool leftHub(OutlinePen& pen) {
        const double D = s_.outerDiameter, Dh = s_.dim36, rC = s_.cornerRadius, a = layout_.a;
        const double n = s_.dim37, w = s_.dim13, e = s_.dim12;
        const bool neck = LeftHubHasNeck(s_.hubStyle);
        const double sc = neck ? s_.dim40 : s_.dim14, h = neck ? Dh : D;
        if (!pen.line(0, e / 2, sc - w / 2, e / 2) || !pen.line(0, -e / 2, sc - w / 2, -e / 2) ||
            !pen.line(sc - w / 2, h / 2, sc - w / 2, e / 2) ||
            !pen.line(sc - w / 2, -h / 2, sc - w / 2, -e / 2) ||
            !pen.line(sc + w / 2, h / 2, sc + w / 2, -h / 2))
            return false;
        if (!neck) {
            return pen.fillet(a, D / 2, kCornerTopRight, rC) &&
                   pen.fillet(a, -D / 2, kCornerBottomRight, rC) &&
                   pen.line(a - rC, D / 2, sc + w / 2, D / 2) &&
                   pen.line(a - rC, -D / 2, sc + w / 2, -D / 2) && pen.line(a, D / 2 - rC, a, -D / 2 + rC) &&
                   pen.fillet(0, D / 2, kCornerTopLeft, rC) && pen.fillet(0, -D / 2, kCornerBottomLeft, rC) &&
                   pen.line(rC, D / 2, sc - w / 2, D / 2) && pen.line(0, D / 2 - rC, 0, e / 2) &&
                   pen.line(rC, -D / 2, sc - w / 2, -D / 2) && pen.line(0, -D / 2 + rC, 0, -e / 2);
        }
        // The flange from the neck to the hub's inner face, then the neck.
        return pen.fillet(a, D / 2, kCornerTopRight, rC) && pen.fillet(a, -D / 2, kCornerBottomRight, rC) &&
               pen.fillet(n, D / 2, kCornerTopLeft, rC) && pen.fillet(n, -D / 2, kCornerBottomLeft, rC) &&
               pen.line(a - rC, D / 2, n + rC, D / 2) && pen.line(a - rC, -D / 2, n + rC, -D / 2) &&
               flangeFace(pen, n, true) && pen.line(a, D / 2 - rC, a, -D / 2 + rC) &&
               pen.fillet(0, Dh / 2, kCornerTopLeft, rC) && pen.fillet(0, -Dh / 2, kCornerBottomLeft, rC) &&
               pen.fillet(n, Dh / 2, kCornerBottomRight, kNeckRadius) &&
               pen.fillet(n, -Dh / 2, kCornerTopRight, kNeckRadius) &&
               pen.line(sc + w / 2, Dh / 2, n - kNeckRadius, Dh / 2) &&
               pen.line(sc + w / 2, -Dh / 2, n - kNeckRadius, -Dh / 2) &&
               pen.line(rC, Dh / 2, sc - w / 2, Dh / 2) && pen.line(0, Dh / 2 - rC, 0, e / 2) &&
               pen.line(rC, -Dh / 2, sc - w / 2, -Dh / 2) && pen.line(0, -Dh / 2 + rC, 0, -e / 2);
    }

    // The face of a flange towards its neck, at u, from the outer corners to the neck's
    // fillets: the neck and the flange are one piece, so no edge crosses the neck. The piece
    // that starts at the given side first.
    bool flangeFace(OutlinePen& pen, double u, bool fromTop) {
        const double R = s_.outerDiameter / 2, rC = s_.cornerRadius, neck = s_.dim36 / 2 + kNeckRadius;
        if (fromTop)
            return pen.line(u, R - rC, u, neck) && pen.line(u, -neck, u, -R + rC);
        return pen.line(u, -R + rC, u, -neck) && pen.line(u, neck, u, R - rC);
    }

    bool spacer(OutlinePen& pen) {
        const double R = s_.outerDiameter / 2, rC = s_.cornerRadius, sL = layout_.sL, sR = layout_.sR;
        return pen.fillet(sL, R, kCornerTopLeft, rC) && pen.fillet(sL, -R, kCornerBottomLeft, rC) &&
               pen.fillet(sR, -R, kCornerBottomRight, rC) && pen.line(sL, R - rC, sL, -R + rC) &&
               pen.line(sL + rC, -R, sR - rC, -R) && pen.fillet(sR, R, kCornerTopRight, rC) &&
               pen.line(sR, -R + rC, sR, R - rC) && pen.line(sR - rC, R, sL + rC, R);
    }

    bool rightHub(OutlinePen& pen) {
        const double L = s_.overallLength, D = s_.outerDiameter, R = D / 2, Dh = s_.dim36;
        const double rC = s_.cornerRadius, b = layout_.b, n = s_.dim37, w = s_.dim13;
        const int style = s_.hubStyle;
        const bool neck = RightHubHasNeck(style);
        if (!pen.fillet(L - b, R, kCornerTopLeft, rC) || !pen.fillet(L - b, -R, kCornerBottomLeft, rC) ||
            !pen.line(L - b, R - rC, L - b, -R + rC))
            return false;
        double h = D, t = L - b + rC;
        if (neck) {
            if (!pen.fillet(L - n, -R, kCornerBottomRight, rC) ||
                !pen.fillet(L - n, R, kCornerTopRight, rC) || !pen.line(L - b + rC, -R, L - n - rC, -R) ||
                !pen.line(L - n - rC, R, L - b + rC, R) || !flangeFace(pen, L - n, false) ||
                !pen.fillet(L - n, Dh / 2, kCornerBottomLeft, kNeckRadius) ||
                !pen.fillet(L - n, -Dh / 2, kCornerTopLeft, kNeckRadius) ||
                !pen.fillet(L, -Dh / 2, kCornerBottomRight, rC) ||
                !pen.fillet(L, Dh / 2, kCornerTopRight, rC) ||
                !pen.line(L - n + kNeckRadius, -Dh / 2, L - rC, -Dh / 2) ||
                !pen.line(L, -Dh / 2 + rC, L, Dh / 2 - rC))
                return false;
            h = Dh, t = L - n + kNeckRadius;
        } else if (!pen.fillet(L, -R, kCornerBottomRight, rC) || !pen.fillet(L, R, kCornerTopRight, rC) ||
                   !pen.line(L - b + rC, -R, L - rC, -R) || !pen.line(L, -R + rC, L, R - rC)) {
            return false;
        }
        if (HasSpacer(style))
            return pen.line(L - rC, h / 2, t, h / 2);
        // The one-pack styles show the right hub's slit, cut from the top to a tenth of h below
        // the axis.
        const double q = L - (style == kStyleSA ? s_.dim40 : s_.dim14), bottom = h / 2 - 0.6 * h;
        return pen.chain({pen.at(L - rC, h / 2), pen.at(q + w / 2, h / 2), pen.at(q + w / 2, bottom),
                          pen.at(q - w / 2, bottom), pen.at(q - w / 2, h / 2), pen.at(t, h / 2)});
    }

    // One bolt between the left hub and the left disk pack, copied to the far side of the pack
    // and below the axis, the pack itself, and for two packs all of it copied to the right pack.
    Acad::ErrorStatus bolts() {
        const double top = s_.dc26 + s_.dc32 / 2, bottom = s_.dc26 - s_.dc32 / 2, rb = layout_.rb;
        const double a = layout_.a, xm = layout_.xm, ub = xm - s_.dc28 / 2, reach = s_.dc26 + s_.dc29;
        AcDbObjectIdArray local;
        OutlinePen pen(s_, x0_, y0_, local);
        if (!pen.fillet(ub, top, kCornerTopRight, rb) || !pen.fillet(ub, bottom, kCornerBottomRight, rb) ||
            !pen.line(a, top, ub - rb, top) || !pen.line(ub, top - rb, ub, bottom + rb) ||
            !pen.line(ub - rb, bottom, a, bottom) || !pen.line(a, bottom, a, top)) {
            s_.entities.insert(s_.entities.end(), local.begin(), local.end());
            return pen.status();
        }
        const double middle = (layout_.sL + layout_.sR) / 2;
        // After a failure the pen draws nothing more; its status tells.
        pen.mirrorAll(MirrorLine(pen.at(xm, 0), pen.at(xm, 1)), kCopyFailed) &&
            pen.mirrorAll(MirrorLine(pen.at(0, 0), pen.at(1, 0)), kCopyFailed) &&
            pen.chain({pen.at(xm - s_.dc28 / 2, reach), pen.at(xm + s_.dc28 / 2, reach),
                       pen.at(xm + s_.dc28 / 2, -reach), pen.at(xm - s_.dc28 / 2, -reach),
                       pen.at(xm - s_.dc28 / 2, reach)}) &&
            (!HasSpacer(s_.hubStyle) ||
             pen.mirrorAll(MirrorLine(pen.at(middle, 0), pen.at(middle, 1)), kCopyFailed));
        s_.entities.insert(s_.entities.end(), local.begin(), local.end());
        return pen.status();
    }

    // The coupling axis, and the bolt circle's lines above and below it between the hubs.
    Acad::ErrorStatus centreLines() {
        if (!request_.has(kOptCenterLines))
            return Acad::eOk;
        const double L = s_.overallLength;
        OutlinePen pen(s_, x0_, y0_, s_.entities);
        if (!pen.line(-1, 0, L + 1, 0, kLayerCenter))
            return pen.status();
        AcDbObjectIdArray local;
        pen.drawInto(local);
        if (!pen.line(layout_.a - 1, s_.dc26, L - layout_.b + 1, s_.dc26, kLayerCenter))
            return pen.status();
        pen.mirrorAll(MirrorLine(pen.at(0, 0), pen.at(1, 0)), kCopyFailed);
        s_.entities.insert(s_.entities.end(), local.begin(), local.end());
        return pen.status();
    }

    LCDCSeries& s_;
    const DrawRequest& request_;
    DiskLayout layout_;
    double x0_ = 0, y0_ = 0;
};

// The bores of the hubs, the spacer and the disk packs as hidden lines, each listed after its
// mirror image below the axis.
Acad::ErrorStatus DrawHiddenBores(LCDCSeries& s) {
    const DiskLayout lay(s);
    const AcGePoint2dArray r = GetOutlinePoints(s);
    const double L = s.overallLength, bore = s.dc30 / 2, half = s.dc28 / 2;
    const int style = s.hubStyle;
    const double leftHubLength = LeftHubHasNeck(style) ? s.dim35 : s.dc27;
    AcDbObjectIdArray local;
    OutlinePen pen(s, r[4].x, r[4].y, local);
    // After a failure the pen draws nothing more; its status tells.
    pen.line(0, s.boreLeft / 2, leftHubLength, s.boreLeft / 2, kLayerHidden);
    pen.line(L, s.boreRight / 2, L - lay.b, s.boreRight / 2, kLayerHidden);
    if (HasSpacer(style)) {
        const double xR = L - lay.b - lay.g / 2;
        pen.line(lay.sL, bore, lay.sR, bore, kLayerHidden);
        pen.line(lay.xm - half, bore, lay.xm + half, bore, kLayerHidden);
        pen.line(xR + half, bore, xR - half, bore, kLayerHidden);
    } else {
        pen.line(lay.xm - half, bore, lay.xm + half, bore, kLayerHidden);
    }
    if (!pen.ok()) {
        s.entities.insert(s.entities.end(), local.begin(), local.end());
        return pen.status();
    }
    const AcGeLine3d axis = MirrorLine(r[4], r[5]);
    return AppendMirroredCopies(s.modelSpace, local, axis, "\nERROR : Can't draw pline copyed.",
                                CopyListing::kCopyBeforeOriginal, s.entities);
}

// The clamp of the left hub seen from the side, its bolt, and the right hub's clamp: hidden on
// the far side with two disk packs, the bolt seen end-on with one.
Acad::ErrorStatus DrawClamps(LCDCSeries& s, const DrawRequest& request) {
    const AcGePoint2dArray r = GetOutlinePoints(s);
    const double D = s.outerDiameter, L = s.overallLength, x0 = r[4].x, y0 = r[4].y;
    const double Dc = s.dim36 != 0.0 ? s.dim36 : D;
    const bool full = Dc == D;
    const double k1 = full ? s.dim16 : s.dim42, k2 = full ? s.dim17 : s.dim43, k3 = full ? s.dim22 : s.dim47;
    Acad::ErrorStatus es = DrawClampBoltHole(s, request, Dc, s.entities, HubSide::kLeft, HoleLines::kSeen);
    if (es != Acad::eOk)
        return es;
    if (request.has(kOptBolts) &&
        (es = DrawClampBolt(s, {x0 + k1, y0 + D / 2 - k2}, k3, s.entities, HubSide::kLeft)) != Acad::eOk)
        return es;
    // The right hub's clamp: behind the spacer, its bolt hole hidden; with one pack, its bolt
    // seen end-on. A small hub takes the small hub's figures.
    const bool small = RightHubHasNeck(s.hubStyle);
    if (HasSpacer(s.hubStyle))
        return DrawClampBoltHole(s, request, small ? Dc : D, s.entities, HubSide::kRight, HoleLines::kHidden);
    return small ? DrawBoltHeadView(s, request, {x0 + L - s.dim42, y0 + s.dim41}, s.entities)
                 : DrawBoltHeadView(s, request, {x0 + L - s.dim16, y0 + s.dim15}, s.entities);
}

}  // namespace

Acad::ErrorStatus DrawDiskFrontView(LCDCSeries& s, const DrawRequest& request) {
    return DiskFront(s, request).draw();
}

Acad::ErrorStatus GenerateDisk(LCDCSeries& s, const DrawRequest& request) {
    const int view = request.view;
    Acad::ErrorStatus es = Acad::eOk;
    if (view == kViewFront) {
        if ((es = DrawDiskFrontView(s, request)) != Acad::eOk || (es = DrawHiddenBores(s)) != Acad::eOk ||
            (es = DrawClamps(s, request)) != Acad::eOk)
            return es;
    } else {
        // The disk pack bolts seen end-on, about the hub the side view shows: the finishing step
        // draws that hub around leftPoint whichever hub was picked.
        const AcGePoint2d P = s.leftPoint;
        const double radius = s.dc25 / 2;
        const AcGePoint2d centres[2] = {{P.x, P.y + s.dc26}, {P.x, P.y - s.dc26}};
        for (const AcGePoint2d& c : centres)
            if ((es = DrawCircle(s.modelSpace, AcGeCircArc2d(c, radius), RoleLayer(kLayerBody),
                                 s.entities)) != Acad::eOk)
                return es;
        if (request.has(kOptCenterLines)) {
            for (const AcGePoint2d& c : centres)
                if ((es = DrawCircleCenterLines(s.modelSpace, c, radius, 1, RoleLayer(kLayerCenter),
                                                s.entities)) != Acad::eOk)
                    return es;
        }
    }
    return DrawSideAndFinish(s, request, view);
}
