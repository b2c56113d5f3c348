/*
 * Checks how a row set orders its rows and finds them: sorting by an order text, finding one row
 * by value or range, searching texts, and counting or filtering by formula. The fixture defines
 * People without rows, and each test adds its own. Sorting and filtering rearrange the row set
 * itself, and several calls also move the current row, so the tests check the cursor along with
 * the result. A find that fails answers -2.
 */
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"
#include "tests/support/Tablehost.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using testsupport::Define;
using zorvan::clsRowSet;

namespace {

struct Person {
    int code;
    const char* nome;
    double amount;
};

// People(Code L, Nome T, Amount F, From L, To L).
class RowSetSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Define(rs, "People", "Code,Nome,Amount,From,To", "LTFLL"));
    }
    // Appends to the rows already there, so a test that loops over cases has to clear them first.
    // From and To are left unset for the tests that need them.
    void Add(const std::vector<Person>& people) {
        for (const Person& p : people) {
            const int at = rs.NewRow(false);
            rs.SetIntField(0, p.code, at);
            rs.SetTextField(1, p.nome, at);
            rs.SetDoubleField(2, p.amount, at);
        }
    }
    // Joins the names in slot order, which makes the order after a sort visible. An empty name at
    // the start leaves no comma behind it.
    std::string Names() const {
        std::string out;
        for (int i = 0; i < rs.GetRowCount(); ++i) {
            if (!out.empty()) out += ",";
            out += rs.GetTextField(1, i).ToStd();
        }
        return out;
    }

    // Built before rs, which takes its address, and destroyed after it.
    testsupport::TableHost host;
    clsRowSet rs{&host, clsRowSet::kKindTable};
};

TEST_F(RowSetSearchTest, SortByOrderTexts) {
    struct Case {
        const char* order;
        const char* names;
    };
    // A "desc", in either case, applies to its own field alone: "Code, Nome desc" keeps code 1
    // before code 2 but gives b before a within code 1.
    const std::vector<Case> cases = {
        {"Code desc,Nome", "c,d,a,b"},
        {"Nome DESC", "d,c,b,a"},
        {"Code, Nome desc", "b,a,d,c"},
        {"Amount", "c,a,b,d"},
    };
    for (const Case& c : cases) {
        rs.ClearRows();
        Add({{1, "b", 3}, {2, "d", 4}, {1, "a", 2}, {2, "c", 1}});
        // The cursor is put away from the first row, so the check for 0 after the sort shows that
        // Sort() moved it.
        rs.SetCurrentRow(2);
        EXPECT_TRUE(rs.Sort(c.order)) << c.order;
        EXPECT_EQ(Names(), c.names) << c.order;
        EXPECT_EQ(rs.GetCurrentRow(), 0);
    }
}

TEST_F(RowSetSearchTest, SortByUnknownFieldChangesNothing) {
    Add({{2, "b", 0}, {1, "a", 0}});
    rs.SetCurrentRow(1);
    // One unknown name refuses the whole order: the rows are not even sorted by Code, which would
    // give "a,b", and the cursor stays at 1.
    EXPECT_FALSE(rs.Sort("Code,Nope"));
    EXPECT_EQ(Names(), "b,a");
    EXPECT_EQ(rs.GetCurrentRow(), 1);
}

TEST_F(RowSetSearchTest, SortDropsEmptySlotsAndPutsMissingCellsFirst) {
    Add({{3, "c", 0}, {2, "x", 0}, {1, "a", 0}});
    // Leaves an empty slot behind, which the sort has to drop: two remaining rows and the bare one
    // make the three counted below.
    rs.RemoveRow(1);
    // A row whose Code cell is missing.
    auto* bare = new zorvan::clsRowData(&rs, false);
    // The null cell takes index 0, so the text cell made next lands at index 1, the Nome column
    // that Names() reads.
    ASSERT_EQ(bare->AddField(nullptr), 0);
    bare->CreateField('T', clsString())->SetString("none", 0);
    ASSERT_EQ(bare->GetField(0), nullptr);
    ASSERT_GE(rs.AppendRow(bare), 0);
    EXPECT_TRUE(rs.Sort("Code"));
    EXPECT_EQ(rs.GetRowCount(), 3);
    EXPECT_EQ(Names(), "none,a,c");
}

