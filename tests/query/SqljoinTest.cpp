/*
 * Runs join statements on small tables held in memory and checks both the number Execute answers
 * and the cells of the rows built. A fixture registers three empty tables by address with the
 * archive's current user; a test fills them afterwards, and the statements find them by name.
 * Expected rows are written with "|" between cells and ";" between rows, a side without a row
 * showing its empty cells, 0 for a number and nothing for a text. A negative answer stands for a
 * statement that failed. Later tests go below the text, to the bits of the values, the class of
 * the cells and whether rows are copies or the table's own.
 */
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "query/Sqlstatements.h"
#include "table/Clsformulafield.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "tests/query/Statementcases.h"
#include "tests/support/Rowsets.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsString;
using testsupport::Define;
using testsupport::RowsText;
using testsupport::RunStatementCases;
using testsupport::StatementCase;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

// Tables of keys and names: A(id L auto-increment, n T), B(idA L, v T),
// C(k L, w T), each filled by Fill.
class SqlJoinTest : public ::testing::Test {
protected:
    // The asserts here are fatal: if one fails, GoogleTest skips the test's body, so no test runs
    // on a half-registered archive. The tables are registered while still empty.
    void SetUp() override {
        ASSERT_EQ(archive.Reset(), 1);
        ASSERT_TRUE(Define(a, "A", "id,n", "LT", 0, 100));
        ASSERT_TRUE(Define(b, "B", "idA,v", "LT"));
        ASSERT_TRUE(Define(c, "C", "k,w", "LT"));
        zorvan::clsUser* user = archive.GetCurrentUser();
        ASSERT_NE(user, nullptr);
        user->RegisterRowSet("A", &a);
        user->RegisterRowSet("B", &b);
        user->RegisterRowSet("C", &c);
    }
    // Rows keep the order of the list, so a row's index is its place there. The key is written
    // explicitly, for A's counted id too, which lets a test repeat a key or leave gaps.
    static void Fill(clsRowSet& rs, const std::vector<std::pair<int, const char*>>& rows) {
        for (const auto& [key, text] : rows) {
            const int at = rs.NewRow(false);
            rs.SetIntField(0, key, at);
            rs.SetTextField(1, text, at);
        }
    }
    static std::string Names(const clsRowSet& rs) { return rs.GetFieldsText().ToStd(); }

    // The tables are built with the archive's address, so the archive is declared before them and,
    // as members go in reverse order, destroyed after them.
    clsArchivio archive;
    clsRowSet a{&archive, clsRowSet::kKindTable};
    clsRowSet b{&archive, clsRowSet::kKindTable};
    clsRowSet c{&archive, clsRowSet::kKindTable};
};

// Key 3 is on both sides, 1 only in A and 2 only in B, so each kind of join gives a different
// result. The last two cases check that the word "join" may be left out after "left" and that
// keywords may be in capitals.
TEST_F(SqlJoinTest, KeysOnOneSideOnlyKeepTheirSideAlone) {
    // Both tables get key 3 first, while the expected rows begin with the lower key: the order
    // checked is that of the keys, not of the tables.
    Fill(a, {{3, "a3"}, {1, "a1"}});
    Fill(b, {{3, "b3"}, {2, "b2"}});
    RunStatementCases(archive,
                      {
                          {"select * from A left join B on A.id=B.idA", 2, "1|a1|0|;3|a3|3|b3"},
                          {"select * from A right join B on A.id=B.idA", 2, "0||2|b2;3|a3|3|b3"},
                          {"select * from A inner join B on A.id=B.idA", 1, "3|a3|3|b3"},
                          {"select * from A left B on A.id=B.idA", 2, "1|a1|0|;3|a3|3|b3"},
                          {"SELECT * FROM A LEFT JOIN B ON A.id=B.idA", 2, "1|a1|0|;3|a3|3|b3"},
                      });
}

