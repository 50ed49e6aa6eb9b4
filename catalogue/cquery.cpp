/*
 * Wraps ODBC 3 behind CQuery. A reference-counted Connection holds the environment and connection
 * handles, while each object owns a statement handle and fixed buffers that Exec binds every
 * result column into as text. Connect must succeed before Exec, ReadBlob or WriteBlob do more than
 * report the missing connection. After that, Exec binds the columns, each Fetch fills the buffers,
 * and GetStr and GetInt read them until the next query. Failures print the driver's diagnostic
 * records through ZTPrintf, with the connect password blanked out.
 */
#include "catalogue/cquery.h"

#include <dlfcn.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <type_traits>

#include "catalogue/c_number.h"
#include "catalogue/late_bound_sql.h"
#include "catalogue/release.h"
#include "platform/ed/editor.h"

// The header declares the indicator array as long and return codes as short, and the driver writes
// through those declarations, so the sizes must match. The last assert ties the header's own codes
// to ODBC's.
static_assert(std::is_same_v<SQLLEN, long>, "bound column indicators are declared as long");
static_assert(std::is_same_v<SQLRETURN, short>, "return codes are declared as short");
static_assert(SQL_SUCCESS == CQuery::kSuccess && SQL_SUCCESS_WITH_INFO == CQuery::kSuccessWithInfo &&
              SQL_NO_DATA == CQuery::kNoMoreRows);

// The environment and the connection, shared by an object and its copies.
struct CQuery::Connection {
    Connection() {
        // Drivers such as SQLite's load the ODBC installer library for their settings and unload
        // it again when they go, dropping the cache it keeps in its globals (LeakSanitizer reports
        // it, in frames of a module that is gone). Held for the process, it is loaded once and its
        // memory stays reachable.
        static void* const installer = ::dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        (void)installer;
        // A failed allocation leaves env null, and Connect then reports odbcLoadError's reason
        // instead of connecting.
        if (SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env) != SQL_SUCCESS) {
            env = SQL_NULL_HENV;
            return;
        }
        // The version has to be set on the environment before any connection handle is allocated
        // from it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    // Runs when the last CQuery sharing this Connection drops it. A dbc can exist unconnected
    // after a failed connect, so connected decides whether to disconnect.
    ~Connection() {
        if (dbc != SQL_NULL_HDBC) {
            if (connected)
                SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env != SQL_NULL_HENV)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
};

namespace {

constexpr const char kNoColumnText[] = "CQUERYNOCOL";
constexpr const char kNullText[] = "NULL";
constexpr const char kNameNotFoundText[] = "ERROR:Colume not found";
constexpr const char kQueryErrorText[] = "CQUERYERROR";
constexpr const char kNoRowText[] = "EOF";
// Longer driver messages are cut to fit this buffer.
constexpr SQLSMALLINT kDiagMessageBytes = 512;
constexpr const char kHidden[] = "********";

// SQL_SUCCESS_WITH_INFO counts as success throughout this file; SQL_NO_DATA does not and is
// handled case by case.
bool Succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

// Copies at most kTextOutBytes - 1 bytes and always terminates. For example, a 300-byte text
// yields its first 254 bytes and a terminator in a 255-byte out.
void CopyText(char* out, const char* text) {
    std::size_t n = strnlen(text, CQuery::kTextOutBytes - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Every diagnostic record of the handle, one line each. A driver may repeat what it was given
// in its messages; the secret (the password of a connect) is blanked out wherever it appears.
void PrintDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle, const std::string& secret = {}) {
    if (handle == SQL_NULL_HANDLE)
        return;
    // Records are numbered from 1. The first non-success return, normally SQL_NO_DATA after the
    // last record, ends the loop.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[6] = {};
        SQLCHAR message[kDiagMessageBytes] = {};
        SQLINTEGER nativeError = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc =
            SQLGetDiagRec(handleType, handle, record, state, &nativeError, message, sizeof message, &length);
        if (!Succeeded(rc))
            break;
        std::string text(reinterpret_cast<const char*>(message));
        // An empty secret would be found at every position and replaced forever, so it is skipped.
        if (!secret.empty()) {
            for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
                text.replace(at, secret.size(), kHidden);
        }
        ZTPrintf("\nSQLSTATE:%s, 진단정보:%s", reinterpret_cast<const char*>(state), text.c_str());
    }
}

// An attribute value of a connection string in braces, so that ";" or "=" in it cannot end it
// and add attributes of its own; a "}" inside is doubled.
std::string BracedValue(const char* value) {
    // For example, "a;b}c" becomes "{a;b}}c}".
    std::string v = "{";
    for (const char* p = value; *p; ++p) {
        v += *p;
        if (*p == '}')
            v += '}';
    }
    return v + "}";
}

}  // namespace

CQuery::CQuery() : connection_(std::make_shared<Connection>()) {}

// The copy gets a new statement with no cursor. Its buffers still hold the original's last row, so
// GetStr on the copy reads that row until the copy runs its own Exec.
CQuery::CQuery(const CQuery& other) : connection_(other.connection_) {
    CopyResultFrom(other);
    OpenStatementOnSharedConnection();
}

CQuery& CQuery::operator=(const CQuery& other) {
    // Without this check, ReleaseStatement would drop the object's own open cursor.
    if (this == &other)
        return *this;
    // The old statement belongs to the old connection. If this object held that connection last,
    // reassigning connection_ first would disconnect and free it while the statement was still
    // allocated.
    ReleaseStatement();
    connection_ = other.connection_;
    CopyResultFrom(other);
    OpenStatementOnSharedConnection();
    return *this;
}

CQuery::~CQuery() {
    ReleaseStatement();
}

void CQuery::CopyResultFrom(const CQuery& other) {
    lastResult_ = other.lastResult_;
    rowCount_ = other.rowCount_;
    columnCount_ = other.columnCount_;
    std::memcpy(values_, other.values_, sizeof values_);
    std::memcpy(names_, other.names_, sizeof names_);
    std::memcpy(indicators_, other.indicators_, sizeof indicators_);
}

void CQuery::OpenStatementOnSharedConnection() {
    // Copying an unconnected object gives no statement, so IsConnected stays false for the copy.
    if (!connection_ || !connection_->connected)
        return;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection_->dbc, &stmt_)))
        stmt_ = nullptr;
}

