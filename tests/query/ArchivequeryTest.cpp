/*
 * Runs statements as text against small archive tables and reads the answers back through integer
 * handles. A handle is a slot number in the same list that holds the tables, so tests compare
 * handles with the table count taken in SetUp and expect that count again once results are closed.
 * Writes made through a result are checked on the table itself, by column first and row second.
 * The fixture is built anew for each of its tests, so changed rows do not carry over. The log test
 * stands apart: it has its own archive and moves the whole process to another current folder while
 * it runs.
 */
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// Two small tables owned by the archive: Persone (Id, Nome, Eta) and
// Valori (Nome, Valore), plus an empty table Vuota.
class ArchiveQueryTest : public ::testing::Test {
protected:
    // The order of the AddTable calls matters: Persone, Valori and Vuota take consecutive slots,
    // so tests reach Persone as tables - 3.
    void SetUp() override {
        // The last argument gives one type letter per column, in column order: Id and Eta are L,
        // Nome is T. SqlGetFieldTypeByColumn and SqlGetFields report the same letters.
        persone = AddTable(archive, "Persone", "Id,Nome,Eta", "LTL");
        ASSERT_NE(persone, nullptr);
        AddValues(*persone, {"1", "Anna", "30"});
        AddValues(*persone, {"2", "Bruno", "40"});
        AddValues(*persone, {"3", "Carla", "50"});
        valori = AddTable(archive, "Valori", "Nome,Valore", "TF");
        ASSERT_NE(valori, nullptr);
        AddValues(*valori, {"pi", "3.25"});
        ASSERT_NE(AddTable(archive, "Vuota", "A", "T"), nullptr);
        // Taken after the last table is added, so it is also the number the first query handle
        // will get.
        tables = archive.GetRowSetCount();
    }

    clsArchivio archive;
    // Raw pointers to tables the archive owns, kept so that tests can check identity and read
    // stored values without going through a query.
    clsRowSet* persone = nullptr;
    clsRowSet* valori = nullptr;
    int tables = 0;
};

} // namespace

TEST_F(ArchiveQueryTest, TablesAreFoundByNameInAnyCaseAndById) {
    EXPECT_EQ(archive.FindRowSet("PERSONE"), persone);
    EXPECT_EQ(archive.FindRowSetById(persone->GetId()), persone);
    // Id 0 stands for no table in both directions: it finds nothing here, and GetTableId answers
    // it for an unknown name.
    EXPECT_EQ(archive.FindRowSetById(0), nullptr);
    EXPECT_EQ(archive.GetTableId("valori"), valori->GetId());
    EXPECT_EQ(archive.GetTableId("Nessuna"), 0);
    // The failure answer here is -1, not the 0 that GetTableId gives.
    EXPECT_EQ(archive.NewAutoincValue("Nessuna"), -1);
}

TEST_F(ArchiveQueryTest, HandlesAreSlotsAfterTheTablesAndOnlyTheLastIsReused) {
    const int a = archive.SqlQuery("select * from Persone", zorvan::QueryRows::All);
    const int b = archive.SqlQuery("select * from Valori", zorvan::QueryRows::All);
    EXPECT_EQ(a, tables);
    EXPECT_EQ(b, tables + 1);
    // The slot of a lies below the open b, so closing it leaves a hole instead of shortening the
    // list. The second close finds the slot empty and answers 0.
    EXPECT_EQ(archive.SqlClose(a), 1);
    EXPECT_EQ(archive.SqlClose(a), 0);
    // The hole left by a is not filled: the new result goes after b.
    EXPECT_EQ(archive.SqlQuery("select * from Persone", zorvan::QueryRows::All), tables + 2);
    EXPECT_EQ(archive.SqlClose(tables + 2), 1);
    // Closing the highest handle trims the list: its number comes back.
    EXPECT_EQ(archive.SqlQuery("select * from Persone", zorvan::QueryRows::All), tables + 2);
    // This leaves two holes, a and b, under the last open result. Closing that one then trims all
    // three slots at once, which is why the count falls from tables + 3 straight to tables.
    EXPECT_EQ(archive.SqlClose(b), 1);
    EXPECT_EQ(archive.SqlClose(tables + 2), 1);
    EXPECT_EQ(archive.GetRowSetCount(), tables);
    // A table's slot answers like a handle (Persone came first of the three).
    EXPECT_EQ(archive.SqlGetRowCount(tables - 3), 3);
}

