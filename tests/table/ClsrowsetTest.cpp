/*
 * Exercises clsRowSet and clsSqlRowSet: cursor movement, typed cell access, numbering, deletion,
 * merging, formulas and publishing values to a parser. The fixture defines one five-column table
 * over a test host, and the cases fill it with numbered rows. Two kinds of counter are at work:
 * the host hands out row ids, shared by the row sets built on it, while a table's definition holds
 * its auto-increment counter. A query row set refers to rows of its source table, so its writes,
 * new rows and deletions reach that table. Among row numbers, -1 means before the first row, -2
 * past the last and -3 the current one.
 */
#include "table/Clsrowset.h"

#include "QuilBase/Clsstring.h"
#include "expr/Clsoperando.h"
#include "expr/Clsparser.h"
#include "table/Clsformulafield.h"
#include "table/Clstableinfo.h"
#include "tests/support/Rowsets.h"
#include "tests/support/Tablehost.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

using quilbase::clsCurrency;
using quilbase::clsString;
using testsupport::Define;
using testsupport::TableHost;
using zorvan::clsOperando;
using zorvan::clsParser;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

// A table Units(idUnit L auto-increment, Code T, Qty L, Price F, Calc =).
class RowSetTest : public ::testing::Test {
protected:
    // The last two arguments make column 0 the auto-increment column and start its counter at 0,
    // so the first row made gets idUnit 1. A failed ASSERT here keeps the test body from running
    // on an undefined table.
    void SetUp() override {
        ASSERT_TRUE(Define(table, "Units", "idUnit,Code,Qty,Price,Calc", "LTLF=", 0, 0));
    }
    // n rows with Code "c<i>" and Qty i.
    void Fill(int n) {
        // Codes and quantities restart at 0 on each call while rows are appended, so the setters
        // need the index NewRow returned: after Fill(2), a Fill(1) writes c0 into row 2, not row
        // 0.
        for (int i = 0; i < n; ++i) {
            const int at = table.NewRow(false);
            table.SetTextField(1, clsString("c") + clsString().SetInt(i), at);
            table.SetIntField(2, i, at);
        }
    }

    // Must be declared before table: the row set holds a pointer to the host, and members are
    // destroyed in reverse order, so the host outlives it.
    TableHost host;
    clsRowSet table{&host, clsRowSet::kKindTable};
};

// With no rows both end tests hold at once, and the sentinel tells the direction: First runs off
// the end (-2), Last runs off the beginning (-1).
TEST_F(RowSetTest, EmptyRowSetIsAtBothEnds) {
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(table.Bof());
    EXPECT_EQ(table.First(), -2);
    EXPECT_EQ(table.Last(), -1);
    EXPECT_EQ(table.GetRowCount(), 0);
}

TEST_F(RowSetTest, CursorSkipsEmptySlots) {
    Fill(3);
    // Removal leaves an empty slot instead of closing the gap, so the count stays 3 and row 2
    // keeps its number. The cursor walks 0, 2, -2, stays at -2 on a further Next, and comes back
    // through 2 and 0 to -1.
    table.RemoveRow(1);
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.First(), 0);
    EXPECT_EQ(table.Next(), 2);
    EXPECT_EQ(table.Next(), -2);
    EXPECT_EQ(table.Next(), -2);
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.Previous(), 2);
    EXPECT_EQ(table.Previous(), 0);
    EXPECT_EQ(table.Previous(), -1);
    EXPECT_EQ(table.Next(), 0);
    table.RemoveRow(2);
    EXPECT_EQ(table.Last(), 0);
    table.RemoveRow(0);
    EXPECT_EQ(table.First(), -2);
}

TEST_F(RowSetTest, SetCurrentRowSentinels) {
    Fill(3);
    struct Case {
        int start, request, expected;
    };
    // Each entry is start, request, expected result. A request beyond the last row gives -2, one
    // below the sentinels gives -1, and -3 keeps the current row. The last entry is the exception
    // to that: keeping the position while past the end lands on -1.
    const std::vector<Case> cases = {
        {1, 7, -2}, {1, -5, -1}, {1, -3, 1}, {2, -1, -1}, {0, -2, -2}, {0, 2, 2}, {-2, -3, -1},
    };
    for (const Case& c : cases) {
        table.SetCurrentRow(c.start);
        EXPECT_EQ(table.SetCurrentRow(c.request), c.expected) << c.start << " " << c.request;
        EXPECT_EQ(table.GetCurrentRow(), c.expected);
    }
    // Slot 1 is still within the row count but empty, so it is treated like a row past the end.
    table.RemoveRow(1);
    EXPECT_EQ(table.SetCurrentRow(1), -2);
}

