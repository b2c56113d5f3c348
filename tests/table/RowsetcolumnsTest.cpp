#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Rowsets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsString;
using testsupport::ColumnText;
using testsupport::Define;
using zorvan::clsArchivio;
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
        ASSERT_EQ(archive.Reset(), 1);
        ASSERT_TRUE(Define(t, "T", "idT,Nome,Note,Ordine", "LTTL", 0, 0));
        const char* notes[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            const int at = t.NewRow(false);
            t.SetTextField(1, "nome", at);
            t.SetTextField(2, notes[i], at);
            t.SetIntField(3, 10 * (i + 1), at);
        }
        archive.GetCurrentUser()->RegisterRowSet("T", &t);
    }
    // Every data row holds one cell per column of the definition.
    void ExpectCellsMatchDefinition(const clsRowSet& rs) {
        for (int i = 0; i < rs.GetRowCount(); ++i)
            if (const zorvan::clsRow* row = rs.GetRow(i)) {
                EXPECT_EQ(row->GetFieldCount(), rs.GetColCount()) << "row " << i;
            }
    }

    clsArchivio archive;
    clsRowSet t{&archive, clsRowSet::kKindTable};
};

TEST_F(RowsetColumnsTest, AddFieldEvaluatesTheTextForEveryRow) {
    EXPECT_EQ(t.AddField("Doppio", 'L', "T.Ordine*2+T.$ROW_INDEX", false), 4);
    EXPECT_EQ(ColumnText(t, 4), "20,41,62");
    EXPECT_EQ(t.GetFieldTypes().ToStd(), "LTTLL");
    EXPECT_EQ(t.AddField("Vuoto", 'T', "", false), 5);
    EXPECT_EQ(ColumnText(t, 5), ",,");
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
    EXPECT_TRUE(t.UpdateField("Ordine", "0", false, false, false, Ints({2, 7, 0})));
    EXPECT_EQ(ColumnText(t, 3), "0,21,0");
    EXPECT_TRUE(t.UpdateField("Ordine", "", false, false, true, Ints({2, 1, 0})));
    EXPECT_EQ(ColumnText(t, 3), "2,1,0");
    // Quoted: the text itself, never emptied.
    EXPECT_TRUE(t.UpdateField("Note", "T.Nome & 'x'", true, true, false, clsCInts()));
    EXPECT_EQ(ColumnText(t, 2), "T.Nome & 'x',T.Nome & 'x',T.Nome & 'x'");
    EXPECT_FALSE(t.UpdateField("Nessuno", "1", true, false, false, clsCInts()));
}

TEST_F(RowsetColumnsTest, UpdateFieldThroughAQueryWritesTheTablesColumn) {
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select Ordine,Nome from T", 0, false), 3);
    EXPECT_TRUE(rs.UpdateField("Ordine", "7", true, false, false, clsCInts()));
    EXPECT_EQ(ColumnText(t, 3), "7,7,7");
    EXPECT_EQ(ColumnText(t, 0), "1,2,3");
}

TEST_F(RowsetColumnsTest, SplitColumnAppendsACopyPerFurtherPiece) {
    t.SetTextField(2, "a;b;c", 0);
    t.SetTextField(2, "'p;q'", 1);
    EXPECT_TRUE(t.SplitColumn("Note", ';', true, clsCInts()));
    EXPECT_EQ(ColumnText(t, 2), "a,'p;q',z,b,c");
    EXPECT_EQ(ColumnText(t, 3), "10,20,30,10,10");
    // The copies take new auto-increment values.
    EXPECT_EQ(ColumnText(t, 0), "1,2,3,4,5");
    EXPECT_FALSE(t.SplitColumn("Nessuno", ';', true, clsCInts()));
}

TEST_F(RowsetColumnsTest, SplitColumnThroughAQueryCopiesTheTableRowsWhole) {
    t.SetTextField(2, "a;b", 1);
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select Note,Ordine from T where idT=2", 0, false), 1);
    EXPECT_TRUE(rs.SplitColumn("Note", ';', true, clsCInts()));
    EXPECT_EQ(rs.GetRowCount(), 2);
    ASSERT_EQ(t.GetRowCount(), 4);
    EXPECT_EQ(ColumnText(t, 2), "x,a,z,b");
    EXPECT_EQ(ColumnText(t, 1), "nome,nome,nome,nome");
    EXPECT_EQ(ColumnText(t, 3), "10,20,30,20");
    EXPECT_EQ(ColumnText(t, 0), "1,2,3,4");
}

