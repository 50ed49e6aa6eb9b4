// Geometry: transforms and the intersections the generators build their points from.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ge/geometry.h"

namespace {

// Shared tolerance for exact-geometry results.
constexpr double kTol = 1e-9;

void expectPoint(const AcGePoint2d& p, double x, double y) {
    EXPECT_NEAR(p.x, x, kTol);
    EXPECT_NEAR(p.y, y, kTol);
}

TEST(Matrix, RotationTranslationAndReflectionCompose) {
    AcGePoint3d p(2, 1, 0);
    // The rotation is about an axis along z through (1,1), and the axis length 0.1 does not
    // matter. (2,1) is (1,0) from the centre; a quarter turn makes that (0,1), giving (1,2).
    p.transformBy(AcGeMatrix3d::rotation(M_PI / 2, AcGeVector3d(0, 0, 0.1), {1, 1, 0}));
    EXPECT_NEAR(p.x, 1, kTol);
    EXPECT_NEAR(p.y, 2, kTol);

    // Reflection in the line y = x: its determinant is negative, (3,0) goes to (0,3), and applying
    // it twice gives the identity.
    AcGeMatrix3d mirror = AcGeMatrix3d::mirroring(AcGeLine3d({0, 0, 0}, {1, 1, 0}));
    EXPECT_LT(mirror.det(), 0);
    AcGePoint3d q(3, 0, 0);
    q.transformBy(mirror);
    EXPECT_NEAR(q.x, 0, kTol);
    EXPECT_NEAR(q.y, 3, kTol);
    EXPECT_TRUE((mirror * mirror).isIdentity());

    // step x total applies total first: move by (5, 0), then turn about the origin.
    AcGeMatrix3d total = AcGeMatrix3d::translation({5, 0, 0});
    AcGeMatrix3d step = AcGeMatrix3d::rotation(M_PI, AcGeVector3d::kZAxis);
    AcGePoint3d r(1, 0, 0);
    // The product applies total first: (1,0) moves to (6,0), then a half turn about the origin
    // gives (-6,0). The product's translation is (5,0) turned by the half turn: (-5,0).
    r.transformBy(step * total);
    EXPECT_NEAR(r.x, -6, kTol);
    EXPECT_NEAR((step * total).translation().x, -5, kTol);
    EXPECT_NEAR(AcGeMatrix3d::scaling(2).scale(), 2, kTol);
}

TEST(Lines, IntersectionAndParallels) {
    AcGePoint2d p;
    ASSERT_TRUE(AcGeLine2d(AcGePoint2d(0, 0), AcGePoint2d(1, 1))
                    .intersectWith(AcGeLine2d(AcGePoint2d(0, 2), AcGePoint2d(2, 0)), p));
    // y = x and x + y = 2 meet at (1,1).
    expectPoint(p, 1, 1);
    // Two horizontal lines are parallel, so there is no intersection.
    EXPECT_FALSE(AcGeLine2d(AcGePoint2d(0, 0), AcGePoint2d(1, 0))
                     .intersectWith(AcGeLine2d(AcGePoint2d(0, 1), AcGePoint2d(5, 1)), p));
    // Segments must both contain the point.
    EXPECT_TRUE(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(2, 2))
                    .intersectWith(AcGeLineSeg2d(AcGePoint2d(0, 2), AcGePoint2d(2, 0)), p));
    // As lines they meet at (1,1), but the first segment stops at (0.5,0.5), so the segments do
    // not.
    EXPECT_FALSE(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(0.5, 0.5))
                     .intersectWith(AcGeLineSeg2d(AcGePoint2d(0, 2), AcGePoint2d(2, 0)), p));
}