// A column number out of range answers type 'T'. The name dummyrowid is no declared field, yet it
// resolves to an integer column, and names are matched without regard to case.
TEST_F(RowSetTest, DefinitionAccess) {
    EXPECT_EQ(table.GetFieldType(-1), 'T');
    EXPECT_EQ(table.GetFieldType(5), 'T');
    EXPECT_EQ(table.GetFieldType(3), 'F');
    EXPECT_EQ(table.GetFieldTypeByName("dummyrowid"), 'L');
    EXPECT_EQ(table.GetFieldTypeByName("price"), 'F');
    EXPECT_EQ(table.FindField("QTY"), 2);
    EXPECT_FALSE(table.HasField("Nope"));
    EXPECT_EQ(table.MapColumn(4), 4);
    // An empty map leaves column numbers as they are, so 4 gave 4. One entry is enough to switch
    // the mapping on: position 0 now leads to column 3, and position 1, which has no entry, gives
    // -1.
    table.GetColumnMap().AddValue(3, 1);
    EXPECT_EQ(table.MapColumn(0), 3);
    EXPECT_EQ(table.MapColumn(1), -1);
    EXPECT_EQ(table.GetColWidth(1), 80);

    zorvan::clsTableInfo bad;
    // Two names with one letter do not agree. The check accepts either outcome: the row set turns
    // the definition down, or the definition holds no fields.
    bad.Set(nullptr, {.name = "Bad", .fields = "a,b", .letters = "T"});
    EXPECT_FALSE(table.SetTableInfo(bad) && bad.GetFieldCount() != 0);
}

TEST_F(RowSetTest, TypedAccessAndMissingRows) {
    Fill(1);
    EXPECT_EQ(table.SetTextField(1, "abc", 0), 0);
    EXPECT_EQ(table.SetIntFieldByName("Qty", 12, 0), 0);
    EXPECT_EQ(table.SetDoubleField(3, 2.5, 0), 0);
    EXPECT_EQ(table.GetTextFieldByName("code", 0).ToStd(), "abc");
    EXPECT_EQ(table.GetIntField(2, 0), 12);
    EXPECT_TRUE(table.GetBoolField(2, 0));
    EXPECT_EQ(table.GetDoubleFieldByName("Price", 0), 2.5L);
    // Row -3 stands for the current row, which is row 0 here because NewRow moves the cursor to
    // the row it makes.
    EXPECT_EQ(table.GetTextField(3, -3).ToStd(), table.GetTextField(3, 0).ToStd());
    EXPECT_EQ(table.GetFieldArrayCount(1, 0), 1);

    // Missing rows and columns answer defaults; setters -1.
    for (int row : {-1, -2, 1, 99}) {
        EXPECT_EQ(table.GetTextField(1, row).ToStd(), "") << row;
        EXPECT_EQ(table.GetIntField(2, row), 0) << row;
        EXPECT_EQ(table.GetU64Field(2, row), 0u) << row;
        EXPECT_FALSE(table.GetBoolField(2, row)) << row;
        EXPECT_EQ(table.GetDoubleField(3, row), 0) << row;
        EXPECT_EQ(table.GetCurrField(3, row).Decimals(), 2) << row;
        EXPECT_EQ(table.SetTextField(1, "x", row), -1) << row;
        EXPECT_EQ(table.SetIntField(2, 1, row), -1) << row;
        EXPECT_EQ(table.GetFieldArrayCount(1, row), -1) << row;
        EXPECT_TRUE(table.IsRowDeleted(row)) << row;
        EXPECT_TRUE(table.IsRowMarked(row)) << row;
    }
    EXPECT_EQ(table.GetTextField(-1, 0).ToStd(), "");
    EXPECT_EQ(table.GetTextFieldByName("Nope", 0).ToStd(), "");
    // An unknown field name gives 0 from the setter, unlike a missing row, which gives -1; the
    // result alone does not tell that nothing was stored.
    EXPECT_EQ(table.SetTextFieldByName("Nope", "x", 0), 0);
}

