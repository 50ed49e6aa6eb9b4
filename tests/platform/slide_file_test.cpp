// Slide files and libraries: records of both byte orders, fills, cut-short data, the writer's
// forms read back, library directories; and the image device context the previews are tested on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/image_dc.h"
#include "platform/ui/slide_file.h"

namespace {

using mvk::slide::Item;
using mvk::slide::Point;
using mvk::slide::Slide;

// Slide bytes written by hand, in either byte order.
class SlideBytes {
public:
    // The header is the identification, 'V', the byte 2, width and height, four ratio bytes and
    // two words; with the 17-byte identification this comes to 31 bytes. 0x1234 is written in the
    // chosen order, so its two bytes differ between the two orders.
    explicit SlideBytes(bool highFirst, int width = 100, int height = 50) : highFirst_(highFirst) {
        bytes_ = std::string(mvk::slide::kSlideIdentification);
        bytes_ += 'V';
        bytes_ += '\x02';
        word(width);
        word(height);
        bytes_ += std::string("\x80\x96\x98\x00", 4);  // 1.0, always low byte first
        word(2);
        word(0x1234);
    }
    // Writes the low 16 bits of v as two bytes, high first or low first as the constructor chose.
    SlideBytes& word(int v) {
        const char hi = static_cast<char>((v >> 8) & 0xFF), lo = static_cast<char>(v & 0xFF);
        bytes_ += highFirst_ ? std::string{hi, lo} : std::string{lo, hi};
        return *this;
    }
    // Single bytes, masked so that -5 is written as 0xFB.
    SlideBytes& raw(std::initializer_list<int> bs) {
        for (int b : bs)
            bytes_ += static_cast<char>(b & 0xFF);
        return *this;
    }
    SlideBytes& vector(int x0, int y0, int x1, int y1) { return word(x0).word(y0).word(x1).word(y1); }
    // The first word has 0xFB as its high byte and dx0 as its low byte, in word order; the three
    // further bytes are single bytes, so the record is five bytes in either order.
    SlideBytes& offsetVector(int dx0, int dy0, int dx1, int dy1) {
        return word(0xFB00 | (dx0 & 0xFF)).raw({dy0, dx1, dy1});
    }
    // Three bytes: a word of 0xFE and dx, then the byte dy.
    SlideBytes& commonEnd(int dx, int dy) { return word(0xFE00 | (dx & 0xFF)).raw({dy}); }
    SlideBytes& colour(int c) { return word(0xFF00 | c); }
    // y is masked to 16 bits, so -1 is written as 0xFFFF and -9 as 0xFFF7, the forms that end a
    // polygon.
    SlideBytes& fill(int x, int y) { return word(0xFD00).word(x).word(y & 0xFFFF); }
    SlideBytes& end() { return word(0xFC00); }
    const std::string& bytes() const { return bytes_; }

private:
    bool highFirst_;
    std::string bytes_;
};

// Reads a whole slide from memory and checks that readSlide reports it whole or not as expectWhole
// says; the slide is returned in either case.
Slide read(const std::string& bytes, bool expectWhole = true) {
    mvk::slide::MemorySource source(bytes);
    Slide slide;
    std::string error;
    EXPECT_EQ(mvk::slide::readSlide(source, slide, &error), expectWhole) << error;
    return slide;
}

Item line(Point a, Point b, int colour) {
    return Item{Item::Kind::Line, colour, {a, b}};
}
Item fill(std::vector<Point> points, int colour) {
    return Item{Item::Kind::Fill, colour, std::move(points)};
}

// gtest's EXPECT_EQ would need a printer for Item, so the tests compare with this and EXPECT_TRUE.
bool operator==(const Item& a, const Item& b) {
    return a.kind == b.kind && a.colour == b.colour && a.points == b.points;
}

// Every record kind, in both byte orders: the same picture.
TEST(SlideReader, ReadsEveryRecordKindInBothByteOrders) {
    // The same records, once in each byte order, must give the same items.
    for (bool highFirst : {false, true}) {
        SCOPED_TRACE(highFirst ? "high byte first" : "low byte first");
        SlideBytes s(highFirst);
        s.vector(10, 20, 30, 40)         // last point becomes (10, 20)
            .offsetVector(5, -5, -3, 2)  // (15, 15) to (7, 22); last (15, 15)
            .commonEnd(4, 6)             // (15, 15) to (19, 21); last (19, 21)
            .colour(3)
            .word(0x8012)  // no defined record: passed over
            .commonEnd(-1, -1)
            .fill(0, -1)  // a new polygon
            .fill(1, 1)
            .fill(9, 1)
            .fill(5, 8)
            .fill(0, -9)  // 0xFFF7: close and fill
            .end();
        const Slide slide = read(s.bytes());
        EXPECT_EQ(slide.width, 100);
        EXPECT_EQ(slide.height, 50);
        EXPECT_DOUBLE_EQ(slide.aspectRatio, 1.0);
        // Lines take colour 7 until the colour record; the offsets count from the last point, so
        // (10, 20) plus (5, -5) and (-3, 2) gives (15, 15) to (7, 22), and (19, 21) plus (-1, -1)
        // gives (18, 20); the 0xFFF7 record fills the three vertices collected.
        const std::vector<Item> expected = {
            line({10, 20}, {30, 40}, 7), line({15, 15}, {7, 22}, 7),        line({15, 15}, {19, 21}, 7),
            line({19, 21}, {18, 20}, 3), fill({{1, 1}, {9, 1}, {5, 8}}, 3),
        };
        ASSERT_EQ(slide.items.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(slide.items[i] == expected[i]) << "item " << i;
    }
}

// The forms a negative fill y takes: the 0xF7 form always closes; any other closes what was
// collected and otherwise starts a new polygon; a polygon keeps at most 15 vertices.
TEST(SlideReader, FillPolygonsEndAsTheToolsEndThem) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> records;
        std::vector<std::size_t> fills;  // vertex counts of the fills drawn
    };
    const std::vector<Case> cases = {
        {"ended by y = -1", {{3, -1}, {0, 0}, {9, 0}, {9, 9}, {0, -1}}, {3}},
        {"ended by the 0xF7 form", {{3, -1}, {0, 0}, {9, 0}, {9, 9}, {0, -9}}, {3}},
        {"a start with nothing collected", {{0, -1}, {0, -1}, {0, 0}, {9, 0}, {9, 9}, {0, -1}}, {3}},
        {"two polygons",
         {{3, -1}, {0, 0}, {9, 0}, {9, 9}, {0, -1}, {3, -1}, {1, 1}, {2, 2}, {3, 1}, {0, -2}},
         {3, 3}},
        {"never ended", {{3, -1}, {0, 0}, {9, 0}, {9, 9}}, {}},
        {"the 0xF7 form with nothing collected", {{0, -9}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlideBytes s(false);
        for (auto [x, y] : c.records)
            s.fill(x, y);
        const Slide slide = read(s.end().bytes());
        std::vector<std::size_t> fills;
        for (const Item& item : slide.items)
            fills.push_back(item.points.size());
        EXPECT_EQ(fills, c.fills);
    }
    // One start, 20 vertices (i, i) and an end: only the first 15 vertices are kept, so the last
    // is (14, 14).
    SlideBytes many(false);
    many.fill(20, -1);
    for (int i = 0; i < 20; ++i)
        many.fill(i, i);
    const Slide slide = read(many.fill(0, -1).end().bytes());
    ASSERT_EQ(slide.items.size(), 1u);
    EXPECT_EQ(slide.items[0].points.size(), 15u) << "the vertices beyond the buffer are dropped";
    EXPECT_EQ(slide.items[0].points.back(), (Point{14, 14}));
}

// Data that ends anywhere before the end record gives what was read before the cut.
TEST(SlideReader, DataCutShortEndsTheReadingWithWhatWasRead) {
    // The whole slide gives four items: three lines and a fill of three vertices.
    SlideBytes s(false);
    s.vector(1, 2, 3, 4)
        .offsetVector(1, 1, 2, 2)
        .commonEnd(1, 1)
        .colour(1)
        .fill(0, -1)
        .fill(1, 1)
        .fill(2, 2)
        .fill(3, 1);
    s.fill(0, -1).end();
    const std::string whole = s.bytes();
    ASSERT_EQ(read(whole).items.size(), 4u);
    // Cut 0 leaves no header at all; every cut short of the whole must fail with an error.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        mvk::slide::MemorySource source(std::string_view(whole).substr(0, cut));
        Slide slide;
        std::string error;
        EXPECT_FALSE(mvk::slide::readSlide(source, slide, &error)) << cut;
        EXPECT_FALSE(error.empty());
        // Only when the last two bytes, the end record, are missing has the fill's closing record
        // been read whole, so only then may the fill be drawn.
        if (cut < whole.size() - 2) {
            EXPECT_LE(slide.items.size(), 3u) << "the fill's end record is needed to fill it";
        }
    }
}

// A slide draws at most kMaxSlidePoints points (lines one each, fills a vertex each): one more and
// the reading stops there, however many bytes follow.
TEST(SlideReader, ASlideDrawsAtMostTheMostPointsASlideMay) {
    // Each case sits just at the most points or one line or one four-vertex fill beyond it.
    struct Case {
        const char* name;
        int lines, fills;  // fills of four vertices
        mvk::slide::ReadEnd end;
    } cases[] = {
        {"lines up to the most", static_cast<int>(mvk::slide::kMaxSlidePoints), 0,
         mvk::slide::ReadEnd::EndRecord},
        {"one line more", static_cast<int>(mvk::slide::kMaxSlidePoints) + 1, 0,
         mvk::slide::ReadEnd::TooLarge},
        {"fills up to the most", 0, static_cast<int>(mvk::slide::kMaxSlidePoints / 4),
         mvk::slide::ReadEnd::EndRecord},
        {"one fill more", 0, static_cast<int>(mvk::slide::kMaxSlidePoints / 4) + 1,
         mvk::slide::ReadEnd::TooLarge},
    };
    // Counts what readRecords hands on: one point a line, and the vertex count of each fill.
    class Counter : public mvk::slide::Visitor {
    public:
        void line(Point, Point, int) override { ++points; }
        void fill(const Point*, int count, int) override { points += static_cast<std::uint64_t>(count); }
        std::uint64_t points = 0;
    };
    for (const Case& c : cases) {
        SlideBytes s(false);
        // The first line is a full vector, and each further line is a three-byte common-end record
        // stepping one to the right.
        if (c.lines > 0)
            s.vector(1, 1, 2, 2);
        for (int i = 1; i < c.lines; ++i)
            s.commonEnd(1, 0);
        for (int i = 0; i < c.fills; ++i)
            s.fill(0, -1).fill(1, 1).fill(2, 1).fill(2, 2).fill(1, 2).fill(0, -9);
        s.end();
        const std::string& bytes = s.bytes();
        mvk::slide::MemorySource source(bytes);
        mvk::slide::Header header;
        ASSERT_TRUE(mvk::slide::readHeader(source, header));
        Counter counter;
        EXPECT_EQ(mvk::slide::readRecords(source, header, counter), c.end) << c.name;
        EXPECT_LE(counter.points, mvk::slide::kMaxSlidePoints) << c.name;
        // TooLarge has to stop before the end record, so bytes are still unread.
        if (c.end == mvk::slide::ReadEnd::TooLarge) {
            EXPECT_LT(source.position(), bytes.size()) << c.name << ": read on past the most points";
        }
    }
}

// A slice of a source ends where it ends: reads that would cross its end fail, seeks outside it
// fail, offsets are the source's own.
TEST(SliceSource, EndsWhereTheSliceEnds) {
    const std::string bytes = "0123456789";
    mvk::slide::MemorySource whole(bytes);
    // The third argument is an end offset: the slice is bytes 2 up to 6 of the whole, and size()
    // reports that end.
    mvk::slide::SliceSource slice(whole, 2, 6);
    EXPECT_EQ(slice.position(), 2u);
    EXPECT_EQ(slice.size(), 6u);
    std::uint8_t b[4] = {};
    EXPECT_TRUE(slice.read(b, 3));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 3), "234");
    // Bytes 5 and 6 are asked for but the slice ends at 6, so only 5 is left; the read fails and
    // the position is then 6.
    EXPECT_FALSE(slice.read(b, 2)) << "only 5 is left";
    EXPECT_EQ(slice.position(), 6u);
    EXPECT_FALSE(slice.seek(1));
    EXPECT_FALSE(slice.seek(7));
    EXPECT_TRUE(slice.seek(5));
    EXPECT_TRUE(slice.read(b, 1));
    EXPECT_EQ(b[0], '5');
    // The end 100 lies past the source's 10 bytes, so it is held to 10.
    mvk::slide::SliceSource beyond(whole, 4, 100);
    EXPECT_EQ(beyond.size(), 10u) << "no further than the source";
}

