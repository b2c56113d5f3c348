/*
 * Checks how records are read from a store file, singly at an offset through clsDaseRecord and by
 * id through clsDase. A slot consists of "<", a state character, the Base64 header, ">", the data
 * in square brackets and filler up to the slot size. The tests build such bytes, add them to a
 * file and read them at the offset Add returned. A good read decodes the data and leaves the file
 * at the next slot, while a bad one empties the data and returns to the record. clsDase finds the
 * offset in its index and also requires the stored id to match.
 */
#include "archive/Clsdase.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "tests/support/Dasestore.h"
#include "tests/support/Hex.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsFile;
using quilbase::clsString;
using quildase::clsDase;
using quildase::clsDaseData;
using quildase::clsDaseRecord;
using quildase::kDaseMagic;
using testsupport::Base64;
using testsupport::BytesOfHex;
using testsupport::Encode;
using testsupport::Header;
using testsupport::IndexedStore;
using testsupport::Record;
using testsupport::Slot;
using testsupport::Stored;
using testsupport::StoreFile;
using testsupport::Varint;

namespace {

TEST(ClsDaseRecord, HandMadeRecordInUseReadsBack) {
    // kind 0, slot 40, used 5, id 0x1234, check 0, spare 7, magic 99 AD AF 09.
    const std::string header = BytesOfHex("00 28 05 B4 24 00 07 99 AD AF 09");
    // Numbers are stored in groups of seven bits, lowest first, with the high bit set while more
    // follow. The id 0x1234 is 4660: B4 gives 52 and goes on, 24 gives 36, and 36 * 128 + 52 =
    // 4660.
    ASSERT_EQ(Base64(header), "ACgFtCQAB5mtrwk=");
    StoreFile store;
    // The space marks a record in use; a free one carries "?".
    const std::int64_t at = store.Add(Slot(' ', "ACgFtCQAB5mtrwk=", "hello", 40));
    clsFile file;
    store.Open(file);

    clsDaseRecord record(0, at);
    EXPECT_EQ(record.ReadHeader(file), 19); // "<", state, 16 characters, ">"
    ASSERT_TRUE(record.Read(file, false));
    EXPECT_EQ(record.data.ToStd(), "hello");
    EXPECT_EQ(record.id, 0x1234u);
    EXPECT_EQ(record.spare, 7);
    EXPECT_FALSE(record.isFree);
    EXPECT_EQ(record.kind, 0);
    EXPECT_EQ(record.slotSize, 40);
    EXPECT_EQ(record.usedSize, 5);
    // The record itself takes 26 bytes: 19 of header, two brackets and 5 of data. The position
    // still moves by the full 40 of the slot.
    EXPECT_EQ(file.Tell(), at + 40);
}

TEST(ClsDaseRecord, FreeRecordIsTakenAsStored) {
    // kind 3 and check 0x55 would fail a record in use; spare is -1's pattern.
    const std::string header = BytesOfHex("03 1E 04 09 55 FF FF FF FF 0F 99 AD AF 09");
    StoreFile store;
    // The NUL needs the explicit length. Together with the ">" it shows that the used size of 4
    // decides where the data ends, not a terminating character.
    const std::string stored("a\0b>", 4);
    const std::int64_t at = store.Add(Slot('?', Base64(header), stored, 30));
    clsFile file;
    store.Open(file);

    clsDaseRecord record(0, at);
    ASSERT_TRUE(record.Read(file, false));
    EXPECT_TRUE(record.isFree);
    // The data of a free record comes back undecoded, whatever its kind says.
    EXPECT_EQ(record.data.ToStd(), stored);
    EXPECT_EQ(record.id, 9u);
    // Four full groups of seven bits and four more make 32 one bits, which read as a signed 32-bit
    // number give -1.
    EXPECT_EQ(record.spare, -1);
    EXPECT_EQ(file.Tell(), at + 30);
}

TEST(ClsDaseRecord, HandMadeBase64RecordIsDecoded) {
    Header h;
    h.kind = quildase::kDaseBase64;
    // The used size counts the stored characters: 8 of Base64 here, although they decode to 5
    // bytes.
    h.used = 8;
    h.slot = 50;
    h.id = 3;
    StoreFile store;
    const std::int64_t at = store.Add(Slot(' ', h.Text(), "aGVsbG8=", h.slot));
    clsFile file;
    store.Open(file);
    clsDaseRecord record(0, at);
    ASSERT_TRUE(record.Read(file, false));
    EXPECT_EQ(record.data.ToStd(), "hello");
}

TEST(ClsDaseRecord, EveryKindRoundTrips) {
    const std::string texts[] = {
        "",
        "x",
        std::string("\0\x01\xFF\x80 binary\0", 13),
        std::string(1000, 'q') + "tail of a text that packs well" + std::string(500, 'z'),
    };
    // Runs through all combinations of the three kind bits. Kind 8 is beyond them and appears
    // among the damaged cases.
    for (int kind = 0; kind < 8; ++kind) {
        for (const std::string& plain : texts) {
            // An empty text packs to nothing, which no block unpacks from.
            if ((kind & quildase::kDaseCompressed) && plain.empty()) continue;
            StoreFile store;
            const std::int64_t first = store.Add(Record(kind, plain, 77, 12345));
            // The second record is there for its offset, the place where reading the first must
            // leave the file.
            const std::int64_t second = store.Add(Record(kind, "next", 78));
            clsFile file;
            store.Open(file);
            clsDaseRecord record(0, first);
            ASSERT_TRUE(record.Read(file, false)) << kind << " " << plain.size();
            EXPECT_EQ(record.data.ToStd(), plain) << kind;
            EXPECT_EQ(record.id, 77u);
            EXPECT_EQ(record.spare, 12345);
            EXPECT_EQ(record.kind, kind);
            // The file is left where the next slot begins.
            EXPECT_EQ(file.Tell(), second);
        }
    }
}

TEST(ClsDaseRecord, EachKindBitChangesWhatIsStored) {
    const std::string plain = std::string(200, 'a') + "b";
    EXPECT_EQ(Encode(0, plain).data, plain);
    EXPECT_EQ(Encode(quildase::kDaseBase64, plain).data, Base64(plain));
    // Scrambling alters the bytes but not their number, and it yields a nonzero check. A record
    // that is not scrambled must carry check 0, or reading refuses it.
    const Stored scrambled = Encode(quildase::kDaseScrambled, plain);
    EXPECT_NE(scrambled.data, plain);
    EXPECT_EQ(scrambled.data.size(), plain.size());
    EXPECT_NE(scrambled.check, 0u);
    EXPECT_LT(Encode(quildase::kDaseCompressed, plain).data.size(), plain.size());
}

// Puts the compiled-in seeds back however a test ends.
struct SeedsGuard {
    // The settings are shared by the whole process. A failed ASSERT returns from the test early,
    // and without this destructor the changed seeds would stay on for the tests after it.
    ~SeedsGuard() { quilbase::SetRecordStoreSettings(quilbase::DefaultRecordStoreSettings()); }
};

TEST(ClsDaseRecord, ScrambledRecordNeedsTheSeedsItWasWrittenWith) {
    SeedsGuard guard;
    const quilbase::RecordStoreSettings defaults = quilbase::DefaultRecordStoreSettings();
    quilbase::RecordStoreSettings other = defaults;
    // One changed bit in one seed is enough to make the record unreadable.
    other.scrambleSeedLow ^= 0x1000;
    quilbase::SetRecordStoreSettings(other);
    // Has to be built while the other seeds are set, since encoding uses the settings in force at
    // that moment.
    const std::string slot = Record(quildase::kDaseScrambled, "guarded text", 5);
    quilbase::SetRecordStoreSettings(defaults);

    StoreFile store;
    const std::int64_t at = store.Add(slot);
    clsFile file;
    store.Open(file);
    clsDaseRecord record(0, at);
    EXPECT_FALSE(record.Read(file, false));
    EXPECT_EQ(file.Tell(), at);

    quilbase::SetRecordStoreSettings(other);
    // The same record object succeeds now, so the seeds are fetched at each read and not when the
    // record is made. The retry also relies on the failed read having left no trace.
    EXPECT_TRUE(record.Read(file, false));
    EXPECT_EQ(record.data.ToStd(), "guarded text");
}

TEST(ClsDaseRecord, HeaderOnlyLeavesTheDataUnread) {
    StoreFile store;
    const std::int64_t at = store.Add(Record(quildase::kDaseBase64, "payload", 11));
    const std::int64_t next = store.Add(Record(0, "x", 12));
    clsFile file;
    store.Open(file);
    clsDaseRecord record(0, at);
    ASSERT_TRUE(record.Read(file, true));
    EXPECT_EQ(record.data.Length(), 0);
    EXPECT_EQ(record.id, 11u);
    // Even without the data the header tells its stored size, here the Base64 length of 12 and not
    // the 7 characters of the plain text.
    EXPECT_EQ(record.usedSize, static_cast<int>(Base64("payload").size()));
    // The position still moves past the whole slot, so a scan can go from header to header.
    EXPECT_EQ(file.Tell(), next);
}

// One broken record. The name only labels a failing check.
struct DamagedCase {
    const char* name;
    std::string bytes;
    bool endsTheFile; // the damage is the end of the file itself
};

// Starts from one good header and spoils a single thing per case, so that a refusal can be traced
// to that thing. A new case should keep to this.
std::vector<DamagedCase> DamagedCases() {
    Header good;
    good.slot = 60;
    good.used = 5;
    good.id = 1;
    // Changes a copy, so no case affects the next.
    auto with = [&](auto change) {
        Header h = good;
        change(h);
        return h.Text();
    };
    const std::string text = good.Text();
    // Encodes bytes directly, for headers that end in the middle of their fields, which Header
    // cannot express.
    auto raw = [](const std::string& bytes) { return Base64(bytes); };
    const Stored scrambled = Encode(quildase::kDaseScrambled, "hello");
    Header scrambledHeader = good;
    scrambledHeader.kind = quildase::kDaseScrambled;
    // The check belongs to the scrambled "hello". One case keeps it and swaps the data, the other
    // keeps the data and flips the lowest bit of the check; both have to be noticed.
    scrambledHeader.check = scrambled.check;
    Header tampered = scrambledHeader;
    tampered.check ^= 1;
    Header packed = good;
    // Declares plain text to be compressed, so only unpacking can find the fault.
    packed.kind = quildase::kDaseCompressed;

    // The header text starts at position 2, after "<" and the state. The data bracket is thus at
    // text.size() + 3, and past five data characters the closing one is at text.size() + 9. The
    // slot size 0x100000028 would shrink to a plausible 40 if cut to 32 bits, so the range has to
    // be checked before narrowing.
    return {
        {"opening", Slot(' ', text, "hello", 60).replace(0, 1, "("), false},
        {"state", Slot('x', text, "hello", 60), false},
        {"nul in header", Slot(' ', text.substr(0, 4) + '\0' + text.substr(4), "hello", 60), false},
        {"open bracket in header", Slot(' ', text.substr(0, 4) + '<' + text.substr(4), "hello", 60),
         false},
        {"high byte in header", Slot(' ', text.substr(0, 4) + '\xC3' + text.substr(4), "hello", 60),
         false},
        {"header cut by the end", "< " + text.substr(0, 6), true},
        {"header without end", "< " + std::string(10000, 'A') + ">[hello]", false},
        {"empty header", Slot(' ', "", "hello", 60), false},
        {"magic", Slot(' ', with([](Header& h) { h.magic = kDaseMagic + 1; }), "hello", 60), false},
        {"kind 8", Slot(' ', with([](Header& h) { h.kind = 8; }), "hello", 60), false},
        {"slot 0", Slot(' ', with([](Header& h) { h.slot = 0; }), "hello", 60), false},
        {"used equal to slot", Slot(' ', with([](Header& h) { h.used = h.slot; }), "hello", 60),
         false},
        {"used beyond slot", Slot(' ', with([](Header& h) { h.used = 61; }), "hello", 60), false},
        {"slot beyond 31 bits",
         Slot(' ', with([](Header& h) { h.slot = 0xFFFFFFFFu; }), "hello", 60), false},
        {"slot beyond 32 bits",
         Slot(' ', with([](Header& h) { h.slot = 0x100000028u; }), "hello", 60), false},
        {"spare beyond 32 bits",
         Slot(' ', with([](Header& h) { h.spare = 0x100000000u; }), "hello", 60), false},
        {"fields cut short", Slot(' ', raw(std::string("\0\x3C\x05", 3)), "hello", 60), false},
        {"magic cut short",
         Slot(' ', raw(std::string("\0\x3C\x05\x01\x00\x00\x99\xAD", 8)), "hello", 60), false},
        {"record overruns its slot", Slot(' ', with([](Header& h) { h.slot = 20; }), "hello", 20),
         false},
        {"no data bracket", Slot(' ', text, "hello", 60).replace(text.size() + 3, 1, "("), false},
        {"no closing bracket", Slot(' ', text, "hello", 60).replace(text.size() + 9, 1, ")"),
         false},
        {"data cut by the end", "< " + text + ">[hel", true},
        // A hostile used size: far more than the file holds.
        {"huge used size", "< " + with([](Header& h) {
                               h.slot = 0x7FFFFFFF;
                               // Fits a signed int and is 4095 below the slot size, so the size
                               // checks let it pass. Only the end of the file can show that the
                               // data is not there.
                               h.used = 0x7FFFF000;
                           }) + ">[hello]",
         true},
        {"check without scrambling", Slot(' ', with([](Header& h) { h.check = 1; }), "hello", 60),
         false},
        {"scrambled data changed", Slot(' ', scrambledHeader.Text(), "jello", 60), false},
        {"scrambled check changed", Slot(' ', tampered.Text(), scrambled.data, 60), false},
        {"compressed junk", Slot(' ', packed.Text(), "hello", 60), false},
    };
}

TEST(ClsDaseRecord, DamagedRecordsFailAndLeaveTheFileAtTheRecord) {
    for (const DamagedCase& c : DamagedCases()) {
        StoreFile store;
        const std::int64_t at = store.Add(c.bytes);
        clsFile file;
        store.Open(file);
        clsDaseRecord record(42, at);
        // Old content, to prove that a failed read empties the data instead of leaving it to be
        // taken for a result.
        record.data = "left over";
        EXPECT_FALSE(record.Read(file, false)) << c.name;
        EXPECT_EQ(record.data.Length(), 0) << c.name;
        EXPECT_EQ(record.offset, at) << c.name;
        // Where the file itself ends too early, the position after the failure is left open.
        if (!c.endsTheFile) {
            EXPECT_EQ(file.Tell(), at) << c.name;
        }
    }
}

TEST(ClsDaseRecord, NoRecordAtOffsetZeroOrWithoutAFile) {
    // A file that starts like a record still has none at offset 0.
    testsupport::TempDir dir;
    const std::string path = dir.File("bare.dat");
    // The bytes at offset 0 form a valid record, so the refusal can come only from the offset.
    testsupport::WriteWholeFile(path, Record(0, "data", 1));
    clsFile file;
    ASSERT_TRUE(file.Open(clsString(path), "rb"));
    // Offset 0, a negative offset, and an offset beyond the end.
    for (std::int64_t offset : {std::int64_t{0}, std::int64_t{-5}, std::int64_t{100000}}) {
        clsDaseRecord record(1, offset);
        // ReadHeader answers the number of bytes read, so 0 stands for failure.
        EXPECT_EQ(record.ReadHeader(file), 0) << offset;
        EXPECT_FALSE(record.Read(file, false)) << offset;
    }
    clsFile closed;
    // Offset 1 is not refused as such; here it is the file that was never opened.
    clsDaseRecord record(1, 1);
    EXPECT_FALSE(record.Read(closed, false));
}

TEST(ClsDaseRecord, DumpWritesOneLine) {
    clsDaseRecord record(1, 4096);
    record.slotSize = 300;
    testing::internal::CaptureStdout();
    record.Dump();
    // The free state changes only the leading sign, from "-" to "#".
    record.isFree = true;
    record.Dump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "- offset 4096 size 300\n# offset 4096 size 300\n");
}

