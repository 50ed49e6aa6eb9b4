// The DXF tag writer and the saves: reals in their shortest form (the same text the general
// algorithm gives), names and texts that cannot break the tag structure, non-finite values
// refused, and saves that are whole or nothing, follow symbolic links and clean up after an
// interrupted save.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

#include "platform/db/database.h"
#include "platform/db/dxf_writer.h"
#include "platform/win/whole_file.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using mvk::dxf::Writer;

// The text the file always had: std::to_chars's shortest form, ".0" on integral values.
std::string referenceReal(double v) {
    // Negative zero compares equal to 0.0, so this assignment turns -0.0 into +0.0; the reference
    // therefore writes "0.0" for both zeros, and the -0.0 case below requires formatReal to do the
    // same.
    if (v == 0.0)
        v = 0.0;
    // The shortest text of any double is at most a couple of dozen characters, so 64 bytes always
    // holds it.
    char buf[64];
    // With no precision argument, to_chars writes the shortest text that reads back as the same
    // double, in fixed or scientific form, whichever is shorter.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, end);
    // Only fixed integral text lacks a point or exponent: 99999 gives "99999", which becomes
    // "99999.0". 100000 gives "1e+05" because that is shorter than "100000", and it stays as it
    // is.
    if (s.find_first_of(".eE") == std::string::npos)
        s += ".0";
    return s;
}

// The fixed cases sit where the choice of form or digit count is delicate: both zeros, the switch
// from fixed to scientific (99999 against 100000), very large, tiny and subnormal values (5e-324),
// and neighbours of decimals whose shortest text needs seventeen digits.
TEST(DxfWriter, RealsAreTheShortestRoundTripText) {
    const double cases[] = {0.0,
                            -0.0,
                            1,
                            -1,
                            0.1,
                            3.25,
                            -12.5,
                            99999,
                            100000,
                            123456,
                            1e15,
                            1e14 + 1,
                            999999999999999,
                            0.001,
                            0.0001,
                            0.00012,
                            0.5e-8,
                            1.23456789,
                            12.00000001,
                            2.675,
                            1e-9,
                            297,
                            420,
                            0.625,
                            1.414,
                            3.175,
                            1e300,
                            -1e-300,
                            5e-324,
                            std::nextafter(0.1, 1.0),
                            0.30000000000000004,
                            1234567.25};
    // EXPECT rather than ASSERT, so every wrong case is reported and not only the first.
    for (double v : cases)
        EXPECT_EQ(Writer::formatReal(v), referenceReal(v)) << v;
    // Values of every kind the drawings hold: few decimals at every magnitude, and full ones.
    std::mt19937_64 rng(20261213);
    // A mantissa of up to ten digits divided by 10^0 to 10^12 gives values with few decimals at
    // many magnitudes; for example, 1234567 with three decimals gives 1234.567.
    std::uniform_int_distribution<long long> mantissa(-9999999999LL, 9999999999LL);
    // The magnitude exponent takes the full-precision values in ±1e4 from well below 1e-8 up to
    // about 1e20, across the fixed/scientific switch in both directions.
    std::uniform_int_distribution<int> decimals(0, 12), magnitude(-12, 16);
    std::uniform_real_distribution<double> any(-1e4, 1e4);
    // 200000 rounds of four values make 800000 comparisons. ASSERT stops at the first mismatch,
    // and hexfloat prints its exact bits so the case can be repeated.
    for (int i = 0; i < 200000; ++i) {
        double few = static_cast<double>(mantissa(rng)) / std::pow(10.0, decimals(rng));
        double scaled = any(rng) * std::pow(10.0, magnitude(rng));
        // The neighbours one step up and one step down from a short decimal have no short text, so
        // each easy value is checked together with the hardest values next to it.
        for (double v : {few, scaled, std::nextafter(few, 1e300), std::nextafter(few, -1e300)})
            ASSERT_EQ(Writer::formatReal(v), referenceReal(v)) << std::hexfloat << v;
    }
    // The reference would give "nan" here; formatReal instead gives an empty string.
    EXPECT_EQ(Writer::formatReal(std::nan("")), "") << "non-finite values have no text";
}

