// ReplaceFileSafely's folderSyncError: why the new file's folder was not
// synced after the move, kept where a later call cannot overwrite it (errno
// can), and 0 when the folder was synced or nothing was replaced.
#include "QuilBase/Filereplace.h"
#include "tests/support/FolderNotSynced.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

using quilbase::clsFile;
using quilbase::clsString;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

struct Case {
    const char* name;
    bool folderFails; // no descriptor to open the folder with after the move
    bool readOnlyOld; // the old file cannot be replaced
    bool replaced;
    int folderSyncError;
};

class FileReplaceSyncError : public ::testing::TestWithParam<Case> {};

TEST_P(FileReplaceSyncError, TheOutValueSaysWhyTheFolderWasNotSynced) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string target = dir.File("a.dat");
    WriteWholeFile(target, "old");
    if (c.readOnlyOld) ::chmod(target.c_str(), 0444);
    std::optional<testsupport::FolderNotSynced> unsynced;
    if (c.folderFails) unsynced.emplace();
    int folderSyncError = -1;
    const bool replaced = quilbase::ReplaceFileSafely(
        clsString(target.c_str()), [](clsFile& file) { return file.WriteBytes("new", 3); }, {},
        folderSyncError);
    unsynced.reset();
    errno = EINVAL; // a later call's answer does not reach the out value
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(folderSyncError, c.folderSyncError);
    EXPECT_EQ(ReadWholeFile(target), c.replaced ? "new" : "old");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileReplaceSyncError,
    ::testing::Values(Case{"FolderSynced", false, false, true, 0},
                      Case{"NoDescriptorForTheFolder", true, false, true, EMFILE},
                      // Refused before the move: no folder to speak of.
                      Case{"ReadOnlyOldFile", true, true, false, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
