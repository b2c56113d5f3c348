// Joins whose keys are integer cells compare them by value; keys of any
// other kind, or of two kinds, compare as the cells themselves do. Both ways
// give the same rows in the same order: sorted by every key in turn, each
// row of the kept side met by every equal row of the other, unmatched rows
// alone beside empty cells.
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "tests/query/Statementcases.h"
#include "tests/support/Rowsets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::Define;
using testsupport::RowsText;
using testsupport::RunStatementCases;
using testsupport::StatementCase;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

// L(x L, y L, n T) and R(x L, y L, v T) for keys of two integer columns;
// T(t T, n T) and D(d F, n T) for keys of a text and of a float column.
class SqlJoinKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(archive.Reset(), 1);
        ASSERT_TRUE(Define(l, "L", "x,y,n", "LLT"));
        ASSERT_TRUE(Define(r, "R", "x,y,v", "LLT"));
        ASSERT_TRUE(Define(t, "T", "t,n", "TT"));
        ASSERT_TRUE(Define(d, "D", "d,n", "FT"));
        zorvan::clsUser* user = archive.GetCurrentUser();
        ASSERT_NE(user, nullptr);
        user->RegisterRowSet("L", &l);
        user->RegisterRowSet("R", &r);
        user->RegisterRowSet("T", &t);
        user->RegisterRowSet("D", &d);
    }
    static void Fill(clsRowSet& rs, const std::vector<std::vector<const char*>>& rows) {
        for (const auto& texts : rows) {
            const int at = rs.NewRow(false);
            for (int col = 0; col < static_cast<int>(texts.size()); ++col)
                rs.SetTextField(col, texts[static_cast<std::size_t>(col)], at);
        }
    }

    clsArchivio archive;
    clsRowSet l{&archive, clsRowSet::kKindTable};
    clsRowSet r{&archive, clsRowSet::kKindTable};
    clsRowSet t{&archive, clsRowSet::kKindTable};
    clsRowSet d{&archive, clsRowSet::kKindTable};
};

TEST_F(SqlJoinKeysTest, RowsComeInKeyOrderWhateverTheKindOfTheKeys) {
    // First keys tie and the second decides; keys at both ends of the
    // integer range; a key on one side only, on either side; repeats on
    // both sides.
    Fill(l, {{"1", "2", "l12"},
             {"2147483647", "0", "lmax"},
             {"1", "1", "l11"},
             {"-2147483648", "5", "lmin"},
             {"2", "1", "l21"},
             {"-3", "1", "l-3"},
             {"1", "1", "l11bis"}});
    Fill(r, {{"1", "3", "r13"},
             {"1", "1", "r11"},
             {"2147483647", "0", "rmax"},
             {"-3", "1", "r-3"},
             {"1", "1", "r11bis"},
             {"2", "1", "r21"},
             {"-2147483648", "4", "rmin"}});
    Fill(t, {{"2", "t2"}, {"1", "t1"}, {"10", "t10"}});
    Fill(d, {{"2", "t2"}, {"0.5", "x"}, {"1", "t10"}});
    const std::vector<StatementCase> cases = {
        {"select * from L left join R on L.x=R.x L.y=R.y", 9,
         "-2147483648|5|lmin|0|0|;-3|1|l-3|-3|1|r-3;1|1|l11|1|1|r11;1|1|l11|1|1|r11bis;"
         "1|1|l11bis|1|1|r11;1|1|l11bis|1|1|r11bis;1|2|l12|0|0|;2|1|l21|2|1|r21;"
         "2147483647|0|lmax|2147483647|0|rmax"},
        {"select * from L right join R on L.x=R.x L.y=R.y", 9,
         "0|0||-2147483648|4|rmin;-3|1|l-3|-3|1|r-3;1|1|l11|1|1|r11;1|1|l11bis|1|1|r11;"
         "1|1|l11|1|1|r11bis;1|1|l11bis|1|1|r11bis;0|0||1|3|r13;2|1|l21|2|1|r21;"
         "2147483647|0|lmax|2147483647|0|rmax"},
        {"select * from L inner join R on L.x=R.x", 13,
         "-2147483648|5|lmin|-2147483648|4|rmin;-3|1|l-3|-3|1|r-3;1|2|l12|1|3|r13;1|2|l12|1|1|r11;"
         "1|2|l12|1|1|r11bis;1|1|l11|1|3|r13;1|1|l11|1|1|r11;1|1|l11|1|1|r11bis;"
         "1|1|l11bis|1|3|r13;1|1|l11bis|1|1|r11;1|1|l11bis|1|1|r11bis;2|1|l21|2|1|r21;"
         "2147483647|0|lmax|2147483647|0|rmax"},
        // The joined rows sorted again: the first key descending, ties by
        // the second.
        {"select * from L inner join R on L.x=R.x order by L.x desc, R.y", 13,
         "2147483647|0|lmax|2147483647|0|rmax;2|1|l21|2|1|r21;1|2|l12|1|1|r11;1|2|l12|1|1|r11bis;"
         "1|1|l11|1|1|r11;1|1|l11|1|1|r11bis;1|1|l11bis|1|1|r11;1|1|l11bis|1|1|r11bis;"
         "1|2|l12|1|3|r13;1|1|l11|1|3|r13;1|1|l11bis|1|3|r13;-3|1|l-3|-3|1|r-3;"
         "-2147483648|5|lmin|-2147483648|4|rmin"},
        // A text key compares as text: "t10" sorts between "t1" and "t2".
        {"select * from T left join D on T.n=D.n", 3, "1|t1|0|;10|t10|1|t10;2|t2|2|t2"},
        // An integer key and a float or a text key compare as their cells
        // do: never equal, not even 1 and 1.0.
        {"select * from L left join D on L.x=D.d", 7,
         "-2147483648|5|lmin|0|;-3|1|l-3|0|;1|2|l12|0|;1|1|l11|0|;1|1|l11bis|0|;2|1|l21|0|;"
         "2147483647|0|lmax|0|"},
        {"select * from T left join L on T.t=L.x", 3, "1|t1|0|0|;10|t10|0|0|;2|t2|0|0|"},
    };
    RunStatementCases(archive, cases);
}

TEST_F(SqlJoinKeysTest, AnEmptySideKeepsOrDropsEveryRowOfTheOther) {
    Fill(l, {{"2", "0", "l2"}, {"1", "0", "l1"}});
    const std::vector<StatementCase> cases = {
        {"select * from L left join R on L.x=R.x", 2, "1|0|l1|0|0|;2|0|l2|0|0|"},
        {"select * from L right join R on L.x=R.x", 0, ""},
        {"select * from L inner join R on L.x=R.x", 0, ""},
        {"select * from R left join L on R.x=L.x", 0, ""},
        {"select * from R right join L on R.x=L.x", 2, "0|0||1|0|l1;0|0||2|0|l2"},
    };
    RunStatementCases(archive, cases);
}

} // namespace
