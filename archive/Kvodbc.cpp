/*
 * Runs SQL through ODBC and hands result columns back as text. A connection owns the environment
 * and connection handles and a pool of statements; a SQL text borrows one statement, binds
 * parameters from its own copies, executes, then describes the columns and binds their buffers,
 * which Fetch refills row by row. Results of ODBC calls are kept through SetResult, and ErrorText
 * collects the driver's messages from the handles. Autocommit is off, so changes wait for Commit,
 * which closing an open connection also performs. Texts register with their connection so that it
 * can close them before its handles go.
 */
#include "archive/Kvodbc.h"

#include "QuilBase/Clstsafeoutput.h"

#include <climits>
#include <cstring>
#include <new>
#include <sql.h>
#include <sqlext.h>
#include <type_traits>

namespace kvodbc {

using quilbase::clsString;

// Handles, results and lengths are declared under these aliases but passed to ODBC as its own
// types. A platform where they differ must fail to compile, because the driver writes through such
// pointers and a wrong width would corrupt memory.
static_assert(std::is_same_v<OdbcHandle, SQLHANDLE>);
static_assert(std::is_same_v<OdbcReturn, SQLRETURN>);
static_assert(std::is_same_v<OdbcLength, SQLLEN>);

namespace {

// Diagnostic records read per handle; a driver that keeps answering stops here.
constexpr int kMaxDiagRecords = 64;
constexpr int kDiagMessageBytes = 512;
constexpr int kColumnNameBytes = 256;
constexpr int kConnectOutputBytes = 2048;
// A reported size above this means "no limit" and gets a modest buffer.
constexpr std::uint64_t kUnlimitedColumnSize = 0x3FFFFFFE;
constexpr int kUnlimitedColumnBuffer = 256;
// Texts bound as parameters are declared at least this wide.
constexpr int kTextParameterSize = 50;

// How a column of each SQL type is bound and read back.
enum class ColumnRead {
    kNone,
    kText,
    kWideText,
    kDouble,
    kInt32,
    kInt16,
    kInt64,
    kBit,
    kInt8,
    kSilent
};

// The driver converts a value to cType before writing it to the buffer, and read tells GetText how
// to take those bytes back. The two must agree with the size: kDouble goes with SQL_C_DOUBLE and 8
// bytes, kInt16 with SQL_C_SHORT and 2.
struct ColumnBinding {
    SQLSMALLINT sqlType;
    ColumnRead read;
    int fixedSize; // 0: the column's own size + 2
    SQLSMALLINT cType;
};

// A type without a row here gets no buffer, so its column is never bound and reads as null with
// empty text.
constexpr ColumnBinding kColumnBindings[] = {
    {SQL_CHAR, ColumnRead::kText, 0, SQL_C_CHAR},
    {SQL_VARCHAR, ColumnRead::kText, 0, SQL_C_CHAR},
    {SQL_LONGVARCHAR, ColumnRead::kText, 0, SQL_C_CHAR},
    {SQL_WCHAR, ColumnRead::kWideText, 0, SQL_C_CHAR},
    {SQL_WVARCHAR, ColumnRead::kWideText, 0, SQL_C_CHAR},
    {SQL_WLONGVARCHAR, ColumnRead::kWideText, 0, SQL_C_CHAR},
    {SQL_NUMERIC, ColumnRead::kDouble, 8, SQL_C_DOUBLE},
    {SQL_DECIMAL, ColumnRead::kDouble, 8, SQL_C_DOUBLE},
    {SQL_FLOAT, ColumnRead::kDouble, 8, SQL_C_DOUBLE},
    {SQL_REAL, ColumnRead::kDouble, 8, SQL_C_DOUBLE},
    {SQL_DOUBLE, ColumnRead::kDouble, 8, SQL_C_DOUBLE},
    {SQL_INTEGER, ColumnRead::kInt32, 4, SQL_C_LONG},
    {SQL_SMALLINT, ColumnRead::kInt16, 2, SQL_C_SHORT},
    {SQL_BIGINT, ColumnRead::kInt64, 8, SQL_C_SBIGINT},
    {SQL_BIT, ColumnRead::kBit, 1, SQL_C_BIT},
    {SQL_TINYINT, ColumnRead::kInt8, 1, SQL_C_TINYINT},
    {SQL_TYPE_DATE, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_TYPE_TIME, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_TYPE_TIMESTAMP, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_YEAR, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_MONTH, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_DAY, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_HOUR, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_MINUTE, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_SECOND, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_YEAR_TO_MONTH, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_DAY_TO_HOUR, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_DAY_TO_MINUTE, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_DAY_TO_SECOND, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_HOUR_TO_MINUTE, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_HOUR_TO_SECOND, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_INTERVAL_MINUTE_TO_SECOND, ColumnRead::kText, 64, SQL_C_CHAR},
    {SQL_GUID, ColumnRead::kText, 64, SQL_C_CHAR},
    // Fetched as the driver's characters but never shown.
    {SQL_BINARY, ColumnRead::kSilent, 64, SQL_C_CHAR},
    {SQL_VARBINARY, ColumnRead::kSilent, 64, SQL_C_CHAR},
    {SQL_LONGVARBINARY, ColumnRead::kSilent, 64, SQL_C_CHAR},
};

const ColumnBinding* BindingOf(SQLSMALLINT sqlType) {
    for (const ColumnBinding& b : kColumnBindings)
        if (b.sqlType == sqlType) return &b;
    return nullptr;
}

ColumnRead ReadOf(SQLSMALLINT sqlType) {
    const ColumnBinding* b = BindingOf(sqlType);
    return b ? b->read : ColumnRead::kNone;
}

// Integral ODBC attribute values travel in the pointer argument.
SQLPOINTER AttributeValue(SQLULEN value) {
    return reinterpret_cast<SQLPOINTER>(value);
}

SQLCHAR* Chars(const clsString& text) {
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.c_str()));
}