// Each left row of a key meets each right row of it: 2 x 2 rows for key 1 and 1 x 2 for key 2 make
// 6. No key lacks a partner, so all three kinds must give the same rows.
TEST_F(SqlJoinTest, EqualKeysOnBothSidesMeetEveryOtherRow) {
    Fill(a, {{1, "x"}, {1, "y"}, {2, "z"}});
    Fill(b, {{1, "p"}, {1, "q"}, {2, "r"}, {2, "s"}});
    for (const char* kind : {"left", "right", "inner"}) {
        clsSqlRowSet rs(&archive);
        // Ordering by both text columns fixes the order inside a run of equal keys, so one
        // expected text serves for every kind.
        const std::string statement =
            std::string("select * from A ") + kind + " join B on A.id=B.idA order by A.n,B.v";
        EXPECT_EQ(rs.Execute(statement.c_str()), 6) << kind;
        EXPECT_EQ(RowsText(rs), "1|x|1|p;1|x|1|q;1|y|1|p;1|y|1|q;2|z|2|r;2|z|2|s") << kind;
    }
}

// An inner join that finds no pair answers 0, an empty result and not a failure, while the outer
// joins still list each row of the side they keep.
TEST_F(SqlJoinTest, NoMatchAtAll) {
    Fill(a, {{1, "a1"}, {5, "a5"}});
    Fill(b, {{2, "b2"}, {7, "b7"}});
    RunStatementCases(archive,
                      {
                          {"select * from A left join B on A.id=B.idA", 2, "1|a1|0|;5|a5|0|"},
                          {"select * from A right join B on A.id=B.idA", 2, "0||2|b2;0||7|b7"},
                          {"select * from A inner join B on A.id=B.idA", 0, ""},
                      });
}

// Columns come as the left table's, then the right one's, each name prefixed with its table; the
// type letters follow the same order.
TEST_F(SqlJoinTest, ColumnsAreQualifiedWithTheirTable) {
    Fill(a, {{1, "a1"}});
    Fill(b, {{1, "b1"}});
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select * from A left join B on A.id=B.idA"), 1);
    EXPECT_EQ(Names(rs), "A.id,A.n,B.idA,B.v");
    EXPECT_EQ(rs.GetFieldTypes().ToStd(), "LTLT");
}

// The tables exist and hold matching keys, so the answer comes from the form of the clause alone.
// It is -3 here, distinct from the -1 given for names that can't be resolved.
TEST_F(SqlJoinTest, AClauseWithoutOnAnswersMinusThree) {
    Fill(a, {{1, "a1"}});
    Fill(b, {{1, "b1"}});
    RunStatementCases(archive, {
                                   {"select * from A left join B", -3, ""},
                                   {"select * from A left join B where A.id=1", -3, ""},
                                   {"select * from A inner B A.id=B.idA", -3, ""},
                                   {"select * from A left join", -3, ""},
                               });
}

// An unknown field or table on either side of the join answers -1. So does a bare field name in
// the where or in the order by, even one like v that only one table has.
TEST_F(SqlJoinTest, BadFieldsAndTablesFail) {
    Fill(a, {{1, "a1"}, {2, "a2"}});
    Fill(b, {{1, "b1"}});
    RunStatementCases(archive, {
                                   {"select * from A left join B on A.nothing=B.idA", -1, ""},
                                   {"select * from A left join B on A.id=B.nothing", -1, ""},
                                   {"select * from A left join Nessuna on A.id=Nessuna.x", -1, ""},
                                   {"select * from Nessuna left join B on Nessuna.x=B.idA", -1, ""},
                                   // The where names qualified fields only.
                                   {"select * from A left join B on A.id=B.idA where id=1", -1, ""},
                                   {"select * from A left join B on A.id=B.idA order by v", -1, ""},
                               });
    clsSqlRowSet rs(&archive);
    // The plain select must succeed first, so that the -1 below is the join step's own answer.
    // That step gives two key fields on the left against one on the right.
    ASSERT_EQ(rs.Execute("select * from A"), 2);
    EXPECT_EQ(rs.Join(1, "*", "A.id,A.n", "B.idA", "B"), -1);
}