// Everything one writing session leaves behind: the sink's text, the writer's message, and the
// result of finish.
struct Written {
    std::string text;
    std::string error;
    bool ok;
};

// Each session gets a new string sink and Writer, so the cases cannot affect one another. finish
// is called before error() is read, so the message covers the whole session.
template <class F>
Written write(F&& tags) {
    Written w;
    mvk::dxf::StringSink sink(w.text);
    Writer out(sink);
    out.setContext("LINE", 0x2F);
    tags(out);
    // A refusal in any earlier call makes finish return false, even when later tags were valid.
    w.ok = out.finish();
    w.error = out.error();
    return w;
}

// From the cases: a name may not be empty or over 255 characters, and may not contain a control
// character, NUL, ';', or characters such as < > ". A '*' is allowed only as the first character,
// and only when reservedAllowed is true; other scripts such as Hangul are accepted.
TEST(DxfWriter, RefusesNamesThatBreakTheRulesAndEscapesTexts) {
    // Written raw, this name would end its value line and start a new LINE entity with its own
    // tags. It must be refused with or without a leading '*'.
    const std::string injection = "X\r\n  0\nLINE\n  8\n0\n 10\n0\n";
    struct Case {
        std::string name;
        bool reservedAllowed;
        bool valid;
    } cases[] = {
        {"CENTER", false, true},
        {"외형선", false, true},
        {"*Model_Space", true, true},
        {"*Model_Space", false, false},
        {injection, false, false},
        {"*" + injection, true, false},
        {"*A<B>\"", true, false},
        {"A*B", true, false},
        {"", false, false},
        {std::string(255, 'L'), false, true},
        {std::string(256, 'L'), false, false},
        {std::string("A\0B", 3), false, false},
        {"TAB\tNAME", false, false},
        {"semi;colon", false, false},
    };
    // Each name goes through the static validator and through a real write, so the two must agree.
    for (const auto& c : cases) {
        EXPECT_EQ(Writer::validSymbolName(c.name, c.reservedAllowed), c.valid) << c.name;
        Written w = write([&](Writer& out) {
            out.name(8, c.name, c.reservedAllowed);
            // The valid EOF tag after the name shows whether output continues. After a refusal the
            // sink stays empty, so one bad tag stops the whole session.
            out.str(0, "EOF");
        });
        EXPECT_EQ(w.ok, c.valid) << c.name;
        if (!c.valid) {
            // The message names the context set in write and the group code of the refused tag.
            EXPECT_NE(w.error.find("LINE 2F, group code 8"), std::string::npos) << w.error;
            EXPECT_EQ(w.text, "") << "nothing reaches the sink after a refusal";
        }
    }
    // Keywords are ours, but a control character there is refused all the same.
    EXPECT_FALSE(write([](Writer& out) { out.str(0, "LINE\n  8"); }).ok);
    // 999999 is outside the range of group codes, so even an ordinary keyword under it is refused.
    EXPECT_FALSE(write([](Writer& out) { out.str(999999, "LINE"); }).ok) << "not a group code";
    // Texts keep every character: line breaks and control characters become escapes.
    Written t = write([&](Writer& out) { out.text(1, "a\r\n  0\nLINE\x7F\tb"); });
    ASSERT_TRUE(t.ok) << t.error;
    // Each escape is \U+ with four uppercase hex digits: CR becomes \U+000D, LF \U+000A, DEL
    // \U+007F and tab \U+0009. The "  0" that follows is left as it is, because it is now inside
    // the one value line.
    EXPECT_EQ(t.text, "  1\na\\U+000D\\U+000A  0\\U+000ALINE\\U+007F\\U+0009b\n");
    // A byte that starts no whole character (cut short, an encoded surrogate half) is the
    // character of its value, and the bytes after it are read afresh: the "b" stays.
    Written broken = write([&](Writer& out) {
        // The literal is split so that "b" and "c" are not read as further hex digits of the \xC3
        // and \x80 escapes.
        out.text(1,
                 "a\xC3"
                 "b\xED\xA0\x80"
                 "c");
    });
    ASSERT_TRUE(broken.ok) << broken.error;
    // 0xC3 expects a continuation byte but is followed by 'b', so 0xC3 alone becomes \U+00C3 and
    // 'b' is read as a new character. The three following bytes would encode a surrogate half, so
    // each one becomes its own escape.
    EXPECT_EQ(broken.text, "  1\na\\U+00C3b\\U+00ED\\U+00A0\\U+0080c\n");
}

