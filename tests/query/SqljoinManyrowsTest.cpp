// Joins of tables of some hundreds of rows, keys in no order, runs of equal
// keys and keys on one side only: a join reads every row's cells in one pass
// ahead of the merge, and the rows it builds must be those a plain loop over
// every pair of rows gives, at the ends of the sides and of each run too.
// Integer keys are compared by value, read where the rows keep them compact,
// text keys as cells; one more join step takes the joined rows of the first
// as its left side.
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using testsupport::Define;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

constexpr int kRows = 300;

// Left keys 0..kRows-1 with every fifth repeating the one before; the right
// side lacks every seventh key and has keys of its own beyond kRows; the
// third table has every key twice and lacks the odd ones. Each in its own
// shuffled order.
std::vector<int> Keys(int side) {
    std::vector<int> keys;
    for (int i = 0; i < kRows; ++i) {
        if (side == 0) keys.push_back(i % 5 == 4 ? i - 1 : i);
        if (side == 1 && i % 7 != 0) keys.push_back(i % 6 == 5 ? i - 1 : i);
        if (side == 2 && i % 2 == 0) keys.insert(keys.end(), {i, i});
    }
    if (side == 1)
        for (int i = kRows; i < kRows + 20; ++i)
            keys.push_back(i);
    std::shuffle(keys.begin(), keys.end(), std::mt19937(static_cast<unsigned>(side + 11)));
    return keys;
}

// The rows a join of kind gives, by a loop over every pair; empty is each
// side's row of empty cells.
Rows Joined(const char* kind, const Rows& left, int leftKey, const Rows& right, int rightKey,
            const Row& emptyLeft, const Row& emptyRight) {
    Rows out;
    const std::string k = kind;
    const auto pair = [&](const Row& a, const Row& b) {
        Row row = a;
        row.insert(row.end(), b.begin(), b.end());
        out.push_back(row);
    };
    // The loop runs over the kept side (the right one for a right join).
    const bool keepRight = k == "right";
    const Rows& outer = keepRight ? right : left;
    const Rows& inner = keepRight ? left : right;
    const auto outerKey = static_cast<std::size_t>(keepRight ? rightKey : leftKey);
    const auto innerKey = static_cast<std::size_t>(keepRight ? leftKey : rightKey);
    for (const Row& a : outer) {
        bool met = false;
        for (const Row& b : inner)
            if (a[outerKey] == b[innerKey]) {
                keepRight ? pair(b, a) : pair(a, b);
                met = true;
            }
        if (!met && k != "inner") keepRight ? pair(emptyLeft, a) : pair(a, emptyRight);
    }
    return out;
}

Rows Sorted(Rows rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

Rows RowsOf(const clsRowSet& rs) {
    Rows rows;
    for (int i = 0; i < rs.GetRowCount(); ++i) {
        Row row;
        for (int col = 0; col < rs.GetColCount(); ++col)
            row.push_back(rs.GetTextField(col, i).ToStd());
        rows.push_back(row);
    }
    return rows;
}

struct KeyKind {
    const char* letter; // the key column's type letter
    const char* empty;  // the text of an empty key cell
    const char* prefix; // put before the number in a text key
};

class SqlJoinManyRowsTest : public ::testing::TestWithParam<KeyKind> {
protected:
    void SetUp() override {
        ASSERT_EQ(archive.Reset(), 1);
        const std::string letter = GetParam().letter;
        ASSERT_TRUE(Define(l, "L", "k,n", (letter + "T").c_str()));
        ASSERT_TRUE(Define(r, "R", "k,v", (letter + "T").c_str()));
        ASSERT_TRUE(Define(s, "S", "k,w", (letter + "T").c_str()));
        zorvan::clsUser* user = archive.GetCurrentUser();
        ASSERT_NE(user, nullptr);
        user->RegisterRowSet("L", &l);
        user->RegisterRowSet("R", &r);
        user->RegisterRowSet("S", &s);
        tables[0] = Fill(l, 0, "n");
        tables[1] = Fill(r, 1, "v");
        tables[2] = Fill(s, 2, "w");
    }
    // The table's rows as the model sees them: each key with a text of its
    // own ("n12.3": the third row of key 12).
    Rows Fill(clsRowSet& rs, int side, const char* name) {
        Rows rows;
        int at = 0;
        for (const int key : Keys(side)) {
            const std::string keyText = GetParam().prefix + std::to_string(key);
            const std::string text = name + std::to_string(key) + "." + std::to_string(at++);
            const int row = rs.NewRow(false);
            rs.SetTextField(0, keyText.c_str(), row);
            rs.SetTextField(1, text.c_str(), row);
            rows.push_back({keyText, text});
        }
        return rows;
    }
    Row Empty() const { return {GetParam().empty, ""}; }

    clsArchivio archive;
    clsRowSet l{&archive, clsRowSet::kKindTable};
    clsRowSet r{&archive, clsRowSet::kKindTable};
    clsRowSet s{&archive, clsRowSet::kKindTable};
    Rows tables[3];
};

TEST_P(SqlJoinManyRowsTest, EveryKindGivesThePairsOfEqualKeys) {
    // The tables' rows keep their values compact, and a join on integer
    // keys reads them there without building their cells (text keys are
    // compared as cells, which are built).
    const bool integerKeys = std::string(GetParam().letter) == "L";
    const auto compactRows = [](const clsRowSet& rs) {
        int compact = 0;
        for (int i = 0; i < rs.GetRowCount(); ++i)
            compact += rs.GetRow(i)->GetRowData()->KeepsValuesCompact() ? 1 : 0;
        return compact;
    };
    ASSERT_EQ(compactRows(l), l.GetRowCount());
    ASSERT_EQ(compactRows(r), r.GetRowCount());
    for (const char* kind : {"left", "right", "inner"}) {
        const Rows expected = Joined(kind, tables[0], 0, tables[1], 0, Empty(), Empty());
        clsSqlRowSet rs(&archive);
        const std::string statement = std::string("select * from L ") + kind + " join R on L.k=R.k";
        ASSERT_EQ(rs.Execute(statement.c_str()), static_cast<int>(expected.size())) << statement;
        EXPECT_EQ(Sorted(RowsOf(rs)), Sorted(expected)) << statement;
        if (integerKeys) {
            EXPECT_EQ(compactRows(l), l.GetRowCount()) << statement;
            EXPECT_EQ(compactRows(r), r.GetRowCount()) << statement;
        }
    }
}

TEST_P(SqlJoinManyRowsTest, ASecondStepJoinsTheRowsOfTheFirst) {
    for (const char* kind : {"left", "right", "inner"}) {
        const Rows first = Joined("left", tables[0], 0, tables[1], 0, Empty(), Empty());
        Row emptyFirst = Empty();
        emptyFirst.insert(emptyFirst.end(), {GetParam().empty, ""});
        const Rows expected = Joined(kind, first, 0, tables[2], 0, emptyFirst, Empty());
        clsSqlRowSet rs(&archive);
        const std::string statement =
            std::string("select * from L left join R on L.k=R.k ") + kind + " join S on L.k=S.k";
        ASSERT_EQ(rs.Execute(statement.c_str()), static_cast<int>(expected.size())) << statement;
        EXPECT_EQ(Sorted(RowsOf(rs)), Sorted(expected)) << statement;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, SqlJoinManyRowsTest,
                         ::testing::Values(KeyKind{"L", "0", ""}, KeyKind{"T", "", "k"}),
                         [](const ::testing::TestParamInfo<KeyKind>& info) {
                             return std::string(info.param.letter) == "L" ? "Integer" : "Text";
                         });

} // namespace
