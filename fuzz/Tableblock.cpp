// Table blocks of the archive file, read as the archive reads them, then the
// delta records of a trailer. The first byte chooses the format version
// (38 less bits 0-4), recovery by scanning (bit 5) and the key (bit 6); the
// rest is the file. A block that reads whole is written and read back and
// must read whole again: anything else would lose the table at a save.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"
#include "table/Clsrowset.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {

// Most blocks taken from one input.
constexpr int kMaxBlocks = 8;

void CheckRoundTrip(zorvan::clsArchivio& archive, zorvan::clsRowSet& table, int keyA, int keyB) {
    const quilbase::clsString path(fuzzing::TempFolder() + "/block.bin");
    {
        quilbase::clsFile out;
        if (!out.Open(path, "wb") || !table.WriteTable(out, keyA, false, false)) return;
    }
    quilbase::clsFile in;
    if (!in.Open(path, "rb")) return;
    // Written in today's format, so read back with today's dates (a file
    // opens in today's form).
    zorvan::clsRowSet again(&archive, zorvan::clsRowSet::kKindTable);
    again.ReadTable(in, keyA, keyB, zorvan::clsArchivio::kFormatVersion, false);
    if (again.IsDamaged() || again.GetName() != table.GetName() ||
        again.GetRowCount() != table.GetRowCount()) {
        std::fprintf(stderr, "a table block does not read back what it wrote\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const std::uint8_t options = input.Byte();
    const int version = zorvan::clsArchivio::kFormatVersion - (options & 31);
    const bool scan = (options & 32) != 0;
    const int keyA = (options & 64) ? quilbase::GetArchiveSettings().defaultKey : 0;
    const int keyB = keyA < 0 ? -1 : 0;

    quilbase::clsFile file;
    if (!file.Open(quilbase::clsString(fuzzing::WriteTemp("blocks.bin", input.Rest())), "rb"))
        return 0;
    zorvan::clsArchivio archive;
    file.SetOlderDateForm(version < 26);
    try {
        std::unique_ptr<zorvan::clsRowSet> last;
        for (int i = 0; i < kMaxBlocks; ++i) {
            auto table =
                std::make_unique<zorvan::clsRowSet>(&archive, zorvan::clsRowSet::kKindTable);
            const int code = table->ReadTable(file, keyA, keyB, version, scan);
            if (!table->IsDamaged() && !table->GetName().IsEmpty())
                CheckRoundTrip(archive, *table, keyA, keyB);
            last = std::move(table);
            if (code != zorvan::clsRowSet::kBeginMarker) break;
        }
        if (last && !file.Eof()) last->ReadDelta(file, keyA, keyB);
    } catch (const std::exception&) {
        // The archive takes a raised read for a cut-off file.
    }
    return 0;
}