TEST_F(RowSetSearchTest, SortOneRowOnlyMovesTheCursor) {
    Add({{1, "a", 0}});
    rs.SetCurrentRow(-2);
    // With a single row there is nothing to compare, and the unknown field is not refused as it is
    // with two rows.
    EXPECT_TRUE(rs.Sort("Nope"));
    EXPECT_EQ(rs.GetCurrentRow(), 0);
}

TEST_F(RowSetSearchTest, SortLargeOrderedAndNaNInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Code comes in ascending runs of three equal keys and is then sorted descending. Every
    // eleventh Amount is NaN.
    for (int i = 0; i < 3000; ++i) {
        const int at = rs.NewRow(false);
        rs.SetIntField(0, i / 3, at);
        rs.SetDoubleField(2, i % 11 == 0 ? nan : double(i), at);
    }
    EXPECT_TRUE(rs.Sort("Code desc"));
    for (int i = 1; i < rs.GetRowCount(); ++i)
        ASSERT_GE(rs.GetIntField(0, i - 1), rs.GetIntField(0, i)) << i;
    // NaN is neither less than, greater than nor equal to any number, so no order can be expected
    // here; the check is that the sort ends and loses no row.
    EXPECT_TRUE(rs.Sort("Amount"));
    EXPECT_EQ(rs.GetRowCount(), 3000);
}

// Integer keys are compared apart from the other kinds: rows whose Code and
// Amount hold the same numbers come out with the same keys in the same order
// by either. Rows equal on every key may come in another order (in slot
// order on integer keys, as the quicksort leaves them on others), so the
// keys are compared, not the rows.
TEST_F(RowSetSearchTest, IntegerKeysOrderRowsAsTheSameNumbersInAnotherKind) {
    struct Case {
        const char* byInteger;
        const char* byDouble;
        bool byTo; // To is a key as well
    };
    const std::vector<Case> cases = {
        {"Code", "Amount", false},
        {"Code desc", "Amount desc", false},
        {"Code,To desc", "Amount,To desc", true},
        {"To,Code", "To,Amount", true},
    };
    // Fills the rows afresh for each order, so both sorts start from the same sequence. The keys
    // run from -5 to 5 (i = 0 gives -5, i = 1 gives 37 % 11 - 5 = -1), which brings in negative
    // numbers and many ties among 300 rows.
    const auto sorted = [&](const char* order, bool byTo) {
        rs.ClearRows();
        for (int i = 0; i < 300; ++i) {
            const int at = rs.NewRow(false);
            rs.SetIntField(0, (i * 37) % 11 - 5, at);
            rs.SetDoubleField(2, (i * 37) % 11 - 5, at);
            rs.SetIntField(3, i, at);
            rs.SetIntField(4, i % 3, at);
        }
        EXPECT_TRUE(rs.Sort(order)) << order;
        std::string keys;
        for (int i = 0; i < rs.GetRowCount(); ++i) {
            // Code is read even when Amount was the sort key, since both hold the same number in a
            // row.
            keys += std::to_string(rs.GetIntField(0, i));
            // To is added only when it is a key; otherwise tied rows could differ in it between
            // the two sorts.
            if (byTo) keys += "/" + std::to_string(rs.GetIntField(4, i));
            keys += ",";
        }
        return keys;
    };
    for (const Case& c : cases)
        EXPECT_EQ(sorted(c.byInteger, c.byTo), sorted(c.byDouble, c.byTo)) << c.byInteger;
}

TEST_F(RowSetSearchTest, FindsByValue) {
    Add({{12, "x", 1}, {7, "y", 2}, {12, "z", 3}});
    EXPECT_EQ(rs.FindRowByStrName("Code", "12", false, false), 0);
    EXPECT_EQ(rs.FindRowByStrName("nome", "y", false, false), 1);
    // The last argument moves the cursor to the result, here to -2 because nothing matched.
    EXPECT_EQ(rs.FindRowByStrName("Nome", "q", false, true), -2);
    EXPECT_EQ(rs.GetCurrentRow(), -2);

    // fromCurrent continues after the last match and ends at -2.
    rs.SetCurrentRow(-1);
    EXPECT_EQ(rs.FindRowByIntColumn(0, 12, true, true), 0);
    EXPECT_EQ(rs.FindRowByIntColumn(0, 12, true, true), 2);
    EXPECT_EQ(rs.FindRowByIntColumn(0, 12, true, true), -2);
    EXPECT_EQ(rs.FindRowByIntColumn(0, 12, true, true), -2);
    EXPECT_EQ(rs.FindRowByIntName("Nope", 12, false, false), -2);

    clsCInts cols, values;
    // With no columns to compare, no row can fail, so the first one is the match.
    EXPECT_EQ(rs.FindRowByColumns(cols, values, false, false), 0);
    cols.AddValue(0, 1);
    values.AddValue(7, 1);
    EXPECT_EQ(rs.FindRowByColumns(cols, values, false, false), 1);
    // The value looked for becomes 8, a Code that no row has.
    values.SetValue(0, 8, 0);
    EXPECT_EQ(rs.FindRowByColumns(cols, values, false, false), -2);
    EXPECT_EQ(rs.FindRowByField(0, nullptr, false, false), -2);
}