// A slide read back from the writer is the slide written (a line may come back reversed);
// chains of short lines take the three-byte form.
TEST(SlideWriter, WritesWhatTheReaderReadsBack) {
    Slide slide;
    slide.width = 1000;
    slide.height = 800;
    slide.aspectRatio = 1.25;
    // The items are chosen so the writer has to use each record form the comments name.
    slide.items = {
        line({100, 100}, {200, 100}, 7),  // far from the last point: a full vector
        line({200, 100}, {250, 150}, 7),  // on from its end: three bytes
        line({250, 150}, {260, 170}, 1),  // after a colour change
        line({300, 250}, {310, 240}, 1),  // near the last point: an offset vector
        line({5, 5}, {5, 5}, 2),          // a dot
        fill({{10, 10}, {20, 10}, {15, 18}}, 5),
        line({900, 700}, {0, 0}, 16),
    };
    std::string bytes, error;
    ASSERT_TRUE(mvk::slide::writeSlide(slide, bytes, &error)) << error;
    // The first 17 bytes are the slide identification.
    EXPECT_EQ(bytes.compare(0, 17, mvk::slide::kSlideIdentification), 0);
    const Slide back = read(bytes);
    EXPECT_EQ(back.width, 1000);
    EXPECT_EQ(back.height, 800);
    EXPECT_NEAR(back.aspectRatio, 1.25, 1e-7);
    ASSERT_EQ(back.items.size(), slide.items.size());
    for (std::size_t i = 0; i < slide.items.size(); ++i) {
        Item got = back.items[i];
        // A line may come back with its ends swapped, so its ends are swapped back before
        // comparing.
        if (got.kind == Item::Kind::Line && got.points != slide.items[i].points)
            std::swap(got.points[0], got.points[1]);
        EXPECT_TRUE(got == slide.items[i]) << "item " << i;
    }

    Slide chain;
    chain.width = chain.height = 1000;
    for (int i = 0; i < 100; ++i)
        chain.items.push_back(line({500 + i, 500 + i % 2}, {501 + i, 500 + (i + 1) % 2}, 7));
    ASSERT_TRUE(mvk::slide::writeSlide(chain, bytes, &error)) << error;
    // 31 header bytes, one 8-byte vector, 99 three-byte common-end records and the 2-byte end
    // record: 338 bytes. No colour record is counted, since the lines are colour 7.
    EXPECT_EQ(bytes.size(), 31u + 8 + 99 * 3 + 2) << "one vector, then three bytes a line";
    const Slide chainBack = read(bytes);
    ASSERT_EQ(chainBack.items.size(), 100u);
    EXPECT_EQ(chainBack.items[99].points[1], (Point{600, 500}));
}

