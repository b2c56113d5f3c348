/*
 * Runs an archive's ODBC links against a real SQLite file in a temporary folder. A row of ZSYSODBC
 * gives a link its name, driver and options; LinkODBC tries to connect them and writes the outcome
 * to Status, and a connection is then found by the link's name. A table whose definition names
 * such a link keeps no rows of its own: selects and changes on it are answered by the database, so
 * the link has to be connected before the table is queried. The later tests save the archive and
 * read it back, where the linkOdbc load option decides whether anything is connected.
 */
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Kvodbc.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Odbc.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// An archive whose ZSYSODBC names one SQLite file and one unreachable driver.
class ArchiveOdbcTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver_ = testsupport::SqliteDriverPath();
        // A skip in SetUp also keeps the test body from running, so no test reaches the still null
        // links_ when the driver is absent.
        if (driver_.empty())
            GTEST_SKIP() << "the SQLite ODBC driver (Debian libsqliteodbc) is not installed";
        links_ = archive_.FindRowSet("ZSYSODBC");
        ASSERT_NE(links_, nullptr);
    }

    // Both the good and the bad links get the same database file in their options, so the driver
    // alone decides whether a link connects. The row is returned for tests that read or preset its
    // Status.
    int AddLink(const char* name, const std::string& driver) {
        const int row = links_->NewRow(false);
        links_->SetTextFieldByName("Name", name, row);
        links_->SetTextFieldByName("Driver", driver.c_str(), row);
        links_->SetTextFieldByName("Options", ("Database=" + dir_.File("data.db") + ";").c_str(),
                                   row);
        return row;
    }

    // Declared before archive_ and so destroyed after it: the folder with the database file
    // outlives the archive that holds connections to it.
    testsupport::TempDir dir_;
    std::string driver_;
    clsArchivio archive_;
    clsRowSet* links_ = nullptr;
};

} // namespace

TEST_F(ArchiveOdbcTest, AReachableDatabaseIsLinkedAndItsStatusSet) {
    const int good = AddLink("Dati", driver_);
    // No driver can be loaded from this path, so the link fails without a database being involved.
    const int bad = AddLink("Altro", "/nonexistent/driver.so");
    // One link that connects is enough for true, although Altro fails; with no link connected the
    // answer is false, as a later test shows.
    EXPECT_TRUE(archive_.LinkODBC());
    ASSERT_NE(archive_.FindOdbcDatabase("Dati"), nullptr);
    EXPECT_EQ(archive_.FindOdbcDatabase("Altro"), nullptr);
    EXPECT_EQ(links_->GetIntFieldByName("Status", good), 1);
    EXPECT_EQ(links_->GetIntFieldByName("Status", bad), 0);
    // A statement is run to show that the connection works, not just that an object is registered
    // under the name.
    EXPECT_TRUE(archive_.FindOdbcDatabase("Dati")->Execute("create table t(a int)", true));
}

TEST_F(ArchiveOdbcTest, ARelinkKeepsTheClosedConnectionUnderABadName) {
    AddLink("Dati", driver_);
    ASSERT_TRUE(archive_.LinkODBC());
    // Kept to tell the old connection from the new one. The comparison below works because a
    // relink keeps the old object instead of deleting it.
    kvodbc::clsOdbcDatabase* first = archive_.FindOdbcDatabase("Dati");
    ASSERT_TRUE(archive_.LinkODBC());
    // The old connection, renamed BAD_DB_0, and the new one that took over the name Dati.
    EXPECT_EQ(archive_.GetOdbcDatabaseCount(), 2);
    EXPECT_EQ(archive_.FindOdbcDatabase("BAD_DB_0"), first);
    EXPECT_NE(archive_.FindOdbcDatabase("Dati"), first);
}

TEST_F(ArchiveOdbcTest, OnlyUnreachableSourcesLinkNothing) {
    const int row = AddLink("Altro", "/nonexistent/driver.so");
    // Preset to 1 so that the 0 read afterwards must have been written by LinkODBC and is not just
    // the row's first value.
    links_->SetIntFieldByName("Status", 1, row);
    EXPECT_FALSE(archive_.LinkODBC());
    EXPECT_EQ(links_->GetIntFieldByName("Status", row), 0);
}

