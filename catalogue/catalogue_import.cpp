/*
 * Brings the catalogue in from the maker's database and writes it back out as a new SQLite file.
 * ImportCatalogueTables runs one query per type code through a connected CQuery. ImportTable turns
 * each row's value columns into a record with ParseCatalogueCell, and keeps a table only if every
 * row reads and the running file size stays under the limit. ImportCatalogueFrom connects first;
 * ImportCatalogue adds the settings lookup, the reader's rules and the printing for the add-in.
 * ExportCatalogueDatabase goes the other way: WriteTables fills the four tables in one transaction
 * inside a temporary file, which is then linked to the target name.
 */
#include "catalogue/catalogue_import.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "catalogue/catalogue_check.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/cquery.h"
#include "catalogue/late_bound_sql.h"
#include "catalogue/release.h"
#include "catalogue/settings_file.h"
#include "platform/ed/editor.h"
#include "platform/win/number_chars.h"

namespace {

constexpr char kDataSourceSection[] = "DATA SOURCE";
// Indexed by type code in the same order as the names of SourceTableName, so kQueries[type] and
// the table named in its messages agree; ORDER BY ID makes each table's records come in ID order.
constexpr const char* kQueries[kTypeCount] = {
    "SELECT * FROM HC_DATA ORDER BY ID ASC",
    "SELECT * FROM JC_DATA ORDER BY ID ASC",
    "SELECT * FROM DC_DATA ORDER BY ID ASC",
    "SELECT * FROM OC_DATA ORDER BY ID ASC",
};
// Columns 0..2 (ID, SERIES, MODEL) are not read; value k of a record is in column k + 3.
constexpr int kFirstValueColumn = 3;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The first blank-separated word of a cell as a number. The whole word must be a decimal number
// ("12.5" of "12.5 mm"); integer fields take only whole numbers within the int range.
bool ParseFirstWord(const char* text, bool integer, double& value) {
    while (IsBlank(*text))
        ++text;
    // The word ends at the first blank or at the terminating zero, so for "  12.5 mm" it is
    // "12.5".
    const char* end = text;
    while (*end && !IsBlank(*end))
        ++end;
    const std::string word(text, end);
    if (word.empty())
        return false;
    // Only digits, signs, points and exponent letters pass, so words such as "inf", "nan" or a
    // hexadecimal spelling are refused before readReal sees them.
    for (char c : word) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E')) {
            return false;
        }
    }
    const std::optional<double> read = mvk::readReal(word);
    if (!read)
        return false;
    const double v = *read;
    // For an integer field 12.0 passes and 12.5 fails, and so does 2147483648, which is past the
    // upper bound written here.
    if (integer && (v != std::trunc(v) || v < -2147483648.0 || v > 2147483647.0))
        return false;
    value = v;
    return true;
}

// The name of a type's last value, used in the message about too few columns; empty when the type
// has no values.
std::string LastValueName(int type) {
    std::span<const SeriesValue> values = SeriesValues(type);
    return values.empty() ? std::string() : values.back().name;
}

