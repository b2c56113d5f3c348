/*
 * Exercises an archive's row and column operations, addressed either by a query handle or by a
 * table name, on two small tables that are built afresh for each fixture test. The tests call the
 * operation on the archive and mostly read the effect back through the row set pointers, which
 * shows that the call reached the table itself. Refusals are checked by their return value, by the
 * modified flag and by the row set count, which has to come back to its earlier value once the
 * queries are closed. One test stands outside the fixture, because it saves an archive with a
 * formula column and loads it into a second one.
 */
#include "QuilBase/Clscollection.h"
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "table/Clsmaster.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::TempDir;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// Fasce (Da, A, Nome): the ranges 1-10 and 11-20; Voci (Cod, Anno, Nota)
// keyed by Cod and Anno.
class ArchiveRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fasce = AddTable(archive, "Fasce", "Da,A,Nome", "LLT");
        // A fatal assertion here ends the setup before the null pointer is dereferenced by the
        // calls below.
        ASSERT_NE(fasce, nullptr);
        AddValues(*fasce, {"1", "10", "bassa"});
        AddValues(*fasce, {"11", "20", "alta"});
        // Voci is built by hand because it needs key fields, which the primary key setter test
        // depends on. The fixture hands the row set to the archive below and never deletes it
        // itself.
        voci = new clsRowSet(&archive, clsRowSet::kKindTable);
        zorvan::clsTableInfo def;
        def.Set(nullptr, {.name = "Voci",
                          .fields = "Cod,Anno,Nota",
                          .letters = "TLT",
                          .keyFields = "Cod, Anno"});
        // The definition goes in before the values, since the columns have to exist when the rows
        // are added.
        ASSERT_TRUE(voci->SetTableInfo(def));
        ASSERT_GE(archive.AddNamedRowSet("Voci", voci), 0);
        // The rows are chosen to overlap: rows 0 and 1 share Cod, rows 0 and 2 share Anno. A
        // lookup that dropped one part of the key would therefore hit a second row and be noticed.
        // The quote in O'Neil tests the quoting of text in conditions.
        AddValues(*voci, {"O'Neil", "2024", ""});
        AddValues(*voci, {"O'Neil", "2023", ""});
        AddValues(*voci, {"Rossi", "2024", ""});
        // Building the tables counts as a change, so the flag is reset here; otherwise the tests
        // that expect an unmodified archive would fail before they did anything.
        archive.ClearModified();
        // The system tables of a new archive come before the two tables.
        slots = archive.GetRowSetCount();
    }

    // The field getter takes the column first and then the row; column 2 is Nota. The text is
    // copied into the returned string, so the result does not depend on the row set's buffer.
    std::string Note(int row) const { return voci->GetTextField(2, row, 0).c_str(); }

    clsArchivio archive;
    clsRowSet* fasce = nullptr;
    clsRowSet* voci = nullptr;
    // Row set count with both tables in place and no query open. Tests compare against it to see
    // that a handle was given back.
    int slots = 0;
};

// Builds the key list for the primary key setter. The values must come in the order of the table's
// key fields, so for Voci it is Cod and then Anno.
clsCStrings Keys(std::initializer_list<const char*> values) {
    clsCStrings list;
    for (const char* value : values)
        list.AddValue(value, 1);
    return list;
}

// One call that has no row set to work on, with the answer it must give. The operation's text only
// labels a failure.
struct NoTargetCase {
    const char* operation;
    // Results are brought to int so that one signature serves all the cases; operations that
    // answer true or false are cast inside their lambda, where false becomes 0.
    std::function<int(clsArchivio&)> call;
    int expected;
};

} // namespace

