// `morvek slide`: a library built from slide files, listed, and its slides shown as SVG and PNG;
// wrong command lines (exit 2) and files that cannot be used (exit 1), nothing written then;
// hostile slides and libraries refused, or shown within a bounded memory, listing and showing
// judging every entry alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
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
        {"show cut.slb HUB -o x.svg", 1, "the entry of the slide HUB: the library ends inside its directory"},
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

// A slide written byte by byte, low byte first, as a hostile or damaged one is.
class RawSlide {
public:
    explicit RawSlide(int width = 32767, int height = 32767) {
        bytes_ = std::string(mvk::slide::kSlideIdentification);
        bytes_ += "V\x02";
        word(width).word(height);
        bytes_ += std::string("\x80\x96\x98\x00", 4);
        word(2).word(0x1234);
    }
    RawSlide& word(int v) {
        bytes_ += static_cast<char>(v & 0xFF);
        bytes_ += static_cast<char>((v >> 8) & 0xFF);
        return *this;
    }
    RawSlide& vector(int x0, int y0, int x1, int y1) { return word(x0).word(y0).word(x1).word(y1); }
    // A walk of short vectors, each going on from the end of the one before.
    RawSlide& chain(int count) {
        vector(16000, 16000, 16001, 16001);
        for (int i = 1; i < count; ++i) {
            bytes_ += static_cast<char>(step());
            bytes_ += '\xFE';
            bytes_ += static_cast<char>(step());
        }
        return *this;
    }
    // Lines that each start somewhere else: offset vectors from the last point.
    RawSlide& apart(int count) {
        vector(16000, 16000, 16001, 16001);
        for (int i = 1; i < count; ++i) {
            bytes_ += static_cast<char>(step());
            bytes_ += '\xFB';
            for (int k = 0; k < 3; ++k)
                bytes_ += static_cast<char>(step());
        }
        return *this;
    }
    RawSlide& fills(int count, int vertices) {
        for (int i = 0; i < count; ++i) {
            word(0xFD00).word(vertices).word(0xFFFF);
            for (int v = 0; v < vertices; ++v)
                word(0xFD00)
                    .word(static_cast<int>(random_() % 32768))
                    .word(static_cast<int>(random_() % 32768));
            word(0xFD00).word(0).word(0xFFF7);
        }
        return *this;
    }
    // Two-byte records of codes no slide defines.
    RawSlide& unknown(int count) {
        for (int i = 0; i < count; ++i)
            word(0x8000 | (i & 0xFF));
        return *this;
    }
    // Lines from corner to corner, every one across the whole slide.
    RawSlide& across(int count, int size) {
        for (int i = 0; i < count; ++i)
            i % 2 ? vector(0, 0, size, size) : vector(0, size, size, 0);
        return *this;
    }
    RawSlide& end() { return word(0xFC00); }
    const std::string& bytes() const { return bytes_; }

private:
    int step() { return static_cast<int>(random_() % 41) - 20; }
    std::string bytes_;
    std::mt19937 random_{11};
};

// A library of the given directory entries (names as raw bytes) before `data`, which starts
// right after the directory's closing entry.
std::string rawLibrary(const std::vector<std::pair<std::string, std::uint32_t>>& entries,
                       const std::string& data) {
    std::string out(mvk::slide::kLibraryIdentification);
    out.resize(32, '\0');
    for (const auto& [name, offset] : entries) {
        std::string entry = name;
        entry.resize(32, '\0');
        for (int i = 0; i < 4; ++i)
            entry += static_cast<char>((offset >> (8 * i)) & 0xFF);
        out += entry;
    }
    out.append(36, '\0');
    return out + data;
}