TEST_F(RowSetSearchTest, FindByRange) {
    Add({{1, "a", 0}, {2, "b", 0}, {3, "c", 0}});
    const int ranges[][2] = {{0, 9}, {10, 19}, {20, 29}};
    for (int i = 0; i < 3; ++i) {
        rs.SetIntField(3, ranges[i][0], i);
        rs.SetIntField(4, ranges[i][1], i);
    }
    zorvan::clsTIntField value;
    struct Case {
        int value, row;
    };
    // Both ends belong to a range: 9 is still in row 0 and 10 already in row 1, while 30 and -1
    // lie outside all three. The cursor follows each result, -2 included.
    for (const Case& c : std::vector<Case>{{0, 0}, {9, 0}, {10, 1}, {25, 2}, {30, -2}, {-1, -2}}) {
        value.SetInt(c.value, 0);
        EXPECT_EQ(rs.FindRowByRange("From", "To", &value, true), c.row) << c.value;
        EXPECT_EQ(rs.GetCurrentRow(), c.row);
    }
    value.SetInt(5, 0);
    EXPECT_EQ(rs.FindRowByRange("From", "Nope", &value, false), -2);
}

TEST_F(RowSetSearchTest, SearchRowsByText) {
    Add({{1, "alpha", 0}, {2, "beta", 0}});
    clsCStrings texts;
    texts.AddValue("BETA", 1);
    texts.AddValue("zz", 1);
    clsCInts ids;
    // False because "zz" is found nowhere, yet ids still receives the row found for "BETA", whose
    // case does not matter. What is collected are row ids, not row indexes.
    EXPECT_FALSE(rs.SearchRows("Nome", texts, ids, clsString::kMatchEqual));
    ASSERT_EQ(ids.Count(), 1);
    EXPECT_EQ(ids.ValueAt(0), rs.GetRowId(1));

    clsCStrings one;
    one.AddValue("ph", 1);
    // An empty column name searches without naming a column. The ids of the previous search are
    // replaced, not added to.
    EXPECT_TRUE(rs.SearchRows("", one, ids, clsString::kMatchContains));
    ASSERT_EQ(ids.Count(), 1);
    EXPECT_EQ(ids.ValueAt(0), rs.GetRowId(0));
    EXPECT_FALSE(rs.SearchRows("Nope", one, ids, clsString::kMatchContains));
    EXPECT_EQ(ids.Count(), 0);

    // The longest Nome is "alpha" with five characters; a column that does not exist has width 0.
    EXPECT_EQ(rs.GetMaxColumnWidth(1), 5);
    EXPECT_EQ(rs.GetMaxColumnWidth(9), 0);
}

TEST_F(RowSetSearchTest, CountAndFilterByFormula) {
    Add({{1, "a", 0}, {5, "b", 0}, {9, "c", 0}});
    EXPECT_EQ(rs.CountRows("People.Code > 2", false), 2);
    // Codes 5 and 9 both match, but with the flag set the count ends at 1, enough to tell whether
    // there is a match.
    EXPECT_EQ(rs.CountRows("People.Code > 2", true), 1);
    // Rows that fail the formula leave the row set, and the result is the number kept. The next
    // filter therefore sees only a and b, and "0", false for every row, empties it.
    EXPECT_EQ(rs.FilterRows("People.Code < 6"), 2);
    EXPECT_EQ(Names(), "a,b");
    EXPECT_EQ(rs.FilterRows("0"), 0);
    EXPECT_EQ(rs.GetRowCount(), 0);
}

} // namespace
