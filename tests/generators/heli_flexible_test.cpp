// The heli-flexible generator on a small fixture record: what each view draws, in order, on
// which layer, at which points; and the edge cases of its styles and options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "generators/fasteners.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "generators/side_views.h"
#include "tests/generators/record_fixture.h"

namespace {

using mvk::test::kHC16C;
using mvk::test::RecordFixture;

class HeliFlexible : public RecordFixture<LCHCSeries> {
protected:
    HeliFlexible() : RecordFixture(kTypeHC, kHC16C, 4, 5) {}
};

TEST_F(HeliFlexible, FrontViewOfStyleCInOrder) {
    auto ds = generate(kViewFront, 0);
    const std::string hole = "ELLIPSE@0 ELLIPSE@0 " + repeat("LINE@HIDDEN", 5) +
                             " ELLIPSE@THIN LWPOLYLINE@0 ELLIPSE@THIN LWPOLYLINE@0 " +
                             repeat("LINE@HIDDEN", 4);
    const std::string hiddenHole =
        repeat("ELLIPSE@HIDDEN", 2) + " ELLIPSE@HIDDEN LWPOLYLINE@HIDDEN ELLIPSE@HIDDEN LWPOLYLINE@HIDDEN";
    const std::string expected =
        repeat("LINE@0", 5 + 10 + 8) +
        " LINE@0 LINE@0 ARC@0 LINE@0 LINE@0 ARC@0 LINE@0 LINE@0"  // left end, style C
        " ARC@0 ARC@0 LINE@0 LINE@0 LINE@0"                       // right end
        " LWPOLYLINE@HIDDEN LWPOLYLINE@HIDDEN " +
        hole + " " + hiddenHole;
    EXPECT_EQ(sequence(ds), expected);
    ASSERT_GE(ds.size(), 6u);
    // The clamp slit: (s - wc/2, D/2) -> (s - wc/2, e/2), x0 = -6.
    expectPoint(ds[0].points[0], -3.4, 8, "slit");
    expectPoint(ds[0].points[1], -3.4, 0.75, "slit");
    // Full slit 0 runs from (L/2 - 1.5p, -D/2) to (L/2 - 0.5p, D/2); its left edge lies 0.2 to
    // the side, which is 0.2 / sin(angle) along the bottom and top lines.
    const double dx = 0.2 * std::hypot(4.0, 16.0) / 16.0;
    expectPoint(ds[5].points[0], 1 - dx, -8, "BL0");
    expectPoint(ds[5].points[1], 5 - dx, 8, "TL0");
    // The hidden bore: (0, a), (eb, a), (eb, m), ... with m 0.5 above the larger bore radius.
    const auto& bore = ds[36];
    ASSERT_EQ(bore.points.size(), 6u);
    expectPoint(bore.points[0], -6, 2);
    expectPoint(bore.points[2], -6 + s.dim08Plus, 3);
    expectPoint(bore.points[5], 20, 2.5);
    for (const auto& d : ds)
        EXPECT_TRUE(d.visible);
}

TEST_F(HeliFlexible, OptionsAddCentreLinesSpecCodeBoltsAndGroup) {
    auto ds = generate(kViewFront, kOptCenterLines | kOptSpecCode | kOptBolts | kOptGroup);
    std::string seq = sequence(ds);
    EXPECT_NE(seq.find("LINE@CENTER TEXT@0"), std::string::npos) << "axis, then the spec code";
    EXPECT_NE(
        seq.find("LWPOLYLINE@PHANTOM LINE@PHANTOM LWPOLYLINE@PHANTOM LINE@PHANTOM LINE@PHANTOM LINE@PHANTOM"),
        std::string::npos)
        << "the clamp bolt";
    const auto text = std::find_if(ds.begin(), ds.end(), [](const Drawn& d) { return d.kind == "TEXT"; });
    ASSERT_NE(text, ds.end());
    // Top-left corner plus the corner radius, two text heights down.
    expectPoint(text->points[0], -6 + 0.23, 8 - 2 * 0.16);
    AcDbDictionary* groups = nullptr;
    ASSERT_EQ(doc->database()->getGroupDictionary(groups, AcDb::kForRead), Acad::eOk);
    auto entries = groups->entries();
    groups->close();
    ASSERT_EQ(entries.size(), 1u);
    AcDbGroup* group = nullptr;
    ASSERT_EQ(acdbOpenObject(group, entries[0].second, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(group->description(), "Heli.-Coupling  HC16C4-5");
    EXPECT_EQ(group->numEntities(), s.entities.size());
    EXPECT_TRUE(group->isAnonymous());
    group->close();
}

TEST_F(HeliFlexible, SideViewsDrawOnlyTheHub) {
    auto left = generate(kViewLeft, 0);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left[0].kind, "LWPOLYLINE") << "the relief notch comes first";
    EXPECT_EQ(sequence(left).substr(0, 44), "LWPOLYLINE@0 LINE@0 LINE@0 ARC@0 ARC@0 ARC@0");
    for (const auto& d : left)
        for (const auto& p : d.points)
            EXPECT_LE(std::hypot(p.x, p.y), 8 + 1e-9) << d.kind;
    // The left view takes the left bore: the bore arcs have radius 2.
    EXPECT_DOUBLE_EQ(left[4].radius, 2);
    s.entities.clear();
    auto right = generate(kViewRight, 0);
    EXPECT_DOUBLE_EQ(right[4].radius, 2.5) << "the right view takes the right bore";
}

TEST_F(HeliFlexible, TheClampSlitComesFirstOnlyInStyleC) {
    // The slits and fasteners of every style are in the style table across the coupling types.
    for (int style : {kStyleA, kStyleB, kStyleSA, kStyleSB, kStyleC, kStyleSC, kStyleCS, kStyleS, kStyleSS}) {
        s.hubStyle = style;
        s.entities.clear();
        auto ds = generate(kViewFront, 0);
        // With the clamp slit the first line is the slit's, otherwise the first full slit's.
        const bool startsWithSlit = std::fabs(ds[0].points[0].x - (-3.4)) < 1e-9;
        EXPECT_EQ(startsWithSlit, style == kStyleC) << HubStyleCode(style);
    }
}

TEST_F(HeliFlexible, StyleCSKeepsTheRightSetScrewHoleAboveTheAxis) {
    s.hubStyle = kStyleCS;
    auto ds = generate(kViewFront, 0);
    int checked = 0;
    for (const auto& d : ds) {
        if (d.layer != "HIDDEN" || d.kind != "LINE" || d.points[0].x <= 10)
            continue;
        ++checked;
        for (const auto& p : d.points)
            EXPECT_GE(p.y, -1e-9);
    }
    EXPECT_EQ(checked, 7) << "the set-screw hole's seven hidden lines";
}

TEST_F(HeliFlexible, ReliefHeightFollowsTheLargerBore) {
    s.boreLeft = 10;
    s.boreRight = 14;
    s.outerDiameter = 20;
    auto ds = generate(kViewFront, 0);
    auto bore = std::find_if(ds.begin(), ds.end(), [](const Drawn& d) { return d.kind == "LWPOLYLINE"; });
    ASSERT_NE(bore, ds.end());
    EXPECT_NEAR(bore->points[2].y, 7.5, 1e-9);
    EXPECT_NEAR((bore + 1)->points[2].y, -7.5, 1e-9) << "the reflection below the axis";
}

TEST_F(HeliFlexible, AMissingFastenerRowFailsWithAClearMessage) {
    s.clampBoltSize = 10;  // no M10 row
    global.options = 0;
    prepare(s);
    EXPECT_NE(GenerateSeries(s, kViewFront), Acad::eOk);
    EXPECT_NE(frontEnd.output().find("The fastener tables have no clamp bolt M10 for HC16C4-5."),
              std::string::npos)
        << frontEnd.output();
}

TEST_F(HeliFlexible, MirrorAndFixedAngleTurnTheWholeDrawing) {
    global.drawAngle = 90;
    auto plain = generate(kViewFront, kOptSpecCode);
    s.entities.clear();
    auto turned = generate(kViewFront, kOptSpecCode | kOptMirror | kOptFixedAngle);
    ASSERT_EQ(plain.size(), turned.size());
    // Mirrored in the vertical through P = (0, 0), then turned by 90 degrees: (x, y) -> (-y, -x).
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i].kind != "LINE")
            continue;
        expectPoint(turned[i].points[0], -plain[i].points[0].y, -plain[i].points[0].x, std::to_string(i));
    }
    AcDbText* text = nullptr;
    ASSERT_EQ(
        acdbOpenObject(
            text,
            s.entities[static_cast<std::size_t>(
                std::find_if(turned.begin(), turned.end(), [](const Drawn& d) { return d.kind == "TEXT"; }) -
                turned.begin())],
            AcDb::kForRead),
        Acad::eOk);
    EXPECT_FALSE(text->isMirroredInX()) << "created mirrored, it reads normally after the mirror";
    text->close();
}

