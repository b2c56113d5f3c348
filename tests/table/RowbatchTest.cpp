// clsRowBatch on row records written value by value: the records it
// prepares hold, in the file's block, the bytes the same records have when
// written without a key (every letter, single and array, the formula text,
// both date forms, every tag, the status byte and the height mark, under
// keys that start the state anywhere); what stops a batch; and Restore, a
// second Prepare and the end of a batch not taken give the file's bytes
// back.
#include "table/Rowbatch.h"

#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "table/Clsfieldcollection.h"
#include "table/Clsrow.h"
#include "table/Fieldtypes.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using quilbase::clsFile;
using quilbase::clsString;
using zorvan::clsRow;
using zorvan::clsRowBatch;

// A record of the row record form (Clsrow.h). Each column holds its values'
// bytes: one for a single value, any number for an array.
struct Record {
    char tag = clsRow::kTagLive;
    int id = 1;
    std::optional<unsigned char> status;
    std::vector<std::vector<std::string>> columns;
    int height = 0;
    unsigned char endMark = clsRow::kEndMark;
    // Damage: the length written for the first counted value (its bytes
    // left out), and the count written for every array.
    std::optional<int> countedLength;
    std::optional<int> arrayCount;
};

// The keyed width of a letter's value in the file; 0 for a counted one.
int WidthOf(char letter, bool olderDates) {
    if (letter == zorvan::kFormulaLetter) return 0;
    const zorvan::FieldType* type = zorvan::FindFieldType(letter);
    if (type && type->kind == zorvan::FieldKind::DateTime && olderDates) return 4;
    return type ? type->fileWidth : 0;
}

// The key as the table block passes it: two halves.
struct Key {
    int a = 0;
    int b = 0;
};

void WriteRecord(clsFile& file, const std::string& letters, const Record& r, Key key,
                 bool olderDates) {
    const auto low = static_cast<std::uint32_t>(key.a);
    const auto high = static_cast<std::uint32_t>(key.b);
    file.PutChar(static_cast<unsigned char>(r.tag));
    if (r.tag != clsRow::kTagNoId) file.WriteVarInt(r.id);
    if (r.tag == clsRow::kTagDeleted) return;
    if (r.status) file.PutChar(*r.status);
    bool lengthDamaged = false;
    for (std::size_t col = 0; col < r.columns.size(); ++col) {
        const char letter = letters[col];
        if (zorvan::IsArrayLetter(letter))
            file.WriteVarInt(r.arrayCount.value_or(static_cast<int>(r.columns[col].size())));
        for (const std::string& value : r.columns[col]) {
            if (WidthOf(letter, olderDates) > 0) {
                file.WriteKeyed(low, high, value.data(), static_cast<int>(value.size()));
            } else if (r.countedLength && !lengthDamaged) {
                file.WriteVarInt(*r.countedLength);
                lengthDamaged = true;
            } else {
                file.WriteStringBytes(low, high, value);
            }
        }
    }
    if (r.height > 0) {
        file.PutChar(clsRow::kHeightMark);
        file.WriteVarInt(r.height);
    }
    file.PutChar(r.endMark);
}

// The records' file under the key, and its bytes.
std::string WriteRecords(const testsupport::TempDir& dir, const std::string& name,
                         const std::string& letters, const std::vector<Record>& records, Key key,
                         bool olderDates = false) {
    clsFile file;
    EXPECT_TRUE(file.Open(clsString(dir.File(name).c_str()), "wb"));
    for (const Record& r : records)
        WriteRecord(file, letters, r, key, olderDates);
    EXPECT_TRUE(file.Close());
    return testsupport::ReadWholeFile(dir.File(name));
}

std::string Bytes(std::mt19937& rng, int n) {
    std::string bytes(static_cast<std::size_t>(n), '\0');
    for (char& c : bytes)
        c = static_cast<char>(rng());
    return bytes;
}

// A record with a value of every column, of the lengths that meet the
// lanes in every way: counted ones of 0, 1, 7 to 9 and 300 bytes, arrays of
// 0 to 3 elements.
Record Any(std::mt19937& rng, const std::string& letters, bool olderDates) {
    static const int kCounted[] = {0, 1, 7, 8, 9, 300, 26};
    Record r;
    r.id = static_cast<int>(rng() % 100000);
    for (const char letter : letters) {
        const int width = WidthOf(letter, olderDates);
        const int count = zorvan::IsArrayLetter(letter) ? static_cast<int>(rng() % 4) : 1;
        std::vector<std::string> values;
        for (int i = 0; i < count; ++i)
            values.push_back(Bytes(rng, width > 0 ? width : kCounted[rng() % std::size(kCounted)]));
        r.columns.push_back(values);
    }
    return r;
}

std::size_t VarintBytes(int value) {
    std::size_t n = 1;
    for (auto v = static_cast<std::uint32_t>(value); v >= 0x80; v >>= 7)
        ++n;
    return n;
}

std::string Ahead(clsFile& file) {
    const std::span<unsigned char> held = file.HeldAhead();
    return {reinterpret_cast<const char*>(held.data()), held.size()};
}

