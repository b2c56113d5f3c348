// Kvodbc: a thin object layer over the ODBC 3 driver manager (unixODBC).
//
// A connection (clsOdbcConnection; clsOdbcDatabase when an archive links it)
// owns its environment and connection handles and a pool of statement handles
// (clsOdbcStatement). A statement text (clsOdbcSql) borrows one pooled
// statement from its prepare until its close, binds its parameters from copies
// it keeps, and describes its result into columns (clsOdbcColumn), each bound
// to a buffer of its own and read back as text.
//
// Invariants:
//   1. Every ODBC call's return is kept as the object's last result; it counts
//      as success when it is SQL_SUCCESS, SQL_SUCCESS_WITH_INFO or
//      SQL_NEED_DATA. No failing call raises: each answers false or null and
//      the diagnostics stay readable through ErrorText.
//   2. Connection texts are built from their parts with every value that
//      holds ';', '{' or '}' in braces ('}' doubled), so a value can never add
//      a key. The driver's name is always braced.
//   3. A connection's autocommit is off: changes reach other connections at a
//      commit, and every close commits.
//   4. A statement text never outlives its pooled statement: closing the
//      connection first closes every statement text still open on it, and
//      destroying the connection leaves them without a connection (their
//      operations then fail).
//   5. A column buffer holds its size plus one zero byte; sizes come from the
//      driver's description but never exceed kMaxColumnBuffer, so a driver
//      that reports a huge column cannot make us allocate a huge buffer (a
//      longer value is cut by the driver at the buffer's end).
//   6. Parameters are bound from copies kept by the statement text, so the
//      caller's values may go away before the execution; each execution
//      prepares its text again and binds the kept copies to the new handle.
//
// The virtual operations keep this order (after the destructor):
//   clsOdbc            1 Open (open or execute)  2 Close  3 ErrorText
//   clsOdbcColumn      1 Open = Describe  2 Close = FreeBuffer  3 ErrorText
//   clsOdbcConnection  1 Open = Reopen  2 Close  3 ErrorText
//   clsOdbcStatement   1 Open  2 Close  3 ErrorText
//   clsOdbcSql         1 Open = Execute  2 Close  3 ErrorText  4 BindInt
//                      5 BindFloat  6 BindDouble  7 BindText  8 BindDate
//                      9 BindTimestamp
//
// The driver manager's headers stay in the .cpp: its handles travel here as
// plain pointers, its return codes as 16-bit integers.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"

#include <cstdint>
#include <memory>

namespace kvodbc {

using OdbcHandle = void*;        // SQLHANDLE
using OdbcReturn = std::int16_t; // SQLRETURN
using OdbcLength = std::int64_t; // SQLLEN

// The largest column buffer we allocate, whatever the driver reports.
inline constexpr int kMaxColumnBuffer = 1 << 20;
// The highest parameter number a statement text accepts.
inline constexpr int kMaxParameterNumber = 4096;
// The statement text that lists the database's tables instead of running SQL.
inline constexpr const char* kListTables = "[ListTables]";

class clsOdbcConnection;
class clsOdbcStatement;
class clsOdbcSql;

class clsOdbc {
public:
    clsOdbc() = default;
    clsOdbc(const clsOdbc&) = delete;
    clsOdbc& operator=(const clsOdbc&) = delete;

    virtual ~clsOdbc();
    virtual bool Open() = 0;
    virtual void Close() = 0;
    virtual quilbase::clsString ErrorText() const = 0;

    // Keeps the return and answers whether it counts as success.
    bool SetResult(OdbcReturn result);
    bool IsOk() const { return IsOk(result_); }
    static bool IsOk(OdbcReturn result);
    OdbcReturn Result() const { return result_; }
    bool IsOpen() const { return open_; }

    // The messages of the handle's diagnostic records, joined with nothing
    // between them; empty for a null handle. handleType is SQL_HANDLE_*.
    static quilbase::clsString DiagText(short handleType, OdbcHandle handle);

protected:
    bool open_ = false;
    OdbcReturn result_ = 0;
};

// One result column, bound to a buffer and read as text.
class clsOdbcColumn : public clsOdbc {
public:
    clsOdbcColumn() = default;
    ~clsOdbcColumn() override;
    bool Open() override { return Describe(); }
    void Close() override { FreeBuffer(); }
    // The statement's diagnostics, or "uncknow error" without a statement.
    quilbase::clsString ErrorText() const override;

