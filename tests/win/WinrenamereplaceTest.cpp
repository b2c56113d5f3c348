// OsRenameReplace: the move over an existing file, and what its answer says
// when the folder cannot be synced after the move.
#include "win/Winfile.h"

#include "tests/support/NoDescriptorsLeft.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testsupport::FilesIn;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

TEST(WinrenameReplace, MovesOverTheTargetAndSyncsItsFolder) {
    TempDir dir;
    WriteWholeFile(dir.File("new"), "new bytes");
    WriteWholeFile(dir.File("target"), "old bytes");
    EXPECT_EQ(OsRenameReplace(dir.File("new"), dir.File("target")), OsReplaceResult::done);
    EXPECT_EQ(ReadWholeFile(dir.File("target")), "new bytes");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"target"});
}

TEST(WinrenameReplace, AMissingSourceMovesNothing) {
    TempDir dir;
    WriteWholeFile(dir.File("target"), "old bytes");
    errno = 0;
    EXPECT_EQ(OsRenameReplace(dir.File("none"), dir.File("target")), OsReplaceResult::failed);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ReadWholeFile(dir.File("target")), "old bytes");
}

// The rename needs no descriptor, the folder's sync does: the move is made
// and the answer says the folder was not synced, and why.
TEST(WinrenameReplace, AFolderThatCannotBeOpenedAfterTheMoveIsReported) {
    TempDir dir;
    WriteWholeFile(dir.File("new"), "new bytes");
    WriteWholeFile(dir.File("target"), "old bytes");
    OsReplaceResult result = OsReplaceResult::failed;
    int reason = 0;
    {
        testsupport::NoDescriptorsLeft exhausted;
        errno = 0;
        result = OsRenameReplace(dir.File("new"), dir.File("target"));
        reason = errno;
    }
    EXPECT_EQ(result, OsReplaceResult::folderNotSynced);
    EXPECT_EQ(reason, EMFILE);
    EXPECT_EQ(ReadWholeFile(dir.File("target")), "new bytes");
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"target"});
}

} // namespace