TEST_F(ArchiveRowsTest, EveryForwarderWithoutARowSetAnswersItsFixedValueAndChangesNothing) {
    // Slots are counted from 0, so an index three past the count belongs to no row set.
    const int closed = archive.GetRowSetCount() + 3;
    const clsCInts list;
    const clsCStrings lines;
    // Both out lists are shared by the cases that fill one, and are checked once after the loop: a
    // single stray entry from one of those calls is enough to fail the test.
    clsStrings pairs;
    clsCInts columns;
    // Cases by handle use the closed index, cases by name use Nessuna, a table that does not
    // exist. In the join the table Fasce does exist, so only the handle is missing. Operations
    // that answer a row, a column or a handle give -1, those that answer a count or a success give
    // 0, and the column width gives 80, the same width an untouched column of Fasce reports.
    const NoTargetCase cases[] = {
        {"SqlGetColWidth", [&](clsArchivio& a) { return a.SqlGetColWidth(closed, 0); }, 80},
        {"SqlSetColWidth", [&](clsArchivio& a) { return a.SqlSetColWidth(closed, 0, 120); }, 0},
        {"SqlNewDataRow", [&](clsArchivio& a) { return a.SqlNewDataRow(closed, false); }, -1},
        {"SqlCopyRow", [&](clsArchivio& a) { return a.SqlCopyRow(closed, 0, 1); }, -1},
        {"SqlDuplicateRow", [&](clsArchivio& a) { return a.SqlDuplicateRow(closed, -3, false); },
         -1},
        {"SqlDeleteRow", [&](clsArchivio& a) { return int(a.SqlDeleteRow(closed, 0)); }, 0},
        {"SqlDeleteRows", [&](clsArchivio& a) { return int(a.SqlDeleteRows(closed, list)); }, 0},
        {"SqlGetDeleted", [&](clsArchivio& a) { return a.SqlGetDeleted(closed, 0); }, 0},
        {"SqlFilterRows", [&](clsArchivio& a) { return a.SqlFilterRows(closed, "1"); }, 0},
        {"SqlFindRowByIntColumn",
         [&](clsArchivio& a) { return a.SqlFindRowByIntColumn(closed, 0, 1, false, true); }, -1},
        {"SqlFindRowByStrColumn",
         [&](clsArchivio& a) { return a.SqlFindRowByStrColumn(closed, 0, "x", false, true); }, -1},
        {"SqlFindRowByIntName",
         [&](clsArchivio& a) { return a.SqlFindRowByIntName(closed, "Da", 1, false, true); }, -1},
        {"SqlFindRowByStrName",
         [&](clsArchivio& a) { return a.SqlFindRowByStrName(closed, "Da", "1", false, true); }, -1},
        {"SqlFindRowByColumns",
         [&](clsArchivio& a) { return a.SqlFindRowByColumns(closed, list, list, false, true); },
         -1},
        {"SqlGetFieldValues",
         [&](clsArchivio& a) { return a.SqlGetFieldValues(closed, "Da", pairs); }, 0},
        {"SqlGetMasterDestFields",
         [&](clsArchivio& a) { return a.SqlGetMasterDestFields(closed, columns); }, 0},
        {"SqlDistinctRows",
         [&](clsArchivio& a) { return a.SqlDistinctRows(closed, "Da", "", "", true, list); }, 0},
        {"SqlMergeFromTxt",
         [&](clsArchivio& a) {
             return int(a.SqlMergeFromTxt(closed, "righe.txt", false, false, false, false));
         },
         0},
        {"SqlMergeFromList",
         [&](clsArchivio& a) {
             return int(a.SqlMergeFromList(closed, lines, false, false, false, false));
         },
         0},
        {"SqlSaveToTxt",
         [&](clsArchivio& a) {
             return int(a.SqlSaveToTxt(closed, "righe.txt", false, 0, false, list, true));
         },
         0},
        {"SqlSaveToList",
         [&](clsArchivio& a) {
             return int(a.SqlSaveToList(closed, pairs, false, 0, false, list, true));
         },
         0},
        {"SqlAddField", [&](clsArchivio& a) { return a.SqlAddField(closed, "N", 'T', "", false); },
         -1},
        {"AddField", [&](clsArchivio& a) { return a.AddField("Nessuna", "N", 'T', "", false); },
         -1},
        {"SqlUpdateField",
         [&](clsArchivio& a) {
             return a.SqlUpdateField(closed, "Da", "1", true, false, false, list);
         },
         0},
        {"UpdateField",
         [&](clsArchivio& a) {
             return a.UpdateField("Nessuna", "Da", "1", true, false, false, list);
         },
         0},
        {"SqlSplitColumn",
         [&](clsArchivio& a) { return a.SqlSplitColumn(closed, "Nome", ',', true, list); }, 0},
        {"SplitColumn",
         [&](clsArchivio& a) { return a.SplitColumn("Nessuna", "Nome", ',', true, list); }, 0},
        {"SqlMergeColumn",
         [&](clsArchivio& a) { return a.SqlMergeColumn(closed, "Nome", ',', true, list); }, 0},
        {"MergeColumn",
         [&](clsArchivio& a) { return a.MergeColumn("Nessuna", "Nome", ',', true, list); }, 0},
        {"RemoveField", [&](clsArchivio& a) { return a.RemoveField("Nessuna", "Nome"); }, 0},
        {"RenameField", [&](clsArchivio& a) { return a.RenameField("Nessuna", "Nome", "N"); }, 0},
        {"ExchangeFields", [&](clsArchivio& a) { return int(a.ExchangeFields("Nessuna", 0, 1)); },
         0},
        {"SqlExchangeFields",
         [&](clsArchivio& a) { return int(a.SqlExchangeFields(closed, 0, 1)); }, 0},
        {"SqlMoveField", [&](clsArchivio& a) { return int(a.SqlMoveField(closed, 0, 1)); }, 0},
        {"SqlMoveRow", [&](clsArchivio& a) { return int(a.SqlMoveRow(closed, 0, 1, "Da")); }, 0},
        {"MoveRow", [&](clsArchivio& a) { return int(a.MoveRow("Nessuna", 0, 1, "Da")); }, 0},
        {"SqlJoin",
         [&](clsArchivio& a) { return a.SqlJoin("J", 3, "*", "Da", "Da", "Fasce", closed); }, -1},
        {"SqlSort", [&](clsArchivio& a) { return a.SqlSort(closed, "Da"); }, 0},
        {"SetAutoInc", [&](clsArchivio& a) { return a.SetAutoInc("Nessuna", 0, 1); }, 0},
        {"SetAutoIncIndex", [&](clsArchivio& a) { return a.SetAutoIncIndex("Nessuna", 0); }, 0},
        {"SetAutoIncValue", [&](clsArchivio& a) { return a.SetAutoIncValue("Nessuna", 1); }, 0},
        {"SqlAddMasterSource",
         [&](clsArchivio& a) { return a.SqlAddMasterSource(closed, zorvan::clsMaster()); }, -1},
        {"SqlFindRowByRange",
         [&](clsArchivio& a) { return a.SqlFindRowByRange(closed, "Da", "A", 5, true); }, -1},
    };
    for (const NoTargetCase& c : cases) {
        EXPECT_EQ(c.call(archive), c.expected) << c.operation;
        // Checked after each call and not once at the end, so that the message names the operation
        // that set the flag.
        EXPECT_FALSE(archive.GetModified()) << c.operation;
    }
    EXPECT_EQ(pairs.Count(), 0);
    EXPECT_EQ(columns.Count(), 0);

    // The operations that answer nothing leave their out lists alone.
    clsCStrings values;
    archive.SqlGetAllFieldValues(closed, values);
    archive.SqlSetAllFieldValues(closed, values);
    archive.SqlClearMasterSources(closed);
    EXPECT_EQ(values.Count(), 0);
    quilbase::clsCollection<clsStrings, clsString> records(true);
    EXPECT_EQ(archive.SqlGetRecords(closed, "Da", records), 0);
    EXPECT_FALSE(archive.GetModified());
    EXPECT_EQ(archive.GetRowSetCount(), slots);
}

