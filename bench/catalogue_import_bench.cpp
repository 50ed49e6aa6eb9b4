// The catalogue import through each ODBC driver: the whole shipped catalogue (116 records in four
// tables) from an SQLite database file and from a PostgreSQL server on this machine, once with
// the connect (what the add-in does at start-up) and once over an open connection (the queries
// and conversions alone). And a database of 1.3 million heli-flexible rows, far more than a
// catalogue file holds: the import stops reading at the file's limit, as `morvek catalogue
// import` does before it refuses. The databases and the private ODBC configuration are made at
// start.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "catalogue/catalogue_check.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/cquery.h"
#include "catalogue/fastener_tables.h"
#include "tests/catalogue/odbc_setup.h"
#include "tests/catalogue/postgres_server.h"

namespace {

struct Sources {
    mvk::test::PrivateOdbc odbc;
    std::unique_ptr<mvk::test::PostgresServer> server;
    std::string password = "Pw-" + mvk::test::RandomWord();
    std::string problem;

    Sources() {
        std::string error;
        SeriesList records;
        if (!LoadCatalogueSource(mvk::test::kCatalogueSource, records, error) ||
            !ExportCatalogueDatabase(odbc.file("catalogue.db"), records, error)) {
            problem = error;
        }
        std::string dataSources =
            mvk::test::PrivateOdbc::sqliteSource("BENCH_SQLITE", odbc.file("catalogue.db")) +
            mvk::test::PrivateOdbc::sqliteSource("BENCH_HUGE", odbc.file("huge.db"));
        try {
            if (problem.empty() && ExportCatalogueDatabase(odbc.file("huge.db"), records, error)) {
                // 20 rows doubled 16 times.
                std::string sql = "BEGIN;";
                for (int i = 0; i < 16; ++i) {
                    sql +=
                        "DROP TABLE IF EXISTS t; CREATE TEMP TABLE t AS SELECT * FROM HC_DATA;"
                        "UPDATE t SET ID = ID + (SELECT max(ID) FROM HC_DATA);"
                        "INSERT INTO HC_DATA SELECT * FROM t;";
                }
                mvk::test::SqliteExec(odbc.file("huge.db"), sql + "COMMIT;");
            }
        } catch (const std::exception& e) {
            problem = e.what();
        }
        try {
            server = std::make_unique<mvk::test::PostgresServer>();
            server->loadCatalogue(password);
            dataSources += server->odbcSource("BENCH_POSTGRES");
        } catch (const std::exception& e) {
            problem = e.what();
        }
        odbc.useDataSources(dataSources);
    }
    CatalogueDataSource source(const char* name) const {
        CatalogueDataSource s;
        s.name = name;
        if (std::string(name) == "BENCH_POSTGRES") {
            s.user = mvk::test::kReader;
            s.password = password;
        }
        return s;
    }
};

Sources& sources() {
    static Sources s;
    return s;
}

void ImportWithConnect(benchmark::State& state, const char* name) {
    const CatalogueDataSource source = sources().source(name);
    std::size_t records = 0;
    for (auto _ : state) {
        SeriesList out;
        CatalogueImportResult r = ImportCatalogueFrom(source, out);
        if (!r.complete()) {
            state.SkipWithError(("import incomplete " + sources().problem).c_str());
            break;
        }
        records = out.size();
    }
    state.counters["records"] = static_cast<double>(records);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records));
}

void ImportTablesOnly(benchmark::State& state, const char* name) {
    const CatalogueDataSource source = sources().source(name);
    CQuery query;
    if (!query.Connect(CQuery::kDataSourceName, source.name.c_str(), source.user.c_str(),
                       source.password.c_str())) {
        state.SkipWithError(("cannot connect " + sources().problem).c_str());
        return;
    }
    std::size_t records = 0;
    for (auto _ : state) {
        SeriesList out;
        if (!ImportCatalogueTables(query, out).complete()) {
            state.SkipWithError("import incomplete");
            break;
        }
        records = out.size();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records));
}

// What the tool does with a database of more rows than a catalogue file holds: read up to the
// limit and stop; the table is then left out whole and nothing is written.
void ImportPastTheFileLimit(benchmark::State& state) {
    const CatalogueDataSource source = sources().source("BENCH_HUGE");
    long long rowsRead = 0;
    for (auto _ : state) {
        SeriesList out;
        CatalogueImportResult r = ImportCatalogueFrom(source, out);
        if (r.complete() || r.problems.empty()) {
            state.SkipWithError(("the import did not stop at the limit " + sources().problem).c_str());
            break;
        }
        // "HC_DATA, row ID 110367: the records up to here take more than ..."
        const std::string& problem = r.problems.front();
        const std::size_t at = problem.find("row ID ");
        rowsRead = at == std::string::npos ? -1 : std::atoll(problem.c_str() + at + 7);
    }
    state.counters["rows read"] = static_cast<double>(rowsRead);
}

BENCHMARK(ImportPastTheFileLimit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(ImportWithConnect, sqlite, "BENCH_SQLITE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportTablesOnly, sqlite, "BENCH_SQLITE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportWithConnect, postgres, "BENCH_POSTGRES")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ImportTablesOnly, postgres, "BENCH_POSTGRES")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    sources();  // the configuration must be in place before the first ODBC call
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
