// The jaw coupling generator on a small fixture record: what the front view draws, in order and
// where; how the jaw count decides the hubs and the element pieces; the hub styles' slits and
// fasteners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "generators/frame.h"
#include "generators/generate.h"
#include "tests/generators/record_fixture.h"

namespace {

using mvk::test::kJC20C;
using mvk::test::RecordFixture;

class Jaw : public RecordFixture<LCJCSeries> {
protected:
    Jaw() : RecordFixture(kTypeJC, kJC20C, 4, 5) {}
    // The box of the n-th closed polyline (an element piece): its lowest and highest corner.
    static std::pair<AcGePoint2d, AcGePoint2d> box(const std::vector<Drawn>& ds, int n) {
        for (const auto& d : ds) {
            if (d.kind != "LWPOLYLINE" || n-- > 0)
                continue;
            AcGePoint2d lo(1e9, 1e9), hi(-1e9, -1e9);
            for (const auto& p : d.points) {
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
            return {lo, hi};
        }
        ADD_FAILURE() << "no such polyline";
        return {};
    }
    const double hc = std::sqrt(100.0 - 9.0);  // the jaw chord meets the outer circle
};

TEST_F(Jaw, TwoJawFrontViewOfStyleCInOrder) {
    auto ds = generate(kViewFront, 0);
    const std::string leftHub = "ARC@0 " + repeat("LINE@0", 3) +  // inner-face fillet, then the slit
                                " LINE@0 ARC@0 LINE@0 ARC@0 LINE@0 LINE@0 LINE@HIDDEN ARC@0 LINE@0 ARC@0 "
                                "ARC@0 LINE@0 LINE@0 LINE@0 LINE@0";
    const std::string rightHub = repeat("LINE@0", 5) + " ARC@0 LINE@0 LINE@0 ARC@0 LINE@0 LINE@0" +  // S, F
                                 " ARC@0 LINE@0 " + repeat("LINE@0", 4) + " ARC@0 LINE@0 LINE@0";
    const std::string element = "LWPOLYLINE@0 LWPOLYLINE@0 HATCH@THIN HATCH@THIN";
    const std::string bores = repeat("LINE@HIDDEN", 4);
    const std::string boltEndView = "CIRCLE@0 ARC@THIN CIRCLE@0";
    const std::string hole = "ELLIPSE@0 ELLIPSE@0 " + repeat("LINE@HIDDEN", 5) +
                             " ELLIPSE@THIN LWPOLYLINE@0 ELLIPSE@THIN LWPOLYLINE@0 " +
                             repeat("LINE@HIDDEN", 4);
    EXPECT_EQ(sequence(ds),
              leftHub + " " + rightHub + " " + element + " " + bores + " " + boltEndView + " " + hole);

    // The left slit cut up from the bottom edge to 0.1 D: x0 + s - sw/2 = -1.6.
    expectPoint(ds[1].points[0], -1.6, -10, "slit");
    expectPoint(ds[1].points[1], -1.6, 2, "slit");
    // The right hub is built at the left end and reflected about x0 + L/2 = 4.25: its slit's
    // first line lies at 16 - 5.9.
    expectPoint(ds[19].points[0], 10.1, 10, "right slit");
    expectPoint(ds[19].points[1], 10.1, 0.4, "right slit");
    // The element piece between the right hub's top jaw (from hc) and the left jaw (to w/2), over
    // the jaws' overlap from x0 + L - a2 - k = 2.5 to x0 + a1 + k = 6; its copy below the axis.
    auto [lo, hi] = box(ds, 0);
    expectPoint(lo, 2.5, 3, "element");
    expectPoint(hi, 6, hc, "element");
    auto [lo2, hi2] = box(ds, 1);
    expectPoint(lo2, 2.5, -hc, "element copy");
    expectPoint(hi2, 6, -3, "element copy");
    // Each bore line after its image below the axis.
    const std::size_t bore = 19 + 20 + 4;  // after the hubs and the element
    expectPoint(ds[bore].points[0], -7.5, -2, "left bore image");
    expectPoint(ds[bore + 1].points[1], 0, 2, "left bore");
    expectPoint(ds[bore + 3].points[1], 16 - 7.5, 2.5, "right bore");
    // The left hub's bolt seen end-on below the axis.
    expectPoint(ds[bore + 4].points[0], -7.5 + 2.9, -7, "bolt end view");
}

TEST_F(Jaw, JawCountDecidesTheHubsAndTheElementPieces) {
    const double c30 = std::cos(M_PI / 6), s30 = 0.5, c45 = std::sqrt(0.5);
    struct Case {
        int count;
        int pieces;                 // element pieces above the axis
        int hidden;                 // hidden lines: hub faces behind jaws, bores, the bolt hole
        double lo1, hi1, lo2, hi2;  // heights of the pieces
    } cases[] = {
        {2, 1, 1 + 0 + 4 + 9, 3, hc, 0, 0},
        {3, 1, 1 + 2 + 4 + 9, 3, hc * c30 - 3 * s30, 0, 0},  // the right hub's jaws turned by 30 degrees
        {4, 2, 2 + 1 + 4 + 9, (hc + 3) * c45, hc, 3, (hc - 3) * c45},
        {6, 2, 2 + 1 + 4 + 9, (hc + 3) * c45, hc, 3, (hc - 3) * c45},  // any other count: as four
    };
    for (const auto& c : cases) {
        s.jcCount = c.count;
        auto ds = generate(kViewFront, 0);
        const std::string what = "jcCount " + std::to_string(c.count);
        EXPECT_EQ(count(ds, "HATCH@THIN"), 2 * c.pieces) << what;
        EXPECT_EQ(count(ds, "LINE@HIDDEN"), c.hidden) << what;
        auto [lo, hi] = box(ds, 0);
        expectPoint(lo, 2.5, c.lo1, what);
        expectPoint(hi, 6, c.hi1, what);
        if (c.pieces == 2) {
            auto [lo2, hi2] = box(ds, 2);  // after the first piece and its copy
            expectPoint(lo2, 2.5, c.lo2, what);
            expectPoint(hi2, 6, c.hi2, what);
        }
    }
}

TEST_F(Jaw, ElementCornersRoundedHalfAMillimetreAboveForty) {
    s.hubStyle = kStyleA;
    for (auto [D, radius] : {std::pair{40.0, 0.3}, std::pair{41.0, 0.5}}) {
        s.outerDiameter = D;
        auto ds = generate(kViewFront, 0);
        auto element =
            std::find_if(ds.begin(), ds.end(), [](const Drawn& d) { return d.kind == "LWPOLYLINE"; });
        ASSERT_NE(element, ds.end());
        auto [lo, hi] = box(ds, 0);
        // The first vertex is the bottom edge's tangent point, the radius right of the corner.
        EXPECT_NEAR(element->points[0].x - lo.x, radius, 1e-9) << "D " << D;
    }
}

TEST_F(Jaw, StyleSReflectsTheLeftSetScrewHoleBelowTheAxis) {
    // The slits and fasteners of every style are in the style table across the coupling types.
    s.hubStyle = kStyleS;
    auto ds = generate(kViewFront, 0);
    // The left set-screw hole is reflected below the axis, the right one kept above.
    int checked = 0;
    for (const auto& d : ds) {
        if (d.kind != "LINE" || d.layer != "HIDDEN" || std::fabs(d.points[0].x - (-7.5 + 3.8 - 1.5)) > 1e-9)
            continue;
        ++checked;
        EXPECT_LE(std::max(d.points[0].y, d.points[1].y), 1e-9);
    }
    EXPECT_GT(checked, 0) << "the left hole's hidden lines";
    EXPECT_TRUE(hasLine(ds, {16 - 3.8 - 1.5, 10}, {16 - 3.8 - 1.5, 2.5}, "HIDDEN"));
}

TEST_F(Jaw, OptionsAddCentreLineSpecCodeAndTheRightBolt) {
    auto ds = generate(kViewFront, kOptCenterLines | kOptSpecCode | kOptBolts);
    EXPECT_TRUE(hasLine(ds, {-8.5, 0}, {17, 0}, "CENTER"));
    const std::string seq = sequence(ds);
    EXPECT_NE(seq.find("HATCH@THIN LINE@CENTER TEXT@0 LINE@HIDDEN"), std::string::npos)
        << "after the element: the centre line and the spec code, then the bores; " << seq;
    // The bolt's head (six corners) sits on the seat (x0 + L - dim16, D/2 - dim17).
    auto head = std::find_if(ds.begin(), ds.end(),
                             [](const Drawn& d) { return d.layer == "PHANTOM" && d.points.size() == 6; });
    ASSERT_NE(head, ds.end());
    expectPoint(AcGePoint2d((head->points[0].x + head->points[5].x) / 2, head->points[0].y), 16 - 2.9, 10 - 6,
                "bolt seat");
    s.entities.clear();
    auto none = generate(kViewFront, kOptSpecCode);
    EXPECT_EQ(count(none, "LINE@CENTER"), 0);
    EXPECT_EQ(count(none, "LWPOLYLINE@PHANTOM"), 0);
}

TEST_F(Jaw, SideViewsDrawNoFrontViewEntity) {
    for (int view : {kViewLeft, kViewRight}) {
        auto ds = generate(view, kOptCenterLines);
        ASSERT_FALSE(ds.empty());
        EXPECT_EQ(ds[0].kind, "LWPOLYLINE") << "the clamp hub's relief notch comes first";
        EXPECT_EQ(count(ds, "HATCH@THIN"), 0);
        for (const auto& d : ds)
            for (const auto& p : d.points)
                EXPECT_LE(std::hypot(p.x, p.y), 11 + 1e-9) << d.kind;
    }
}

TEST_F(Jaw, JawsWiderThanTheHubAreRefused) {
    s.jc27 = 21;
    global.options = 0;
    prepare(s);
    EXPECT_EQ(GenerateSeries(s, kViewFront), Acad::eInvalidInput);
    EXPECT_NE(frontEnd.output().find("The jaws of JC20C4-5 are wider than the hub."), std::string::npos);
}

}  // namespace