// These characters would end the value early or be taken as quoting in a connection string.
bool NeedsBraces(const clsString& value) {
    for (int i = 0; i < value.Length(); ++i) {
        char c = value[i];
        if (c == ';' || c == '{' || c == '}') return true;
    }
    return false;
}

} // namespace

// --- clsOdbc -----------------------------------------------------------------

clsOdbc::~clsOdbc() = default;

// SQL_NO_DATA is not among the good results. Fetch relies on this to return false after the last
// row, while Execute has to turn it into success for a statement that touched nothing.
bool clsOdbc::IsOk(OdbcReturn result) {
    return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO || result == SQL_NEED_DATA;
}

bool clsOdbc::SetResult(OdbcReturn result) {
    result_ = result;
    return IsOk(result);
}

// Joins the messages of the handle's diagnostic records, numbered from 1, until the driver reports
// no more; the state and native code are dropped. A null handle gives an empty text. It leaves the
// stored result alone, so asking for the error does not change it.
clsString clsOdbc::DiagText(short handleType, OdbcHandle handle) {
    clsString text;
    if (!handle) return text;
    for (SQLSMALLINT record = 1; record <= kMaxDiagRecords; ++record) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[kDiagMessageBytes] = {};
        SQLSMALLINT length = 0;
        SQLRETURN r = SQLGetDiagRec(handleType, handle, record, state, &native, message,
                                    kDiagMessageBytes, &length);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO) break;
        // A message longer than the buffer arrives cut and terminated.
        const char* m = reinterpret_cast<const char*>(message);
        text.Append(m, static_cast<int>(strnlen(m, kDiagMessageBytes - 1)));
    }
    return text;
}

// --- clsOdbcColumn -------------------------------------------------------------

clsOdbcColumn::~clsOdbcColumn() {
    FreeBuffer();
}

clsString clsOdbcColumn::ErrorText() const {
    if (statement_) return statement_->ErrorText();
    return "uncknow error";
}

// ODBC numbers columns from 1 in 16 bits, so a number outside 1..65535 becomes 0, which Describe
// rejects as an invalid handle.
bool clsOdbcColumn::Attach(clsOdbcStatement* statement, int number) {
    statement_ = statement;
    number_ = (number > 0 && number <= 0xFFFF) ? static_cast<std::uint16_t>(number) : 0;
    return Describe();
}