TEST(SlideWriter, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* what;
        Slide slide;
    };
    // Builds a 100 by 100 slide holding the one item.
    auto with = [](Item item) {
        Slide s;
        s.width = s.height = 100;
        s.items = {std::move(item)};
        return s;
    };
    Slide noWidth;
    noWidth.height = 10;
    // Each slide breaks one limit: the width, the coordinate range 0 to 32767, colours up to 255,
    // or a fill of 2 or 11 vertices, where the fill above had 3.
    const std::vector<Case> cases = {
        {"no width", noWidth},
        {"a coordinate above 32767", with(line({0, 0}, {40000, 0}, 7))},
        {"a negative coordinate", with(line({-1, 0}, {4, 0}, 7))},
        {"colour 256", with(line({0, 0}, {1, 1}, 256))},
        {"a fill of two vertices", with(fill({{0, 0}, {1, 1}}, 1))},
        {"a fill of eleven vertices", with(fill(std::vector<Point>(11, Point{1, 1}), 1))},
    };
    for (const Case& c : cases) {
        std::string bytes = "kept", error;
        EXPECT_FALSE(mvk::slide::writeSlide(c.slide, bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // A refused slide leaves the output string as it was.
        EXPECT_EQ(bytes, "kept") << c.what;
    }
}

// A one-line slide whose first point has x, so slides in a library can be told apart.
std::string smallSlide(int x) {
    Slide s;
    s.width = s.height = 100;
    s.items = {line({x, 0}, {x, 50}, 1)};
    std::string bytes;
    EXPECT_TRUE(mvk::slide::writeSlide(s, bytes, nullptr));
    return bytes;
}

TEST(SlideLibrary, FindsSlidesByNameInAnyLetterCase) {
    std::string library, error;
    ASSERT_TRUE(
        mvk::slide::writeLibrary({{"0_front_2", smallSlide(1)}, {"Side", smallSlide(2)}}, library, &error))
        << error;
    // The first 28 bytes are the library identification.
    EXPECT_EQ(library.compare(0, 28, mvk::slide::kLibraryIdentification), 0);
    mvk::slide::MemorySource source(library);
    const mvk::slide::Directory directory = mvk::slide::readDirectory(source);
    EXPECT_TRUE(directory.complete);
    ASSERT_EQ(directory.entries.size(), 2u);
    EXPECT_EQ(directory.entries[0].name, "0_front_2");
    // 32 header bytes, then 36-byte entries for the two slides and a closing entry, so the first
    // slide starts at byte 140.
    EXPECT_EQ(directory.entries[0].offset, 32u + 3 * 36);
    for (const char* name : {"SIDE", "side", "0_FRONT_2"}) {
        // findSlide leaves the source at the slide, so readSlide reads it from there.
        ASSERT_TRUE(mvk::slide::findSlide(source, name)) << name;
        Slide slide;
        ASSERT_TRUE(mvk::slide::readSlide(source, slide, nullptr)) << name;
        EXPECT_EQ(slide.items.at(0).points[0].x, name[0] == '0' ? 1 : 2) << name;
    }
    // Names must match whole: "sid" finds nothing, and neither does the empty name of the closing
    // entry.
    EXPECT_FALSE(mvk::slide::findSlide(source, "sid"));
    EXPECT_FALSE(mvk::slide::findSlide(source, "")) << "the closing entry is no slide";
}

// A library cut short anywhere: the directory read so far, slides before the cut found.
TEST(SlideLibrary, ALibraryCutShortKeepsWhatLiesBeforeTheCut) {
    std::string library;
    ASSERT_TRUE(mvk::slide::writeLibrary({{"a", smallSlide(1)}, {"b", smallSlide(2)}}, library, nullptr));
    // a starts at 140 and ends where b starts.
    const std::size_t firstSlide = 32 + 3 * 36, secondSlide = firstSlide + smallSlide(1).size();
    for (std::size_t cut = 0; cut < library.size(); ++cut) {
        SCOPED_TRACE(cut);
        mvk::slide::MemorySource source(std::string_view(library).substr(0, cut));
        const mvk::slide::Directory directory = mvk::slide::readDirectory(source);
        // The directory is complete once the closing entry is in, at 140 bytes; a cut below 68
        // holds no entry, and below 104 one.
        EXPECT_EQ(directory.complete, cut >= firstSlide);
        EXPECT_EQ(directory.entries.size(), cut < 32 + 36 ? 0u : cut < 32 + 72 ? 1u : 2u);
        Slide slide;
        const bool a = mvk::slide::findSlide(source, "a") && mvk::slide::readSlide(source, slide, nullptr);
        // a can be found and read only when all of its bytes, up to b's start, are in.
        EXPECT_EQ(a, cut >= secondSlide);
    }
}

// Where each entry's slide lies: after the directory, up to the next slide's start, and why an
// entry has none.
TEST(SlideLibrary, PlacesEachSlideUpToTheNextAndRefusesEntriesWithoutOne) {
    // The directory ends at 32 + 36 * 7 = 284; the file is 1000 bytes.
    const std::uint64_t end = 32 + 36 * 7, size = 1000;
    mvk::slide::Directory directory;
    directory.complete = true;
    directory.end = end;
    directory.entries = {{"a", static_cast<std::uint32_t>(end)},
                         {"b", 600},
                         {"alias", 600},
                         {"header", 8},
                         {"directory", 40},
                         {"after", 1000},
                         {"A", 700}};
    struct Expected {
        std::uint64_t begin, end;
        const char* problem;
    } expected[] = {
        {end, 600, ""},
        {600, 700, ""},
        {600, 700, ""},
        {0, 0, "its offset 8 points into the library's header or directory"},
        {0, 0, "its offset 40 points into the library's header or directory"},
        {0, 0, "its offset 1000 lies beyond the end of the file"},
        {0, 0, "its name repeats the name of an earlier slide"},
    };
    const auto places = mvk::slide::placeSlides(directory, size);
    ASSERT_EQ(places.size(), std::size(expected));
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(directory.entries[i].name);
        // The problem must begin with the expected text; it may go on after it, as in the message
        // checked further down.
        EXPECT_EQ(places[i].problem.find(expected[i].problem), 0u) << places[i].problem;
        EXPECT_EQ(places[i].problem.empty(), *expected[i].problem == '\0');
        if (places[i].problem.empty()) {
            EXPECT_EQ(places[i].begin, expected[i].begin);
            EXPECT_EQ(places[i].end, expected[i].end);
        }
    }
    // With the directory incomplete, every entry gets the same problem.
    directory.complete = false;
    for (const auto& place : mvk::slide::placeSlides(directory, size))
        EXPECT_EQ(place.problem, "the library ends inside its directory");
}

