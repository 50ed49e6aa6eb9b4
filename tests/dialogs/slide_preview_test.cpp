// The selection dialog's slide preview: the slide a selection names, slides drawn pixel for
// pixel into an image in both byte orders, the turn and the fit, libraries that are missing,
// cut short or damaged, and the shipped MORVEK.SLB against the shipped catalogue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "catalogue/kaz_global.h"
#include "dialogs/slide_preview.h"
#include "platform/ui/image_dc.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

using mvk::slide::Item;
using mvk::slide::Point;

// Records the lines and polygons a drawing hands the back-end, in device pixels.
class RecordingDC : public CDC {
public:
    struct Line {
        POINT a, b;
        COLORREF colour;
    };
    std::vector<Line> lines;
    std::vector<std::vector<POINT>> polygons;

protected:
    void drawLine(POINT a, POINT b, const CPen& pen) override { lines.push_back({a, b, pen.color()}); }
    void drawPolygon(const POINT* points, int count, const CPen&, const CBrush*) override {
        polygons.emplace_back(points, points + count);
    }
};

std::string slideBytes(int width, int height, const std::vector<Item>& items) {
    mvk::slide::Slide slide;
    slide.width = width;
    slide.height = height;
    slide.items = items;
    std::string bytes, error;
    EXPECT_TRUE(mvk::slide::writeSlide(slide, bytes, &error)) << error;
    return bytes;
}

// The same records high byte first: every two-byte number of the header and of the records
// swapped, the test number telling the reader so.
std::string highByteFirst(const std::string& low) {
    std::string out = low;
    for (std::size_t at : {19u, 21u, 27u, 29u})
        std::swap(out[at], out[at + 1]);
    std::size_t i = 31;
    while (i + 1 < out.size()) {
        const int code = static_cast<unsigned char>(out[i + 1]);
        std::swap(out[i], out[i + 1]);
        if (code <= 0x7F) {
            for (std::size_t w = i + 2; w < i + 8; w += 2)
                std::swap(out[w], out[w + 1]);
            i += 8;
        } else if (code == 0xFB) {
            i += 5;
        } else if (code == 0xFD) {
            std::swap(out[i + 2], out[i + 3]);
            std::swap(out[i + 4], out[i + 5]);
            i += 6;
        } else if (code == 0xFE) {
            i += 3;
        } else {
            i += 2;
        }
    }
    return out;
}

int drawBytes(CDC& dc, const std::string& bytes, LONG width, LONG height, double angle = 0) {
    mvk::slide::MemorySource source(bytes);
    return DrawSlide(&dc, source, RECT{0, 0, width, height}, angle);
}