// Asks the driver for the column's name, type and size and allocates a buffer to suit. It can
// succeed without a buffer, for an unlisted type, a reported size of 0 or a failed allocation;
// DescribeColumns then leaves the column unbound.
bool clsOdbcColumn::Describe() {
    FreeBuffer();
    open_ = false;
    if (!statement_ || !statement_->Handle() || number_ == 0) {
        SetResult(SQL_INVALID_HANDLE);
        return false;
    }
    SQLCHAR name[kColumnNameBytes] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLULEN size = 0;
    SQLSMALLINT decimals = 0;
    SQLSMALLINT nullable = 0;
    if (!SetResult(SQLDescribeCol(statement_->Handle(), number_, name, kColumnNameBytes,
                                  &nameLength, &type, &size, &decimals, &nullable)))
        return false;
    const char* n = reinterpret_cast<const char*>(name);
    name_.Assign(n, static_cast<int>(strnlen(n, kColumnNameBytes - 1)));
    nameLength_ = nameLength;
    sqlType_ = type;
    columnSize_ = size;
    decimalDigits_ = decimals;
    nullable_ = nullable;

    const ColumnBinding* binding = BindingOf(type);
    cType_ = binding ? binding->cType : 0;
    std::uint64_t want = 0;
    // Fixed-size types take the table's size, the others their own size plus 2. A VARCHAR of 20
    // gives 22: 23 bytes are allocated, the driver is told 22 and so can store 21 characters and
    // its zero. A reported size of 2147483647 counts as unlimited and gives 256.
    if (binding) {
        if (binding->fixedSize > 0)
            want = binding->fixedSize;
        else if (size > kUnlimitedColumnSize)
            want = kUnlimitedColumnBuffer;
        else if (size > 0)
            want = size + 2;
    }
    if (want > static_cast<std::uint64_t>(kMaxColumnBuffer)) want = kMaxColumnBuffer;
    if (want > 0) {
        buffer_ = new (std::nothrow) char[want + 1];
        if (buffer_) {
            std::memset(buffer_, 0, want + 1);
            bufferSize_ = static_cast<int>(want);
        }
    }
    open_ = true;
    return true;
}

// Resetting the indicator makes the column null until a fetch writes a new one. The driver must no
// longer be bound to the buffer when it is freed.
void clsOdbcColumn::FreeBuffer() {
    delete[] buffer_;
    buffer_ = nullptr;
    bufferSize_ = 0;
    indicator_ = SQL_NULL_DATA;
}

// ODBC keeps the addresses of the buffer and the indicator and writes through them on each fetch,
// so this object must stay where it is until the column is unbound.
bool clsOdbcColumn::Bind() {
    if (!buffer_ || !statement_ || !statement_->Handle()) return false;
    // The last byte of the buffer stays zero: the driver gets one byte less.
    return SetResult(
        SQLBindCol(statement_->Handle(), number_, cType_, buffer_, bufferSize_, &indicator_));
}

bool clsOdbcColumn::IsNull() const {
    return !buffer_ || indicator_ == SQL_NULL_DATA;
}

// Turns the bytes of the last fetch into text according to the SQL type. Null, unbound and binary
// columns all give an empty text, so IsNull is needed to tell a null from an empty string.
clsString clsOdbcColumn::GetText() const {
    clsString text;
    if (IsNull()) return text;
    switch (ReadOf(sqlType_)) {
    case ColumnRead::kText:
    case ColumnRead::kWideText: {
        int length = static_cast<int>(strnlen(buffer_, bufferSize_));
        // The indicator holds the full length of the value, which exceeds the buffer when the text
        // was cut, or a negative code when the length is unknown. It may therefore only shorten
        // the text: with 255 characters in the buffer and an indicator of 1000, the length stays
        // 255.
        if (indicator_ >= 0 && indicator_ < length) length = static_cast<int>(indicator_);
        text.Assign(buffer_, length);
        // Wide columns are also fetched as SQL_C_CHAR, and their bytes are taken as UTF-8 here.
        if (ReadOf(sqlType_) == ColumnRead::kWideText) return clsString::Utf8ToAnsi(text);
        return text;
    }
    case ColumnRead::kDouble: {
        double v;
        // The buffer is plain bytes, so numbers are copied out rather than read through a cast
        // pointer.
        std::memcpy(&v, buffer_, sizeof v);
        text = v;
        return text;
    }
    case ColumnRead::kInt32: {
        std::int32_t v;
        std::memcpy(&v, buffer_, sizeof v);
        return text.SetInt(v);
    }
    case ColumnRead::kInt16: {
        std::int16_t v;
        std::memcpy(&v, buffer_, sizeof v);
        return text.SetInt(v);
    }
    case ColumnRead::kInt64: {
        std::int64_t v;
        std::memcpy(&v, buffer_, sizeof v);
        return text.SetInt64(v);
    }
    case ColumnRead::kBit:
        return text.SetInt(static_cast<unsigned char>(buffer_[0]));
    case ColumnRead::kInt8:
        return text.SetInt(static_cast<signed char>(buffer_[0]));
    case ColumnRead::kSilent:
    case ColumnRead::kNone:
        break;
    }
    return text;
}