// The where sees the joined rows, empty cells included: B.v='' finds a3, which has no partner in
// B. The having is applied to A before the join, which is why it can use the bare name id.
TEST_F(SqlJoinTest, WhereHavingAndOrderApplyToTheJoinedRows) {
    Fill(a, {{1, "a1"}, {2, "a2"}, {3, "a3"}});
    Fill(b, {{1, "b1"}, {2, "b2"}, {2, "b2bis"}});
    RunStatementCases(
        archive, {
                     {"select * from A left join B on A.id=B.idA where B.idA=2 order by B.v desc",
                      2, "2|a2|2|b2bis;2|a2|2|b2"},
                     {"select * from A left join B on A.id=B.idA where B.v='' ", 1, "3|a3|0|"},
                     // The having text selects the first table's rows.
                     {"select * from A left join B on A.id=B.idA having id>2", 1, "3|a3|0|"},
                 });
}

// Key pairs are separated by a blank and must all be equal: the B row "1, other" matches on the
// number but not on the text, and drops out. The second step takes its key from B, the right side
// of the first, so row 1 finds nothing in C and row 2 finds c2.
TEST_F(SqlJoinTest, SeveralJoinsAndSeveralKeys) {
    Fill(a, {{1, "x"}, {2, "y"}});
    Fill(b, {{1, "x"}, {1, "other"}, {2, "y"}});
    Fill(c, {{2, "c2"}});
    RunStatementCases(
        archive, {
                     {"select * from A inner join B on A.id=B.idA A.n=B.v", 2, "1|x|1|x;2|y|2|y"},
                     {"select * from A left join B on A.id=B.idA A.n=B.v left join C on "
                      "B.idA=C.k",
                      2, "1|x|1|x|0|;2|y|2|y|2|c2"},
                 });
}

// The two tables share no key, so a left join that had read the pair would answer 2, one row for
// each row of A. Only pairing every row with every other gives 2 x 2 = 4.
TEST_F(SqlJoinTest, NoKeyPairMeansEveryRowMeetsEveryRow) {
    Fill(a, {{1, "a1"}, {2, "a2"}});
    Fill(b, {{7, "b7"}, {8, "b8"}});
    clsSqlRowSet rs(&archive);
    // Blanks around "=" leave the right side empty: no pair is read.
    EXPECT_EQ(
        zorvan::ExecuteSelect(rs, "select * from A left join B on A.id = B.idA", {}), 4);
}

// The having leaves no row of A before the join starts. A right join still lists both rows of B
// beside empty cells, while a left join has nothing to keep and answers 0.
TEST_F(SqlJoinTest, RightJoinOfAnEmptySelectionListsTheRightRows) {
    Fill(a, {{1, "a1"}});
    Fill(b, {{1, "b1"}, {2, "b2"}});
    RunStatementCases(archive, {
                                   {"select * from A right join B on A.id=B.idA having id>5", 2,
                                    "0||1|b1;0||2|b2"},
                                   {"select * from A left join B on A.id=B.idA having id>5", 0, ""},
                               });
}

TEST_F(SqlJoinTest, JoinedRowsAreCopiesAndTakeNoCounterValue) {
    Fill(a, {{1, "a1"}, {2, "a2"}});
    Fill(b, {{2, "b2"}, {3, "b3"}});
    // A's id is auto-increment, so building a joined row from A's columns could draw a number from
    // its counter. The value is taken before the joins and must be the same after each of them.
    const int counter = a.GetDefinition().GetAutoIncCounter();
    for (const char* kind : {"left", "right", "inner"}) {
        clsSqlRowSet rs(&archive);
        const std::string statement =
            std::string("select * from A ") + kind + " join B on A.id=B.idA";
        ASSERT_GT(rs.Execute(statement.c_str()), 0) << kind;
        EXPECT_EQ(a.GetDefinition().GetAutoIncCounter(), counter) << kind;
        EXPECT_EQ(rs.GetSource(), nullptr);
        // Writes into the first joined row, on the columns that came from A. The table texts
        // compared after the loop show that nothing reached the tables; the assert above makes
        // sure that row 0 exists.
        rs.SetTextField(1, "changed", 0);
        rs.SetIntField(0, 99, 0);
    }
    EXPECT_EQ(RowsText(a), "1|a1;2|a2");
    EXPECT_EQ(RowsText(b), "2|b2;3|b3");
    EXPECT_EQ(a.GetRowCount(), 2);
}

