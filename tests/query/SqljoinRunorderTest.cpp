// The rows of a run of equal keys on the kept side of a join come in the
// order Sort gives them: Sort need not be stable, so that order is Sort's
// own and not the tables'. Integer keys and text keys (letter case ignored),
// a left and a right join, on runs longer than the sort's small ranges.
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>

using quilbase::clsString;
using testsupport::ColumnText;
using testsupport::Define;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

constexpr int kRuns = 40;
constexpr int kRunLength = 6;

// R(k L, t T, n T): kRuns runs of kRunLength rows with equal keys, in
// shuffled order, the text keys in mixed case; U(k L, t T, v T): each key
// once.
class SqlJoinRunOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(archive.Reset(), 1);
        ASSERT_TRUE(Define(runs, "R", "k,t,n", "LTT"));
        ASSERT_TRUE(Define(unique, "U", "k,t,v", "LTT"));
        std::vector<int> keys;
        for (int i = 0; i < kRuns * kRunLength; ++i)
            keys.push_back(i / kRunLength);
        std::shuffle(keys.begin(), keys.end(), std::mt19937(7));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const int at = runs.NewRow(false);
            runs.SetIntField(0, keys[i], at);
            runs.SetTextField(1, clsString(i % 2 ? "k" : "K") + clsString().SetInt(keys[i]), at);
            runs.SetTextField(2, clsString("n") + clsString().SetInt(static_cast<int>(i)), at);
        }
        for (int key = kRuns - 1; key >= 0; --key) {
            const int at = unique.NewRow(false);
            unique.SetIntField(0, key, at);
            unique.SetTextField(1, clsString("k") + clsString().SetInt(key), at);
            unique.SetTextField(2, clsString("v") + clsString().SetInt(key), at);
        }
        zorvan::clsUser* user = archive.GetCurrentUser();
        ASSERT_NE(user, nullptr);
        user->RegisterRowSet("R", &runs);
        user->RegisterRowSet("U", &unique);
    }

    clsArchivio archive;
    clsRowSet runs{&archive, clsRowSet::kKindTable};
    clsRowSet unique{&archive, clsRowSet::kKindTable};
};

TEST_F(SqlJoinRunOrderTest, TheKeptSideComesInTheOrderSortGivesIt) {
    struct Case {
        const char* join;
        const char* sorted; // the kept side alone, sorted by its key
        int nColumn;        // where that side's n lands in the join
    };
    const Case cases[] = {
        {"select * from R left join U on R.k=U.k", "select * from R order by k", 2},
        {"select * from R left join U on R.t=U.t", "select * from R order by t", 2},
        {"select * from U right join R on U.k=R.k", "select * from R order by k", 5},
        {"select * from U right join R on U.t=R.t", "select * from R order by t", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.join);
        clsSqlRowSet sorted(&archive);
        ASSERT_EQ(sorted.Execute(c.sorted), kRuns * kRunLength);
        clsSqlRowSet joined(&archive);
        ASSERT_EQ(joined.Execute(c.join), kRuns * kRunLength);
        EXPECT_EQ(ColumnText(joined, c.nColumn), ColumnText(sorted, 2));
    }
}

} // namespace
