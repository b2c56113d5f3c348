// The bytes as a record-store file. Every "<" is taken for a record's
// opening: the headers found there are indexed by the id they name, as a
// store that opens its file would index them; then every indexed record is
// read whole, and read again as a row of the small table.
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsdase.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Tables.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Most records taken from one input.
constexpr int kMaxRecords = 32;

class IndexedStore : public quildase::clsDase {
public:
    bool Open(const quilbase::clsString& path) { return file_.Open(path, "rb"); }
    quilbase::clsFile& File() { return file_; }
    void Index(std::uint64_t id, std::int64_t offset) {
        records_[id] = std::make_unique<quildase::clsDaseRecord>(id, offset);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IndexedStore store;
    if (!store.Open(quilbase::clsString(fuzzing::WriteTemp("records.dat", bytes)))) return 0;

    std::vector<std::uint64_t> ids;
    for (std::size_t at = bytes.find('<', 1);
         at != std::string_view::npos && static_cast<int>(ids.size()) < kMaxRecords;
         at = bytes.find('<', at + 1)) {
        quildase::clsDaseRecord probe(0, static_cast<std::int64_t>(at));
        if (!probe.Read(store.File(), true)) continue;
        store.Index(probe.id, probe.offset);
        ids.push_back(probe.id);
    }

    zorvan::clsArchivio archive;
    zorvan::clsRowSet* table = fuzzing::AddSmallTables(archive);
    zorvan::clsRow* row = table ? table->GetRow(0) : nullptr;
    if (table) table->SetStoreKey(fuzzing::kStoreTableKey);
    for (const std::uint64_t id : ids) {
        quildase::clsDaseData record;
        record.id = id;
        store.Read(record);
        if (!row) continue;
        row->GetRowData()->SetStoreKey(id);
        row->ReadFromStore(store);
    }
    return 0;
}
