/*
 * Supplies the ODBC driver-manager and SQLite functions under their own names, so the rest of the
 * program links against these definitions rather than the libraries themselves. Each library is
 * opened through a function-local object built on first use. Each function's symbol is looked up
 * on its first call and kept in a static, so a symbol that is missing then is never looked up
 * again. When a library or symbol is absent, the call returns a fixed failure value instead of
 * jumping through a null pointer. odbcLoadError and sqliteLoadError give the library object's own
 * account of what went wrong.
 */
#include "catalogue/late_bound_sql.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include "platform/win/late_library.h"

namespace {

using mvk::LateLibrary;

// C++ makes the static's construction happen once, on the first call even from several threads,
// and the object lasts until the program exits.
LateLibrary& Odbc() {
    // Every ODBC function below falls back to SQL_ERROR, so callers take their usual error path
    // when the driver manager is missing.
    static LateLibrary library("libodbc.so.2");
    return library;
}
// When this library or a symbol is absent, sqlite3_open_v2 returns SQLITE_CANTOPEN without writing
// *db, so the caller's handle keeps whatever it held before. sqlite3_close and sqlite3_finalize
// return SQLITE_OK, sqlite3_errmsg returns a fixed text so a message can still be built, and the
// rest return SQLITE_ERROR.
LateLibrary& Sqlite() {
    static LateLibrary library("libsqlite3.so.0");
    return library;
}

}  // namespace

// Text from the library object, for a message explaining why ODBC calls fail.
std::string mvk::sql::odbcLoadError() {
    return Odbc().error();
}
std::string mvk::sql::sqliteLoadError() {
    return Sqlite().error();
}

// Each definition keeps the declaration of the library's header, so a signature that differs
// does not compile; the function pointer is looked up once.
#define MVK_LATE_BOUND(library, failure, result, name, parameters, arguments)                      \
    result name parameters {                                                                       \
        static const auto function = reinterpret_cast<decltype(&::name)>(library().symbol(#name)); \
        return function ? function arguments : failure;                                            \
    }

// ----- the ODBC driver manager ----------------------------------------------------------------

MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLAllocHandle,
               (SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output), (type, input, output))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLFreeHandle, (SQLSMALLINT type, SQLHANDLE handle),
               (type, handle))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLSetEnvAttr,
               (SQLHENV env, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length),
               (env, attribute, value, length))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLConnect,
               (SQLHDBC dbc, SQLCHAR* server, SQLSMALLINT serverLength, SQLCHAR* user, SQLSMALLINT userLength,
                SQLCHAR* password, SQLSMALLINT passwordLength),
               (dbc, server, serverLength, user, userLength, password, passwordLength))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLDriverConnect,
               (SQLHDBC dbc, SQLHWND window, SQLCHAR* in, SQLSMALLINT inLength, SQLCHAR* out,
                SQLSMALLINT outMax, SQLSMALLINT* outLength, SQLUSMALLINT completion),
               (dbc, window, in, inLength, out, outMax, outLength, completion))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLDisconnect, (SQLHDBC dbc), (dbc))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLExecDirect,
               (SQLHSTMT stmt, SQLCHAR* text, SQLINTEGER length), (stmt, text, length))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLFetch, (SQLHSTMT stmt), (stmt))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLFreeStmt, (SQLHSTMT stmt, SQLUSMALLINT option),
               (stmt, option))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLCancel, (SQLHSTMT stmt), (stmt))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLNumResultCols, (SQLHSTMT stmt, SQLSMALLINT* count),
               (stmt, count))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLRowCount, (SQLHSTMT stmt, SQLLEN* count), (stmt, count))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLDescribeCol,
               (SQLHSTMT stmt, SQLUSMALLINT column, SQLCHAR* name, SQLSMALLINT bufferLength,
                SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize, SQLSMALLINT* digits,
                SQLSMALLINT* nullable),
               (stmt, column, name, bufferLength, nameLength, dataType, columnSize, digits, nullable))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLBindCol,
               (SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value, SQLLEN length,
                SQLLEN* indicator),
               (stmt, column, type, value, length, indicator))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLGetData,
               (SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT type, SQLPOINTER value, SQLLEN length,
                SQLLEN* indicator),
               (stmt, column, type, value, length, indicator))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLBindParameter,
               (SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT ioType, SQLSMALLINT cType,
                SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT digits, SQLPOINTER value, SQLLEN length,
                SQLLEN* indicator),
               (stmt, number, ioType, cType, sqlType, columnSize, digits, value, length, indicator))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLParamData, (SQLHSTMT stmt, SQLPOINTER* value),
               (stmt, value))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLPutData,
               (SQLHSTMT stmt, SQLPOINTER data, SQLLEN length), (stmt, data, length))
MVK_LATE_BOUND(Odbc, SQL_ERROR, SQLRETURN SQL_API, SQLGetDiagRec,
               (SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native,
                SQLCHAR* message, SQLSMALLINT bufferLength, SQLSMALLINT* textLength),
               (type, handle, record, state, native, message, bufferLength, textLength))

// ----- SQLite ---------------------------------------------------------------------------------

MVK_LATE_BOUND(Sqlite, SQLITE_CANTOPEN, int, sqlite3_open_v2,
               (const char* filename, sqlite3** db, int flags, const char* vfs), (filename, db, flags, vfs))
MVK_LATE_BOUND(Sqlite, SQLITE_OK, int, sqlite3_close, (sqlite3 * db), (db))
MVK_LATE_BOUND(Sqlite, "SQLite's library could not be loaded", const char*, sqlite3_errmsg, (sqlite3 * db),
               (db))
MVK_LATE_BOUND(Sqlite, SQLITE_ERROR, int, sqlite3_exec,
               (sqlite3 * db, const char* sql, int (*callback)(void*, int, char**, char**), void* context,
                char** error),
               (db, sql, callback, context, error))
MVK_LATE_BOUND(Sqlite, SQLITE_ERROR, int, sqlite3_prepare_v2,
               (sqlite3 * db, const char* sql, int length, sqlite3_stmt** stmt, const char** tail),
               (db, sql, length, stmt, tail))
MVK_LATE_BOUND(Sqlite, SQLITE_ERROR, int, sqlite3_bind_double, (sqlite3_stmt * stmt, int index, double value),
               (stmt, index, value))
MVK_LATE_BOUND(Sqlite, SQLITE_ERROR, int, sqlite3_bind_int, (sqlite3_stmt * stmt, int index, int value),
               (stmt, index, value))
MVK_LATE_BOUND(Sqlite, SQLITE_ERROR, int, sqlite3_bind_text,
               (sqlite3_stmt * stmt, int index, const char* text, int length, void (*destructor)(void*)),
               (stmt, index, text, length, destructor))
MVK_LATE_BOUND(Sqlite, SQLITE_ERROR, int, sqlite3_step, (sqlite3_stmt * stmt), (stmt))
MVK_LATE_BOUND(Sqlite, SQLITE_ERROR, int, sqlite3_reset, (sqlite3_stmt * stmt), (stmt))
MVK_LATE_BOUND(Sqlite, SQLITE_OK, int, sqlite3_finalize, (sqlite3_stmt * stmt), (stmt))

void sqlite3_free(void* memory) {
    // Written out by hand because the macro needs a failure value to return and this function
    // returns nothing; without the symbol the call does nothing.
    static const auto function = reinterpret_cast<decltype(&::sqlite3_free)>(Sqlite().symbol("sqlite3_free"));
    if (function)
        function(memory);
}