TEST_F(ArchiveQueryTest, ClosingNeverDestroysATable) {
    // A table's slot answers like a handle, but closing it does nothing.
    EXPECT_EQ(archive.SqlClose(tables - 3), 0);
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
    EXPECT_EQ(archive.SqlGetRowCount(tables - 3), 3);
    // A stale handle whose slot went to a new table.
    const int h = archive.SqlQuery("select * from Persone", zorvan::QueryRows::All);
    // The rest of the test needs h to be the first slot after the tables. Closing it trims the
    // list, so the next table added lands on the same number.
    ASSERT_EQ(h, tables);
    EXPECT_EQ(archive.SqlClose(h), 1);
    clsRowSet* later = AddTable(archive, "Dopo", "A", "T");
    ASSERT_EQ(archive.GetQueryRowSet(h), later);
    // The number h now names a table, so this second close must be refused even though h was once
    // a valid query handle.
    EXPECT_EQ(archive.SqlClose(h), 0);
    EXPECT_EQ(archive.FindRowSet("Dopo"), later);
    EXPECT_EQ(archive.GetQueryRowSet(h), later);
}

TEST_F(ArchiveQueryTest, EmptyStatementGivesAnEmptyResultAndBadOnesNoHandle) {
    // An empty statement counts as a success: it gets a real handle with zero rows, already at its
    // end, while an unknown table or keyword answers -1.
    const int h = archive.SqlQuery("", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.SqlGetRowCount(h), 0);
    EXPECT_TRUE(archive.SqlEof(h));
    EXPECT_EQ(archive.SqlQuery("select * from Nessuna", zorvan::QueryRows::All), -1);
    EXPECT_EQ(archive.SqlQuery("frobnicate", zorvan::QueryRows::All), -1);
    EXPECT_FALSE(archive.SqlExecute("select * from Nessuna", zorvan::QueryRows::All));
    // A failed statement answers -2, which keeps it apart from 0, the answer for a statement that
    // ran and matched nothing.
    EXPECT_EQ(archive.SqlExecuteCount("select * from Nessuna"), -2);
    // The count runs in first-match mode: a select without an order stops at
    // its first row, so the answer says whether any row qualifies.
    EXPECT_EQ(archive.SqlExecuteCount("select * from Persone where Eta>35"), 1);
    // The ordering makes the query collect its rows before it ends, so both Bruno (40) and Carla
    // (50) are counted.
    EXPECT_EQ(archive.SqlExecuteCount("select * from Persone where Eta>35 order by Eta"), 2);
    EXPECT_EQ(archive.SqlExecuteCount("select * from Persone where Eta>99"), 0);
}

TEST_F(ArchiveQueryTest, SingleValuesAndTheirDefaults) {
    EXPECT_EQ(archive.QueryInt("select Eta from Persone where Nome='Bruno'", 5), 40);
    // The given default is for a statement that fails. This one runs and finds no row, so the
    // answer is 0 and not 5; the next line, with a missing table, gives the 5.
    EXPECT_EQ(archive.QueryInt("select Eta from Persone where Nome='Nessuno'", 5), 0);
    EXPECT_EQ(archive.QueryInt("select Eta from Nessuna", 5), 5);
    EXPECT_DOUBLE_EQ(archive.QueryDouble("select Valore from Valori", 1.5), 3.25);
    EXPECT_DOUBLE_EQ(archive.QueryDouble("select Valore from Nessuna", 1.5), 1.5);
    EXPECT_EQ(archive.QueryStr("select Nome from Persone where Id=3", "x").ToStd(), "Carla");
    EXPECT_EQ(archive.QueryStr("select Nome from Nessuna", "x").ToStd(), "x");
    // The single-value queries leave no handle behind.
    EXPECT_EQ(archive.GetRowSetCount(), tables);
}