TEST(DxfWriter, RefusesNonFiniteValuesAndFormatsTheRest) {
    // NaN, positive infinity, and -HUGE_VAL, which is negative infinity for double.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -HUGE_VAL}) {
        // The bad value is the second coordinate. point writes x under the base code and y under
        // the base plus 10, as point2's "10" and "20" tags below show, so the message names group
        // code 20.
        Written w = write([&](Writer& out) { out.point(10, 1, bad, 0); });
        EXPECT_FALSE(w.ok);
        EXPECT_NE(w.error.find("group code 20: a value that is not a finite number"), std::string::npos)
            << w.error;
    }
    Written w = write([](Writer& out) {
        out.integer(90, -12);
        out.handle(5, 0x1A2F);
        out.angle(50, M_PI);
        out.real(1071, 0.5);
        out.point2(10, 1, 2);
    });
    ASSERT_TRUE(w.ok);
    // Each tag is two lines: the code right-aligned to three columns (" 90", "  5"), with 1071
    // written at full width, then the value. 0x1A2F is written as uppercase hex "1A2F", an angle
    // of pi radians as "180.0", and the integral 1 as "1.0".
    EXPECT_EQ(w.text, " 90\n-12\n  5\n1A2F\n 50\n180.0\n1071\n0.5\n 10\n1.0\n 20\n2.0\n");
}

// The sink sees the output only in blocks; every block except the last must be at most kBlockSize
// bytes.
TEST(DxfWriter, LongOutputGoesToTheSinkInBlocks) {
    struct Blocks : mvk::dxf::Sink {
        std::vector<std::size_t> sizes;
        std::string all;
        // Records each block's size and appends its bytes, so the joined output can be compared
        // with what was written.
        bool write(const char* data, std::size_t size, std::string&) override {
            sizes.push_back(size);
            all.append(data, size);
            return true;
        }
    } sink;
    Writer out(sink);
    // The text is 100 bytes longer than a block, so it cannot reach the sink in one piece.
    const std::string longText(Writer::kBlockSize + 100, 'x');
    for (int i = 0; i < 20000; ++i)
        out.real(10, i + 0.25);
    out.text(1, longText);
    ASSERT_TRUE(out.finish());
    ASSERT_GE(sink.sizes.size(), 3u);
    // Only the last block is unchecked; it may be of any size.
    for (std::size_t i = 0; i + 1 < sink.sizes.size(); ++i)
        EXPECT_LE(sink.sizes[i], Writer::kBlockSize);
    // 0 + 0.25 is written "0.25". The first twelve bytes are the first tag and the code of the
    // second, so the front of the output arrived in order.
    EXPECT_EQ(sink.all.substr(0, 12), " 10\n0.25\n 10");
    // The output ends with the whole long text and its newline, so nothing was lost where the text
    // crossed block boundaries.
    EXPECT_EQ(sink.all.substr(sink.all.size() - longText.size() - 1), longText + "\n");

    // A sink that refuses every block and sets the message. finish then returns false, and error()
    // gives the sink's message unchanged.
    struct Full : mvk::dxf::Sink {
        bool write(const char*, std::size_t, std::string& error) override {
            error = "no space left";
            return false;
        }
    } full;
    Writer failing(full);
    failing.text(1, longText);
    EXPECT_FALSE(failing.finish());
    EXPECT_EQ(failing.error(), "no space left");
}

