/*
 * Checks the ODBC layer through a real driver manager and SQLite driver, apart from one test that
 * only builds connection strings. The fixture opens a connection on a new database file, and the
 * tests work through it: statements run directly or as prepared texts, rows are fetched, and
 * column values are compared as text. When the driver is not installed the fixture's tests are
 * skipped rather than failed. Several tests depend on state built up step by step, such as
 * uncommitted rows, stored connection parts or pooled statements, so their statements cannot be
 * reordered freely.
 */
#include "archive/Kvodbc.h"

#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "tests/support/Odbc.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using kvodbc::clsOdbcColumn;
using kvodbc::clsOdbcConnection;
using kvodbc::clsOdbcDatabase;
using kvodbc::clsOdbcSql;
using quilbase::clsDateTime;
using quilbase::clsString;

namespace {

// A connection to a fresh SQLite file in the test's own folder.
class KvodbcSqlite : public testing::Test {
protected:
    // Both the skip and a failed ASSERT here keep the test body from running, so the bodies may
    // take db_ as connected.
    void SetUp() override {
        driver_ = testsupport::SqliteDriverPath();
        if (driver_.empty())
            GTEST_SKIP() << "the SQLite ODBC driver (Debian libsqliteodbc) is not installed";
        file_ = dir_.File("data.db");
        ASSERT_TRUE(Connect(db_)) << db_.LastError().ToStd();
    }

    // The file path travels in the options as a Database key. The last argument would come out as
    // DBQ instead, as the connection text cases below show.
    bool Connect(clsOdbcConnection& connection) {
        return connection.Connect(driver_.c_str(), "", Options().c_str(), "", "", "", "");
    }
    std::string Options() const { return "Database=" + file_ + ";"; }

    // A failed ASSERT in a helper returns from the helper only: the failure is recorded, but the
    // calling test goes on to its next line.
    void Run(const char* statement) {
        ASSERT_TRUE(db_.Execute(statement, true)) << statement << ": " << db_.LastError().ToStd();
    }

    // Every row of a select, each as its column texts joined with '|'.
    std::vector<std::string> Rows(const char* select) {
        // ASSERT needs a void function, so a select that cannot be prepared is reported with
        // EXPECT and gives an empty list. A null cell reads as empty text, so null and "" look the
        // same in these rows.
        std::vector<std::string> rows;
        std::unique_ptr<clsOdbcSql> sql = db_.Prepare(select);
        EXPECT_TRUE(sql) << select << ": " << db_.LastError().ToStd();
        if (!sql) return rows;
        while (sql->Fetch()) {
            std::string row;
            for (int i = 0; i < sql->ColumnCount(); ++i)
                row += (i ? "|" : "") + sql->Column(i)->GetText().ToStd();
            rows.push_back(row);
        }
        return rows;
    }

    // Members are destroyed in reverse order, so db_ goes first and the folder holding its file
    // goes last. Keep this one above db_.
    testsupport::TempDir dir_;
    std::string driver_;
    std::string file_;
    clsOdbcDatabase db_;
};

} // namespace

// Keys come out in a fixed order, DRIVER, SERVER, UID, PWD, DBQ, DSN, with the options appended
// unchanged, and empty parts are left out. The driver is braced in each case; other values only
// when they hold a semicolon or a brace. Inside braces a closing brace is doubled: a}b;c becomes
// {a}}b;c}.
TEST(KvodbcConnectionText, PartsInOrderWithValuesThatCouldAddKeysBraced) {
    struct Case {
        const char *driver, *server, *options, *dsn, *user, *password, *database, *expected;
    } cases[] = {
        {"SQL Server", "S1", "", "", "U", "", "", "DRIVER={SQL Server};SERVER=S1;UID=U;"},
        {"D", "S", "X=1;", "N", "U", "P", "B", "DRIVER={D};SERVER=S;UID=U;PWD=P;DBQ=B;DSN=N;X=1;"},
        {"", "", "", "", "", "", "", ""},
        {"", "", "Opt=1;", "", "", "", "", "Opt=1;"},
        // A ';' in a value cannot start a key of its own.
        {"", "", "", "", "u;DRIVER=evil.so", "", "", "UID={u;DRIVER=evil.so};"},
        {"", "", "", "", "", "a}b;c", "", "PWD={a}}b;c};"},
        {"", "", "", "x{y", "", "", "C:/a;b.mdb", "DBQ={C:/a;b.mdb};DSN={x{y};"},
        {"Odd}Name", "", "", "", "", "", "", "DRIVER={Odd}}Name};"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clsOdbcConnection::BuildConnectionString(c.driver, c.server, c.options, c.dsn,
                                                           c.user, c.password, c.database)
                      .ToStd(),
                  c.expected);
    }
}

