/*
 * Checks the formula functions that look values up in archive tables. They build a select from
 * their arguments, run it and return a field of the row found, or an error code when there is
 * none. A question mark after the table name returns the statement text instead of running it, and
 * the tests use this to check the text and the result separately. Small tables made in SetUp or in
 * the test itself supply the rows, and row counts show that no call changes data or leaves a
 * handle open.
 */
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Archives.h"
#include "tests/support/Archiveformulas.h"

#include <gtest/gtest.h>

using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::FormulaCase;
using zorvan::clsRowSet;

namespace {

// T and N are built anew for each test, so a test may add rows or tables without affecting the
// others.
class FnlookupTest : public testsupport::ArchiveFormulaTest {
protected:
    void SetUp() override {
        // Text keys; the lookup field "@0" reads Valore.
        clsRowSet* t = AddTable(archive, "T", "X,Y,Valore", "TTT");
        ASSERT_NE(t, nullptr);
        // Two rows share the key A, so a read by A alone has to give the first one, and the second
        // key is needed to reach 11.
        AddValues(*t, {"A", "B", "10"});
        AddValues(*t, {"A", "C", "11"});
        AddValues(*t, {"d'Aosta", "", "12"});
        AddValues(*t, {"E", "", ""});
        // Numeric keys for the nearest reads.
        clsRowSet* n = AddTable(archive, "N", "X,Valore", "LT");
        ASSERT_NE(n, nullptr);
        // The keys are out of order on purpose: a nearest read that took the first match without
        // sorting would return the wrong row.
        AddValues(*n, {"20", "v20"});
        AddValues(*n, {"5", "v5"});
        AddValues(*n, {"10", "v10"});
    }

    int RowCount(const char* table) {
        const clsRowSet* rs = archive.FindRowSet(table);
        // A missing table gives -1, which differs from an empty table's 0.
        return rs ? rs->GetRowCount() : -1;
    }
};

} // namespace