// The counter steps before its value is stored, so 41 gives 42 in both places. When the chosen
// column is not of type L, the cell reads 0 and the counter stays where it was.
TEST_F(RowSetTest, AutoIncrementOnlyOnIntColumn) {
    struct Case {
        const char* letters;
        int counter;
        int expectedValue;
        int expectedCounter;
    };
    const std::vector<Case> cases = {{"LT", 41, 42, 42}, {"TT", 41, 0, 41}, {"FT", 7, 0, 7}};
    for (const Case& c : cases) {
        clsRowSet rs(&host, clsRowSet::kKindTable);
        ASSERT_TRUE(Define(rs, "A", "n,t", c.letters, 0, c.counter));
        const int at = rs.NewRow(false);
        ASSERT_EQ(at, 0);
        EXPECT_EQ(rs.GetIntField(0, at), c.expectedValue) << c.letters;
        EXPECT_EQ(rs.GetDefinition().GetAutoIncCounter(), c.expectedCounter) << c.letters;
    }
}

TEST_F(RowSetTest, AutoIncrementSettersAndCopy) {
    EXPECT_FALSE(table.SetAutoIncValue(-2));
    EXPECT_TRUE(table.SetAutoIncValue(-1));
    EXPECT_FALSE(table.SetAutoIncIndex(5));
    // Column 9 does not exist, so the pair is refused as a whole: the counter keeps the -1 set
    // above instead of taking 100.
    EXPECT_EQ(table.SetAutoInc(9, 100), 0);
    EXPECT_EQ(table.GetDefinition().GetAutoIncCounter(), -1);
    EXPECT_EQ(table.SetAutoInc(0, 10), 1);
    // Taking a value by hand uses it up: 11 goes here, so the two filled rows get 12 and 13.
    EXPECT_EQ(table.NewAutoIncValue(), 11);
    Fill(2);
    EXPECT_EQ(table.GetIntField(0, 0), 12);
    EXPECT_EQ(table.GetIntField(0, 1), 13);
    // A copied row keeps its own counter value: the current counter.
    EXPECT_EQ(table.CopyRow(0, 1), 0);
    EXPECT_EQ(table.GetIntField(0, 1), 13);
    EXPECT_EQ(table.GetTextField(1, 1).ToStd(), "c0");
    EXPECT_EQ(table.CopyRow(0, 5), -1);
    // Unlike CopyRow, which overwrites an existing row, this appends a row and draws the next
    // number, 14. The second argument sets the mark on the new row.
    const int dup = table.DuplicateRow(0, true);
    EXPECT_EQ(dup, 2);
    EXPECT_EQ(table.GetIntField(0, dup), 14);
    EXPECT_TRUE(table.IsRowMarked(dup));
}

// Row ids follow the host's counter, not the auto-increment column. A search for an unknown id
// gives -1, a row number, whereas the id of a missing row is 0.
TEST_F(RowSetTest, RowIdsComeFromTheArchive) {
    const int before = host.GetObjectIdCounter();
    Fill(2);
    EXPECT_EQ(table.GetRowId(0), before + 1);
    EXPECT_EQ(table.GetRowId(1), before + 2);
    EXPECT_EQ(table.FindRowById(before + 2), 1);
    EXPECT_EQ(table.FindRowById(12345), -1);
    EXPECT_EQ(table.GetRowId(7), 0);
    // An id set from outside keeps new ids above it.
    table.GetRow(0)->SetId(500);
    Fill(1);
    EXPECT_EQ(table.GetRowId(2), 501);
}