TEST_F(KvodbcSqlite, UserWithSemicolonStaysOneKeyAtTheDriverManager) {
    clsString user = ("u;DRIVER=" + driver_).c_str();
    // Unbraced, the user name would carry a driver key and the file would open.
    std::string injected = "UID=u;DRIVER=" + driver_ + ";" + "Database=" + dir_.File("x.db") + ";";
    // The control shows that the unbraced text really does open a database here. Without it, the
    // refusal below could come from a wrong driver path and would prove nothing.
    clsOdbcConnection control;
    ASSERT_TRUE(control.Open(injected.c_str())) << control.LastError().ToStd();
    control.Close();

    // A file name of its own, so that its absence at the end shows this attempt reached no driver;
    // the control used x.db.
    std::string target = dir_.File("y.db");
    clsOdbcConnection braced;
    EXPECT_FALSE(braced.Connect("", "", ("Database=" + target + ";").c_str(), "", user, "", ""));
    EXPECT_FALSE(braced.IsOpen());
    // With the user name held in braces, the text has neither a driver key nor a DSN, and the
    // driver manager answers with this message.
    EXPECT_NE(braced.LastError().ToStd().find("Data source name not found"), std::string::npos)
        << braced.LastError().ToStd();
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(KvodbcSqlite, GivenConnectionTextIsTrimmedAndUsedInsteadOfTheParts) {
    clsOdbcConnection connection;
    // This fails but still leaves its parts stored. The Reopen at the end fails because it uses
    // this driver path again, not the text given to Open.
    EXPECT_FALSE(connection.Connect("/nonexistent/driver.so", "", "", "", "", "", ""));
    EXPECT_FALSE(connection.LastError().IsEmpty());
    std::string text = "DRIVER={" + driver_ + "};" + Options();
    EXPECT_TRUE(connection.Open(("  " + text + "  ").c_str())) << connection.LastError().ToStd();
    EXPECT_EQ(connection.ConnectionString().ToStd(), text);
    // Reopen goes back to the stored parts.
    EXPECT_FALSE(connection.Reopen());
    EXPECT_FALSE(connection.IsOpen());
}

TEST_F(KvodbcSqlite, ListTablesNamesEveryTable) {
    Run("create table Alpha(a integer)");
    Run("create table Beta(b text)");
    // The bracketed word is a command of the layer, not SQL, and is matched without regard to
    // case.
    for (const char* text : {"[ListTables]", "[listtables]"}) {
        std::unique_ptr<clsOdbcSql> sql = db_.Prepare(text);
        ASSERT_TRUE(sql) << db_.LastError().ToStd();
        EXPECT_TRUE(sql->IsListTables());
        ASSERT_EQ(sql->ColumnCount(), 5);
        ASSERT_NE(sql->Column("TABLE_NAME"), nullptr);
        // Column positions count from 0, so 2 is the third column; lookup by name ignores case and
        // yields the same object.
        EXPECT_EQ(sql->Column(2), sql->Column("table_name"));
        std::vector<std::string> names;
        while (sql->Fetch())
            names.push_back(sql->Column("TABLE_NAME")->GetText().ToStd());
        EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta"}));
    }
}

TEST_F(KvodbcSqlite, ColumnsOfEachTypeReadBackAsText) {
    Run("create table T(i integer, s smallint, b bigint, d double, n numeric(10,2), v varchar(8),"
        " t text, dt date, ts timestamp, bt bit, ti tinyint, bl blob)");
    Run("insert into T values(42, -3, 5000000000, 10.25, 50.0, 'abc', 'long text', '2024-02-29',"
        " '2024-02-29 13:45:10', 1, -7, x'0102')");
    Run("insert into T values(null, null, null, null, null, null, null, null, null, null, null,"
        " null)");
    std::unique_ptr<clsOdbcSql> sql = db_.Prepare("select * from T");
    ASSERT_TRUE(sql) << db_.LastError().ToStd();
    ASSERT_EQ(sql->ColumnCount(), 12);
    // SQLite keeps 50.0 in a numeric column as the integer 50, hence no decimals. The blob reads
    // as empty text although it is not null, so only IsNull tells it from the null row that
    // follows.
    const char* expected[] = {
        "42",        "-3",         "5000000000",          "10.25", "50", "abc",
        "long text", "2024-02-29", "2024-02-29 13:45:10", "1",     "-7", ""};
    ASSERT_TRUE(sql->Fetch());
    for (int i = 0; i < 12; ++i) {
        clsOdbcColumn* column = sql->Column(i);
        EXPECT_EQ(column->GetText().ToStd(), expected[i]) << column->Name().ToStd();
        EXPECT_FALSE(column->IsNull()) << column->Name().ToStd();
    }
    ASSERT_TRUE(sql->Fetch());
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(sql->Column(i)->IsNull()) << sql->Column(i)->Name().ToStd();
        EXPECT_EQ(sql->Column(i)->GetText().ToStd(), "");
    }
    EXPECT_FALSE(sql->Fetch());
    // Positions just outside 0 to 11 give null at either end.
    EXPECT_EQ(sql->Column(-1), nullptr);
    EXPECT_EQ(sql->Column(12), nullptr);
}

