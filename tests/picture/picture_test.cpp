// The picture layer: pens from layers and linetypes, dashes in drawing units, arcs as chords,
// hatch lines inside their boundary, solid hatches filled, hidden entities left out, previews
// through a transform.
#include <gtest/gtest.h>

#include "picture/sink.h"
#include "picture/strokes.h"

#include <cmath>
#include <functional>
#include <string>

#include "drawkit/primitives.h"
#include "platform/db/database.h"
#include "platform/db/opened.h"
#include "platform/gi/color_palette.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/solid_hatch.h"

namespace {

using mvk::picture::Pen;
using mvk::picture::Picture;
using mvk::picture::Primitive;
using Lines = std::vector<std::vector<AcGePoint2d>>;

// Adds up the distances between neighbouring points, so a single point or an empty line measures
// 0, and a dot piece made of two equal points measures 0 too.
double length(const std::vector<AcGePoint2d>& line) {
    double sum = 0;
    for (std::size_t i = 1; i < line.size(); ++i)
        sum += line[i - 1].distanceTo(line[i]);
    return sum;
}

// Gives a two-point primitive along y = 0 from x0 to x1, a path whose length is |x1 - x0|.
Primitive straight(double x0, double x1) {
    Primitive p;
    p.points = {{x0, 0}, {x1, 0}};
    return p;
}

TEST(PictureStrokes, DashesRunAlongThePathInDrawingUnits) {
    struct Case {
        const char* what;
        std::vector<AcGePoint2d> path;
        std::vector<double> dashes;
        std::vector<double> expected;  // lengths of the pieces
    };
    // A positive entry is a dash, a negative one a gap and a zero a dot. For example, {3, -1} over
    // 10 gives a dash from 0 to 3, a gap to 4, a dash to 7, a gap to 8 and a last dash cut off at
    // 10, so the pieces are 3, 3 and 2. Over 4 the trailing gap draws nothing, so there is one
    // piece.
    const Case cases[] = {
        {"continuous", {{0, 0}, {10, 0}}, {}, {10}},
        {"dash gap", {{0, 0}, {10, 0}}, {3, -1}, {3, 3, 2}},
        {"across a vertex", {{0, 0}, {2, 0}, {2, 4}}, {3, -1}, {3, 2}},
        {"dot", {{0, 0}, {5, 0}}, {2, -1, 0, -1}, {2, 0, 1}},
        {"starts with a gap", {{0, 0}, {5, 0}}, {-1, 2}, {2, 1}},
        {"ends on a dash's end", {{0, 0}, {4, 0}}, {3, -1}, {3}},
    };
    for (const Case& c : cases) {
        Primitive p;
        p.points = c.path;
        Pen pen;
        pen.dashes = c.dashes;
        Lines out;
        // Each non-empty piece goes into out as its own polyline. A dash that crosses a vertex
        // stays a single piece: in "across a vertex" the first dash runs 2 along x and then 1
        // along y.
        mvk::picture::strokes(p, pen, 0.01, out);
        ASSERT_EQ(out.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(length(out[i]), c.expected[i], 1e-9) << c.what << " piece " << i;
    }
}

TEST(PictureStrokes, APatternTooFineForItsLengthIsDrawnSolid) {
    Pen pen;
    // One period is 2e-9, so 1000 units would hold about 5e11 pieces. The test expects a single
    // solid piece the full length of the path instead.
    pen.dashes = {1e-9, -1e-9};
    Lines out;
    mvk::picture::strokes(straight(0, 1000), pen, 0.01, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(length(out[0]), 1000, 1e-9);
}

TEST(PictureStrokes, ArcsBecomeChordsWithinTheTolerance) {
    for (double tol : {0.1, 0.01, 0.001}) {
        // Centre (1, 2), radius 50, start angle 0.3, sweep 2.0, so the arc ends at angle 2.3.
        // These are the angles the first and last points are checked against.
        auto pts = mvk::picture::tessellateArc({1, 2}, 50, 0.3, 2.0, tol);
        ASSERT_GE(pts.size(), 2u);
        EXPECT_NEAR(pts.front().x, 1 + 50 * std::cos(0.3), 1e-9);
        EXPECT_NEAR(pts.back().y, 2 + 50 * std::sin(2.3), 1e-9);
        for (std::size_t i = 1; i < pts.size(); ++i) {
            AcGePoint2d mid((pts[i - 1].x + pts[i].x) / 2, (pts[i - 1].y + pts[i].y) / 2);
            // A chord's midpoint is the point of the chord farthest from the arc. Its shortfall
            // from the radius is the sagitta, r(1 - cos(θ/2)) for a chord spanning θ, and it must
            // stay within the tolerance. The 1.0001 factor allows for rounding.
            EXPECT_LE(50 - mid.distanceTo({1, 2}), tol * 1.0001) << "tolerance " << tol;
        }
    }
}

// Holds a database with a HIDDEN linetype and a green HID layer that uses it. Model space stays
// open for write in ms until picture() closes it.
class PictureOfDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        AcDbLinetypeTable* lt = nullptr;
        ASSERT_EQ(db.getLinetypeTable(lt, AcDb::kForWrite), Acad::eOk);
        auto* hidden = new AcDbLinetypeTableRecord();
        hidden->setName("HIDDEN");
        // Dashes of 6 drawn and 3 left open. The tests below scale this pattern by an entity's
        // linetype scale.
        hidden->setDashes({6, -3});
        ASSERT_EQ(lt->add(hiddenId, hidden), Acad::eOk);
        hidden->close();
        lt->close();
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord();
        rec->setName("HID");
        AcCmColor green;
        green.setColorIndex(3);
        rec->setColor(green);
        rec->setLinetypeObjectId(hiddenId);
        ASSERT_EQ(layers->add(rec), Acad::eOk);
        rec->close();
        layers->close();
        AcDbBlockTable* bt = nullptr;
        db.getBlockTable(bt, AcDb::kForRead);
        // ms remains open for write after SetUp, so append() can add entities without reopening
        // model space.
        bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
        bt->close();
    }
    void TearDown() override {
        // picture() and some tests close ms and set it to null, which keeps the fixture from
        // closing it a second time here.
        if (ms)
            ms->close();
    }
    void append(AcDbEntity* e) {
        ASSERT_EQ(ms->appendAcDbEntity(e), Acad::eOk);
        // An entity has to be closed before the database is read, or it is still open while the
        // picture is built.
        e->close();
    }
    Picture picture(unsigned background = mvk::gi::kBlackBackground) {
        // Model space must be closed first. While it is open for write, drawingPicture returns an
        // incomplete, empty picture, as ModelSpaceOpenForWriteGivesAnIncompletePicture shows.
        ms->close();
        ms = nullptr;
        return mvk::picture::drawingPicture(db, background);
    }

    mvk::test::ScriptedFrontEnd frontEnd;
    AcDbDatabase db;
    AcDbObjectId hiddenId;
    AcDbBlockTableRecord* ms = nullptr;
};

TEST_F(PictureOfDrawing, PensFollowLayerColourAndLinetypeScaledByTheEntity) {
    auto* byLayer = new AcDbLine({0, 0, 0}, {100, 0, 0});
    byLayer->setLayer("HID");
    // HIDDEN's 6, -3 scaled by 0.5 gives the expected 3, -1.5. The colour comes from layer HID,
    // index 3.
    byLayer->setLinetypeScale(0.5);
    append(byLayer);
    auto* red = new AcDbLine({0, 10, 0}, {100, 10, 0});
    red->setLayer("HID");
    red->setColorIndex(1);
    // Only HIDDEN was added to the drawing, so "Continuous" is not found there. The test expects
    // an empty dash list, meaning a continuous pen.
    red->setLinetype("Continuous");
    append(red);
    Picture pic = picture();
    ASSERT_EQ(pic.items.size(), 2u);
    const Pen& first = pic.pens[static_cast<std::size_t>(pic.items[0].pen)];
    EXPECT_EQ(first.rgb, mvk::gi::colorIndexToRgb(3, mvk::gi::kBlackBackground));
    EXPECT_EQ(first.dashes, (std::vector<double>{3, -1.5}));
    const Pen& second = pic.pens[static_cast<std::size_t>(pic.items[1].pen)];
    EXPECT_EQ(second.rgb, mvk::gi::colorIndexToRgb(1, mvk::gi::kBlackBackground));
    EXPECT_TRUE(second.dashes.empty()) << "a linetype the drawing lacks draws continuous";
    EXPECT_TRUE(pic.hasExtents);
    EXPECT_DOUBLE_EQ(pic.max.x, 100);
}

TEST_F(PictureOfDrawing, HiddenEntitiesAreLeftOutOfPictureAndExtents) {
    append(new AcDbCircle({0, 0, 0}, {0, 0, 1}, 5));
    auto* hidden = new AcDbCircle({500, 500, 0}, {0, 0, 1}, 5);
    hidden->setVisibility(AcDb::kInvisible);
    append(hidden);
    Picture pic = picture();
    ASSERT_EQ(pic.items.size(), 1u);
    EXPECT_EQ(pic.items[0].kind, Primitive::Kind::Circle);
    // The hidden circle at (500, 500) would have pushed max.x to 505. A value of 5 shows it was
    // kept out of the extents as well as the items.
    EXPECT_DOUBLE_EQ(pic.max.x, 5);
}

TEST_F(PictureOfDrawing, EntitiesOnALayerTurnedOffAreLeftOutOfPictureAndExtents) {
    {
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        auto* off = new AcDbLayerTableRecord();
        off->setName("PARKED");
        // A layer that is off but present. Its circle is left out just like an invisible entity.
        off->setIsOff(true);
        ASSERT_EQ(layers->add(off), Acad::eOk);
        off->close();
        layers->close();
    }
    append(new AcDbCircle({0, 0, 0}, {0, 0, 1}, 5));
    auto* parked = new AcDbCircle({500, 500, 0}, {0, 0, 1}, 5);
    parked->setLayer("PARKED");
    append(parked);
    Picture pic = picture();
    ASSERT_EQ(pic.items.size(), 1u);
    EXPECT_DOUBLE_EQ(pic.max.x, 5);
}

TEST_F(PictureOfDrawing, ModelSpaceOpenForWriteGivesAnIncompletePicture) {
    append(new AcDbCircle({0, 0, 0}, {0, 0, 1}, 5));
    // This calls drawingPicture directly, while model space is still open for write from SetUp.
    Picture whileWritten = mvk::picture::drawingPicture(db, mvk::gi::kBlackBackground);
    EXPECT_FALSE(whileWritten.complete);
    EXPECT_TRUE(whileWritten.items.empty());
    Picture after = picture();
    EXPECT_TRUE(after.complete);
    EXPECT_EQ(after.items.size(), 1u);
}

TEST_F(PictureOfDrawing, HatchLinesLieInsideTheBoundary) {
    AcDbObjectIdArray ids;
    AcDbObjectId rect, hatch;
    // A 20 by 10 rectangle with corner radius 1 on layer "0", and a hatch bounded by it.
    DrawRoundedRect(ms, {0, 0}, {20, 10}, 1, "0", rect);
    DrawHatch(ms, rect, "0", hatch);
    Picture pic = picture();
    const Primitive* hatchItem = nullptr;
    for (const auto& item : pic.items)
        if (item.kind == Primitive::Kind::Hatch)
            hatchItem = &item;
    ASSERT_NE(hatchItem, nullptr);
    // Hatch pattern lines are expected to be drawn with a thin pen.
    EXPECT_TRUE(pic.pens[static_cast<std::size_t>(hatchItem->pen)].thin);
    std::vector<AcGePoint2d> ends;
    mvk::picture::hatchLines(*hatchItem, ends);
    EXPECT_GT(ends.size(), 10u);
    // Every end point must fall inside the rectangle's 0..20 by 0..10 box, with 1e-9 allowed for
    // rounding.
    for (const auto& p : ends) {
        EXPECT_GE(p.x, -1e-9);
        EXPECT_LE(p.x, 20 + 1e-9);
        EXPECT_GE(p.y, -1e-9);
        EXPECT_LE(p.y, 10 + 1e-9);
    }
}

// A solid hatch is its area filled in the hatch's colour, a hole left open: one fill of its loops,
// no pattern lines; as strokes it is its outlines.
TEST_F(PictureOfDrawing, ASolidHatchIsOneFillOfItsLoops) {
    append(mvk::test::solidSquareWithHole(0, 0, 20, 1));
    Picture pic = picture();
    ASSERT_EQ(pic.items.size(), 1u);
    const Primitive& fill = pic.items[0];
    ASSERT_EQ(fill.kind, Primitive::Kind::Fill);
    EXPECT_EQ(pic.pens[static_cast<std::size_t>(fill.pen)].rgb,
              mvk::gi::colorIndexToRgb(1, mvk::gi::kBlackBackground));
    ASSERT_EQ(fill.loops.size(), 2u) << "the square and its hole";
    EXPECT_EQ(fill.loops[0].size(), 4u);
    // The hole's loop starts at x = 5. Its outline of 40 makes it 10 on a side, inside the 20
    // square.
    EXPECT_EQ(fill.loops[1].front().x, 5);
    Lines outlines;
    // Stroked, each loop becomes one closed outline. Four corners give 80 only if the last side
    // back to the first corner is drawn.
    mvk::picture::strokes(fill, pic.pens[static_cast<std::size_t>(fill.pen)], 0.01, outlines);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_DOUBLE_EQ(length(outlines[0]), 80);
    EXPECT_DOUBLE_EQ(length(outlines[1]), 40);
}

TEST(PicturePreview, TraitsAndAMirroringTransformReachThePrimitives) {
    mvk::test::ScriptedFrontEnd frontEnd;
    mvk::picture::Styles styles;
    // Layer OUT carries colour index 5 and an empty second member. pens[0] checks the colour.
    styles.layers["OUT"] = {5, {}};
    Picture pic;
    pic.background = mvk::gi::kBlackBackground;
    mvk::picture::PictureSink sink(pic, styles);
    sink.setLayer("OUT");
    // A mirror in the y axis, then moved by (100, 0).
    AcGeMatrix3d m = AcGeMatrix3d::translation(AcGeVector3d(100, 0, 0)) *
                     AcGeMatrix3d::mirroring(AcGeLine3d(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 1, 0)));
    // Everything drawn between the push and the pop is mapped through m, so the arc's centre (10,
    // 0) is mirrored to (-10, 0) and then moved to (90, 0).
    sink.pushModelTransform(m);
    // A quarter arc from 0 to 90 degrees about (10, 0).
    sink.circularArc({10, 0, 0}, 2, {0, 0, 1}, {1, 0, 0}, M_PI / 2);
    sink.popModelTransform();
    ASSERT_EQ(pic.items.size(), 1u);
    const Primitive& arc = pic.items[0];
    EXPECT_EQ(pic.pens[0].rgb, mvk::gi::colorIndexToRgb(5, mvk::gi::kBlackBackground));
    EXPECT_NEAR(arc.center.x, 90, 1e-9);
    // Mirrored, the arc runs from 90 to 180 degrees, still counter-clockwise.
    EXPECT_NEAR(std::cos(arc.start), 0, 1e-9);
    EXPECT_NEAR(std::sin(arc.start), 1, 1e-9);
    EXPECT_NEAR(arc.sweep, M_PI / 2, 1e-9);
}

