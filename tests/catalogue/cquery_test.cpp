// CQuery through unixODBC and the SQLite ODBC driver: the getters and their error texts and
// codes, the column limit, the blob round trip, copies, and the connection types.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/cquery.h"
#include "tests/catalogue/odbc_setup.h"
#include "tests/support/scripted_front_end.h"

namespace {

// The process's data sources: EDGE on a small database of awkward results.
class EdgeDatabase {
public:
    // Built once per process on first call; the global environment at the end of this file calls
    // it before any test, so the EDGE source exists before the first ODBC call.
    static EdgeDatabase& get() {
        static EdgeDatabase instance;
        return instance;
    }
    std::string path() const { return odbc_.file("edge.db"); }
    const mvk::test::PrivateOdbc& odbc() const { return odbc_; }

private:
    // For c = 1 the separator is empty, so wide100 gets "c1 INTEGER, …, c100 INTEGER" and wide101
    // one more column, each with a single row whose values equal the column numbers (c100 holds
    // 100); the pair puts the 100-column limit on both sides.
    EdgeDatabase() {
        std::string wide100 = "CREATE TABLE wide100 (", wide101 = "CREATE TABLE wide101 (";
        std::string row100 = "INSERT INTO wide100 VALUES (", row101 = "INSERT INTO wide101 VALUES (";
        for (int c = 1; c <= 101; ++c) {
            const std::string sep = c == 1 ? "" : ", ";
            if (c <= 100) {
                wide100 += sep + "c" + std::to_string(c) + " INTEGER";
                row100 += sep + std::to_string(c);
            }
            wide101 += sep + "c" + std::to_string(c) + " INTEGER";
            row101 += sep + std::to_string(c);
        }
        // names holds one row with a NULL (Beta) and a text that starts with a number (Gamma),
        // empty has no rows, and blobs starts empty; every table is created before EDGE is
        // registered.
        mvk::test::SqliteExec(path(),
                              "CREATE TABLE names (ID INTEGER, Alpha TEXT, Beta TEXT, Gamma TEXT);"
                              "INSERT INTO names VALUES (7, 'first', NULL, '12.5 mm');"
                              "CREATE TABLE empty (x INTEGER);"
                              "CREATE TABLE blobs (id INTEGER, data BLOB);" +
                                  wide100 + ");" + row100 + ");" + wide101 + ");" + row101 + ");");
        odbc_.useDataSources(mvk::test::PrivateOdbc::sqliteSource("EDGE", path()));
    }
    mvk::test::PrivateOdbc odbc_;
};

// Returns the same object so a test can connect and go on in one statement; a failed connect is
// recorded as a test failure but does not stop the test.
CQuery& Connected(CQuery& q) {
    EXPECT_EQ(q.Connect(CQuery::kDataSourceName, "EDGE", "", ""), 1);
    return q;
}

// GetStr writes into a caller's buffer of kTextOutBytes; copying it into a std::string lets the
// tests compare texts with EXPECT_EQ.
std::string Str(const CQuery& q, int column) {
    char out[CQuery::kTextOutBytes];
    q.GetStr(column, out);
    return out;
}
std::string Str(const CQuery& q, const char* name) {
    char out[CQuery::kTextOutBytes];
    q.GetStr(name, out);
    return out;
}

// Every getter call in this test, including the failing ones, must leave the front end's output
// empty, as the last check shows.
TEST(CQuery, GettersByNumberAndByExactName) {
    mvk::test::ScriptedFrontEnd fe;
    CQuery q;
    Connected(q);
    ASSERT_EQ(q.Exec("SELECT ID, Alpha, Beta, Gamma FROM names"), 1);
    EXPECT_EQ(q.ColumnCount(), 4);
    ASSERT_TRUE(CQuery::RowFetched(q.Fetch()));

    struct ByNumber {
        int column;
        std::string text;
        int value;
    };
    // Columns are numbered from 1, so 5, 0 and -1 are all outside the four columns. GetInt takes
    // the leading number of a text ("12.5 mm" gives 12, "first" gives 0), and a NULL reads as
    // "NULL" and kNullValue.
    for (const ByNumber& c : std::vector<ByNumber>{{1, "7", 7},
                                                   {2, "first", 0},
                                                   {3, "NULL", CQuery::kNullValue},
                                                   {4, "12.5 mm", 12},
                                                   {5, "CQUERYNOCOL", CQuery::kNoColumn},
                                                   {0, "CQUERYNOCOL", CQuery::kNoColumn},
                                                   {-1, "CQUERYNOCOL", CQuery::kNoColumn}}) {
        EXPECT_EQ(Str(q, c.column), c.text) << c.column;
        EXPECT_EQ(q.GetInt(c.column), c.value) << c.column;
    }
    struct ByName {
        const char* name;
        std::string text;
        int value;
    };
    // Names must match exactly: a different case ("gamma"), a prefix ("Gamm") and an empty name
    // all fail, and by name the failure text differs from the by-number CQUERYNOCOL.
    for (const ByName& c : std::vector<ByName>{{"Gamma", "12.5 mm", 12},
                                               {"ID", "7", 7},
                                               {"Beta", "NULL", CQuery::kNullValue},
                                               {"gamma", "ERROR:Colume not found", CQuery::kNoColumn},
                                               {"Gamm", "ERROR:Colume not found", CQuery::kNoColumn},
                                               {"", "ERROR:Colume not found", CQuery::kNoColumn}}) {
        EXPECT_EQ(Str(q, c.name), c.text) << c.name;
        EXPECT_EQ(q.GetInt(c.name), c.value) << c.name;
    }
    EXPECT_EQ(q.ColumnName(3), "Beta");
    // The table has one row and it has been read, so this Fetch reports the end.
    EXPECT_EQ(q.Fetch(), CQuery::kNoMoreRows);
    q.Clear();
    EXPECT_EQ(fe.output(), "");
}

// An empty result is not an error: it gives "EOF" or kNoRow and writes nothing. Only a failing
// query gives CQUERYERROR or kQueryFailed and writes a diagnostic with the SQLSTATE and the
// driver's message, which names the table.
TEST(CQuery, ExecAndGetHelpersTellNoRowFromFailure) {
    mvk::test::ScriptedFrontEnd fe;
    CQuery q;
    Connected(q);
    char out[CQuery::kTextOutBytes];
    q.ExecGetStr("SELECT Gamma FROM names", out);
    EXPECT_STREQ(out, "12.5 mm");
    // wide100 holds one row, so COUNT(*) gives 1.
    EXPECT_EQ(q.ExecGetInt("SELECT COUNT(*) FROM wide100"), 1);
    q.ExecGetStr("SELECT x FROM empty", out);
    EXPECT_STREQ(out, "EOF");
    EXPECT_EQ(q.ExecGetInt("SELECT x FROM empty"), CQuery::kNoRow);
    EXPECT_EQ(fe.output(), "");

    q.ExecGetStr("SELECT x FROM no_such_table", out);
    EXPECT_STREQ(out, "CQUERYERROR");
    EXPECT_EQ(q.ExecGetInt("SELECT x FROM no_such_table"), CQuery::kQueryFailed);
    EXPECT_NE(fe.output().find("\nSQLSTATE:"), std::string::npos) << fe.output();
    EXPECT_NE(fe.output().find(", 진단정보:"), std::string::npos) << fe.output();
    EXPECT_NE(fe.output().find("no_such_table"), std::string::npos) << fe.output();
    // A failed query leaves the statement usable.
    EXPECT_EQ(q.ExecGetInt("SELECT ID FROM names"), 7);
}

// Exactly 100 columns are accepted and column 100 can be read. A 101-column result makes Exec
// return 0, write the message, and leave no columns. The next query on the same object still
// works.
TEST(CQuery, AResultOfMoreThanAHundredColumnsIsRefused) {
    mvk::test::ScriptedFrontEnd fe;
    CQuery q;
    Connected(q);
    ASSERT_EQ(q.Exec("SELECT * FROM wide100"), 1);
    ASSERT_TRUE(CQuery::RowFetched(q.Fetch()));
    EXPECT_EQ(q.GetInt(100), 100);
    EXPECT_EQ(q.ColumnName(100), "c100");
    q.Clear();

    EXPECT_EQ(q.Exec("SELECT * FROM wide101"), 0);
    EXPECT_EQ(fe.output(), "\nError: 최대 컬럼 수를 초과했습니다.");
    EXPECT_EQ(q.ColumnCount(), 0);
    EXPECT_EQ(Str(q, 101), "CQUERYNOCOL");
    EXPECT_EQ(q.ExecGetInt("SELECT c1 FROM wide100"), 1);
}

TEST(CQuery, BlobRoundTripInPiecesWithZeroBytesAndABoundedRead) {
    mvk::test::ScriptedFrontEnd fe;
    CQuery q;
    Connected(q);
    // The blob is passed with an explicit length, so the zero bytes inside it must reach the
    // database and come back intact.
    std::vector<unsigned char> data(54321);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>((i * 7919u) % 251u);  // zero bytes every 251
    ASSERT_EQ(q.Exec("DELETE FROM blobs"), 1);
    ASSERT_EQ(q.WriteBlob("INSERT INTO blobs VALUES (1, ?)", data.data(), static_cast<int>(data.size())), 1)
        << fe.output();
    // Row 2 holds only the first 3 bytes, which are used below to show rows being appended.
    ASSERT_EQ(q.WriteBlob("INSERT INTO blobs VALUES (2, ?)", data.data(), 3), 1);
    ASSERT_EQ(q.Exec("INSERT INTO blobs VALUES (3, NULL)"), 1);

    // Exactly the size, then one byte short: the read stops at the capacity and says so.
    std::vector<unsigned char> back(data.size() + 16, 0xEE);
    EXPECT_EQ(q.ReadBlob("SELECT data FROM blobs WHERE id = 1", back.data(), data.size()),
              static_cast<int>(data.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin()));
    EXPECT_EQ(back[data.size()], 0xEE);
    std::fill(back.begin(), back.end(), 0xEE);
    // With capacity 54320 the read fills the first 54320 bytes, returns kBlobTooLarge, and leaves
    // byte 54320 at 0xEE.
    EXPECT_EQ(q.ReadBlob("SELECT data FROM blobs WHERE id = 1", back.data(), data.size() - 1),
              CQuery::kBlobTooLarge);
    EXPECT_TRUE(std::equal(data.begin(), data.end() - 1, back.begin()));
    EXPECT_EQ(back[data.size() - 1], 0xEE);

    // Rows are appended in order; a NULL value gives 0; a failing query -1.
    std::fill(back.begin(), back.end(), 0xEE);
    // Rows 1 and 2 are joined in id order: 54321 + 3 = 54324 bytes, with row 2's three bytes
    // starting at offset 54321.
    EXPECT_EQ(q.ReadBlob("SELECT data FROM blobs WHERE id IN (1, 2) ORDER BY id", back.data(), back.size()),
              static_cast<int>(data.size() + 3));
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 3, back.begin() + static_cast<long>(data.size())));
    EXPECT_EQ(q.ReadBlob("SELECT data FROM blobs WHERE id = 3", back.data(), back.size()), 0);
    EXPECT_EQ(fe.output(), "");
    // A failing read returns -1 and writes a diagnostic, while a failing WriteBlob returns 0.
    EXPECT_EQ(q.ReadBlob("SELECT data FROM no_such_table", back.data(), back.size()), -1);
    EXPECT_NE(fe.output().find("SQLSTATE:"), std::string::npos);
    EXPECT_EQ(q.WriteBlob("INSERT INTO no_such_table VALUES (?)", data.data(), 10), 0);
}