TEST_F(KvodbcSqlite, ColumnBuffersStayBoundedWhateverSizeTheDriverReports) {
    Run("create table W(small varchar(10), huge varchar(500000000), unlimited "
        "varchar(2147483647))");
    std::unique_ptr<clsOdbcSql> sql = db_.Prepare("select * from W");
    ASSERT_TRUE(sql) << db_.LastError().ToStd();
    // The sizes are known from preparing alone, while the table is still empty. A declared 10
    // gives a buffer of 12, 500000000 is held to the maximum, and 2147483647 gets 256.
    EXPECT_EQ(sql->Column("small")->BufferSize(), 12);
    EXPECT_EQ(sql->Column("huge")->ColumnSize(), 500000000u);
    EXPECT_EQ(sql->Column("huge")->BufferSize(), kvodbc::kMaxColumnBuffer);
    EXPECT_EQ(sql->Column("unlimited")->BufferSize(), 256);
    // A value longer than its buffer arrives cut, never past the buffer.
    Run("insert into W values('0123456789ABCDEF', 'x', 'y')");
    std::vector<std::string> rows = Rows("select small from W");
    ASSERT_EQ(rows.size(), 1u);
    // SQLite does not enforce the declared length, so all 16 characters were stored. The buffer of
    // 12 returns 11 of them plus the terminating zero.
    EXPECT_EQ(rows[0], "0123456789A");
}