// --- clsOdbcConnection -------------------------------------------------------

clsOdbcConnection::clsOdbcConnection() = default;

// Texts may outlive the connection. Forget clears their pointer to it, so that their own
// destructors do not call Unregister on a destroyed object; it does not touch the list being
// walked.
clsOdbcConnection::~clsOdbcConnection() {
    Close();
    for (int i = 0; i < openTexts_.Count(); ++i)
        if (clsOdbcSql* sql = openTexts_.Get(i)) sql->Forget();
}

// Builds one "key=value;" part. Inside braces a closing brace is doubled: for the key PWD, "a;b"
// gives "PWD={a;b};" and "a}b" gives "PWD={a}}b};", while "ab" stays "PWD=ab;".
clsString clsOdbcConnection::KeyValue(const char* key, const clsString& value, bool alwaysBrace) {
    clsString text(key);
    text += '=';
    if (alwaysBrace || NeedsBraces(value)) {
        text += '{';
        text += quilbase::Replace(value, "}", "}}");
        text += '}';
    } else {
        text += value;
    }
    text += ';';
    return text;
}

// Empty parts are left out. The options are appended as they are, so they must already be in
// connection string form with any quoting they need.
clsString clsOdbcConnection::BuildConnectionString(const clsString& driver, const clsString& server,
                                                   const clsString& options, const clsString& dsn,
                                                   const clsString& user, const clsString& password,
                                                   const clsString& database) {
    clsString text;
    if (!driver.IsEmpty()) text += KeyValue("DRIVER", driver, true);
    if (!server.IsEmpty()) text += KeyValue("SERVER", server);
    if (!user.IsEmpty()) text += KeyValue("UID", user);
    if (!password.IsEmpty()) text += KeyValue("PWD", password);
    if (!database.IsEmpty()) text += KeyValue("DBQ", database);
    if (!dsn.IsEmpty()) text += KeyValue("DSN", dsn);
    text += options;
    return text;
}

// The parts are kept so that Reopen can build the same text again without being given them.
bool clsOdbcConnection::Connect(const clsString& driver, const clsString& server,
                                const clsString& options, const clsString& dsn,
                                const clsString& user, const clsString& password,
                                const clsString& database) {
    driver_ = driver;
    server_ = server;
    options_ = options;
    dsn_ = dsn;
    user_ = user;
    password_ = password;
    database_ = database;
    return Open(clsString());
}

bool clsOdbcConnection::Reopen() {
    return Open(clsString());
}

// Drops any present connection first, then connects with the given text or, when it is blank, with
// one built from the kept parts. Since Close has cleared open_, the early returns below report
// false.
bool clsOdbcConnection::Open(const clsString& connectionString) {
    Close();
    clsString text = connectionString;
    text.Trim(' ');
    if (text.IsEmpty())
        text = BuildConnectionString(driver_, server_, options_, dsn_, user_, password_, database_);
    connectionString_ = text;
    // SQLDriverConnect takes the length as a 16-bit signed number; a longer text would wrap to a
    // wrong length in the cast.
    if (text.Length() > SHRT_MAX) {
        lastError_ = "Connection text too long";
        return open_;
    }
    SQLCHAR* output = new (std::nothrow) SQLCHAR[kConnectOutputBytes]();
    if (!output) return open_;

    // Made before the handles exist, so it has none yet: the first use opens it.
    clsOdbcStatement* statement = GetStatement();
    if (statement) {
        SQLHENV env = SQL_NULL_HENV;
        SQLHDBC dbc = SQL_NULL_HDBC;
        // Each step runs only if the one before succeeded. The handles are stored as soon as they
        // exist, even if a later step fails, so that ErrorText can read them and the next Close
        // frees them.
        bool ok = SetResult(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env));
        environment_ = ok ? env : nullptr;
        // The ODBC version has to be set before a connection handle can be allocated from the
        // environment.
        ok = ok &&
             SetResult(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, AttributeValue(SQL_OV_ODBC3), 0));
        if (ok) {
            ok = SetResult(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc));
            connection_ = ok ? dbc : nullptr;
        }
        // Gives up a login after 5 seconds; this has to be set before connecting to have an
        // effect.
        ok = ok && SetResult(SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, AttributeValue(5), 0));
        ok = ok && SetResult(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT,
                                               AttributeValue(SQL_AUTOCOMMIT_OFF), 0));
        ok = ok && SetResult(SQLSetConnectAttr(dbc, SQL_ATTR_TXN_ISOLATION,
                                               AttributeValue(SQL_TXN_READ_COMMITTED), 0));
        SQLSMALLINT outLength = 0;
        ok = ok && SetResult(SQLDriverConnect(
                       dbc, nullptr, Chars(text), static_cast<SQLSMALLINT>(text.Length()), output,
                       kConnectOutputBytes, &outLength, SQL_DRIVER_NOPROMPT));
        open_ = ok;
        // The messages are collected while the handles still exist, with a fixed text when the
        // driver gives none.
        if (!open_) {
            lastError_ = ErrorText();
            if (lastError_.IsEmpty()) lastError_ = "Connection failed";
        }
        // Back to the pool whether or not the connection succeeded; GetStatement opens its handle
        // on the next request.
        statement->SetFree(true);
    }
    delete[] output;
    return open_;
}