class Fasteners : public HeliFlexible {};

TEST_F(Fasteners, BoltHeadViewWithAndWithoutTheBolt) {
    global.options = kOptCenterLines;
    prepare(s);
    AcDbObjectIdArray ids;
    ASSERT_EQ(DrawBoltHeadView(s, CurrentDrawRequest(global), {0, 0}, ids), Acad::eOk);
    EXPECT_EQ(sequence(drawn(ids)), "CIRCLE@0 ARC@THIN CIRCLE@0 LINE@CENTER LINE@CENTER");
    ids.clear();
    global.options = kOptCenterLines | kOptBolts;
    ASSERT_EQ(DrawBoltHeadView(s, CurrentDrawRequest(global), {0, 0}, ids), Acad::eOk);
    auto ds = drawn(ids);
    EXPECT_EQ(sequence(ds),
              "CIRCLE@0 CIRCLE@PHANTOM CIRCLE@PHANTOM LWPOLYLINE@PHANTOM LINE@CENTER LINE@CENTER");
    ASSERT_EQ(ds[3].points.size(), 7u);
    expectPoint(ds[3].points[6], ds[3].points[0].x, ds[3].points[0].y,
                "the seventh vertex repeats the first");
}

TEST_F(Fasteners, ClampBoltHoleHiddenAndRepeatable) {
    global.options = kOptCenterLines;
    prepare(s);
    AcDbObjectIdArray a, b;
    ASSERT_EQ(DrawClampBoltHole(s, CurrentDrawRequest(global), 16, a, HubSide::kLeft, HoleLines::kHidden),
              Acad::eOk);
    ASSERT_EQ(DrawClampBoltHole(s, CurrentDrawRequest(global), 16, b, HubSide::kLeft, HoleLines::kHidden),
              Acad::eOk);
    auto da = drawn(a), db = drawn(b);
    EXPECT_EQ(
        sequence(da),
        "ELLIPSE@HIDDEN ELLIPSE@HIDDEN ELLIPSE@HIDDEN LWPOLYLINE@HIDDEN ELLIPSE@HIDDEN LWPOLYLINE@HIDDEN "
        "LINE@CENTER");
    ASSERT_EQ(da.size(), db.size());
    for (std::size_t i = 0; i < da.size(); ++i)
        for (std::size_t k = 0; k < da[i].points.size(); ++k)
            expectPoint(db[i].points[k], da[i].points[k].x, da[i].points[k].y, "drawn again, the same hole");
    // Every ellipse keeps a ratio of at most 1; E1 runs from (Q.x + rc, M.y) over the top.
    for (const auto& d : da) {
        if (d.kind == "ELLIPSE") {
            EXPECT_LE(d.radius, 1.0);
        }
    }
    expectPoint(da[0].points[1], -6 + 3 + 2.5, da[0].points[0].y, "E1 starts at (Q.x + rc, M.y)");
}

