// The catalogue file: byte layout, the text-mode translation in both directions, the value
// conversions, damaged files, and the writer's refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_global.h"
#include "catalogue/spec_code.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

// Byte i holds bits 8i to 8i+7 of the value taken as unsigned, so the result is little-endian and
// negatives come out in two's complement: le32(10) is 0A 00 00 00 and le32(-1) is FF FF FF FF.
std::string le32(std::int32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
    return s;
}

// Catalogue content before the text-mode translation.
std::string record(std::int32_t type, const std::vector<std::string>& texts) {
    // A record is its 4-byte type code followed, for each text, by a 4-byte length and the text's
    // bytes with no terminator; ones(23) gives 4 + 23 × (4 + 1) = 119 bytes.
    std::string r = le32(type);
    for (const std::string& t : texts)
        r += le32(static_cast<std::int32_t>(t.size())) + t;
    return r;
}

// "1" converts to 1 both as an integer and as a number, so every value of such a record is 1.
std::vector<std::string> ones(std::size_t n) {
    return std::vector<std::string>(n, "1");
}

// The byte layout is tested on records of made-up values, which the drawing rules would refuse:
// parse() keeps every record, the way `catalogue check` reads a file.
struct Catalogue : ::testing::Test {
    // The fastener tables are filled first because the parser looks up the bolt and tap rows while
    // it reads.
    Catalogue() { FillFastenerTables(global); }
    CatalogueResult parse(const std::string& fileBytes) {
        // Records go into global.seriesList, and "MORVEK.DAX" is the name every message starts
        // with.
        return ParseCatalogue(fileBytes, global, global.seriesList, "MORVEK.DAX", RecordRules::KeepAll);
    }
    ZTKazGlobal global;
};

TEST_F(Catalogue, EmptyAndNegativeCountsGiveAnEmptyCatalogue) {
    // Each file is only the 4-byte count; zero and any negative count both read as no records.
    for (std::int32_t count : {0, -1, -100000}) {
        CatalogueResult r = parse(le32(count));
        EXPECT_TRUE(r.ok()) << count << r.message;
        EXPECT_TRUE(global.seriesList.empty());
    }
}

TEST_F(Catalogue, HeliFlexibleRecordWithOneCharacterTextsIs119Bytes) {
    std::string rec = record(kTypeHC, ones(23));
    EXPECT_EQ(rec.size(), 119u);
    ASSERT_TRUE(parse(le32(1) + rec).ok());
    ASSERT_EQ(global.seriesList.size(), 1u);
    // The cast holds only because the single record was written with the HC type code.
    auto& hc = static_cast<LCHCSeries&>(*global.seriesList[0]);
    EXPECT_EQ(hc.hubStyle, 1);
    EXPECT_EQ(hc.dim23, 1.0);
    EXPECT_EQ(hc.hc25, 1.0);
}

TEST_F(Catalogue, ValuesConvertAsAtoiAndAtof) {
    std::vector<std::string> texts = ones(26);
    // Traced values: " 2.9xyz" gives 2, "-1.5e1mm" gives -15, "abc" and "" give 0, and "+3" gives
    // a bolt row of size 3.
    texts[0] = " 2.9xyz";       // hubStyle: integer conversion
    texts[1] = "  16.000";      // outerDiameter
    texts[2] = "-1.5e1mm";      // overallLength
    texts[3] = "abc";           // minBore: no number
    texts[4] = "";              // maxBore: empty
    texts[7] = "+3";            // clampBoltSize
    texts[8] = "2.6";           // setScrewSize: no tap row of that size
    texts[25] = "99999999999";  // jcCount: beyond int, clamped
    ASSERT_TRUE(parse(le32(1) + record(kTypeJC, texts)).ok());
    auto& jc = static_cast<LCJCSeries&>(*global.seriesList[0]);
    EXPECT_EQ(jc.hubStyle, 2);
    EXPECT_EQ(jc.outerDiameter, 16.0);
    EXPECT_EQ(jc.overallLength, -15.0);
    EXPECT_EQ(jc.minBore, 0.0);
    EXPECT_EQ(jc.maxBore, 0.0);
    EXPECT_EQ(jc.jcCount, 2147483647);
    ASSERT_NE(jc.bolt, nullptr) << "rows are looked up while reading";
    EXPECT_EQ(jc.bolt->size, 3.0);
    ASSERT_NE(jc.tap, nullptr);
    EXPECT_EQ(jc.tap->size, 2.6);
}

