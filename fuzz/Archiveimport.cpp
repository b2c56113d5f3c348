// A print template (.mom) or a tariff file from outside, merged into an
// archive of the application's tables as the main window's imports merge
// them: the file is loaded into a second archive component, then its
// template tables (option bit 0 clear) or its Usi, Tariffe and Voci (bit 0
// set) are appended. A tariff import is then saved, as the window saves it,
// and what was saved must load again. The file's table of linked databases
// is read as data: an imported file never links them.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/data/Zorvanarchive.h"
#include "fuzz/Archiveload.h"
#include "fuzz/Fuzzing.h"
#include "fuzz/Nimbratables.h"
#include "tests/support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

namespace {

// An archive of the application's tables, written where the import goes;
// its bytes are made once for the process, so each input pays for the load
// alone.
quilbase::clsString WriteTarget(int key) {
    static const std::string bytes = [key] {
        zorvan::clsArchivio archive;
        archive.CreateSystemTables();
        if (!fuzzing::AddNimbraTables(archive)) return std::string();
        return fuzzing::SavedBytes(archive, 38, key);
    }();
    return fuzzing::WriteMade("target.zrv", bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::Input input(data, size);
    const bool tariffs = input.Byte() & 1;
    const quilbase::clsString file(fuzzing::WriteTemp("input.mom", input.Rest()));
    const quilbase::clsString blobs(fuzzing::TempFolder());

    TZorvanArchive archivio(nullptr);
    archivio.SetName("archivio");
    archivio.BlobFolder = blobs;
    const quilbase::clsString target = WriteTarget(archivio.Key);
    if (target.IsEmpty()) return 0;
    archivio.SetArchive(target);
    archivio.SetConnected(true);
    if (!archivio.GetConnected()) return 0;

    // The component connects over a new archive, whose engine then reads the
    // file with the component's own options.
    TZorvanArchive merge(nullptr);
    merge.SetName("merge");
    merge.BlobFolder = blobs;
    if (!merge.New(quilbase::clsString(fuzzing::TempFolder() + "/merge.zrv"), blobs)) return 0;
    auto options = fuzzing::detail::LoadOptions(false);
    options.archiveKey = merge.Key;
    if (merge.GetEngine()->LoadArchive(file, options) != zorvan::clsArchivio::kLoadOk) return 0;

    quilbase::clsCStrings items;
    const char* const kTemplate[] = {"ZSYSMODULI,idModulo", "ZSYSCELLEMODULO,idCellaModulo"};
    const char* const kTariffs[] = {"Usi,idUso", "Tariffe,idTariffa", "Voci,idVoce"};
    if (tariffs)
        for (const char* item : kTariffs)
            items.AddValue(quilbase::clsString(item), 1);
    else
        for (const char* item : kTemplate)
            items.AddValue(quilbase::clsString(item), 1);
    // Whatever the import answers, what it leaves must save and load again.
    std::ignore = archivio.ImportArchive(&merge, items);
    if (!tariffs) return 0;

    if (!archivio.SaveAs(target, {})) return 0;
    archivio.Reload(true);
    if (!archivio.GetConnected()) {
        std::fprintf(stderr, "the archive does not load after the tariffs were imported\n");
        std::abort();
    }
    return 0;
}