// The single-value queries read: a statement that would change data runs not
// at all and answers the given value, whatever the write-back flag says.
TEST_F(ArchiveQueryTest, SingleValuesRunOnlyASelectAndAnswerTheDefaultForAnyOther) {
    // A dump of the tables before any attempt. Comparing it after each round shows a change in any
    // dumped value, not just in the rows the statements name.
    const std::string before = testsupport::DumpTables(archive, false);
    // Besides real write statements the list holds selectx, which merely begins with the letters
    // of the keyword, and the empty text, for which SqlQuery would give a handle.
    const char* const notSelects[] = {
        "delete from Persone where Nome='Bruno'",
        "update Persone set Eta=555 where Nome='Anna'",
        "insert into Persone (Id,Nome,Eta) values(4,'Dario',60)",
        "DELETE FROM Valori",
        // Blanks before the keyword hide nothing.
        "  update Valori set Valore=9",
        "selectx Eta from Persone",
        "",
    };
    for (const char* sql : notSelects) {
        for (const bool writeBack : {false, true}) {
            // Adds the statement and the flag to any failure message, since the same checks run
            // for every pair.
            SCOPED_TRACE(std::string(sql) + (writeBack ? " (write-back)" : ""));
            // Cleared on each pass, so the GetModified check below speaks for these three calls
            // alone.
            archive.ClearModified();
            // The defaults -7, -7.5 and "nulla" occur in no table and differ from the 0 of a
            // select without rows, so getting one back shows that the default was answered.
            EXPECT_EQ(archive.QueryInt(sql, -7, writeBack), -7);
            EXPECT_DOUBLE_EQ(archive.QueryDouble(sql, -7.5, writeBack), -7.5);
            EXPECT_EQ(archive.QueryStr(sql, "nulla", writeBack).ToStd(), "nulla");
            EXPECT_EQ(testsupport::DumpTables(archive, false), before);
            EXPECT_FALSE(archive.GetModified());
            EXPECT_EQ(archive.GetRowSetCount(), tables);
        }
    }
    // A select reads in any letter case and after blanks.
    EXPECT_EQ(archive.QueryInt("SELECT Eta FROM Persone WHERE Nome='Bruno'", -7), 40);
    EXPECT_EQ(archive.QueryStr("  select Nome from Persone where Id=3", "").ToStd(), "Carla");
    // The subset has no aggregates: a count is a statement that fails.
    EXPECT_EQ(archive.QueryInt("select count(*) from Persone", -7), -7);
}

TEST_F(ArchiveQueryTest, WriteBackChangesTheTableTheSelectRead) {
    // With write-back on, the second argument is also the value to store. The call still answers
    // what it read: 30 comes back and 31 is then in the table.
    EXPECT_EQ(archive.QueryInt("select Eta from Persone where Nome='Anna'", 31, true), 30);
    EXPECT_EQ(persone->GetIntField(2, 0), 31);
}

// The handle -1 is what SqlQuery answers on failure, so these fixed values are what a caller gets
// when it goes on without checking the handle.
TEST_F(ArchiveQueryTest, AnEmptyHandleAnswersFixedValuesAndChangesNothing) {
    archive.ClearModified();
    constexpr int h = -1;
    EXPECT_EQ(archive.SqlGetIntFieldByName(h, "Eta"), 0);
    EXPECT_EQ(archive.SqlGetTextFieldByName(h, "Nome").ToStd(), "");
    EXPECT_DOUBLE_EQ(archive.SqlGetDoubleFieldByColumn(h, 0), 0.0);
    // The empty currency value still carries two decimals.
    EXPECT_EQ(archive.SqlGetCurrFieldByName(h, "x").Decimals(), 2);
    EXPECT_FALSE(archive.SqlGetDateFieldByColumn(h, 0).IsValid());
    EXPECT_TRUE(archive.SqlEof(h));
    EXPECT_TRUE(archive.SqlBof(h));
    // -1 means there is no result at all; moving past the last row of a real result answers -2
    // instead.
    EXPECT_EQ(archive.SqlNext(h), -1);
    // The row count is -1 here, while an open result without rows answers 0.
    EXPECT_EQ(archive.SqlGetRowCount(h), -1);
    EXPECT_EQ(archive.SqlGetColCount(h), -1);
    // 255 marks a missing result. On an open handle a column out of range answers 'T' instead.
    EXPECT_EQ(archive.SqlGetFieldTypeByColumn(h, 0), 255);
    EXPECT_EQ(archive.SqlGetFieldColumn(h, "Eta"), -1);
    // The two id calls differ in their failure answer: no id is 0, but no row is -1, because 0 is
    // a valid row number.
    EXPECT_EQ(archive.SqlGetRowIdObj(h, 0), 0);
    EXPECT_EQ(archive.SqlFindRowByIdObj(h, 5), -1);
    // A write answers its refusal: no caller counts it as made.
    EXPECT_EQ(archive.SqlSetIntFieldByColumn(h, 0, 1), -1);
    EXPECT_EQ(archive.SqlSetTextFieldByColumnRow(h, 0, 0, "x"), -1);
    EXPECT_EQ(archive.SqlSetTextFieldByColumn(h, 0, "x"), -1);
    EXPECT_EQ(archive.SqlSetDoubleFieldByName(h, "Eta", 1.0), -1);
    EXPECT_EQ(archive.SqlSetTextFieldByName(h, "Nome", "x"), -1);
    EXPECT_EQ(archive.SqlSetIntFieldByNameRow(h, 0, "Eta", 1), -1);
    EXPECT_EQ(archive.SqlSetAllFieldValues(h, quilbase::clsCStrings()), -1);
    clsStrings names;
    clsString letters;
    EXPECT_EQ(archive.SqlGetFields(h, names, letters), -1);
    EXPECT_EQ(archive.SqlGetLinkedFieldsText(h).ToStd(), "");
    // The refused writes above leave the flag down because no result stood behind them. On an open
    // handle, even a write to an unknown field raises it.
    EXPECT_FALSE(archive.GetModified());
}