// Row 0 of A is the one the where would select, so a delete that ignored the join or carried it
// out would show in the flags checked below.
TEST_F(SqlJoinTest, DeleteWithAJoinIsRefusedAndDeletesNothing) {
    Fill(a, {{1, "a1"}, {2, "a2"}});
    Fill(b, {{1, "b1"}});
    clsSqlRowSet rs(&archive);
    EXPECT_EQ(rs.Execute("delete from A left join B on A.id=B.idA where B.idA=1"), -1);
    EXPECT_FALSE(a.IsRowDeleted(0));
    EXPECT_FALSE(a.IsRowDeleted(1));
}

// The deleted b2 has the key of the living a2, which must therefore come out as a row without a
// partner. The deleted a1 gives no row, although b1 is still there to meet it.
TEST_F(SqlJoinTest, DeletedRowsTakeNoPart) {
    Fill(a, {{1, "a1"}, {2, "a2"}});
    Fill(b, {{1, "b1"}, {2, "b2"}});
    a.DeleteRow(0, false);
    b.DeleteRow(1, false);
    RunStatementCases(archive, {{"select * from A left join B on A.id=B.idA", 1, "2|a2|0|"}});
}

// Cells of every kind are copied into the joined rows as they are; the
// side a row does not meet has the cells of a row never written.
TEST_F(SqlJoinTest, JoinedCellsOfEveryKindAreTheirSidesOwn) {
    clsRowSet k{&archive, clsRowSet::kKindTable};
    clsRowSet m{&archive, clsRowSet::kKindTable};
    ASSERT_TRUE(Define(k, "K", "k,f,d,t", "LFDT"));
    ASSERT_TRUE(Define(m, "M", "j,c,b,g,h", "LCBFI"));
    archive.GetCurrentUser()->RegisterRowSet("K", &k);
    archive.GetCurrentUser()->RegisterRowSet("M", &m);
    // Every value is given as text and converted by its column, so one helper fills tables of any
    // column types.
    const auto add = [](clsRowSet& rs, std::vector<const char*> texts) {
        const int at = rs.NewRow(false);
        for (int col = 0; col < static_cast<int>(texts.size()); ++col)
            rs.SetTextField(col, texts[static_cast<std::size_t>(col)], at);
    };
    // Key 2 is row 0 and key 1 is row 1, so the joined rows, which come by key, begin with K's row
    // 1. Both rows of M have key 1; key 2 meets nothing.
    add(k, {"2", "2.25", "31/03/2024", "due"});
    add(k, {"1", "-1.5", "01/01/2023", "uno"});
    add(m, {"1", "12.34", "1", "0.125", "7"});
    add(m, {"1", "0.5", "0", "-8", "-3"});
    // A "|" is put before each cell, the first one too, so the text of a joined row is simply the
    // texts of its two sides put together.
    const auto text = [](const clsRowSet& rs, int row) {
        std::string out;
        for (int col = 0; col < rs.GetColCount(); ++col)
            out += "|" + rs.GetTextField(col, row).ToStd();
        return out;
    };
    // The texts of a row of M never written, from a table of its definition.
    clsRowSet blank{&archive, clsRowSet::kKindTable};
    ASSERT_TRUE(Define(blank, "Vuota", "j,c,b,g,h", "LCBFI"));
    const std::string none = text(blank, blank.NewRow(false));
    clsSqlRowSet rs(&archive);
    // Key 1 meets both rows of M and key 2 none, which makes 2 + 1 rows.
    ASSERT_EQ(rs.Execute("select * from K left join M on K.k=M.j"), 3);
    EXPECT_EQ(text(rs, 0), text(k, 1) + text(m, 0));
    EXPECT_EQ(text(rs, 1), text(k, 1) + text(m, 1));
    EXPECT_EQ(text(rs, 2), text(k, 0) + none);
}