// With false the row stays in place and is only marked; with true its slot is emptied. The row
// count is 3 after both, since neither renumbers the rows.
TEST_F(RowSetTest, DeleteMarksOrRemoves) {
    Fill(3);
    EXPECT_TRUE(table.DeleteRow(1, false));
    EXPECT_TRUE(table.IsRowDeleted(1));
    EXPECT_NE(table.GetRow(1), nullptr);
    EXPECT_FALSE(table.DeleteRow(9, false));
    EXPECT_TRUE(table.DeleteRow(2, true));
    EXPECT_EQ(table.GetRow(2), nullptr);
    EXPECT_EQ(table.GetRowCount(), 3);

    clsRowSet rs(&host, clsRowSet::kKindTable);
    // The final true turns on removal of deleted rows for this table, so even DeleteRow with false
    // empties the slot, and First has to step over it to row 1.
    ASSERT_TRUE(Define(rs, "R", "a", "T", -1, 0, true));
    rs.NewRow(false);
    rs.NewRow(false);
    EXPECT_TRUE(rs.DeleteRow(0, false));
    EXPECT_EQ(rs.GetRow(0), nullptr);
    EXPECT_EQ(rs.GetRowCount(), 2);
    EXPECT_EQ(rs.First(), 1);
}

TEST_F(RowSetTest, QueryResultWritesThroughToTheTable) {
    Fill(2);
    {
        clsSqlRowSet query(&host);
        EXPECT_EQ(clsSqlRowSet::GetLiveCount(), 1);
        query.SetSource(&table);
        ASSERT_TRUE(Define(query, "", "Qty,Code", "LT"));
        // The map lists the table column behind each query column: query column 0 (Qty) reads
        // table column 2, and query column 1 (Code) reads table column 1.
        query.GetColumnMap().AddValue(2, 1);
        query.GetColumnMap().AddValue(1, 1);
        for (int i = 0; i < table.GetRowCount(); ++i)
            query.AddRowReference(table.GetRow(i)->GetRowData());
        EXPECT_EQ(query.GetTextField(1, 1).ToStd(), "c1");
        EXPECT_EQ(query.GetIntField(0, 1), 1);
        EXPECT_EQ(query.GetRowId(1), table.GetRowId(1));

        query.SetTextField(1, "via query", 0);
        EXPECT_EQ(table.GetTextField(1, 0).ToStd(), "via query");

        // The new row is made in the source table and referenced by the query, so both grow to
        // three rows. The two filled rows took 1 and 2, hence idUnit 3.
        const int at = query.NewRow(false);
        EXPECT_EQ(at, 2);
        EXPECT_EQ(query.GetCurrentRow(), 2);
        EXPECT_EQ(table.GetRowCount(), 3);
        EXPECT_EQ(table.GetIntField(0, 2), 3); // the table's auto-increment
        EXPECT_EQ(query.GetAutoIncColumn(), 0);

        query.DeleteRow(0, false);
        EXPECT_TRUE(table.IsRowDeleted(0));
        EXPECT_EQ(query.GetColWidth(1), 80);
    }
    // The inner block has ended, so the query's destructor has run and taken it off the count.
    EXPECT_EQ(clsSqlRowSet::GetLiveCount(), 0);
}

// Four threads make and destroy 20000 row sets each. A single lost update of the shared count
// would leave it different from its starting value, which is why the test compares with before and
// not with a fixed number.
TEST(SqlRowSetCount, QueryRowSetsMadeOnManyThreadsAreCountedExactly) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    const int before = clsSqlRowSet::GetLiveCount();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kRounds; ++i)
                clsSqlRowSet query(nullptr);
        });
    // The count may be read only after the joins, when no thread can still be changing it.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(clsSqlRowSet::GetLiveCount(), before);
}

TEST_F(RowSetTest, ClearAllOnQueryEmptiesTheTable) {
    Fill(2);
    clsSqlRowSet query(&host);
    query.SetSource(&table);
    ASSERT_TRUE(Define(query, "", "Code", "T"));
    query.GetColumnMap().AddValue(1, 1);
    // Only row 0 is referenced, yet ClearAll through the query also removes row 1 from the table.
    query.AddRowReference(table.GetRow(0)->GetRowData());
    query.ClearAll();
    EXPECT_EQ(query.GetRowCount(), 0);
    EXPECT_EQ(table.GetRowCount(), 0);
}