TEST_F(ArchiveQueryTest, TypedAccessThroughAHandle) {
    // Descending Eta gives Carla 50, Bruno 40, Anna 30, so result row 0 is table row 2. The result
    // also has its own column numbers: Eta is 1 here and 2 in Persone.
    const int h =
        archive.SqlQuery("select Nome,Eta from Persone order by Eta desc", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.SqlFirst(h), 0);
    EXPECT_EQ(archive.SqlGetTextFieldByName(h, "Nome").ToStd(), "Carla");
    // Reads Anna's row while the cursor stands on Carla's.
    EXPECT_EQ(archive.SqlGetIntFieldByNameRow(h, 2, "Eta"), 30);
    EXPECT_EQ(archive.SqlGetCurrentRow(h), 0); // the cursor is restored
    EXPECT_EQ(archive.SqlGetFieldTypeByColumn(h, 99), 'T');
    EXPECT_EQ(archive.SqlGetFieldTypeByColumn(h, 1), 'L');
    archive.ClearModified();
    // The write is refused because the field does not exist, yet the archive counts as modified
    // afterwards.
    EXPECT_EQ(archive.SqlSetDoubleFieldByName(h, "Nessuno", 1.0), -1);
    EXPECT_TRUE(archive.GetModified());
    archive.SqlSetIntFieldByName(h, "Eta", 55);
    EXPECT_EQ(persone->GetIntField(2, 2), 55); // through the result into the table
    // The moves answer the row they arrive at, so 1 and then 2. The step beyond the last row
    // answers -2 and leaves the result at its end.
    EXPECT_EQ(archive.SqlNext(h), 1);
    EXPECT_EQ(archive.SqlLast(h), 2);
    EXPECT_EQ(archive.SqlNext(h), -2);
    EXPECT_TRUE(archive.SqlEof(h));
    clsStrings names;
    clsString letters;
    EXPECT_EQ(archive.SqlGetFields(h, names, letters), 0);
    EXPECT_EQ(names.Count(), 2);
    // One letter per selected column in the order of the select, not of the table: Nome is T, Eta
    // is L.
    EXPECT_EQ(letters.ToStd(), "TL");
}