TEST(PreviewSlideName, NamesTheFrontOfEachStyleAndTheHubKindOfEachSide) {
    struct Case {
        int type, style, view;
        const char* name;
    };
    const Case cases[] = {
        {3, 2, 0, "3_front_2"}, {0, 1, 1, "0_clamp_h"}, {0, 1, 2, "0_clamp"},   {2, 8, 7, "2_front_8"},
        {1, 4, 1, "1_screw"},   {1, 8, 2, "1_screw"},   {1, 3, 1, "1_clamp"},   {1, 3, 2, "1_screw"},
        {2, 0, 1, "2_clamp_h"}, {2, 0, 2, "2_clamp_h"}, {2, 6, 1, "2_clamp_h"}, {2, 6, 2, "2_clamp"},
        {2, 5, 2, "2_clamp_h"}, {2, 7, 1, "2_clamp"},   {0, 2, 2, "0_clamp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewSlideName(c.type, c.style, c.view), c.name)
            << c.type << " " << c.style << " " << c.view;
    std::set<std::string> sides;
    for (int type = 0; type <= 3; ++type)
        for (int style = 0; style <= 8; ++style)
            for (int view = 1; view <= 2; ++view)
                sides.insert(PreviewSlideName(type, style, view));
    EXPECT_EQ(sides.size(), 12u);
}

// A slide of 8 by 4 pixels in a button of 16 by 8: twice the size, y turned down. Colour 200
// draws as 7, a fill ended by y = -1 is filled, and the button's background is black.
TEST(DrawSlide, DrawsAHandMadeSlideInBothByteOrdersPixelForPixel) {
    const std::string low = slideBytes(8, 4,
                                       {
                                           Item{Item::Kind::Line, 1, {{1, 1}, {7, 1}}},
                                           Item{Item::Kind::Line, 200, {{1, 1}, {1, 3}}},
                                           Item{Item::Kind::Fill, 3, {{4, 2}, {6, 2}, {6, 3}, {4, 3}}},
                                           Item{Item::Kind::Line, 2, {{7, 3}, {7, 2}}},
                                       });
    // The writer ends fills in the 0xF7 form; the tools end them with y = -1.
    std::string toolForm = low;
    const std::string f7End("\x00\xfd\x00\x00\xf7\xff", 6);
    const std::size_t at = toolForm.find(f7End);
    ASSERT_NE(at, std::string::npos);
    toolForm[at + 4] = '\xff';
    const char* expected[] = {
        "................",  //
        "................",  //
        "..W.....GGGGG.Y.",  //
        "..W.....GGGGG.Y.",  //
        "..W.....GGGGG.Y.",  //
        "..W.............",  //
        "..WRRRRRRRRRRRR.",  //
        "................",
    };
    for (const std::string& bytes : {toolForm, highByteFirst(toolForm)}) {
        SCOPED_TRACE(&bytes == &toolForm ? "low byte first" : "high byte first");
        mvk::ImageDC dc(16, 8, RGB(50, 50, 50));
        EXPECT_EQ(drawBytes(dc, bytes, 16, 8), 1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                const char c = expected[y][x];
                const COLORREF want = c == 'W'   ? RGB(255, 255, 255)
                                      : c == 'R' ? RGB(255, 0, 0)
                                      : c == 'G' ? RGB(0, 255, 0)
                                      : c == 'Y' ? RGB(255, 255, 0)
                                                 : RGB(0, 0, 0);
                EXPECT_EQ(dc.pixel(x, y), want) << x << "," << y;
            }
    }
}

// Where slide points land: (0, 0) at the bottom left of the slide area and (W, H) at its top
// right; a quarter turn counter-clockwise about the slide's centre; a wide button scaled by its
// height and the picture centred across it.
TEST(DrawSlide, TurnsScalesAndCentres) {
    struct Case {
        const char* what;
        int width, height;
        LONG buttonWidth, buttonHeight;
        double angle;
        Point from, to;
        POINT deviceFrom, deviceTo;
    };
    const Case cases[] = {
        {"unturned, square", 10, 10, 10, 10, 0, {0, 0}, {10, 10}, {0, 10}, {10, 0}},
        {"wide button: by height, centred", 20, 10, 100, 20, 0, {0, 0}, {20, 10}, {30, 20}, {70, 0}},
        {"tall button: by width, centred", 10, 10, 20, 60, 0, {0, 0}, {10, 10}, {0, 40}, {20, 20}},
        {"a quarter turn", 10, 10, 10, 10, M_PI / 2, {5, 5}, {9, 5}, {5, 5}, {5, 1}},
        {"half a turn", 10, 10, 10, 10, M_PI, {5, 5}, {9, 5}, {5, 5}, {1, 5}},
        {"not a number: unturned", 10, 10, 10, 10, std::nan(""), {5, 5}, {9, 5}, {5, 5}, {9, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDC dc;
        const std::string bytes = slideBytes(c.width, c.height, {Item{Item::Kind::Line, 7, {c.from, c.to}}});
        EXPECT_EQ(drawBytes(dc, bytes, c.buttonWidth, c.buttonHeight, c.angle), 1);
        ASSERT_EQ(dc.polygons.size(), 1u) << "the black background";
        ASSERT_EQ(dc.lines.size(), 1u);
        // The writer may store a line from its far end.
        POINT a = dc.lines[0].a, b = dc.lines[0].b;
        if (a.x != c.deviceFrom.x || a.y != c.deviceFrom.y)
            std::swap(a, b);
        EXPECT_EQ(a.x, c.deviceFrom.x);
        EXPECT_EQ(a.y, c.deviceFrom.y);
        EXPECT_EQ(b.x, c.deviceTo.x);
        EXPECT_EQ(b.y, c.deviceTo.y);
        EXPECT_EQ(dc.lines[0].colour, RGB(255, 255, 255));
        EXPECT_EQ(dc.GetViewportOrg().x, 0) << "the caller's origin is back";
        EXPECT_EQ(dc.GetViewportOrg().y, 0);
    }
}

TEST(DrawSlide, ASlideWithoutASizeOrWithoutAnEndDrawsWhatItCan) {
    RecordingDC noSize;
    std::string bytes = slideBytes(10, 10, {Item{Item::Kind::Line, 7, {{1, 1}, {2, 2}}}});
    std::string zeroWidth = bytes;
    zeroWidth[19] = zeroWidth[20] = 0;
    EXPECT_EQ(drawBytes(noSize, zeroWidth, 10, 10), 0);
    EXPECT_TRUE(noSize.lines.empty());
    RecordingDC cut;
    EXPECT_EQ(drawBytes(cut, bytes.substr(0, bytes.size() - 1), 10, 10), 0);
    EXPECT_EQ(cut.lines.size(), 1u) << "the line before the cut";
}

class LibraryFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(mvk::slide::writeLibrary(
            {{"0_front_2", slideBytes(10, 10, {Item{Item::Kind::Line, 1, {{0, 0}, {10, 10}}}})},
             {"0_CLAMP", slideBytes(10, 10,
                                    {Item{Item::Kind::Line, 2, {{0, 5}, {10, 5}}},
                                     Item{Item::Kind::Line, 3, {{5, 0}, {5, 10}}}})}},
            library, &error))
            << error;
        dir.write("MORVEK.SLB", library);
    }
    std::vector<COLORREF> draw(const std::string& path, const std::string& name) {
        RecordingDC dc;
        DrawLibrarySlide(&dc, path, name, RECT{0, 0, 20, 20}, 0);
        std::vector<COLORREF> colours;
        for (const auto& line : dc.lines)
            colours.push_back(line.colour);
        if (dc.polygons.empty())
            colours.push_back(0xDEADu);  // not even the background: nothing was drawn
        return colours;
    }
    mvk::test::TempFolder dir;
    std::string library;
};

TEST_F(LibraryFiles, FindsTheSlideInAnyLetterCaseAndDrawsNothingWhenMissing) {
    const COLORREF red = RGB(255, 0, 0), yellow = RGB(255, 255, 0), green = RGB(0, 255, 0);
    EXPECT_EQ(draw(dir.file("MORVEK.SLB"), "0_FRONT_2"), std::vector<COLORREF>{red});
    EXPECT_EQ(draw(dir.file("MORVEK.SLB"), "0_clamp"), (std::vector<COLORREF>{yellow, green}));
    EXPECT_EQ(draw(dir.file("MORVEK.SLB"), "0_screw"), std::vector<COLORREF>{0xDEADu});
    EXPECT_EQ(draw(dir.file("NONE.SLB"), "0_front_2"), std::vector<COLORREF>{0xDEADu});
    EXPECT_EQ(draw(dir.folder(), "0_front_2"), std::vector<COLORREF>{0xDEADu}) << "a folder is no library";
}

// A named pipe in the library's place would block the open at every repaint: it draws nothing
// and is said once, by name.
TEST_F(LibraryFiles, ANamedPipeInTheLibrarysPlaceDrawsNothingAndIsSaidOnce) {
    mvk::test::ScriptedFrontEnd frontEnd;
    const std::string pipe = dir.file("PIPE.SLB");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(draw(pipe, "0_front_2"), std::vector<COLORREF>{0xDEADu});
    EXPECT_EQ(draw(pipe, "0_clamp"), std::vector<COLORREF>{0xDEADu});
    EXPECT_EQ(frontEnd.output(),
              "\nERROR : Can't draw the preview: " + pipe + " is not a regular file (a named pipe).");
}

// A library cut anywhere, or with its bytes spoiled, draws what it can and never more.
TEST_F(LibraryFiles, CutShortOrDamagedLibrariesDrawWhatTheyCan) {
    const COLORREF yellow = RGB(255, 255, 0), green = RGB(0, 255, 0);
    const std::size_t second = library.rfind(std::string(mvk::slide::kSlideIdentification));
    ASSERT_NE(second, std::string::npos);
    const std::vector<std::vector<COLORREF>> clampDraws = {{0xDEADu}, {}, {yellow}, {yellow, green}};
    for (std::size_t cut = 0; cut < library.size(); ++cut) {
        dir.write("CUT.SLB", library.substr(0, cut));
        if (cut >= second) {
            EXPECT_EQ(draw(dir.file("CUT.SLB"), "0_front_2"), std::vector<COLORREF>{RGB(255, 0, 0)}) << cut;
        }
        const std::vector<COLORREF> clamp = draw(dir.file("CUT.SLB"), "0_clamp");
        EXPECT_NE(std::find(clampDraws.begin(), clampDraws.end(), clamp), clampDraws.end()) << cut;
        if (cut == library.size() - 1) {
            EXPECT_EQ(clamp, (std::vector<COLORREF>{yellow, green})) << "all but the end record";
        }
    }
    // Spoiled bytes: every byte of the library in turn set to each of a few values.
    for (std::size_t at = 0; at < library.size(); ++at)
        for (char value : {'\0', '\x7f', '\xfb', '\xfd', '\xff'}) {
            std::string spoiled = library;
            spoiled[at] = value;
            dir.write("BAD.SLB", spoiled);
            RecordingDC dc;
            DrawLibrarySlide(&dc, dir.file("BAD.SLB"), "0_clamp", RECT{0, 0, 20, 20}, 0.3);
            EXPECT_LE(dc.lines.size(), library.size() / 3) << at;
        }
}

// An entry that points into the directory draws nothing, and a slide whose end record is missing
// draws its own lines only, never those of the slide after it.
TEST_F(LibraryFiles, AnEntryDrawsItsOwnSlideOrNothing) {
    std::string intoDirectory = library;
    intoDirectory[32 + 36 + 32] = 40;  // 0_CLAMP's offset
    intoDirectory[32 + 36 + 33] = 0;
    dir.write("INTO.SLB", intoDirectory);
    EXPECT_EQ(draw(dir.file("INTO.SLB"), "0_clamp"), std::vector<COLORREF>{0xDEADu});
    EXPECT_EQ(draw(dir.file("INTO.SLB"), "0_front_2"), std::vector<COLORREF>{RGB(255, 0, 0)});

    std::string first = slideBytes(10, 10, {Item{Item::Kind::Line, 1, {{0, 0}, {10, 10}}}});
    first.resize(first.size() - 2);  // no end record
    std::string endless, error;
    ASSERT_TRUE(mvk::slide::writeLibrary(
        {{"0_front_2", first},
         {"0_CLAMP", slideBytes(10, 10, {Item{Item::Kind::Line, 2, {{0, 5}, {10, 5}}}})}},
        endless, &error))
        << error;
    dir.write("ENDLESS.SLB", endless);
    EXPECT_EQ(draw(dir.file("ENDLESS.SLB"), "0_front_2"), std::vector<COLORREF>{RGB(255, 0, 0)});
}

// The library the build makes holds every slide a record of the shipped catalogue can ask for,
// and each draws something: through DrawCouplingPreview, from the plug-in's own folder.
TEST(ShippedLibrary, HoldsEverySlideTheCatalogueCanAskForAndEachDraws) {
    const char* bin = std::getenv("MORVEK_BIN");
    ASSERT_NE(bin, nullptr);
    ZTKazGlobal global;
    ASSERT_EQ(global.StartupIn(std::string(bin) + "/"), 0);
    ASSERT_FALSE(global.seriesList.empty());
    g_pKazGlobal = &global;
    std::set<std::string> asked;
    for (const auto& record : global.seriesList)
        for (int view = 0; view <= 2; ++view) {
            const std::string name = PreviewSlideName(record->typeCode, record->hubStyle, view);
            if (!asked.insert(name).second)
                continue;
            mvk::ImageDC dc(120, 110, RGB(1, 2, 3));
            DrawCouplingPreview(&dc, RECT{0, 0, 120, 110}, record->typeCode, record->hubStyle, view, 0.5);
            EXPECT_GT(dc.countNot(RGB(0, 0, 0)), 200) << name << " draws too little or is missing";
            EXPECT_EQ(dc.countNot(RGB(1, 2, 3)), 120 * 110) << name << ": the background is black";
        }
    EXPECT_EQ(asked.size(), 18u + 8u) << "the catalogue's styles and the two hub kinds of each type";
    g_pKazGlobal = nullptr;

    mvk::slide::FileSource source(std::string(bin) + "/MORVEK.SLB");
    const mvk::slide::Directory directory = mvk::slide::readDirectory(source);
    EXPECT_TRUE(directory.complete);
    std::set<std::string> held;
    for (const auto& entry : directory.entries)
        held.insert(entry.name);
    for (int type = 0; type <= 3; ++type)
        for (const char* word : {"screw", "clamp_h", "clamp"})
            EXPECT_EQ(held.count(std::to_string(type) + "_" + word), 1u) << type << " " << word;
    for (const std::string& name : asked)
        EXPECT_EQ(held.count(name), 1u) << name;
}

}  // namespace
