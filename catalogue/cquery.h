// CQuery: a small ODBC 3 query class. The catalogue import reads the coupling maker's database
// with it, and the plug-in exports it for other programs. Every result column is bound as text
// (at most 254 bytes per value), so a row is read with Fetch and then GetStr / GetInt by column
// number or by name.
//
// Copies share the connection: the environment and connection handles are reference-counted and
// disconnected and freed once, by the last object that holds them. Each object owns its own
// statement handle, because the bound result columns point into that object's buffers; a copy
// starts with its own statement on the shared connection (no open cursor) and the result values
// the original held at the moment of the copy.
//
// The header names the ODBC types by their plain equivalents (handles are pointers, return codes
// shorts, lengths longs), so that users need neither the ODBC headers nor their Windows-style
// type names.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/win/export.h"

class MVK_EXPORT CQuery {
public:
    static constexpr int kMaxColumns = 100;
    static constexpr int kValueBytes = 255;  // 254 text bytes and the terminator
    static constexpr int kNameBytes = 50;
    static constexpr int kBlobPieceBytes = 10000;
    // GetStr and ExecGetStr write at most this many bytes, terminator included.
    static constexpr std::size_t kTextOutBytes = kValueBytes;

    // Connect types.
    static constexpr int kAccessFile = 1;      // source is the path of an Access database file
    static constexpr int kFileDsn = 2;         // source is a file data source (.dsn)
    static constexpr int kDataSourceName = 3;  // source is a data source name

    // Results of GetInt and ExecGetInt that are not values.
    static constexpr int kNullValue = -100;
    static constexpr int kNoRow = -101;
    static constexpr int kNoColumn = -102;
    static constexpr int kQueryFailed = -103;
    // Return codes of Fetch and LastResult, as ODBC defines them.
    static constexpr short kSuccess = 0;
    static constexpr short kSuccessWithInfo = 1;
    static constexpr short kNoMoreRows = 100;
    static bool RowFetched(short rc) { return rc == kSuccess || rc == kSuccessWithInfo; }
    // Result of the bounded ReadBlob when the data did not fit (out holds the first capacity bytes).
    static constexpr int kBlobTooLarge = -2;

    // Allocates the environment handle for ODBC version 3.
    CQuery();
    CQuery(const CQuery& other);
    CQuery& operator=(const CQuery& other);
    // Frees the statement; the last holder of the connection disconnects and frees it.
    virtual ~CQuery();

    // 1 connected (with a statement handle), 0 failed; the connection's diagnostics are printed
    // on the command line, never with the password in them. Types 1 and 2 build a connection
    // string, in which the source is quoted so that it cannot add attributes of its own; type 3
    // connects to a data source by name with user and password. A second Connect drops the
    // object's earlier connection.
    int Connect(int type, const char* source, const char* user, const char* password);

    // 1 executed, its result columns bound; 0 failed (diagnostics printed). A statement that
    // changes no row is executed. A result of more than kMaxColumns columns is refused.
    int Exec(const char* sql);
    // The fetch's return code: kSuccess (or kSuccessWithInfo) a row, kNoMoreRows (100) no more
    // rows, anything else an error.
    short Fetch();
    // Closes the cursor and unbinds the columns.
    void Clear();

    // Copies the value text of the current row into out (at least kTextOutBytes bytes): the
    // text, "NULL" for a NULL value, "CQUERYNOCOL" for a column number outside the result,
    // "ERROR:Colume not found" for a name no column has.
    void GetStr(int column, char* out) const;
    void GetStr(const char* columnName, char* out) const;
    // The value as atoi reads it, kNullValue for NULL, kNoColumn when there is no such column.
    int GetInt(int column) const;
    int GetInt(const char* columnName) const;

    // The first column of the first row. kQueryFailed when the query (or its fetch) failed,
    // kNoRow when it returned no row.
    int ExecGetInt(const char* sql);
    // As ExecGetStr, with "CQUERYERROR" and "EOF" for those two cases; out as for GetStr.
    void ExecGetStr(const char* sql, char* out);

    // Prints every diagnostic record of the statement: "SQLSTATE:%s, 진단정보:%s".
    void PrintDiag();

    // Column 1 of every row, read as binary in pieces of kBlobPieceBytes, appended to out. The
    // number of bytes copied, 0 when a value is NULL, -1 when the query failed, or kBlobTooLarge
    // when more than capacity bytes came (out then holds the first capacity bytes).
    int ReadBlob(const char* sql, void* out, std::size_t capacity);
    // The same without a bound: out must hold all the data. Kept for callers that know the size
    // in advance; use the bounded form.
    int ReadBlob(const char* sql, void* out);
    // Executes sql with one binary parameter (?), sent at execution in pieces of kBlobPieceBytes.
    // 1 executed, 0 failed (diagnostics printed).
    int WriteBlob(const char* sql, const void* data, int size);

    short LastResult() const { return lastResult_; }
    // The row count the driver reported for the last Exec; -1 before any or when unknown.
    long RowCount() const { return rowCount_; }
    int ColumnCount() const { return columnCount_; }
    // The name of a result column (1-based); empty outside the result.
    std::string ColumnName(int column) const;
    bool IsConnected() const { return stmt_ != nullptr; }

private:
    struct Connection;

    // 1-based number of the first column whose name equals name exactly, or -1.
    int FindCol(const char* name) const;
    bool HasColumn(int column) const { return column >= 1 && column <= columnCount_; }
    void ReleaseStatement();
    // Closes any cursor, unbinds the columns and forgets bound parameters before a new query.
    void ResetStatement();
    void ForgetResult();
    void CopyResultFrom(const CQuery& other);
    void OpenStatementOnSharedConnection();

    std::shared_ptr<Connection> connection_;
    short lastResult_ = kSuccess;
    char values_[kMaxColumns][kValueBytes] = {};
    long rowCount_ = -1;
    void* stmt_ = nullptr;  // statement handle
    int columnCount_ = 0;
    char names_[kMaxColumns][kNameBytes] = {};
    long indicators_[kMaxColumns] = {};  // length or NULL indicator of each bound column
};