// Releases from the inside out: texts, pending work, statements, connection, environment. ODBC
// refuses to free a handle that still has others below it. A second call finds nothing left to do.
void clsOdbcConnection::Close() {
    // Statement texts still open give their statements back before the pool goes.
    for (int i = 0; i < openTexts_.Count(); ++i)
        if (clsOdbcSql* sql = openTexts_.Get(i)) sql->Close();
    // Autocommit is off, and SQLDisconnect fails while a transaction is still open. Closing
    // therefore keeps uncommitted changes; a caller that wants them gone must call Rollback first.
    if (open_) Commit();
    statements_.Clear({.deleteItems = true});
    if (connection_) {
        // A connection handle whose login failed was never connected, so it is only freed.
        if (open_) SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        connection_ = nullptr;
    }
    if (environment_) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = nullptr;
    }
    open_ = false;
}

bool clsOdbcConnection::EndTransaction(short completion) {
    if (!connection_) return false;
    return SetResult(SQLEndTran(SQL_HANDLE_DBC, connection_, completion));
}

bool clsOdbcConnection::Commit() {
    return EndTransaction(SQL_COMMIT);
}

bool clsOdbcConnection::Rollback() {
    return EndTransaction(SQL_ROLLBACK);
}

clsString clsOdbcConnection::ErrorText() const {
    clsString text = DiagText(SQL_HANDLE_ENV, environment_);
    text += DiagText(SQL_HANDLE_DBC, connection_);
    return text;
}

// Hands out a statement marked as taken, reusing a free one if it has or can get a handle. The
// pool keeps ownership. The result can be null when memory runs out, or have no handle when
// opening it fails, so callers check both.
clsOdbcStatement* clsOdbcConnection::GetStatement() {
    for (int i = 0; i < statements_.Count(); ++i) {
        clsOdbcStatement* s = statements_.Get(i);
        if (s && s->IsFree() && (s->IsOpen() || s->Open())) {
            s->SetFree(false);
            return s;
        }
    }
    auto* s = new (std::nothrow) clsOdbcStatement(this);
    if (!s) return nullptr;
    if (statements_.Add(s) < 0) {
        delete s;
        return nullptr;
    }
    // A second text on the connection needs a handle of its own at once.
    if (connection_ && open_) s->Open();
    s->SetFree(false);
    return s;
}

// The list holds each text once and does not own it; the text's destructor takes it out again.
void clsOdbcConnection::Register(clsOdbcSql* sql) {
    if (openTexts_.IndexOf(sql) < 0) openTexts_.Add(sql);
}

void clsOdbcConnection::Unregister(clsOdbcSql* sql) {
    int at = openTexts_.IndexOf(sql);
    if (at >= 0) openTexts_.Delete(at, true);
}

// --- clsOdbcStatement --------------------------------------------------------

clsOdbcStatement::~clsOdbcStatement() {
    Close();
}

// Does nothing more when a handle exists. Without a connection handle it fails with
// SQL_INVALID_HANDLE, which is what happens to a statement asked for before the connection is
// made.
bool clsOdbcStatement::Open() {
    if (handle_) return open_ = true;
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!owner_ || !owner_->Handle()) {
        SetResult(SQL_INVALID_HANDLE);
        return open_ = false;
    }
    open_ = SetResult(SQLAllocHandle(SQL_HANDLE_STMT, owner_->Handle(), &h));
    handle_ = open_ ? h : nullptr;
    return open_;
}

