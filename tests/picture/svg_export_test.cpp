// The SVG picture: every visible entity kind, layer colours, linetype dashes, hatch lines, solid
// fills.
#include <gtest/gtest.h>

#include "picture/svg_export.h"

#include <cmath>
#include <cstdint>
#include <fstream>

#include "drawkit/primitives.h"
#include "platform/gi/color_palette.h"
#include "platform/win/number_chars.h"
#include "tests/support/run_command.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/solid_hatch.h"
#include "tests/support/temp_folder.h"

namespace {

using mvk::test::countOf;

// Appends the entities to the drawing's model space, which it owns from then on.
void appendToModelSpace(AcDbDatabase& db, std::initializer_list<AcDbEntity*> entities) {
    // The block table is needed only to reach model space, so it is closed as soon as model space
    // is open for write. Each entity is closed right after its append and model space last, so
    // that nothing is left open when the drawing is exported.
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db.getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
    bt->close();
    for (AcDbEntity* entity : entities) {
        ASSERT_EQ(ms->appendAcDbEntity(entity), Acad::eOk);
        entity->close();
    }
    ms->close();
}

// Numbers are the correctly rounded four decimals, trimmed, whichever way the writer takes:
// ties and near-ties at the fourth decimal, the sign, tiny and huge values, and a sweep of
// values in drawing ranges against the general formatter.
TEST(Svg, NumbersAreFourDecimalsCorrectlyRoundedAndTrimmed) {
    // Values that round to zero lose their sign, so -0.0 and -0.00004 give "0". NaN and infinity
    // also give "0". Ties sit at the fifth decimal: 0.00005 goes up to "0.0001" while 0.00004 goes
    // down.
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {12, "12"},
        {-0.5, "-0.5"},
        {3.14159265, "3.1416"},
        {0.00004, "0"},
        {-0.00004, "0"},
        {0.00005, "0.0001"},
        {-0.00006, "-0.0001"},
        {1.00005, "1.0001"},
        {2.00015, "2.0002"},
        {0.12345, "0.1235"},
        {1e12, "1000000000000"},
        {-123456789.12345678, "-123456789.1235"},
        {NAN, "0"},
        {INFINITY, "0"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(mvk::svgNumber(value), text) << value;
    // The reference: the exact formatter, trimmed the same way.
    const auto reference = [](double v) {
        // Magnitudes below 5e-5 are forced to 0.0 first, so -0.00004 cannot come out as "-0".
        // Trimming stops at the point, which fixedText always writes with four decimals:
        // "100.0000" loses its zeros, then the point, and becomes "100".
        std::string t = mvk::fixedText(std::fabs(v) < 5e-5 ? 0.0 : v, 4);
        while (t.back() == '0')
            t.pop_back();
        if (t.back() == '.')
            t.pop_back();
        return t;
    };
    // The seed and the shifts 13, 7 and 17 make a xorshift64 sequence, so a failing value comes
    // back on every run.
    std::uint64_t state = 88172645463325252ull;  // xorshift: the same values every run
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        const double magnitude = std::pow(10.0, static_cast<double>(state % 10) - 3);  // 0.001 to 1e6
        // The top 53 bits divided by 2^53 lie in [0, 1). Taking away 0.5 and multiplying gives
        // [-m/2, m/2); with a magnitude of 1e6 that is about ±500000.
        double v = (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * magnitude;
        // Every fourth value is moved to just off a tie, with alternating sign. For example,
        // 1.2345 becomes 1.23455 or 1.23445, whose binary value falls a hair to one side of the
        // tie.
        if (i % 4 == 0)
            v = std::round(v * 1e4) / 1e4 + 0.00005 * ((i / 4) % 2 ? 1 : -1);  // near a tie
        // The value is printed in hexfloat, so a failing input can be rebuilt bit for bit.
        ASSERT_EQ(mvk::svgNumber(v), reference(v)) << std::hexfloat << v;
    }
}

TEST(Svg, DrawsVisibleEntitiesInLayerColoursWithDashes) {
    mvk::test::ScriptedFrontEnd frontEnd;
    AcDbDatabase db;
    {
        AcDbLinetypeTable* lt = nullptr;
        ASSERT_EQ(db.getLinetypeTable(lt, AcDb::kForWrite), Acad::eOk);
        auto* center = new AcDbLinetypeTableRecord();
        center->setName("CENTER");
        // Positive entries are dashes, negative ones gaps and zero a dot. The expected SVG array
        // holds 2.4,0.3,0.0003,0.3, so the dot is drawn as a tiny dash, not as 0.
        center->setDashes({24, -3, 0, -3});
        AcDbObjectId centerId;
        ASSERT_EQ(lt->add(centerId, center), Acad::eOk);
        center->close();
        lt->close();
        AcDbLayerTable* layers = nullptr;
        ASSERT_EQ(db.getLayerTable(layers, AcDb::kForWrite), Acad::eOk);
        auto* rec = new AcDbLayerTableRecord();
        rec->setName("CENTER");
        AcCmColor red;
        red.setColorIndex(1);
        rec->setColor(red);
        rec->setLinetypeObjectId(centerId);
        ASSERT_EQ(layers->add(rec), Acad::eOk);
        rec->close();
        layers->close();
    }
    AcDbBlockTable* bt = nullptr;
    db.getBlockTable(bt, AcDb::kForRead);
    AcDbBlockTableRecord* ms = nullptr;
    bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
    bt->close();
    AcDbObjectIdArray ids;
    DrawLine(ms, {-5, 0}, {15, 0}, "CENTER", ids);
    DrawCircle(ms, AcGeCircArc2d({0, 0}, 2), "0", ids);
    DrawArc(ms, AcGeCircArc2d({5, 0}, 2, 0, M_PI / 2), "0", ids);
    AcDbObjectId rect, hatch;
    DrawRoundedRect(ms, {0, -4}, {10, 4}, 1, "0", rect);
    DrawHatch(ms, rect, "0", hatch);
    // This circle is invisible, so the "<circle" count below can only find DrawCircle's circle;
    // the arc is written as a path.
    auto* hidden = new AcDbCircle({50, 50, 0}, {0, 0, 1}, 1);
    hidden->setVisibility(AcDb::kInvisible);
    ms->appendAcDbEntity(hidden);
    hidden->close();
    // The angle brackets check that text is XML-escaped.
    auto* text = new AcDbText({0, 5, 0}, "HC16C<8>", AcDbObjectId::kNull, 1.0, 0);
    ms->appendAcDbEntity(text);
    text->close();
    ms->close();

    std::string svg = mvk::drawingToSvg(db);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("stroke=\"#FF0000\""), std::string::npos) << "CENTER is red";
    EXPECT_NE(svg.find("stroke-dasharray=\"2.4,0.3,0.0003,0.3\""), std::string::npos)
        << "dashes scaled by 0.1";
    EXPECT_EQ(countOf(svg, "<circle"), 1) << "the hidden circle is left out";
    // This is an SVG arc command: radius 2 in both axes, no rotation, small-arc flag 0 and sweep
    // flag 1.
    EXPECT_NE(svg.find(" A2,2 0 0 1 "), std::string::npos) << "the arc";
    EXPECT_NE(svg.find("HC16C&lt;8&gt;"), std::string::npos) << "text escaped";
    // Crossed hatch lines inside the rectangle: many segments in one path.
    std::size_t hatchPath = svg.find("stroke-width=\"0.0");
    ASSERT_NE(hatchPath, std::string::npos);
    EXPECT_GT(countOf(svg, " L"), 40);
}

// A solid hatch is a filled path of its loops, its hole left open by the even-odd rule, and
// no stroke.
TEST(Svg, ASolidHatchIsAFilledPathWithItsHole) {
    mvk::test::ScriptedFrontEnd frontEnd;
    AcDbDatabase db;
    appendToModelSpace(db, {mvk::test::solidSquareWithHole(0, 0, 20, 1)});
    const std::string svg = mvk::drawingToSvg(db);
    // The outer loop comes first, then the hole, each closed by Z. The even-odd fill leaves the
    // inner square empty.
    EXPECT_NE(svg.find("<path d=\"M0,0 L20,0 L20,20 L0,20 Z M5,5 L15,5 L15,15 L5,15 Z \" fill=\"#FF0000\" "
                       "fill-rule=\"evenodd\" stroke=\"none\"/>"),
              std::string::npos)
        << svg;
    EXPECT_EQ(svg.find("stroke=\"#FF0000\""), std::string::npos) << "drawn as its outline";
}

TEST(Svg, LightColoursAreDarkenedOnTheWhitePage) {
    mvk::test::ScriptedFrontEnd frontEnd;
    AcDbDatabase db;
    auto* yellowLine = new AcDbLine({0, 0, 0}, {10, 2, 0});
    yellowLine->setColorIndex(2);
    auto* whiteLine = new AcDbLine({0, 0, 0}, {10, 7, 0});
    whiteLine->setColorIndex(7);
    appendToModelSpace(db, {yellowLine, whiteLine});
    std::string svg = mvk::drawingToSvg(db);
    char yellow[16];
    // The expected colour comes from the same palette rule for a white page. The test only needs
    // it to differ from pure yellow and to be used in the picture.
    std::snprintf(yellow, sizeof yellow, "#%06X", mvk::gi::colorIndexToRgb(2, mvk::gi::kWhiteBackground));
    EXPECT_NE(std::string(yellow), "#FFFF00");
    EXPECT_NE(svg.find(std::string("stroke=\"") + yellow + "\""), std::string::npos) << svg;
    EXPECT_NE(svg.find("stroke=\"#000000\""), std::string::npos) << "7 is black on white";
    EXPECT_EQ(svg.find("#FFFF00"), std::string::npos) << svg;
}

TEST(Svg, ANonFiniteValueRefusesThePictureAndKeepsTheOldFile) {
    mvk::test::ScriptedFrontEnd frontEnd;
    mvk::test::TempFolder folder;
    // The line stays finite; the circle's centre is NaN in one round and infinity in the other.
    for (double bad : {std::nan(""), HUGE_VAL}) {
        AcDbDatabase db;
        appendToModelSpace(db,
                           {new AcDbLine({0, 0, 0}, {10, 1, 0}), new AcDbCircle({bad, 0, 0}, {0, 0, 1}, 2)});
        std::string error;
        EXPECT_EQ(mvk::drawingToSvg(db, &error), "");
        EXPECT_NE(error.find("not a finite number"), std::string::npos) << error;
        const std::string path = folder.file("old.svg");
        // The old file is rewritten before each attempt, so the check below shows that a failed
        // writeSvg leaves it whole and names the path in its error.
        std::ofstream(path) << "old picture";
        EXPECT_FALSE(mvk::writeSvg(db, path, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        std::ifstream in(path);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "old picture");
    }
}

}  // namespace
