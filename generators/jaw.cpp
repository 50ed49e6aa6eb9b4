#include "generators/jaw.h"

#include <cmath>

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "drawkit/model_space.h"
#include "drawkit/primitives.h"
#include "generators/construct.h"
#include "generators/fasteners.h"
#include "generators/frame.h"
#include "generators/outline_pen.h"
#include "platform/ed/editor.h"

namespace {

// How a hub's jaws are seen from the front: type 1 one jaw on the axis (in the right-hub layout
// a jaw at the top and one at the bottom), type 2 two jaws turned by theta, type 3 one jaw on
// the axis between two slots.
enum HubType { kJawOnAxis = 1, kJawsTurned = 2, kJawBetweenSlots = 3 };

class JawFront {
public:
    JawFront(LCJCSeries& s, const DrawRequest& request) : s_(s), request_(request) {
        const AcGePoint2dArray r = GetOutlinePoints(s);
        x0_ = r[4].x, y0_ = r[4].y;
        D_ = s.outerDiameter, L_ = s.overallLength, r_ = s.cornerRadius;
        w_ = s.jc27, k_ = s.jc26;
        // The jaw's side faces meet the outer circle at hc either side of the axis.
        valid_ = w_ > 0 && CircleYAt(AcGePoint2d(0, 0), D_ / 2, w_ / 2, true, hc_);
        // A jaw seen turned by theta: the corners (-w/2, hc) and (w/2, hc) of its chord turned
        // clockwise give its upper and lower edge.
        const double theta = (s.jcCount == 3 ? 30.0 : 45.0) * M_PI / 180.0;
        q1_ = AcGeVector2d(-w_ / 2, hc_).rotateBy(-theta).y;
        q2_ = AcGeVector2d(w_ / 2, hc_).rotateBy(-theta).y;
    }

    Acad::ErrorStatus drawFront() {
        if (!valid_) {
            ZTPrintf("\nERROR : The jaws of %s are wider than the hub.", s_.GetSpecCode().c_str());
            return Acad::eInvalidInput;
        }
        HubType left = kJawOnAxis, right = kJawOnAxis;
        int pieces = 1;
        if (s_.jcCount == 3) {
            right = kJawsTurned;
        } else if (s_.jcCount != 2) {
            left = kJawsTurned, right = kJawBetweenSlots, pieces = 2;
        }
        Acad::ErrorStatus es = Acad::eOk;
        if ((es = drawHub(s_.entities, HubSide::kLeft, left)) != Acad::eOk ||
            (es = drawHub(s_.entities, HubSide::kRight, right)) != Acad::eOk ||
            (es = drawElement(pieces)) != Acad::eOk)
            return es;
        if (request_.has(kOptCenterLines) &&
            (es = DrawLine(s_.modelSpace, {x0_ - 1, y0_}, {x0_ + L_ + 1, y0_}, RoleLayer(kLayerCenter),
                           s_.entities)) != Acad::eOk)
            return es;
        return DrawFrontSpecCode(s_, request_);
    }

    // The bores as hidden lines through the hub bodies, and their mirror images below the axis
    // (each image listed before its line).
    Acad::ErrorStatus drawBores() {
        AcDbObjectIdArray local;
        OutlinePen pen(s_, x0_, y0_, local);
        const double bl = s_.boreLeft / 2, br = s_.boreRight / 2;
        if (!pen.line(0, bl, s_.jc24, bl, kLayerHidden) ||
            !pen.line(L_, br, L_ - s_.jc25, br, kLayerHidden)) {
            s_.entities.insert(s_.entities.end(), local.begin(), local.end());
            return pen.status();
        }
        return AppendMirroredCopies(s_.modelSpace, local, axis(), "\nERROR : Can't draw pline copyed.",
                                    CopyListing::kCopyBeforeOriginal, s_.entities);
    }

private:
    AcGeLine3d axis() const { return MirrorLine({x0_, y0_}, {x0_ + L_, y0_}); }