TEST(CircArc, LineIntersectionsInLineOrderAndWithinTheArc) {
    struct Case {
        const char* what;
        AcGeCircArc2d arc;
        AcGeLine2d line;
        int count;
        double x1, y1, x2, y2;
    } cases[] = {
        {"secant through a full circle", AcGeCircArc2d({0, 0}, 5),
         AcGeLine2d(AcGePoint2d(-10, 3), AcGePoint2d(10, 3)), 2, -4, 3, 4, 3},
        {"same line, other direction", AcGeCircArc2d({0, 0}, 5),
         AcGeLine2d(AcGePoint2d(10, 3), AcGePoint2d(-10, 3)), 2, 4, 3, -4, 3},
        {"tangent", AcGeCircArc2d({0, 0}, 5), AcGeLine2d(AcGePoint2d(-10, 5), AcGePoint2d(10, 5)), 1, 0, 5, 0,
         0},
        {"miss", AcGeCircArc2d({0, 0}, 5), AcGeLine2d(AcGePoint2d(-10, 6), AcGePoint2d(10, 6)), 0, 0, 0, 0,
         0},
        {"upper half only", AcGeCircArc2d({0, 0}, 5, 0, M_PI),
         AcGeLine2d(AcGePoint2d(3, -10), AcGePoint2d(3, 10)), 1, 3, 4, 0, 0},
        {"arc across 0 degrees", AcGeCircArc2d({0, 0}, 5, -M_PI / 4, M_PI / 4),
         AcGeLine2d(AcGePoint2d(4, -10), AcGePoint2d(4, 10)), 2, 4, -3, 4, 3},
    };
    // p1 is the first point met along the line's direction. On y = 3 the circle of radius 5 has x
    // = -4 and x = 4, and reversing the line swaps them. Only points within the arc's angles
    // count: on x = 3 the upper half keeps (3,4) and drops (3,-4).
    for (const auto& c : cases) {
        int n = -1;
        AcGePoint2d p1, p2;
        c.arc.intersectWith(c.line, n, p1, p2);
        ASSERT_EQ(n, c.count) << c.what;
        if (n >= 1) {
            EXPECT_NEAR(p1.x, c.x1, 1e-7) << c.what;
            EXPECT_NEAR(p1.y, c.y1, 1e-7) << c.what;
        }
        if (n == 2) {
            EXPECT_NEAR(p2.x, c.x2, 1e-7) << c.what;
            EXPECT_NEAR(p2.y, c.y2, 1e-7) << c.what;
        }
    }
    int n = 0;
    AcGePoint2d p1, p2;
    // The segment runs from the centre to (10,0), so of the line's two points only (5,0) lies on
    // it.
    AcGeCircArc2d({0, 0}, 5).intersectWith(AcGeLineSeg2d(AcGePoint2d(0, 0), AcGePoint2d(10, 0)), n, p1, p2);
    ASSERT_EQ(n, 1);
    expectPoint(p1, 5, 0);
    // The end angle pi/2 puts the end point at centre (1,1) plus radius 2 straight up: (1,3).
    expectPoint(AcGeCircArc2d({1, 1}, 2, 0, M_PI / 2).endPoint(), 1, 3);
}

// The sweep runs counter-clockwise from start to end: pi to 0 goes through 3pi/2 and gives pi, and
// equal angles give a whole turn.
TEST(Angles, CounterClockwiseSweepFullTurnAndSegments) {
    struct Sweep {
        double start, end, sweep;
    } sweeps[] = {
        {0, M_PI, M_PI},
        {M_PI, 0, M_PI},                  // past the start: round through zero
        {-M_PI / 2, M_PI / 2, M_PI},      // negative starts as they are stored
        {1, 1, kTwoPi},                   // equal angles: a whole turn
        {0, 3 * M_PI, 3 * M_PI},          // more than a turn is kept
        {M_PI / 2, -3 * M_PI, M_PI / 2},  // goes round once more, no further
    };
    for (const auto& c : sweeps)
        EXPECT_NEAR(acgeCcwSweep(c.start, c.end), c.sweep, kTol) << c.start << " to " << c.end;

    // A sweep at or above 2pi counts as a full turn, as does one short of 2pi by less than
    // kFullTurnTolerance.
    EXPECT_TRUE(acgeIsFullTurn(kTwoPi));
    EXPECT_TRUE(acgeIsFullTurn(kTwoPi - kFullTurnTolerance / 10)) << "rounding of computed angles";
    EXPECT_TRUE(acgeIsFullTurn(3 * M_PI));
    EXPECT_FALSE(acgeIsFullTurn(kTwoPi - kFullTurnTolerance * 10));
    EXPECT_FALSE(acgeIsFullTurn(M_PI));
    EXPECT_TRUE(AcGeCircArc2d({0, 0}, 1).isClosed());
    EXPECT_FALSE(AcGeCircArc2d({0, 0}, 1, 0, kTwoPi - 1e-6).isClosed());

    // The segment count is proportional to the sweep and rounded up, so a sweep a little over pi
    // needs one more than half a turn's count. Very small sweeps still get eight segments.
    EXPECT_EQ(acgeSegmentsForSweep(kTwoPi), kSegmentsPerTurn);
    EXPECT_EQ(acgeSegmentsForSweep(M_PI), kSegmentsPerTurn / 2);
    EXPECT_EQ(acgeSegmentsForSweep(M_PI * 1.001), kSegmentsPerTurn / 2 + 1) << "rounded up";
    EXPECT_EQ(acgeSegmentsForSweep(1e-6), 8) << "never fewer than eight";
}

}  // namespace
