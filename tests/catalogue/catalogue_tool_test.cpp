// The catalogue tool and the rules: the shipped catalogue passes, each rule names the record and
// field it catches, and the source converts to the catalogue file and back without change.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue_check.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/catalogue_tool.h"
#include "catalogue/fastener_tables.h"
#include "tests/support/catalogue_tool_run.h"
#include "tests/support/temp_folder.h"

namespace {

// Installed catalogue file under MORVEK_BIN, or under a relative bin folder when the variable is
// unset.
std::string shippedCatalogue() {
    const char* bin = std::getenv("MORVEK_BIN");
    return std::string(bin ? bin : "bin") + "/MORVEK.DAX";
}
// Catalogue source folder in the source tree, one CSV file per type named by SourceFileName.
const std::string kSource = std::string(MORVEK_SOURCE_DIR) + "/data/catalogue";

using mvk::test::ToolRun;
// Runs the catalogue tool and returns its exit status with its captured standard output and error.
ToolRun run(std::vector<std::string> args) {
    return mvk::test::RunCatalogueToolWith(std::move(args));
}

// Counts newline characters only, so text after the last newline adds nothing to the count.
std::size_t lines(const std::string& s) {
    return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

// check must pass on the installed file. The records then load and must give: HC16C found by type,
// style and size; at least one record of every type; every DC record in one of the six DC styles,
// with dim35 zero for C and SC.
TEST(CatalogueTool, ShippedCatalogueMeetsEveryRuleAndCoversTheTypes) {
    ToolRun r = run({"check", shippedCatalogue()});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("all rules met"), std::string::npos);

    ZTKazGlobal g;
    // The fastener tables are filled before records are read into the global, as the rule check
    // below also needs.
    FillFastenerTables(g);
    ASSERT_TRUE(ReadCatalogueFile(shippedCatalogue(), g, g.seriesList).ok());
    EXPECT_NE(g.FindSeries(kTypeHC, kStyleC, 16.0), nullptr);
    for (int type = 0; type < kTypeCount; ++type)
        EXPECT_NE(g.FindFirstOfType(type), nullptr) << type;
    for (const auto& r2 : g.seriesList) {
        if (r2->typeCode != kTypeDC)
            continue;
        EXPECT_TRUE(r2->hubStyle == kStyleA || r2->hubStyle == kStyleB || r2->hubStyle == kStyleC ||
                    r2->hubStyle == kStyleSA || r2->hubStyle == kStyleSB || r2->hubStyle == kStyleSC);
        if (r2->hubStyle == kStyleC || r2->hubStyle == kStyleSC) {
            EXPECT_EQ(r2->dim35, 0.0);
        }
    }
}

// convert works both ways. Source to catalogue file gives the installed file byte for byte, and
// that file back to a source gives each table's CSV file unchanged, so neither direction loses or
// reformats a value.
TEST(CatalogueTool, SourceAndCatalogueFileConvertBothWaysWithoutChange) {
    mvk::test::TempFolder dir;
    ToolRun toFile = run({"convert", kSource, dir.file("MORVEK.DAX")});
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(dir.read("MORVEK.DAX"), mvk::test::TempFolder::readFile(shippedCatalogue()))
        << "the build installs exactly what the source says";
    ToolRun toSource = run({"convert", dir.file("MORVEK.DAX"), dir.file("source")});
    ASSERT_EQ(toSource.status, 0) << toSource.err;
    for (int type = 0; type < kTypeCount; ++type) {
        EXPECT_EQ(dir.read("source/" + SourceFileName(type)),
                  mvk::test::TempFolder::readFile(kSource + "/" + SourceFileName(type)))
            << SourceFileName(type);
    }
}

// A disk that fills while the four tables are written leaves the old source as it was, whole:
// no table is replaced until all four are on the disk. The full disk is a file size limit that
// the third table (DC, the largest) passes and the first two do not.
TEST(CatalogueTool, ConvertToAFullDiskLeavesEveryTableAsItWas) {
    mvk::test::TempFolder dir;
    std::filesystem::create_directory(dir.file("source"));
    for (int type = 0; type < kTypeCount; ++type)
        dir.write("source/" + SourceFileName(type), "old\n");
    // The size limit and the ignored signal are set only in a forked child, so they never reach
    // the test process or the tests after it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        // RLIMIT_FSIZE caps the size of each file the child writes, here at 4096 bytes.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // _exit skips the destructors of the forked copy. The child's exit code carries its
        // verdict: 0 only when the tool exited with 1 and said it cannot write, 2 otherwise,
        // because EXPECTs in the child would be lost.
        ToolRun r = run({"convert", shippedCatalogue(), dir.file("source")});
        ::_exit(r.status == 1 && r.err.find("cannot write") != std::string::npos ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The parent reads the child's verdict from its wait status. A signal or any other code fails
    // the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the convert did not fail as a full disk";
    for (int type = 0; type < kTypeCount; ++type)
        EXPECT_EQ(dir.read("source/" + SourceFileName(type)), "old\n") << SourceFileName(type);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("source")), {}), kTypeCount)
        << "no temporary file is left behind";
    // With room, all four are replaced.
    ToolRun r = run({"convert", shippedCatalogue(), dir.file("source")});
    // Without the limit, the same convert must succeed and replace all four tables with the
    // source's own.
    ASSERT_EQ(r.status, 0) << r.err;
    for (int type = 0; type < kTypeCount; ++type)
        EXPECT_EQ(dir.read("source/" + SourceFileName(type)),
                  mvk::test::TempFolder::readFile(kSource + "/" + SourceFileName(type)));
}