TEST_F(Fasteners, TappedHoleReflectedBelowTheAxisUnlessKept) {
    global.options = 0;
    prepare(s);
    AcDbObjectIdArray ids;
    ASSERT_EQ(DrawTappedHole(s, CurrentDrawRequest(global), {5, 0}, ids, HubSide::kLeft,
                             TappedHoleHalf::kBelowAxis),
              Acad::eOk);
    auto ds = drawn(ids);
    EXPECT_EQ(sequence(ds), "ARC@THIN CIRCLE@0 " + repeat("LINE@HIDDEN", 7));
    for (std::size_t i = 2; i < ds.size(); ++i)
        for (const auto& p : ds[i].points)
            EXPECT_LE(p.y, 1e-9);
    expectPoint(ds[0].points[0], 5, 0, "the thread symbol stays at P");
}

TEST_F(Fasteners, ScrewHubSideEntityCounts) {
    for (int options : {0, static_cast<int>(kOptCenterLines)}) {
        global.options = options;
        prepare(s);
        AcDbObjectIdArray ids;
        ASSERT_EQ(DrawScrewHubSide(s, CurrentDrawRequest(global), {0, 0}, 120, HubSide::kLeft, ids),
                  Acad::eOk);
        EXPECT_EQ(ids.size(), options ? 20u : 16u);
        auto ds = drawn(ids);
        // The first screw line and its mirror image lie 60 degrees either side of the vertical.
        const AcGePoint2d& a2 = ds[2].points[0];
        const AcGePoint2d& mirrored = ds[3].points[0];
        EXPECT_NEAR(a2.x, -mirrored.x, 1e-9);
        EXPECT_NEAR(a2.y, mirrored.y, 1e-9);
        EXPECT_LT(a2.x, 0) << "turned counter-clockwise by 60 degrees";
    }
}