// SetUp leaves model space open for write with one line from (0,0,0) to (1,2,0) in it.
// closeModelSpace sets ms to null, so TearDown does not close it a second time.
class Save : public ::testing::Test {
protected:
    void SetUp() override {
        // The last character of folder() is dropped, so that dir + "/name" has a single separator
        // between folder and name.
        dir = folder.folder().substr(0, folder.folder().size() - 1);
        AcDbBlockTable* bt = nullptr;
        // The block table is opened only to look up model space, and is closed at once, while ms
        // stays open for write.
        ASSERT_EQ(db.getBlockTable(bt, AcDb::kForRead), Acad::eOk);
        ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
        bt->close();
        addLine({0, 0, 0}, {1, 2, 0});
    }
    void TearDown() override {
        if (ms)
            ms->close();
    }
    void addLine(AcGePoint3d a, AcGePoint3d b) {
        auto* line = new AcDbLine(a, b);
        ASSERT_EQ(ms->appendAcDbEntity(line), Acad::eOk);
        line->close();
    }
    void closeModelSpace() {
        ms->close();
        ms = nullptr;
    }
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Collects every name in dir that contains ".morvek-tmp-", the temporary-file marker,
    // whichever save or process made it.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".morvek-tmp-") != std::string::npos)
                names.push_back(entry.path().filename().string());
        return names;
    }

    mvk::test::ScriptedFrontEnd frontEnd;
    mvk::test::TempFolder folder;
    std::string dir;
    AcDbDatabase db;
    AcDbBlockTableRecord* ms = nullptr;
};

// The NaN is the x of the line's second point, which is saved under group code 11; the fixture's
// own line stays valid.
TEST_F(Save, ANonFiniteCoordinateFailsTheSaveAndKeepsTheOldFile) {
    addLine({0, 0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0, 0});
    closeModelSpace();
    const std::string path = dir + "/keep.dxf";
    // The file holds known text first, so the failed save can be shown to leave it byte for byte
    // as it was.
    std::ofstream(path) << "old contents";
    EXPECT_EQ(db.dxfOut(path.c_str()), Acad::eFileWriteError);
    EXPECT_EQ(contents(path), "old contents");
    EXPECT_TRUE(leftovers().empty());
    EXPECT_NE(frontEnd.output().find("Can't save the drawing: LINE"), std::string::npos) << frontEnd.output();
    EXPECT_NE(frontEnd.output().find("not a finite number"), std::string::npos) << frontEnd.output();
    std::string error;
    // The save to a string fails the same way: it returns empty text, and the error names the tag.
    EXPECT_EQ(db.dxfOutToString(&error), "");
    EXPECT_NE(error.find("group code 11"), std::string::npos) << error;
}

TEST_F(Save, NamesThatWouldInjectTagsAreRefusedBeforeTheyReachTheFile) {
    // The table refuses such names; an entity that names one cannot be saved either.
    const std::string payload = "*X\r\n  0\nLINE\n  8\n0";
    // The record is never added to a table; only setName's checks are under test, so it is deleted
    // by hand.
    auto* rec = new AcDbLinetypeTableRecord();
    EXPECT_EQ(rec->setName(payload.c_str()), Acad::eInvalidSymbolTableName);
    EXPECT_EQ(rec->setName("*A<B>\""), Acad::eInvalidSymbolTableName);
    // A leading '*' is for the reserved names of blocks only.
    EXPECT_EQ(rec->setName("*OK"), Acad::eInvalidSymbolTableName);
    EXPECT_EQ(rec->setName("OK"), Acad::eOk);
    delete rec;
    auto* block = new AcDbBlockTableRecord();
    EXPECT_EQ(block->setName("*OK"), Acad::eOk);
    delete block;
    closeModelSpace();
    const std::string path = dir + "/clean.dxf";
    ASSERT_EQ(db.dxfOut(path.c_str()), Acad::eOk);
    // The fixture's one line is the whole drawing being saved here.
    std::string saved = contents(path);
    // Every value line of the saved file is one tag value: no line breaks inside values.
    EXPECT_EQ(saved.find('\r'), std::string::npos);
}

