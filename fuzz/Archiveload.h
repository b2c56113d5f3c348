// Archiveload: the archive file reader, fed the bytes as a whole file, shared
// by the two archive targets (with and without recovery of damaged blocks).
// A file that loads whole is saved and loaded again, so the writer meets
// every table the reader lets through.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"
#include "table/Clsrowset.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

namespace detail {

// Linked databases would make the load connect to whatever ODBC driver the
// file names: the table is dropped, as it is no reader of the file's bytes.
inline void SkipLinkedDatabases(zorvan::clsRowSet* table, bool& skip, void*) {
    skip = table->GetName().Compare("ZSYSODBC", false) == 0;
}

inline zorvan::clsArchivio::clsLoadArchive LoadOptions(bool recover) {
    zorvan::clsArchivio::clsLoadArchive options;
    options.archiveKey = quilbase::GetArchiveSettings().defaultKey;
    options.blobFolder = quilbase::clsString(TempFolder());
    options.recover = recover;
    options.createSystemTables = true;
    options.veto = SkipLinkedDatabases;
    return options;
}

} // namespace detail

inline void LoadArchiveBytes(const std::uint8_t* data, std::size_t size, bool recover) {
    const quilbase::clsString path(
        WriteTemp("input.zrv", {reinterpret_cast<const char*>(data), size}));
    const auto options = detail::LoadOptions(recover);
    zorvan::clsArchivio archive;
    if (archive.LoadArchive(path, options) != zorvan::clsArchivio::kLoadOk) return;
    const quilbase::clsString copy(TempFolder() + "/copy.zrv");
    if (!archive.SaveAs(copy, archive.GetUserRelease(), options.archiveKey, false, false, false,
                        quilbase::clsString()))
        return;
    // What the writer made of a good load must load again: anything else
    // would lose the archive at its next save.
    zorvan::clsArchivio again;
    if (again.LoadArchive(copy, options) != zorvan::clsArchivio::kLoadOk) {
        std::fprintf(stderr, "a saved archive does not load again\n");
        std::abort();
    }
}

} // namespace fuzzing