TEST_F(ArchiveRowsTest, ForwardersReachTheTableThroughAQueryHandle) {
    const int h = archive.SqlQuery("select * from Fasce", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.SqlGetColWidth(h, 0), 80);
    // The cursor is put on row 1 because the duplicate below is asked for with -3 instead of a row
    // number, and the copy must hold the values of this row.
    archive.SqlSetCurrentRow(h, 1);
    const int copy = archive.SqlDuplicateRow(h, -3, false);
    EXPECT_EQ(copy, 2);
    EXPECT_TRUE(archive.GetModified());
    // The count is read from the table and not from the handle: two rows plus the copy make three,
    // so the duplicate was written to Fasce itself.
    EXPECT_EQ(fasce->GetRowCount(), 3);
    EXPECT_EQ(std::string(fasce->GetTextField(2, 2, 0).c_str()), "alta");
    EXPECT_TRUE(archive.SqlDeleteRow(h, copy));
    // Deleting marks the row and leaves it at its index: row 2 can still be asked and answers 1,
    // while row 0 answers 0.
    EXPECT_EQ(archive.SqlGetDeleted(h, copy), 1);
    EXPECT_EQ(archive.SqlGetDeleted(h, 0), 0);
    // The deleted copy in row 2 also holds "alta", yet the answer must be row 1.
    EXPECT_EQ(archive.SqlFindRowByStrName(h, "Nome", "alta", false, true), 1);
    EXPECT_EQ(archive.SqlGetCurrentRow(h), 1);

    clsStrings pairs;
    // The pairs come from the current row, which is row 1, so Da is 11. The answer is the number
    // of pairs.
    EXPECT_EQ(archive.SqlGetFieldValues(h, "Da,Nome", pairs), 2);
    EXPECT_EQ(std::string(pairs.ValueOf("Da").c_str()), "11");
    EXPECT_EQ(std::string(pairs.ValueOf("Nome").c_str()), "alta");

    EXPECT_EQ(archive.SqlSort(h, "Nessuno"), 0);
    EXPECT_EQ(archive.SqlSort(h, "Da desc"), 1);
    archive.SqlClose(h);
}