    // Takes the statement and the column number (from 1), then describes.
    bool Attach(clsOdbcStatement* statement, int number);
    // Reads name, type and size from the driver and allocates the buffer the
    // type needs (none for a type we do not read).
    bool Describe();
    void FreeBuffer();
    // Binds the buffer to the column; false without a buffer or a statement.
    bool Bind();

    // The fetched value as text; empty for NULL and for unread types.
    quilbase::clsString GetText() const;
    bool IsNull() const;

    const quilbase::clsString& Name() const { return name_; }
    int Number() const { return number_; }
    short SqlType() const { return sqlType_; }
    std::uint64_t ColumnSize() const { return columnSize_; }
    short DecimalDigits() const { return decimalDigits_; }
    short Nullable() const { return nullable_; }
    // The usable size (the buffer holds one more zero byte); 0 without one.
    int BufferSize() const { return bufferSize_; }
    bool HasBuffer() const { return buffer_ != nullptr; }

private:
    friend class clsOdbcSql;

    clsOdbcStatement* statement_ = nullptr;
    std::uint16_t number_ = 0;
    char* buffer_ = nullptr;
    int bufferSize_ = 0;
    OdbcLength indicator_ = 0;
    quilbase::clsString name_;
    short nameLength_ = 0;
    short sqlType_ = 0;
    std::uint64_t columnSize_ = 0;
    short decimalDigits_ = 0;
    short nullable_ = 0;
    short cType_ = 0;
};

// A connection with its environment. Closed until Open succeeds.
class clsOdbcConnection : public clsOdbc {
public:
    clsOdbcConnection();
    ~clsOdbcConnection() override;
    // Opens again from the stored parts.
    bool Open() override { return Reopen(); }
    // Commits, drops every statement, disconnects and frees both handles.
    void Close() override;
    // The environment's diagnostics, then the connection's.
    quilbase::clsString ErrorText() const override;

    // Stores the parts and opens from them.
    bool Connect(const quilbase::clsString& driver, const quilbase::clsString& server,
                 const quilbase::clsString& options, const quilbase::clsString& dsn,
                 const quilbase::clsString& user, const quilbase::clsString& password,
                 const quilbase::clsString& database);
    // Opens with the given connection text (trimmed of blanks), or with the
    // text built from the stored parts when it is empty. Answers the open
    // flag; on failure LastError holds the diagnostics.
    bool Open(const quilbase::clsString& connectionString);
    bool Reopen();
    bool Commit();
    bool Rollback();

    // A pooled statement marked busy; null only when none can be made.
    clsOdbcStatement* GetStatement();

    // DRIVER, SERVER, UID, PWD, DBQ, DSN in this order, each only when not
    // empty, then the options text as it is.
    static quilbase::clsString
    BuildConnectionString(const quilbase::clsString& driver, const quilbase::clsString& server,
                          const quilbase::clsString& options, const quilbase::clsString& dsn,
                          const quilbase::clsString& user, const quilbase::clsString& password,
                          const quilbase::clsString& database);
    // "KEY=value;", the value braced when it could end or open a value.
    static quilbase::clsString KeyValue(const char* key, const quilbase::clsString& value,
                                        bool alwaysBrace = false);

    OdbcHandle EnvironmentHandle() const { return environment_; }
    OdbcHandle Handle() const { return connection_; }
    const quilbase::clsString& ConnectionString() const { return connectionString_; }
    const quilbase::clsString& LastError() const { return lastError_; }
    int PoolCount() const { return statements_.Count(); }

protected:
    quilbase::clsString lastError_;

private:
    friend class clsOdbcSql;
    bool EndTransaction(short completion);
    void Register(clsOdbcSql* sql);
    void Unregister(clsOdbcSql* sql);

    OdbcHandle environment_ = nullptr;
    OdbcHandle connection_ = nullptr;
    quilbase::clsString driver_;
    quilbase::clsString server_;
    quilbase::clsString options_;
    quilbase::clsString dsn_;
    quilbase::clsString user_;
    quilbase::clsString password_;
    quilbase::clsString database_;
    quilbase::clsString connectionString_;
    quilbase::clsPCollection<clsOdbcStatement> statements_{1};
    // Statement texts open on this connection (not owned).
    quilbase::clsPCollection<clsOdbcSql> openTexts_{0};
};

// A pooled statement handle. Free and without a handle when made.
class clsOdbcStatement : public clsOdbc {
public:
    explicit clsOdbcStatement(clsOdbcConnection* owner) : owner_(owner) {}
    ~clsOdbcStatement() override;
    // Allocates the handle on the owner's connection.
    bool Open() override;
    // Frees the handle; the statement is free again and not open.
    void Close() override;
    quilbase::clsString ErrorText() const override;