TEST(CQuery, CopiesShareTheConnectionAndFreeItOnce) {
    mvk::test::ScriptedFrontEnd fe;
    auto original = std::make_unique<CQuery>();
    Connected(*original);
    ASSERT_EQ(original->Exec("SELECT ID, Gamma FROM names"), 1);
    ASSERT_TRUE(CQuery::RowFetched(original->Fetch()));

    // The copy holds the values fetched before copying, so it can read Gamma without a Fetch of
    // its own.
    CQuery copy(*original);
    EXPECT_TRUE(copy.IsConnected());
    EXPECT_EQ(Str(copy, "Gamma"), "12.5 mm");  // the values held when copied
    CQuery assigned;
    assigned = *original;
    // Self-assignment must leave the object usable, because it is queried below.
    assigned = assigned;
    // Deleting the original must not close the connection the copies use.
    original.reset();  // the copies keep the connection open

    EXPECT_EQ(copy.ExecGetInt("SELECT ID FROM names"), 7);
    // COUNT(*) on wide101 returns one column, so only the result width is limited, not the table.
    EXPECT_EQ(assigned.ExecGetInt("SELECT COUNT(*) FROM wide101"), 1);
    // Each has its own statement: two open results at once.
    ASSERT_EQ(copy.Exec("SELECT Alpha FROM names"), 1);
    // Both results stay open together, and each Fetch reads from its own result.
    ASSERT_EQ(assigned.Exec("SELECT c2 FROM wide100"), 1);
    ASSERT_TRUE(CQuery::RowFetched(copy.Fetch()));
    ASSERT_TRUE(CQuery::RowFetched(assigned.Fetch()));
    EXPECT_EQ(Str(copy, 1), "first");
    EXPECT_EQ(assigned.GetInt(1), 2);

    CQuery unconnected;
    // Copying an object that never connected gives another unconnected object.
    CQuery copyOfUnconnected(unconnected);
    EXPECT_FALSE(copyOfUnconnected.IsConnected());
    EXPECT_EQ(fe.output(), "");
}