TEST_F(ArchiveOdbcTest, ASelectOnALinkedTableReadsTheDatabase) {
    AddLink("Dati", driver_);
    ASSERT_TRUE(archive_.LinkODBC());
    kvodbc::clsOdbcDatabase* db = archive_.FindOdbcDatabase("Dati");
    ASSERT_NE(db, nullptr);
    // The table is made in the database itself; the row set below only describes it to the
    // archive.
    ASSERT_TRUE(db->Execute("create table Misure(Id int, Nome text)", true));
    ASSERT_TRUE(db->Execute("insert into Misure values(1,'uno'),(2,'due'),(3,'tre')", true));

    auto* linked = new clsRowSet(&archive_, clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    // The text in odbcDatabase ties the table to the link by its Name. Fields and letters pair up
    // by position, Id with L and Nome with T, and follow the columns created above.
    def.Set(nullptr,
            {.name = "Misure", .fields = "Id,Nome", .letters = "LT", .odbcDatabase = "Dati"});
    ASSERT_TRUE(linked->SetTableInfo(def));
    ASSERT_GE(archive_.AddNamedRowSet("Misure", linked), 0);

    // The columns are asked for in another order than the table's, so column 0 is Nome and column
    // 1 is Id. Id>1 leaves the rows 2 and 3: column 0 of row 0 is due, column 1 of row 1 is 3.
    const int h =
        archive_.SqlQuery("select Nome,Id from Misure where Id>1", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    ASSERT_EQ(archive_.SqlGetRowCount(h), 2);
    EXPECT_EQ(archive_.SqlGetTextFieldByColumnRow(h, 0, 0).ToStd(), "due");
    EXPECT_EQ(archive_.SqlGetTextFieldByColumnRow(h, 1, 1).ToStd(), "3");
    EXPECT_EQ(linked->GetRowCount(), 0); // the rows stay in the database

    // A statement the database refuses fails the select.
    EXPECT_EQ(archive_.SqlQuery("select Nome from Misure where Nessuno>1", zorvan::QueryRows::All),
              -1);
}

// The user's archive, loaded with its links, links the databases its
// ZSYSODBC names; statements on a linked table then go to the database,
// which answers for them.
TEST_F(ArchiveOdbcTest, ALoadedArchiveWritesToItsLinkedDatabaseAndReportsRefusals) {
    const int link = AddLink("Dati", driver_);
    ASSERT_TRUE(archive_.LinkODBC());
    ASSERT_TRUE(
        archive_.FindOdbcDatabase("Dati")->Execute("create table Misure(Id int, Nome text)", true));
    // LinkODBC has just set this to 1. It is put back to 0 before the save, so the 1 found after
    // the load shows that the load itself connected the link.
    links_->SetIntFieldByName("Status", 0, link);
    auto* linked = new clsRowSet(&archive_, clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    def.Set(nullptr, {.name = "Misure",
                      .fields = "Id,Nome",
                      .letters = "LT",
                      .folder = 1,
                      .odbcDatabase = "Dati"});
    ASSERT_TRUE(linked->SetTableInfo(def));
    ASSERT_GE(archive_.AddNamedRowSet("Misure", linked), 0);
    const std::string path = dir_.File("a.qvx");
    ASSERT_TRUE(archive_.SaveAs(path.c_str(), 0, 0, {}, ""));

    clsArchivio loaded;
    clsArchivio::clsLoadArchive own;
    // Linking has to be asked for: with the default options a load connects nothing, and the table
    // would have no database to write to.
    own.linkOdbc = true;
    ASSERT_EQ(loaded.LoadArchive(path.c_str(), own), clsArchivio::kLoadOk);
    ASSERT_NE(loaded.FindOdbcDatabase("Dati"), nullptr);
    clsRowSet* status = loaded.FindRowSet("ZSYSODBC");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetIntFieldByName("Status", 0), 1);
    clsRowSet* table = loaded.FindRowSet("Misure");
    ASSERT_NE(table, nullptr);

    // Three rows go in, row 1 is renamed and row 2 is deleted, which leaves 1 UNO and 3 tre for
    // the select below.
    for (const char* statement :
         {"insert into Misure(Id,Nome) values(1,'uno')",
          "insert into Misure(Id,Nome) values(2,'due')",
          "insert into Misure(Id,Nome) values(3,'tre')", "update Misure set Nome='UNO' where Id=1",
          "delete from Misure where Id=2"})
        EXPECT_TRUE(loaded.SqlExecute(statement, zorvan::QueryRows::All)) << statement;
    EXPECT_EQ(table->GetRowCount(), 0); // the rows live in the database

    // The order by fixes which row comes first; without it the database may answer in any order.
    const int h = loaded.SqlQuery("select Id,Nome from Misure order by Id", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    ASSERT_EQ(loaded.SqlGetRowCount(h), 2);
    EXPECT_EQ(loaded.SqlGetTextFieldByColumnRow(h, 0, 1).ToStd(), "UNO");
    EXPECT_EQ(loaded.SqlGetTextFieldByColumnRow(h, 1, 0).ToStd(), "3");
    EXPECT_EQ(loaded.SqlGetTextFieldByColumnRow(h, 1, 1).ToStd(), "tre");
    loaded.SqlClose(h);

    // What the database refuses fails, and changes nothing there.
    for (const char* statement :
         {"insert into Misure(Nessuno) values(1)", "update Misure set Nessuno=1",
          "delete from Misure where Nessuno=2", "select Nessuno from Misure"})
        EXPECT_FALSE(loaded.SqlExecute(statement, zorvan::QueryRows::All)) << statement;
    // Still the two rows from before the refused statements.
    EXPECT_EQ(loaded.SqlExecuteCount("select * from Misure"), 2);
}

// A file from outside whose ZSYSODBC names a database file in the test's
// folder: read any way but as the user's own archive, it connects nothing and
// no file appears there; its rows stay as the file holds them.
TEST_F(ArchiveOdbcTest, OnlyTheUsersOwnArchiveLinksItsDatabases) {
    const int link = AddLink("Dati", driver_);
    // LinkODBC writes 0 or 1 here, so a 7 that survives a read shows that no link was even tried.
    links_->SetIntFieldByName("Status", 7, link);
    const std::string path = dir_.File("fuori.qvx");
    ASSERT_TRUE(archive_.SaveAs(path.c_str(), 0, 0, {}, ""));
    const std::string database = dir_.File("data.db");
    // AddLink only wrote a row, so the file cannot exist yet. SQLite creates it on connecting,
    // which makes its presence the sign of a connection in the cases below.
    ASSERT_FALSE(std::filesystem::exists(database));

    struct Case {
        const char* how;
        // Answers whether the read itself succeeded, which it must in each case; whether it
        // connected is judged separately against links.
        std::function<bool(clsArchivio&)> read;
        bool links;
    };
    const Case cases[] = {
        {"a load with the default options",
         [&](clsArchivio& a) {
             return a.LoadArchive(path.c_str(), clsArchivio::clsLoadArchive()) ==
                    clsArchivio::kLoadOk;
         },
         false},
        {"Open, as templates are read",
         [&](clsArchivio& a) { return a.Open(path.c_str()) == clsArchivio::kLoadOk; }, false},
        {"a merge", [&](clsArchivio& a) { return a.MergeArchive(path.c_str(), ""); }, false},
        {"the user's own archive",
         [&](clsArchivio& a) {
             clsArchivio::clsLoadArchive own;
             own.linkOdbc = true;
             return a.LoadArchive(path.c_str(), own) == clsArchivio::kLoadOk;
         },
         true},
    };
    for (const Case& c : cases) {
        // Removes a file that an earlier case may have created, so one found after the read
        // belongs to this case, whatever the order of the cases.
        std::filesystem::remove(database);
        clsArchivio target;
        ASSERT_TRUE(c.read(target)) << c.how;
        EXPECT_EQ(target.FindOdbcDatabase("Dati") != nullptr, c.links) << c.how;
        EXPECT_EQ(target.GetOdbcDatabaseCount(), c.links ? 1 : 0) << c.how;
        EXPECT_EQ(std::filesystem::exists(database), c.links) << c.how;
        clsRowSet* rows = target.FindRowSet("ZSYSODBC");
        ASSERT_NE(rows, nullptr) << c.how;
        ASSERT_EQ(rows->GetRowCount(), 1) << c.how;
        EXPECT_EQ(rows->GetTextFieldByName("Driver", 0).ToStd(), driver_) << c.how;
        // The linking load replaces the 7 by 1; the other reads bring it over as the file holds
        // it.
        EXPECT_EQ(rows->GetIntFieldByName("Status", 0), c.links ? 1 : 7) << c.how;
    }

    // A load that does not link lets go of the links of the archive it
    // replaces: its tables must not reach them.
    clsArchivio engine;
    clsArchivio::clsLoadArchive own;
    own.linkOdbc = true;
    ASSERT_EQ(engine.LoadArchive(path.c_str(), own), clsArchivio::kLoadOk);
    ASSERT_NE(engine.FindOdbcDatabase("Dati"), nullptr);
    // The same archive object loads again, this time without linking. Its old connection loses the
    // name Dati and stays under BAD_DB_0, as after a relink, so a table that names Dati no longer
    // finds it.
    ASSERT_EQ(engine.LoadArchive(path.c_str(), clsArchivio::clsLoadArchive()),
              clsArchivio::kLoadOk);
    EXPECT_EQ(engine.FindOdbcDatabase("Dati"), nullptr);
    EXPECT_NE(engine.FindOdbcDatabase("BAD_DB_0"), nullptr);
}