std::uint32_t directoryEnd(std::size_t entries) {
    return static_cast<std::uint32_t>(32 + 36 * (entries + 1));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Hostile slides, each refused (reading no further than the file's bytes) or shown within a
// memory of a small multiple of the file: the peak resident memory of the morvek that shows it,
// against the same for a slide of one line.
TEST_F(SlideCommand, HostileSlidesAreRefusedOrShownWithinBoundedMemory) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* output;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"3.5 million short vectors", RawSlide().chain(3'500'000).end().bytes(), "x.svg", 1,
         "is too large to show: it draws more than 1000000 points"},
        {"a million points of fills", RawSlide().fills(100'001, 10).end().bytes(), "x.png", 1,
         "is too large to show: it draws more than 1000000 points"},
        {"150,000 lines apart", RawSlide().apart(150'000).end().bytes(), "x.svg", 1,
         "is too large to show: its lines and fills make more than 100000 separate strokes"},
        {"a chain cut short", RawSlide().chain(700'000).bytes(), "x.svg", 1,
         "is damaged: the slide ends before its end record"},
        {"10 MB of records no slide defines", RawSlide().unknown(5'000'000).end().bytes(), "x.svg", 0,
         "Saved"},
        {"900,000 short vectors", RawSlide().chain(900'000).end().bytes(), "x.svg", 0, "Saved"},
        {"900,000 short vectors as a raster", RawSlide().chain(900'000).end().bytes(), "x.png", 0, "Saved"},
        {"90,000 lines apart", RawSlide().apart(90'000).end().bytes(), "x.svg", 0, "Saved"},
        // Wide antialiased lines across the whole picture took five minutes to paint.
        {"100,000 lines across as a raster", RawSlide(1000, 1000).across(100'000, 1000).end().bytes(),
         "x.png", 0, "Saved"},
    };
    const std::string tiny = RawSlide(100, 100).vector(0, 0, 100, 100).end().bytes();
    dir.write("tiny.sld", tiny);
    auto show = [&](const std::string& file, const std::string& output, long& rss) {
        return mvk::test::runMeasured({morvek(), "slide", "show", file, "-o", output}, dir.folder(), rss);
    };
    long baseSvg = 0, basePng = 0;
    ASSERT_EQ(show("tiny.sld", "tiny.svg", baseSvg).exitCode, 0);
    ASSERT_EQ(show("tiny.sld", "tiny.png", basePng).exitCode, 0);
    for (const Case& c : cases) {
        dir.write("hostile.sld", c.bytes);
        std::filesystem::remove(dir.file(c.output));
        long rss = 0;
        const auto r = show("hostile.sld", c.output, rss);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.errors;
        EXPECT_NE((r.output + r.errors).find(c.says), std::string::npos) << c.name << "\n"
                                                                         << r.output << r.errors;
        EXPECT_EQ(std::filesystem::exists(dir.file(c.output)), c.exitCode == 0) << c.name;
        if (kSanitized)
            continue;  // the sanitizers' own memory is no measure of the program's
        // Refused: the file read whole and nothing more. Shown: what the drawing and the picture
        // of each point cost, a small multiple of the bytes it was read from.
        const long fileKb = static_cast<long>(c.bytes.size() / 1024);
        const long base = std::string(c.output).ends_with(".png") ? basePng : baseSvg;
        const long limit = c.exitCode == 0 ? base + 40 * fileKb + 48 * 1024 : base + 2 * fileKb + 8 * 1024;
        EXPECT_LE(rss, limit) << c.name << ": " << rss << " KB for a file of " << fileKb << " KB";
    }
}

// Entries that point into the directory itself, or into each other's slides, are refused, and
// the listing reads each byte of the library once however many entries point at it (a listing
// that read from each entry to the end of its slide took minutes here).
TEST_F(SlideCommand, EntriesPointingIntoTheDirectoryOrIntoOtherSlidesAreRefused) {
    std::vector<std::pair<std::string, std::uint32_t>> intoDirectory;
    for (std::uint32_t i = 0; i < 30'000; ++i)
        intoDirectory.emplace_back("s" + std::to_string(i), 32 + 36 * i);
    dir.write("into.slb", rawLibrary(intoDirectory, hub));
    auto listed = run("list into.slb");
    EXPECT_EQ(listed.exitCode, 1) << listed.errors;
    EXPECT_EQ(
        mvk::test::countOf(listed.output, " points into the library's header or directory, not to a slide\n"),
        30'000);
    auto shown = run("show into.slb s29999 -o x.svg");
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_NE(shown.errors.find("the entry of the slide s29999: its offset 1079996 points into the library's "
                                "header or directory"),
              std::string::npos)
        << shown.errors;

    // One large slide, and entries pointing at every 64th byte of it.
    const std::string large = RawSlide().chain(350'000).end().bytes();
    std::vector<std::pair<std::string, std::uint32_t>> intoSlide;
    const std::size_t count = large.size() / 64;
    for (std::size_t i = 0; i < count; ++i)
        intoSlide.emplace_back("p" + std::to_string(i),
                               directoryEnd(count) + static_cast<std::uint32_t>(64 * i));
    dir.write("overlap.slb", rawLibrary(intoSlide, large));
    listed = run("list overlap.slb");
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_EQ(listed.output.find("p0" + std::string(31, ' ') +
                                 "damaged: the slide runs into the next one before its "
                                 "end record\n"),
              0u)
        << listed.output.substr(0, 500);
    EXPECT_EQ(mvk::test::countOf(listed.output, " damaged: "), static_cast<int>(count));
}

// Every entry of a library is judged by one check: the listing calls it usable exactly when
// `show` shows it by its name, a name given twice is found as its first entry, and names are
// printed on their line with their control characters made visible.
TEST_F(SlideCommand, ListAndShowAgreeOnEveryEntry) {
    const std::string good = hub;
    const std::string text = "not a slide at all, only text that happens to be there....";
    const std::string tooLarge = RawSlide().apart(120'000).end().bytes();
    std::string cut = front;
    cut.resize(cut.size() - 2);  // its end record would lie in the slide after it
    const std::vector<std::string> names = {"good", "alias",   "GOOD",     "intodir",     "beyond", "text",
                                            "cut",  "follows", "toolarge", "line\nbreak", "\x1b[2J"};
    const std::uint32_t start = directoryEnd(names.size());
    const std::uint32_t atText = start + static_cast<std::uint32_t>(good.size());
    const std::uint32_t atCut = atText + static_cast<std::uint32_t>(text.size());
    const std::uint32_t atFollows = atCut + static_cast<std::uint32_t>(cut.size());
    const std::uint32_t atLarge = atFollows + static_cast<std::uint32_t>(front.size());
    const std::string data = good + text + cut + front + tooLarge;
    const std::vector<std::uint32_t> offsets = {start, start,     atText + 1, 40,    0x7FFFFFF0u, atText,
                                                atCut, atFollows, atLarge,    start, start};
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    for (std::size_t i = 0; i < names.size(); ++i)
        entries.emplace_back(names[i], offsets[i]);
    dir.write("mixed.slb", rawLibrary(entries, data));

    const auto listed = run("list mixed.slb");
    EXPECT_EQ(listed.exitCode, 1);
    std::vector<std::string> lines;
    std::istringstream in(listed.output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), names.size() + 1) << "a line for each entry and the count\n" << listed.output;
    EXPECT_EQ(lines[9].substr(0, 12), "line^Jbreak ");
    EXPECT_EQ(lines[10].substr(0, 6), "^[[2J ");
    EXPECT_EQ(listed.output.find('\x1b'), std::string::npos);
    const std::vector<bool> usable = {true, true, false, false, false, false, false, true, false, true, true};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const bool listedUsable = lines[i].find(" bytes ") != std::string::npos;
        EXPECT_EQ(listedUsable, usable[i]) << lines[i];
        if (i == 2) {
            EXPECT_NE(lines[i].find("damaged: its name repeats the name of an earlier slide"),
                      std::string::npos);
            continue;  // found by its name is the first entry, "good"
        }
        long rss = 0;
        std::filesystem::remove(dir.file("x.svg"));
        const auto shown = mvk::test::runMeasured(
            {morvek(), "slide", "show", "mixed.slb", names[i], "-o", "x.svg"}, dir.folder(), rss);
        EXPECT_EQ(shown.exitCode == 0, listedUsable) << lines[i] << "\n" << shown.errors;
        EXPECT_EQ(std::filesystem::exists(dir.file("x.svg")), listedUsable) << lines[i];
    }
    EXPECT_NE(lines[3].find("damaged: its offset 40 points into the library's header or directory"),
              std::string::npos)
        << lines[3];
    EXPECT_NE(lines[5].find("damaged: it does not start with a slide's identification text"),
              std::string::npos)
        << lines[5];
    EXPECT_NE(lines[6].find("damaged: the slide runs into the next one before its end record"),
              std::string::npos)
        << lines[6];
    EXPECT_NE(lines[8].find("too large to show: its lines and fills make more than 100000 separate strokes"),
              std::string::npos)
        << lines[8];
    const auto named =
        mvk::test::runCommandApart("cd " + dir.folder() + " && " + morvek() +
                                   " slide show mixed.slb \"$(printf 'line\\nbreak')\" -o y.svg");
    EXPECT_EQ(named.exitCode, 0) << named.errors;
    const auto missing = run("show mixed.slb \"$(printf 'no\\033[2Jname')\" -o z.svg");
    EXPECT_NE(missing.errors.find("has no slide named no^[[2Jname"), std::string::npos) << missing.errors;
}

// Without --size, a PNG of a tall slide is 1600 pixels high, not 1600 wide and as high as the
// slide's shape would make it.
TEST_F(SlideCommand, APictureOfATallSlideFitsItsLongerSideIn1600Pixels) {
    dir.write("tall.sld", RawSlide(100, 30000).vector(10, 0, 20, 30000).end().bytes());
    auto size = [&](const std::string& args) {
        const auto r = run("show tall.sld -o tall.png " + args);
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        const std::string png = dir.read("tall.png");
        auto big = [&](std::size_t at) {
            return png.size() < at + 4 ? 0u
                                       : (static_cast<unsigned char>(png[at]) << 24 |
                                          static_cast<unsigned char>(png[at + 1]) << 16 |
                                          static_cast<unsigned char>(png[at + 2]) << 8 |
                                          static_cast<unsigned char>(png[at + 3]));
        };
        return std::make_pair(big(16), big(20));  // the header chunk's width and height
    };
    const auto [width, height] = size("");
    EXPECT_EQ(height, 1600u);
    EXPECT_LT(width, 1600u);
    EXPECT_EQ(size("--size 200").first, 200u) << "a width asked for stays";
}

}  // namespace