TEST(CQuery, ConnectionTypesAndFailures) {
    EdgeDatabase& db = EdgeDatabase::get();
    mvk::test::ScriptedFrontEnd fe;
    const std::string dsnFile = db.odbc().file("edge;test.dsn");
    // The file DSN names the SQLite3 driver and the EDGE database file, so connecting through it
    // reaches the same tables.
    std::ofstream(dsnFile) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << db.path() << "\n";

    CQuery q;
    // A file data source whose name holds ";" is still one name.
    EXPECT_EQ(q.Connect(CQuery::kFileDsn, dsnFile.c_str(), nullptr, nullptr), 1) << fe.output();
    EXPECT_EQ(q.ExecGetInt("SELECT ID FROM names"), 7);
    // A source cannot add attributes of its own to the connection string.
    const std::string injected = db.odbc().file("none.dsn") + ";DRIVER=SQLite3;Database=" + db.path();
    // The connect fails, and the earlier connection is gone afterwards, as IsConnected shows.
    EXPECT_EQ(q.Connect(CQuery::kFileDsn, injected.c_str(), nullptr, nullptr), 0);
    EXPECT_FALSE(q.IsConnected());
    // No driver of that name is installed here: the driver manager says so.
    fe.clearOutput();
    // The Access type asks the driver manager for the Access driver by name, and the failure
    // message passes on its name.
    EXPECT_EQ(q.Connect(CQuery::kAccessFile, db.path().c_str(), nullptr, nullptr), 0);
    EXPECT_NE(fe.output().find("Microsoft Access Driver (*.mdb)"), std::string::npos) << fe.output();
    // 7 is not a connection type that is handled, and a null source name also fails; neither
    // connects.
    EXPECT_EQ(q.Connect(7, "EDGE", "", ""), 0);
    EXPECT_EQ(q.Connect(CQuery::kDataSourceName, nullptr, nullptr, nullptr), 0);

    fe.clearOutput();
    // With no connection, Exec reports it, getters give the no-column text, and ReadBlob gives -1.
    EXPECT_EQ(q.Exec("SELECT 1"), 0);
    EXPECT_NE(fe.output().find("no database connection"), std::string::npos);
    EXPECT_EQ(Str(q, 1), "CQUERYNOCOL");
    char buffer[4];
    EXPECT_EQ(q.ReadBlob("SELECT 1", buffer, sizeof buffer), -1);
    // A second Connect replaces the first.
    EXPECT_EQ(q.Connect(CQuery::kDataSourceName, "EDGE", "", ""), 1);
    // Connecting again while connected succeeds, and the new connection serves the next query.
    EXPECT_EQ(q.Connect(CQuery::kDataSourceName, "EDGE", "", ""), 1);
    EXPECT_EQ(q.ExecGetInt("SELECT ID FROM names"), 7);
}

}  // namespace

// Every test needs the private configuration before its first ODBC call.
class EdgeEnvironment : public ::testing::Environment {
public:
    // Building EdgeDatabase here makes the ODBC configuration before the first test runs.
    void SetUp() override { EdgeDatabase::get(); }
};
// Registration happens during static initialization; the pointer is kept only so the call runs.
[[maybe_unused]] const auto* const kEdgeEnvironment =
    ::testing::AddGlobalTestEnvironment(new EdgeEnvironment);