    // One hub, drawn as a left-hand hub with its outer face at x0 and its body length h; the
    // right hub is then reflected in the mid-plane between the hubs, with the jaw-tip points it
    // set.
    Acad::ErrorStatus drawHub(AcDbObjectIdArray& entities, HubSide side, HubType type) {
        const bool left = side == HubSide::kLeft;
        const double h = left ? s_.jc24 : s_.jc25;
        const int style = s_.hubStyle;
        const bool slit = left ? (style == kStyleC || style == kStyleCS) : style == kStyleC;
        AcDbObjectIdArray local;
        OutlinePen pen(s_, x0_, y0_, local);
        bool drawn = false;
        if (type == kJawOnAxis)
            drawn = left ? leftJawOnAxis(pen, h, slit) : rightJawsTopAndBottom(pen, h, slit);
        else if (type == kJawsTurned)
            drawn = left ? leftJawsTurned(pen, h, slit) : rightJawsTurned(pen, h, slit);
        else
            drawn = jawBetweenSlots(pen, h, slit);
        if (!drawn || left) {
            // After a failure what was drawn stays listed, so that the caller can erase it.
            entities.insert(entities.end(), local.begin(), local.end());
            return pen.status();
        }
        const double xc = x0_ + L_ / 2;
        const AcGeLine3d midPlane = MirrorLine({xc, y0_}, {xc, y0_ + D_ / 2});
        for (const AcDbObjectId& id : local) {
            Acad::ErrorStatus es = ReflectInPlace(id, midPlane);
            if (es != Acad::eOk) {
                ZTPrintf("\nERROR : Can't open entity from Model Space.");
                return es;
            }
            entities.push_back(id);
        }
        for (std::size_t i : {0u, 2u})
            s_.jawPoints[i].x = 2 * xc - s_.jawPoints[i].x;
        return Acad::eOk;
    }

    // The clamp slit of the left hub, cut up from the bottom edge past the axis.
    bool leftSlit(OutlinePen& pen) {
        const double s = s_.dim14, sw = s_.dim13, top = 0.1 * D_;
        return pen.chain({pen.at(s - sw / 2, -D_ / 2), pen.at(s - sw / 2, top), pen.at(s + sw / 2, top),
                          pen.at(s + sw / 2, -D_ / 2)});
    }
    // The left hub's bottom edge in two pieces either side of its slit.
    bool leftBottomAroundSlit(OutlinePen& pen, double innerEnd) {
        const double s = s_.dim14, sw = s_.dim13;
        return pen.line(s + sw / 2, -D_ / 2, innerEnd, -D_ / 2) && pen.line(s - sw / 2, -D_ / 2, r_, -D_ / 2);
    }
    // The right hub's slit with the opening in its outer face (S), then the outer face with its
    // fillets and the outer ends of the top and bottom edges (F).
    bool rightSlitAndFace(OutlinePen& pen) {
        const double s = s_.dim14, sw = s_.dim13, b = s_.dim12, R = D_ / 2, r = r_;
        return pen.line(s - sw / 2, R, s - sw / 2, b / 2) && pen.line(0, b / 2, s - sw / 2, b / 2) &&
               pen.line(s - sw / 2, -R, s - sw / 2, -b / 2) && pen.line(0, -b / 2, s - sw / 2, -b / 2) &&
               pen.line(s + sw / 2, R, s + sw / 2, -R) && pen.fillet(0, R, kCornerTopLeft, r) &&
               pen.line(r, R, s - sw / 2, R) && pen.line(0, R - r, 0, b / 2) &&
               pen.fillet(0, -R, kCornerBottomLeft, r) && pen.line(r, -R, s - sw / 2, -R) &&
               pen.line(0, -R + r, 0, -b / 2);
    }
    // Where the right hub's top and bottom edges start when it has the slit.
    double pastSlit() const { return s_.dim14 + s_.dim13 / 2; }

    bool leftJawOnAxis(OutlinePen& pen, double h, bool slit) {
        const double R = D_ / 2, r = r_, k = k_, w = w_;
        if (!pen.fillet(h, R, kCornerTopRight, r) || (slit && !leftSlit(pen)))
            return false;
        if (!pen.line(h, R - r, h, w / 2) || !pen.fillet(h + k, w / 2, kCornerTopRight, r) ||
            !pen.line(h, w / 2, h + k - r, w / 2) || !pen.fillet(h + k, -w / 2, kCornerBottomRight, r) ||
            !pen.line(h + k, w / 2 - r, h + k, -w / 2 + r) || !pen.line(h, -w / 2, h + k - r, -w / 2) ||
            !pen.line(h, w / 2, h, -w / 2, kLayerHidden) || !pen.fillet(h, -R, kCornerBottomRight, r) ||
            !pen.line(h, -R + r, h, -w / 2) || !pen.fillet(0, R, kCornerTopLeft, r) ||
            !pen.fillet(0, -R, kCornerBottomLeft, r))
            return false;
        if (slit ? !leftBottomAroundSlit(pen, h - r) : !pen.line(r, -R, h - r, -R))
            return false;
        if (!pen.line(0, R - r, 0, -R + r) || !pen.line(r, R, h - r, R))
            return false;
        s_.jawPoints[1] = pen.at(h + k, w / 2);
        return true;
    }