// Whole numbers, fractions and texts at their edges: texts of no byte, of as
// many bytes as a cell keeps in itself and of one more, and far longer. Each
// joined cell holds exactly its side's value, whichever side keeps its rows.
TEST_F(SqlJoinTest, PlainValuesAtTheirEdgesJoinExactly) {
    struct Values {
        int key;
        int number;
        double fraction;
        std::string text;
    };
    // Key 1 is twice on each side, key 2 once on each, 3 and 4 only on the left and 9 only on the
    // right. That gives 7 rows for the left join, 6 for the right and 5 for the inner one.
    const std::vector<Values> left = {{3, INT_MIN, -0.0, ""},
                                      {1, INT_MAX, 0.1, std::string(15, 'a')},
                                      {2, -1, 1e300, std::string(16, 'b')},
                                      {1, 0, -2.5, std::string(200, 'c')},
                                      {4, 7, 3.0, "da sola"}};
    const std::vector<Values> right = {{1, 5, 0.25, std::string(40, 'd')},
                                       {2, -7, -1e-300, "x"},
                                       {1, 6, 2.0, ""},
                                       {9, 1, 1.0, "a destra"}};
    clsRowSet p{&archive, clsRowSet::kKindTable};
    clsRowSet q{&archive, clsRowSet::kKindTable};
    ASSERT_TRUE(Define(p, "P", "k,n,f,t", "LLFT"));
    ASSERT_TRUE(Define(q, "Q", "k,m,g,u", "LLFT"));
    archive.GetCurrentUser()->RegisterRowSet("P", &p);
    archive.GetCurrentUser()->RegisterRowSet("Q", &q);
    const auto fill = [](clsRowSet& rs, const std::vector<Values>& rows) {
        for (const Values& v : rows) {
            const int at = rs.NewRow(false);
            rs.SetIntField(0, v.key, at);
            rs.SetIntField(1, v.number, at);
            rs.SetDoubleField(2, v.fraction, at);
            rs.SetTextField(3, clsString(v.text.c_str()), at);
        }
    };
    fill(p, left);
    fill(q, right);
    // A row's cells as bits and bytes: -0.0 is not 0.0 here.
    const auto cellsOf = [](const clsRowSet& rs, int row, int first) {
        // The bits are compared because std::to_string writes a double with six decimals, in which
        // -1e-300 could not be told from -0.0.
        const double fraction = static_cast<double>(rs.GetDoubleField(first + 2, row));
        return std::to_string(rs.GetIntField(first, row)) + "|" +
               std::to_string(rs.GetIntField(first + 1, row)) + "|" +
               std::to_string(std::bit_cast<std::uint64_t>(fraction)) + "|" +
               rs.GetTextField(first + 3, row).ToStd();
    };
    // A side's row as its table holds it (a fraction is stored as the table
    // rounds it), or the empty cells of a side without a row.
    const auto sideRow = [&](const clsRowSet& rs, int row) {
        // The third 0 is the bit pattern of 0.0, so the fraction of a missing side must be
        // positive zero; -0.0 would give another number.
        return row < 0 ? std::string("0|0|0|") : cellsOf(rs, row, 0);
    };
    struct Kind {
        const char* word;
        bool keepLeft;
        bool keepRight;
    };
    for (const Kind kind :
         {Kind{"left", true, false}, Kind{"right", false, true}, Kind{"inner", false, false}}) {
        // The joined rows by key, each side's rows in the order they were
        // made, the kept side's (the left one but in a right join) outside.
        std::vector<std::string> expected;
        // The range 0 to 9 covers every key used above. Going up by key gives the order the join
        // must have, as the lists are compared below without sorting.
        for (int key = 0; key < 10; ++key) {
            std::vector<int> l;
            std::vector<int> r;
            for (std::size_t i = 0; i < left.size(); ++i)
                if (left[i].key == key) l.push_back(static_cast<int>(i));
            for (std::size_t i = 0; i < right.size(); ++i)
                if (right[i].key == key) r.push_back(static_cast<int>(i));
            if (l.empty() && kind.keepRight) l.push_back(-1);
            if (r.empty() && kind.keepLeft) r.push_back(-1);
            // For key 1 the left rows are 1 and 3 and the right ones 0 and 2. A left join expects
            // the pairs 1-0, 1-2, 3-0, 3-2; a right join, with the right rows outside, 1-0, 3-0,
            // 1-2, 3-2.
            for (std::size_t outer = 0; outer < (kind.keepRight ? r : l).size(); ++outer)
                for (std::size_t inner = 0; inner < (kind.keepRight ? l : r).size(); ++inner)
                    expected.push_back(sideRow(p, kind.keepRight ? l[inner] : l[outer]) + "|" +
                                       sideRow(q, kind.keepRight ? r[outer] : r[inner]));
        }
        clsSqlRowSet rs(&archive);
        const std::string statement =
            std::string("select * from P ") + kind.word + " join Q on P.k=Q.k";
        ASSERT_EQ(rs.Execute(statement.c_str()), static_cast<int>(expected.size())) << statement;
        // P has four columns, so Q's cells start at column 4 of the joined row.
        std::vector<std::string> joined;
        for (int row = 0; row < rs.GetRowCount(); ++row)
            joined.push_back(cellsOf(rs, row, 0) + "|" + cellsOf(rs, row, 4));
        EXPECT_EQ(joined, expected) << statement;
        // The sides' values were read where their rows keep them compact.
        for (const clsRowSet* side : {&p, &q})
            for (int row = 0; row < side->GetRowCount(); ++row)
                EXPECT_TRUE(side->GetRow(row)->GetRowData()->KeepsValuesCompact())
                    << statement << ", row " << row;
    }
    // Beside a side of another class of cell (a date), as the merge puts
    // the rows of P: keys 1, 1, 2, 3, 4.
    clsRowSet d{&archive, clsRowSet::kKindTable};
    ASSERT_TRUE(Define(d, "D", "k,quando", "LD"));
    archive.GetCurrentUser()->RegisterRowSet("D", &d);
    const int at = d.NewRow(false);
    d.SetIntField(0, 2, at);
    d.SetTextField(1, "31/03/2024", at);
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select * from P left join D on P.k=D.k"), 5);
    // Rows of P by rising key: 1 and 3 have key 1, row 2 has key 2, row 0 has key 3 and row 4 has
    // key 4. Only key 2 is in D, so its partner's cells are checked in joined row 2, at columns 4
    // and 5.
    const int inKeyOrder[] = {1, 3, 2, 0, 4};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(cellsOf(rs, row, 0), cellsOf(p, inKeyOrder[row], 0)) << row;
    EXPECT_EQ(rs.GetIntField(4, 2), 2);
    EXPECT_EQ(rs.GetTextField(5, 2).ToStd(), d.GetTextField(1, at).ToStd());
}

