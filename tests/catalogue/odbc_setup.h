// What the database tests share: a private ODBC configuration (odbcinst.ini with the drivers,
// odbc.ini with the test's data sources) in a fresh folder of the build tree, selected through
// ODBCSYSINI and ODBCINI so that the machine's own files are never read; and SQLite databases
// made with SQLite's own library.
#pragma once

#include <dlfcn.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace mvk::test {

class PrivateOdbc {
public:
    PrivateOdbc() {
        // The SQLite driver loads the installer library for its settings and unloads it when the
        // driver goes; the cache that library keeps in its globals would then look leaked to
        // LeakSanitizer at exit. Held here, it stays loaded and its memory stays reachable.
        static void* const installer = ::dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        (void)installer;
        std::random_device rd;
        folder_ = std::filesystem::path(MORVEK_ODBC_WORK_DIR) /
                  ("run-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
        std::ofstream drivers(file("odbcinst.ini"));
        // The drivers stay loaded until the process ends, so that the sanitizers can name them.
        drivers << "[SQLite3]\nDriver=" << MORVEK_SQLITE_ODBC_DRIVER << "\nDontDLClose=1\n\n"
                << "[PostgreSQL Unicode]\nDriver=" << MORVEK_PG_ODBC_DRIVER << "\nDontDLClose=1\n";
    }
    ~PrivateOdbc() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    PrivateOdbc(const PrivateOdbc&) = delete;
    PrivateOdbc& operator=(const PrivateOdbc&) = delete;

    std::string file(const std::string& name) const { return (folder_ / name).string(); }
    std::string folder() const { return folder_.string() + "/"; }

    // Writes odbc.ini (sections of "[NAME]\nkey=value" lines) and selects both files. Call it
    // once, before the process's first ODBC call.
    void useDataSources(const std::string& odbcIni) const {
        std::ofstream(file("odbc.ini")) << odbcIni;
        ::setenv("ODBCSYSINI", folder_.c_str(), 1);
        ::setenv("ODBCINI", file("odbc.ini").c_str(), 1);
    }

    // A data source on an SQLite database file.
    static std::string sqliteSource(const std::string& name, const std::string& database) {
        return "[" + name + "]\nDriver=SQLite3\nDatabase=" + database + "\n\n";
    }

private:
    std::filesystem::path folder_;
};

// Runs the statements on the SQLite database (created when missing); throws on failure.
inline void SqliteExec(const std::string& database, const std::string& sql) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open(database.c_str(), &db);
    char* message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    std::string error = message ? message : (db ? sqlite3_errmsg(db) : "cannot open");
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(database + ": " + error + "\n  in: " + sql.substr(0, 200));
}

}  // namespace mvk::test
