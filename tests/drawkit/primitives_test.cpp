// The drawing operations: what each creates, in which order, with which properties, and how
// failures are reported.
#include <gtest/gtest.h>

#include <cmath>

#include "drawkit/primitives.h"
#include "platform/db/opened.h"
#include "tests/support/scripted_front_end.h"

namespace {

// Tolerance for coordinates and bulges that come from trigonometry.
constexpr double kTol = 1e-9;

// Uses a bare database with model space opened for write in SetUp and held through the whole test.
// TearDown closes it and then requires no open objects and no protocol violations.
class Primitives : public ::testing::Test {
protected:
    void SetUp() override {
        AcDbBlockTable* bt = nullptr;
        ASSERT_EQ(db.getBlockTable(bt, AcDb::kForRead), Acad::eOk);
        ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
        bt->close();
    }
    void TearDown() override {
        ms->close();
        EXPECT_EQ(db.openObjectCount(), 0);
        EXPECT_EQ(db.protocolViolations(), 0);
    }
    // The entity open for read until the end of the scope.
    template <class T>
    static mvk::db::Opened<T> read(AcDbObjectId id) {
        mvk::db::Opened<T> entity(id, AcDb::kForRead);
        EXPECT_EQ(entity.openStatus(), Acad::eOk);
        return entity;
    }
    mvk::test::ScriptedFrontEnd frontEnd;
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
    // The drawing calls append the id of each entity they create to this list.
    AcDbObjectIdArray ids;
};

TEST_F(Primitives, LineGetsTheCommonPropertiesAndItsIdInTheList) {
    ASSERT_EQ(DrawLine(ms, {1, 2}, {3, 4}, "0", ids), Acad::eOk);
    ASSERT_EQ(ids.size(), 1u);
    auto line = read<AcDbLine>(ids[0]);
    EXPECT_EQ(line->layer(), "0");
    // 256 is the ByLayer colour index. Linetype ByLayer and a linetype scale of 0.1 are the common
    // properties every primitive gets, and 2D points land at z = 0.
    EXPECT_EQ(line->colorIndex(), 256);
    EXPECT_EQ(line->linetype(), "ByLayer");
    EXPECT_DOUBLE_EQ(line->linetypeScale(), 0.1);
    EXPECT_DOUBLE_EQ(line->endPoint().y, 4);
    EXPECT_DOUBLE_EQ(line->endPoint().z, 0);
}

// A layer that does not exist makes each call return eKeyNotFound. Composite operations print the
// inner failure first, then their own line. Afterwards neither ids nor model space holds anything,
// so no failed call leaves a partial entity behind.
TEST_F(Primitives, AFailedAppendPrintsItsMessageAndRecordsNothing) {
    struct Case {
        const char* what;
        std::function<Acad::ErrorStatus()> draw;
        const char* message;
    } cases[] = {
        {"line",
         [&] {
             return DrawLine(ms, {0, 0}, {1, 0}, "NO_LAYER", ids);
         },
         "\nERROR : Can't append line to Model Space."},
        {"polyline",
         [&] {
             return DrawPolyline(ms, {{0, 0}, {1, 0}}, "NO_LAYER", 0, ids);
         },
         "\nERROR : Can't draw polyline to Model Space."},
        {"circle",
         [&] {
             return DrawCircle(ms, AcGeCircArc2d({0, 0}, 1), "NO_LAYER", ids);
         },
         "\nERROR : Can't draw circle to Model Space."},
        {"fillet",
         [&] {
             AcGePoint2dArray pts;
             return DrawFilletArc(ms, {0, 0}, 1, 0, "NO_LAYER", pts, ids);
         },
         "\nERROR : Can't draw arc to Model Space.\nERROR : Can't draw fillet arc to Model Space."},
        {"column centre line",
         [&] {
             return DrawCircleCenterLines(ms, {0, 0}, 1, 1, "NO_LAYER", ids);
         },
         "\nERROR : Can't append line to Model Space.\nERROR : Can't draw Column Center-Line for circle to "
         "Model "
         "Space."},
    };
    for (const auto& c : cases) {
        // Output is cleared so that each case is compared with its own messages only.
        frontEnd.clearOutput();
        EXPECT_EQ(c.draw(), Acad::eKeyNotFound) << c.what;
        EXPECT_EQ(frontEnd.output(), c.message) << c.what;
    }
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(ms->entityIds().empty());
}

TEST_F(Primitives, RoundedRectVerticesAndBulges) {
    AcDbObjectId sharp1, sharp2, round;
    // A radius of 0 or less gives a plain rectangle. Whichever opposite corners are passed, the
    // four vertices start at the lowest corner and run counter-clockwise.
    ASSERT_EQ(DrawRoundedRect(ms, {10, 10}, {0, 0}, 0, "0", sharp1), Acad::eOk);
    ASSERT_EQ(DrawRoundedRect(ms, {0, 10}, {10, 0}, -1, "0", sharp2), Acad::eOk);
    for (AcDbObjectId id : {sharp1, sharp2}) {
        auto p = read<AcDbPolyline>(id);
        ASSERT_EQ(p->numVerts(), 4u);
        const double expected[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        for (unsigned i = 0; i < 4; ++i) {
            AcGePoint2d v;
            p->getPointAt(i, v);
            EXPECT_NEAR(v.x, expected[i][0], kTol);
            EXPECT_NEAR(v.y, expected[i][1], kTol);
        }
        EXPECT_TRUE(p->isClosed());
    }
    ASSERT_EQ(DrawRoundedRect(ms, {0, 0}, {10, 4}, 1, "0", round), Acad::eOk);
    auto p = read<AcDbPolyline>(round);
    // With radius 1 on a 10 by 4 rectangle, each corner is cut back by 1 along both sides, giving
    // 8 vertices.
    ASSERT_EQ(p->numVerts(), 8u);
    const double expected[8][2] = {{1, 0}, {9, 0}, {10, 1}, {10, 3}, {9, 4}, {1, 4}, {0, 3}, {0, 1}};
    for (unsigned i = 0; i < 8; ++i) {
        AcGePoint2d v;
        double bulge = 0;
        p->getPointAt(i, v);
        p->getBulgeAt(i, bulge);
        EXPECT_NEAR(v.x, expected[i][0], kTol) << i;
        EXPECT_NEAR(v.y, expected[i][1], kTol) << i;
        // Odd vertices begin a quarter-circle corner, and bulge is tan of a quarter of the
        // included angle: tan(90°/4) = tan(π/8) ≈ 0.414. Even vertices begin straight edges, with
        // bulge 0.
        EXPECT_NEAR(bulge, i % 2 == 1 ? std::tan(M_PI / 8) : 0.0, kTol) << i;
    }
    EXPECT_TRUE(p->isClosed());
}

// Kinds 0 to 3 pick the corner. pts receives the two arc ends, then the centre. For kind 0 at
// (0,0) with radius 1: centre (1,1), ends (1,0) and (0,1), arc from 180° to 270°.
TEST_F(Primitives, FilletArcsForEveryCornerKind) {
    struct Case {
        int kind;
        double cx, cy, startDeg, endDeg, p0x, p0y, p1x, p1y;
    } cases[] = {
        {0, 1, 1, 180, 270, 1, 0, 0, 1},
        {1, -1, 1, 270, 360, -1, 0, 0, 1},
        {2, -1, -1, 0, 90, -1, 0, 0, -1},
        {3, 1, -1, 90, 180, 1, 0, 0, -1},
    };
    for (const auto& c : cases) {
        AcGePoint2dArray pts;
        ids.clear();
        ASSERT_EQ(DrawFilletArc(ms, {0, 0}, 1, c.kind, "0", pts, ids), Acad::eOk);
        ASSERT_EQ(pts.size(), 3u);
        EXPECT_NEAR(pts[0].x, c.p0x, kTol);
        EXPECT_NEAR(pts[0].y, c.p0y, kTol);
        EXPECT_NEAR(pts[1].x, c.p1x, kTol);
        EXPECT_NEAR(pts[1].y, c.p1y, kTol);
        EXPECT_NEAR(pts[2].x, c.cx, kTol);
        EXPECT_NEAR(pts[2].y, c.cy, kTol);
        auto arc = read<AcDbArc>(ids.at(0));
        EXPECT_NEAR(arc->center().x, c.cx, kTol);
        EXPECT_NEAR(arc->center().y, c.cy, kTol);
        // Both sides are normalised because kind 1 ends at 360°, which the arc may store as 0.
        EXPECT_NEAR(acgeNormalizeAngle(arc->startAngle()), acgeNormalizeAngle(c.startDeg * M_PI / 180), 1e-9);
        EXPECT_NEAR(acgeNormalizeAngle(arc->endAngle()), acgeNormalizeAngle(c.endDeg * M_PI / 180), 1e-9);
    }
    AcGePoint2dArray untouched{{7, 7}};
    ids.clear();
    // Kind 4 is out of range. It returns eInvalidInput, draws nothing and leaves the points array
    // as it was, still one point.
    EXPECT_EQ(DrawFilletArc(ms, {0, 0}, 1, 4, "0", untouched, ids), Acad::eInvalidInput);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(untouched.size(), 1u);
}

TEST_F(Primitives, CentreLinesCopiesRotationAndMirror) {
    // Centre lines at (5,5) with radius 2 and overshoot 1 reach from 2 to 8 on each axis,
    // horizontal first and vertical second.
    ASSERT_EQ(DrawCircleCenterLines(ms, {5, 5}, 2, 1, "0", ids), Acad::eOk);
    ASSERT_EQ(ids.size(), 2u);
    {
        auto horizontal = read<AcDbLine>(ids[0]);
        EXPECT_NEAR(horizontal->startPoint().x, 2, kTol);
        EXPECT_NEAR(horizontal->endPoint().x, 8, kTol);
        auto vertical = read<AcDbLine>(ids[1]);
        EXPECT_NEAR(vertical->startPoint().y, 2, kTol);
        EXPECT_NEAR(vertical->endPoint().y, 8, kTol);
    }
    AcDbObjectIdArray unit;
    ASSERT_EQ(DrawLine(ms, {0, 0}, {1, 0}, "0", unit), Acad::eOk);
    AcDbObjectIdArray copies;
    ASSERT_EQ(CopyEntities(ms, unit, copies), Acad::eOk);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0], unit[0]);
    // A 90° turn about the origin takes the end (1,0) to (0,1). Mirroring the copy in the y axis
    // takes it to (-1,0), and the copy keeps the 0.1 linetype scale.
    ASSERT_EQ(RotateEntities(ms, unit, {0, 0, 0}, 90), Acad::eOk);
    ASSERT_EQ(MirrorEntities(ms, copies, AcGeLine3d({0, 0, 0}, {0, 1, 0})), Acad::eOk);
    {
        auto rotated = read<AcDbLine>(unit[0]);
        EXPECT_NEAR(rotated->endPoint().x, 0, kTol);
        EXPECT_NEAR(rotated->endPoint().y, 1, kTol);
        auto mirrored = read<AcDbLine>(copies[0]);
        EXPECT_NEAR(mirrored->endPoint().x, -1, kTol);
        EXPECT_DOUBLE_EQ(mirrored->linetypeScale(), 0.1);
    }
    // The first entity that cannot be opened stops the operation with its message.
    AcDbEntity* busy = nullptr;
    ASSERT_EQ(acdbOpenAcDbEntity(busy, copies[0], AcDb::kForWrite), Acad::eOk);
    frontEnd.clearOutput();
    // The held copy cannot be opened for rotation, so the call returns eWasOpenedForWrite with the
    // rotation message.
    EXPECT_EQ(RotateEntities(ms, {unit[0], copies[0]}, {0, 0, 0}, 90), Acad::eWasOpenedForWrite);
    EXPECT_EQ(frontEnd.output(), "\nERROR : Can't open entity for rotation");
    AcDbObjectIdArray more;
    EXPECT_EQ(CopyEntities(ms, {copies[0]}, more), Acad::eWasOpenedForWrite);
    // Closed here so that TearDown finds no object left open.
    busy->close();
}

// Hatching the rounded rectangle gives one non-associative ANSI37 loop at scale 0.1, colour
// ByLayer. A null boundary id fails with a message about opening the entity.
TEST_F(Primitives, HatchFillsTheBoundaryWithAnsi37) {
    AcDbObjectId rect, hatchId;
    ASSERT_EQ(DrawRoundedRect(ms, {0, 0}, {10, 4}, 1, "0", rect), Acad::eOk);
    ASSERT_EQ(DrawHatch(ms, rect, "0", hatchId), Acad::eOk);
    auto hatch = read<AcDbHatch>(hatchId);
    EXPECT_EQ(hatch->patternName(), "ANSI37");
    EXPECT_DOUBLE_EQ(hatch->patternScale(), 0.1);
    EXPECT_FALSE(hatch->associative());
    EXPECT_EQ(hatch->numLoops(), 1);
    EXPECT_EQ(hatch->colorIndex(), 256);
    AcDbObjectId none;
    frontEnd.clearOutput();
    EXPECT_NE(DrawHatch(ms, AcDbObjectId::kNull, "0", none), Acad::eOk);
    EXPECT_EQ(frontEnd.output(), "\nERROR : Can't open entity object.");
}

}  // namespace