void CQuery::ReleaseStatement() {
    if (stmt_ != nullptr) {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        stmt_ = nullptr;
    }
}

// The buffers are left as they are. With columnCount_ at 0, GetStr and GetInt report no column
// until a new Exec binds again.
void CQuery::ForgetResult() {
    columnCount_ = 0;
    rowCount_ = -1;
}

int CQuery::Connect(int type, const char* source, const char* user, const char* password) {
    ReleaseStatement();
    ForgetResult();
    // The handles may be shared with copies, or hold an earlier connection: start afresh.
    if (!connection_ || connection_->dbc != SQL_NULL_HDBC || connection_.use_count() > 1)
        connection_ = std::make_shared<Connection>();
    Connection& c = *connection_;
    if (c.env == SQL_NULL_HENV) {
        const std::string why = mvk::sql::odbcLoadError();
        ZTPrintf("\nERROR : The ODBC driver manager cannot be used%s%s.", why.empty() ? "" : ": ",
                 why.c_str());
        return 0;
    }
    if (!source) {
        ZTPrintf("\nERROR : No data source was given.");
        return 0;
    }
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, c.env, &c.dbc))) {
        c.dbc = SQL_NULL_HDBC;
        PrintDiagnostics(SQL_HANDLE_ENV, c.env);
        return 0;
    }
    // Kept as a string so that the diagnostics of every connect type blank it, not only those of
    // type 3.
    const std::string secret = password ? password : "";
    SQLRETURN rc = SQL_ERROR;
    if (type == kAccessFile || type == kFileDsn) {
        // For example, source "a;b.mdb" gives "DRIVER={Microsoft Access Driver
        // (*.mdb)};DBQ={a;b.mdb};", so the ";" cannot start a new attribute.
        std::string text = type == kAccessFile
                               ? "DRIVER={Microsoft Access Driver (*.mdb)};DBQ=" + BracedValue(source) + ";"
                               : "FileDsn=" + BracedValue(source);
        SQLCHAR completed[1024] = {};
        SQLSMALLINT completedLength = 0;
        // The length parameter is a SQLSMALLINT, hence the clamp. With no window handle and
        // SQL_DRIVER_NOPROMPT, the driver never asks for missing attributes. The completed string
        // is received but not used.
        rc = SQLDriverConnect(c.dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                              static_cast<SQLSMALLINT>(std::min<std::size_t>(text.size(), SHRT_MAX)),
                              completed, sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT);
    } else if (type == kDataSourceName) {
        rc = SQLConnect(c.dbc, reinterpret_cast<SQLCHAR*>(const_cast<char*>(source)), SQL_NTS,
                        reinterpret_cast<SQLCHAR*>(const_cast<char*>(user ? user : "")), SQL_NTS,
                        reinterpret_cast<SQLCHAR*>(const_cast<char*>(secret.c_str())), SQL_NTS);
    } else {
        ZTPrintf("\nERROR : Unknown connection type %d.", type);
        return 0;
    }
    if (!Succeeded(rc)) {
        PrintDiagnostics(SQL_HANDLE_DBC, c.dbc, secret);
        return 0;
    }
    // Set before the statement is allocated, so that the destructor still disconnects if that
    // allocation fails.
    c.connected = true;
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, c.dbc, &stmt_))) {
        PrintDiagnostics(SQL_HANDLE_DBC, c.dbc, secret);
        stmt_ = nullptr;
        return 0;
    }
    return 1;
}