TEST_F(KvodbcSqlite, ParametersInsertUpdateAndDelete) {
    Run("create table P(id integer, name varchar(100), f double, g double, d date, ts timestamp)");
    clsOdbcSql insert(&db_);
    ASSERT_TRUE(insert.Prepare("insert into P values(?, ?, ?, ?, ?, ?)"))
        << insert.ErrorText().ToStd();
    clsDateTime when;
    // The last argument is in milliseconds and includes the seconds: 58000 reads back as 58.000.
    ASSERT_TRUE(when.Set(2023, 12, 31, 23, 59, 58000));
    // Much longer than the 12 characters bound first, so the second run cannot get by with the
    // room the first text needed.
    std::string longName(80, 'n');
    ASSERT_TRUE(insert.BindInt(1, 1));
    ASSERT_TRUE(insert.BindText(2, "Rossi; Mario"));
    ASSERT_TRUE(insert.BindFloat(3, 1.5));
    ASSERT_TRUE(insert.BindDouble(4, -2.25));
    ASSERT_TRUE(insert.BindDate(5, when));
    ASSERT_TRUE(insert.BindTimestamp(6, when));
    ASSERT_TRUE(insert.Execute()) << insert.ErrorText().ToStd();
    // Executing again binds the kept values to the fresh handle.
    ASSERT_TRUE(insert.BindInt(1, 2));
    ASSERT_TRUE(insert.BindText(2, longName.c_str()));
    ASSERT_TRUE(insert.Execute()) << insert.ErrorText().ToStd();
    ASSERT_TRUE(db_.Commit());

    EXPECT_EQ(Rows("select id, name, f, g, d, ts from P order by id"),
              (std::vector<std::string>{
                  "1|Rossi; Mario|1.5|-2.25|2023-12-31|2023-12-31 23:59:58.000",
                  "2|" + longName + "|1.5|-2.25|2023-12-31|2023-12-31 23:59:58.000"}));

    clsOdbcSql update(&db_);
    ASSERT_TRUE(update.Prepare("update P set name = ? where id = ?"));
    ASSERT_TRUE(update.BindText(1, ""));
    ASSERT_TRUE(update.BindInt(2, 2));
    ASSERT_TRUE(update.Execute()) << update.ErrorText().ToStd();

    clsOdbcSql remove(&db_);
    ASSERT_TRUE(remove.Prepare("delete from P where id = ?"));
    ASSERT_TRUE(remove.BindInt(1, 1));
    ASSERT_TRUE(remove.Execute()) << remove.ErrorText().ToStd();
    // Nothing left to delete is no failure.
    ASSERT_TRUE(remove.Execute()) << remove.ErrorText().ToStd();
    EXPECT_TRUE(db_.Execute("delete from P where id = 99", true));
    ASSERT_TRUE(db_.Commit());
    // Row 1 was deleted and row 2 had its name emptied, which leaves nothing after the separator.
    EXPECT_EQ(Rows("select id, name from P"), (std::vector<std::string>{"2|"}));
}

TEST_F(KvodbcSqlite, BindersNeedAStatementAndAValidNumber) {
    clsOdbcSql sql(&db_);
    // Nothing is prepared yet, so there is no statement to bind to or fetch from.
    EXPECT_FALSE(sql.BindInt(1, 5));
    EXPECT_FALSE(sql.BindText(1, "x"));
    EXPECT_FALSE(sql.Fetch());
    ASSERT_TRUE(sql.Prepare("select ?"));
    // Parameter numbers run from 1 to kMaxParameterNumber. The refused calls do no harm to the
    // statement: binding number 1 afterwards works and the select returns its 7.
    EXPECT_FALSE(sql.BindInt(0, 5));
    EXPECT_FALSE(sql.BindInt(kvodbc::kMaxParameterNumber + 1, 5));
    EXPECT_FALSE(sql.BindInt(-1, 5));
    EXPECT_TRUE(sql.BindInt(1, 7));
    ASSERT_TRUE(sql.Execute());
    ASSERT_TRUE(sql.Fetch());
    EXPECT_EQ(sql.Column(0)->GetText().ToStd(), "7");

    // With no connection there is no driver message to pass on, so a fixed text is returned. It is
    // compared exactly, as is the column's below.
    clsOdbcSql orphan(nullptr);
    EXPECT_FALSE(orphan.Prepare("select 1"));
    EXPECT_FALSE(orphan.Execute());
    EXPECT_EQ(orphan.ErrorText().ToStd(), "??? error");
    clsOdbcColumn loose;
    EXPECT_FALSE(loose.Describe());
    EXPECT_FALSE(loose.Bind());
    EXPECT_TRUE(loose.IsNull());
    EXPECT_EQ(loose.ErrorText().ToStd(), "uncknow error");
}