// A formula column on either side: each joined row holds a formula cell of
// its own, and the other cells are the sides' as with any other column.
TEST_F(SqlJoinTest, FormulaColumnsJoinAsFormulaCellsOfTheJoinedRows) {
    clsRowSet f{&archive, clsRowSet::kKindTable};
    // The "=" among the type letters makes g the formula column. It is given no text below, so it
    // reads as empty in the expected rows.
    ASSERT_TRUE(Define(f, "F", "k,g,n", "L=T"));
    archive.GetCurrentUser()->RegisterRowSet("F", &f);
    for (const auto& [key, text] : std::vector<std::pair<int, const char*>>{{2, "f2"}, {1, "f1"}}) {
        const int at = f.NewRow(false);
        f.SetIntField(0, key, at);
        f.SetTextField(2, text, at);
    }
    Fill(b, {{1, "b1"}, {3, "b3"}});
    for (const char* statement :
         {"select * from F left join B on F.k=B.idA", "select * from B left join F on B.idA=F.k"}) {
        SCOPED_TRACE(statement);
        clsSqlRowSet rs(&archive);
        ASSERT_EQ(rs.Execute(statement), 2);
        const bool formulaFirst = std::string(statement).find("from F") != std::string::npos;
        EXPECT_EQ(RowsText(rs), formulaFirst ? "1||f1|1|b1;2||f2|0|" : "1|b1|1||f1;3|b3|0||");
        // g is column 1 of F; when B comes first, its two columns move g to 3.
        const int formulaCol = formulaFirst ? 1 : 3;
        for (int row = 0; row < rs.GetRowCount(); ++row) {
            ASSERT_NE(rs.GetRow(row), nullptr);
            // The cast gives null for a cell of another class. It must succeed on the row where F
            // has no partner too, so the empty side also gets a real formula cell.
            const auto* cell = dynamic_cast<const zorvan::clsTFormulaField<clsString>*>(
                rs.GetRow(row)->GetField(formulaCol));
            ASSERT_NE(cell, nullptr) << row;
            // The formula cell must point to the data of the joined row it sits in; one still tied
            // to F's row would fail here.
            EXPECT_EQ(cell->GetRowData(), rs.GetRow(row)->GetRowData()) << row;
        }
    }
}