// A first record, a deleted row's of kLeadBytes bytes, read before the
// batch: the others start where the block's bytes ahead do.
constexpr std::size_t kLeadBytes = 2;
Record Lead() {
    Record lead;
    lead.tag = clsRow::kTagDeleted;
    lead.id = 5;
    return lead;
}

// Opens the file, in block mode unless block is 0, and reads the lead
// record, so the block holds the rest; answers its tag.
int OpenHeld(clsFile& file, const std::string& path, int block = 1 << 16) {
    EXPECT_TRUE(file.Open(clsString(path.c_str()), "rb"));
    if (block > 0) {
        EXPECT_TRUE(file.UseBlocks(block));
    }
    const int tag = file.GetChar();
    EXPECT_EQ(file.GetChar(), 5);
    return tag;
}

} // namespace

TEST(RowBatch, PreparedRecordsHoldTheBytesOfRecordsWrittenWithoutAKey) {
    const std::string letters = "TBCDFHILSU=tbcdfhilsu";
    struct Case {
        const char* name;
        Key key;
        bool olderDates;
        bool status;
    };
    const Case cases[] = {
        {"a usual key", {0x3C5A9E71, 0}, false, false},
        {"a negative key: its high half is all ones", {-123456789, -1}, false, false},
        {"a high half alone: the state starts at 0", {0, 1}, false, false},
        {"dates as keyed day numbers", {0x13572468, 0}, true, false},
        {"with a status byte", {0x13572468, 0}, false, true},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(42);
        std::vector<Record> records = {Lead()};
        // Fewer values than a batch notes, in fewer bytes than the block holds.
        for (int i = 0; i < 40; ++i) {
            Record r = Any(rng, letters, c.olderDates);
            // Every form of record among them.
            if (i % 10 == 3) r.tag = clsRow::kTagNoId;
            if (i % 10 == 5) r.height = 300;
            if (i % 10 == 7) r.tag = clsRow::kTagDeleted;
            if (c.status) r.status = static_cast<unsigned char>(i % 3);
            records.push_back(r);
        }
        const std::string keyed = WriteRecords(dir, "keyed", letters, records, c.key, c.olderDates);
        const std::string plain = WriteRecords(dir, "plain", letters, records, {}, c.olderDates);
        ASSERT_EQ(keyed.size(), plain.size());
        ASSERT_FALSE(keyed == plain);
        clsFile file;
        ASSERT_EQ(OpenHeld(file, dir.File("keyed"), 1 << 20), clsRow::kTagDeleted);
        clsRowBatch batch(clsString(letters.c_str()), c.key.a, c.key.b, c.status, c.olderDates);
        ASSERT_EQ(batch.Prepare(file, 1000), 40);
        EXPECT_EQ(file.Tell(), static_cast<std::int64_t>(kLeadBytes));
        EXPECT_TRUE(Ahead(file) == plain.substr(kLeadBytes));
        batch.Restore();
        EXPECT_TRUE(Ahead(file) == keyed.substr(kLeadBytes));
        // Prepared again and taken: the rows read them as they are.
        ASSERT_EQ(batch.Prepare(file, 1000), 40);
        batch.Taken();
        EXPECT_TRUE(Ahead(file) == plain.substr(kLeadBytes));
    }
}

// Up to `most` records, and a batch ends after the record that brings its
// values to kSpansPerBatch; the records after it stay as the file has them.
TEST(RowBatch, ABatchEndsAtTheRecordsAskedForAndAtItsValues) {
    const std::string letters = "LLLL";
    testsupport::TempDir dir;
    std::vector<Record> records = {Lead()};
    std::mt19937 rng(7);
    for (int i = 0; i < 1000; ++i)
        records.push_back(Any(rng, letters, false));
    const Key key{0x2468ACE, 0};
    const std::string keyed = WriteRecords(dir, "keyed", letters, records, key);
    const std::string plain = WriteRecords(dir, "plain", letters, records, {});
    // Every record: tag, id, four values of 4 bytes, end mark.
    const auto recordStart = [&](int i) {
        std::size_t at = kLeadBytes;
        for (int r = 1; r <= i; ++r)
            at += 1 + VarintBytes(records[static_cast<std::size_t>(r)].id) + 16 + 1;
        return at;
    };
    for (const int most : {1, 37, 1000}) {
        SCOPED_TRACE("most " + std::to_string(most));
        clsFile file;
        OpenHeld(file, dir.File("keyed"));
        clsRowBatch batch(clsString(letters.c_str()), key.a, key.b, false, false);
        const int spansLimit = static_cast<int>(clsRowBatch::kSpansPerBatch) / 4;
        const int expected = std::min(most, spansLimit);
        ASSERT_EQ(batch.Prepare(file, most), expected);
        const std::size_t end = recordStart(expected);
        const std::string ahead = Ahead(file);
        EXPECT_TRUE(ahead.substr(0, end - kLeadBytes) ==
                    plain.substr(kLeadBytes, end - kLeadBytes));
        EXPECT_TRUE(ahead.substr(end - kLeadBytes) == keyed.substr(end));
    }
}