// The primitives of a picture with their pens spelled out (a kept picture's pens may sit at
// other indices than a fresh one's).
std::string spelled(const Picture& pic) {
    std::string out;
    const auto number = [&](double v) { out += std::to_string(v) + " "; };
    for (const Primitive& p : pic.items) {
        // The pen is written out by value instead of by index, so two pictures whose pen tables
        // are ordered differently still compare equal.
        const Pen& pen = pic.pens[static_cast<std::size_t>(p.pen)];
        out += std::to_string(static_cast<int>(p.kind)) + " rgb " + std::to_string(pen.rgb) + " thin " +
               std::to_string(pen.thin) + " dashes ";
        for (double d : pen.dashes)
            number(d);
        for (const AcGePoint2d& q : p.points)
            number(q.x), number(q.y);
        // std::to_string keeps six decimals, so differences smaller than 1e-6 do not show in the
        // comparison.
        number(p.center.x), number(p.center.y), number(p.radius), number(p.start), number(p.sweep);
        out += p.text.text + " ";
        for (const auto& loop : p.loops)
            for (const AcGePoint2d& q : loop)
                number(q.x), number(q.y);
        out += "\n";
    }
    // Extents are added only when the picture has them, so an empty picture compares without them.
    if (pic.hasExtents)
        number(pic.min.x), number(pic.min.y), number(pic.max.x), number(pic.max.y);
    return out;
}

