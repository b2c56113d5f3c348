// Archiveload: the archive file reader, fed the bytes as a whole file, shared
// by the two archive targets (with and without recovery of damaged blocks).
// A file that loads whole is saved and loaded again, so the writer meets
// every table the reader lets through.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

namespace detail {

inline zorvan::clsArchivio::clsLoadArchive LoadOptions(bool recover) {
    zorvan::clsArchivio::clsLoadArchive options;
    options.archiveKey = quilbase::GetArchiveSettings().defaultKey;
    options.blobFolder = quilbase::clsString(TempFolder());
    options.recover = recover;
    options.createSystemTables = true;
    // linkOdbc stays off: the file's table of linked databases is read as
    // data, never connected.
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