TEST_F(RowSetTest, MergeRowsMatchesIds) {
    Fill(2);
    clsRowSet other(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(other, "Units", "idUnit,Code,Qty,Price,Calc", "LTLF="));
    other.NewRow(false);
    // Giving this row the id of table row 1 makes the merge overwrite that row. The second row
    // keeps the fresh id drawn from the shared host, matches nothing and is appended with its id
    // unchanged.
    other.GetRow(0)->SetId(table.GetRowId(1));
    other.SetTextField(1, "merged", 0);
    other.NewRow(false);
    other.SetTextField(1, "new", 1);
    EXPECT_TRUE(table.MergeRows(other, true));
    EXPECT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.GetTextField(1, 1).ToStd(), "merged");
    EXPECT_EQ(table.GetTextField(1, 2).ToStd(), "new");
    EXPECT_EQ(table.GetRowId(2), other.GetRowId(1));
}

// Rows merged from a table of another host bring their ids; no row made
// here afterwards may take one of them.
TEST_F(RowSetTest, MergedIdsRaiseTheArchivesCounter) {
    TableHost elsewhere;
    clsRowSet other(&elsewhere, clsRowSet::kKindTable);
    ASSERT_TRUE(Define(other, "Units", "idUnit,Code,Qty,Price,Calc", "LTLF="));
    // If the counter stands at 100, the merged ids are 140 and 120. Thirty new rows numbered from
    // 101 would run into 120, and numbered from 121 they would run into 140. The larger id comes
    // first so that raising the counter to the last merged id is not enough.
    const int far = host.GetObjectIdCounter() + 40;
    for (int id : {far, far - 20}) {
        const int at = other.NewRow(false);
        other.GetRow(at)->SetId(id);
    }
    ASSERT_TRUE(table.MergeRows(other, true));
    EXPECT_GE(host.GetObjectIdCounter(), far);
    for (int i = 0; i < 30; ++i)
        table.NewRow(false);
    std::set<int> ids;
    for (int i = 0; i < table.GetRowCount(); ++i)
        EXPECT_TRUE(ids.insert(table.GetRowId(i)).second) << "row " << i;
    EXPECT_EQ(table.FindRowById(far), 0);
    EXPECT_EQ(table.FindRowById(far - 20), 1);
}

// A copied, duplicated or merged row computes its formula for itself.
TEST(RowSetCopies, CopiedRowsKeepTheirFormulaCells) {
    TableHost host;
    const auto define = [](clsRowSet& rs, const char* formula) {
        zorvan::clsTableInfo def;
        def.Set(
            nullptr,
            {.name = "T", .fields = "Nome,Valore,Doppio", .letters = "TL=", .formulas = formula});
        return rs.SetTableInfo(def);
    };
    clsRowSet t(&host, clsRowSet::kKindTable);
    ASSERT_TRUE(define(t, "Doppio=T.Valore*2"));
    for (int v : {21, 5})
        t.SetIntField(1, v, t.NewRow(false));
    // The cell's class is checked as well as its text, because a plain text cell holding a copied
    // result would read correctly until Valore changed.
    const auto isFormula = [&t](int row) {
        return dynamic_cast<const zorvan::clsTFormulaField<clsString>*>(
                   t.GetRow(row)->GetField(2)) != nullptr;
    };

    ASSERT_EQ(t.CopyRow(0, 1), 0);
    EXPECT_TRUE(isFormula(1));
    // Changing Valore after the copy shows which row the formula reads: row 1 must give 3*2 = 6.
    // The duplicate below gives 4*2 = 8 while row 0 stays at 21*2 = 42.
    t.SetIntField(1, 3, 1);
    EXPECT_EQ(t.GetTextField(2, 1).ToStd(), "6");
    const int dup = t.DuplicateRow(0, false);
    ASSERT_EQ(dup, 2);
    EXPECT_TRUE(isFormula(dup));
    t.SetIntField(1, 4, dup);
    EXPECT_EQ(t.GetTextField(2, dup).ToStd(), "8");
    EXPECT_EQ(t.GetTextField(2, 0).ToStd(), "42");

    // A merged row brings the formula of its own cell.
    TableHost elsewhere;
    clsRowSet other(&elsewhere, clsRowSet::kKindTable);
    // The factor differs from that of t on purpose: 7*3 = 21 shows the merged cell's own formula,
    // whereas the formula of t would give 14.
    ASSERT_TRUE(define(other, "Doppio=T.Valore*3"));
    const int theirs = other.NewRow(false);
    other.SetIntField(1, 7, theirs);
    other.GetRow(theirs)->SetId(host.GetObjectIdCounter() + 10); // no id of t
    ASSERT_TRUE(t.MergeRows(other, true));
    ASSERT_EQ(t.GetRowCount(), 4);
    EXPECT_TRUE(isFormula(3));
    EXPECT_EQ(t.GetTextField(2, 3).ToStd(), "21");
}

