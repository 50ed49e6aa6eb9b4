// What each hub style adds to the front view, for every coupling type in one table: the clamp
// slits of the hubs, the clamp bolt holes (half-ellipses, seen or hidden behind the hub in
// front) and the thread symbols (of set-screw holes and of bolts seen end-on).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "generators/frame.h"
#include "generators/generate.h"
#include "tests/generators/record_fixture.h"
#include "tests/support/generation_fixture.h"

namespace {

using mvk::test::GenerationFixture;
using mvk::test::ReadSourceRow;

// A line that is drawn only where a hub has its clamp slit.
struct SlitProbe {
    AcGePoint2d from, to;
};

// Each type's fixture record, its bores, and where its hubs' slits would be.
struct TypeFixture {
    int type;
    const char* row;
    double boreLeft, boreRight;
    std::optional<SlitProbe> leftSlit, rightSlit;
};

const TypeFixture& fixtureOf(int type) {
    static const TypeFixture fixtures[] = {
        {kTypeHC, mvk::test::kHC16C, 4, 5, SlitProbe{{-3.4, 8}, {-3.4, 0.75}}, std::nullopt},
        {kTypeJC, mvk::test::kJC20C, 4, 5, SlitProbe{{-1.6, -10}, {-1.6, 2}},
         SlitProbe{{10.1, 10}, {10.1, 0.4}}},
        {kTypeDC, mvk::test::kDC25A, 5, 6, std::nullopt, std::nullopt},
        {kTypeOC, mvk::test::kOC16C, 3, 4, SlitProbe{{-3.2, 8}, {-3.2, 0.4}}, SlitProbe{{8, 8}, {8, -1.6}}},
    };
    return fixtures[type];
}

struct StyleCase {
    int type, style;
    bool leftSlit, rightSlit;
    int seenEllipses, hiddenEllipses, threadArcs;
};

const StyleCase kCases[] = {
    // Heli-flexible: one slit at most, in the left hub of style C.
    {kTypeHC, kStyleA, false, false, 0, 0, 0},
    {kTypeHC, kStyleB, false, false, 0, 0, 0},
    {kTypeHC, kStyleSA, false, false, 0, 0, 0},
    {kTypeHC, kStyleSB, false, false, 0, 0, 0},
    {kTypeHC, kStyleC, true, false, 4, 4, 0},
    {kTypeHC, kStyleSC, false, false, 4, 4, 0},
    {kTypeHC, kStyleCS, false, false, 4, 0, 1},
    {kTypeHC, kStyleS, false, false, 0, 0, 2},
    {kTypeHC, kStyleSS, false, false, 0, 0, 2},
    // Jaw: the left hub's bolt is seen end-on, the right hub's from the side.
    {kTypeJC, kStyleC, true, true, 4, 0, 1},
    {kTypeJC, kStyleSC, false, false, 4, 0, 1},
    {kTypeJC, kStyleCS, true, false, 0, 0, 2},
    {kTypeJC, kStyleS, false, false, 0, 0, 2},
    {kTypeJC, kStyleSS, false, false, 0, 0, 2},
    {kTypeJC, kStyleA, false, false, 0, 0, 0},
    // Disk: two packs clamp both hubs from the side (the far one hidden), one pack shows the
    // right hub's bolt end-on.
    {kTypeDC, kStyleA, false, false, 4, 4, 0},
    {kTypeDC, kStyleB, false, false, 4, 4, 0},
    {kTypeDC, kStyleC, false, false, 4, 4, 0},
    {kTypeDC, kStyleSA, false, false, 4, 0, 1},
    {kTypeDC, kStyleSB, false, false, 4, 0, 1},
    {kTypeDC, kStyleSC, false, false, 4, 0, 1},
    // Oldham: the left hub's bolt from the side, the right hub's end-on.
    {kTypeOC, kStyleC, true, true, 4, 0, 1},
    {kTypeOC, kStyleSC, true, true, 4, 0, 1},
    {kTypeOC, kStyleCS, true, false, 0, 4, 1},
    {kTypeOC, kStyleS, false, false, 0, 0, 2},
    {kTypeOC, kStyleSS, false, false, 0, 0, 2},
    {kTypeOC, kStyleA, false, false, 0, 0, 0},
    {kTypeOC, kStyleSB, false, false, 0, 0, 0},
};

class StyleTable : public GenerationFixture {};

TEST_F(StyleTable, StylesDecideSlitsAndFasteners) {
    for (const StyleCase& c : kCases) {
        const TypeFixture& f = fixtureOf(c.type);
        auto s = ReadSourceRow<LCKazSeries>(c.type, f.row);
        if (auto* disk = dynamic_cast<LCDCSeries*>(s.get()))
            mvk::test::SetDiskStyle(*disk, c.style);
        s->hubStyle = c.style;
        s->boreLeft = f.boreLeft;
        s->boreRight = f.boreRight;
        global.options = 0;
        prepare(*s);
        const std::string what = std::string(SeriesTypeName(c.type)) + " " + HubStyleCode(c.style);
        ASSERT_EQ(GenerateSeries(*s, kViewFront), Acad::eOk) << what << frontEnd.output();
        auto ds = drawn(s->entities);
        if (f.leftSlit) {
            EXPECT_EQ(hasLine(ds, f.leftSlit->from, f.leftSlit->to), c.leftSlit) << what << ": left slit";
        }
        if (f.rightSlit) {
            EXPECT_EQ(hasLine(ds, f.rightSlit->from, f.rightSlit->to), c.rightSlit) << what << ": right slit";
        }
        EXPECT_EQ(count(ds, "ELLIPSE@0") + count(ds, "ELLIPSE@THIN"), c.seenEllipses) << what;
        EXPECT_EQ(count(ds, "ELLIPSE@HIDDEN"), c.hiddenEllipses) << what;
        EXPECT_EQ(count(ds, "ARC@THIN"), c.threadArcs) << what;
        s->modelSpace = nullptr;
        global.currentSeries = nullptr;
    }
}

}  // namespace
