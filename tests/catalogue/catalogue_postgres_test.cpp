// A design office's shared catalogue on a PostgreSQL server: the test process starts its own
// server (tests/catalogue/postgres_server.h) with the shipped catalogue source loaded, and imports
// through the PostgreSQL ODBC driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/cquery.h"
#include "tests/catalogue/odbc_setup.h"
#include "tests/catalogue/postgres_server.h"
#include "tests/catalogue/same_catalogue.h"
#include "tests/catalogue/user_config.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

using mvk::test::kReader;
using mvk::test::PostgresServer;
using mvk::test::RandomWord;

std::string ShippedCatalogue() {
    const char* bin = std::getenv("MORVEK_BIN");
    return std::string(bin ? bin : "bin") + "/MORVEK.DAX";
}

// One server per test process, with the catalogue loaded and the data source configured
// before the first ODBC call (the driver manager reads odbc.ini once); stopped at exit.
struct Office {
    static Office& get() {
        static Office instance;
        return instance;
    }
    Office() : password("Pw-" + RandomWord()) {
        server.loadCatalogue(password);
        odbc.useDataSources(server.odbcSource("OFFICE_CATALOGUE"));
    }
    PostgresServer server;
    mvk::test::PrivateOdbc odbc;
    std::string password;
};

class PostgresCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        Office& office = Office::get();
        office.server.start();
        server_ = &office.server;
        password_ = office.password;
    }
    // The settings file beside the add-in names the server's data source and login.
    void writeSettings(const std::string& password) {
        dir_.write("MORVEK.INI", "[DATA SOURCE]\nName=OFFICE_CATALOGUE\nUser=" + std::string(kReader) +
                                     "\nPassword=" + password + "\n");
    }
    SeriesList shipped() {
        ZTKazGlobal g;
        SeriesList records;
        EXPECT_TRUE(ReadCatalogueFile(ShippedCatalogue(), g, records).ok());
        return records;
    }

    mvk::test::UserConfigFolder config_;  // no settings of the user's own: those beside the add-in count
    mvk::test::TempFolder dir_;
    PostgresServer* server_ = nullptr;
    std::string password_;
};

TEST_F(PostgresCatalogue, ImportThroughThePostgresDriverGivesTheSameCatalogue) {
    mvk::test::ScriptedFrontEnd fe;
    writeSettings(password_);
    ZTKazGlobal global;
    global.moduleFolder = dir_.folder();
    ImportCatalogue(global);
    mvk::test::ExpectSameCatalogue(global.seriesList, shipped());
    EXPECT_EQ(fe.output(), "\n116 catalogue records imported from the data source OFFICE_CATALOGUE.");
}

TEST_F(PostgresCatalogue, AWrongPasswordIsRefusedAndNeverShown) {
    mvk::test::ScriptedFrontEnd fe;
    const std::string wrong = "Wrong-" + RandomWord();
    writeSettings(wrong);
    ZTKazGlobal global;
    global.moduleFolder = dir_.folder();
    ImportCatalogue(global);
    EXPECT_TRUE(global.seriesList.empty());
    EXPECT_NE(fe.output().find("\nSQLSTATE:08001, 진단정보:"), std::string::npos) << fe.output();
    EXPECT_NE(fe.output().find("password authentication failed"), std::string::npos) << fe.output();
    EXPECT_EQ(fe.output().find(wrong), std::string::npos) << fe.output();
    EXPECT_EQ(fe.output().find(password_), std::string::npos) << fe.output();
}

TEST_F(PostgresCatalogue, AServerGoneBetweenQueriesLeavesTheRestOut) {
    mvk::test::ScriptedFrontEnd fe;
    CatalogueDataSource source;
    source.name = "OFFICE_CATALOGUE";
    source.user = kReader;
    source.password = password_;
    SeriesList imported;
    CatalogueImportResult result = ImportCatalogueFrom(source, imported, [&](int type) {
        if (type == kTypeHC)
            server_->stop();
    });
    EXPECT_TRUE(result.connected);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(result.tablesImported, 1);
    ASSERT_EQ(result.problems.size(), 3u);
    EXPECT_EQ(result.problems[0], "JC_DATA: the query failed; the table is left out");
    EXPECT_EQ(imported.size(), 20u);
    EXPECT_NE(fe.output().find("\nSQLSTATE:"), std::string::npos) << fe.output();
    server_->start();  // for the tests that follow in this process
}

}  // namespace