TEST_F(FnlookupTest, ExactReads) {
    // Code 14 separates "no such row" from a found row whose field is empty, where the text is
    // empty but the code is 0. In the last case the failed read is not equal to '', so IF takes
    // its second branch.
    const FormulaCase cases[] = {
        {"FT('T', 'A')", "10", 0},
        {"FT('T', 'A', 'C')", "11", 0},
        {"FT('T', \"d'Aosta\")", "12", 0},
        // A found row with an empty field is no failure.
        {"FT('T', 'E')", "", 0},
        {"FT('T', 'Z')", "", 14},
        {"FT('T', 'A', 'Z')", "", 14},
        {"FT('Missing', 'A')", "", 14},
        // An error operand travels through the operators.
        {"IF(FT('T', 'Z') = '', 'x', 'y')", "y", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlookupTest, DebugMarkGivesTheStatement) {
    // The text is built without looking at the tables: R does not exist in this test and N has no
    // field Y, yet both give a statement. In the FGETX case '_' marks the place of the value, and
    // the second head has none of its own, so 120 is used again.
    const FormulaCase cases[] = {
        {"FT('T?', 'A')", "select @0,X from T where X='A'", 0},
        {"FT('T?', 'A', 'B')", "select @0,X,Y from T where X='A' and Y='B'", 0},
        {"FTY('T?', 2, 'A')", "select @0[2],X from T where X='A'", 0},
        {"FMAX('N?', 10)", "select @0,X from N where X>='10' order by X asc", 0},
        {"FMIN('N?', 1, 2)", "select @0,X,Y from N where X<='1' and Y<='2' order by X desc,Y desc",
         0},
        {"FLIST('T?', 'X,Y', 'Valore=1', ';')", "select X,Y from T where Valore=1", 0},
        {"FGET('T?', 'X', 'Valore=1', 'u', 'Y')", "select X,Y from T where Valore=1", 0},
        {"FGET('T?', 'X')", "", 0},
        {"FGETX('R?', 'Price', 'Da<=', 120, '_<=A')",
         "select Price from R where Da<=120 and 120<=A", 0},
    };
    CHECK_FORMULAS(cases);
    // The debug form runs nothing, also for a statement that would delete.
    EXPECT_EQ(Compute("FGET(\"delete from T?\")"), "delete from T");
    // The four rows from SetUp are all still there.
    EXPECT_EQ(RowCount("T"), 4);
}

TEST_F(FnlookupTest, ValuesAreQuotedWithTheApostropheDoubled) {
    // Doubling the apostrophe keeps the whole argument inside one literal. The second case
    // therefore looks for a key with that odd text and finds none, where an unquoted value would
    // have matched A.
    const FormulaCase cases[] = {
        {"FT('T?', \"d'Aosta\")", "select @0,X from T where X='d''Aosta'", 0},
        // A value cannot close its literal and add a condition of its own.
        {"FT('T', \"Z' or X='A\")", "", 14},
        {"FMIN('T?', \"a'b\")", "select @0,X from T where X<='a''b' order by X desc", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlookupTest, NearestReadsOverNumericKeys) {
    // FMAX takes the smallest key not below the argument and FMIN the largest not above it. For 11
    // these are 20 and 10, an exact key such as 10 or 20 finds itself, and beyond either end there
    // is no row.
    const FormulaCase cases[] = {
        {"FMAX('N', 10)", "v10", 0}, {"FMAX('N', 11)", "v20", 0}, {"FMAX('N', 21)", "", 14},
        {"FMIN('N', 11)", "v10", 0}, {"FMIN('N', 20)", "v20", 0}, {"FMIN('N', 4)", "", 14},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlookupTest, CallsRefusedBeforeAnythingRuns) {
    // Each call has too few, too many or empty arguments, or one that is an error already. All
    // give 14, the same code as a row that was not found.
    const FormulaCase cases[] = {
        {"FT('', 'A')", "", 14},
        {"FT('T')", "", 14},
        {"FT('T', 'A', 'B', 'C')", "", 14},
        {"FTY('T', 1)", "", 14},
        {"FLIST('T', 'X', 'Y=1')", "", 14},
        {"FGET('T', 'X')", "", 14},
        {"FGETX('T')", "", 14},
        // An error argument is refused too.
        {"FT('T', FT('T', 'Z'))", "", 14},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlookupTest, ArrayElementOfTheLookupField) {
    clsRowSet* a = AddTable(archive, "Arr", "X,Valore", "Tt");
    ASSERT_NE(a, nullptr);
    const int row = AddValues(*a, {"A", "e0"});
    // The lower-case letter t makes Valore an array field. Element 2 is filled directly, while
    // AddValues above wrote element 0.
    a->SetTextField(1, "e2", row, 2);
    EXPECT_EQ(Compute("FTY('Arr', 2, 'A')"), "e2");
    EXPECT_EQ(Compute("FTY('Arr', 0, 'A')"), "e0");
}

TEST_F(FnlookupTest, GetWithAStatementReadsOnly) {
    EXPECT_EQ(Compute("FGET(\"select Valore from T where X='A' and Y='C'\")"), "11");
    EXPECT_EQ(Compute("FGET('select Y from T where X=''A''')"), "B");
    // A statement that would change data fails and deletes nothing.
    EXPECT_EQ(Compute("FGET(\"delete from T where X='A'\")"), "error 14");
    // Leading blanks and capitals must not hide the kind of statement.
    EXPECT_EQ(Compute("FGET('  DELETE from T')"), "error 14");
    EXPECT_EQ(RowCount("T"), 4);
    EXPECT_EQ(Compute("FGET(\"insert into T(X,Valore) values('Z','1')\")"), "error 14");
    EXPECT_EQ(RowCount("T"), 4);
    EXPECT_EQ(Compute("FGET(\"update T set Valore='0' where X='A'\")"), "error 14");
    EXPECT_EQ(Compute("FT('T', 'A')"), "10");
    // The statements refused above are valid ones.
    EXPECT_TRUE(
        archive.SqlExecute("insert into T(X,Valore) values('Z','1')", zorvan::QueryRows::All));
    EXPECT_EQ(RowCount("T"), 5);
    // With separate arguments the order is table, field and condition. Two rows match, and the
    // first one gives B.
    EXPECT_EQ(Compute("FGET('T', 'Y', \"X='A'\")"), "B");
}

TEST_F(FnlookupTest, ConditionHeadsAndValues) {
    clsRowSet* r = AddTable(archive, "R", "Da,A,Price", "LLT");
    ASSERT_NE(r, nullptr);
    AddValues(*r, {"0", "100", "low"});
    AddValues(*r, {"101", "200", "high"});
    // A range lookup with one value against two fields. For 120 both rows have Da<=120, but only
    // the second has 120<=A, which gives "high". For 250 no row has A large enough. FGETX does not
    // quote its values, so the text keys carry their own quotes.
    const FormulaCase cases[] = {
        {"FGETX('R', 'Price', 'Da<=', 120, '_<=A')", "high", 0},
        {"FGETX('R', 'Price', 'Da<=', 50, '_<=A')", "low", 0},
        {"FGETX('R', 'Price', 'Da<=', 250, '_<=A')", "", 14},
        {"FGETX('T', 'Valore', 'X=', \"'A'\", 'Y=', \"'C'\")", "11", 0},
        {"FGETX('T?', 'Valore', 'X=', \"'A'\", 'Y=', \"'C'\")",
         "select Valore from T where X='A' and Y='C'", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlookupTest, ValuesByTheLeadingFields) {
    clsRowSet* k = AddTable(archive, "K", "K1,K2,V", "TTT");
    ASSERT_NE(k, nullptr);
    AddValues(*k, {"a", "b", "ab"});
    AddValues(*k, {"a", "c'd", "acd"});
    // The number of values decides which field is read: with two values it is the third field, V.
    // With one value it is the second, K2, so 'a' alone gives b.
    const FormulaCase cases[] = {
        {"FGETV('K?', 'a', 'b')", "select V from K where K1='a' and K2='b'", 0},
        {"FGETV('K', 'a', 'b')", "ab", 0},
        {"FGETV('K', 'a', \"c'd\")", "acd", 0},
        {"FGETV('K', 'a')", "b", 0},
        {"FGETV('Missing', 'a')", "", 14},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlookupTest, ConditionHeadsFromTheDefinition) {
    // Built by hand because the condition heads sit in the definition's extraText, which the
    // AddTable calls in these tests do not pass.
    auto* table = new clsRowSet(&archive, clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    def.Set(nullptr,
            {.name = "H", .fields = "Code,Age,Name", .letters = "LLT", .extraText = "Code=, Age>"});
    // The definition is set before the table is added under its name and before rows are written,
    // so the rows already have fields to go into.
    ASSERT_TRUE(table->SetTableInfo(def));
    ASSERT_GE(archive.AddNamedRowSet("H", table), 0);
    AddValues(*table, {"7", "20", "young"});
    AddValues(*table, {"7", "40", "old"});
    // The heads "Code=" and "Age>" take the values 7 and 30 in turn. Only the row with age 40
    // passes 30, while both pass 10 and the first one, young, is returned.
    const FormulaCase cases[] = {
        {"FGETF('H?', 'Name', 7, 30)", "select Name from H where Code=7 and Age>30", 0},
        {"FGETF('H', 'Name', 7, 30)", "old", 0},
        {"FGETF('H', 'Name', 7, 10)", "young", 0},
        {"FGETF('H?', 'Name', 7)", "select Name from H where Code=7 and Age>", 0},
        // A head waiting for a value past the last argument reads empty text.
        {"FGETF('H?', 'Name')", "select Name from H where Code= and Age>", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlookupTest, ListOfEveryMatchingRow) {
    clsRowSet* l = AddTable(archive, "L", "K,A,B,Rng", "LLLT");
    ASSERT_NE(l, nullptr);
    AddValues(*l, {"1", "1", "2", "m"});
    AddValues(*l, {"2", "9", "9", "x"});
    AddValues(*l, {"1", "3", "4", "c"});
    // Fields are joined within a row and then across rows with the same separator: the two rows
    // with K=1 give 1;2 and 3;4. A list without a single row is the error 14, not empty text.
    const FormulaCase cases[] = {
        {"FLIST('L', 'A,B', 'K=1', ';')", "1;2;3;4", 0},
        // The select itself refuses a name that is no field.
        {"FLIST('L', 'A,Nope,B', 'K=1', '-')", "", 14},
        {"FLIST('L', 'A,B', 'K=5', ';')", "", 14},
    };
    CHECK_FORMULAS(cases);

    // Ranges: only rows whose Rng lies in a range [X, Y] of the key.
    clsRowSet* g = AddTable(archive, "G", "X,Y,Valore", "TTT");
    ASSERT_NE(g, nullptr);
    // K1 has two ranges, a to d and l to n. The Rng values m and c each lie in one of them and x
    // lies in neither, so the A values 1 and 3 remain. K2 spans a to z and keeps all three rows.
    AddValues(*g, {"a", "d", "K1"});
    AddValues(*g, {"l", "n", "K1"});
    AddValues(*g, {"a", "z", "K2"});
    EXPECT_EQ(Compute("FLIST('L', 'A', 'K>0', ',', 'Rng', 'G', 'K1')"), "1,3");
    EXPECT_EQ(Compute("FLIST('L', 'A', 'K>0', ',', 'Rng', 'G', 'K2')"), "1,9,3");
}

TEST_F(FnlookupTest, InterpolatedReads) {
    clsRowSet* p = AddTable(archive, "P", "X,Valore", "FF");
    ASSERT_NE(p, nullptr);
    // Stored with the larger X first, so the function has to find the neighbours itself.
    AddValues(*p, {"20", "200"});
    AddValues(*p, {"10", "100"});
    clsRowSet* q = AddTable(archive, "Q", "X,Valore", "FF");
    ASSERT_NE(q, nullptr);
    AddValues(*q, {"10", "100"});
    AddValues(*q, {"20", "105"});
    // Between two points the value is linear: for 12.5 it is 100 + 2.5/10 * 100 = 125. Above the
    // last point its value is kept, so 25 gives 200. For Q at 11 the line gives 100.5 and the
    // answer is the whole number 100. Wrong argument counts give code 8 and a missing table 15.
    const FormulaCase cases[] = {
        {"FINTER('P', 15)", "150", 0},
        {"FINTER('P', 12.5)", "125", 0},
        {"FINTER('P', 10)", "100", 0},
        {"FINTER('P', 25)", "200", 0},
        // Below the table the lower point is (0, 0): kept as the tables
        // written for it expect.
        {"FINTER('P', 5)", "50", 0},
        {"FINTER('Q', 11)", "100", 0},
        {"FINTER('P')", "", 8},
        {"FINTER('P', 1, 2)", "", 8},
        {"FINTER('Missing', 1)", "", 15},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnlookupTest, NoHandleStaysOpen) {
    // Taken after SetUp, so it counts the test tables and any later rise is a handle left open.
    const int before = archive.GetRowSetCount();
    // The list mixes reads that succeed, reads that find nothing and a refused statement, because
    // a handle is most easily left open on the way out of a failure.
    for (const char* f : {"FT('T', 'A')", "FT('T', 'Z')", "FMAX('N', 11)", "FINTER('N', 7)",
                          "FGET(\"delete from T\")", "FLIST('T', 'X', 'Y=1', ';')"}) {
        Compute(f);
        EXPECT_EQ(archive.GetRowSetCount(), before) << f;
    }
}
