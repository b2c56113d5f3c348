/*
 * Checks edits to the columns of a row set: adding, updating, splitting, exchanging, moving,
 * renaming and merging them, numbering rows after a move, and marking duplicate rows. The fixture
 * fills t with three rows and registers it under T, the name its formulas use. Each test then
 * changes t in sequence, so an expectation rests on the calls before it. Results are read back as
 * a column's texts in row order.
 */
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Rowsets.h"
#include "tests/support/Tablehost.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsCInts;
using testsupport::ColumnText;
using testsupport::Define;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

clsCInts Ints(std::initializer_list<int> values) {
    clsCInts out;
    for (int v : values)
        out.AddValue(v, 1);
    return out;
}

// T(idT L auto-increment, Nome T, Note T, Ordine L): rows 1..3.
class RowsetColumnsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Define(t, "T", "idT,Nome,Note,Ordine", "LTTL", 0, 0));
        const char* notes[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            const int at = t.NewRow(false);
            t.SetTextField(1, "nome", at);
            t.SetTextField(2, notes[i], at);
            // Column 0 is not set here: the auto-increment supplies 1, 2 and 3. Ordine becomes 10,
            // 20 and 30.
            t.SetIntField(3, 10 * (i + 1), at);
        }
        host.Register("T", &t);
    }
    // Every data row holds one cell per column of the definition.
    void ExpectCellsMatchDefinition(const clsRowSet& rs) {
        // GetRow() may give null for a slot, and such slots are passed over rather than failed.
        for (int i = 0; i < rs.GetRowCount(); ++i)
            if (const zorvan::clsRow* row = rs.GetRow(i)) {
                EXPECT_EQ(row->GetFieldCount(), rs.GetColCount()) << "row " << i;
            }
    }

    // Declared before t, which is built with its address; members are destroyed in reverse order,
    // so the host outlives the row set.
    testsupport::TableHost host;
    clsRowSet t{&host, clsRowSet::kKindTable};
};

TEST_F(RowsetColumnsTest, AddFieldEvaluatesTheTextForEveryRow) {
    // The result is the new column's index. $ROW_INDEX counts from 0, so the rows give 10*2+0,
    // 20*2+1 and 30*2+2.
    EXPECT_EQ(t.AddField("Doppio", 'L', "T.Ordine*2+T.$ROW_INDEX", false), 4);
    EXPECT_EQ(ColumnText(t, 4), "20,41,62");
    EXPECT_EQ(t.GetFieldTypes().ToStd(), "LTTLL");
    EXPECT_EQ(t.AddField("Vuoto", 'T', "", false), 5);
    EXPECT_EQ(ColumnText(t, 5), ",,");
    // Names are compared without regard to case, so this one is taken: -1 comes back and the
    // column count stays at 6.
    EXPECT_EQ(t.AddField("doppio", 'T', "1", false), -1);
    EXPECT_EQ(t.GetColCount(), 6);
    ExpectCellsMatchDefinition(t);
    // Rows made afterwards follow the definition.
    const int at = t.NewRow(false);
    EXPECT_EQ(t.GetRow(at)->GetFieldCount(), 6);
    EXPECT_EQ(t.GetIntField(0, at), 4);
}

TEST_F(RowsetColumnsTest, UpdateFieldSetsTheRowsTaken) {
    EXPECT_TRUE(t.UpdateField("Ordine", "T.Ordine+1", true, false, false, clsCInts()));
    EXPECT_EQ(ColumnText(t, 3), "11,21,31");
    // Only the listed rows change: rows 2 and 0 become 0, row 7 does not exist and is passed over,
    // and row 1 keeps 21.
    EXPECT_TRUE(t.UpdateField("Ordine", "0", false, false, false, Ints({2, 7, 0})));
    EXPECT_EQ(ColumnText(t, 3), "0,21,0");
    // With the fifth argument true the empty text is not what gets stored: the rows receive
    // numbers that match their places in the list, counted from 0, so row 2, listed first, gets 0.
    EXPECT_TRUE(t.UpdateField("Ordine", "", false, false, true, Ints({2, 1, 0})));
    EXPECT_EQ(ColumnText(t, 3), "2,1,0");
    // Quoted: the text itself, never emptied.
    EXPECT_TRUE(t.UpdateField("Note", "T.Nome & 'x'", true, true, false, clsCInts()));
    EXPECT_EQ(ColumnText(t, 2), "T.Nome & 'x',T.Nome & 'x',T.Nome & 'x'");
    EXPECT_FALSE(t.UpdateField("Nessuno", "1", true, false, false, clsCInts()));
}

