// Clsdase: clsDase, the record store of an archive, with its records
// (clsDaseRecord) and the slots of its free space (clsDaseOffset).
//
// A store keeps variable-length records in one file, addressed by a 64-bit
// id: the id map gives each id its record's offset, and the offset tree
// orders slots by size so that free space can be reused. The archive holds
// one store and closes it when it goes. Writing is not offered: Write stores
// nothing, so a store is only ever read.
//
// A record in the file, at its offset (0 is never a record):
//
//   | part    | bytes                                                  |
//   |---------|--------------------------------------------------------|
//   | opening | "<"                                                    |
//   | state   | " " in use, "?" free; any other byte: no record here   |
//   | header  | Base64 text up to ">" (the ">" not included)           |
//   | data    | "[", used-size bytes, "]"                              |
//   | slack   | free bytes up to offset + slot size                    |
//
// The header text holds only bytes 1..127 other than "<" and ">". Decoded:
//
//   | field       | form                       | rule                      |
//   |-------------|----------------------------|---------------------------|
//   | kind        | 1 byte                     | below 8                   |
//   | slot size   | varint                     | not 0                     |
//   | used size   | varint                     | below the slot size       |
//   | id          | varint, 64 bits            |                           |
//   | check value | varint, 64 bits            | 0 unless kind bit 2       |
//   | spare int   | varint, 32-bit pattern     |                           |
//   | magic       | varint                     | 0x012BD699                |
//
// Kind bits of a record in use are applied to the data in the order 4, 2, 1
// and undone in the order 1, 2, 4:
//
//   | bit | on reading                                                     |
//   |-----|----------------------------------------------------------------|
//   | 1   | Base64 text: decode it                                         |
//   | 2   | scrambled: undo the state scrambler under the store's seeds    |
//   |     | (settings); its final state must equal the check value         |
//   | 4   | compressed: unpack the compression block                       |
//
// A free record's data is taken as stored: no bit is undone, nothing checked.
//
// Invariants:
//   1. A damaged or cut record never reads out of bounds and never allocates
//      more than the file still holds: the header text is bounded, every
//      varint is checked against the header's end and its field's width, the
//      data is read only when the whole record fits in its slot.
//   2. A read that fails leaves the file at the record's offset (unless the
//      file has ended) and the record empty; one that succeeds leaves the
//      file at the end of the record's slot.
//   3. Read, Write, Clear and Close run under the store lock, which is
//      re-entrant for its holder: Close holds it while Clear takes it again.
#pragma once

#include "QuilBase/Clsbtree.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsmutex.h"
#include "QuilBase/Clsstring.h"

#include <cstdint>
#include <map>
#include <memory>

namespace quildase {

// The last field of every record header.
constexpr std::uint64_t kDaseMagic = 0x012BD699u;

// Kind bits of a record in use.
enum DaseKind : std::uint8_t {
    kDaseBase64 = 1,
    kDaseScrambled = 2,
    kDaseCompressed = 4,
};

// What a caller stores under an id and reads back.
class clsDaseData {
public:
    std::uint64_t id = 0;
    std::int32_t spare = 0;
    bool isFree = false;
    quilbase::clsString data;
};

// One record of the store file: the caller's part and where and how it lies.
class clsDaseRecord : public clsDaseData {
public:
    clsDaseRecord() = default;
    clsDaseRecord(std::uint64_t recordId, std::int64_t recordOffset);
    virtual ~clsDaseRecord();

    // Forgets what was read from the file; the id and the offset, which say
    // where the record is, stay.
    virtual void Clear();
    // "#" (free) or "-" (in use), " offset ", the offset, " size ", the slot
    // size, as one line of the shared output.
    virtual void Dump() const;

    // Reads the opening, state and header at the offset. The bytes from the
    // offset through ">", or 0 when no valid header stands there (the record
    // then keeps its fields).
    int ReadHeader(quilbase::clsFile& file);
    // Reads the record at the offset; with headerOnly the data stays unread
    // (and undecoded). See the invariants for where the file is left.
    bool Read(quilbase::clsFile& file, bool headerOnly);

    std::int64_t offset = 0;
    std::int32_t slotSize = 0;
    std::uint8_t kind = 0;
    std::uint64_t check = 0;
    std::int32_t usedSize = 0;

private:
    bool ReadData(quilbase::clsFile& file);
};

// A slot of the store file, keyed by its size in the offset tree.
class clsDaseOffset {
public:
    clsDaseOffset(std::int64_t slotOffset, std::int32_t size)
        : offset(slotOffset), slotSize(size) {}
    std::int32_t Key() const { return slotSize; }

    std::int64_t offset;
    std::int32_t slotSize;
};

class clsDase {
public:
    clsDase();
    virtual ~clsDase();
    clsDase(const clsDase&) = delete;
    clsDase& operator=(const clsDase&) = delete;

    // Reads the record stored under record.id: true when it was found and
    // read, with its data, id, spare int and free flag filled in. A record
    // whose header names another id is not the one asked for.
    bool Read(clsDaseData& record);
    // Stores nothing: false.
    bool Write(const clsDaseData& record);
    // Empties the id map and the offset tree and zeroes the counters.
    bool Clear();
    // Closes the file when it is open, then clears.
    bool Close();

protected:
    quilbase::clsFile file_;
    // Kept for a writer; only Clear touches them.
    std::int32_t counters_[2] = {0, 0};
    std::map<std::uint64_t, std::unique_ptr<clsDaseRecord>> records_;
    quilbase::clsBTree<clsDaseOffset> offsets_{true};
    quilbase::clsMutex storeLock_;
    // A second lock that none of the operations here takes.
    quilbase::clsMutex spareLock_;
};

} // namespace quildase
