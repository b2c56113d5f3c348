// OsRenameReplace: the move over an existing file, and what its answer says
// when the folder cannot be synced after the move.
#include "win/Winfile.h"

#include "tests/support/Hangbound.h"
#include "tests/support/NoDescriptorsLeft.h"
#include "tests/support/TempDir.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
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

// Whether some descriptor of this process is open on the file of inode ino.
bool HeldOpen(const struct stat& file) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        struct stat st {};
        if (stat(entry.path().c_str(), &st) == 0 && st.st_ino == file.st_ino &&
            st.st_dev == file.st_dev)
            return true;
    }
    return false;
}

// A large old file with no other name is freed after the move, off the
// caller's thread; a small one, or one another name keeps, is left as it
// always was. Every way, the target holds the new bytes, no other name comes
// or goes, and no descriptor of the old file stays open.
TEST(WinrenameReplace, TheReplacedFileIsLetGoWhateverItsSizeAndNames) {
    struct Case {
        const char* what;
        std::size_t oldBytes;
        bool secondName;
    };
    const Case cases[] = {
        {"small", 9, false},
        {"just under the size held", 256 * 1024 - 1, false},
        {"large", 2 * 1024 * 1024, false},
        {"large with a second name", 2 * 1024 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteWholeFile(dir.File("new"), "new bytes");
        WriteWholeFile(dir.File("target"), std::string(c.oldBytes, 'o'));
        std::vector<std::string> names{"target"};
        if (c.secondName) {
            ASSERT_EQ(link(dir.File("target").c_str(), dir.File("backup").c_str()), 0);
            names.insert(names.begin(), "backup");
        }
        struct stat old {};
        ASSERT_EQ(stat(dir.File("target").c_str(), &old), 0);
        EXPECT_EQ(OsRenameReplace(dir.File("new"), dir.File("target")), OsReplaceResult::done);
        EXPECT_EQ(ReadWholeFile(dir.File("target")), "new bytes");
        EXPECT_EQ(FilesIn(dir.Path()), names);
        ASSERT_TRUE(OsAwaitReplacedFilesFreed(testsupport::kHangBound));
        EXPECT_FALSE(HeldOpen(old));
        if (c.secondName) {
            EXPECT_EQ(ReadWholeFile(dir.File("backup")), std::string(c.oldBytes, 'o'));
        }
    }
}

// A target that is no regular file is replaced as before and never opened:
// a named pipe would hold an open for reading until a writer came.
TEST(WinrenameReplace, ATargetThatIsAPipeIsReplacedWithoutWaiting) {
    TempDir dir;
    WriteWholeFile(dir.File("new"), "new bytes");
    ASSERT_EQ(mkfifo(dir.File("target").c_str(), 0600), 0);
    EXPECT_EQ(OsRenameReplace(dir.File("new"), dir.File("target")), OsReplaceResult::done);
    EXPECT_EQ(ReadWholeFile(dir.File("target")), "new bytes");
}

} // namespace
