// The catalogue import through unixODBC and the SQLite ODBC driver, on databases written by
// `morvek catalogue export-db` from the shipped source: the same catalogue as the catalogue file
// of that source, bad tables left out whole, the tool writing nothing unless every table is read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/catalogue_tool.h"
#include "catalogue/cquery.h"
#include "catalogue/fastener_tables.h"
#include "tests/catalogue/odbc_setup.h"
#include "tests/catalogue/same_catalogue.h"
#include "tests/catalogue/user_config.h"
#include "tests/support/catalogue_tool_run.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

// Path of the catalogue source folder in the source tree. export-db turns it into each SQLite
// database below, so every database holds the records that the build's catalogue file is made
// from.
const std::string kSource = std::string(MORVEK_SOURCE_DIR) + "/data/catalogue";

// Path of the installed catalogue file: the folder named by MORVEK_BIN when it is set, otherwise a
// relative bin folder. Each import is compared with this file.
std::string ShippedCatalogue() {
    const char* bin = std::getenv("MORVEK_BIN");
    return std::string(bin ? bin : "bin") + "/MORVEK.DAX";
}

using mvk::test::ToolRun;
// Runs the catalogue tool with these arguments and returns its exit status and its captured
// standard output and error, which the tests search for whole messages.
ToolRun RunTool(std::vector<std::string> args) {
    return mvk::test::RunCatalogueToolWith(std::move(args));
}

// The process's databases and data sources:
//   MORVEK_DATA     the shipped source, written by the tool's export-db
//   MORVEK_PARTIAL  the same with JC_DATA missing, DC_DATA one column short, a NULL value in
//                   OC_DATA, and in HC_DATA a value with a unit
//   MORVEK_DROP     the shipped source, for a table dropped while the import runs
//   MORVEK_UNSOUND  a copy of the shipped source that a test changes before each import
class Databases {
public:
    // A function-local static: the databases are exported and the data sources registered once per
    // process, on the first call. The global environment at the end of the file makes that call
    // before any test runs.
    static Databases& get() {
        static Databases instance;
        return instance;
    }
    // Path of a database in the private ODBC setup's folder. The path depends on the name alone,
    // so the constructor and the tests that open the same file agree on it.
    std::string file(const std::string& name) const { return odbc_.file(name); }

private:
    // A failed export throws, so set-up stops at once and the message holds the tool's output.
    // Without the throw, every test would fail later with missing tables.
    Databases() {
        // full.db, partial.db and drop.db each start as a fresh export of the same source.
        // unsound.db is not exported here: the unsound test copies full.db onto it before each
        // import.
        for (const char* db : {"full.db", "partial.db", "drop.db"}) {
            ToolRun r = RunTool({"export-db", kSource, file(db)});
            if (r.status != 0)
                throw std::runtime_error("export-db: " + r.out + r.err);
        }
        // Each change to partial.db gives one kind of failure. JC_DATA is gone, DC_DATA is one
        // column short, OC_DATA has a NULL cell. HC_DATA's '6 mm' is still read by its first word,
        // so HC imports with record 1's maxBore as 6.
        mvk::test::SqliteExec(file("partial.db"),
                              "UPDATE HC_DATA SET maxBore = '6 mm' WHERE ID = 1;"
                              "DROP TABLE JC_DATA;"
                              "ALTER TABLE DC_DATA DROP COLUMN dim47;"
                              "UPDATE OC_DATA SET mass = NULL WHERE ID = 3;");
        // Each name points the SQLite ODBC driver at one of the files above. All four are
        // registered in one call, before any test connects, including MORVEK_UNSOUND, whose file
        // the unsound test creates later by copying.
        odbc_.useDataSources(mvk::test::PrivateOdbc::sqliteSource("MORVEK_DATA", file("full.db")) +
                             mvk::test::PrivateOdbc::sqliteSource("MORVEK_PARTIAL", file("partial.db")) +
                             mvk::test::PrivateOdbc::sqliteSource("MORVEK_DROP", file("drop.db")) +
                             mvk::test::PrivateOdbc::sqliteSource("MORVEK_UNSOUND", file("unsound.db")));
    }
    // The private ODBC configuration and the folder of the database files. It lives in the
    // singleton, so it lasts for the whole process.
    mvk::test::PrivateOdbc odbc_;
};