// One table, whole or not at all. fileBytes counts what the records read so far take in a
// catalogue file; the table stops at the limit.
bool ImportTable(CQuery& query, int type, SeriesList& out, std::size_t& fileBytes, std::size_t maxFileBytes,
                 bool& full, std::string& problem) {
    const std::string table = SourceTableName(type);
    if (!query.Exec(kQueries[type])) {
        problem = table + ": the query failed; the table is left out";
        return false;
    }
    std::span<const SeriesValue> values = SeriesValues(type);
    // A type with 10 values needs 13 columns, because ID, SERIES and MODEL come first.
    const int needed = kFirstValueColumn + static_cast<int>(values.size());
    if (query.ColumnCount() < needed) {
        problem = table + ": " + std::to_string(query.ColumnCount()) + " columns, the catalogue needs " +
                  std::to_string(needed) + " (ID, SERIES, MODEL and the values up to " + LastValueName(type) +
                  "); the table is left out";
        // Once Exec has succeeded, Clear is called on every way out of this function, so the query
        // is cleared before the next table runs.
        query.Clear();
        return false;
    }
    // Rows are gathered here and moved to out only after the last fetch, so a table that fails
    // halfway adds nothing.
    SeriesList rows;
    // row counts the fetches from 1, for the message about a row that cannot be fetched.
    for (std::size_t row = 1;; ++row) {
        const short rc = query.Fetch();
        if (rc == CQuery::kNoMoreRows)
            break;
        if (!CQuery::RowFetched(rc)) {
            query.PrintDiag();
            query.Clear();
            problem = table + ": row " + std::to_string(row) + " cannot be read; the table is left out";
            return false;
        }
        char id[CQuery::kTextOutBytes];
        // GetStr takes the zero-based column plus one: the ID of column 0 is read as 1, and value
        // k of column k + 3 as k + 4.
        query.GetStr(1, id);
        std::unique_ptr<LCKazSeries> record = CreateSeries(type);
        for (std::size_t k = 0; k < values.size(); ++k) {
            const int column = kFirstValueColumn + static_cast<int>(k);
            char text[CQuery::kTextOutBytes];
            query.GetStr(column + 1, text);
            double v = 0.0;
            if (!ParseCatalogueCell(text, values[k].isInteger, v)) {
                // A NULL cell gets its own message because ParseCatalogueCell refuses the text
                // "NULL" before parsing it.
                const std::string what = std::strcmp(text, "NULL") == 0
                                             ? std::string("the value is NULL (0 stands for none)")
                                             : std::string("\"") + text + "\" is not " +
                                                   (values[k].isInteger ? "an integer" : "a number");
                problem = table + ", row ID " + id + ", column " + std::to_string(column) + " (" +
                          values[k].name + "): " + what + "; the table is left out";
                query.Clear();
                return false;
            }
            values[k].set(*record, v);
        }
        // fileBytes keeps growing across tables: it starts at 4 for the count, and each record
        // adds its encoded size, so the check compares the whole file so far with the limit.
        fileBytes += EncodedRecordBytes(*record);
        if (fileBytes > maxFileBytes) {
            query.Clear();
            // full makes ImportCatalogueTables stop after this table, since any later table would
            // only add more bytes.
            full = true;
            problem = table + ", row ID " + id + ": the records up to here take more than the " +
                      std::to_string(maxFileBytes) +
                      " bytes a catalogue file may hold; the import stops and the table is left out";
            return false;
        }
        rows.push_back(std::move(record));
    }
    query.Clear();
    for (auto& r : rows)
        out.push_back(std::move(r));
    return true;
}

// The database handle of the export, closed on every path.
struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;