TEST_F(KvodbcSqlite, FailingStatementsReportTheDatabaseMessage) {
    EXPECT_FALSE(db_.Execute("insert into Missing values(1)", true));
    EXPECT_NE(db_.LastError().ToStd().find("no such table: Missing"), std::string::npos)
        << db_.LastError().ToStd();
    // SQLite looks up the table while preparing, so no text object is returned and the message is
    // found on the connection.
    EXPECT_EQ(db_.Prepare("select * from Missing"), nullptr);
    EXPECT_NE(db_.LastError().ToStd().find("no such table: Missing"), std::string::npos);

    // A statement that prepares but fails when run is also written to the shared output.
    Run("create table K(id integer primary key)");
    Run("insert into K values(1)");
    // Output is captured around this one call, so the check that it begins with the prefix sees
    // nothing printed earlier.
    testing::internal::CaptureStdout();
    bool ran = db_.Execute("insert into K values(1)", true);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ran);
    EXPECT_NE(db_.LastError().ToStd().find("UNIQUE"), std::string::npos) << db_.LastError().ToStd();
    EXPECT_EQ(output.rfind("# clsOdbcSql::Connect: ", 0), 0u) << output;
    EXPECT_NE(output.find("UNIQUE"), std::string::npos) << output;
}

TEST_F(KvodbcSqlite, AFailedStatementRollsBackWhatWasNotCommitted) {
    Run("create table R(id integer)");
    // Passing false leaves the insert uncommitted. The next failure, though it concerns another
    // table, rolls back the whole connection and takes row 1 with it.
    ASSERT_TRUE(db_.Execute("insert into R values(1)", false));
    EXPECT_FALSE(db_.Execute("insert into Missing values(2)", true));
    EXPECT_TRUE(Rows("select id from R").empty());
    ASSERT_TRUE(db_.Execute("insert into R values(3)", false));
    db_.Close(); // closing commits
    // Reopening uses the parts stored by the fixture's Connect, so it finds the same file with row
    // 3 in it.
    ASSERT_TRUE(db_.Reopen()) << db_.LastError().ToStd();
    EXPECT_EQ(Rows("select id from R"), (std::vector<std::string>{"3"}));
}

TEST_F(KvodbcSqlite, TextsShareThePoolAndSurviveTheirConnection) {
    Run("create table S(id integer)");
    Run("insert into S values(1)");
    Run("insert into S values(2)");
    std::unique_ptr<clsOdbcSql> first = db_.Prepare("select id from S order by id");
    std::unique_ptr<clsOdbcSql> second = db_.Prepare("select id from S order by id desc");
    ASSERT_TRUE(first && second) << db_.LastError().ToStd();
    // Two texts open together need separate statements; the opposite sort orders would expose a
    // shared cursor, since each must see its own first row.
    EXPECT_NE(first->Statement(), second->Statement());
    ASSERT_TRUE(first->Fetch());
    ASSERT_TRUE(second->Fetch());
    EXPECT_EQ(first->Column(0)->GetText().ToStd(), "1");
    EXPECT_EQ(second->Column(0)->GetText().ToStd(), "2");
    first.reset();
    // The statement given back is taken again.
    int pooled = db_.PoolCount();
    // The returned text is a temporary, destroyed at the end of this line, before the count is
    // read again.
    EXPECT_TRUE(db_.Prepare("select 1"));
    EXPECT_EQ(db_.PoolCount(), pooled);

    // Closing the connection closes the text; destroying it leaves the text inert.
    db_.Close();
    EXPECT_EQ(second->Statement(), nullptr);
    EXPECT_FALSE(second->Fetch());
    EXPECT_EQ(second->ColumnCount(), 0);
    // Held by pointer so that the connection can be destroyed while its text is still alive.
    auto other = std::make_unique<clsOdbcDatabase>();
    ASSERT_TRUE(Connect(*other)) << other->LastError().ToStd();
    auto text = std::make_unique<clsOdbcSql>(other.get());
    ASSERT_TRUE(text->Run("select id from S"));
    other.reset();
    // Destroying the connection must clear the text's pointer to it; otherwise the calls below
    // would go through a dangling pointer instead of answering false.
    EXPECT_EQ(text->Connection(), nullptr);
    EXPECT_FALSE(text->Fetch());
    EXPECT_FALSE(text->Execute());
}
