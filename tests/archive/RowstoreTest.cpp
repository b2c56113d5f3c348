#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsdase.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"
#include "tests/support/Dasestore.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using testsupport::Record;
using testsupport::Varint;

namespace {

// A table T (A int, B text) with one row, 7 and "sette".
class RowStore : public ::testing::Test {
protected:
    void SetUp() override {
        table = testsupport::AddTable(archive, "T", "A,B", "LT");
        ASSERT_NE(table, nullptr);
        row = testsupport::AddValues(*table, {"7", "sette"});
        r = table->GetRow(row);
        ASSERT_NE(r, nullptr);
    }

    zorvan::clsArchivio archive;
    zorvan::clsRowSet* table = nullptr;
    int row = -1;
    zorvan::clsRow* r = nullptr;
};

} // namespace

// The record store keeps nothing that rows write, so a row's store record is
// never found: both directions answer false and leave the row as it was.
TEST_F(RowStore, RowsFindNoRecordInAStoreThatKeepsNothing) {
    quildase::clsDase& store = archive.GetRecordStore();
    EXPECT_FALSE(r->WriteToStore(store));
    EXPECT_FALSE(r->ReadFromStore(store));
    EXPECT_EQ(table->GetIntField(0, row), 7);
    EXPECT_EQ(table->GetTextField(1, row).ToStd(), "sette");
}

// A store file holding a row's record, as a writer would lay it out: the
// row reads its cells back from it, and only from a record of its own table.
TEST_F(RowStore, ARowReadsItsCellsBackFromItsRecord) {
    const std::uint64_t tableKey = 0x500000001ull; // beyond 32 bits
    table->SetStoreKey(tableKey);
    quilbase::clsString buffer;
    ASSERT_TRUE(r->GetRowData()->WriteToBuffer(buffer, 0, 0));
    const std::string cells = buffer.ToStd();

    testsupport::StoreFile file;
    const auto plain = file.Add(Record(0, Varint(2) + Varint(tableKey) + cells, 10));
    const auto packed = file.Add(
        Record(quildase::kDaseCompressed | quildase::kDaseScrambled | quildase::kDaseBase64,
               Varint(2) + Varint(tableKey) + cells, 11));
    const auto otherTable = file.Add(Record(0, Varint(2) + Varint(tableKey + 1) + cells, 12));
    const auto otherTag = file.Add(Record(0, Varint(3) + Varint(tableKey) + cells, 13));
    file.Write();
    testsupport::IndexedStore store;
    store.OpenFile(file.Path());
    store.Index(10, plain);
    store.Index(11, packed);
    store.Index(12, otherTable);
    store.Index(13, otherTag);

    struct Case {
        std::uint64_t key;
        bool read;
    } cases[] = {{10, true}, {11, true}, {12, false}, {13, false}, {14, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        table->SetTextField(0, "99", row, 0);
        table->SetTextField(1, "altro", row, 0);
        r->GetRowData()->SetStoreKey(c.key);
        EXPECT_EQ(r->ReadFromStore(store), c.read);
        EXPECT_EQ(table->GetIntField(0, row), c.read ? 7 : 99);
        EXPECT_EQ(table->GetTextField(1, row).ToStd(), c.read ? "sette" : "altro");
    }
}
