// The Oldham coupling generator on a small fixture record: the front view in order, the centre
// member's outline with its two rounded corners, the chamfer and clearance steps, the hub
// styles' slits and fasteners, and where the left bore ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "generators/frame.h"
#include "generators/generate.h"
#include "tests/support/generation_fixture.h"

namespace {

using mvk::test::GenerationFixture;

class Oldham : public GenerationFixture {
protected:
    void SetUp() override {
        GenerationFixture::SetUp();
        // D 16, L 23, the left reference point at the left hub's inner face: x0 = -9.1.
        s.hubStyle = kStyleC;
        s.outerDiameter = 16;
        s.overallLength = 23;
        s.minBore = 3;
        s.maxBore = 6.35;
        s.dim08 = 9.1;
        s.dim09 = 9.1;
        s.clampBoltSize = 2.6;
        s.setScrewSize = 3;
        s.dim12 = 0.8;
        s.dim13 = 0.8;
        s.dim14 = 6.3;
        s.dim15 = 5.1;
        s.dim16 = 2.9;
        s.dim17 = 4.9;
        s.dim18 = 3.7;
        s.dim22 = 6;
        s.oc24 = 9.1;
        s.oc25 = 1.8;
        s.oc26 = 9.6;
        s.oc27 = 9.1;
        s.oc28 = 1.5;
        s.oc29 = 9.9;
        s.oc30 = 2.5;
        s.boreLeft = 3;
        s.boreRight = 4;
    }
    std::vector<Drawn> generate(int view, int options) {
        global.options = options;
        prepare(s);
        s.entities.clear();
        EXPECT_EQ(GenerateSeries(s, view), Acad::eOk) << frontEnd.output();
        return drawn(s.entities);
    }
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
    LCOCSeries s;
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

TEST_F(Oldham, StylesDecideSlitsAndFasteners) {
    struct Case {
        int style;
        bool leftSlit, rightSlit;
        int visibleEllipses, hiddenEllipses, threadArcs;
    } cases[] = {
        {kStyleC, true, true, 4, 0, 1},    {kStyleSC, true, true, 4, 0, 1},
        {kStyleCS, true, false, 0, 4, 1},  {kStyleS, false, false, 0, 0, 2},
        {kStyleSS, false, false, 0, 0, 2}, {kStyleA, false, false, 0, 0, 0},
        {kStyleSB, false, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        s.hubStyle = c.style;
        auto ds = generate(kViewFront, 0);
        const char* what = HubStyleCode(c.style);
        EXPECT_EQ(hasLine(ds, {-3.2, 8}, {-3.2, 0.4}), c.leftSlit) << what;
        EXPECT_EQ(hasLine(ds, {8, 8}, {8, -1.6}), c.rightSlit) << what;
        EXPECT_EQ(count(ds, "ELLIPSE@0") + count(ds, "ELLIPSE@THIN"), c.visibleEllipses) << what;
        EXPECT_EQ(count(ds, "ELLIPSE@HIDDEN"), c.hiddenEllipses) << what;
        EXPECT_EQ(count(ds, "ARC@THIN"), c.threadArcs) << what;
        if (c.style == kStyleS || c.style == kStyleCS) {
            // The right set-screw hole lies below the axis, the left one (style S) above it.
            EXPECT_TRUE(hasLine(ds, {13.9 - 3.7 - 1.5, -8}, {13.9 - 3.7 - 1.5, -2}, "HIDDEN")) << what;
            EXPECT_EQ(hasLine(ds, {-9.1 + 3.7 - 1.5, 8}, {-9.1 + 3.7 - 1.5, 1.5}, "HIDDEN"),
                      c.style == kStyleS)
                << what;
        }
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
