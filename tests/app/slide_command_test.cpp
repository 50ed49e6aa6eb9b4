// `morvek slide`: a library built from slide files, listed, and its slides shown as SVG and PNG;
// wrong command lines (exit 2) and files that cannot be used (exit 1), nothing written then.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gi/color_palette.h"
#include "platform/ui/slide_file.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

using mvk::slide::Item;

std::string morvek() {
    const char* b = std::getenv("MORVEK_BIN");
    return (b ? std::string(b) : std::string("../bin")) + "/morvek";
}

std::string slideFile(const std::vector<Item>& items) {
    mvk::slide::Slide slide;
    slide.width = 400;
    slide.height = 300;
    slide.items = items;
    std::string bytes;
    EXPECT_TRUE(mvk::slide::writeSlide(slide, bytes, nullptr));
    return bytes;
}

std::string hex(unsigned rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", rgb);
    return text;
}

class SlideCommand : public ::testing::Test {
protected:
    void SetUp() override {
        hub = slideFile({Item{Item::Kind::Line, 1, {{10, 10}, {390, 10}}},
                         Item{Item::Kind::Line, 1, {{390, 10}, {390, 290}}},
                         Item{Item::Kind::Fill, 3, {{100, 100}, {200, 100}, {150, 200}}}});
        front = slideFile({Item{Item::Kind::Line, 5, {{0, 0}, {400, 300}}}});
        dir.write("hub.sld", hub);
        dir.write("Front.sld", front);
    }
    mvk::test::CommandResult run(const std::string& args) {
        return mvk::test::runCommandApart("cd " + dir.folder() + " && " + morvek() + " slide " + args);
    }
    mvk::test::TempFolder dir;
    std::string hub, front;
};

TEST_F(SlideCommand, BuildsListsAndShowsALibrary) {
    auto built = run("build parts.slb hub.sld Front.sld");
    ASSERT_EQ(built.exitCode, 0) << built.errors;
    EXPECT_EQ(built.output, "Saved parts.slb (2 slides).\n");

    auto listed = run("list parts.slb");
    ASSERT_EQ(listed.exitCode, 0) << listed.errors;
    char line[128];
    std::snprintf(line, sizeof line, "%-31s %9zu bytes  %5d x %d\n", "hub", hub.size(), 400, 300);
    std::string expected = line;
    std::snprintf(line, sizeof line, "%-31s %9zu bytes  %5d x %d\n", "Front", front.size(), 400, 300);
    expected += line;
    EXPECT_EQ(listed.output, expected + "2 slides in parts.slb.\n");

    // By name in any letter case; colour numbers as on paper (white), fills filled.
    auto shown = run("show parts.slb HUB -o hub.svg");
    ASSERT_EQ(shown.exitCode, 0) << shown.errors;
    EXPECT_EQ(shown.output, "Saved hub.svg.\n");
    const std::string svg = dir.read("hub.svg");
    EXPECT_NE(svg.find("stroke=\"" + hex(mvk::gi::colorIndexToRgb(1, 0xFFFFFF))), std::string::npos) << svg;
    EXPECT_NE(svg.find("<path d=\"M100,100 L200,100 L150,200 Z \" fill=\"" +
                       hex(mvk::gi::colorIndexToRgb(3, 0xFFFFFF)) + "\" fill-rule=\"evenodd\""),
              std::string::npos)
        << svg;
    EXPECT_EQ(svg.find("stroke=\"" + hex(mvk::gi::colorIndexToRgb(3, 0xFFFFFF))), std::string::npos)
        << "the fill drawn as its outline";
    EXPECT_EQ(svg.find(hex(mvk::gi::colorIndexToRgb(5, 0xFFFFFF))), std::string::npos) << "Front's colour";

    auto png = run("show Front.sld -o front.png --size 200x150");
    ASSERT_EQ(png.exitCode, 0) << png.errors;
    EXPECT_EQ(dir.read("front.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST_F(SlideCommand, TheShippedLibraryListsWhole) {
    const char* b = std::getenv("MORVEK_BIN");
    auto listed = mvk::test::runCommandApart(morvek() + " slide list " + (b ? b : "../bin") +
                                             std::string("/MORVEK.SLB"));
    ASSERT_EQ(listed.exitCode, 0) << listed.errors;
    EXPECT_EQ(mvk::test::countOf(listed.output, "1000 x 1000\n"), 30);
    EXPECT_NE(listed.output.find("\n2_front_7 "), std::string::npos);
}

// The previews drawn again with the shipped settings and gathered in name order are the library
// the build installed, byte for byte: the build's library is made by these two commands alone.
TEST_F(SlideCommand, PreviewsAndBuildMakeTheShippedLibraryAgain) {
    const char* b = std::getenv("MORVEK_BIN");
    const std::string shipped =
        mvk::test::TempFolder::readFile((b ? b : "../bin") + std::string("/MORVEK.SLB"));
    ASSERT_FALSE(shipped.empty());
    std::filesystem::create_directory(dir.file("config"));
    auto made = mvk::test::runCommandApart(
        "cd " + dir.folder() + " && export LC_ALL=C XDG_CONFIG_HOME=" + dir.file("config") + " && " +
        morvek() + " slide previews slides && " + morvek() + " slide build again.slb slides/*.sld");
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    EXPECT_EQ(made.output, "Saved 30 slides in slides.\nSaved again.slb (30 slides).\n");
    EXPECT_TRUE(dir.read("again.slb") == shipped) << "the library differs from the shipped one";
}

TEST_F(SlideCommand, RefusesWrongCommandLinesAndUnusableFiles) {
    ASSERT_EQ(run("build parts.slb hub.sld").exitCode, 0);
    dir.write("cut.sld", hub.substr(0, hub.size() - 1));
    std::filesystem::create_directory(dir.file("other"));
    dir.write("other/HUB.sld", hub);
    const std::string library = dir.read("parts.slb");
    dir.write("cut.slb", library.substr(0, 32 + 36 + 10));
    struct Case {
        const char* args;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"", 2, "which slide command"},
        {"frobnicate", 2, "unknown slide command"},
        {"list", 2, "list takes one library"},
        {"show parts.slb hub", 2, "show needs -o"},
        {"show parts.slb hub -o x.pdf", 2, "-o takes a .svg or .png"},
        {"show parts.slb hub -o x.svg --size 100", 2, "--size goes with a .png"},
        {"show parts.slb -o x.svg", 2, "which slide? give its name"},
        {"show hub.sld hub -o x.svg", 2, "takes no slide name"},
        {"build parts.slb", 2, "at least one slide file"},
        {"build parts.txt hub.sld", 2, "is a .slb file"},
        {"build new.slb hub.txt", 2, "end in .sld"},
        {"list missing.slb", 1, "missing.slb: there is no such file"},
        {"list hub.sld", 1, "is not a slide library"},
        {"list cut.slb", 1, "it ends inside its directory"},
        {"show parts.slb nosuch -o x.svg", 1, "has no slide named nosuch"},
        {"show cut.slb HUB -o x.svg", 1, "the slide HUB would start beyond the end of the file"},
        {"show cut.sld -o x.svg", 1, "cut.sld is damaged: the slide ends before its end record"},
        {"build new.slb hub.sld cut.sld", 1, "the library is not written"},
        {"build new.slb hub.sld other/HUB.sld", 1, "is given twice"},
    };
    for (const Case& c : cases) {
        auto r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.args << "\n" << r.errors;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("new.slb")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.svg")));
    EXPECT_EQ(dir.read("parts.slb"), library);
}

}  // namespace