TEST_F(RowsetColumnsTest, ExchangeAndMoveKeepNamesCellsAndTheCounterColumnTogether) {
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
    const int at = t.NewRow(false);
    EXPECT_EQ(t.GetIntField(1, at), 4);
    EXPECT_EQ(t.GetIntField(0, at), 0);
    EXPECT_FALSE(t.ExchangeFields(0, 9));
    EXPECT_FALSE(t.MoveField(2, 2));
    ExpectCellsMatchDefinition(t);
}

TEST_F(RowsetColumnsTest, ExchangeThroughAQueryReachesTheTable) {
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select Note,Nome from T", 0, false), 3);
    EXPECT_TRUE(rs.ExchangeFields(0, 1));
    EXPECT_EQ(t.GetFieldsText().ToStd(), "idT,Note,Nome,Ordine");
    EXPECT_EQ(rs.GetFieldsText().ToStd(), "Note,Nome");
    EXPECT_EQ(ColumnText(t, 1), "x,y,z");
}

TEST_F(RowsetColumnsTest, RemoveFieldGoesToTheTable) {
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select * from T", 0, false), 3);
    EXPECT_TRUE(rs.RemoveField("Nome"));
    EXPECT_EQ(t.GetFieldsText().ToStd(), "idT,Note,Ordine");
    EXPECT_EQ(rs.GetFieldsText().ToStd(), "idT,Nome,Note,Ordine");
    EXPECT_EQ(ColumnText(t, 1), "x,y,z");
    EXPECT_EQ(t.GetAutoIncColumn(), 0);
    ExpectCellsMatchDefinition(t);
    EXPECT_FALSE(t.RemoveField("Nome"));
    // Without its field there is no auto-increment column left.
    EXPECT_TRUE(t.RemoveField("idT"));
    EXPECT_EQ(t.GetAutoIncColumn(), -1);
    EXPECT_EQ(ColumnText(t, 0), "x,y,z");
    const int at = t.NewRow(false);
    EXPECT_EQ(t.GetRow(at)->GetFieldCount(), 2);
    ExpectCellsMatchDefinition(t);
}

TEST_F(RowsetColumnsTest, RenameFieldKeepsWholeNamesAndFormulas) {
    zorvan::clsTableInfo def;
    def.Set(nullptr, "U", "idUso,Uso,Calcolo", "LT=", "Uso,idUso", "idUso,Uso", clsString(), false,
            nullptr, 0, 0, 0, false, 0, clsString(), false, "", "", "", "Calcolo=1+1");
    clsRowSet u(&archive, clsRowSet::kKindTable);
    ASSERT_TRUE(u.SetTableInfo(def));
    EXPECT_TRUE(u.RenameField("uso", "Impiego"));
    EXPECT_EQ(u.GetFieldsText().ToStd(), "idUso,Impiego,Calcolo");
    EXPECT_EQ(u.GetDefinition().GetDefaultOrder().ToStd(), "idUso,Impiego");
    EXPECT_EQ(u.GetDefinition().GetKeyFields().ToStd(), "Impiego,idUso");
    EXPECT_FALSE(u.RenameField("Uso", "X"));
    EXPECT_FALSE(u.RenameField("idUso", "Impiego"));
    EXPECT_TRUE(u.RenameField("Calcolo", "Somma"));
    const int at = u.NewRow(false);
    EXPECT_EQ(u.GetTextField(2, at).ToStd(), "2");
}

TEST_F(RowsetColumnsTest, MoveRowWritesThePositionsAfterTheMove) {
    for (int i = 0; i < 3; ++i)
        t.NewRow(false);
    EXPECT_TRUE(t.MoveRow(4, 1, "Ordine"));
    EXPECT_EQ(ColumnText(t, 3), "0,2,3,4,1,5");
    EXPECT_TRUE(t.MoveRow(1, 4, "ordine"));
    EXPECT_EQ(ColumnText(t, 3), "0,4,1,2,3,5");
    EXPECT_TRUE(t.MoveRow(0, 5, ""));
    EXPECT_TRUE(t.MoveRow(0, 5, "Nessuno"));
    EXPECT_EQ(ColumnText(t, 3), "0,4,1,2,3,5");
}

TEST_F(RowsetColumnsTest, MergeColumnJoinsTheTextsOfEqualRows) {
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
    EXPECT_EQ(t.DistinctRows("Nome,Note", "", "", false, listed), 3);
    EXPECT_FALSE(t.IsRowDeleted(0));
    EXPECT_TRUE(t.IsRowDeleted(1));
    EXPECT_FALSE(t.IsRowDeleted(2));
    EXPECT_EQ(t.DistinctRows("Nessuno", "", "", true, clsCInts()), -1);
}

} // namespace