// The preview's search: the first entry of a name, refused when it points into the directory.
TEST(SlideLibrary, LocatingASlideRefusesAnEntryIntoTheDirectory) {
    std::string library;
    ASSERT_TRUE(mvk::slide::writeLibrary({{"a", smallSlide(1)}, {"b", smallSlide(2)}}, library, nullptr));
    // Bytes 32 and 33 of the second 36-byte entry are its offset, written low byte first; they now
    // hold 40.
    library[32 + 36 + 32] = 40;  // b's offset: into the directory
    library[32 + 36 + 33] = 0;
    mvk::slide::MemorySource source(library);
    mvk::slide::Place place;
    std::string why;
    EXPECT_TRUE(mvk::slide::locateSlide(source, "A", place, &why)) << why;
    EXPECT_EQ(place.begin, 32u + 3 * 36);
    // b's offset no longer comes after a's, so a runs to the end of the file.
    EXPECT_EQ(place.end, library.size());
    EXPECT_FALSE(mvk::slide::locateSlide(source, "b", place, &why));
    EXPECT_EQ(why, "its offset 40 points into the library's header or directory, not to a slide");
    EXPECT_FALSE(mvk::slide::locateSlide(source, "c", place, &why));
    EXPECT_EQ(why, "there is no slide of that name");
}