TEST(EllipseOffset, StaysWithinTheToleranceOfTheExactOffsetCurve) {
    AcDbEllipse e;
    ASSERT_EQ(e.set({1, 2, 0}, {0, 0, 1}, {2, 0, 0}, 0.4, 0, M_PI), Acad::eOk);
    const double d = -0.27;
    auto points = OffsetEllipsePoints(e, d, 0.0005);
    ASSERT_GT(points.size(), 10u);
    auto exact = [&](double t) {
        AcGeVector2d a(2, 0), b(0, 0.8);
        AcGeVector2d der = a * -std::sin(t) + b * std::cos(t);
        AcGeVector2d n = AcGeVector2d(der.y, -der.x).normal();
        return AcGePoint2d(1, 2) + a * std::cos(t) + b * std::sin(t) + n * d;
    };
    // The exact curve as a fine polyline (its own chords stray less than 1e-7 from it).
    std::vector<AcGePoint2d> dense;
    for (int i = 0; i <= 20000; ++i)
        dense.push_back(exact(M_PI * i / 20000));
    auto distanceToCurve = [&](const AcGePoint2d& p) {
        double best = 1e9;
        for (std::size_t k = 0; k + 1 < dense.size(); ++k) {
            const AcGeVector2d seg = dense[k + 1] - dense[k];
            const double t = std::clamp((p - dense[k]).dotProduct(seg) / seg.dotProduct(seg), 0.0, 1.0);
            best = std::min(best, p.distanceTo(dense[k] + seg * t));
        }
        return best;
    };
    // Every vertex lies on the offset curve, and every chord stays within the stated tolerance.
    for (std::size_t i = 0; i < points.size(); ++i)
        EXPECT_LT(distanceToCurve(points[i]), 1e-6) << "vertex " << i;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        for (double f : {0.25, 0.5, 0.75}) {
            const AcGePoint2d p = points[i] + (points[i + 1] - points[i]) * f;
            EXPECT_LE(distanceToCurve(p), 0.0005 + 1e-7) << "chord " << i << " at " << f;
        }
    }
}

}  // namespace