// A batch takes whole records well formed as far as their tags, lengths,
// counts and marks go, in the bytes the block holds; the first one that is
// not ends it (the first of all: nothing is prepared, and the reader judges
// it with the key). Nothing is prepared without a key or without blocks.
TEST(RowBatch, WhatEndsABatch) {
    const std::string letters = "TLi";
    const auto good = [](int id) {
        Record r;
        r.id = id;
        r.columns = {{"testo"}, {"abcd"}, {"12", "56"}};
        return r;
    };
    struct Case {
        const char* name;
        int bad;   // the record that is not well formed, -1 none
        int cut;   // bytes cut from the end of the file
        int block; // the file's block, 0: no blocks
        Key key;
        int expected;
    };
    const Key key{0x55AA33CC, 0};
    const Case cases[] = {
        {"every record whole", -1, 0, 4096, key, 10},
        {"no key: nothing to unscramble", -1, 0, 4096, {}, 0},
        {"no blocks: nothing held", -1, 0, 0, key, 0},
        {"the first one not well formed", 0, 0, 4096, key, 0},
        {"one in the middle: the batch ends before it", 6, 0, 4096, key, 6},
        {"the last one cut off by the end of the file", -1, 1, 4096, key, 9},
    };
    // The ways a record is not well formed.
    const std::vector<std::pair<const char*, void (*)(Record&)>> damages = {
        {"a tag that is none", [](Record& r) { r.tag = 'Q'; }},
        {"a negative length", [](Record& r) { r.countedLength = -1; }},
        {"a length beyond the bytes held", [](Record& r) { r.countedLength = 1 << 20; }},
        {"no end mark", [](Record& r) { r.endMark = 0x55; }},
        {"more elements than an array may hold",
         [](Record& r) { r.arrayCount = zorvan::clsFieldCollection<int>::kMaxElements + 1; }},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        for (const auto& [what, damage] : damages) {
            if (c.bad < 0 && damage != damages.front().second) continue;
            SCOPED_TRACE(std::string(c.name) + (c.bad >= 0 ? std::string(", ") + what : ""));
            std::vector<Record> records = {Lead()};
            for (int i = 0; i < 10; ++i) {
                records.push_back(good(i + 1));
                if (i == c.bad) damage(records.back());
            }
            std::string bytes = WriteRecords(dir, "records", letters, records, c.key);
            bytes.resize(bytes.size() - static_cast<std::size_t>(c.cut));
            testsupport::WriteWholeFile(dir.File("records"), bytes);
            clsFile file;
            OpenHeld(file, dir.File("records"), c.block);
            const std::string before = c.block > 0 ? Ahead(file) : std::string();
            clsRowBatch batch(clsString(letters.c_str()), c.key.a, c.key.b, false, false);
            EXPECT_EQ(batch.Prepare(file, 100), c.expected);
            batch.Restore();
            EXPECT_TRUE(Ahead(file) == before);
        }
    }
}

// A batch not taken goes back to the file's bytes: when the next one is
// prepared in its place and when it ends.
TEST(RowBatch, ABatchNotTakenGivesTheFilesBytesBack) {
    const std::string letters = "TFd";
    testsupport::TempDir dir;
    std::mt19937 rng(3);
    std::vector<Record> records = {Lead()};
    for (int i = 0; i < 50; ++i)
        records.push_back(Any(rng, letters, false));
    const Key key{0x600DF00D, 0};
    const std::string keyed = WriteRecords(dir, "keyed", letters, records, key);
    const std::string plain = WriteRecords(dir, "plain", letters, records, {});
    clsFile file;
    OpenHeld(file, dir.File("keyed"));
    {
        clsRowBatch batch(clsString(letters.c_str()), key.a, key.b, false, false);
        ASSERT_EQ(batch.Prepare(file, 100), 50);
        ASSERT_EQ(batch.Prepare(file, 100), 50);
        EXPECT_TRUE(Ahead(file) == plain.substr(kLeadBytes));
    }
    EXPECT_TRUE(Ahead(file) == keyed.substr(kLeadBytes));
}

// A record of more values than a batch notes (a long array) is left to the
// reader with the key; one just within them is prepared.
TEST(RowBatch, ARecordOfTooManyValuesIsLeftToTheReader) {
    const std::string letters = "l";
    testsupport::TempDir dir;
    const Key key{0x0BADCAFE, 0};
    for (const std::size_t count : {clsRowBatch::kMostSpans, clsRowBatch::kMostSpans + 1}) {
        SCOPED_TRACE(count);
        Record big;
        big.columns = {std::vector<std::string>(count, std::string("\x01\x02\x03\x04"))};
        const std::string keyed = WriteRecords(dir, "keyed", letters, {Lead(), big}, key);
        clsFile file;
        OpenHeld(file, dir.File("keyed"));
        clsRowBatch batch(clsString(letters.c_str()), key.a, key.b, false, false);
        EXPECT_EQ(batch.Prepare(file, 10), count > clsRowBatch::kMostSpans ? 0 : 1);
    }
}