TEST_F(RowsetColumnsTest, SplitColumnAppendsACopyPerFurtherPiece) {
    // Row 0 keeps "a", while "b" and "c" go to two copies appended after the last row, each with
    // row 0's Ordine of 10. The separator inside quotes in row 1 does not split.
    t.SetTextField(2, "a;b;c", 0);
    t.SetTextField(2, "'p;q'", 1);
    EXPECT_TRUE(t.SplitColumn("Note", ';', true, clsCInts()));
    EXPECT_EQ(ColumnText(t, 2), "a,'p;q',z,b,c");
    EXPECT_EQ(ColumnText(t, 3), "10,20,30,10,10");
    // The copies take new auto-increment values.
    EXPECT_EQ(ColumnText(t, 0), "1,2,3,4,5");
    EXPECT_FALSE(t.SplitColumn("Nessuno", ';', true, clsCInts()));
}

TEST_F(RowsetColumnsTest, ExchangeAndMoveKeepNamesCellsAndTheCounterColumnTogether) {
    // The letters LTTL read the same after this swap, so the names and the cell values are what
    // show that the columns changed places.
    EXPECT_TRUE(t.ExchangeFields(0, 3));
    EXPECT_EQ(t.GetFieldsText().ToStd(), "Ordine,Nome,Note,idT");
    EXPECT_EQ(t.GetFieldTypes().ToStd(), "LTTL");
    EXPECT_EQ(ColumnText(t, 3), "1,2,3");
    EXPECT_EQ(ColumnText(t, 0), "10,20,30");
    EXPECT_EQ(t.GetAutoIncColumn(), 3);
    EXPECT_TRUE(t.MoveField(3, 1));
    EXPECT_EQ(t.GetFieldsText().ToStd(), "Ordine,idT,Nome,Note");
    EXPECT_EQ(ColumnText(t, 1), "1,2,3");
    EXPECT_EQ(ColumnText(t, 3), "x,y,z");
    EXPECT_EQ(t.GetAutoIncColumn(), 1);
    // The counter goes on in its new place: column 1 takes 4, while Ordine, now column 0, starts
    // at 0.
    const int at = t.NewRow(false);
    EXPECT_EQ(t.GetIntField(1, at), 4);
    EXPECT_EQ(t.GetIntField(0, at), 0);
    // Both are refused: column 9 does not exist, and a move onto its own position is no move.
    EXPECT_FALSE(t.ExchangeFields(0, 9));
    EXPECT_FALSE(t.MoveField(2, 2));
    ExpectCellsMatchDefinition(t);
}

