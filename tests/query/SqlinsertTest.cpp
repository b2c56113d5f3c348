/*
 * Runs insert, update and delete statements on small tables and checks both the answer and the
 * contents left behind. Most tests build a fresh World, run statements through a clsSqlRowSet on
 * its archive, and read the tables directly, since the statements work on the registered row sets
 * themselves. Dump turns a table into one line of text, so a change in any cell, row or deletion
 * mark shows up as a text difference. Later tests cover InsertRecord, tables linked to a database,
 * and a detail query rebuilt from the current row of its master.
 */
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "archive/Kvodbc.h"
#include "query/Sqlstatements.h"
#include "table/Clsmaster.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Archives.h"
#include "tests/support/Odbc.h"
#include "tests/support/Rowsets.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsString;
using testsupport::Define;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

// Two tables in a fresh archive: Usi(idUso L auto-increment from 10, Ordine
// L, Nome T, Quota F) with ids 11..13, and Voci(Code L, Riproporziona L, a L,
// b L) with two rows.
struct World {
    // Declared before the row sets, which are built with its address. Members are built in this
    // order and destroyed in reverse, so the archive outlives both.
    clsArchivio archive;
    clsRowSet usi{&archive, clsRowSet::kKindTable};
    clsRowSet voci{&archive, clsRowSet::kKindTable};

    World() {
        // The last argument starts the counter at 10, so the three rows below take the ids 11, 12
        // and 13 without idUso being set.
        Define(usi, "Usi", "idUso,Ordine,Nome,Quota", "LLTF", 0, 10);
        Define(voci, "Voci", "Code,Riproporziona,a,b", "LLLL");
        const struct {
            int ordine;
            const char* nome;
            double quota;
        } usiRows[] = {{1, "Cucina", 2.5}, {2, "Bagno", 1}, {3, "Box", 4}};
        for (const auto& r : usiRows) {
            const int at = usi.NewRow(false);
            usi.SetIntField(1, r.ordine, at);
            usi.SetTextField(2, r.nome, at);
            usi.SetDoubleField(3, r.quota, at);
        }
        for (int code : {1, 2}) {
            const int at = voci.NewRow(false);
            voci.SetIntField(0, code, at);
            // Column 2 is a: it gets 1 for Code 1 and 5 for Code 2. Riproporziona and b are left
            // unset and read as 0.
            voci.SetIntField(2, code == 1 ? 1 : 5, at);
        }
        zorvan::clsUser* user = archive.GetCurrentUser();
        // Statements find a table by the name it is registered under, so this has to happen before
        // any of them runs. The pointers lead to the members of this World, which is why the tests
        // can see the effects in usi and voci.
        user->RegisterRowSet("Usi", &usi);
        user->RegisterRowSet("Voci", &voci);
    }
};

// Every row slot: cells joined by "|", rows by ";"; a deleted row starts
// with "x", an empty slot is "-".
std::string Dump(const clsRowSet& rs) {
    std::string out;
    for (int i = 0; i < rs.GetRowCount(); ++i) {
        if (i) out += ";";
        // An empty slot still counts as a row but has no cells, so it is written and skipped
        // before its deletion mark or fields are read.
        if (!rs.GetRow(i)) {
            out += "-";
            continue;
        }
        // A deleted row keeps its cells until its slot is emptied, so they are still printed after
        // the mark, as in "x12|2|Bagno|1".
        if (rs.IsRowDeleted(i)) out += "x";
        for (int col = 0; col < rs.GetColCount(); ++col) {
            if (col) out += "|";
            out += rs.GetTextField(col, i).ToStd();
        }
    }
    return out;
}

// What Dump gives for the tables of an untouched World. These two texts must change together with
// the rows its constructor adds.
const char* const kUsi = "11|1|Cucina|2.5;12|2|Bagno|1;13|3|Box|4";
const char* const kVoci = "1|0|1|0;2|0|5|0";

struct Case {
    const char* statement;
    // What Execute answers: 1 for an insert, the number of selected rows for an update, 0 for a
    // delete that ran, and -1 for a statement that failed.
    int result;
    const char* usi;  // null: unchanged
    const char* voci; // null: unchanged
};

