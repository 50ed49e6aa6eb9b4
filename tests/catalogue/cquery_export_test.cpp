// Another program's view of CQuery: linked against the plug-in library alone, it reaches the
// class through the library's exports.
#include <gtest/gtest.h>

#include "catalogue/cquery.h"
#include "tests/catalogue/odbc_setup.h"

TEST(CQueryExport, AProgramLinkedToThePlugInQueriesThroughIt) {
    mvk::test::PrivateOdbc odbc;
    mvk::test::SqliteExec(odbc.file("small.db"), "CREATE TABLE t (n INTEGER); INSERT INTO t VALUES (42);");
    odbc.useDataSources(mvk::test::PrivateOdbc::sqliteSource("SMALL", odbc.file("small.db")));
    CQuery q;
    ASSERT_EQ(q.Connect(CQuery::kDataSourceName, "SMALL", "", ""), 1);
    CQuery copy = q;
    EXPECT_EQ(copy.ExecGetInt("SELECT n FROM t"), 42);
    char text[CQuery::kTextOutBytes];
    q.ExecGetStr("SELECT n FROM t WHERE n = 0", text);
    EXPECT_STREQ(text, "EOF");
}