void CQuery::ResetStatement() {
    // The steps close any open cursor, which a new SQLExecDirect on the same statement would
    // otherwise fail on, then drop old column bindings and old parameter bindings.
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLFreeStmt(stmt_, SQL_UNBIND);
    SQLFreeStmt(stmt_, SQL_RESET_PARAMS);
}

int CQuery::Exec(const char* sql) {
    ForgetResult();
    if (stmt_ == nullptr) {
        lastResult_ = SQL_INVALID_HANDLE;
        ZTPrintf("\nERROR : The query has no database connection.");
        return 0;
    }
    ResetStatement();
    lastResult_ =
        SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql ? sql : "")), SQL_NTS);
    if (lastResult_ == SQL_NO_DATA) {
        // An update or delete that matched no row: executed, nothing to read.
        rowCount_ = 0;
        return 1;
    }
    if (!Succeeded(lastResult_)) {
        PrintDiag();
        return 0;
    }
    // Stays -1 when the driver cannot report a count.
    SQLLEN rows = -1;
    if (Succeeded(SQLRowCount(stmt_, &rows)))
        rowCount_ = static_cast<long>(rows);
    SQLSMALLINT columns = 0;
    if (!Succeeded(SQLNumResultCols(stmt_, &columns))) {
        PrintDiag();
        Clear();
        return 0;
    }
    // values_, names_ and indicators_ are fixed arrays of kMaxColumns entries, so a wider result
    // cannot be bound.
    if (columns > kMaxColumns) {
        ZTPrintf("\nError: 최대 컬럼 수를 초과했습니다.");
        Clear();
        return 0;
    }
    // No result set, for example an INSERT: the statement ran, and there is nothing to bind.
    if (columns <= 0) {
        Clear();
        return 1;
    }
    for (int c = 0; c < columns; ++c) {
        values_[c][0] = '\0';
        names_[c][0] = '\0';
        indicators_[c] = 0;
        // Columns are 1-based in ODBC and 0-based in the arrays. Each value comes back as text of
        // at most 254 bytes plus a terminator, and the indicator receives its length or
        // SQL_NULL_DATA.
        SQLRETURN rc = SQLBindCol(stmt_, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, values_[c],
                                  kValueBytes, &indicators_[c]);
        SQLSMALLINT nameLength = 0, dataType = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        if (Succeeded(rc)) {
            rc =
                SQLDescribeCol(stmt_, static_cast<SQLUSMALLINT>(c + 1), reinterpret_cast<SQLCHAR*>(names_[c]),
                               kNameBytes, &nameLength, &dataType, &size, &decimals, &nullable);
        }
        // One failed column unbinds them all. columnCount_ stays 0, so readers report no column
        // rather than half a result.
        if (!Succeeded(rc)) {
            PrintDiag();
            Clear();
            return 0;
        }
    }
    // Set only after every column is bound and described.
    columnCount_ = columns;
    return 1;
}

short CQuery::Fetch() {
    if (stmt_ == nullptr) {
        lastResult_ = SQL_INVALID_HANDLE;
        return lastResult_;
    }
    // SQLFetch writes each bound column's text and indicator into values_ and indicators_.
    lastResult_ = SQLFetch(stmt_);
    return lastResult_;
}

void CQuery::Clear() {
    if (stmt_ == nullptr)
        return;
    // Unlike ResetStatement, this leaves parameter bindings and columnCount_ as they are, so
    // GetStr still returns the last fetched row.
    SQLFreeStmt(stmt_, SQL_CLOSE);
    SQLFreeStmt(stmt_, SQL_UNBIND);
}

// Checked in order: column range first, then the NULL indicator, then the text.
void CQuery::GetStr(int column, char* out) const {
    if (!HasColumn(column)) {
        CopyText(out, kNoColumnText);
    } else if (indicators_[column - 1] == SQL_NULL_DATA) {
        CopyText(out, kNullText);
    } else {
        CopyText(out, values_[column - 1]);
    }
}