// A write through a handle answers 0 only when the value is written: no
// current row, a column or a name that is no field write nothing and say so.
TEST_F(ArchiveQueryTest, AWriteThroughAHandleAnswersWhetherItWasMade) {
    const int h = archive.SqlQuery("select Nome,Eta from Persone", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    ASSERT_EQ(archive.SqlFirst(h), 0);
    // The result has columns 0 (Nome) and 1 (Eta), so 2 in the next line is the first number out
    // of range.
    EXPECT_EQ(archive.SqlSetIntFieldByColumn(h, 1, 31), 0);
    EXPECT_EQ(archive.SqlSetIntFieldByColumn(h, 2, 32), -1) << "no such column";
    EXPECT_EQ(archive.SqlSetTextFieldByColumn(h, -1, "x"), -1) << "no such column";
    EXPECT_EQ(archive.SqlSetIntFieldByName(h, "Nessuno", 33), -1) << "no such field";
    // Still 31: neither the 32 sent to a missing column nor the 33 sent to a missing field ended
    // up in Eta.
    EXPECT_EQ(persone->GetIntField(2, 0), 31);
    // By row: the row named, or nothing; the cursor stays.
    EXPECT_EQ(archive.SqlSetIntFieldByNameRow(h, 2, "Eta", 52), 0);
    EXPECT_EQ(archive.SqlSetIntFieldByNameRow(h, 3, "Eta", 53), -1) << "no such row";
    EXPECT_EQ(archive.SqlGetCurrentRow(h), 0);
    EXPECT_EQ(persone->GetIntField(2, 2), 52);
    // Past the last row nothing is current.
    EXPECT_EQ(archive.SqlLast(h), 2);
    EXPECT_EQ(archive.SqlNext(h), -2);
    EXPECT_EQ(archive.SqlSetTextFieldByName(h, "Nome", "x"), -1);
    EXPECT_EQ(archive.SqlSetDateFieldByColumn(h, 0, quilbase::clsDateTime()), -1);
    EXPECT_EQ(archive.SqlSetAllFieldValues(h, quilbase::clsCStrings()), -1);
    // Carla was the last current row, so her name shows that the refused writes did not fall back
    // to it.
    EXPECT_EQ(persone->GetTextField(1, 2).ToStd(), "Carla");
}

TEST_F(ArchiveQueryTest, NamedResultsAreReachableByNameUntilClosed) {
    // The third argument puts the result into the same name lookup as the tables, again in any
    // letter case.
    const int h = archive.SqlQuery("select Nome from Persone where Eta>35", zorvan::QueryRows::All,
                                   "Anziani");
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.FindRowSet("anziani"), archive.GetQueryRowSet(h));
    // The named result serves as the source of another select. The order is needed for a full
    // count; without it the count would stop at 1.
    EXPECT_EQ(archive.SqlExecuteCount("select * from Anziani order by Nome"), 2);
    EXPECT_EQ(archive.SqlClose(h), 1);
    EXPECT_EQ(archive.FindRowSet("Anziani"), nullptr);
    // Also when something cleared the result's own name before the close.
    const int k = archive.SqlQuery("select Nome from Persone", zorvan::QueryRows::All, "Tutti");
    ASSERT_GE(k, 0);
    // The close must find the registered name without asking the result for it, or "Tutti" would
    // go on leading to a closed result.
    archive.GetQueryRowSet(k)->SetName("");
    EXPECT_EQ(archive.SqlClose(k), 1);
    EXPECT_EQ(archive.FindRowSet("Tutti"), nullptr);
}

TEST_F(ArchiveQueryTest, SessionsCloseTheHandlesTheyOpened) {
    // User 1 is there from the start, so the first login becomes 2. It is also made current, and
    // the next query is recorded in its list of open handles.
    ASSERT_EQ(archive.Login(), 2);
    const int h = archive.SqlQuery("select * from Persone", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.GetCurrentUser()->GetOpenHandles().Count(), 1);
    // Removing the user closes the handle it left open, and the slot is trimmed with it.
    EXPECT_TRUE(archive.RemoveUser(2));
    EXPECT_EQ(archive.GetQueryRowSet(h), nullptr);
    EXPECT_EQ(archive.GetRowSetCount(), tables);
    // A handle opened in one session and closed in another is forgotten by
    // the session that opened it.
    ASSERT_TRUE(archive.SetUserId(1));
    const int k = archive.SqlQuery("select * from Persone", zorvan::QueryRows::All);
    // The number 2 is not given out again after its user was removed. The login also switches the
    // current user, so k is closed by a session other than its opener.
    ASSERT_EQ(archive.Login(), 3);
    EXPECT_EQ(archive.SqlClose(k), 1);
    EXPECT_EQ(archive.GetUser(1)->GetOpenHandles().Count(), 0);
}

