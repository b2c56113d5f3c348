#include "archive/Clsarchivio.h"
#include "archive/Clsdase.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"

#include <gtest/gtest.h>

// The record store keeps nothing that rows write, so a row's store record is
// never found: both directions answer false and leave the row as it was.
TEST(RowStore, RowsFindNoRecordInAStoreThatKeepsNothing) {
    zorvan::clsArchivio archive;
    zorvan::clsRowSet* table = testsupport::AddTable(archive, "T", "A,B", "LT");
    ASSERT_NE(table, nullptr);
    const int row = testsupport::AddValues(*table, {"7", "sette"});
    zorvan::clsRow* r = table->GetRow(row);
    ASSERT_NE(r, nullptr);
    quildase::clsDase& store = archive.GetRecordStore();
    EXPECT_FALSE(r->WriteToStore(store));
    EXPECT_FALSE(r->ReadFromStore(store));
    EXPECT_EQ(table->GetIntField(0, row), 7);
    EXPECT_EQ(table->GetTextField(1, row).ToStd(), "sette");
}