void CQuery::GetStr(const char* columnName, char* out) const {
    int column = FindCol(columnName);
    if (column < 0) {
        CopyText(out, kNameNotFoundText);
        return;
    }
    GetStr(column, out);
}

// A stored value of -100 comes back equal to kNullValue; GetStr tells the two apart.
int CQuery::GetInt(int column) const {
    if (!HasColumn(column))
        return kNoColumn;
    if (indicators_[column - 1] == SQL_NULL_DATA)
        return kNullValue;
    char text[kValueBytes];
    CopyText(text, values_[column - 1]);
    return AsciiToInt(text);
}

int CQuery::GetInt(const char* columnName) const {
    int column = FindCol(columnName);
    return column < 0 ? kNoColumn : GetInt(column);
}

// The comparison is case-sensitive and exact. When two columns share a name, the first one wins.
int CQuery::FindCol(const char* name) const {
    if (!name)
        return -1;
    for (int c = 0; c < columnCount_; ++c) {
        if (std::strcmp(names_[c], name) == 0)
            return c + 1;
    }
    return -1;
}

std::string CQuery::ColumnName(int column) const {
    return HasColumn(column) ? std::string(names_[column - 1], strnlen(names_[column - 1], kNameBytes))
                             : std::string();
}

// Only the first row is read, and Clear then closes the cursor, so any further rows are discarded.
int CQuery::ExecGetInt(const char* sql) {
    if (!Exec(sql))
        return kQueryFailed;
    SQLRETURN rc = Fetch();
    int value;
    if (rc == SQL_NO_DATA) {
        value = kNoRow;
    } else if (!Succeeded(rc)) {
        PrintDiag();
        value = kQueryFailed;
    } else {
        value = GetInt(1);
    }
    Clear();
    return value;
}

void CQuery::ExecGetStr(const char* sql, char* out) {
    if (!Exec(sql)) {
        CopyText(out, kQueryErrorText);
        return;
    }
    SQLRETURN rc = Fetch();
    if (rc == SQL_NO_DATA) {
        CopyText(out, kNoRowText);
    } else if (!Succeeded(rc)) {
        PrintDiag();
        CopyText(out, kQueryErrorText);
    } else {
        GetStr(1, out);
    }
    Clear();
}

void CQuery::PrintDiag() {
    PrintDiagnostics(SQL_HANDLE_STMT, stmt_);
}

// ResetStatement leaves no bound columns, so each value is pulled with SQLGetData. ForgetResult
// makes GetStr report no column afterwards.
int CQuery::ReadBlob(const char* sql, void* out, std::size_t capacity) {
    ForgetResult();
    if (stmt_ == nullptr) {
        lastResult_ = SQL_INVALID_HANDLE;
        ZTPrintf("\nERROR : The query has no database connection.");
        return -1;
    }
    // The result is an int: more than INT_MAX bytes cannot be counted.
    capacity = std::min<std::size_t>(capacity, INT_MAX);
    ResetStatement();
    lastResult_ =
        SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql ? sql : "")), SQL_NTS);
    if (!Succeeded(lastResult_)) {
        PrintDiag();
        Clear();
        return -1;
    }
    auto* bytes = static_cast<unsigned char*>(out);
    std::size_t total = 0;
    auto fail = [&] {
        PrintDiag();
        Clear();
        return -1;
    };
    // Each row's column 1 is appended after the bytes of the rows before it.
    for (;;) {
        lastResult_ = SQLFetch(stmt_);
        if (lastResult_ == SQL_NO_DATA)
            break;
        if (!Succeeded(lastResult_))
            return fail();
        for (;;) {
            const std::size_t room = capacity - total;
            SQLLEN indicator = 0;
            if (room == 0) {
                // Full: one probe tells whether the value goes on.
                unsigned char probe = 0;
                lastResult_ = SQLGetData(stmt_, 1, SQL_C_BINARY, &probe, 1, &indicator);
                // No data or an empty remainder means the value ended exactly at capacity, and
                // reading goes on with the next row.
                if (lastResult_ == SQL_NO_DATA || (Succeeded(lastResult_) && indicator == 0))
                    break;
                if (!Succeeded(lastResult_))
                    return fail();
                // A NULL in any row ends the read with 0, whatever earlier rows copied.
                if (indicator == SQL_NULL_DATA) {
                    Clear();
                    return 0;
                }
                Clear();
                return kBlobTooLarge;
            }
            // Each call asks for the smaller of the room left and 10000 bytes.
            const std::size_t piece = std::min<std::size_t>(room, kBlobPieceBytes);
            lastResult_ =
                SQLGetData(stmt_, 1, SQL_C_BINARY, bytes + total, static_cast<SQLLEN>(piece), &indicator);
            if (lastResult_ == SQL_NO_DATA)
                break;
            if (!Succeeded(lastResult_))
                return fail();
            if (indicator == SQL_NULL_DATA) {
                Clear();
                return 0;
            }
            // A truncated piece filled the buffer; a last piece says its own length.
            std::size_t got = piece;
            // Binary data has no terminator, so a truncated call fills the whole piece. Example: a
            // 25000-byte value gives 10000 and 10000 with SQL_SUCCESS_WITH_INFO, then 5000 with
            // SQL_SUCCESS, for a total of 25000. An indicator of SQL_NO_TOTAL is negative and
            // counts as a full piece.
            if (lastResult_ == SQL_SUCCESS && indicator >= 0)
                got = std::min<std::size_t>(static_cast<std::size_t>(indicator), piece);
            else if (indicator >= 0 && static_cast<std::size_t>(indicator) < piece)
                got = static_cast<std::size_t>(indicator);
            total += got;
            // SQL_SUCCESS marks the value's end; SQL_SUCCESS_WITH_INFO asks for another piece.
            if (lastResult_ == SQL_SUCCESS)
                break;
        }
    }
    Clear();
    // total never exceeds capacity, which is at most INT_MAX, so the cast keeps the count.
    return static_cast<int>(total);
}