TEST(SlideLibrary, RefusesNamesTheDirectoryCannotHold) {
    const std::string slide = smallSlide(1);
    // Each is refused: an empty name, 32 characters, a blank, a tab, two names differing only in
    // case, and bytes above 127; 31 characters are still accepted below.
    const std::vector<std::vector<std::string>> cases = {
        {""}, {std::string(32, 'a')}, {"with blank"}, {"tab\t"}, {"same", "SAME"}, {"\xed\x95\x9c"},
    };
    for (const auto& names : cases) {
        std::vector<std::pair<std::string, std::string>> slides;
        for (const std::string& n : names)
            slides.emplace_back(n, slide);
        std::string bytes, error;
        EXPECT_FALSE(mvk::slide::writeLibrary(slides, bytes, &error)) << names[0];
        EXPECT_FALSE(error.empty());
    }
    std::string bytes;
    EXPECT_TRUE(mvk::slide::writeLibrary({{std::string(31, 'a'), slide}}, bytes, nullptr));
}

TEST(SlideColours, PreviewColoursFollowTheTableAndShowOthersAs7) {
    // 17, 200 and -1 all give 0xFFFFFF, the value colour 7 gives.
    const std::vector<std::pair<int, unsigned>> cases = {
        {0, 0x000000},  {1, 0xFF0000},  {7, 0xFFFFFF},  {9, 0xC0C0C0},   {11, 0xFF7F7F}, {13, 0xA55252},
        {15, 0x7F3F3F}, {16, 0x4C0000}, {17, 0xFFFFFF}, {200, 0xFFFFFF}, {-1, 0xFFFFFF},
    };
    for (auto [colour, rgb] : cases)
        EXPECT_EQ(mvk::slide::previewColour(colour), rgb) << colour;
}