// Frees the handle and also marks the statement free, which returns it to the pool. The next user
// gets a new handle, with no cursor, binding or attribute left from this one.
void clsOdbcStatement::Close() {
    if (handle_) SetResult(SQLFreeHandle(SQL_HANDLE_STMT, handle_));
    handle_ = nullptr;
    free_ = true;
    open_ = false;
}

clsString clsOdbcStatement::ErrorText() const {
    return DiagText(SQL_HANDLE_STMT, handle_);
}

// The type is an index into the table: 0 forward-only, 1 static, 2 keyset-driven, 3 dynamic. Other
// numbers, or a statement without a handle, are refused.
bool clsOdbcStatement::SetCursorType(int type) {
    static constexpr SQLULEN kCursorTypes[] = {SQL_CURSOR_FORWARD_ONLY, SQL_CURSOR_STATIC,
                                               SQL_CURSOR_KEYSET_DRIVEN, SQL_CURSOR_DYNAMIC};
    if (type < 0 || type > 3 || !handle_) return false;
    return SetResult(
        SQLSetStmtAttr(handle_, SQL_ATTR_CURSOR_TYPE, AttributeValue(kCursorTypes[type]), 0));
}

// --- clsOdbcSql --------------------------------------------------------------

clsOdbcSql::clsOdbcSql(clsOdbcConnection* owner) : connection_(owner), textIndicator_(SQL_NTS) {
    if (connection_) connection_->Register(this);
}

clsOdbcSql::~clsOdbcSql() {
    Close();
    if (connection_) connection_->Unregister(this);
}

// Called by a connection that is going away. The text object remains, but without a connection it
// can no longer get a statement.
void clsOdbcSql::Forget() {
    Close();
    connection_ = nullptr;
}

// Gives the statement back and drops the columns, but keeps the text and the parameter copies,
// from which Execute can prepare again.
void clsOdbcSql::Close() {
    if (statement_) {
        // The driver still holds the addresses of the column buffers, so the bindings and the
        // handle must go before the columns are cleared below.
        if (statement_->Handle()) SQLFreeStmt(statement_->Handle(), SQL_UNBIND);
        statement_->Close();
        statement_ = nullptr;
    }
    columns_.Clear(true);
    prepared_ = false;
    open_ = false;
}

// The statement's messages come first as the most specific, then the connection's, then a fixed
// text, so the result is never empty.
clsString clsOdbcSql::ErrorText() const {
    clsString text;
    if (statement_) text = statement_->ErrorText();
    if (text.IsEmpty() && connection_) text = connection_->ErrorText();
    if (text.IsEmpty()) text = "??? error";
    return text;
}

// A new text starts without parameters. PrepareText alone keeps them, which is the difference
// Execute depends on when it repeats a text.
bool clsOdbcSql::Prepare(const clsString& text) {
    parameters_.Clear({.deleteItems = true});
    parameterKinds_.Clear({.deleteItems = true});
    return PrepareText(text);
}

// Takes a fresh statement, prepares the text on it and binds the parameters already stored. On
// failure prepared_ stays false, so the next Execute tries again.
bool clsOdbcSql::PrepareText(const clsString& text) {
    Close();
    text_ = text;
    // This one text is a request for the table list, not SQL; it skips SQLPrepare here and goes to
    // SQLTables in Execute.
    listTables_ = text.Compare(kListTables, false) == 0;
    if (connection_) statement_ = connection_->GetStatement();
    if (!statement_ || !statement_->Handle()) {
        SetResult(SQL_INVALID_HANDLE);
        return false;
    }
    // Asks for a dynamic cursor. The answer is ignored, so a driver without one goes on with the
    // cursor it has.
    statement_->SetCursorType(3);
    if (!listTables_ && !SetResult(SQLPrepare(statement_->Handle(), Chars(text_), text_.Length())))
        return false;
    // Nothing was prepared for the table list, so the result would otherwise still be that of an
    // earlier call.
    SetResult(SQL_SUCCESS);
    // Kept parameters belong to the text: bind them to the new handle.
    for (int n = 1; n < parameterKinds_.Count(); ++n)
        if (parameterKinds_.ValueAt(n) != kNone && !BindStored(n)) return false;
    prepared_ = true;
    return true;
}

