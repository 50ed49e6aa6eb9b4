// The disk coupling generator on a small fixture record: the front view of every style it has
// (hubs, spacer, disk packs and bolts), its derived lengths, the hidden bores and clamps, the
// side view's bolt circles, and the styles without a front view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "generators/disk.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "tests/generators/record_fixture.h"

namespace {

using mvk::test::kDC25A;
using mvk::test::RecordFixture;
using mvk::test::SetDiskStyle;

class Disk : public RecordFixture<LCDCSeries> {
protected:
    Disk() : RecordFixture(kTypeDC, kDC25A, 5, 6) {}
    void setStyle(int style) { SetDiskStyle(s, style); }
    std::vector<Drawn> frontView(int options) {
        global.options = options;
        prepare(s);
        s.entities.clear();
        EXPECT_EQ(DrawDiskFrontView(s, CurrentDrawRequest(global)), Acad::eOk) << frontEnd.output();
        return drawn(s.entities);
    }
    // (u, v) of the coupling's own frame: u from the left end face, v from the axis.
    AcGePoint2d at(double u, double v) const { return {-s.dim08 + u, v}; }
};

TEST_F(Disk, FrontViewOfEveryStyle) {
    struct Case {
        int style;
        int lines, arcs;  // BODY
        double a, b, g;   // left and right hub length, gap beside a hub
    } cases[] = {
        {kStyleA, 68, 36, 10.9, 10.9, (39.5 - 21.8 - 6.3) / 2},
        {kStyleB, 64, 32, 10.9, 10.5, (39 - 21.4 - 6.3) / 2},
        {kStyleC, 60, 28, 10.5, 10.5, (38.5 - 21 - 6.3) / 2},
        {kStyleSA, 48, 24, 10.9, 10.9, 27.5 - 21.8},
        {kStyleSB, 44, 20, 10.9, 10.5, 27 - 21.4},
        {kStyleSC, 40, 16, 10.5, 10.5, 26.5 - 21},
    };
    for (const auto& c : cases) {
        setStyle(c.style);
        auto ds = frontView(0);
        const std::string what = HubStyleCode(c.style);
        const double L = s.overallLength, R = 12.5, rC = 0.3, xm = c.a + c.g / 2;
        EXPECT_EQ(count(ds, "LINE@0"), c.lines) << what;
        EXPECT_EQ(count(ds, "ARC@0"), c.arcs) << what;
        EXPECT_EQ(static_cast<int>(ds.size()), c.lines + c.arcs) << what << ": nothing on other layers";
        // The hubs' inner faces.
        EXPECT_TRUE(hasLine(ds, at(c.a, R - rC), at(c.a, -R + rC))) << what;
        EXPECT_TRUE(hasLine(ds, at(L - c.b, R - rC), at(L - c.b, -R + rC))) << what;
        // The left disk pack, clockwise from its top-left corner.
        EXPECT_TRUE(hasLine(ds, at(xm - 0.75, 12.2), at(xm + 0.75, 12.2))) << what;
        // The bolt from the left hub to the pack, and its copy on the far side of the pack.
        EXPECT_TRUE(hasLine(ds, at(c.a, 7.5), at(c.a, 10.5))) << what;
        EXPECT_TRUE(hasLine(ds, at(c.a + c.g, 7.5), at(c.a + c.g, 10.5))) << what;
        const bool spacer = c.style == kStyleA || c.style == kStyleB || c.style == kStyleC;
        if (spacer) {
            // The spacer between the gaps, and the right pack reflected about its middle.
            const double sL = c.a + c.g, sR = L - c.b - c.g, middle = (sL + sR) / 2;
            EXPECT_TRUE(hasLine(ds, at(sL, R - rC), at(sL, -R + rC))) << what;
            EXPECT_TRUE(hasLine(ds, at(sR, -R + rC), at(sR, R - rC))) << what;
            EXPECT_TRUE(hasLine(ds, at(2 * middle - xm + 0.75, 12.2), at(2 * middle - xm - 0.75, 12.2)))
                << what;
        } else {
            EXPECT_NEAR(xm, c.a + (L - c.a - c.b) / 2, 1e-9) << what << ": one pack in the middle of the gap";
        }
    }
}

TEST_F(Disk, NeckJoinsItsFlangeWithoutAnEdgeAcross) {
    for (int style : {kStyleA, kStyleSA}) {
        setStyle(style);
        auto ds = frontView(0);
        const double L = s.overallLength, n = 7.9, R = 12.5, rC = 0.3;
        for (double u : {n, L - n}) {
            // The flange face runs from its outer corner to the neck's 0.4 fillet, above and below.
            EXPECT_TRUE(hasLine(ds, at(u, R - rC), at(u, 8.4))) << HubStyleCode(style) << " u " << u;
            EXPECT_TRUE(hasLine(ds, at(u, -8.4), at(u, -R + rC))) << HubStyleCode(style) << " u " << u;
            for (const auto& d : ds) {
                if (d.kind != "LINE" || std::fabs(d.points[0].x - at(u, 0).x) > 1e-9 ||
                    std::fabs(d.points[1].x - at(u, 0).x) > 1e-9)
                    continue;
                const double y0 = d.points[0].y, y1 = d.points[1].y;
                EXPECT_TRUE(y0 * y1 > 0 && std::min(std::fabs(y0), std::fabs(y1)) >= 8.4 - 1e-9)
                    << "a line across the neck at u " << u << ": " << y0 << " to " << y1;
            }
        }
    }
}

TEST_F(Disk, OnePackStylesShowTheRightSlitDownPastTheAxis) {
    struct Case {
        int style;
        double q;  // slit centre from the right end face
        double h;  // diameter of the slit hub
    } cases[] = {{kStyleSA, 6.4, 16}, {kStyleSB, 7.4, 25}, {kStyleSC, 7.4, 25}};
    for (const auto& c : cases) {
        setStyle(c.style);
        auto ds = frontView(0);
        const double q = s.overallLength - c.q;
        EXPECT_TRUE(hasLine(ds, at(q + 0.5, c.h / 2), at(q + 0.5, -c.h / 10))) << HubStyleCode(c.style);
        EXPECT_TRUE(hasLine(ds, at(q + 0.5, -c.h / 10), at(q - 0.5, -c.h / 10))) << HubStyleCode(c.style);
    }
}

TEST_F(Disk, DerivedLengthsAtTheirEdges) {
    // Style A without a hub length: the left hub takes dc27, the right one stays 0 long, so its
    // flange starts at the right end face.
    s.dim35 = 0;
    auto ds = frontView(0);
    EXPECT_TRUE(hasLine(ds, at(10.5, 12.2), at(10.5, -12.2)));
    EXPECT_TRUE(hasLine(ds, at(39.5, 12.2), at(39.5, -12.2)));
    // The bolts' rounded ends: 0.3 up to D 32, 0.5 above.
    for (auto [D, rb] : {std::pair{32.0, 0.3}, std::pair{32.5, 0.5}}) {
        setStyle(kStyleC);
        s.outerDiameter = D;
        ds = frontView(0);
        const double ub = 10.5 + (38.5 - 21 - 6.3) / 4 - 0.75;
        auto fillet = std::find_if(ds.begin(), ds.end(), [&](const Drawn& d) {
            return d.kind == "ARC" && std::fabs(d.points[0].y - (10.5 - d.radius)) < 1e-9;
        });
        ASSERT_NE(fillet, ds.end()) << D;
        EXPECT_DOUBLE_EQ(fillet->radius, rb) << D;
        expectPoint(fillet->points[0], at(ub - rb, 0).x, 10.5 - rb, "D " + std::to_string(D));
    }
}

TEST_F(Disk, CentreLinesOnlyWithTheirOption) {
    auto without = frontView(kOptSpecCode);
    EXPECT_EQ(count(without, "LINE@CENTER"), 0);
    EXPECT_EQ(without.back().kind, "TEXT");
    auto with = frontView(kOptCenterLines);
    EXPECT_EQ(count(with, "LINE@CENTER"), 3);
    EXPECT_TRUE(hasLine(with, at(-1, 0), at(40.5, 0), "CENTER"));
    // The bolt circle between the hubs, 1 mm into each, above and below the axis.
    EXPECT_TRUE(hasLine(with, at(9.9, 9), at(29.6, 9), "CENTER"));
    EXPECT_TRUE(hasLine(with, at(9.9, -9), at(29.6, -9), "CENTER"));
}

TEST_F(Disk, HiddenBoresAndClampsFollowTheFrontView) {
    struct Case {
        int style;
        double leftBore;      // where the left bore ends
        int visibleHole;      // ellipses of the left clamp bolt hole (the right one is hidden)
        int hiddenEllipses;   // the right hub's hidden clamp bolt hole
        int endViews;         // the right bolt seen end-on
        double seatX, seatY;  // the left clamp bolt's seat
    } cases[] = {
        {kStyleA, 10.9, 4, 4, 0, 2.9, 12.5 - 9.4},  {kStyleB, 10.9, 4, 4, 0, 2.9, 12.5 - 9.4},
        {kStyleC, 10.5, 4, 4, 0, 3.4, 12.5 - 7.4},  {kStyleSA, 10.9, 4, 0, 1, 2.9, 12.5 - 9.4},
        {kStyleSC, 10.5, 4, 0, 1, 3.4, 12.5 - 7.4},
    };
    for (const auto& c : cases) {
        setStyle(c.style);
        auto ds = generate(kViewFront, kOptBolts);
        const std::string what = HubStyleCode(c.style);
        EXPECT_TRUE(hasLine(ds, at(0, 2.5), at(c.leftBore, 2.5), "HIDDEN")) << what;
        EXPECT_TRUE(hasLine(ds, at(0, -2.5), at(c.leftBore, -2.5), "HIDDEN")) << what;
        EXPECT_EQ(count(ds, "ELLIPSE@0") + count(ds, "ELLIPSE@THIN"), c.visibleHole) << what;
        EXPECT_EQ(count(ds, "ELLIPSE@HIDDEN"), c.hiddenEllipses) << what;
        EXPECT_EQ(count(ds, "CIRCLE@PHANTOM"), 2 * c.endViews) << what;
        auto head = std::find_if(ds.begin(), ds.end(),
                                 [](const Drawn& d) { return d.layer == "PHANTOM" && d.points.size() == 6; });
        ASSERT_NE(head, ds.end()) << what;
        expectPoint(AcGePoint2d((head->points[0].x + head->points[5].x) / 2, head->points[0].y),
                    at(c.seatX, 0).x, c.seatY, what + " clamp bolt seat");
    }
    // Each hidden bore line follows its image below the axis.
    setStyle(kStyleSC);
    auto ds = generate(kViewFront, 0);
    auto first = std::find_if(ds.begin(), ds.end(), [](const Drawn& d) { return d.layer == "HIDDEN"; });
    ASSERT_NE(first, ds.end());
    expectPoint(first->points[1], at(10.5, 0).x, -2.5, "the image first");
    expectPoint((first + 1)->points[1], at(10.5, 0).x, 2.5, "then the line");
}

TEST_F(Disk, StyleBClampsTheRightHubOnTheFullDiameter) {
    // The right hub's bolt at dim15 = 9.1 from the axis lies outside the 16 mm neck: its hole
    // is built on the full diameter, and its counterbore reaches above the neck.
    setStyle(kStyleB);
    auto ds = generate(kViewFront, 0);
    auto hidden = std::find_if(ds.begin(), ds.end(),
                               [](const Drawn& d) { return d.kind == "ELLIPSE" && d.layer == "HIDDEN"; });
    ASSERT_NE(hidden, ds.end());
    AcDbEntity* e = nullptr;
    ASSERT_EQ(
        acdbOpenAcDbEntity(e, s.entities[static_cast<std::size_t>(hidden - ds.begin())], AcDb::kForRead),
        Acad::eOk);
    AcDbExtents ext;
    EXPECT_EQ(e->getGeomExtents(ext), Acad::eOk);
    e->close();
    EXPECT_GT(ext.maxPoint().y, 8);
    EXPECT_LT(ext.maxPoint().y, 12.5);
}

TEST_F(Disk, SideViewBoltCirclesSitOnTheDrawnHub) {
    for (int base : {0, 1}) {
        global.options = 0;
        prepare(s);
        s.drawFromRight = base;
        s.rightPoint = AcGePoint2d(17.7, 0);
        s.entities.clear();
        ASSERT_EQ(GenerateSeries(s, kViewRight), Acad::eOk) << frontEnd.output();
        auto ds = drawn(s.entities);
        ASSERT_GE(ds.size(), 3u);
        EXPECT_EQ(sequence({ds[0], ds[1], ds[2]}), "CIRCLE@0 CIRCLE@0 LWPOLYLINE@0")
            << "the two bolt circles, then the hub";
        // Centred where the hub's side view is drawn, whichever hub was picked.
        expectPoint(ds[0].points[0], 0, 9, "upper bolt, base " + std::to_string(base));
        expectPoint(ds[1].points[0], 0, -9, "lower bolt, base " + std::to_string(base));
        EXPECT_DOUBLE_EQ(ds[0].radius, 2.4);
    }
    auto ds = generate(kViewLeft, kOptCenterLines);
    EXPECT_EQ(sequence({ds[0], ds[1], ds[2], ds[3], ds[4], ds[5]}),
              "CIRCLE@0 CIRCLE@0 LINE@CENTER LINE@CENTER LINE@CENTER LINE@CENTER");
    EXPECT_TRUE(hasLine(ds, {-3.4, 9}, {3.4, 9}, "CENTER"));
}

TEST_F(Disk, StylesWithoutAFrontViewAreRefused) {
    for (int style : {kStyleCS, kStyleS, kStyleSS}) {
        s.hubStyle = style;
        s.setScrewSize = 3;
        global.options = 0;
        prepare(s);
        s.entities.clear();
        frontEnd.clearOutput();
        EXPECT_EQ(GenerateSeries(s, kViewFront), Acad::eInvalidInput);
        EXPECT_TRUE(s.entities.empty()) << "nothing drawn";
        EXPECT_NE(frontEnd.output().find(std::string("Disk couplings have no front view in style ") +
                                         HubStyleCode(style)),
                  std::string::npos)
            << frontEnd.output();
        // The side view of the left hub still draws, with the two bolt circles first.
        ASSERT_EQ(GenerateSeries(s, kViewLeft), Acad::eOk) << frontEnd.output();
        auto ds = drawn(s.entities);
        EXPECT_EQ(ds[0].kind, "CIRCLE");
        EXPECT_EQ(ds[1].kind, "CIRCLE");
    }
}

}  // namespace
