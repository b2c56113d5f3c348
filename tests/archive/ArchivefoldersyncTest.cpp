// A file the archive puts in place (the archive itself, a blob's side file)
// whose folder could not be synced afterwards is written all the same: the
// write answers true and GetFolderSyncError says why; the next write whose
// folder is synced says 0.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clszorvblob.h"
#include "archive/Clsarchivio.h"
#include "tests/support/FolderNotSynced.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using quilbase::clsString;
using quilbase::clsZorvBlob;
using testsupport::TempDir;
using zorvan::clsArchivio;

namespace {

struct Case {
    const char* what;
    // One write of the archive; whether it answered true.
    std::function<bool(clsArchivio&, const TempDir&)> write;
};

const Case kWrites[] = {
    {"the archive's save",
     [](clsArchivio& a, const TempDir& dir) {
         return a.SaveAs(clsString(dir.File("a.dat").c_str()), 0, 0, {}, clsString());
     }},
    {"a blob's side file",
     [](clsArchivio& a, const TempDir&) {
         clsZorvBlob blob(clsString("dati"));
         blob.SetId(-1);
         return a.SetBlob(blob) > 0;
     }},
};

TEST(ArchiveFolderSync, AWriteWhoseFolderIsNotSyncedSaysWhyAndTheNextSaysNothing) {
    for (const Case& c : kWrites) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        clsArchivio archive;
        ASSERT_TRUE(archive.New(clsString(dir.File("a.dat").c_str()), clsString(dir.Path().c_str()),
                                0, false));
        std::optional<testsupport::FolderNotSynced> unsynced;
        unsynced.emplace();
        EXPECT_TRUE(c.write(archive, dir));
        EXPECT_EQ(unsynced->Moves(), 1);
        unsynced.reset();
        EXPECT_EQ(archive.GetFolderSyncError(), EMFILE);
        EXPECT_TRUE(c.write(archive, dir));
        EXPECT_EQ(archive.GetFolderSyncError(), 0);
    }
}

} // namespace