// list prints a text table and a CSV form; show prints one record with every field. The whole
// HC16C and DC25B lines pin both the column layout and the values.
TEST(CatalogueTool, ListAndShow) {
    ToolRun list = run({"list", shippedCatalogue()});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out.substr(0, 25), "CODE     TYPE STYLE  SIZE");
    EXPECT_NE(list.out.find("\nHC16C    HC   C        16  3-6.35    -         M2.6"), std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("\nDC25B    DC   B        25  5-14      5-6.35    M2.6/M3"), std::string::npos)
        << list.out;
    ToolRun csv = run({"list", shippedCatalogue(), "--csv"});
    ASSERT_EQ(csv.status, 0);
    // The CSV form has one line fewer than the text list: it has no summary line.
    EXPECT_EQ(lines(csv.out), lines(list.out) - 1) << "a header and one line per record, no summary";
    EXPECT_EQ(csv.out.substr(0, 16), "code,type,style,");
    EXPECT_NE(csv.out.find("\nHC16C,HC,C,16,3,6.35,0,0,2.6,0,"), std::string::npos) << csv.out;

    // show accepts a model code in any letter case, followed by a bore pair. 'hc16c3-6' finds
    // HC16C, whose range of 3 to 6.35 holds both bores.
    ToolRun show = run({"show", "hc16c3-6", shippedCatalogue()});
    ASSERT_EQ(show.status, 0) << show.err;
    EXPECT_NE(show.out.find("HC16C  Heli.-Coupling, style C, size 16  (record 1 of"), std::string::npos)
        << show.out;
    // Each field with what it means.
    for (const char* line :
         {"    1  hubStyle        2 (C)      shaft-fixing (hub) style\n",
          "    6  dim08           6.2        left reference point to the left end of the outline\n",
          "   22  hc24            12.8       distance between the starts of the two half slits\n",
          "   23  hc25            3.2        slit pitch\n"}) {
        EXPECT_NE(show.out.find(line), std::string::npos) << line << show.out;
    }
    ToolRun showCsv = run({"show", "DC32SB", shippedCatalogue(), "--csv"});
    ASSERT_EQ(showCsv.status, 0);
    // show --csv of DC32SB gives 46 lines, and the line for field 44 is '44,clampBoltSize2,2.6'.
    EXPECT_EQ(lines(showCsv.out), 46u);
    EXPECT_NE(showCsv.out.find("\n44,clampBoltSize2,2.6\n"), std::string::npos) << showCsv.out;
    // An unknown style (CSS) or a code without a style fails with status 1.
    EXPECT_EQ(run({"show", "HC16CSS", shippedCatalogue()}).status, 1);
    EXPECT_EQ(run({"show", "HC16", shippedCatalogue()}).status, 1);

    // Bores outside the record's ranges are named with the range.
    struct BoreCase {
        const char* spec;
        const char* message;
    } bores[] = {
        {"HC16C8-10", "error: HC16C8-10: the left bore 8 is outside the range of HC16C: 3 to 6.35\n"},
        {"HC16C3-10", "error: HC16C3-10: the right bore 10 is outside the range of HC16C: 3 to 6.35\n"},
        {"DC25A5-8", "the right bore 8 is outside the range of DC25A: 5 to 6.35"},
    };
    // Each bore outside the record's range fails. The message names the side, the bore and the
    // series' range, for example 10 against HC16C's 3 to 6.35.
    for (const BoreCase& c : bores) {
        ToolRun r = run({"show", c.spec, shippedCatalogue()});
        EXPECT_EQ(r.status, 1) << c.spec;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.spec << ": " << r.err;
    }
}