// The image back-end: lines with both ends, polygons filled and outlined, clipped to the raster.
TEST(ImageDC, DrawsLinesWithBothEndsAndFilledPolygons) {
    // An 8 by 6 raster, every pixel black at the start.
    mvk::ImageDC dc(8, 6, RGB(0, 0, 0));
    CPen red(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush green(RGB(0, 255, 0));
    dc.SelectObject(&red);
    dc.MoveTo(1, 0);
    // Both ends are drawn: x from 1 to 4 on row 0.
    dc.LineTo(4, 0);
    dc.SelectObject(&green);
    const POINT square[] = {{1, 2}, {4, 2}, {4, 5}, {1, 5}};
    // The pen is still red, so the square is outlined red on all four edges, including x = 4 and y
    // = 5, and filled green inside, at x 2 to 3 and y 3 to 4.
    dc.Polygon(square, 4);
    dc.MoveTo(-1000000000, 1);
    dc.LineTo(1000000000, 1);  // far outside: cut to the raster, row 1 whole
    const char* expected[] = {
        ".RRRR...",  //
        "RRRRRRRR",  //
        ".RRRR...",  //
        ".RGGR...",  //
        ".RGGR...",  //
        ".RRRR...",
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const COLORREF want = expected[y][x] == 'R'   ? RGB(255, 0, 0)
                                  : expected[y][x] == 'G' ? RGB(0, 255, 0)
                                                          : RGB(0, 0, 0);
            EXPECT_EQ(dc.pixel(x, y), want) << x << "," << y;
        }
    // The binary PPM header, then three bytes per pixel: 11 + 144 bytes.
    EXPECT_EQ(dc.toPpm().size(), std::string("P6\n8 6\n255\n").size() + 8 * 6 * 3);
}

}  // namespace
