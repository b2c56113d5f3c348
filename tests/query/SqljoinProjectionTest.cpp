// A join whose select list names fewer columns than the first table has: the
// first table's rows answer for all of its columns, and a joined row copies
// as many cells from the left as the row answers for, the columns past the
// list as missing cells. Where the right side has no row, such a missing
// cell lands in the right side's first columns and an array there takes its
// one empty element, as it does in a joined row built cell by cell.
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"

#include <gtest/gtest.h>

using testsupport::Define;
using testsupport::RowsText;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

TEST(SqlJoinProjectionTest, AnUnmatchedRowGivesTheRightArrayOneEmptyElement) {
    clsArchivio archive;
    ASSERT_EQ(archive.Reset(), 1);
    // P has a column past the list "v,k"; v is a text array on both sides.
    clsRowSet p{&archive, clsRowSet::kKindTable};
    clsRowSet q{&archive, clsRowSet::kKindTable};
    ASSERT_TRUE(Define(p, "P", "k,v,n", "LtT"));
    ASSERT_TRUE(Define(q, "Q", "k,v", "Lt"));
    for (const int key : {1, 2}) {
        const int at = p.NewRow(false);
        p.SetIntField(0, key, at);
        p.SetTextField(1, "p", at, 0);
        p.SetTextField(2, "n", at);
    }
    const int at = q.NewRow(false);
    q.SetIntField(0, 2, at);
    q.SetTextField(1, "q", at, 0);
    archive.GetCurrentUser()->RegisterRowSet("P", &p);
    archive.GetCurrentUser()->RegisterRowSet("Q", &q);

    clsSqlRowSet rs(&archive);
    ASSERT_EQ(rs.Execute("select v,k from P left join Q on P.k=Q.k"), 2);
    // Columns: P.v, P.k, Q.v, Q.k.
    EXPECT_EQ(RowsText(rs), "p|1||0;p|2|q|2");
    ASSERT_NE(rs.GetRow(0), nullptr);
    ASSERT_NE(rs.GetRow(1), nullptr);
    EXPECT_EQ(rs.GetRow(0)->GetValueCount(2), 1);
    EXPECT_EQ(rs.GetRow(1)->GetValueCount(2), 1);
}

} // namespace