TEST(ClsDase, NeverWrittenStoreFindsNothing) {
    clsDase store;
    clsDaseData record;
    for (std::uint64_t id : {0ull, 1ull, 0xFFFFFFFFFFFFFFFFull}) {
        record.id = id;
        EXPECT_FALSE(store.Read(record)) << id;
    }
    record.data = "to keep";
    // Without an open file a write fails and leaves nothing for the read after it to find.
    EXPECT_FALSE(store.Write(record));
    EXPECT_FALSE(store.Read(record));
    EXPECT_TRUE(store.Clear());
    EXPECT_TRUE(store.Close());
    // Closing a store that is already closed succeeds as well.
    EXPECT_TRUE(store.Close());
}

TEST(ClsDase, ReadsIndexedRecordsByIdOnly) {
    StoreFile file;
    const std::int64_t plain = file.Add(Record(0, "first", 100, 3));
    const std::int64_t packed = file.Add(
        Record(quildase::kDaseCompressed | quildase::kDaseScrambled | quildase::kDaseBase64,
               std::string(300, 'w'), 200));
    const std::int64_t misplaced = file.Add(Record(0, "someone else", 999));
    // Must come after the last Add and before OpenFile, so that the store opens a complete file.
    file.Write();

    IndexedStore store;
    store.OpenFile(file.Path());
    store.Index(100, plain);
    store.Index(200, packed);
    store.Index(300, misplaced);

    clsDaseData record;
    record.id = 200;
    ASSERT_TRUE(store.Read(record));
    EXPECT_EQ(record.data.ToStd(), std::string(300, 'w'));
    record.id = 100;
    // The object still holds the 300 characters of the previous read, which have to be replaced
    // completely.
    ASSERT_TRUE(store.Read(record));
    EXPECT_EQ(record.data.ToStd(), "first");
    EXPECT_EQ(record.spare, 3);
    EXPECT_FALSE(record.isFree);

    // The slot indexed under 300 holds the record of 999: not the one asked for.
    clsDaseData other;
    other.id = 300;
    EXPECT_FALSE(store.Read(other));
    EXPECT_EQ(other.data.Length(), 0);
    // 150 lies between the indexed 100 and 200, so a search that settled for the nearest entry
    // would show up here.
    other.id = 150;
    EXPECT_FALSE(store.Read(other));

    // Reading again finds the same record: a read keeps the index intact.
    record = clsDaseData();
    record.id = 100;
    EXPECT_TRUE(store.Read(record));
}

TEST(ClsDase, CloseEmptiesTheStoreUnderItsOwnLock) {
    StoreFile file;
    const std::int64_t at = file.Add(Record(0, "kept", 1));
    file.Write();
    IndexedStore store;
    store.OpenFile(file.Path());
    store.Index(1, at);
    // Two free slots, so that the count of 0 after closing means something.
    store.AddSlot(500, 64);
    store.AddSlot(700, 32);
    ASSERT_EQ(store.SlotCount(), 2);

    // Close takes the lock again inside a block that holds it, and Clear a
    // third time: the lock is re-entrant for its holder.
    EXPECT_TRUE(store.CloseWhileLocked());
    EXPECT_FALSE(store.FileOpen());
    EXPECT_EQ(store.IndexedCount(), 0u);
    EXPECT_EQ(store.SlotCount(), 0);
    // Every level was given back.
    EXPECT_TRUE(store.LockIsFreeForAnotherThread());

    clsDaseData record;
    record.id = 1;
    EXPECT_FALSE(store.Read(record));
}

} // namespace