// A join step on a result that has lost a row and holds a deleted one: the
// empty slot takes no part, and the deleted row's joined row is deleted
// too, with none of its cells.
TEST_F(SqlJoinTest, AStepOverAnEmptySlotAndADeletedRow) {
    Fill(a, {{3, "a3"}, {1, "a1"}, {2, "a2"}});
    Fill(b, {{1, "b1"}, {2, "b2"}, {3, "b3"}});
    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select * from A"), 3);
    // The select lists A in table order, so index 2 is a2, which is removed, and index 1 is a1,
    // which is only marked as deleted.
    rs.RemoveRow(2);
    ASSERT_TRUE(rs.DeleteRow(1, false));
    // Key 2 gives no row, as a2 is gone and b2 is not kept. The deleted a1 is still matched by its
    // key 1: its joined row shows empty cells on the left beside b1 and carries the deleted mark.
    ASSERT_EQ(rs.Join(1, "*", "id", "B.idA", "B"), 2);
    EXPECT_EQ(RowsText(rs), "0||1|b1;3|a3|3|b3");
    EXPECT_TRUE(rs.IsRowDeleted(0));
    EXPECT_FALSE(rs.IsRowDeleted(1));
}

// A join part with no join clause in it joins nothing: the result is the
// first select's, whose rows are the table's own.
TEST_F(SqlJoinTest, AJoinPartWithoutAJoinKeepsTheFirstSelect) {
    Fill(a, {{2, "a2"}, {1, "a1"}});
    clsSqlRowSet rs(&archive);
    // The words after the table name hold no join clause, yet the statement succeeds. The rows
    // stay in table order, 2 before 1, where a join would have put them by key.
    ASSERT_EQ(rs.Execute("select * from A nothing to join"), 2);
    EXPECT_EQ(Names(rs), "A.id,A.n");
    EXPECT_EQ(RowsText(rs), "2|a2;1|a1");
    // The write goes through to A, unlike one into a joined row, which is a copy.
    rs.SetTextField(1, "changed", 1);
    EXPECT_EQ(RowsText(a), "2|a2;1|changed");
}

} // namespace