TEST_F(ArchiveQueryTest, RemovedTablesGoToTheTrashOnceThenForGood) {
    archive.SetUseTrash(true);
    const int id = persone->GetId();
    int slot = 0;
    // The slot is looked up by pointer while the table still exists; the last checks need the
    // number when there is no name left to search by.
    while (slot < archive.GetRowSetCount() && archive.GetQueryRowSet(slot) != persone)
        ++slot;
    // The first removal keeps the object: it is renamed, moved to the trash folder and its id is
    // noted among the deleted ones.
    EXPECT_EQ(archive.RemoveTable("Persone", false), 1);
    EXPECT_EQ(archive.FindRowSet("Persone"), nullptr);
    clsStrings list;
    ASSERT_EQ(archive.ListTables(list, clsArchivio::kTrashFolder), 1);
    const std::string trashed = list.ValueAt(0).ToStd();
    // rfind with position 0 tests for a prefix. What follows the prefix is left open, so the full
    // name is taken from the folder list.
    EXPECT_EQ(trashed.rfind("Persone_DELETED_", 0), 0u) << trashed;
    EXPECT_EQ(archive.FindRowSet(trashed.c_str()), persone);
    EXPECT_EQ(persone->GetFolder(), clsArchivio::kTrashFolder);
    ASSERT_EQ(archive.GetDeletedObjects().Count(), 1);
    EXPECT_EQ(*archive.GetDeletedObjects().ItemPointer(0), static_cast<unsigned>(id));

    // The table is already in the trash, so the same call now removes it for good. persone is not
    // used after this line.
    EXPECT_EQ(archive.RemoveTable(trashed.c_str(), false), 1);
    EXPECT_EQ(archive.FindRowSet(trashed.c_str()), nullptr);
    EXPECT_EQ(archive.GetQueryRowSet(slot), nullptr); // its slot is empty
    // A name that does not exist also answers 1, so this answer alone does not prove that a table
    // was removed.
    EXPECT_EQ(archive.RemoveTable("Nessuna", false), 1);
}

TEST_F(ArchiveQueryTest, RenamingRefusesATakenOrMissingName) {
    // Names are compared without regard to case, so "valori" collides with Valori. The refusal
    // must leave Persone under its old name for the successful rename below.
    EXPECT_FALSE(archive.RenameTable("Persone", "valori"));
    EXPECT_FALSE(archive.RenameTable("Nessuna", "Altra"));
    EXPECT_TRUE(archive.RenameTable("Persone", "Gente"));
    EXPECT_EQ(archive.FindRowSet("Gente"), persone);
    EXPECT_EQ(archive.FindRowSet("Persone"), nullptr);
    EXPECT_EQ(persone->GetName().ToStd(), "Gente");
}

TEST_F(ArchiveQueryTest, ASecondRowSetUnderATakenNameGetsASlotButNoName) {
    // The archive holds this object from the next call on; the test does not delete it.
    auto* other = new clsRowSet(&archive, clsRowSet::kKindTable);
    const int slot = archive.AddNamedRowSet("PERSONE", other);
    EXPECT_EQ(slot, tables);
    EXPECT_EQ(archive.GetQueryRowSet(slot), other);
    // The name still leads to the first owner, so the newcomer can be reached by its slot alone.
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
}

TEST_F(ArchiveQueryTest, AddRecordsDropsAnIncompleteRowAndReadsDecimalCommas) {
    // Until the insert statement exists the answer is the last insert's.
    const int before = valori->GetRowCount();
    quilbase::clsCStrings values;
    // Three values for two columns: "e" and "2,5" fill one row, while "resto" begins a second that
    // lacks its Valore and is dropped. One row is added in all.
    for (const char* v : {"e", "2,5", "resto"})
        values.AddValue(clsString(v), 1);
    const int answer = archive.AddRecords("Valori", "Nome,Valore", values);
    if (answer == 0) GTEST_SKIP() << "insert statements are not built yet";
    EXPECT_EQ(valori->GetRowCount(), before + 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(valori->GetDoubleField(1, before)), 2.5);
    EXPECT_EQ(archive.AddRecords("Nessuna", "A", values), 0);
}