TEST(CatalogueTool, CommandLineMistakesShowTheUsage) {
    // The cases are no command, an unknown command, too many or too few files, an option a command
    // does not take, and an unknown option. Each one exits with 2 and prints the usage.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{},
                                                                               {"frobnicate"},
                                                                               {"check", "a", "b"},
                                                                               {"convert", "a"},
                                                                               {"list", "a", "b"},
                                                                               {"check", "x", "--csv"},
                                                                               {"list", "-x"}}) {
        ToolRun r = run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage: morvek catalogue"), std::string::npos);
    }
    // Asking for help is not a mistake and exits with 0.
    EXPECT_EQ(run({"--help"}).status, 0);
    EXPECT_EQ(run({"help"}).status, 0);
    // An unknown option is named as every morvek command names it; "--" ends the options.
    EXPECT_NE(run({"list", "-x"}).err.find("morvek: error: unknown argument \"-x\"\n"), std::string::npos);
    // After '--', '-x' is taken as a file name, so the run fails as a missing file (1) rather than
    // as a usage error (2), and names that file.
    ToolRun dashed = run({"check", "--", "-x"});
    EXPECT_EQ(dashed.status, 1) << dashed.err;
    EXPECT_NE(dashed.err.find("-x"), std::string::npos) << dashed.err;
    // A missing catalogue file fails with 1, and the message names its path.
    ToolRun missing = run({"list", "/nonexistent/MORVEK.DAX"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/MORVEK.DAX"), std::string::npos) << missing.err;
}

// Each rule, broken on a record that otherwise meets all of them.
TEST(CatalogueRules, EachViolationNamesRecordFieldAndRule) {
    ZTKazGlobal g;
    FillFastenerTables(g);
    SeriesList shipped;
    ASSERT_TRUE(ReadCatalogueFile(shippedCatalogue(), g, shipped).ok());
    // Builds a fresh record of the type and copies every value through the SeriesValues accessors,
    // so breaking the copy leaves the shipped list untouched. When no record matches, the test
    // fails and an empty record is returned so the loop goes on.
    auto copyOf = [&](int type, int style, double size) {
        for (const auto& r : shipped) {
            if (r->typeCode == type && r->hubStyle == style && r->outerDiameter == size) {
                std::unique_ptr<LCKazSeries> c = CreateSeries(type);
                for (const SeriesValue& v : SeriesValues(type))
                    v.set(*c, v.get(*r));
                return c;
            }
        }
        ADD_FAILURE() << "no such record in the shipped catalogue";
        return CreateSeries(type);
    };
    // Each case picks a shipped record by type, style and size, breaks one rule, and names the
    // field and a fragment of the rule. The field named is not always the one changed: OC16S's
    // dim12 is caught on oc26, and OC16S's oc26 is caught on maxBore.
    struct Case {
        int type, style;
        double size;
        std::function<void(LCKazSeries&)> breakIt;
        const char* field;
        const char* rule;
    } cases[] = {
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.maxBore = 7; }, "maxBore", "standard bores"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.minBore = 8; }, "minBore", "must not exceed maxBore"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.clampBoltSize = 2.5; }, "clampBoltSize",
         "M2.5 is not a clamp bolt"},
        {kTypeHC, kStyleS, 16, [](LCKazSeries& r) { r.setScrewSize = 0; }, "setScrewSize", "not a set screw"},
        {kTypeHC, kStyleS, 16, [](LCKazSeries& r) { r.clampBoltSize = 3; }, "clampBoltSize",
         "has no clamp bolt"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.overallLength = -1; }, "overallLength",
         "must not be negative"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.mass = 0; }, "mass", "above 0"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.dim15 = 6; }, "dim15", "inside the hub circle"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.dim15 = 4; }, "dim15", "must clear the largest bore"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.dim16 = 1; }, "dim16", "between the end face"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.dim22 = 12; }, "dim22", "inside the hub"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.dim17 = 8; }, "dim17", "bolt seat"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { static_cast<LCHCSeries&>(r).hc25 = 8.5; }, "hc25",
         "leave a hub"},
        {kTypeHC, kStyleC, 16, [](LCKazSeries& r) { r.dim44 = 3; }, "dim44", "only disk couplings"},
        {kTypeHC, kStyleS, 16, [](LCKazSeries& r) { r.dim18 = 1; }, "dim18", "set screw"},
        {kTypeJC, kStyleC, 20, [](LCKazSeries& r) { r.dim14 = 7.5; }, "dim14", "slit"},
        {kTypeJC, kStyleC, 20, [](LCKazSeries& r) { static_cast<LCJCSeries&>(r).jc26 = 3; }, "jc26",
         "overlap"},
        {kTypeJC, kStyleC, 20, [](LCKazSeries& r) { static_cast<LCJCSeries&>(r).jcCount = 5; }, "jcCount",
         "2, 3 or 4"},
        {kTypeOC, kStyleC, 16, [](LCKazSeries& r) { r.dim12 = 3; }, "dim12",
         "narrower than the smallest bore"},
        {kTypeOC, kStyleS, 16, [](LCKazSeries& r) { r.dim12 = 9; }, "oc26", "wider than the centre bore"},
        {kTypeOC, kStyleC, 16, [](LCKazSeries& r) { static_cast<LCOCSeries&>(r).oc29 = 6; }, "oc29",
         "wrap the largest bore"},
        {kTypeOC, kStyleS, 16, [](LCKazSeries& r) { static_cast<LCOCSeries&>(r).oc26 = 8; }, "maxBore",
         "narrower than the recess"},
        {kTypeDC, kStyleC, 32, [](LCKazSeries& r) { r.hubStyle = kStyleCS; }, "hubStyle",
         "A, B, C, SA, SB, SC only"},
        {kTypeDC, kStyleC, 32, [](LCKazSeries& r) { r.dim35 = 5; }, "dim35", "must be 0"},
        {kTypeDC, kStyleC, 32, [](LCKazSeries& r) { r.dim12 = 6; }, "dim12",
         "narrower than the smallest bore"},
        {kTypeDC, kStyleA, 32, [](LCKazSeries& r) { r.clampBoltSize2 = 0; }, "clampBoltSize2",
         "not a clamp bolt"},
        {kTypeDC, kStyleB, 32, [](LCKazSeries& r) { r.dim45 = 22; }, "dim45",
         "smaller than the hub diameter"},
        {kTypeDC, kStyleSA, 32, [](LCKazSeries& r) { r.dim41 = 9; }, "dim41", "inside the hub circle"},
        {kTypeDC, kStyleSB, 32, [](LCKazSeries& r) { r.overallLength = 25.5; }, "overallLength",
         "must hold the disk pack"},
        {kTypeDC, kStyleA, 32, [](LCKazSeries& r) { static_cast<LCDCSeries&>(r).dc26 = 15; }, "dc26",
         "inside the outline"},
    };
    for (const Case& c : cases) {
        SeriesList one;
        one.push_back(copyOf(c.type, c.style, c.size));
        // The unbroken copy must pass first, so any violation below comes from the change alone.
        ASSERT_TRUE(CheckCatalogue(one, g).empty()) << c.field << ": the unbroken record must pass";
        c.breakIt(*one[0]);
        std::vector<CatalogueViolation> v = CheckCatalogue(one, g);
        ASSERT_FALSE(v.empty()) << c.field << " " << c.rule;
        bool found = false;
        for (const CatalogueViolation& x : v) {
            // A match needs the field, the rule fragment and record number 1, which is the single
            // record in the list. Other violations from the same change may appear beside it.
            found |= x.field == c.field && x.rule.find(c.rule) != std::string::npos && x.record == 1;
        }
        EXPECT_TRUE(found) << "expected " << c.field << ": " << c.rule << "\n got " << FormatViolation(v[0]);
    }

    // Two identical HC16C records give exactly one violation, and it is reported on the second
    // record.
    SeriesList twice;
    twice.push_back(copyOf(kTypeHC, kStyleC, 16));
    twice.push_back(copyOf(kTypeHC, kStyleC, 16));
    std::vector<CatalogueViolation> v = CheckCatalogue(twice, g);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(FormatViolation(v[0]),
              "record 2 (HC16C): outerDiameter: repeats record 1, which is always found first");
}

