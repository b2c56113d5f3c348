/*
 * Reads records from a store file made of slots, each a short Base64 header between '<' and '>'
 * followed by a body between '[' and ']'. The store finds a record by id in its index, and the
 * record then seeks to its own offset, checks the header, loads the body and undoes its encodings.
 * The store's methods work under one lock, because they share a single file position, the index
 * and the cached records.
 */
#include "archive/Clsdase.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscriticalsection.h"
#include "QuilBase/Clstsafeoutput.h"

#include <limits>

namespace quildase {

using quilbase::clsCriticalSection;
using quilbase::clsFile;
using quilbase::clsString;

namespace {

// The longest header text read: the seven fields take at most 41 bytes, 56
// in Base64, and the decoder skips line breaks and blanks a writer may add.
constexpr int kMaxHeaderText = 256;

// Reads a varint of at most 32 bits from the decoded header.
bool ReadField32(const clsString& header, int& pos, std::uint32_t& value) {
    // Decoding at 64 bits first lets an oversized number be refused instead of cut: 4294967296
    // fails here rather than turning into 0.
    std::uint64_t wide = 0;
    if (!header.ReadVarUInt64(pos, wide) || wide > std::numeric_limits<std::uint32_t>::max())
        return false;
    value = static_cast<std::uint32_t>(wide);
    return true;
}

} // namespace

// --- clsDaseRecord ------------------------------------------------------------

clsDaseRecord::clsDaseRecord(std::uint64_t recordId, std::int64_t recordOffset)
    : offset(recordOffset) {
    id = recordId;
}

clsDaseRecord::~clsDaseRecord() = default;

// Leaves offset and id alone, so an emptied record can still be read again from the same place.
void clsDaseRecord::Clear() {
    spare = 0;
    isFree = false;
    data = clsString();
    slotSize = 0;
    kind = 0;
    check = 0;
    usedSize = 0;
}

void clsDaseRecord::Dump() const {
    clsString number;
    clsString line = isFree ? "#" : "-";
    line += " offset ";
    line += number.SetInt64(offset);
    line += " size ";
    line += number.SetInt(slotSize);
    quilbase::gTSafeOutput.Write(line, true);
}

// Returns the header's length in bytes, counting both angle brackets, or 0 on failure. Members are
// set only after every check has passed, so a refused header changes none of them.
int clsDaseRecord::ReadHeader(clsFile& file) {
    if (offset <= 0 || !file.Handle() || !file.Seek(offset)) return 0;
    if (file.GetChar() != '<') return 0;
    const int state = file.GetChar();
    if (state != ' ' && state != '?') return 0;

    clsString header;
    for (;;) {
        const int c = file.GetChar();
        if (c == '>') break;
        // The end of the file reads as -1.
        if (c <= 0 || c == '<' || c >= 128 || header.Length() >= kMaxHeaderText) return 0;
        header += static_cast<char>(c);
    }
    header.Base64Decode();

    int pos = 0;
    if (header.Length() < 1) return 0;
    const auto newKind = static_cast<unsigned char>(header.ReadByte(pos));
    if (newKind >= 8) return 0;
    std::uint32_t newSlot = 0;
    std::uint32_t newUsed = 0;
    std::uint64_t newId = 0;
    std::uint64_t newCheck = 0;
    std::uint32_t newSpare = 0;
    std::uint32_t magic = 0;
    if (!ReadField32(header, pos, newSlot) || !ReadField32(header, pos, newUsed) ||
        !header.ReadVarUInt64(pos, newId) || !header.ReadVarUInt64(pos, newCheck) ||
        !ReadField32(header, pos, newSpare) || !ReadField32(header, pos, magic))
        return 0;
    // The upper limit keeps the casts to signed 32 bits below from turning a size negative.
    if (newSlot == 0 || newSlot > std::numeric_limits<std::int32_t>::max() || newUsed >= newSlot ||
        magic != kDaseMagic)
        return 0;

    const std::int64_t end = file.Tell();
    if (end <= offset) return 0;
    isFree = state == '?';
    kind = static_cast<std::uint8_t>(newKind);
    slotSize = static_cast<std::int32_t>(newSlot);
    usedSize = static_cast<std::int32_t>(newUsed);
    id = newId;
    check = newCheck;
    spare = static_cast<std::int32_t>(newSpare);
    return static_cast<int>(end - offset);
}

// The 2 in the size check counts the body's brackets: a 40-byte header with 100 used bytes needs a
// slot of at least 142. Success leaves the file at the start of the next slot, even when only the
// header was wanted.
bool clsDaseRecord::Read(clsFile& file, bool headerOnly) {
    data = clsString();
    const int headerLength = ReadHeader(file);
    // The record must fit its slot, or it would run into the next one.
    bool ok = headerLength > 0 &&
              std::int64_t{headerLength} + usedSize + 2 <= std::int64_t{slotSize} &&
              file.GetChar() == '[';
    if (ok && !headerOnly) ok = ReadData(file);
    if (ok) {
        if (file.Tell() != offset + slotSize) file.Seek(offset + slotSize);
        return true;
    }
    if (!file.Eof()) file.Seek(offset);
    Clear();
    return false;
}

bool clsDaseRecord::ReadData(clsFile& file) {
    // ReadFrom allocates only for bytes the file still holds.
    if (usedSize > 0 && !data.ReadFrom(file, usedSize)) return false;
    if (file.GetChar() != ']') return false;
    // A free slot's bytes are handed back still encoded, and its check value is not compared.
    if (isFree) return true;

    // Stays 0 for a record that is not scrambled, so such a record passes only if its stored check
    // is 0 too.
    std::uint64_t state = 0;
    if (kind & kDaseBase64) data.Base64Decode();
    if (kind & kDaseScrambled) {
        const quilbase::RecordStoreSettings& seeds = quilbase::GetRecordStoreSettings();
        data.ScrambleWithState(seeds.scrambleSeedLow, seeds.scrambleSeedHigh, state);
    }
    if ((kind & kDaseCompressed) && !data.Decompress()) return false;
    return state == check;
}

// --- clsDase ------------------------------------------------------------------

clsDase::clsDase() = default;

clsDase::~clsDase() {
    Close();
}

bool clsDase::Read(clsDaseData& record) {
    clsCriticalSection guard(storeLock_);
    auto found = records_.find(record.id);
    if (found == records_.end() || !found->second) return false;
    clsDaseRecord& stored = *found->second;
    const std::uint64_t wanted = record.id;
    // A header that parses overwrites the id even if the body then fails, so the id is put back to
    // match the index key.
    if (!stored.Read(file_, false)) {
        stored.id = wanted;
        return false;
    }
    if (stored.id != wanted) {
        stored.Clear();
        stored.id = wanted;
        return false;
    }
    record.data = stored.data;
    record.id = stored.id;
    record.spare = stored.spare;
    record.isFree = stored.isFree;
    return true;
}

bool clsDase::Write(const clsDaseData&) {
    clsCriticalSection guard(storeLock_);
    return false;
}

bool clsDase::Clear() {
    clsCriticalSection guard(storeLock_);
    counters_[0] = 0;
    counters_[1] = 0;
    records_.clear();
    offsets_.Clear();
    return true;
}

bool clsDase::Close() {
    clsCriticalSection guard(storeLock_);
    if (file_.Handle()) file_.Close();
    // Clear takes the same lock again, so the lock must allow re-entry by the thread holding it.
    Clear();
    return true;
}

} // namespace quildase
