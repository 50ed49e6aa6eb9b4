// The ODBC driver manager and SQLite's library are loaded when the catalogue database is first
// used, not with the plug-in: drawing and saving never touch them, and loading them cost every
// `morvek draw` about 2 ms. The functions of <sql.h>, <sqlext.h> and <sqlite3.h> that the
// catalogue calls are defined in this module and forward to the library, loaded on first call.
// When a library cannot be loaded the call fails as the library itself would (SQL_ERROR,
// SQLITE_CANTOPEN) and the reason is kept here.
#pragma once

#include <string>

namespace mvk::sql {
// Why the ODBC driver manager (libodbc.so.2) could not be loaded; empty when it was, or when no
// call needed it yet.
std::string odbcLoadError();
// The same for SQLite's library (libsqlite3.so.0).
std::string sqliteLoadError();
}  // namespace mvk::sql
