// The Oldham coupling generator on a small fixture record: the front view in order, the centre
// member's outline with its two rounded corners, the chamfer and clearance steps, the hub
// styles' slits and fasteners, and where the left bore ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "generators/frame.h"
#include "generators/generate.h"
#include "tests/generators/record_fixture.h"

namespace {

using mvk::test::kOC16C;
using mvk::test::RecordFixture;

class Oldham : public RecordFixture<LCOCSeries> {
protected:
    Oldham() : RecordFixture(kTypeOC, kOC16C, 3, 4) {}
    // The centre member: the one closed polyline on BODY, with its bulges.
    struct Outline {
        std::vector<AcGePoint2d> points;
        std::vector<double> bulges;
    };
    Outline member() {
        for (const AcDbObjectId& id : s.entities) {
            AcDbPolyline* p = nullptr;
            if (acdbOpenObject(p, id, AcDb::kForRead) != Acad::eOk)
                continue;
            Outline o;
            if (p->isClosed() && p->layer() == "0")
                for (const auto& v : p->vertices()) {
                    o.points.push_back(v.point);
                    o.bulges.push_back(v.bulge);
                }
            p->close();
            if (!o.points.empty())
                return o;
        }
        ADD_FAILURE() << "no centre member";
        return {};
    }
};

TEST_F(Oldham, FrontViewOfStyleCInOrder) {
    auto ds = generate(kViewFront, 0);
    const std::string leftHub =
        repeat("LINE@0", 5) + " ARC@0 LINE@0 LINE@0 ARC@0 LINE@0 LINE@0 ARC@0 ARC@0 LINE@0 LINE@0";
    const std::string recess = repeat("LINE@0", 7);
    const std::string rightHub = repeat("LINE@0", 5) + " ARC@0 ARC@0 " + repeat("LINE@0", 5 + 2);
    const std::string hole = "ELLIPSE@0 ELLIPSE@0 " + repeat("LINE@HIDDEN", 5) +
                             " ELLIPSE@THIN LWPOLYLINE@0 ELLIPSE@THIN LWPOLYLINE@0 " +
                             repeat("LINE@HIDDEN", 4);
    EXPECT_EQ(sequence(ds), leftHub + " " + recess + " LWPOLYLINE@0 " + rightHub + " " +
                                repeat("LINE@HIDDEN", 4) + " " + hole + " CIRCLE@0 ARC@THIN CIRCLE@0");
    // The left slit with the opening in the end face; the right one cut from the top 0.6 D deep
    // at x0 + L - s + w/2 = 8.
    EXPECT_TRUE(hasLine(ds, {-3.2, 8}, {-3.2, 0.4}));
    EXPECT_TRUE(hasLine(ds, {-9.1, 0.4}, {-3.2, 0.4}));
    EXPECT_TRUE(hasLine(ds, {8, 8}, {8, 8 - 9.6}));
    // The recess: chamfer c = 0.3 (D/2 is not above 8), bottom at a - e.
    EXPECT_TRUE(hasLine(ds, {0, 5.1}, {-0.3, 4.8}));
    EXPECT_TRUE(hasLine(ds, {-1.8, 4.8}, {-1.8, -4.8}));
    // The right hub's boss, in the member's recess.
    EXPECT_TRUE(hasLine(ds, {3.3, 4.95}, {3.3, -4.95}));
    // The right hub's bolt seen end-on, above the axis.
    expectPoint(ds.back().points[0], 13.9 - 2.9, 5.1, "bolt end view");
}

TEST_F(Oldham, CentreMemberOutlineAndItsRoundedCorners) {
    generate(kViewFront, 0);
    const Outline m = member();
    ASSERT_EQ(m.points.size(), 20u);
    // Q0..Q9 with tongue = a - e + k = 7.3 + 0.2, from the left end x0 = -9.1.
    const AcGePoint2d upper[10] = {{0.9, 0.4}, {-1.6, 0.4}, {-1.6, 4.5}, {-1.3, 4.8}, {0, 4.8},
                                   {0, 7.77},  {0.23, 8},   {4.6, 8},    {4.6, 4.95}, {3.3, 4.95}};
    for (int i = 0; i < 10; ++i) {
        expectPoint(m.points[static_cast<std::size_t>(i)], upper[i].x, upper[i].y, "Q" + std::to_string(i));
        expectPoint(m.points[static_cast<std::size_t>(19 - i)], upper[i].x, -upper[i].y,
                    "mirror of Q" + std::to_string(i));
    }
    for (std::size_t i = 0; i < 20; ++i)
        EXPECT_NEAR(m.bulges[i], (i == 5 || i == 13) ? -std::tan(M_PI / 8) : 0.0, 1e-12) << "vertex " << i;
}

TEST_F(Oldham, ChamferAndClearanceStepWithTheSize) {
    s.hubStyle = kStyleA;
    struct Case {
        double D, c, k;
    } cases[] = {{16, 0.3, 0.2}, {16.5, 0.5, 0.2}, {26, 0.5, 0.2}, {26.5, 0.5, 0.4}, {30, 0.5, 0.4}};
    for (const auto& c : cases) {
        s.outerDiameter = c.D;
        generate(kViewFront, 0);
        const Outline m = member();
        ASSERT_EQ(m.points.size(), 20u);
        const double recessBottom = -9.1 + 9.1 - 1.8;
        EXPECT_NEAR(m.points[1].x - recessBottom, c.k, 1e-9) << "clearance, D " << c.D;
        EXPECT_NEAR(m.points[3].x - m.points[2].x, c.c, 1e-9) << "chamfer, D " << c.D;
        EXPECT_NEAR(m.points[3].x - recessBottom, c.k + c.c, 1e-9) << "D " << c.D;
    }
}

TEST_F(Oldham, TheRightSetScrewHoleLiesBelowTheAxis) {
    // The slits and fasteners of every style are in the style table across the coupling types.
    for (int style : {kStyleS, kStyleCS}) {
        s.hubStyle = style;
        auto ds = generate(kViewFront, 0);
        const char* what = HubStyleCode(style);
        // The right set-screw hole lies below the axis, the left one (style S) above it.
        EXPECT_TRUE(hasLine(ds, {13.9 - 3.7 - 1.5, -8}, {13.9 - 3.7 - 1.5, -2}, "HIDDEN")) << what;
        EXPECT_EQ(hasLine(ds, {-9.1 + 3.7 - 1.5, 8}, {-9.1 + 3.7 - 1.5, 1.5}, "HIDDEN"), style == kStyleS)
            << what;
    }
}

TEST_F(Oldham, BoltOptionDrawsTheClampBoltButTheEndViewAlways) {
    auto without = generate(kViewFront, 0);
    EXPECT_EQ(count(without, "LWPOLYLINE@PHANTOM"), 0);
    EXPECT_EQ(count(without, "CIRCLE@0"), 2) << "the end view's counterbore and thread core";
    auto with = generate(kViewFront, kOptBolts);
    // The clamp bolt's head and shank, then the end view's socket hexagon.
    EXPECT_EQ(count(with, "LWPOLYLINE@PHANTOM"), 3);
}

TEST_F(Oldham, LeftBoreEndsInTheRecessUnlessWiderThanIt) {
    struct Case {
        double bore;
        double end;  // x where the left bore's hidden lines end
    } cases[] = {{3, -1.8}, {9.5, -1.8}, {9.6, 0}, {10, 0}};
    for (const auto& c : cases) {
        s.boreLeft = c.bore;
        auto ds = generate(kViewFront, 0);
        EXPECT_TRUE(hasLine(ds, {-9.1, c.bore / 2}, {c.end, c.bore / 2}, "HIDDEN")) << c.bore;
        EXPECT_TRUE(hasLine(ds, {-9.1, -c.bore / 2}, {c.end, -c.bore / 2}, "HIDDEN")) << c.bore;
    }
    // The right bore runs through the hub and its boss.
    auto ds = generate(kViewFront, 0);
    EXPECT_TRUE(hasLine(ds, {13.9, 2}, {3.3, 2}, "HIDDEN"));
}

TEST_F(Oldham, SideViewsDrawOnlyTheHub) {
    s.hubStyle = kStyleS;
    for (int view : {kViewLeft, kViewRight}) {
        auto ds = generate(view, 0);
        ASSERT_EQ(ds.size(), 16u) << "the set-screw hub: two circles, seven lines and their mirror images";
        EXPECT_EQ(ds[0].kind, "CIRCLE");
    }
}

}  // namespace