// link2.dxf (absolute) points to link.dxf, which points to real/target.dxf (relative). The save
// through the chain must write the target and leave both links in place.
TEST_F(Save, ASymbolicLinkIsFollowedAndStaysALink) {
    closeModelSpace();
    fs::create_directory(dir + "/real");
    std::ofstream(dir + "/real/target.dxf") << "old";
    fs::permissions(dir + "/real/target.dxf", fs::perms(0640));
    fs::create_symlink("real/target.dxf", dir + "/link.dxf");
    fs::create_symlink(dir + "/link.dxf", dir + "/link2.dxf");  // a chain, absolute
    ASSERT_EQ(db.dxfOut((dir + "/link2.dxf").c_str()), Acad::eOk);
    EXPECT_TRUE(fs::is_symlink(dir + "/link.dxf"));
    EXPECT_TRUE(fs::is_symlink(dir + "/link2.dxf"));
    // rfind with position 0 tests for a prefix: the target now starts with the first SECTION tag.
    EXPECT_EQ(contents(dir + "/real/target.dxf").rfind("  0\nSECTION\n", 0), 0u);
    // The target was given mode 0640 before the save, and the saved file keeps it.
    EXPECT_EQ(fs::status(dir + "/real/target.dxf").permissions(), fs::perms(0640)) << "the mode is kept";
    // A link to a file that does not exist yet creates that file.
    fs::create_symlink("real/new.dxf", dir + "/dangling.dxf");
    // The link's relative target is resolved from the link's own folder, so the new file appears
    // as real/new.dxf.
    ASSERT_EQ(db.dxfOut((dir + "/dangling.dxf").c_str()), Acad::eOk);
    EXPECT_TRUE(fs::is_symlink(dir + "/dangling.dxf"));
    EXPECT_TRUE(fs::is_regular_file(dir + "/real/new.dxf"));
    // A loop is refused.
    fs::create_symlink("loop-b.dxf", dir + "/loop-a.dxf");
    // The two links point at each other, so resolving them never reaches a file. The save fails,
    // and both links and the folder are left unchanged.
    fs::create_symlink("loop-a.dxf", dir + "/loop-b.dxf");
    EXPECT_EQ(db.dxfOut((dir + "/loop-a.dxf").c_str()), Acad::eFileWriteError);
    EXPECT_TRUE(fs::is_symlink(dir + "/loop-a.dxf"));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Save, ALaterSaveRemovesWhatAKilledSaveLeft) {
    closeModelSpace();
    const std::string path = dir + "/drawing.dxf";
    std::ofstream(path) << "old";
    // A save killed half-way: its temporary file stays, the target is untouched.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child kills itself only after open has created the temporary file and the first bytes
    // are written. Otherwise it exits normally, and the WIFSIGNALED assertion reports the failure.
    if (child == 0) {
        mvk::WholeFileWriter file;
        std::string error;
        if (file.open(path, &error) && file.write("  0\nSECTION\n", 12, &error))
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was to be killed while writing";
    // Exactly one temporary file, the killed child's, and the target still holds its old text.
    ASSERT_EQ(leftovers().size(), 1u);
    EXPECT_EQ(contents(path), "old");
    // One from an older run, and files that only look alike, which are not ours to remove.
    std::ofstream(path + ".morvek-tmp-a1B2c3") << "partial";
    std::ofstream(path + ".morvek-tmp-notours") << "keep";
    std::ofstream(dir + "/other.dxf.morvek-tmp-a1B2c3") << "another target's";
    // A save of the same file in progress elsewhere keeps its temporary file.
    mvk::WholeFileWriter live;
    std::string error;
    ASSERT_TRUE(live.open(path, &error)) << error;

    // After this save the child's file and the a1B2c3 file must be gone, while the other three
    // remain.
    ASSERT_EQ(db.dxfOut(path.c_str()), Acad::eOk);
    std::vector<std::string> left = leftovers();
    std::sort(left.begin(), left.end());
    // temporary() is the full path, but leftovers lists bare names, so only the filename is
    // compared.
    const std::string liveName = fs::path(live.temporary()).filename().string();
    std::vector<std::string> expected = {"drawing.dxf.morvek-tmp-notours", "other.dxf.morvek-tmp-a1B2c3",
                                         liveName};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(contents(path).rfind("  0\nSECTION\n", 0), 0u);
    live.abandon();
    // The name recorded before abandon is used if temporary() is empty by then.
    EXPECT_FALSE(fs::exists(live.temporary().empty() ? dir + "/" + liveName : live.temporary()));
}

}  // namespace