// Runs the prepared text, or prepares it again if it has already run. After Prepare, BindInt(1, 5)
// and Execute, a BindInt(1, 6) replaces the stored copy, and the second Execute binds 6 to a new
// handle.
bool clsOdbcSql::Execute() {
    if (!prepared_ && !PrepareText(text_)) {
        open_ = false;
        return false;
    }
    // The next execution prepares again, on a fresh handle.
    prepared_ = false;
    SQLHSTMT h = statement_->Handle();
    SQLRETURN r;
    if (listTables_) {
        r = SQLTables(h, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    } else {
        r = SQLExecute(h);
        // An update or delete that touches no row ran fine.
        if (r == SQL_NO_DATA) r = SQL_SUCCESS;
    }
    // DescribeColumns stores its own results, so a column that cannot be bound makes the whole
    // execution fail. A statement without result columns keeps its success.
    if (SetResult(r))
        DescribeColumns();
    else
        quilbase::gTSafeOutput.Write("# clsOdbcSql::Connect: " + ErrorText(), true);
    open_ = IsOk();
    return open_;
}

// Needs the statement that was just executed. Creates a column object for each result column, then
// binds those with a buffer; with no columns, as after an update, it leaves the list empty and
// reports success.
bool clsOdbcSql::DescribeColumns() {
    SQLHSTMT h = statement_->Handle();
    SQLSMALLINT count = 0;
    if (!SetResult(SQLNumResultCols(h, &count)) || count <= 0) return IsOk();
    for (int n = 1; n <= count; ++n) {
        auto* column = new (std::nothrow) clsOdbcColumn;
        if (!column) continue;
        column->Attach(statement_, n);
        if (columns_.Add(column->Name(), column) < 0) delete column;
    }
    if (!SetResult(SQLFreeStmt(h, SQL_UNBIND))) return false;
    for (int i = 0; i < columns_.Count(); ++i) {
        clsOdbcColumn* column = columns_.GetValue(i);
        // An unbound column does not stop the others from being fetched; its text just stays
        // empty.
        if (!column || !column->HasBuffer()) continue;
        column->Bind();
        // The column keeps the result of its own bind call; it is copied here so that Execute and
        // the caller see the failure.
        if (!SetResult(column->Result())) return false;
    }
    return true;
}

// Parameters cannot be bound between the two steps, so this suits only texts without parameter
// markers.
bool clsOdbcSql::Run(const clsString& text) {
    if (!Prepare(text)) {
        open_ = false;
        return false;
    }
    return Execute();
}

// Moves to the next row, and the driver fills the bound buffers. False means either the end of the
// rows or an error; the stored result is SQL_NO_DATA in the first case.
bool clsOdbcSql::Fetch() {
    if (!statement_ || !statement_->Handle()) return false;
    return SetResult(SQLFetch(statement_->Handle()));
}

// The column belongs to this text. The pointer is good only until the text is closed, prepared or
// executed again, since each of these clears the column list.
clsOdbcColumn* clsOdbcSql::Column(const clsString& name) const {
    int at = columns_.Find(name);
    return at >= 0 ? columns_.GetValue(at) : nullptr;
}

// Keeps a copy of the value and its kind under the parameter's number, counted from 1, then binds
// the copy. It needs a statement with a handle, so Prepare must come first; storing a number again
// replaces its value.
bool clsOdbcSql::StoreParameter(int number, int kind, const void* bytes, int length) {
    if (!statement_ || !statement_->Handle()) {
        SetResult(SQL_INVALID_HANDLE);
        return false;
    }
    if (number < 1 || number > kMaxParameterNumber) {
        SetResult(SQL_ERROR);
        return false;
    }
    // ODBC reads a parameter at execution, not when it is bound. The callers pass addresses of
    // local variables that are gone by then, so only a copy can be bound.
    clsString copy;
    copy.SetBytes(bytes, length);
    if (!parameters_.SetValue(number, copy, clsString()) ||
        !parameterKinds_.SetValue(number, kind, kNone)) {
        SetResult(SQL_ERROR);
        return false;
    }
    return BindStored(number);
}

// Binds the stored copy to the current handle, both for a new value and after each new
// preparation. Fixed-size kinds need no length or indicator, since the C type implies their size.
bool clsOdbcSql::BindStored(int number) {
    clsString* data = parameters_.Get(number);
    if (!data || !statement_ || !statement_->Handle()) return false;
    SQLSMALLINT cType = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN columnSize = 0;
    SQLLEN bufferLength = 0;
    SQLLEN* indicator = nullptr;
    SQLPOINTER value = data->Buffer();
    switch (parameterKinds_.ValueAt(number)) {
    case kInt:
        cType = SQL_C_LONG;
        sqlType = SQL_INTEGER;
        break;
    case kFloat:
        cType = SQL_C_DOUBLE;
        sqlType = SQL_FLOAT;
        break;
    case kDouble:
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        break;
    case kText:
        cType = SQL_C_CHAR;
        sqlType = SQL_VARCHAR;
        // Declared as wide as the text, so a long one is not cut.
        columnSize = data->Length() > kTextParameterSize ? data->Length() : kTextParameterSize;
        bufferLength = static_cast<SQLLEN>(columnSize);
        // Says that the text ends at its zero byte. The driver reads it at execution, so it is a
        // member rather than a local, and all text parameters can share it because the value is
        // the same.
        indicator = &textIndicator_;
        // An empty copy may have no buffer, and a null pointer is no valid text value; this binds
        // an empty string instead.
        if (!value) value = emptyText_;
        break;
    case kDate:
        cType = SQL_C_TYPE_DATE;
        sqlType = SQL_TYPE_DATE;
        break;
    case kTimestamp:
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        break;
    default:
        return false;
    }
    return SetResult(SQLBindParameter(statement_->Handle(), static_cast<SQLUSMALLINT>(number),
                                      SQL_PARAM_INPUT, cType, sqlType, columnSize, 0, value,
                                      bufferLength, indicator));
}

bool clsOdbcSql::BindInt(int number, std::int32_t value) {
    SQLINTEGER v = value;
    return StoreParameter(number, kInt, &v, sizeof v);
}

bool clsOdbcSql::BindFloat(int number, double value) {
    return StoreParameter(number, kFloat, &value, sizeof value);
}

bool clsOdbcSql::BindDouble(int number, double value) {
    return StoreParameter(number, kDouble, &value, sizeof value);
}

bool clsOdbcSql::BindText(int number, const clsString& value) {
    // The kept copy ends in the string's own zero byte, as SQL_NTS needs.
    return StoreParameter(number, kText, value.c_str(), value.Length());
}

bool clsOdbcSql::BindDate(int number, const quilbase::clsDateTime& value) {
    // The stored bytes must have exactly the layout the driver expects for SQL_C_TYPE_DATE, so the
    // value is converted to the ODBC structure before it is copied.
    SQL_DATE_STRUCT d{};
    d.year = static_cast<SQLSMALLINT>(value.Year());
    d.month = static_cast<SQLUSMALLINT>(value.Month());
    d.day = static_cast<SQLUSMALLINT>(value.Day());
    return StoreParameter(number, kDate, &d, sizeof d);
}

bool clsOdbcSql::BindTimestamp(int number, const quilbase::clsDateTime& value) {
    SQL_TIMESTAMP_STRUCT t{};
    t.year = static_cast<SQLSMALLINT>(value.Year());
    t.month = static_cast<SQLUSMALLINT>(value.Month());
    t.day = static_cast<SQLUSMALLINT>(value.Day());
    t.hour = static_cast<SQLUSMALLINT>(value.Hour());
    t.minute = static_cast<SQLUSMALLINT>(value.Minute());
    t.second = static_cast<SQLUSMALLINT>(value.Second());
    // The fraction counts billionths of a second; only whole seconds are passed on.
    t.fraction = 0;
    return StoreParameter(number, kTimestamp, &t, sizeof t);
}

// --- clsOdbcDatabase ---------------------------------------------------------

clsOdbcDatabase::~clsOdbcDatabase() = default;

// Also executes the text, so the returned object is ready for Fetch. The caller owns it; null
// means failure, with the reason in lastError_.
std::unique_ptr<clsOdbcSql> clsOdbcDatabase::Prepare(const clsString& text) {
    lastError_.Clear();
    auto sql = std::make_unique<clsOdbcSql>(this);
    if (sql->Run(text)) return sql;
    // Has to be read before the text object is destroyed, which frees the handle that holds the
    // messages.
    lastError_ = sql->ErrorText();
    return nullptr;
}

// Runs a statement whose rows are not wanted. A failure rolls back the whole open transaction,
// including earlier calls made with commit false, and keeps the error that Prepare stored.
bool clsOdbcDatabase::Execute(const clsString& text, bool commit) {
    std::unique_ptr<clsOdbcSql> sql = Prepare(text);
    if (!sql) {
        // Whatever the failed statement left undone goes with it.
        Rollback();
        return false;
    }
    // Closes the statement and any cursor on it before the transaction ends.
    sql.reset();
    // The change stays pending in the open transaction until a later Commit, Rollback or Close.
    if (!commit) return true;
    if (Commit()) return true;
    lastError_ = ErrorText();
    return false;
}

} // namespace kvodbc