TEST(SqlInsertTest, GoldenStatements) {
    // Assignments run left to right on each row and see earlier ones: "a=a+1,b=a" turns a=1 into
    // a=2 and b=2, while "b=IF(a=5,10,20),a=0" still tests the old a. In "b=7,a=1/(Code-2)" the
    // first row works out to -1 and the second divides by zero, so both rows get their old a and b
    // back. An empty name list "()" fills the columns in order, the auto-increment one included,
    // whereas leaving the list out fails.
    const std::vector<Case> cases = {
        // Insert: the auto-increment column takes the next counter value.
        {"insert into Usi(Ordine,Nome) values(3,'Box')", 1,
         "11|1|Cucina|2.5;12|2|Bagno|1;13|3|Box|4;14|3|Box|0", nullptr},
        {"INSERT INTO Usi (Ordine, Nome)\r\n VALUES (4, 'it''s, ok')", 1,
         "11|1|Cucina|2.5;12|2|Bagno|1;13|3|Box|4;14|4|it's, ok|0", nullptr},
        {"insert into Usi(Nome,Quota) values(NULL,null)", 1,
         "11|1|Cucina|2.5;12|2|Bagno|1;13|3|Box|4;14|0||0", nullptr},
        {"insert into Usi(Nome) values('NULL')", 1,
         "11|1|Cucina|2.5;12|2|Bagno|1;13|3|Box|4;14|0|NULL|0", nullptr},
        {"insert into Usi() values(20,5,'x',1.5)", 1,
         "11|1|Cucina|2.5;12|2|Bagno|1;13|3|Box|4;20|5|x|1.5", nullptr},
        {"insert into Usi(Ordine) values('9')", 1,
         "11|1|Cucina|2.5;12|2|Bagno|1;13|3|Box|4;14|9||0", nullptr},
        {"insert into Usi(ordine,NOME) values(5)", 1,
         "11|1|Cucina|2.5;12|2|Bagno|1;13|3|Box|4;14|5||0", nullptr},
        // A name that is no field is passed over.
        {"insert into Usi(Ordine,Colore,Nome) values(7,'blu','Orto')", 1,
         "11|1|Cucina|2.5;12|2|Bagno|1;13|3|Box|4;14|7|Orto|0", nullptr},
        {"insert into Usi values(1)", -1, nullptr, nullptr},
        {"insert into Nessuna(a) values(1)", -1, nullptr, nullptr},
        {"insert into Usi", -1, nullptr, nullptr},
        {"insert into Usi(Ordine,Nome) values(1,'open)", -1, nullptr, nullptr},

        // Update: every selected row, the assignments in order.
        {"update Voci set Riproporziona=1", 2, nullptr, "1|1|1|0;2|1|5|0"},
        {"update Voci set a=a+1,b=a", 2, nullptr, "1|0|2|2;2|0|6|6"},
        {"update Voci set b=IF(a,1,2) where Code=1", 1, nullptr, "1|0|1|1;2|0|5|0"},
        {"update Voci set b=IF(a=5,10,20),a=0", 2, nullptr, "1|0|0|20;2|0|0|10"},
        {"update Voci set a='7' where Code='2'", 1, nullptr, "1|0|1|0;2|0|7|0"},
        {"update Voci set a=$ROW_INDEX*10", 2, nullptr, "1|0|0|0;2|0|10|0"},
        {"UPDATE Voci SET b = 3 WHERE a > 1", 1, nullptr, "1|0|1|0;2|0|5|3"},
        {"update Voci set a=1 order by Code where Code=2", 1, nullptr, "1|0|1|0;2|0|1|0"},
        {"update Voci set a=9 where Code=9", 0, nullptr, nullptr},
        {"update Nessuna set a=1", -1, nullptr, nullptr},
        {"update Voci set x=1", -1, nullptr, nullptr},
        {"update Voci set a=1,x=2", -1, nullptr, nullptr},
        {"update Voci set a=1 where x=1", -1, nullptr, nullptr},
        {"update Voci set a=(1", -1, nullptr, nullptr},
        {"update Voci set a", -1, nullptr, nullptr},
        {"update Voci set =1", -1, nullptr, nullptr},
        {"update Voci", -1, nullptr, nullptr},
        // A failing expression puts back what the statement had written,
        // here a division by zero on the second row.
        {"update Voci set b=5,a=1+", -1, nullptr, nullptr},
        {"update Voci set b=7,a=1/(Code-2)", -1, nullptr, nullptr},

        // Delete: marks the rows; none stays in the result.
        {"delete from Usi where idUso=12", 0, "11|1|Cucina|2.5;x12|2|Bagno|1;13|3|Box|4", nullptr},
        {"delete from Voci", 0, nullptr, "x1|0|1|0;x2|0|5|0"},
        {"delete from Usi where Nome='Nessuno'", 0, nullptr, nullptr},
        {"delete from Usi where Colore=1", -1, nullptr, nullptr},
        {"delete from Nessuna", -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A new World for each case, so that ids, counters and deletion marks left by one
        // statement can't affect the next.
        World w;
        clsSqlRowSet rs(&w.archive);
        EXPECT_EQ(rs.Execute(c.statement), c.result) << c.statement;
        // Both tables are compared in every case, so a failed statement that left something
        // behind, or one that wrote to the wrong table, is caught too.
        EXPECT_EQ(Dump(w.usi), c.usi ? c.usi : kUsi) << c.statement;
        EXPECT_EQ(Dump(w.voci), c.voci ? c.voci : kVoci) << c.statement;
    }
}

TEST(SqlInsertTest, AutoIncrementCounterAdvancesOnlyForInsertedRows) {
    World w;
    clsSqlRowSet rs(&w.archive);
    ASSERT_EQ(rs.Execute("insert into Usi(Nome) values('a')"), 1);
    ASSERT_EQ(rs.Execute("insert into Usi(Nome) values('b')"), 1);
    // The counter stood at 13 after the World's rows, and two inserts bring it to 15.
    EXPECT_EQ(w.usi.GetDefinition().GetAutoIncCounter(), 15);
    // Neither an unclosed quote nor a missing column list may use up an id or leave a row, so the
    // counter stays at 15 and the rows at 3 + 2 = 5.
    EXPECT_EQ(rs.Execute("insert into Usi(Nome) values('c)"), -1);
    EXPECT_EQ(rs.Execute("insert into Usi values('c')"), -1);
    EXPECT_EQ(w.usi.GetDefinition().GetAutoIncCounter(), 15);
    EXPECT_EQ(w.usi.GetRowCount(), 5);
    // The new row is the table's current row.
    EXPECT_EQ(w.usi.GetCurrentRow(), 4);
    // With no row given, the field is read from the current row, here row 4 with the id 15.
    EXPECT_EQ(w.usi.GetIntField(0), 15);
}

TEST(SqlInsertTest, RowIdFromDummyRowIdKeepsNewIdsAbove) {
    World w;
    clsSqlRowSet rs(&w.archive);
    // DummyROWID is no column of Usi, yet its value becomes the id of the new row, which lands at
    // index 3 behind the World's three rows.
    ASSERT_EQ(rs.Execute("insert into Usi(DummyROWID,Nome) values(500,'x')"), 1);
    EXPECT_EQ(w.usi.GetRowId(3), 500);
    EXPECT_EQ(w.usi.FindRowById(500), 3);
    // A value of 0 asks for a fresh id instead of setting one, and the name is matched whatever
    // its case. The fresh id has to lie above 500, or it could later collide with the one set by
    // hand.
    ASSERT_EQ(rs.Execute("insert into Usi(dummyrowid,Nome) values(0,'y')"), 1);
    EXPECT_GT(w.usi.GetRowId(4), 500);
    EXPECT_GT(w.usi.NewRowId(), 500);
}

TEST(SqlInsertTest, InsertRecordAddsToTheNamedTable) {
    World w;
    // The names and values come as separate texts in the form a statement would hold them. The
    // quoted '4' still ends up as the number 4 in the integer column a.
    EXPECT_EQ(zorvan::InsertRecord(w.voci, "Voci", "Code,a", "3,'4'"), 1);
    EXPECT_EQ(Dump(w.voci), std::string(kVoci) + ";3|0|4|0");
    // The name given must be that of the row set passed in; "Altro" is not, so the call fails.
    EXPECT_EQ(zorvan::InsertRecord(w.voci, "Altro", "Code", "3"), -1);
}

TEST(SqlInsertTest, UpdateKeepsTheSelectedRowsAndItsVariablesToItself) {
    World w;
    clsSqlRowSet rs(&w.archive);
    ASSERT_EQ(rs.Execute("update Voci set a=a*2 where Code=2"), 1);
    // The result holds just the selected row, so its row 0 is the table's row 1, and a is 5 * 2 =
    // 10.
    EXPECT_EQ(rs.GetIntField(2, 0), 10);
    // The field variables of the rows were published in a scope of the
    // statement's own.
    zorvan::clsParser& parser = *w.archive.GetCurrentUser();
    clsString result;
    // Any answer but 0 means the expression could not be computed: the name a is unknown again
    // once the update has ended.
    EXPECT_NE(parser.Compute("a", result, false), 0);
}

TEST(SqlInsertTest, UpdateSeesTheTableFilter) {
    World w;
    zorvan::clsTableInfo def;
    // The filter's value carries its own double quotes inside the string, so it is a quoted
    // condition and not a bare one.
    def.Set(nullptr, {.name = "Voci",
                      .fields = "Code,Riproporziona,a,b",
                      .letters = "LLLL",
                      .filter = "\"Code=2\"",
                      .filterOn = true});
    ASSERT_TRUE(w.voci.SetTableInfo(def));
    clsSqlRowSet rs(&w.archive);
    // The where clause alone would match both rows. The filter leaves out Code 1, so one row is
    // updated and only its b becomes 8.
    EXPECT_EQ(rs.Execute("update Voci set b=8 where Code=1 or Code=2"), 1);
    EXPECT_EQ(Dump(w.voci), "1|0|1|0;2|0|5|8");
}

TEST(SqlInsertTest, DeleteRemovesRowsOfATableThatSaysSo) {
    World w;
    // Defines the filled table again with the same columns; its two rows stay. The final true is
    // what makes a delete empty the slot instead of marking the row.
    ASSERT_TRUE(Define(w.voci, "Voci", "Code,Riproporziona,a,b", "LLLL", -1, 0, true));
    clsSqlRowSet rs(&w.archive);
    EXPECT_EQ(rs.Execute("delete from Voci where Code=1"), 0);
    // The slot stays in place, so the row with Code 2 keeps its index 1 and GetRowCount still
    // answers 2.
    EXPECT_EQ(Dump(w.voci), "-;2|0|5|0");
    EXPECT_EQ(w.voci.GetRowCount(), 2);
}

// A table linked to a database that is not there: the statements reach
// neither the database nor the table, and say so.
TEST(SqlInsertTest, LinkedTableWithoutItsDatabaseFails) {
    World w;
    zorvan::clsTableInfo def;
    // Nothing in this test links a database called "Esterno", so the name leads nowhere.
    def.Set(nullptr, {.name = "Voci",
                      .fields = "Code,Riproporziona,a,b",
                      .letters = "LLLL",
                      .odbcDatabase = clsString("Esterno")});
    ASSERT_TRUE(w.voci.SetTableInfo(def));
    for (const char* statement : {"insert into Voci(Code) values(3)", "insert into Voci values(3)",
                                  "update Voci set a=1", "delete from Voci where Code=1"}) {
        clsSqlRowSet rs(&w.archive);
        EXPECT_EQ(rs.Execute(statement), -1) << statement;
        // The rows in memory must not serve as a fallback: an update or delete that matched them
        // here would change the dump.
        EXPECT_EQ(Dump(w.voci), kVoci) << statement;
    }
    EXPECT_EQ(zorvan::InsertRecord(w.voci, "Voci", "Code", "3"), -1);
    EXPECT_EQ(Dump(w.voci), kVoci);
}

// A detail query follows the current row of its master query: the where
// given, then one condition per link, replace the statement's own where.
TEST(SqlInsertTest, ReloadFromMasterSourcesFollowsTheMastersRow) {
    clsArchivio archive;
    zorvan::clsRowSet* condomini =
        testsupport::AddTable(archive, "Condomini", "idCondominio,Nome", "LT");
    zorvan::clsRowSet* persone =
        testsupport::AddTable(archive, "Persone", "idPersona,idCondominio,Nome", "LLT");
    ASSERT_NE(condomini, nullptr);
    ASSERT_NE(persone, nullptr);
    testsupport::AddValues(*condomini, {"1", "Alfa"});
    testsupport::AddValues(*condomini, {"2", "Beta"});
    testsupport::AddValues(*persone, {"1", "1", "Anna"});
    testsupport::AddValues(*persone, {"2", "2", "Bruno"});
    testsupport::AddValues(*persone, {"3", "2", "Carla"});
    testsupport::AddValues(*persone, {"4", "2", "Dario"});
    // SqlQuery answers with a number for the open query, negative on failure, and the master is
    // named by that number below. The where clause leaves Beta as its one row, so the link value
    // is 2.
    const int master =
        archive.SqlQuery("select * from Condomini where idCondominio = 2", zorvan::QueryRows::All);
    ASSERT_GE(master, 0);

    clsSqlRowSet detail(&archive);
    ASSERT_GE(detail.AddMasterSource(zorvan::clsMaster(master, "idCondominio", "idCondominio")), 0);
    // The statement's own where is dropped: had "Nome = 'Anna'" stayed, no row would match, as
    // Anna belongs to condominio 1. Of Bruno, Carla and Dario, the ids above 2 leave two, and the
    // descending order, which is kept, puts Dario first.
    EXPECT_EQ(detail.ReloadFromMasterSources(
                  "select * from Persone where Nome = 'Anna' order by Nome desc", "idPersona > 2"),
              2);
    EXPECT_EQ(detail.GetQuery().ToStd(),
              "select * from Persone where idPersona > 2 and idCondominio=2 order by Nome desc");
    EXPECT_EQ(detail.GetQueryWhere().ToStd(), "idPersona > 2 and idCondominio=2");
    EXPECT_EQ(detail.GetTextField(2, 0).ToStd(), "Dario");

    // With no where given, the link condition stands alone and selects Bruno, Carla and Dario.
    EXPECT_EQ(detail.ReloadFromMasterSources("select Nome from Persone", ""), 3);
    EXPECT_EQ(detail.GetQuery().ToStd(), "select Nome from Persone where idCondominio=2");
    // No select clause: no statement to run.
    EXPECT_EQ(detail.ReloadFromMasterSources("where Nome = 'x'", ""), -1);
    // A failed reload also clears the query text, so the earlier statement does not linger.
    EXPECT_EQ(detail.GetQuery().ToStd(), "");
    EXPECT_EQ(detail.ReloadFromMasterSources("", ""), -1);
}

// A table linked to a reachable database: the statements go to the database
// unchanged and answer what it answered; the table in memory is untouched.
TEST(SqlInsertTest, LinkedTableStatementsRunOnTheDatabase) {
    const std::string driver = testsupport::SqliteDriverPath();
    if (driver.empty()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
    // Declared before the archive so that it is destroyed after it: the folder has to outlast the
    // archive that has a database file open in it.
    testsupport::TempDir dir;
    clsArchivio archive;
    // The table of links may already exist in a new archive; it is added with the columns needed
    // here only if it doesn't.
    zorvan::clsRowSet* links = archive.FindRowSet("ZSYSODBC");
    if (!links)
        links = testsupport::AddTable(
            archive, "ZSYSODBC",
            "idODBC,Name,Driver,Server,Options,DSN,User,Password,Database,Status", "LTTTTTTTTL");
    ASSERT_NE(links, nullptr);
    const int link = links->NewRow(false);
    links->SetTextFieldByName("Name", "Dati", link);
    links->SetTextFieldByName("Driver", driver.c_str(), link);
    links->SetTextFieldByName("Options", ("Database=" + dir.File("data.db") + ";").c_str(), link);
    // Reads the links from the table, so the row must be complete before this call. The value in
    // Name is what the database is then found by, and what a table definition gives as
    // odbcDatabase.
    ASSERT_TRUE(archive.LinkODBC());
    kvodbc::clsOdbcDatabase* db = archive.FindOdbcDatabase("Dati");
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(db->Execute("create table Misure(Id int, Nome text)", true));

    auto* linked = new clsRowSet(&archive, clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    def.Set(nullptr,
            {.name = "Misure", .fields = "Id,Nome", .letters = "LT", .odbcDatabase = "Dati"});
    ASSERT_TRUE(linked->SetTableInfo(def));
    ASSERT_GE(archive.AddNamedRowSet("Misure", linked), 0);

    clsSqlRowSet rs(&archive);
    EXPECT_EQ(rs.Execute("insert into Misure(Id,Nome) values(1,'uno')"), 1);
    EXPECT_EQ(zorvan::InsertRecord(*linked, "Misure", "Id,Nome", "2,'due'"), 1);
    // Without names the values go to the columns in order, 3 to Id and 'tre' to Nome.
    EXPECT_EQ(zorvan::InsertRecord(*linked, "Misure", "", "3,'tre'"), 1);
    EXPECT_EQ(rs.Execute("update Misure set Nome='UNO' where Id=1"), 1);
    // The answer is the database's own count of deleted rows, 1, where a delete on a table in
    // memory answers 0.
    EXPECT_EQ(rs.Execute("delete from Misure where Id=2"), 1);
    // The rows went to the database alone, so the linked row set still has none.
    EXPECT_EQ(linked->GetRowCount(), 0);
    EXPECT_EQ(rs.Execute("select * from Misure order by Id"), 2);
    // Row 1 was renamed, row 2 deleted and row 3 added by InsertRecord, so two rows come back.
    EXPECT_EQ(Dump(rs), "1|UNO;3|tre");

    // What the database refuses fails the statement.
    EXPECT_EQ(rs.Execute("insert into Misure(Nessuno) values(1)"), -1);
    EXPECT_EQ(zorvan::InsertRecord(*linked, "Misure", "Nessuno", "1"), -1);
    EXPECT_EQ(rs.Execute("update Misure set Nessuno=1"), -1);
    EXPECT_EQ(rs.Execute("delete from Misure where Nessuno=2"), -1);
    // The refused statements changed nothing, and the link still answers after them.
    EXPECT_EQ(rs.Execute("select * from Misure"), 2);
}

} // namespace