    bool rightJawsTopAndBottom(OutlinePen& pen, double h, bool slit) {
        const double R = D_ / 2, r = r_, k = k_, hc = hc_;
        if (slit) {
            if (!rightSlitAndFace(pen) || !pen.fillet(h + k, R, kCornerTopRight, r) ||
                !pen.line(pastSlit(), R, h + k - r, R))
                return false;
        } else if (!pen.fillet(h + k, R, kCornerTopRight, r) || !pen.fillet(0, R, kCornerTopLeft, r) ||
                   !pen.line(r, R, h + k - r, R)) {
            return false;
        }
        if (!pen.line(h + k, R - r, h + k, hc) || !pen.line(h + k, hc, h, hc) || !pen.line(h, hc, h, -hc) ||
            !pen.line(h + k, -hc, h, -hc) || !pen.fillet(h + k, -R, kCornerBottomRight, r) ||
            !pen.line(h + k, -R + r, h + k, -hc))
            return false;
        if (slit) {
            if (!pen.line(pastSlit(), -R, h + k - r, -R))
                return false;
        } else if (!pen.fillet(0, -R, kCornerBottomLeft, r) || !pen.line(h + k - r, -R, r, -R) ||
                   !pen.line(0, R - r, 0, -R + r)) {
            return false;
        }
        s_.jawPoints[0] = pen.at(h + k, hc);
        return true;
    }

    // Group J: two jaws seen turned, their tips rounded, and the hub's inner face beside them.
    bool jawsTurned(OutlinePen& pen, double h) {
        const double R = D_ / 2, r = r_, k = k_, q1 = q1_, q2 = q2_;
        return pen.fillet(h + k, q1, kCornerTopRight, r) && pen.fillet(h + k, q2, kCornerBottomRight, r) &&
               pen.fillet(h + k, -q2, kCornerTopRight, r) && pen.fillet(h + k, -q1, kCornerBottomRight, r) &&
               pen.line(h, R, h, q1) && pen.line(h, q1, h + k - r, q1) &&
               pen.line(h + k, q1 - r, h + k, q2 + r) && pen.line(h + k - r, q2, h, q2) &&
               pen.line(h, q2, h, -q2) && pen.line(h, -q2, h + k - r, -q2) &&
               pen.line(h + k, -q2 - r, h + k, -q1 + r) && pen.line(h + k - r, -q1, h, -q1) &&
               pen.line(h, -q1, h, -R) && pen.line(h, q1, h, q2, kLayerHidden) &&
               pen.line(h, -q2, h, -q1, kLayerHidden);
    }

    bool leftJawsTurned(OutlinePen& pen, double h, bool slit) {
        const double R = D_ / 2, r = r_;
        if (!jawsTurned(pen, h) || !pen.fillet(0, R, kCornerTopLeft, r) ||
            !pen.fillet(0, -R, kCornerBottomLeft, r))
            return false;
        if (slit ? !(leftSlit(pen) && leftBottomAroundSlit(pen, h)) : !pen.line(r, -R, h, -R))
            return false;
        if (!pen.line(0, R - r, 0, -R + r) || !pen.line(r, R, h, R))
            return false;
        s_.jawPoints[1] = pen.at(h + k_, q1_);
        s_.jawPoints[3] = pen.at(h + k_, q2_);
        return true;
    }

    bool rightJawsTurned(OutlinePen& pen, double h, bool slit) {
        const double R = D_ / 2, r = r_;
        if ((slit && !rightSlitAndFace(pen)) || !jawsTurned(pen, h))
            return false;
        if (slit) {
            if (!pen.line(pastSlit(), R, h, R) || !pen.line(pastSlit(), -R, h, -R))
                return false;
        } else if (!pen.fillet(0, R, kCornerTopLeft, r) || !pen.line(r, R, h, R) ||
                   !pen.fillet(0, -R, kCornerBottomLeft, r) || !pen.line(h, -R, r, -R) ||
                   !pen.line(0, R - r, 0, -R + r)) {
            return false;
        }
        s_.jawPoints[0] = pen.at(h + k_, q2_);
        return true;
    }

