// clsRowBatch on row records written by hand (a text and an int, the row
// record form of Clsrow.h): the values of the records it prepares read as
// those of records written without a key, Restore gives the file's bytes
// back, and a record it cannot lay out whole stops the batch.
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "table/Clsrow.h"
#include "table/Rowbatch.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

using quilbase::clsFile;
using quilbase::clsString;
using zorvan::clsRow;
using zorvan::clsRowBatch;

constexpr int kKeyA = 0x13572468;
constexpr int kKeyB = 0;

// count records 'T', id, text, int, end mark under the key; bad: the tag
// of the record at that index is not a tag.
std::string WriteRecords(const testsupport::TempDir& dir, const char* name, int count, int key,
                         int bad = -1) {
    clsFile file;
    EXPECT_TRUE(file.Open(clsString(dir.File(name).c_str()), "wb"));
    for (int i = 0; i < count; ++i) {
        file.PutChar(i == bad ? 'Q' : clsRow::kTagLive);
        file.WriteVarInt(i + 1);
        file.WriteString(static_cast<std::uint32_t>(key), kKeyB,
                         clsString(std::string(static_cast<std::size_t>(i % 23), 'a' + i % 26).c_str()));
        const int value = i * 7919;
        file.WriteKeyed(static_cast<std::uint32_t>(key), kKeyB, &value, 4);
        file.PutChar(clsRow::kEndMark);
    }
    EXPECT_TRUE(file.Close());
    return testsupport::ReadWholeFile(dir.File(name));
}

// Where record i of WriteRecords begins.
std::size_t RecordStart(int i) {
    std::size_t at = 0;
    for (int r = 0; r < i; ++r)
        at += 1 + (r + 1 < 128 ? 1 : 2) + 1 + static_cast<std::size_t>(r % 23) + 4 + 1;
    return at;
}

std::string Ahead(clsFile& file) {
    const auto bytes = file.ReadAhead(clsRowBatch::kWindowBytes);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

TEST(RowBatch, PreparedRecordsReadAsUnkeyedOnesAndRestoreGivesTheFileBack) {
    testsupport::TempDir dir;
    const std::string keyed = WriteRecords(dir, "keyed", 300, kKeyA);
    const std::string plain = WriteRecords(dir, "plain", 300, 0);
    ASSERT_EQ(keyed.size(), plain.size());
    clsFile file;
    ASSERT_TRUE(file.Open(clsString(dir.File("keyed").c_str()), "rb"));
    ASSERT_TRUE(file.UseBlocks(1 << 16));
    clsRowBatch batch(clsString("TL"), kKeyA, kKeyB, false, false);
    // At most a batch's worth of records: those read as unkeyed, the rest
    // as they are in the file.
    ASSERT_EQ(batch.Prepare(file, 1000), clsRowBatch::kMostRecords);
    EXPECT_EQ(file.Tell(), 0);
    const std::size_t batchEnd = RecordStart(clsRowBatch::kMostRecords);
    const std::string prepared = Ahead(file);
    EXPECT_TRUE(prepared.substr(0, batchEnd) == plain.substr(0, batchEnd));
    EXPECT_TRUE(prepared.substr(batchEnd) == keyed.substr(batchEnd));
    batch.Restore();
    EXPECT_TRUE(Ahead(file) == keyed);
    // Fewer records asked for than there are: only those change.
    ASSERT_EQ(batch.Prepare(file, 2), 2);
    const std::string ahead = Ahead(file);
    const std::size_t third = RecordStart(2);
    EXPECT_TRUE(ahead.substr(0, third) == plain.substr(0, third));
    EXPECT_TRUE(ahead.substr(third) == keyed.substr(third));
}

TEST(RowBatch, WhatStopsABatch) {
    struct Case {
        const char* name;
        int key;
        int records;
        int bad;      // the record that is not one
        int cut;      // bytes cut from the end of the file
        int expected; // records prepared
    };
    const Case cases[] = {
        {"no key: nothing to unscramble", 0, 10, -1, 0, 0},
        {"a bad tag first: the reader judges it", kKeyA, 10, 0, 0, 0},
        {"a bad tag in the middle ends the batch before it", kKeyA, 10, 6, 0, 6},
        // The last record's end mark is not in the file.
        {"a record cut off by the end of the file", kKeyA, 10, -1, 1, 9},
        {"every record whole", kKeyA, 10, -1, 0, 10},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = WriteRecords(dir, "records", c.records, c.key, c.bad);
        bytes.resize(bytes.size() - static_cast<std::size_t>(c.cut));
        testsupport::WriteWholeFile(dir.File("records"), bytes);
        clsFile file;
        ASSERT_TRUE(file.Open(clsString(dir.File("records").c_str()), "rb"));
        ASSERT_TRUE(file.UseBlocks(4096));
        clsRowBatch batch(clsString("TL"), c.key, kKeyB, false, false);
        EXPECT_EQ(batch.Prepare(file, 100), c.expected);
        batch.Restore();
        EXPECT_TRUE(Ahead(file) == bytes);
    }
}

// The bytes ahead grow past what a block read brought in: records lying
// across the edge of the buffer are laid out whole, and the position holds.
TEST(RowBatch, RecordsAcrossTheBufferEdge) {
    testsupport::TempDir dir;
    const std::string keyed = WriteRecords(dir, "keyed", 2000, kKeyA);
    const std::string plain = WriteRecords(dir, "plain", 2000, 0);
    clsFile file;
    ASSERT_TRUE(file.Open(clsString(dir.File("keyed").c_str()), "rb"));
    ASSERT_TRUE(file.UseBlocks(4096));
    // The records from the last one that begins in the first block on.
    int first = 0;
    while (RecordStart(first + 1) < 4096)
        ++first;
    const std::size_t next = RecordStart(first);
    ASSERT_GT(RecordStart(first + 1), 4096u);
    std::string skipped(next, '\0');
    ASSERT_EQ(file.Read(skipped.data(), static_cast<int>(next)), static_cast<int>(next));
    clsRowBatch batch(clsString("TL"), kKeyA, kKeyB, false, false);
    const int prepared = batch.Prepare(file, 100);
    EXPECT_GT(prepared, 0);
    EXPECT_EQ(file.Tell(), static_cast<std::int64_t>(next));
    const std::string ahead = Ahead(file);
    ASSERT_GE(ahead.size(), 100u);
    const std::size_t end = RecordStart(first + prepared) - next;
    EXPECT_TRUE(ahead.substr(0, end) == plain.substr(next, end));
    EXPECT_TRUE(ahead.substr(end, 50) == keyed.substr(next + end, 50));
}