// A kept picture read after each change shows what a picture made anew shows: the changed
// entity drawn anew, the erased one gone, what undo and redo put back, a layer's new colour.
TEST_F(PictureOfDrawing, AKeptPictureFollowsEveryChangeAsAFreshOneShowsIt) {
    append(new AcDbLine({0, 0, 0}, {100, 0, 0}));
    auto* onLayer = new AcDbCircle({50, 50, 0}, {0, 0, 1}, 10);
    onLayer->setLayer("HID");
    append(onLayer);
    append(new AcDbArc({0, 0, 0}, 30, 0, 1.5));
    append(new AcDbText({5, 5, 0}, "label", AcDbObjectId::kNull, 2.5, 0));
    // ids[0] to ids[2] are the entities the steps below change. ms is closed afterwards, because
    // each step opens entities or model space itself.
    const std::vector<AcDbObjectId> ids = ms->entityIds();
    ms->close();
    ms = nullptr;
    const auto change = [&](AcDbObjectId id, const std::function<void(AcDbEntity&)>& how) {
        // Each edit gets its own undo step, so one db.undo() takes back one whole step.
        db.beginUndoStep("CHANGE");
        AcDbEntity* e = nullptr;
        ASSERT_EQ(acdbOpenAcDbEntity(e, id, AcDb::kForWrite), Acad::eOk);
        how(*e);
        e->close();
        db.endUndoStep();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"nothing", [] {}},
        {"a line moved",
         [&] { change(ids[0], [](AcDbEntity& e) {
                   e.transformBy(AcGeMatrix3d::translation({0, 7, 0}));
               }); }},
        {"a circle recoloured", [&] { change(ids[1], [](AcDbEntity& e) { e.setColorIndex(5); }); }},
        {"an arc erased", [&] { change(ids[2], [](AcDbEntity& e) { e.erase(); }); }},
        {"undone", [&] { ASSERT_TRUE(db.undo()); }},
        {"redone", [&] { ASSERT_TRUE(db.redo()); }},
        {"undone twice",
         [&] {
             ASSERT_TRUE(db.undo());
             ASSERT_TRUE(db.undo());
         }},
        {"a line added",
         [&] {
             // Added outside any undo step, through an Opened handle that holds model space only
             // for this block.
             mvk::db::Opened<AcDbBlockTableRecord> space(db.modelSpaceId(), AcDb::kForWrite);
             auto* line = new AcDbLine({-40, -40, 0}, {0, 0, 0});
             ASSERT_EQ(space->appendAcDbEntity(line), Acad::eOk);
             line->close();
         }},
        {"the layer recoloured",
         [&] {
             AcDbLayerTable* layers = nullptr;
             ASSERT_EQ(db.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
             AcDbLayerTableRecord* rec = nullptr;
             ASSERT_EQ(layers->getAt("HID", rec, AcDb::kForWrite), Acad::eOk);
             layers->close();
             AcCmColor blue;
             blue.setColorIndex(5);
             rec->setColor(blue);
             rec->close();
         }},
    };
    // A single LivePicture is read after every step and compared with a picture built from
    // scratch. After "nothing" it shows its first full reading.
    mvk::picture::LivePicture live;
    for (const Step& step : steps) {
        step.act();
        ASSERT_TRUE(live.read(&db, mvk::gi::kBlackBackground, true)) << step.what;
        EXPECT_EQ(spelled(live.picture()),
                  spelled(mvk::picture::drawingPicture(db, mvk::gi::kBlackBackground)))
            << step.what;
    }
    // Five entities remain: the line, the circle, the arc put back by the double undo, the text
    // and the added line.
    EXPECT_EQ(live.picture().entities.size(), 5u);
}

}  // namespace