TEST(CatalogueTool, CheckPrintsOneLinePerViolationAndFails) {
    mvk::test::TempFolder dir;
    ASSERT_EQ(run({"convert", shippedCatalogue(), dir.file("src")}).status, 0);
    std::string hc = dir.read("src/HC_DATA.csv");
    // Record 1's line up to and including its maxBore of 6.35, 36 characters in all. Replacing
    // them sets maxBore to 7 and keeps the rest of the row.
    std::size_t at = hc.find("\n1,HC Series,HC16C,2,16,26.5,3,6.35,");
    ASSERT_NE(at, std::string::npos) << hc.substr(0, 400);
    hc.replace(at, 36, "\n1,HC Series,HC16C,2,16,26.5,3,7,");
    dir.write("src/HC_DATA.csv", hc);
    // check on a source folder prints each violation on standard output and exits with 1.
    ToolRun r = run({"check", dir.file("src")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("record 1 (HC16C): maxBore: must be one of the standard bores, is 7\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("violations"), std::string::npos);
    // A catalogue file is written only when every rule is met; the violation is listed.
    ToolRun convert = run({"convert", dir.file("src"), dir.file("out.DAX")});
    EXPECT_EQ(convert.status, 1);
    EXPECT_NE(convert.err.find("error: record 1 (HC16C): maxBore: must be one of the standard bores, is 7\n"),
              std::string::npos)
        << convert.err;
    EXPECT_NE(convert.err.find("out.DAX is not written"), std::string::npos) << convert.err;
    // A convert refused by the rules writes no file at all, not even an empty one.
    EXPECT_FALSE(dir.exists("out.DAX"));
}

// Files that are not catalogues, or hold none, fail the check; a damaged catalogue file still
// converts back to its source whole, to be mended there.
TEST(CatalogueTool, CheckRefusesEmptyCataloguesAndFilesThatAreNotWholeRecords) {
    mvk::test::TempFolder dir;
    const std::string shipped = mvk::test::TempFolder::readFile(shippedCatalogue());
    // A fixed seed gives the same 2000 noise bytes on every run.
    std::mt19937 random(7);
    std::string noise(2000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    // The cases are: random bytes; a count of zero; a count of all one bits, which also reports no
    // records; the shipped file with one byte appended, caught after the last record; and the file
    // cut by one byte, caught inside a text field.
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"random bytes", noise, "error: "},
        {"zero records", std::string(4, '\0'), ": no records; a catalogue needs at least one\n"},
        {"a negative count", std::string("\xFF\xFF\xFF\xFF", 4), ": no records"},
        {"a byte more", shipped + "x", "but 1 more bytes follow; it is not a catalogue file"},
        {"a byte less", shipped.substr(0, shipped.size() - 1), "the file ends inside its text"},
    };
    for (const Case& c : cases) {
        dir.write("MORVEK.DAX", c.bytes);
        ToolRun r = run({"check", dir.file("MORVEK.DAX")});
        EXPECT_EQ(r.status, 1) << c.what;
        // The message may go to either stream, so both are searched. 'all rules met' must not
        // appear.
        EXPECT_NE((r.out + r.err).find(c.message), std::string::npos) << c.what << ": " << r.out << r.err;
        EXPECT_EQ(r.out.find("all rules met"), std::string::npos) << c.what;
    }

    // A record of a style out of range: check names it, convert keeps it for mending.
    std::string bytes = FromTextMode(shipped);
    // The assertion pins record 1's hubStyle bytes at offset 8, so the edit lands on that field.
    // Its value '2' at offset 12 becomes '9'.
    ASSERT_EQ(bytes.substr(8, 5), std::string("\x01\0\0\0"
                                              "2",
                                              5))
        << "hubStyle of record 1";
    bytes[12] = '9';
    dir.write("BAD.DAX", ToTextMode(bytes));
    // check names the record with '?' in place of the style, since 9 is out of range.
    ToolRun r = run({"check", dir.file("BAD.DAX")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("record 1 (HC16?): hubStyle: must be 0 to 8"), std::string::npos) << r.out;
    // list leaves the bad record out, names it on standard error, lists the other 115 and exits
    // with 1.
    ToolRun list = run({"list", dir.file("BAD.DAX")});
    EXPECT_EQ(list.status, 1) << "a record was left out";
    EXPECT_NE(
        list.err.find("BAD.DAX: record 1 (HC16?): hubStyle: must be 0 to 8 (A, B, C, CS, S, SA, SB, SC, "
                      "SS), is 9; the record is left out\n"),
        std::string::npos)
        << list.err;
    EXPECT_NE(list.out.find("115 records"), std::string::npos) << list.out;
    // Converting back to a source keeps the bad record, style 9 included, so it can be mended in
    // the CSV file.
    ToolRun back = run({"convert", dir.file("BAD.DAX"), dir.file("src")});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_NE(dir.read("src/HC_DATA.csv").find("\n1,HC Series,HC16?,9,16,"), std::string::npos);
}

// Runs the command through the shell with standard error joined to standard output. status
// receives pclose's wait status, to be read with WIFEXITED and WEXITSTATUS, or -1 when popen
// fails.
std::string runShell(const std::string& command, int& status) {
    std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    std::string out;
    if (!p) {
        status = -1;
        return out;
    }
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    status = ::pclose(p);
    return out;
}

// The crash: a record of style 99 beside the one asked for loaded, and the failed lookup then
// built its message from a null style name. Now the record is left out at load, named, and the
// draw says what the catalogue offers.
TEST(CatalogueTool, DrawingBesideARecordOfAStyleOutOfRangeSaysSoAndDoesNotCrash) {
    const char* bin = std::getenv("MORVEK_BIN");
    ASSERT_NE(bin, nullptr);
    mvk::test::TempFolder dir;
    // The program, its plug-in and its line-type file are copied beside a changed catalogue, so
    // the draw reads that catalogue rather than the installed one.
    for (const char* name : {"morvek", "ZTMorvek.so", "acadiso.lin"})
        std::filesystem::copy_file(std::string(bin) + "/" + name, dir.file(name));
    std::string content = FromTextMode(mvk::test::TempFolder::readFile(shippedCatalogue()));
    ASSERT_EQ(content[12], '2') << "hubStyle of record 1, HC16C";
    // The five bytes at offset 8 become six, so record 1's hubStyle reads 99.
    content.replace(8, 5,
                    std::string("\x02\0\0\0"
                                "99",
                                6));
    dir.write("MORVEK.DAX", ToTextMode(content));
    int status = 0;
    // XDG_CONFIG_HOME points inside the temporary folder, so no settings of the machine running
    // the test take part.
    const std::string out = runShell("XDG_CONFIG_HOME=" + dir.file("config") + " " + dir.file("morvek") +
                                         " draw HC16C -o " + dir.file("x.dxf"),
                                     status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_NE(out.find("record 1 (HC16?): hubStyle: must be 0 to 8"), std::string::npos) << out;
    // With HC16C left out at load, the message lists the styles that size 16 still has. No drawing
    // file is written.
    EXPECT_NE(out.find("The catalogue has no HC16C. Size 16 comes in the styles CS S SS."), std::string::npos)
        << out;
    EXPECT_FALSE(dir.exists("x.dxf"));
}

// Without a file, check reads the catalogue installed beside the plug-in, as its help says.
TEST(CatalogueTool, CheckWithoutAFileChecksTheInstalledCatalogue) {
    const char* bin = std::getenv("MORVEK_BIN");
    ASSERT_NE(bin, nullptr);
    // Without a file argument, check reads MORVEK.DAX in the program's folder. The output must be
    // exactly one summary line.
    std::FILE* p = ::popen((std::string(bin) + "/morvek catalogue check 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    const int status = ::pclose(p);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, std::string(bin) + "/MORVEK.DAX: 116 records, all rules met\n");
}

TEST(CatalogueSource, BadCellsAreReportedByFileLineAndColumn) {
    mvk::test::TempFolder dir;
    ASSERT_EQ(run({"convert", shippedCatalogue(), dir.folder()}).status, 0);
    const std::string good = dir.read("OC_DATA.csv");
    // secondLine and thirdLine are the offsets where rows 1 and 2 start. The header keeps its
    // newline.
    std::size_t secondLine = good.find('\n') + 1;
    std::size_t thirdLine = good.find('\n', secondLine) + 1;
    const std::string header = good.substr(0, secondLine);
    const std::string row1 = good.substr(secondLine, thirdLine - secondLine);
    auto withRow = [&](std::string row) { return header + row; };
    // Replaces the field at a zero-based index in row 1, found by counting commas; the field ends
    // at the next comma or at the newline. Quotes are not considered. Index 7 is maxBore, as the
    // messages show.
    auto replaceField = [&](std::size_t index, const std::string& text) {
        std::string row = row1;
        std::size_t start = 0;
        for (std::size_t i = 0; i < index; ++i)
            start = row.find(',', start) + 1;
        std::size_t end = row.find_first_of(",\n", start);
        return row.replace(start, end - start, text);
    };
    struct Case {
        std::string file;
        const char* message;
    } cases[] = {
        {withRow(replaceField(7, "6,35")), "line 2: 32 columns, the table has 31"},
        {withRow(replaceField(7, "6.35mm")), "line 2, column 7 (maxBore): \"6.35mm\" is not a number"},
        {withRow(replaceField(7, "")), "column 7 (maxBore): \"\" is not a number"},
        {withRow(replaceField(7, "0x10")), "\"0x10\" is not a number"},
        {withRow(replaceField(7, "inf")), "\"inf\" is not a number"},
        {withRow(replaceField(3, "2.5")), "column 3 (hubStyle): \"2.5\" is not an integer"},
        {withRow(replaceField(2, "OC20C")),
         "column 2 (MODEL): \"OC20C\" does not match the row's type, size and style (OC16C)"},
        {withRow(row1 + row1), "line 3, column 0 (ID): ID 1 appears twice"},
        {"ID,SERIES,MODEL\n", "line 1: the header must be exactly"},
        {"", "the file is empty"},
        {withRow(replaceField(1, "\"OC Series")), "a quoted field is not closed"},
    };
    for (const Case& c : cases) {
        dir.write("OC_DATA.csv", c.file);
        SeriesList out;
        std::string error;
        // A failed load leaves the list empty, never a partial catalogue, and the message names
        // OC_DATA.csv.
        EXPECT_FALSE(LoadCatalogueSource(dir.folder(), out, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("OC_DATA.csv"), std::string::npos) << error;
        EXPECT_TRUE(out.empty());
    }
    // The tool prints such a message whole: a NUL byte in the cell does not cut it short.
    dir.write("OC_DATA.csv", withRow(replaceField(7, std::string("6\0"
                                                                 "5",
                                                                 3))));
    // The NUL byte in the cell is printed as '^@', and the message goes on past it to the end.
    ToolRun checked = run({"check", dir.folder()});
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.err.find("column 7 (maxBore): \"6^@5\" is not a number\n"), std::string::npos)
        << checked.err;
    // Rows enter the catalogue by ID, whatever their order in the file.
    std::string row2 = good.substr(thirdLine, good.find('\n', thirdLine) + 1 - thirdLine);
    // Row 2 is written before row 1, yet ID 1, OC16C, must still come first among the loaded OC
    // records.
    dir.write("OC_DATA.csv", header + row2 + row1);
    SeriesList out;
    std::string error;
    ASSERT_TRUE(LoadCatalogueSource(dir.folder(), out, error)) << error;
    const LCKazSeries* firstOC = nullptr;
    for (const auto& r : out) {
        if (r->typeCode == kTypeOC && !firstOC)
            firstOC = r.get();
    }
    ASSERT_NE(firstOC, nullptr);
    EXPECT_EQ(SeriesModelCode(*firstOC), "OC16C");
}

}  // namespace