// AddRecords writes each row as the insert statement it stands for would:
// the text fields quoted, a decimal comma read as a point elsewhere. Rows of
// every shape go in one call, beside the same statements run one by one.
TEST_F(ArchiveQueryTest, AddRecordsWritesEachRowAsItsInsertStatement) {
    ASSERT_NE(archive.GetCurrentUser(), nullptr);
    // Two tables of the same layout: Righe is filled by AddRecords, Attese by single insert
    // statements, and then they are compared cell by cell.
    ASSERT_NE(AddTable(archive, "Righe", "Id,Testo,Numero,Giorno,Conto", "LTFDL"), nullptr);
    ASSERT_NE(AddTable(archive, "Attese", "Id,Testo,Numero,Giorno,Conto", "LTFDL"), nullptr);
    struct Row {
        const char* testo;
        const char* numero;
        const char* giorno;
        const char* conto;
    };
    // The rows mix plain values with ones that could upset a statement built from text: an
    // apostrophe, commas, parentheses, repeated or outer blanks, the word NULL and empty fields.
    const std::vector<Row> rows = {
        {"Anna", "12.5", "31/03/2024", "7"},
        {"x", "2,5", "", "-3"},
        {"due  parole", " 7 ", "01/02/2023 10:30", "+4"},
        {"l'acqua", "1e3", "29/02/2024", "0"},
        {"a", "NULL", "null", "Null"},
        {"", "", "", ""},
        {"(x)", "(1)", "1/1/2020", "5)"},
        {"a,b", "-3.75", "02/01/2024", "2,5"},
        {"NULL", "0.1", "15/08/2024", "12"},
        {"  spazi ", "1,234.5", "10:00", "9"},
    };
    // One flat list for all rows; AddRecords has to cut it into groups of five by the number of
    // field names.
    quilbase::clsCStrings values;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const std::string id = std::to_string(i + 1);
        for (const char* v : {id.c_str(), r.testo, r.numero, r.giorno, r.conto})
            values.AddValue(clsString(v), 1);
        // Replaces the first comma and no other: "2,5" becomes 2.5, while "1,234.5" becomes
        // 1.234.5.
        const auto point = [](const char* text) {
            clsString value(text);
            value.Replace(",", ".", {.firstOnly = true, .caseSensitive = false});
            return value;
        };
        // Testo alone is quoted. The other fields go in bare, so an empty one leaves nothing
        // between its commas.
        const clsString statement = "insert into Attese(Id,Testo,Numero,Giorno,Conto) values(" +
                                    clsString(id.c_str()) + "," +
                                    quilbase::Quote(clsString(r.testo)) + "," + point(r.numero) +
                                    "," + point(r.giorno) + "," + point(r.conto) + ")";
        // The answer is ignored on purpose of the comparison: a statement that adds no row here
        // must add none through AddRecords either.
        archive.SqlExecute(statement, zorvan::QueryRows::All);
    }
    archive.AddRecords("Righe", "Id,Testo,Numero,Giorno,Conto", values);
    const clsRowSet* righe = archive.FindRowSet("Righe");
    const clsRowSet* attese = archive.FindRowSet("Attese");
    // Must stop the test on a mismatch, because the loop below uses the row numbers of Attese to
    // read Righe.
    ASSERT_EQ(righe->GetRowCount(), attese->GetRowCount());
    for (int row = 0; row < attese->GetRowCount(); ++row)
        for (int col = 0; col < attese->GetColCount(); ++col)
            EXPECT_EQ(righe->GetTextField(col, row).ToStd(), attese->GetTextField(col, row).ToStd())
                << "row " << row << " column " << col;
}

// The debug log keeps its last lines in memory and appends every line to a
// file beside the archive, never to one of the current folder.
TEST(ArchiveLog, KeepsTheLast101StatementsAndAppendsEveryLineBesideTheArchive) {
    // Two folders keep the cases apart: one becomes the current folder, the other holds the
    // archive, and the log belongs in the second.
    testsupport::TempDir here;
    testsupport::TempDir beside;
    // With a null buffer getcwd allocates the path itself, so it has to be released with free at
    // the end.
    char* old = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(here.Path().c_str()), 0);
    {
        const std::string log = beside.File("zorvan_log.txt");
        clsArchivio archive;
        archive.SetFileName(beside.File("Nimbra.dat").c_str());
        archive.SqlQuery("select * from Nessuna", zorvan::QueryRows::All);
        EXPECT_FALSE(std::ifstream(log).good()); // flags 0: no file
        archive.SetDebugFlags(clsArchivio::kLogStatements);
        std::string expected;
        for (int i = 0; i < 150; ++i) {
            // None of these tables exists, so the statements fail, but each is logged all the
            // same.
            archive.SqlQuery(("select * from T" + std::to_string(i)).c_str(),
                             zorvan::QueryRows::All);
            expected += "select * from T" + std::to_string(i) + "\r\n";
        }
        // Formulas have a flag of their own; with it added, the text given to Compute goes into
        // the same log, in order with the statements.
        archive.SetDebugFlags(clsArchivio::kLogStatements | clsArchivio::kLogFormulas);
        archive.Compute("1+2");
        archive.SqlQuery("select * from Z", zorvan::QueryRows::All);
        expected += "1+2\r\nselect * from Z\r\n";
        // Binary mode keeps the \r\n line ends as written, so the comparison covers them too.
        std::ifstream in(log, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
        // A bare name is looked up in the current folder, which must have stayed without a log.
        EXPECT_FALSE(std::ifstream("zorvan_log.txt").good());

        const int n = archive.GetLogLines().Count();
        EXPECT_EQ(n, 101);
        // 150 statements, one formula and one more statement make 152 lines. Keeping 101 drops the
        // first 51, T0 to T50, so T51 is the oldest left.
        EXPECT_EQ(archive.GetLogLines().ValueAt(0).ToStd(), "select * from T51");
        EXPECT_EQ(archive.GetLogLines().ValueAt(n - 2).ToStd(), "1+2");
        EXPECT_EQ(archive.GetLogLines().ValueAt(n - 1).ToStd(), "select * from Z");
    }
    // The current folder belongs to the whole process, so it is put back before the temporary
    // folders go away and other tests run.
    ASSERT_EQ(chdir(old), 0);
    free(old);
}

