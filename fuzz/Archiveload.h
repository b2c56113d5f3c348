// Archiveload: the archive file reader, fed the bytes as a whole file, shared
// by the two archive targets (with and without recovery of damaged blocks).
// A file that loads whole is saved and loaded again, so the writer meets
// every table the reader lets through. And the archives other harnesses
// start from: saved once for the process, written afresh for each input.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "fuzz/Fuzzing.h"
#include "tests/support/TempDir.h"

#include <string>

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
    if (!archive.SaveAs(copy, archive.GetUserRelease(), options.archiveKey, {},
                        quilbase::clsString()))
        return;
    // What the writer made of a good load must load again: anything else
    // would lose the archive at its next save.
    zorvan::clsArchivio again;
    if (again.LoadArchive(copy, options) != zorvan::clsArchivio::kLoadOk)
        Fail("a saved archive does not load again");
}

// The archive's bytes as a save at that release and key writes them (through
// the temporary folder); empty when the save failed.
inline std::string SavedBytes(zorvan::clsArchivio& archive, int release, int key) {
    const quilbase::clsString path(TempFolder() + "/made.zrv");
    if (!archive.SaveAs(path, release, key, {}, quilbase::clsString())) return std::string();
    return testsupport::ReadWholeFile(path.ToStd());
}

// Bytes made once written afresh as the named file of the temporary folder;
// its path, empty when there are none (the archive was not made).
inline quilbase::clsString WriteMade(const char* name, const std::string& bytes) {
    if (bytes.empty()) return quilbase::clsString();
    return quilbase::clsString(WriteTemp(name, bytes));
}

} // namespace fuzzing