// Reads the installed catalogue file into a fresh list, which is the expected result of each
// import. A failed read is reported with its message, and whatever was read is still returned.
SeriesList ShippedRecords() {
    ZTKazGlobal g;
    SeriesList records;
    CatalogueResult r = ReadCatalogueFile(ShippedCatalogue(), g, records);
    EXPECT_TRUE(r.ok()) << r.message;
    return records;
}

// A data source given by name only. User and password stay empty, so the data source's own
// settings decide the login.
CatalogueDataSource Source(const char* name) {
    CatalogueDataSource s;
    s.name = name;
    return s;
}

// The full database must import with no problems and give the same records as the catalogue file.
// The tool's import command must then write that file byte for byte.
TEST(CatalogueImport, DatabaseGivesTheCatalogueOfTheSameSource) {
    mvk::test::ScriptedFrontEnd fe;
    SeriesList imported;
    // ImportCatalogueFrom fills the list and returns counts and problems. Its record count must
    // equal the number of records actually added.
    CatalogueImportResult result = ImportCatalogueFrom(Source("MORVEK_DATA"), imported);
    EXPECT_TRUE(result.complete());
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(result.records, imported.size());
    mvk::test::ExpectSameCatalogue(imported, ShippedRecords());
    for (const auto& r : imported)
        EXPECT_EQ(r->bolt, nullptr);  // looked up before each drawing, not by the import
    // The summary line is printed by ImportCatalogue and by the tool (see the next tests). This
    // lower-level call prints nothing when the import succeeds.
    EXPECT_EQ(fe.output(), "");

    // The tool writes the same bytes as the build's catalogue file.
    mvk::test::TempFolder dir;
    // The tool takes a data source name and an output file. Its summary counts 116 records, the
    // size of the installed catalogue.
    ToolRun run = RunTool({"import", "MORVEK_DATA", dir.file("MORVEK.DAX")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("116 records imported from the data source MORVEK_DATA"), std::string::npos)
        << run.out;
    // Comparing bytes rather than records also checks that the writer's encoding matches the
    // build's own catalogue file.
    EXPECT_EQ(dir.read("MORVEK.DAX"), mvk::test::TempFolder::readFile(ShippedCatalogue()));
}

TEST(CatalogueImport, BadTablesAreLeftOutWholeWhileTheOthersImport) {
    mvk::test::ScriptedFrontEnd fe;
    mvk::test::UserConfigFolder config;
    mvk::test::TempFolder dir;
    // The data source comes from the settings file beside the add-in (the user has none yet).
    dir.write("MORVEK.INI", "[DATA SOURCE]\nName=MORVEK_PARTIAL\nUser=reader\n");
    // UserConfigFolder leaves the user no settings file, so ImportCatalogue takes the data source
    // from MORVEK.INI in moduleFolder.
    ZTKazGlobal global;
    global.moduleFolder = dir.folder();
    // ImportCatalogue fills global.seriesList and prints its diagnostics and summary through the
    // scripted front end.
    ImportCatalogue(global);

    // Only the HC records are expected. JC, DC and OC each have one fault, and a table with a
    // fault is left out whole, not row by row.
    SeriesList expected;
    for (auto& r : ShippedRecords()) {
        if (r->typeCode == kTypeHC)
            expected.push_back(std::move(r));
    }
    // record 1's '6 mm' in HC_DATA reads as 6, so the expected copy of that record changes to
    // match.
    expected[0]->maxBore = 6;
    mvk::test::ExpectSameCatalogue(global.seriesList, expected);

    const std::string& out = fe.output();
    // Each expected line is searched for on its own, so their order is not checked. The DC line's
    // 47 against 48 comes from dropping dim47. The summary's 20 is the HC rows alone.
    for (const char* line :
         {"\nSQLSTATE:HY000, 진단정보:[SQLite]no such table: JC_DATA",
          "\nERROR : JC_DATA: the query failed; the table is left out.",
          "\nERROR : DC_DATA: 47 columns, the catalogue needs 48 (ID, SERIES, MODEL and the values up to "
          "dim47); "
          "the table is left out.",
          "\nERROR : OC_DATA, row ID 3, column 20 (mass): the value is NULL (0 stands for none); the table "
          "is "
          "left out.",
          "\n20 catalogue records imported from the data source MORVEK_PARTIAL."}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n--- output:\n" << out;
    }

    // The tool writes nothing then; an earlier file stays as it was.
    dir.write("OLD.DAX", "earlier");
    // With a table missing, the tool exits with 1 and leaves OLD.DAX as it was, so a partial
    // import never replaces a whole catalogue.
    ToolRun run = RunTool({"import", "MORVEK_PARTIAL", dir.file("OLD.DAX")});
    EXPECT_EQ(run.status, 1);
    // The driver's diagnostic also reaches the tool's standard error, not only the front end's
    // output.
    EXPECT_NE(run.err.find("SQLSTATE:HY000, 진단정보:[SQLite]no such table: JC_DATA (1)\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("error: " + dir.file("OLD.DAX") + " is not written"), std::string::npos)
        << run.err;
    EXPECT_EQ(dir.read("OLD.DAX"), "earlier");
}

// An unknown data source fails at the connection. The driver manager's diagnostic is printed, no
// record is imported, and the password from the settings file never appears in the output.
TEST(CatalogueImport, UnknownDataSourcePrintsItsDiagnosticsAndImportsNothing) {
    mvk::test::ScriptedFrontEnd fe;
    mvk::test::UserConfigFolder config;
    mvk::test::TempFolder dir;
    dir.write("MORVEK.INI", "[DATA SOURCE]\nName=NO_SUCH_SOURCE\nPassword=Pw-never-shown-77\n");
    ZTKazGlobal global;
    global.moduleFolder = dir.folder();
    ImportCatalogue(global);
    EXPECT_TRUE(global.seriesList.empty());
    // IM002 is the ODBC driver manager's state for a data source name it does not know.
    EXPECT_NE(fe.output().find("\nSQLSTATE:IM002, 진단정보:"), std::string::npos) << fe.output();
    EXPECT_NE(fe.output().find("cannot connect to the data source NO_SUCH_SOURCE with its own login"),
              std::string::npos)
        << fe.output();
    // The password must be absent even from the failure messages.
    EXPECT_EQ(fe.output().find("Pw-never-shown-77"), std::string::npos);
}

TEST(CatalogueImport, CellTextsReadAsTheirFirstWordAndNeverAsNullOrNonFinite) {
    struct Case {
        const char* text;
        bool integer;
        bool ok;
        double value;
    };
    // A cell is read by its first word after leading blanks, so '12.5 mm' and '-1.5e1 x' pass.
    // '12.5mm' and '1,5' fail because the word itself is not a whole number. NULL, nan, inf, hex,
    // empty and blank cells fail, and so does '1e999', which overflows. With integer set, '2.0'
    // passes as 2, while '2.5' and 2147483648 (one past the int maximum) fail.
    for (const Case& c : std::vector<Case>{{"12.5 mm", false, true, 12.5},
                                           {" \t16", false, true, 16.0},
                                           {"NULL", false, false, 0},
                                           {"NULL", true, false, 0},
                                           {"nan", false, false, 0},
                                           {"-inf", false, false, 0},
                                           {"-1.5e1 x", false, true, -15.0},
                                           {"2", true, true, 2.0},
                                           {"2.0", true, true, 2.0},
                                           {"2.5", true, false, 0},
                                           {"2147483648", true, false, 0},
                                           {"12.5mm", false, false, 0},
                                           {"1,5", false, false, 0},
                                           {"heavy", false, false, 0},
                                           {"0x10", false, false, 0},
                                           {"inf", false, false, 0},
                                           {"1e999", false, false, 0},
                                           {"", false, false, 0},
                                           {"   ", false, false, 0}}) {
        // v starts at -1, so an accepted case must really write its value. On a failure the value
        // is not compared.
        double v = -1;
        EXPECT_EQ(ParseCatalogueCell(c.text, c.integer, v), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

// Settings come from two files: the user's own and the one beside the add-in. A user key that is
// set wins; a missing or empty one falls back to the shipped file. With neither file the name is
// MORVEK_DATA and the login is empty.
TEST(CatalogueImport, TheDataSourceLoginIsDataOfTheSettingsNotOfTheProgram) {
    mvk::test::TempFolder dir;
    const std::string shipped = dir.file("shipped.ini");
    struct Case {
        const char* what;
        const char* user;     // the user's own file; nullptr: there is none
        const char* shipped;  // the file beside the add-in; nullptr: there is none
        const char *name, *login, *password;
    } cases[] = {
        {"neither file: no login, the data source's own settings decide", nullptr, nullptr, "MORVEK_DATA", "",
         ""},
        {"a user file from before the section: the shipped values", "[OPTION]\nOption=949\n",
         "[DATA SOURCE]\nName=MORVEK_DATA\nUser=sa\nPassword=4637\n", "MORVEK_DATA", "sa", "4637"},
        {"the user's keys first, an empty one takes the shipped value",
         "[DATA SOURCE]\nName=OFFICE\nUser=\nPassword=p;w=1\n", "[DATA SOURCE]\nUser=sa\nPassword=4637\n",
         "OFFICE", "sa", "p;w=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are removed before each case, so one case's files never reach the next.
        // MORVEK.INI in the temporary folder stands as the user's own file.
        std::filesystem::remove(dir.file("MORVEK.INI"));
        std::filesystem::remove(shipped);
        if (c.user)
            dir.write("MORVEK.INI", c.user);
        if (c.shipped)
            dir.write("shipped.ini", c.shipped);
        // The third case's password holds ';' and '=' and must come back unchanged. Its empty User
        // takes the shipped one.
        const CatalogueDataSource source = ReadDataSourceSettings(dir.file("MORVEK.INI"), shipped);
        EXPECT_EQ(source.name, c.name);
        EXPECT_EQ(source.user, c.login);
        EXPECT_EQ(source.password, c.password);
    }
    // The settings shipped with the add-in name the maker's data source and its login.
    const CatalogueDataSource fromShipped =
        ReadDataSourceSettings(dir.file("none.ini"), std::string(MORVEK_SOURCE_DIR) + "/data/MORVEK.INI");
    // none.ini does not exist, so every value comes from the settings file in the source tree.
    EXPECT_EQ(fromShipped.name, "MORVEK_DATA");
    EXPECT_EQ(fromShipped.user, "sa");
    EXPECT_EQ(fromShipped.password, "4637");
}

// The hook receives the type of each table the import reaches. Dropping DC_DATA while the import
// is at JC_DATA makes the later DC query fail, while HC, JC and OC still import.
TEST(CatalogueImport, ATableDroppedBetweenQueriesIsLeftOut) {
    mvk::test::ScriptedFrontEnd fe;
    SeriesList imported;
    const std::string db = Databases::get().file("drop.db");
    CatalogueImportResult result = ImportCatalogueFrom(Source("MORVEK_DROP"), imported, [&](int type) {
        if (type == kTypeJC)
            mvk::test::SqliteExec(db, "DROP TABLE DC_DATA");
    });
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(result.tablesImported, 3);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_EQ(result.problems[0], "DC_DATA: the query failed; the table is left out");
    // A table whose query fails adds no records to the list.
    for (const auto& r : imported)
        EXPECT_NE(r->typeCode, kTypeDC);
}

// The tool writes a catalogue file only when every record meets every rule and the file stays
// within the reader's limits; otherwise it lists every violation and the old file stays.
TEST(CatalogueImport, UnsoundTablesWriteNothingAndEveryViolationIsListed) {
    mvk::test::ScriptedFrontEnd fe;
    mvk::test::TempFolder dir;
    // unsound.db is replaced by a fresh copy of full.db for each case, so each case's SQL applies
    // to untouched tables and no change carries over.
    const std::string db = Databases::get().file("unsound.db");
    // The duplicate case copies row 1 into a temporary table, gives it ID 1000 and inserts it
    // back, so two rows share type, style and size. 'all of them' checks that listing goes on
    // after the first violation. NULL and 'nan' fail while the cell is read, before any rule
    // applies.
    struct Case {
        const char* what;
        const char* sql;
        std::vector<std::string> messages;
    } cases[] = {
        {"negative size",
         "UPDATE HC_DATA SET overallLength = -26.5 WHERE ID = 1",
         {"error: record 1 (HC16C): overallLength: must not be negative, is -26.5\n"}},
        {"zero bore",
         "UPDATE HC_DATA SET minBore = 0 WHERE ID = 2",
         {"error: record 2 (HC16CS): minBore: must be one of the standard bores, is 0\n"}},
        {"duplicate row",
         "CREATE TEMP TABLE t AS SELECT * FROM HC_DATA WHERE ID = 1; UPDATE t SET ID = 1000;"
         "INSERT INTO HC_DATA SELECT * FROM t",
         {"(HC16C): outerDiameter: repeats record 1, which is always found first\n"}},
        {"style 99",
         "UPDATE OC_DATA SET hubStyle = 99 WHERE ID = 1",
         {"(OC16?): hubStyle: must be 0 to 8 (A, B, C, CS, S, SA, SB, SC, SS), is 99\n"}},
        {"jaw count",
         "UPDATE JC_DATA SET jcCount = 2147483647 WHERE ID = 1",
         {"(JC20C): jcCount: must be 2, 3 or 4, is 2147483647\n"}},
        {"all of them",
         "UPDATE HC_DATA SET overallLength = -26.5 WHERE ID = 1; UPDATE OC_DATA SET hubStyle = 99 WHERE ID = "
         "1;"
         "UPDATE JC_DATA SET jcCount = 2147483647 WHERE ID = 1",
         {"record 1 (HC16C): overallLength", "(OC16?): hubStyle", "(JC20C): jcCount"}},
        {"empty tables",
         "DELETE FROM HC_DATA; DELETE FROM JC_DATA; DELETE FROM DC_DATA; DELETE FROM OC_DATA",
         {"error: there are no records; a catalogue needs at least one\n"}},
        {"NULL value",
         "UPDATE DC_DATA SET dim23 = NULL WHERE ID = 4",
         {"error: DC_DATA, row ID 4, column 23 (dim23): the value is NULL (0 stands for none); the table is "
          "left out\n"}},
        {"not a number",
         "UPDATE DC_DATA SET dim23 = 'nan' WHERE ID = 4",
         {"(dim23): \"nan\" is not a number"}},
    };
    for (const Case& c : cases) {
        std::filesystem::copy_file(Databases::get().file("full.db"), db,
                                   std::filesystem::copy_options::overwrite_existing);
        // SqliteExec may run several statements in one string, as the duplicate and 'all of them'
        // cases need.
        mvk::test::SqliteExec(db, c.sql);
        dir.write("OLD.DAX", "earlier");
        ToolRun run = RunTool({"import", "MORVEK_UNSOUND", dir.file("OLD.DAX")});
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.out;
        for (const std::string& m : c.messages)
            EXPECT_NE(run.err.find(m), std::string::npos) << c.what << ": " << m << "\n--- got:\n" << run.err;
        EXPECT_NE(run.err.find("error: " + dir.file("OLD.DAX") + " is not written"), std::string::npos)
            << c.what << ": " << run.err;
        EXPECT_EQ(dir.read("OLD.DAX"), "earlier") << c.what;
        // An entry count of 1 means the tool left no temporary or partial file beside OLD.DAX.
        EXPECT_EQ(dir.entryCount(), 1u) << c.what << ": nothing written beside it";
    }
}

// Rows past what a catalogue file may hold are not even read.
TEST(CatalogueImport, StopsReadingAtTheCatalogueFileLimit) {
    mvk::test::ScriptedFrontEnd fe;
    SeriesList imported;
    std::vector<int> tablesRead;
    // 5000 replaces the catalogue file's own byte limit. The records pass it partway through
    // JC_DATA, so the import stops there and never reaches DC or OC. Only the 20 HC records
    // remain.
    CatalogueImportResult result = ImportCatalogueFrom(
        Source("MORVEK_DATA"), imported, [&](int type) { tablesRead.push_back(type); }, 5000);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(result.tablesImported, 1);
    ASSERT_EQ(result.problems.size(), 1u);
    EXPECT_NE(result.problems[0].find("JC_DATA, row ID "), std::string::npos) << result.problems[0];
    EXPECT_NE(result.problems[0].find("take more than the 5000 bytes a catalogue file may hold; the import "
                                      "stops"),
              std::string::npos)
        << result.problems[0];
    EXPECT_EQ(tablesRead, (std::vector<int>{kTypeHC, kTypeJC})) << "the later tables are not read";
    EXPECT_EQ(imported.size(), 20u);
    // Starts at 4 bytes for the record count at the head of the file; each record then adds its
    // encoded size.
    std::size_t bytes = 4;
    for (const auto& r : imported)
        bytes += EncodedRecordBytes(*r);
    std::string encoded, error;
    // ASSERT stops the test if encoding fails, so the size check never compares with a partial
    // string.
    ASSERT_TRUE(EncodeCatalogue(imported, encoded, error));
    EXPECT_EQ(encoded.size(), bytes) << "the import counts what the writer writes";
}

// export-db refuses an existing output file and leaves it untouched. From a catalogue file it
// writes a new database and nothing else. A missing input creates no database. Without arguments
// it prints its usage.
TEST(CatalogueExportDb, WritesOnlyANewDatabaseAndReadsCatalogueFilesToo) {
    mvk::test::TempFolder dir;
    dir.write("taken.db", "not a database");
    ToolRun taken = RunTool({"export-db", ShippedCatalogue(), dir.file("taken.db")});
    EXPECT_EQ(taken.status, 1);
    EXPECT_NE(taken.err.find("already exists"), std::string::npos) << taken.err;
    EXPECT_EQ(dir.read("taken.db"), "not a database");

    ToolRun fresh = RunTool({"export-db", ShippedCatalogue(), dir.file("new.db")});
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(dir.entryCount(), 2u);  // no temporary file left behind
    ToolRun missing = RunTool({"export-db", dir.file("none.dax"), dir.file("other.db")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(dir.exists("other.db"));
    ToolRun usage = RunTool({"export-db"});
    // Status 2 marks a command-line mistake, apart from the 1 of a run that fails.
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("export-db [FILE] DB"), std::string::npos);
}

}  // namespace

// Registered as a global environment, so gtest calls SetUp once before any test. That call builds
// the databases and data sources, and later calls to Databases::get() return the same instance.
class DatabaseEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Databases::get(); }
};
// gtest takes ownership of the environment. The pointer is kept only so that the registration runs
// during static initialisation.
[[maybe_unused]] const auto* const kDatabaseEnvironment =
    ::testing::AddGlobalTestEnvironment(new DatabaseEnvironment);