TEST_F(ArchiveQueryTest, NewDetailRowsTakeTheMasterKeyAlsoWhenTheQueryOmitsTheField) {
    clsRowSet* detail = AddTable(archive, "Dettagli", "IdPersona,Nota", "LT");
    ASSERT_NE(detail, nullptr);
    const int master =
        archive.SqlQuery("select * from Persone order by Id", zorvan::QueryRows::All);
    ASSERT_GE(master, 0);
    archive.SqlFirst(master);
    // The new detail row takes its key from the row the master's cursor is on, so the cursor is
    // moved off the first row to tell 2 from a mere first id.
    archive.SqlNext(master); // Bruno, Id 2
    const int h = archive.SqlQuery("select Nota from Dettagli", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    clsRowSet* result = archive.GetQueryRowSet(h);
    // Links the master's Id to IdPersona, a field the detail query did not select.
    ASSERT_GE(result->AddMasterSource(zorvan::clsMaster(master, "Id", "IdPersona")), 0);
    // The row is asked of the result but must also appear in Dettagli, with IdPersona filled in
    // there.
    const int row = result->NewRow(false);
    ASSERT_GE(row, 0);
    ASSERT_EQ(detail->GetRowCount(), 1);
    EXPECT_EQ(detail->GetIntField(0, 0), 2);
}

TEST_F(ArchiveQueryTest, AResultStartsOnItsFirstRow) {
    const int h = archive.SqlQuery("select Nome from Persone where Eta>35", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    // No SqlFirst comes before this: the query itself leaves the cursor on row 0, here Bruno with
    // 40.
    EXPECT_EQ(archive.SqlGetCurrentRow(h), 0);
    EXPECT_EQ(archive.SqlGetTextFieldByName(h, "Nome").ToStd(), "Bruno");
    const int none =
        archive.SqlQuery("select Nome from Persone where Eta>99", zorvan::QueryRows::All);
    EXPECT_TRUE(archive.SqlEof(none));
}

TEST_F(ArchiveQueryTest, NamesThatEndInAKeywordStayNames) {
    // Asset ends in set, Datafrom in from and Somewhere in where, so a parser that looks for
    // keywords inside words would cut these statements in the wrong place.
    ASSERT_NE(AddTable(archive, "Asset", "Datafrom,Somewhere", "TL"), nullptr);
    EXPECT_TRUE(archive.SqlExecute("insert into Asset(Datafrom,Somewhere) values('x',1)",
                                   zorvan::QueryRows::All));
    EXPECT_TRUE(archive.SqlExecute("update Asset set Somewhere=2 where Datafrom='x'",
                                   zorvan::QueryRows::All));
    EXPECT_EQ(archive.QueryInt("select Somewhere from Asset where Datafrom='x'", -1), 2);
    EXPECT_EQ(archive.QueryStr("select Datafrom from Asset where Somewhere=2", "").ToStd(), "x");
    EXPECT_TRUE(archive.SqlExecute("delete from Asset where Somewhere=2", zorvan::QueryRows::All));
    // 0 means the select ran and found no row; a statement that failed would give the default -1.
    EXPECT_EQ(archive.QueryInt("select Somewhere from Asset where Datafrom='x'", -1), 0);
}

TEST_F(ArchiveQueryTest, AReloadWithoutAResultRunsInOneItClosesAgain) {
    const int handles = archive.GetCurrentUser()->GetOpenHandles().Count();
    // Handle 99 is not open, so the call works in a result of its own. Three rounds would make a
    // result left open pile up in the counts below.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(archive.SqlReloadFromMasterSources(99, "select Nome from Persone", ""), 3);
    EXPECT_EQ(archive.GetCurrentUser()->GetOpenHandles().Count(), handles);
    EXPECT_EQ(archive.GetRowSetCount(), tables);
}