TEST_F(RowsetColumnsTest, RenameFieldKeepsWholeNamesAndFormulas) {
    // idUso contains Uso, so a rename that replaced plain text would damage it in the field list,
    // the key fields or the default order.
    zorvan::clsTableInfo def;
    def.Set(nullptr, {.name = "U",
                      .fields = "idUso,Uso,Calcolo",
                      .letters = "LT=",
                      .keyFields = "Uso,idUso",
                      .defaultOrder = "idUso,Uso",
                      .autoIncColumn = 0,
                      .formulas = "Calcolo=1+1"});
    clsRowSet u(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(u.SetTableInfo(def));
    EXPECT_TRUE(u.RenameField("uso", "Impiego"));
    EXPECT_EQ(u.GetFieldsText().ToStd(), "idUso,Impiego,Calcolo");
    EXPECT_EQ(u.GetDefinition().GetDefaultOrder().ToStd(), "idUso,Impiego");
    EXPECT_EQ(u.GetDefinition().GetKeyFields().ToStd(), "Impiego,idUso");
    // The first fails because Uso no longer exists, the second because Impiego is already taken.
    EXPECT_FALSE(u.RenameField("Uso", "X"));
    EXPECT_FALSE(u.RenameField("idUso", "Impiego"));
    // The formula is tied to its column by name and has to follow the rename; the new row still
    // computes 1+1.
    EXPECT_TRUE(u.RenameField("Calcolo", "Somma"));
    const int at = u.NewRow(false);
    EXPECT_EQ(u.GetTextField(2, at).ToStd(), "2");
}

TEST_F(RowsetColumnsTest, MoveRowWritesThePositionsAfterTheMove) {
    for (int i = 0; i < 3; ++i)
        t.NewRow(false);
    // The rows stay in their slots and only the column is written. Moving 4 to 1 gives slot 4 the
    // position 1 and pushes slots 1 to 3 on to 2, 3 and 4.
    EXPECT_TRUE(t.MoveRow(4, 1, "Ordine"));
    EXPECT_EQ(ColumnText(t, 3), "0,2,3,4,1,5");
    EXPECT_TRUE(t.MoveRow(1, 4, "ordine"));
    EXPECT_EQ(ColumnText(t, 3), "0,4,1,2,3,5");
    // Without a usable column the call still succeeds, but nothing is written and no row changes
    // place.
    EXPECT_TRUE(t.MoveRow(0, 5, ""));
    EXPECT_TRUE(t.MoveRow(0, 5, "Nessuno"));
    EXPECT_EQ(ColumnText(t, 3), "0,4,1,2,3,5");
}

TEST_F(RowsetColumnsTest, MergeColumnJoinsTheTextsOfEqualRows) {
    // Defined anew without the counter column, whose differing values would keep the rows from
    // being equal.
    Define(t, "T", "Nome,Note,Ordine", "TTL");
    t.ClearRows();
    const char* notes[] = {"y", "x", "w", "z"};
    for (int i = 0; i < 4; ++i) {
        const int at = t.NewRow(false);
        t.SetTextField(0, "nome", at);
        t.SetTextField(1, notes[i], at);
        t.SetIntField(2, 1, at);
    }
    // A deleted row neither keeps nor merges.
    t.DeleteRow(2, false);
    // The result is 4, the number of rows with the deleted ones included, not the number merged.
    // The rows come out ordered by Note: deleted "w" first, then the kept row with the joined
    // text, then the merged rows, still present but marked deleted.
    EXPECT_EQ(t.MergeColumn("Note", "+", true, clsCInts()), 4);
    EXPECT_EQ(ColumnText(t, 1), "w,x+y+z,y,z");
    EXPECT_FALSE(t.IsRowDeleted(1));
    EXPECT_TRUE(t.IsRowDeleted(0));
    EXPECT_TRUE(t.IsRowDeleted(2));
    EXPECT_TRUE(t.IsRowDeleted(3));
}

TEST_F(RowsetColumnsTest, DistinctRowsTakesOnlyTheListedRows) {
    t.SetTextField(2, "x", 1);
    t.SetTextField(2, "x", 2);
    clsCInts listed = Ints({0, 1});
    // All three rows now hold the same Nome and Note. Row 1 is marked deleted as a repeat of row
    // 0; row 2 is equal too but not listed, so it stays. The result again counts deleted rows.
    EXPECT_EQ(t.DistinctRows("Nome,Note", "", "", false, listed), 3);
    EXPECT_FALSE(t.IsRowDeleted(0));
    EXPECT_TRUE(t.IsRowDeleted(1));
    EXPECT_FALSE(t.IsRowDeleted(2));
    EXPECT_EQ(t.DistinctRows("Nessuno", "", "", true, clsCInts()), -1);
}

} // namespace
