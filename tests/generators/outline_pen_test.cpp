// The mirrored copies every generator makes through the outline pen: where each copy is listed,
// what a failed copy leaves listed, and the pen's copies of all it has drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "generators/outline_pen.h"
#include "tests/support/generation_fixture.h"

namespace {

using mvk::test::GenerationFixture;

class MirroredCopies : public GenerationFixture {
protected:
    // Two lines above the axis, drawn through a pen whose frame is the drawing's.
    AcDbObjectIdArray drawTwoLines() {
        AcDbObjectIdArray ids;
        OutlinePen pen(series, 0, 0, ids);
        EXPECT_TRUE(pen.line(0, 1, 2, 1) && pen.line(0, 2, 2, 3));
        return ids;
    }
    const AcGeLine3d axis = MirrorLine({0, 0}, {1, 0});
    LCHCSeries series;
    void SetUp() override {
        GenerationFixture::SetUp();
        global.options = 0;
        series.modelSpace = modelSpace;
    }
};

TEST_F(MirroredCopies, EachCopyIsListedWhereAsked) {
    struct Case {
        CopyListing listing;
        std::string order;  // o: an original, c: its copy
    } cases[] = {
        {CopyListing::kCopyBeforeOriginal, "c0 o0 c1 o1"},
        {CopyListing::kCopyAfterOriginal, "o0 c0 o1 c1"},
        {CopyListing::kCopiesOnly, "c0 c1"},
    };
    for (const auto& c : cases) {
        const AcDbObjectIdArray ids = drawTwoLines();
        AcDbObjectIdArray into;
        ASSERT_EQ(AppendMirroredCopies(modelSpace, ids, axis, "copy failed", c.listing, into), Acad::eOk);
        auto ds = drawn(into);
        std::string order;
        for (std::size_t i = 0; i < into.size(); ++i) {
            const bool original = into[i] == ids[0] || into[i] == ids[1];
            // The copies lie below the axis, the originals above it.
            const int which = std::fabs(std::fabs(ds[i].points[0].y) - 1) < 1e-9 ? 0 : 1;
            EXPECT_EQ(original, ds[i].points[0].y > 0) << c.order;
            order += (order.empty() ? "" : " ") + std::string(original ? "o" : "c") + std::to_string(which);
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(frontEnd.output(), "");
    }
}

TEST_F(MirroredCopies, AFailedCopyKeepsEveryOriginalListedAndSaysSo) {
    // Without a drawing to append to, the first copy fails.
    for (CopyListing listing : {CopyListing::kCopyBeforeOriginal, CopyListing::kCopyAfterOriginal}) {
        frontEnd.clearOutput();
        const AcDbObjectIdArray ids = drawTwoLines();
        AcDbObjectIdArray into;
        EXPECT_EQ(AppendMirroredCopies(nullptr, ids, axis, "\nERROR : copy failed.", listing, into),
                  Acad::eNullObjectPointer);
        EXPECT_EQ(into, ids) << "the caller can erase all that was drawn";
        EXPECT_EQ(frontEnd.output(), "\nERROR : copy failed.");
    }
    const AcDbObjectIdArray ids = drawTwoLines();
    AcDbObjectIdArray copies;
    EXPECT_NE(AppendMirroredCopies(nullptr, ids, axis, "", CopyListing::kCopiesOnly, copies), Acad::eOk);
    EXPECT_TRUE(copies.empty());
}

TEST_F(MirroredCopies, ThePenCopiesAllItHasDrawnAndStopsAfterAFailure) {
    AcDbObjectIdArray ids;
    OutlinePen pen(series, 10, 0, ids);
    ASSERT_TRUE(pen.line(0, 1, 2, 1));
    ASSERT_TRUE(pen.mirrorAll(MirrorLine(pen.at(3, 0), pen.at(3, 1)), "copy failed"));
    ASSERT_TRUE(pen.mirrorAll(axis, "copy failed"));
    auto ds = drawn(ids);
    ASSERT_EQ(ds.size(), 4u) << "the line, its copy, then both copied again";
    expectPoint(ds[1].points[0], 16, 1, "reflected in u = 3");
    expectPoint(ds[2].points[0], 10, -1, "the first copy's image below the axis");
    expectPoint(ds[3].points[0], 16, -1, "the second copy's image below the axis");

    series.modelSpace = nullptr;
    EXPECT_FALSE(pen.mirrorAll(axis, "\nERROR : copy failed."));
    EXPECT_EQ(pen.status(), Acad::eNullObjectPointer);
    series.modelSpace = modelSpace;
    EXPECT_FALSE(pen.line(0, 5, 1, 5)) << "nothing more after a failure";
    EXPECT_EQ(ids.size(), 4u);
}

}  // namespace
