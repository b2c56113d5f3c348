// A join qualifies the names of both tables, so that its names may pass the
// bound of a definition (clsTableInfo::kMaxPrefixedName) where neither
// table's does.
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Rowsets.h"

#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kMax = zorvan::clsTableInfo::kMaxPrefixedName;

} // namespace

// A join qualifies the names of both tables; a table whose qualified names
// would pass the bound is not joined.
TEST(TableinfoGrowthSql, AJoinWhoseQualifiedNamesPassTheBoundIsRefused) {
    zorvan::clsArchivio archive;
    ASSERT_EQ(archive.Reset(), 1);
    const std::string longName = "L" + std::string(kMax, 'x');
    zorvan::clsRowSet a(&archive, zorvan::clsRowSet::kKindTable);
    zorvan::clsRowSet b(&archive, zorvan::clsRowSet::kKindTable);
    zorvan::clsRowSet l(&archive, zorvan::clsRowSet::kKindTable);
    ASSERT_TRUE(testsupport::Define(a, "A", "id,n", "LT"));
    ASSERT_TRUE(testsupport::Define(b, "B", "idA,v", "LT"));
    ASSERT_TRUE(testsupport::Define(l, longName.c_str(), "idA,v", "LT"));
    zorvan::clsUser* user = archive.GetCurrentUser();
    ASSERT_NE(user, nullptr);
    user->RegisterRowSet("A", &a);
    user->RegisterRowSet("B", &b);
    user->RegisterRowSet(longName.c_str(), &l);

    zorvan::clsSqlRowSet ordinary(&archive);
    EXPECT_EQ(ordinary.Execute("select * from A left join B on A.id=B.idA"), 0);
    EXPECT_EQ(ordinary.GetFieldsText().ToStd(), "A.id,A.n,B.idA,B.v");

    zorvan::clsSqlRowSet right(&archive);
    const std::string joinLong =
        "select * from A left join " + longName + " on A.id=" + longName + ".idA";
    EXPECT_EQ(right.Execute(joinLong.c_str()), -1);
    zorvan::clsSqlRowSet left(&archive);
    const std::string fromLong =
        "select * from " + longName + " left join B on " + longName + ".idA=B.idA";
    EXPECT_EQ(left.Execute(fromLong.c_str()), -1);
}
