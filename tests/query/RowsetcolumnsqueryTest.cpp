// Column edits of a query result reach the table behind it.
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

// T(idT L auto-increment, Nome T, Note T, Ordine L): rows 1..3.
class RowsetColumnsSqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(archive.Reset(), 1);
        ASSERT_TRUE(Define(t, "T", "idT,Nome,Note,Ordine", "LTTL", 0, 0));
        const char* notes[] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i) {
            // Column 0 is left alone: the auto-increment fills idT with 1, 2 and 3, which the
            // tests below rely on. Ordine becomes 10, 20 and 30.
            const int at = t.NewRow(false);
            t.SetTextField(1, "nome", at);
            t.SetTextField(2, notes[i], at);
            t.SetIntField(3, 10 * (i + 1), at);
        }
        // Statements find the table by this name; without it "from T" would not reach the
        // fixture's row set.
        archive.GetCurrentUser()->RegisterRowSet("T", &t);
    }
    // Every data row holds one cell per column of the definition.
    void ExpectCellsMatchDefinition(const clsRowSet& rs) {
        // GetRow gives null for an empty slot, which has no cells to count.
        for (int i = 0; i < rs.GetRowCount(); ++i)
            if (const zorvan::clsRow* row = rs.GetRow(i)) {
                EXPECT_EQ(row->GetFieldCount(), rs.GetColCount()) << "row " << i;
            }
    }

    clsArchivio archive;
    clsRowSet t{&archive, clsRowSet::kKindTable};
};

TEST_F(RowsetColumnsSqlTest, UpdateFieldThroughAQueryWritesTheTablesColumn) {
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select Ordine,Nome from T"), 3);
    // Ordine is column 0 of the query but column 3 of the table. The edit has to go by the field
    // and not by the position, or it would overwrite idT, so column 0 is checked too.
    EXPECT_TRUE(rs.UpdateField("Ordine", "7", true, false, false, clsCInts()));
    EXPECT_EQ(ColumnText(t, 3), "7,7,7");
    EXPECT_EQ(ColumnText(t, 0), "1,2,3");
}

TEST_F(RowsetColumnsSqlTest, SplitColumnThroughAQueryCopiesTheTableRowsWhole) {
    t.SetTextField(2, "a;b", 1);
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select Note,Ordine from T where idT=2"), 1);
    // The first part stays in the split row and the second goes to a new row at the end. That row
    // also copies Nome, which the query did not select, and Ordine 20, but takes an idT of its
    // own, 4.
    EXPECT_TRUE(rs.SplitColumn("Note", ';', true, clsCInts()));
    EXPECT_EQ(rs.GetRowCount(), 2);
    ASSERT_EQ(t.GetRowCount(), 4);
    EXPECT_EQ(ColumnText(t, 2), "x,a,z,b");
    EXPECT_EQ(ColumnText(t, 1), "nome,nome,nome,nome");
    EXPECT_EQ(ColumnText(t, 3), "10,20,30,20");
    EXPECT_EQ(ColumnText(t, 0), "1,2,3,4");
}

TEST_F(RowsetColumnsSqlTest, ExchangeThroughAQueryReachesTheTable) {
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select Note,Nome from T"), 3);
    // Positions 0 and 1 are the query's; in the table the same two fields are columns 2 and 1. The
    // cells move along with the definition, so column 1 then holds the notes.
    EXPECT_TRUE(rs.ExchangeFields(0, 1));
    EXPECT_EQ(t.GetFieldsText().ToStd(), "idT,Note,Nome,Ordine");
    EXPECT_EQ(rs.GetFieldsText().ToStd(), "Note,Nome");
    EXPECT_EQ(ColumnText(t, 1), "x,y,z");
}

TEST_F(RowsetColumnsSqlTest, RemoveFieldGoesToTheTable) {
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select * from T"), 3);
    EXPECT_TRUE(rs.RemoveField("Nome"));
    EXPECT_EQ(t.GetFieldsText().ToStd(), "idT,Note,Ordine");
    // The query keeps the field list it was run with, even though the table has lost Nome.
    EXPECT_EQ(rs.GetFieldsText().ToStd(), "idT,Nome,Note,Ordine");
    EXPECT_EQ(ColumnText(t, 1), "x,y,z");
    EXPECT_EQ(t.GetAutoIncColumn(), 0);
    ExpectCellsMatchDefinition(t);
    EXPECT_FALSE(t.RemoveField("Nome"));
    // Without its field there is no auto-increment column left.
    EXPECT_TRUE(t.RemoveField("idT"));
    EXPECT_EQ(t.GetAutoIncColumn(), -1);
    EXPECT_EQ(ColumnText(t, 0), "x,y,z");
    // A row made after the removals must get two cells, for Note and Ordine, and not the four of
    // the first definition.
    const int at = t.NewRow(false);
    EXPECT_EQ(t.GetRow(at)->GetFieldCount(), 2);
    ExpectCellsMatchDefinition(t);
}

} // namespace