int CQuery::ReadBlob(const char* sql, void* out) {
    // INT_MAX bytes is the largest count the int result can hold.
    return ReadBlob(sql, out, INT_MAX);
}

int CQuery::WriteBlob(const char* sql, const void* data, int size) {
    ForgetResult();
    if (stmt_ == nullptr) {
        lastResult_ = SQL_INVALID_HANDLE;
        ZTPrintf("\nERROR : The query has no database connection.");
        return 0;
    }
    // A size of 0 with null data is allowed and writes an empty value.
    if (size < 0 || (size > 0 && !data)) {
        ZTPrintf("\nERROR : No data to write.");
        return 0;
    }
    ResetStatement();
    // This marks the parameter as sent at execution with a total length of size. The value pointer
    // 1 is only a token, which SQLParamData hands back to name this parameter.
    SQLLEN indicator = SQL_LEN_DATA_AT_EXEC(size);
    SQLRETURN rc =
        SQLBindParameter(stmt_, 1, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                         static_cast<SQLULEN>(size), 0, reinterpret_cast<SQLPOINTER>(1), 0, &indicator);
    if (!Succeeded(rc)) {
        PrintDiag();
        ResetStatement();
        return 0;
    }
    lastResult_ =
        SQLExecDirect(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql ? sql : "")), SQL_NTS);
    const auto* bytes = static_cast<const unsigned char*>(data);
    bool sent = true;
    // SQLExecDirect returns SQL_NEED_DATA. Each SQLParamData then names the parameter it wants,
    // and the call after the data has gone runs the statement and returns its final result.
    while (lastResult_ == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        lastResult_ = SQLParamData(stmt_, &token);
        if (lastResult_ != SQL_NEED_DATA)
            break;
        // Only parameter 1 was bound with token 1.
        if (token != reinterpret_cast<SQLPOINTER>(1)) {
            sent = false;
            break;
        }
        int offset = 0;
        // The do-while sends a single empty piece when size is 0. A size of 25000 goes as 10000,
        // 10000 and 5000 bytes.
        do {
            const int piece = std::min(size - offset, kBlobPieceBytes);
            rc = SQLPutData(stmt_, const_cast<unsigned char*>(bytes ? bytes + offset : bytes), piece);
            if (!Succeeded(rc)) {
                sent = false;
                break;
            }
            offset += piece;
        } while (offset < size);
        if (!sent)
            break;
    }
    // SQL_NO_DATA is accepted as in Exec: the statement ran and changed no row.
    const bool ok = sent && (Succeeded(lastResult_) || lastResult_ == SQL_NO_DATA);
    if (!ok) {
        PrintDiag();
        // Cancelling ends a half-finished data-at-execution sequence, so ResetStatement can reuse
        // the statement.
        SQLCancel(stmt_);
    }
    ResetStatement();
    return ok ? 1 : 0;
}