// Runs SQL that returns no rows. The error is the message sqlite3_exec allocated, else the
// connection's last error; sqlite3_free is called either way, and it accepts null.
bool Run(sqlite3* db, const std::string& sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

bool WriteTables(sqlite3* db, const SeriesList& records, std::string& error) {
    // All tables and rows go into one transaction. On any failure the function returns without
    // COMMIT, and the caller removes the temporary file whatever happens.
    if (!Run(db, "BEGIN", error))
        return false;
    for (int type = 0; type < kTypeCount; ++type) {
        std::span<const SeriesValue> values = SeriesValues(type);
        const std::string table = SourceTableName(type);
        // The columns follow the import's layout: ID, SERIES, MODEL, then one column per value,
        // typed INTEGER or REAL after the field's kind.
        std::string create = "CREATE TABLE " + table + " (ID INTEGER PRIMARY KEY, SERIES TEXT, MODEL TEXT";
        std::string insert = "INSERT INTO " + table + " VALUES (?, ?, ?";
        for (const SeriesValue& v : values) {
            create += std::string(", ") + v.name + (v.isInteger ? " INTEGER" : " REAL");
            insert += ", ?";
        }
        if (!Run(db, create + ")", error))
            return false;
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &raw, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db);
            return false;
        }
        // The statement is finalized when it leaves scope, on the error returns as well as at the
        // end of each type's pass.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
        const std::string series = SeriesTypePrefix(type) + std::string(" Series");
        // IDs are renumbered from 1 within each table, in the order the records come.
        int id = 0;
        for (const auto& r : records) {
            if (r->typeCode != type)
                continue;
            const std::string model = SeriesModelCode(*r);
            // Resetting lets the one prepared statement run again for the next row, and the new
            // bindings replace the old ones.
            sqlite3_reset(raw);
            // Parameters are 1-based: ID is 1, SERIES 2 and MODEL 3, so value k binds to slot k +
            // 4.
            sqlite3_bind_int(raw, 1, ++id);
            sqlite3_bind_text(raw, 2, series.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(raw, 3, model.c_str(), -1, SQLITE_TRANSIENT);
            for (std::size_t k = 0; k < values.size(); ++k) {
                const int slot = 4 + static_cast<int>(k);
                const double v = values[k].get(*r);
                // Integer fields hold whole numbers in a double, and the cast stores them as
                // SQLite integers.
                if (values[k].isInteger)
                    sqlite3_bind_int(raw, slot, static_cast<int>(v));
                else
                    sqlite3_bind_double(raw, slot, v);
            }
            if (sqlite3_step(raw) != SQLITE_DONE) {
                error = table + " row " + std::to_string(id) + ": " + sqlite3_errmsg(db);
                return false;
            }
        }
    }
    return Run(db, "COMMIT", error);
}

}  // namespace

// The literal text NULL is refused here, before ParseFirstWord, because a catalogue value is never
// missing.
bool ParseCatalogueCell(const char* text, bool integer, double& value) {
    if (std::strcmp(text, "NULL") == 0)
        return false;
    return ParseFirstWord(text, integer, value);
}

CatalogueDataSource ReadDataSourceSettings(const std::string& settingsPath,
                                           const std::string& shippedSettingsPath) {
    ZTProfile profile;
    profile.SetPath(settingsPath);
    return ReadDataSourceSettings(profile, shippedSettingsPath);
}

CatalogueDataSource ReadDataSourceSettings(ZTProfile& profile, const std::string& shippedSettingsPath) {
    CatalogueDataSource source;
    ZTProfile shipped;
    // The shipped file is consulted only when it is named and is not the same path as the user's
    // file, so one file is never its own fallback.
    if (!shippedSettingsPath.empty() && shippedSettingsPath != profile.GetPath())
        shipped.SetPath(shippedSettingsPath);
    // A key takes the user's value, else the shipped one. When both are empty the field keeps its
    // default, so Name stays MORVEK_DATA and User and Password stay empty.
    auto take = [&](const char* key, std::string& field) {
        std::string value = profile.GetValue(kDataSourceSection, key);
        if (value.empty() && !shipped.GetPath().empty())
            value = shipped.GetValue(kDataSourceSection, key);
        if (!value.empty())
            field = value;
    };
    take("Name", source.name);
    take("User", source.user);
    take("Password", source.password);
    return source;
}

CatalogueImportResult ImportCatalogueTables(CQuery& query, SeriesList& out,
                                            const ImportTableObserver& afterTable, std::size_t maxFileBytes) {
    CatalogueImportResult result;
    // A query that is not connected gives a result with connected false, no tables and no problem
    // line.
    result.connected = query.IsConnected();
    if (!result.connected)
        return result;
    std::size_t fileBytes = 4;  // the record count
    // Each table's count is how far out grew during it. The observer runs after a failed table
    // too, and the loop stops on a full file only after that.
    for (int type = 0; type < kTypeCount; ++type) {
        const std::size_t before = out.size();
        std::string problem;
        bool full = false;
        if (ImportTable(query, type, out, fileBytes, maxFileBytes, full, problem)) {
            ++result.tablesImported;
            result.records += out.size() - before;
        } else {
            result.problems.push_back(problem);
        }
        if (afterTable)
            afterTable(type);
        if (full)
            break;
    }
    return result;
}