TEST_F(Catalogue, TextModeTranslation) {
    // Ten records: the count holds 0x0A, which the file stores as 0D 0A.
    std::string content = le32(10);
    for (int i = 0; i < 10; ++i)
        content += record(kTypeHC, ones(23));
    std::string file = ToTextMode(content);
    EXPECT_EQ(file.substr(0, 5), std::string("\x0D\x0A\x00\x00\x00", 5));
    EXPECT_EQ(FromTextMode(file), content);
    // The text-mode file is parsed as it is; the parser undoes the translation itself.
    ASSERT_TRUE(parse(file).ok());
    EXPECT_EQ(global.seriesList.size(), 10u);

    struct Case {
        std::string file;
        std::string content;
    } cases[] = {
        {"a\r\nb", "a\nb"},
        {"a\rb", "a\rb"},
        {"a\r\r\nb", "a\r\nb"},
        {"a\r", "a\r"},
        {"ab\x1A"
         "cd",
         "ab"},
        {std::string("\x1A", 1), ""},
        {"\r\n\r\n", "\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromTextMode(c.file), c.content) << c.file;
    // In the other direction only \n gains a \r; a \r already present is left alone.
    EXPECT_EQ(ToTextMode("a\nb\r"), "a\r\nb\r");
}

TEST_F(Catalogue, DamagedFilesAreRefusedWholeNamingFileAndRecord) {
    // An OC record of 28 one-byte texts is 4 + 28 × 5 = 144 bytes, so a count and one such record
    // end at byte 148, as the messages below state.
    const std::string good = record(kTypeOC, ones(28));
    // 1024 bytes is one over the longest value accepted; the 1023-byte value at the end still
    // parses.
    std::string longText(1024, '1');
    struct Case {
        const char* what;
        std::string file;
        const char* mention;
    } cases[] = {
        {"count cut", std::string("\x01\x00", 2), "record count"},
        {"type code 4", le32(2) + good + le32(4), "record 2 of 2: type code 4"},
        {"type code -1", le32(1) + le32(-1), "type code -1"},
        {"value of 1024 bytes", le32(1) + le32(kTypeHC) + le32(1024) + longText,
         "record 1 of 1 (HC), value 1 (hubStyle)"},
        {"negative length", le32(1) + le32(kTypeHC) + le32(-5), "length -5"},
        {"ends before a record", le32(3) + good + good, "record 3 of 3: the file ends"},
        {"ends inside a text", le32(1) + good.substr(0, good.size() - 1),
         "value 28 (oc30): the file ends inside"},
        {"0x1A stops the file early", ToTextMode(le32(1) + good).substr(0, 30) + "\x1A" + ToTextMode(good),
         "the file ends"},
        {"bytes after the last record", le32(1) + good + "x",
         "the 1 records of its count end at byte 148, but 1 more bytes follow"},
        {"records after a zero count", le32(0) + good, "0 records of its count end at byte 4"},
        {"records after a negative count", le32(-3) + good,
         "the 0 records of its count end at byte 4, but 144 more bytes follow"},
    };
    // Every case must be refused whole with status Invalid, a message starting with the file name,
    // and no records kept.
    for (const Case& c : cases) {
        // The list is cleared first so that the emptiness check sees only what this parse left.
        global.seriesList.clear();
        CatalogueResult r = parse(c.file);
        EXPECT_EQ(r.status, CatalogueResult::Status::Invalid) << c.what;
        EXPECT_NE(r.message.find("MORVEK.DAX: "), std::string::npos) << r.message;
        EXPECT_NE(r.message.find(c.mention), std::string::npos) << c.what << ": " << r.message;
        EXPECT_TRUE(global.seriesList.empty()) << c.what << ": nothing of a damaged file is kept";
    }
    // A value of exactly 1023 bytes is still valid.
    global.seriesList.clear();
    std::vector<std::string> texts = ones(23);
    texts[1] = std::string(1023, '7');
    EXPECT_TRUE(parse(le32(1) + record(kTypeHC, texts)).ok());
}

TEST_F(Catalogue, WritingWhatWasReadGivesTheSameBytesInShortForm) {
    // Texts 2 to 4 carry trailing zeros that the writer drops; "10" has none and is written the
    // same, which is why it is not reassigned below.
    std::vector<std::string> texts = ones(45);
    texts[1] = "16.000";
    texts[2] = "0.1250";
    texts[3] = "-1.50";
    texts[4] = "10";
    std::string content = le32(2) + record(kTypeDC, texts) + record(kTypeHC, ones(23));
    ASSERT_TRUE(parse(ToTextMode(content)).ok());
    std::string written, error;
    ASSERT_TRUE(EncodeCatalogue(global.seriesList, written, error)) << error;
    texts[1] = "16";
    texts[2] = "0.125";
    texts[3] = "-1.5";
    EXPECT_EQ(written, ToTextMode(le32(2) + record(kTypeDC, texts) + record(kTypeHC, ones(23))));

    SeriesList again;
    // Reading the written bytes into a second list and writing again gives the same bytes, so the
    // short form is stable after one round.
    ASSERT_TRUE(ParseCatalogue(written, global, again, "x", RecordRules::KeepAll).ok());
    std::string rewritten;
    ASSERT_TRUE(EncodeCatalogue(again, rewritten, error));
    EXPECT_EQ(rewritten, written);
}

TEST_F(Catalogue, RecordsKeepFileOrderAndTheFirstOfEqualRecordsIsFound) {
    // a and b agree in their first two values and differ only in overallLength, which shows which
    // of them FindSeries returns.
    std::vector<std::string> a = ones(23), b = ones(23), c = ones(26);
    a[0] = b[0] = "2";
    a[1] = b[1] = "16";
    a[2] = "20";
    b[2] = "30";
    ASSERT_TRUE(parse(le32(3) + record(kTypeJC, c) + record(kTypeHC, a) + record(kTypeHC, b)).ok());
    ASSERT_EQ(global.seriesList.size(), 3u);
    EXPECT_EQ(global.seriesList[0]->typeCode, kTypeJC);
    LCKazSeries* found = global.FindSeries(kTypeHC, kStyleC, 16.0);
    ASSERT_NE(found, nullptr);
    // 20 is a's length: of equal records the first in file order is found, and the JC record
    // before them does not match.
    EXPECT_EQ(found->overallLength, 20.0);
}

TEST_F(Catalogue, WriterRefusesContentWhoseIntegersHold0x1AAndKeepsTheOldFile) {
    mvk::test::TempFolder dir;
    global.moduleFolder = dir.folder();
    // The old file is written first so that each refused write can be shown to leave it byte for
    // byte.
    const std::string old = ToTextMode(le32(1) + record(kTypeHC, ones(23)));
    dir.write("MORVEK.DAX", old);

    // A count of 26 is stored as the byte 0x1A, which the reader takes as the end of the file, so
    // the encoder refuses the content.
    for (int i = 0; i < 26; ++i)
        global.seriesList.push_back(CreateSeries(kTypeOC));
    std::string bytes, error;
    EXPECT_FALSE(EncodeCatalogue(global.seriesList, bytes, error));
    EXPECT_NE(error.find("26 records"), std::string::npos) << error;
    EXPECT_NE(error.find("0x1A"), std::string::npos) << error;
    {
        // The front end collects what WriteCatalogue prints while it is in scope; the refusal is
        // printed as an error naming the catalogue's path.
        mvk::test::ScriptedFrontEnd fe;
        EXPECT_FALSE(WriteCatalogue(global));
        EXPECT_NE(fe.output().find("ERROR : " + dir.file("MORVEK.DAX")), std::string::npos) << fe.output();
    }
    EXPECT_EQ(dir.read("MORVEK.DAX"), old);

    // A value text of 26 bytes has a length of 0x1A.
    global.seriesList.resize(1);
    // The encoder checks every length field, not only the count; this 26-byte text is reported as
    // value 18.
    global.seriesList[0]->mass = 1e25;
    EXPECT_FALSE(EncodeCatalogue(global.seriesList, bytes, error));
    EXPECT_NE(error.find("value 18 (mass)"), std::string::npos) << error;
    EXPECT_FALSE(WriteCatalogue(global));
    EXPECT_EQ(dir.read("MORVEK.DAX"), old);

    global.seriesList[0]->mass = 120;
    // With a text of ordinary length the write succeeds and the file reads back with the new mass.
    ASSERT_TRUE(WriteCatalogue(global));
    SeriesList back;
    ASSERT_TRUE(ReadCatalogueFile(dir.file("MORVEK.DAX"), global, back, RecordRules::KeepAll).ok());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->mass, 120.0);
    // Only the catalogue remains in the folder after the write.
    EXPECT_EQ(dir.entryCount(), 1u) << "no temporary file is left behind";
}

TEST_F(Catalogue, ReadCatalogueReportsMissingAndDamagedFiles) {
    mvk::test::TempFolder dir;
    global.moduleFolder = dir.folder();
    EXPECT_EQ(CataloguePath(dir.folder()), dir.file("MORVEK.DAX"));
    // ReadCatalogue gives -1 when the file is missing, 0 for a count of zero, and -2 for a damaged
    // file, with the problem naming its path.
    EXPECT_EQ(ReadCatalogue(global), -1);
    dir.write("MORVEK.DAX", le32(0));
    EXPECT_EQ(ReadCatalogue(global), 0);
    // One record of type code 9 is enough to make the file damaged.
    dir.write("MORVEK.DAX", le32(1) + le32(9));
    std::string problem;
    EXPECT_EQ(ReadCatalogue(global, &problem), -2);
    EXPECT_NE(problem.find(dir.file("MORVEK.DAX")), std::string::npos) << problem;
    EXPECT_TRUE(global.seriesList.empty());

    // Random bytes are not a catalogue, whatever their count says.
    std::mt19937 random(2000);
    for (int i = 0; i < 50; ++i) {
        std::string bytes(2000, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        dir.write("MORVEK.DAX", bytes);
        EXPECT_EQ(ReadCatalogue(global, &problem), -2) << i;
        EXPECT_TRUE(global.seriesList.empty());
    }
}

// A record of the shipped catalogue, to be broken one value at a time.
std::string shippedRecordBytes(const ZTKazGlobal& global, int type, int style, double size,
                               const std::function<void(LCKazSeries&)>& change) {
    const char* bin = std::getenv("MORVEK_BIN");
    SeriesList shipped;
    // The shipped catalogue is read under the default rules, so its records are ones the drawings
    // accept.
    EXPECT_TRUE(ReadCatalogueFile(std::string(bin ? bin : "bin") + "/MORVEK.DAX", global, shipped).ok());
    SeriesList one;
    for (const auto& r : shipped) {
        // The first record matching type, style and outer diameter is copied value by value
        // through the SeriesValues getters and setters into a fresh series.
        if (r->typeCode == type && r->hubStyle == style && r->outerDiameter == size) {
            one.push_back(CreateSeries(type));
            for (const SeriesValue& v : SeriesValues(type))
                v.set(*one[0], v.get(*r));
            break;
        }
    }
    EXPECT_EQ(one.size(), 1u) << "no such shipped record";
    if (one.empty())
        return {};
    change(*one[0]);
    std::string bytes, error;
    EXPECT_TRUE(EncodeCatalogue(one, bytes, error)) << error;
    // The encoder writes a count and text mode; undoing text mode and dropping the first 4 bytes
    // leaves the bare record, ready to be spliced between others.
    return FromTextMode(bytes).substr(4);  // without the count
}

// Values that would crash a drawing, loop without end or draw non-finite geometry: the record
// is left out at load, named with the rule; the sound records of the file still load.
TEST_F(Catalogue, RecordsTheDrawingsCannotUseAreLeftOutAtLoadNamed) {
    struct Case {
        int type, style;
        double size;
        std::function<void(LCKazSeries&)> change;
        std::vector<std::string> texts;  // replaces value texts by position (1-based), when given
        const char* mention;
    } cases[] = {
        {kTypeHC, kStyleC, 16, {}, {"1=99"}, "record 2 (HC16?): hubStyle: must be 0 to 8"},
        {kTypeHC,
         kStyleC,
         16,
         {},
         {"1=-1"},
         "hubStyle: must be 0 to 8 (A, B, C, CS, S, SA, SB, SC, SS), is -1"},
        {kTypeHC, kStyleC, 16, {}, {"1=2147483648"}, "is 2147483647"},
        {kTypeHC, kStyleC, 16, {}, {"18=nan"}, "(HC16C): mass: must be a number, is nan"},
        {kTypeHC, kStyleC, 16, {}, {"3=inf"}, "overallLength: must be a number, is inf"},
        {kTypeHC, kStyleC, 16, {}, {"2=-16"}, "outerDiameter: must not be negative"},
        {kTypeHC, kStyleC, 16, {}, {"4=0"}, "minBore: must be one of the standard bores, is 0"},
        {kTypeHC, kStyleC, 16, {}, {"8=2.5"}, "clampBoltSize: M2.5 is not a clamp bolt"},
        {kTypeHC, kStyleC, 16, {}, {"23=0"}, "hc25: the slit pitch must be above 0"},
        {kTypeJC, kStyleC, 20, {}, {"26=2147483647"}, "(JC20C): jcCount: must be 2, 3 or 4, is 2147483647"},
        {kTypeDC, kStyleC, 32, {}, {"1=3"}, "disk couplings are drawn in styles A, B, C, SA, SB, SC only"},
    };
    // The good OC16C record is put before and after the broken one, so the broken record is always
    // record 2 of 3.
    const std::string good = shippedRecordBytes(global, kTypeOC, kStyleC, 16, [](LCKazSeries&) {});
    for (const Case& c : cases) {
        std::string broken = shippedRecordBytes(global, c.type, c.style, c.size, [](LCKazSeries&) {});
        // Replace value texts in the encoded record.
        for (const std::string& t : c.texts) {
            const std::size_t eq = t.find('=');
            const int position = std::stoi(t.substr(0, eq));
            const std::string text = t.substr(eq + 1);
            // The offset starts past the type code and skips each earlier value by 4 plus its
            // stored length.
            std::size_t at = 4;
            for (int k = 1; k < position; ++k) {
                std::uint32_t n = 0;
                std::memcpy(&n, broken.data() + at, 4);
                at += 4 + n;
            }
            std::uint32_t n = 0;
            std::memcpy(&n, broken.data() + at, 4);
            // Length and text are replaced together, so the new text may be shorter or longer than
            // the shipped one.
            broken.replace(at, 4 + n, le32(static_cast<std::int32_t>(text.size())) + text);
        }
        global.seriesList.clear();
        // These default rules check each record: the parse still succeeds, and each left-out
        // record gives one line in refused.
        CatalogueResult r = ParseCatalogue(ToTextMode(le32(3) + good + broken + good), global,
                                           global.seriesList, "MORVEK.DAX");
        ASSERT_TRUE(r.ok()) << r.message;
        ASSERT_FALSE(r.refused.empty()) << c.mention;
        bool mentioned = false;
        for (const std::string& line : r.refused) {
            EXPECT_EQ(line.find("MORVEK.DAX: record 2 ("), 0u) << line;
            EXPECT_NE(line.find("; the record is left out"), std::string::npos) << line;
            mentioned |= line.find(c.mention) != std::string::npos;
        }
        EXPECT_TRUE(mentioned) << c.mention << "\n got " << r.refused[0];
        // Only the two OC records are kept, so one bad record costs nothing but itself.
        ASSERT_EQ(global.seriesList.size(), 2u) << c.mention;
        for (const auto& kept : global.seriesList)
            EXPECT_EQ(kept->typeCode, kTypeOC);
    }
}

// The crash: a lookup that fails next to a record whose style is out of range built a text from
// a null style name.
TEST(SpecCodeLookup, ARecordWithAStyleOutOfRangeNeverBreaksTheMessage) {
    // Out-of-range styles and type codes, including INT_MAX and negatives, all give "?" rather
    // than a null name.
    for (int style : {99, -1, 2147483647})
        EXPECT_STREQ(HubStyleCode(style), "?") << style;
    EXPECT_STREQ(SeriesTypePrefix(7), "?");
    EXPECT_STREQ(SeriesTypeName(-3), "?");
    ZTKazGlobal global;
    global.seriesList.push_back(CreateSeries(kTypeHC));
    global.seriesList[0]->hubStyle = 99;
    global.seriesList[0]->outerDiameter = 16;
    std::string error;
    // The only record has style 99, so the lookup fails and the message lists that size's styles
    // as "?".
    std::optional<ParsedSpecCode> code = ParseSpecCode("HC16C", error);
    ASSERT_TRUE(code);
    EXPECT_EQ(FindSpecCode(global, *code, error), nullptr);
    EXPECT_EQ(error, "The catalogue has no HC16C. Size 16 comes in the styles ?.");
    EXPECT_EQ(global.seriesList[0]->GetSpecCode(), "HC16?3-3");
}

}  // namespace
