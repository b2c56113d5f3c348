// Dasestore: record-store files made by hand, as a writer would lay them
// out, and a store that reads them, for the record-store tests.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscriticalsection.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Scrambler.h"
#include "archive/Clsdase.h"
#include "tests/support/Locking.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testsupport {

inline std::string Varint(std::uint64_t value) {
    quilbase::clsString out;
    out.AppendVarUInt64(value);
    return out.ToStd();
}

inline std::string Base64(const std::string& bytes) {
    quilbase::clsString text(bytes);
    text.Base64Encode();
    return text.ToStd();
}

// The decoded header fields, in file order.
struct Header {
    std::uint64_t kind = 0;
    std::uint64_t slot = 0;
    std::uint64_t used = 0;
    std::uint64_t id = 0;
    std::uint64_t check = 0;
    std::uint64_t spare = 0;
    std::uint64_t magic = quildase::kDaseMagic;

    std::string Text() const {
        std::string raw(1, static_cast<char>(kind));
        for (std::uint64_t v : {slot, used, id, check, spare, magic})
            raw += Varint(v);
        return Base64(raw);
    }
};

// A whole slot: opening, state, header text, the stored data in brackets,
// then slack up to the slot size (none when the record already fills it).
inline std::string Slot(char state, const std::string& headerText, const std::string& stored,
                        std::uint64_t slot) {
    std::string bytes = std::string("<") + state + headerText + ">[" + stored + "]";
    if (bytes.size() < slot) bytes.append(slot - bytes.size(), '.');
    return bytes;
}

// What a writer would store for a record of the kind: bits applied 4, 2, 1.
struct Stored {
    std::string data;
    std::uint64_t check = 0;
};

inline Stored Encode(std::uint8_t kind, const std::string& plain) {
    quilbase::clsString data(plain);
    Stored out;
    if (kind & quildase::kDaseCompressed) data.Compress(false, 6);
    if (kind & quildase::kDaseScrambled) {
        const quilbase::RecordStoreSettings& seeds = quilbase::GetRecordStoreSettings();
        quilbase::ScrambleWithStateInverse(data.Buffer(), data.Length(), seeds.scrambleSeedLow,
                                           seeds.scrambleSeedHigh, out.check);
    }
    if (kind & quildase::kDaseBase64) data.Base64Encode();
    out.data = data.ToStd();
    return out;
}

// A record in use as a writer would lay it out, with room to spare.
inline std::string Record(std::uint8_t kind, const std::string& plain, std::uint64_t id,
                          std::uint64_t spare = 0) {
    const Stored stored = Encode(kind, plain);
    Header h;
    h.kind = kind;
    h.used = stored.data.size();
    h.slot = h.used + 100;
    h.id = id;
    h.check = stored.check;
    h.spare = spare;
    return Slot(' ', h.Text(), stored.data, h.slot);
}

// A store file: one lead byte (offset 0 is never a record), then slots.
class StoreFile {
public:
    std::int64_t Add(const std::string& slot) {
        const auto offset = static_cast<std::int64_t>(bytes_.size());
        bytes_ += slot;
        return offset;
    }
    void Write() const { testsupport::WriteWholeFile(path_, bytes_); }
    // Writes the file and opens it for reading.
    void Open(quilbase::clsFile& file) const {
        Write();
        ASSERT_TRUE(file.Open(quilbase::clsString(path_), "rb"));
    }
    const std::string& Path() const { return path_; }

private:
    testsupport::TempDir dir_;
    std::string path_ = dir_.File("records.dat");
    std::string bytes_ = "D";
};

// A store over a file with its records indexed, as a store that opens files
// would have them.
class IndexedStore : public quildase::clsDase {
public:
    void OpenFile(const std::string& path) {
        ASSERT_TRUE(file_.Open(quilbase::clsString(path), "rb"));
    }
    void Index(std::uint64_t id, std::int64_t offset) {
        records_[id] = std::make_unique<quildase::clsDaseRecord>(id, offset);
    }
    void AddSlot(std::int64_t offset, std::int32_t size) {
        offsets_.Add(new quildase::clsDaseOffset(offset, size));
    }
    std::int32_t SlotCount() const { return offsets_.Count(); }
    std::size_t IndexedCount() const { return records_.size(); }
    bool FileOpen() const { return file_.Handle() != nullptr; }
    // Close from inside a locked block, as a caller holding the store would.
    bool CloseWhileLocked() {
        quilbase::clsCriticalSection guard(storeLock_);
        return guard.Locked() && Close();
    }
    bool LockIsFreeForAnotherThread() { return TryLockElsewhere(storeLock_); }
};

} // namespace testsupport