TEST_F(RowSetTest, AddVariablesPublishesTheRow) {
    Fill(3);
    table.SetDoubleField(3, 1.5, 2);
    clsParser* parser = host.GetCurrentUser();
    ASSERT_NE(parser, nullptr);
    // With or without the dot, the prefix gives the same names, T.Code and not TCode or T..Code.
    // Lookup ignores case, and the formula column Calc is not found.
    for (const char* prefix : {"T", "T."}) {
        EXPECT_EQ(table.AddVariables(prefix, 2), 5);
        clsOperando v;
        ASSERT_TRUE(parser->LookupVariable("T.$ROW_INDEX", v)) << prefix;
        EXPECT_EQ(v.GetText().ToStd(), "2");
        ASSERT_TRUE(parser->LookupVariable("T.Code", v));
        EXPECT_EQ(v.GetText().ToStd(), "c2");
        ASSERT_TRUE(parser->LookupVariable("t.price", v));
        EXPECT_EQ(v.GetText().ToStd(), table.GetTextField(3, 2).ToStd());
        EXPECT_FALSE(parser->LookupVariable("T.Calc", v));
    }
    table.SetCurrentRow(1);
    // An empty prefix publishes bare names without a leading dot, and -3 picks the current row, 1.
    table.AddVariables("", -3);
    clsOperando v;
    ASSERT_TRUE(parser->LookupVariable("$ROW_INDEX", v));
    EXPECT_EQ(v.GetText().ToStd(), "1");
    ASSERT_TRUE(parser->LookupVariable("Qty", v));
    EXPECT_EQ(v.GetText().ToStd(), "1");
}

TEST_F(RowSetTest, FieldValuesOfTheCurrentRow) {
    Fill(2);
    table.SetCurrentRow(1);
    quilbase::clsCStrings out;
    // An unknown name still takes its place with an empty text, so the values stay aligned with
    // the names asked for. Without a current row the list stays empty and the result is 0.
    EXPECT_EQ(table.GetFieldValues("Code,DummyROWID,Nope", out), 3);
    EXPECT_EQ(out.ValueAt(0).ToStd(), "c1");
    EXPECT_EQ(out.ValueAt(1).ToStd(), std::to_string(table.GetRowId(1)));
    EXPECT_EQ(out.ValueAt(2).ToStd(), "");
    table.SetCurrentRow(-2);
    quilbase::clsCStrings none;
    EXPECT_EQ(table.GetFieldValues("Code", none), 0);
}

TEST_F(RowSetTest, MasterLinksAndWidths) {
    // AddMasterSource returns the position of the new link. The third argument names a field of
    // this table, and GetMasterDestFields turns those names into column numbers: Qty is 2 and Code
    // is 1.
    EXPECT_EQ(table.AddMasterSource(zorvan::clsMaster(3, "idX", "Qty")), 0);
    EXPECT_EQ(table.AddMasterSource(zorvan::clsMaster(4, "idY", "Code")), 1);
    quilbase::clsCInts dest;
    EXPECT_EQ(table.GetMasterDestFields(dest), 2);
    EXPECT_EQ(dest.ValueAt(0), 2);
    EXPECT_EQ(dest.ValueAt(1), 1);

    EXPECT_EQ(table.SetColWidth(1, 120), 0); // no row to store it through
    Fill(1);
    EXPECT_EQ(table.SetColWidth(1, 120), 120);
    EXPECT_EQ(table.GetColWidth(1), 120);
    EXPECT_EQ(table.GetColWidth(-1), 80);
}

} // namespace