CatalogueImportResult ImportCatalogueFrom(const CatalogueDataSource& source, SeriesList& out,
                                          const ImportTableObserver& afterTable, std::size_t maxFileBytes) {
    // On a failed connect the result has connected false and one problem naming the data source
    // and the user, never the password.
    CQuery query;
    if (!query.Connect(CQuery::kDataSourceName, source.name.c_str(), source.user.c_str(),
                       source.password.c_str())) {
        CatalogueImportResult result;
        result.problems.push_back(
            "cannot connect to the data source " + source.name +
            (source.user.empty() ? std::string(" with its own login") : " as user " + source.user) +
            "; nothing is imported");
        return result;
    }
    return ImportCatalogueTables(query, out, afterTable, maxFileBytes);
}

void ImportCatalogue(ZTKazGlobal& global) {
    // The settings as start-up read them; before that (or without it) the file of this user.
    if (global.profile.GetPath().empty())
        OpenSettings(global.profile, global.moduleFolder);
    // The settings file shipped beside the add-in fills the keys that are missing or empty in the
    // user's file.
    const CatalogueDataSource source =
        ReadDataSourceSettings(global.profile, SettingsPath(global.moduleFolder));
    SeriesList records;
    CatalogueImportResult result = ImportCatalogueFrom(source, records);
    for (const std::string& problem : result.problems)
        ZTPrintf("\nERROR : %s.", problem.c_str());
    // The refusal runs before the count is printed and before the records join global.seriesList.
    const std::vector<std::string> refused = RefuseUnloadableRecords(records, global);
    for (const std::string& line : refused)
        ZTPrintf("\nERROR : data source %s: %s; the record is left out.", source.name.c_str(), line.c_str());
    // The count is printed whenever the connection succeeded, even when it is zero.
    if (result.connected) {
        ZTPrintf("\n%zu catalogue records imported from the data source %s.", records.size(),
                 source.name.c_str());
    }
    for (auto& r : records)
        global.seriesList.push_back(std::move(r));
}

bool ExportCatalogueDatabase(const std::string& path, const SeriesList& records, std::string& error) {
    // This early check gives a plain message for an existing file; the link at the end still
    // guards against one that appears later.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        error = path + " already exists; the database is written only as a new file";
        return false;
    }
    // Built under a temporary name beside the target and linked to its name at the end, which
    // fails instead of replacing a file that appeared meanwhile.
    std::string temp = path + ".XXXXXX";
    // mkstemp replaces the six X's with a unique suffix and creates the file with mode 0600;
    // fchmod widens it to 0644 for the final file.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot create a file beside " + path + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fd, 0644);
    ::close(fd);
    bool ok = false;
    {
        sqlite3* raw = nullptr;
        // The file already exists and is empty, so READWRITE without CREATE is enough: SQLite
        // takes an empty file as a new database.
        int rc = sqlite3_open_v2(temp.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // The handle closes at the end of this block, before the file is linked to its name.
        SqliteDb db(raw);
        if (rc != SQLITE_OK) {
            // When the open fails without a handle, the library's own load error is used if there
            // is one.
            error = path + ": " +
                    (raw                                    ? sqlite3_errmsg(raw)
                     : !mvk::sql::sqliteLoadError().empty() ? mvk::sql::sqliteLoadError()
                                                            : "cannot open the database");
        } else {
            std::string problem;
            ok = WriteTables(db.get(), records, problem);
            if (!ok)
                error = path + ": " + problem;
        }
    }
    // The temporary name is unlinked on every path: after a successful link the data stays under
    // path, and otherwise the half-made file is removed.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0) {
        error = errno == EEXIST ? path + " already exists; the database is written only as a new file"
                                : "cannot create " + path + ": " + std::strerror(errno);
        ok = false;
    }
    ::unlink(temp.c_str());
    return ok;
}
