// Rowstore: a row's record in the archive's record store.
//
//   payload   varint 2 | owner's store key (64-bit varint) | buffer form
//   buffer    'T' | varint id | cells' buffer forms | [0xB0, varint height] | 0xAA
//
// Reading back skips the tag, the key, 'T' and the id, and hands the cells'
// part to the row's buffer reader.
#include "QuilBase/Clsstring.h"
#include "archive/Clsdase.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"

namespace zorvan {

namespace {

constexpr std::uint64_t kStoreTag = 2;

} // namespace

bool clsRow::WriteToStore(quildase::clsDase& store) {
    clsRowData* data = GetRowData();
    const clsRowSet* owner = data ? data->GetOwner() : nullptr;
    if (!owner) return false;
    quildase::clsDaseData record;
    record.id = data->GetStoreKey();
    record.data.AppendVarUInt64(kStoreTag);
    record.data.AppendVarUInt64(owner->GetStoreKey());
    quilbase::clsString buffer;
    if (!data->WriteToBuffer(buffer, 0, 0)) return false;
    record.data += buffer;
    // Whether or not the store took it, its file may hold the row now.
    data->NoteWritten();
    return store.Write(record);
}

bool clsRow::ReadFromStore(quildase::clsDase& store) {
    clsRowData* data = GetRowData();
    const clsRowSet* owner = data ? data->GetOwner() : nullptr;
    if (!owner) return false;
    quildase::clsDaseData record;
    record.id = data->GetStoreKey();
    if (!store.Read(record)) return false;
    int pos = 0;
    std::uint64_t tag = 0;
    std::uint64_t key = 0;
    std::uint64_t id = 0;
    if (!record.data.ReadVarUInt64(pos, tag) || tag != kStoreTag) return false;
    if (!record.data.ReadVarUInt64(pos, key) || key != owner->GetStoreKey()) return false;
    if (pos >= record.data.Length() || record.data[pos] != 'T') return false;
    ++pos;
    if (!record.data.ReadVarUInt64(pos, id)) return false;
    // The cells are binary: the rest is taken whole, NUL bytes included.
    data->NoteWritten();
    return data->ReadFromBuffer(0, 0, quilbase::SubString(record.data, pos));
}

} // namespace zorvan