    // 0 forward only, 1 static, 2 keyset driven, 3 dynamic.
    bool SetCursorType(int type);

    OdbcHandle Handle() const { return handle_; }
    clsOdbcConnection* Owner() const { return owner_; }
    bool IsFree() const { return free_; }
    void SetFree(bool free) { free_ = free; }

private:
    clsOdbcConnection* owner_;
    OdbcHandle handle_ = nullptr;
    bool free_ = true;
};

// One statement text with its parameters and result columns.
class clsOdbcSql : public clsOdbc {
public:
    explicit clsOdbcSql(clsOdbcConnection* owner);
    ~clsOdbcSql() override;
    // Executes the stored text.
    bool Open() override { return Execute(); }
    // Unbinds, gives the statement back to the pool and drops the columns.
    void Close() override;
    // The statement's diagnostics, else the connection's, else "??? error".
    quilbase::clsString ErrorText() const override;

    // Parameters are numbered from 1; false without a statement handle.
    virtual bool BindInt(int number, std::int32_t value);
    virtual bool BindFloat(int number, double value);
    virtual bool BindDouble(int number, double value);
    virtual bool BindText(int number, const quilbase::clsString& value);
    virtual bool BindDate(int number, const quilbase::clsDateTime& value);
    virtual bool BindTimestamp(int number, const quilbase::clsDateTime& value);

    // Takes a statement from the pool and prepares the text ("[ListTables]"
    // in any letter case lists the tables); forgets earlier parameters.
    bool Prepare(const quilbase::clsString& text);
    // Runs the prepared text (preparing it again when it already ran) and
    // binds the result's columns.
    bool Execute();
    // Prepares the text and executes it.
    bool Run(const quilbase::clsString& text);
    // The next row into the column buffers; false at the end or on failure.
    bool Fetch();

    int ColumnCount() const { return columns_.Count(); }
    // By position from 0; null outside the result.
    clsOdbcColumn* Column(int index) const { return columns_.GetValue(index); }
    // The first column of that name (letter case ignored); null when none.
    clsOdbcColumn* Column(const quilbase::clsString& name) const;

    const quilbase::clsString& Text() const { return text_; }
    bool IsListTables() const { return listTables_; }
    clsOdbcStatement* Statement() const { return statement_; }
    clsOdbcConnection* Connection() const { return connection_; }

private:
    friend class clsOdbcConnection;
    enum ParameterKind { kNone, kInt, kFloat, kDouble, kText, kDate, kTimestamp };

    bool PrepareText(const quilbase::clsString& text);
    bool StoreParameter(int number, int kind, const void* bytes, int length);
    bool BindStored(int number);
    bool DescribeColumns();
    // The connection goes away: nothing of it may be used from now on.
    void Forget();

    clsOdbcConnection* connection_;
    clsOdbcStatement* statement_ = nullptr;
    quilbase::clsString text_;
    bool listTables_ = false;
    bool prepared_ = false;
    quilbase::clsCStrings parameters_;
    quilbase::clsCInts parameterKinds_;
    quilbase::clsCollection<clsOdbcColumn, quilbase::clsString> columns_{true};
    OdbcLength textIndicator_;
    char emptyText_[1] = {0};
};

// A connection that an archive links by name.
class clsOdbcDatabase : public clsOdbcConnection {
public:
    clsOdbcDatabase() = default;
    ~clsOdbcDatabase() override;

    // A statement text run at once, owned by the caller; null on failure
    // (LastError then holds the database's message).
    std::unique_ptr<clsOdbcSql> Prepare(const quilbase::clsString& text);
    // Runs one statement; on success commits when asked, on failure rolls
    // back. True when the statement (and the commit asked for) succeeded.
    bool Execute(const quilbase::clsString& text, bool commit);

    bool Flag() const { return flag_; }
    void SetFlag(bool flag) { flag_ = flag; }
    quilbase::clsStrings& Texts() { return texts_; }

private:
    bool flag_ = false;
    quilbase::clsStrings texts_;
};

} // namespace kvodbc