// A duplicated row computes its formula for itself, and the formula, not a
// text, goes to the file and comes back.
TEST(ArchiveRowsFormulas, ADuplicatedRowKeepsItsFormulaThroughSaveAndLoad) {
    // Declared before both archives, so it is destroyed after them and the directory outlives
    // their use of the file.
    TempDir dir;
    const std::string path = dir.File("formule.qvx");
    {
        // The first archive lives only in this block, so it is gone before the file is loaded and
        // the values checked later can come only from the file.
        clsArchivio archive;
        zorvan::clsTableInfo def;
        // The letter = makes Doppio a formula column. Rows are therefore added with two values,
        // and the third is computed from Valore.
        def.Set(nullptr, {.name = "Letture",
                          .fields = "Nome,Valore,Doppio",
                          .letters = "TL=",
                          .formulas = "Doppio=Letture.Valore*2"});
        ASSERT_TRUE(archive.CreateTable(def));
        clsRowSet* letture = archive.FindRowSet("Letture");
        ASSERT_NE(letture, nullptr);
        AddValues(*letture, {"prima", "21"});
        const int h = archive.SqlQuery("select * from Letture", zorvan::QueryRows::All);
        ASSERT_GE(h, 0);
        const int copy = archive.SqlDuplicateRow(h, 0, false);
        // The handle is closed before the assertion on the copy, because a failed assertion leaves
        // the test at once.
        archive.SqlClose(h);
        ASSERT_EQ(copy, 1);
        // The arguments are column, value and row, so this sets Valore to 5 in the copy only. Its
        // Doppio becomes 5*2 = 10; a copy that had kept the text of row 0, or still computed from
        // it, would show 42.
        letture->SetIntField(1, 5, 1);
        EXPECT_EQ(letture->GetTextField(2, 1).ToStd(), "10");
        ASSERT_TRUE(archive.SaveAs(path.c_str(), 0, 0, {}, ""));
    }
    clsArchivio loaded;
    ASSERT_EQ(loaded.LoadArchive(path.c_str(), clsArchivio::clsLoadArchive()),
              clsArchivio::kLoadOk);
    const int h = loaded.SqlQuery("select Valore,Doppio from Letture", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    EXPECT_EQ(loaded.SqlGetRowCount(h), 2);
    // Despite the method's name the row comes first and the column second: row 0, column 1 is
    // Doppio of the first row, 21*2 = 42. Column 0 of row 1 would be 5.
    EXPECT_EQ(loaded.SqlGetTextFieldByColumnRow(h, 0, 1).ToStd(), "42");
    EXPECT_EQ(loaded.SqlGetTextFieldByColumnRow(h, 1, 1).ToStd(), "10");
    loaded.SqlClose(h);
}

TEST_F(ArchiveRowsTest, AutoIncrementSettersRefuseBadColumnsAndCounters) {
    // Two different refusals: a counter of -2, and column 3 in a table whose columns run from 0 to
    // 2.
    EXPECT_EQ(archive.SetAutoInc("Fasce", 0, -2), 0);
    EXPECT_EQ(archive.SetAutoInc("Fasce", 3, 5), 0);
    // Neither refusal touched the column.
    EXPECT_EQ(fasce->GetAutoIncColumn(), -1);
    EXPECT_EQ(archive.SetAutoInc("Fasce", 0, 20), 1);
    EXPECT_EQ(fasce->GetAutoIncColumn(), 0);
    EXPECT_EQ(archive.SetAutoIncValue("Fasce", -2), 0);
    EXPECT_EQ(archive.SetAutoIncIndex("Fasce", 3), 0);
    // The table name is found whatever its case, and column 1 is within range.
    EXPECT_EQ(archive.SetAutoIncIndex("fasce", 1), 1);
}

TEST_F(ArchiveRowsTest, RecordsListEveryRowAsPairsAndLeaveTheCursorPastTheEnd) {
    const int h = archive.SqlQuery("select * from Fasce", zorvan::QueryRows::All);
    quilbase::clsCollection<clsStrings, clsString> records(true);
    // The answer is the number of records the list holds after the call, not the number added, as
    // the call on the empty result further down shows.
    EXPECT_EQ(archive.SqlGetRecords(h, "Nome,A", records), 2);
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(std::string(records.GetValue(1)->ValueOf("Nome").c_str()), "alta");
    EXPECT_EQ(std::string(records.GetValue(0)->ValueOf("A").c_str()), "10");
    EXPECT_TRUE(archive.SqlEof(h));

    // An empty result adds nothing to what the list already holds.
    const int none = archive.SqlQuery("select * from Fasce where Da=99", zorvan::QueryRows::All);
    ASSERT_GE(none, 0);
    // No row has Da=99, so nothing is added and the answer is the 2 records already there. A
    // caller that wants only the new rows has to pass an empty list.
    EXPECT_EQ(archive.SqlGetRecords(none, "Nome", records), 2);
    archive.SqlClose(none);
    archive.SqlClose(h);
}

TEST_F(ArchiveRowsTest, RangeLookupFindsBoundsAndInsideValuesAndAnswersMinusTwoOutside) {
    const int h = archive.SqlQuery("select * from Fasce", zorvan::QueryRows::All);
    struct Case {
        int value;
        int row;
    };
    // Both bounds belong to a range: 10 still falls in row 0 and 11 already in row 1. The values 0
    // and 21 lie just outside and give -2, which stays distinct from the -1 given when there is no
    // row set.
    const Case cases[] = {{1, 0}, {5, 0}, {10, 0}, {11, 1}, {20, 1}, {0, -2}, {21, -2}};
    for (const Case& c : cases) {
        // The lookup that moves the cursor leaves it elsewhere, even at -2, so each case has to
        // start again from row 0.
        archive.SqlSetCurrentRow(h, 0);
        EXPECT_EQ(archive.SqlFindRowByRange(h, "Da", "A", c.value, false), c.row) << c.value;
        EXPECT_EQ(archive.SqlGetCurrentRow(h), 0) << c.value;
        EXPECT_EQ(archive.SqlFindRowByRange(h, "Da", "A", c.value, true), c.row) << c.value;
        // With the last argument true the cursor takes the answer as it is, so after a miss the
        // current row is -2 and must be set again before the row is used.
        EXPECT_EQ(archive.SqlGetCurrentRow(h), c.row) << c.value;
    }
    archive.SqlClose(h);
}

TEST_F(ArchiveRowsTest, ConditionalSettersWriteOnlyTheRowsThatPass) {
    const int before = archive.GetRowSetCount();
    // Anno is 2024 in rows 0 and 2, so row 1 has to stay empty.
    archive.SetTextFields("Voci", "Nota", "Anno=2024", "pagata");
    EXPECT_EQ(Note(0), "pagata");
    EXPECT_EQ(Note(1), "");
    EXPECT_EQ(Note(2), "pagata");
    // Only row 2 has Cod Rossi. Row 0 had the same Anno and must keep 2024.
    archive.SetIntFields("Voci", "Anno", "Cod='Rossi'", 2030);
    EXPECT_EQ(voci->GetIntField(1, 2, 0), 2030);
    EXPECT_EQ(voci->GetIntField(1, 0, 0), 2024);
    // A condition that does not parse opens no query and writes nothing.
    archive.SetTextFields("Voci", "Nota", "Anno=", "x");
    archive.SetTextFields("Nessuna", "Nota", "Anno=2024", "x");
    EXPECT_EQ(Note(1), "");
    // The setters run a query for their condition, so an unchanged count shows that they leave
    // none open, whether they wrote or refused.
    EXPECT_EQ(archive.GetRowSetCount(), before);
}

TEST_F(ArchiveRowsTest, PrimaryKeySetterQuotesTextKeysAndAcceptsOnlyNumbersForOthers) {
    // The quote inside O'Neil must not end the text in the condition built from the key. Row 1
    // shares the Cod and row 2 the Anno, so both parts have to match for row 0 alone to be
    // written.
    archive.SetTextFieldsByPrimaryKey("Voci", "Nota", Keys({"O'Neil", "2024"}), "trovata");
    EXPECT_EQ(Note(0), "trovata");
    EXPECT_EQ(Note(1), "");
    EXPECT_EQ(Note(2), "");

    // A non-text key that is no number would widen the where; a missing one
    // is no number either. Nothing is written.
    archive.SetTextFieldsByPrimaryKey("Voci", "Nota", Keys({"O'Neil", "2023 or Anno>0"}), "tutte");
    archive.SetTextFieldsByPrimaryKey("Voci", "Nota", Keys({"Rossi"}), "tutte");
    archive.SetTextFieldsByPrimaryKey("Nessuna", "Nota", Keys({"O'Neil", "2024"}), "tutte");
    EXPECT_EQ(Note(0), "trovata");
    EXPECT_EQ(Note(1), "");
    EXPECT_EQ(Note(2), "");

    // A leading sign still makes a number, so +2023 is accepted and matches row 1.
    archive.SetTextFieldsByPrimaryKey("Voci", "Nota", Keys({"O'Neil", "+2023"}), "vecchia");
    EXPECT_EQ(Note(1), "vecchia");
}

TEST_F(ArchiveRowsTest, ColumnOperationsByNameAndHandleReachTheTable) {
    // The answer is the index of the new column: Fasce has columns 0 to 2, so the added one is 3.
    EXPECT_EQ(archive.AddField("Fasce", "Extra", 'T', "", false), 3);
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(archive.RenameField("Fasce", "Extra", "Altro"), 1);
    EXPECT_EQ(fasce->FindField("Altro"), 3);
    EXPECT_EQ(archive.RemoveField("fasce", "Altro"), 1);
    EXPECT_EQ(fasce->GetColCount(), 3);
    // The exchange comes after Extra has been added and removed again, so columns 0 and 1 are
    // still Da and A, and A ends up first.
    EXPECT_TRUE(archive.ExchangeFields("Fasce", 0, 1));
    EXPECT_EQ(std::string(fasce->GetFieldName(0).c_str()), "A");

    const int h = archive.SqlQuery("select * from Fasce", zorvan::QueryRows::All);
    clsStrings lines;
    EXPECT_TRUE(archive.SqlSaveToList(h, lines, false, 0, false, clsCInts(), false));
    // One line for each of the two rows and, with these flags, no line of field names.
    EXPECT_EQ(lines.Count(), 2);
    archive.SqlClose(h);
}

TEST_F(ArchiveRowsTest, JoinAnswersTheHandleOrClosesTheResult) {
    const int h = archive.SqlQuery("select * from Voci", zorvan::QueryRows::All);
    ASSERT_GE(h, 0);
    // The first field belongs to the handle's rows and the second to the named table. Voci has no
    // field Nessuno, so the join fails.
    EXPECT_EQ(archive.SqlJoin("", 3, "*", "Nessuno", "A", "Fasce", h), -1);
    // The failed join closed the handle the caller passed.
    EXPECT_EQ(archive.SqlGetColCount(h), -1);
    EXPECT_EQ(archive.GetRowSetCount(), slots);

    // With -1 there is no handle to join from. The result was to be named Unione, and neither that
    // name nor an extra slot may remain.
    EXPECT_EQ(archive.SqlJoin("Unione", 3, "*", "Nessuno", "Da", "Fasce", -1), -1);
    EXPECT_EQ(archive.FindRowSet("Unione"), nullptr);
    EXPECT_EQ(archive.GetRowSetCount(), slots);

    const int v = archive.SqlQuery("select * from Fasce", zorvan::QueryRows::All);
    // On success the answer is the handle that was passed, now holding the joined result. Da is 1
    // and 11 while Anno is 2024 or 2023, so no row finds a partner; join type 1 still keeps the
    // two rows of Fasce, with 3 + 3 = 6 columns.
    EXPECT_EQ(archive.SqlJoin("", 1, "*", "Da", "Anno", "Voci", v), v);
    EXPECT_EQ(archive.SqlGetColCount(v), 6);
    EXPECT_EQ(archive.SqlGetRowCount(v), 2);
    archive.SqlClose(v);
}