    bool jawBetweenSlots(OutlinePen& pen, double h, bool slit) {
        const double R = D_ / 2, r = r_, k = k_, w = w_, hc = hc_;
        if (slit) {
            if (!rightSlitAndFace(pen) || !pen.line(pastSlit(), R, h + k, R))
                return false;
        } else if (!pen.fillet(0, R, kCornerTopLeft, r) || !pen.line(r, R, h + k, R)) {
            return false;
        }
        if (!pen.line(h + k, R, h + k, hc) || !pen.line(h + k, hc, h, hc) || !pen.line(h, hc, h, w / 2) ||
            !pen.fillet(h + k, w / 2, kCornerTopRight, r) ||
            !pen.fillet(h + k, -w / 2, kCornerBottomRight, r) || !pen.line(h, w / 2, h + k - r, w / 2) ||
            !pen.line(h + k, w / 2 - r, h + k, -w / 2 + r) || !pen.line(h + k - r, -w / 2, h, -w / 2) ||
            !pen.line(h, -w / 2, h, -hc) || !pen.line(h, w / 2, h, -w / 2, kLayerHidden) ||
            !pen.line(h + k, -hc, h, -hc) || !pen.line(h + k, -R, h + k, -hc))
            return false;
        if (slit) {
            if (!pen.line(pastSlit(), -R, h + k, -R))
                return false;
        } else if (!pen.fillet(0, -R, kCornerBottomLeft, r) || !pen.line(h + k, -R, r, -R) ||
                   !pen.line(0, R - r, 0, -R + r)) {
            return false;
        }
        s_.jawPoints[0] = pen.at(h + k, hc);
        s_.jawPoints[2] = pen.at(h + k, w / 2);
        return true;
    }

    // The element pieces seen between the jaw tips, each a rounded rectangle with its hatch, and
    // their mirror images below the axis (each listed after its source).
    Acad::ErrorStatus drawElement(int pieces) {
        const double radius = D_ > 40 ? 0.5 : r_;
        AcDbObjectIdArray local;
        Acad::ErrorStatus es = Acad::eOk;
        for (std::size_t piece = 0; piece < static_cast<std::size_t>(pieces) && es == Acad::eOk; ++piece) {
            AcDbObjectId rect, hatch;
            es = DrawRoundedRect(s_.modelSpace, s_.jawPoints[2 * piece], s_.jawPoints[2 * piece + 1], radius,
                                 RoleLayer(kLayerBody), rect);
            if (!rect.isNull())
                local.push_back(rect);
            if (es == Acad::eOk &&
                (es = DrawHatch(s_.modelSpace, rect, RoleLayer(kLayerThin), hatch)) == Acad::eOk)
                local.push_back(hatch);
        }
        if (es != Acad::eOk) {
            s_.entities.insert(s_.entities.end(), local.begin(), local.end());
            return es;
        }
        return AppendMirroredCopies(s_.modelSpace, local, axis(),
                                    "\nERROR : Can't draw entity to Model Space.",
                                    CopyListing::kCopyAfterOriginal, s_.entities);
    }

    LCJCSeries& s_;
    const DrawRequest& request_;
    double x0_ = 0, y0_ = 0, D_ = 0, L_ = 0, r_ = 0, w_ = 0, k_ = 0;
    double hc_ = 0, q1_ = 0, q2_ = 0;
    bool valid_ = false;
};

}  // namespace

Acad::ErrorStatus GenerateJaw(LCJCSeries& s, const DrawRequest& request) {
    const int view = request.view;
    if (view == kViewLeft || view == kViewRight)
        return DrawSideAndFinish(s, request, view);
    const AcGePoint2dArray r = GetOutlinePoints(s);
    const double x0 = r[4].x, y0 = r[4].y, D = s.outerDiameter, L = s.overallLength;
    JawFront front(s, request);
    Acad::ErrorStatus es = front.drawFront();
    if (es != Acad::eOk || (es = front.drawBores()) != Acad::eOk)
        return es;

    // The left hub's bolt is seen end-on, the right hub's from the side.
    const FrontFasteners plan{
        .clamp = {FastenerStep::boltHead({x0 + s.dim16, y0 - s.dim15}),
                  FastenerStep::clampHole(HubSide::kRight, HoleLines::kSeen),
                  FastenerStep::clampBolt({x0 + L - s.dim16, y0 + D / 2 - s.dim17}, s.dim22, HubSide::kLeft)},
        .clampAndScrew = {FastenerStep::boltHead({x0 + s.dim16, y0 - s.dim15}),
                          FastenerStep::tappedHole({x0 + L - s.dim18, y0}, HubSide::kRight,
                                                   TappedHoleHalf::kAboveAxis)},
        .screwLeft = TappedHoleHalf::kBelowAxis,
        .screwRight = TappedHoleHalf::kAboveAxis,
    };
    if ((es = DrawFrontFasteners(s, request, plan)) != Acad::eOk)
        return es;
    return DrawSideAndFinish(s, request, kViewFront);
}
