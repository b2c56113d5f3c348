#include "win/Winfile.h"

#include "tests/support/Hangbound.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

// An open file, closed with the test.
class Fd {
public:
    Fd(const std::string& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC, 0600)) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

class WinfileLocks : public ::testing::Test {
protected:
    void SetUp() override { testsupport::WriteWholeFile(path_, "0123456789"); }
    TempDir dir_;
    std::string path_ = dir_.File("locked.bin");
};

// Like Windows handles, two opens in one process exclude each other.
TEST_F(WinfileLocks, TwoOpensOfOneFileExcludeEachOtherInOneProcess) {
    Fd a(path_, O_RDWR), b(path_, O_RDWR);
    ASSERT_TRUE(OsLockRange(a.get(), 0, 1, true));
    EXPECT_FALSE(OsLockRange(b.get(), 0, 1, true));  // fails at once
    EXPECT_FALSE(OsLockRange(b.get(), 0, 5, false)); // overlapping, shared too
    EXPECT_TRUE(OsLockRange(b.get(), 1, 1, true));   // a byte beside it is free
    EXPECT_TRUE(OsUnlockRange(a.get(), 0, 1));
    EXPECT_TRUE(OsLockRange(b.get(), 0, 1, true));
}

TEST_F(WinfileLocks, SharedLocksAdmitEachOther) {
    Fd a(path_, O_RDONLY), b(path_, O_RDONLY);
    EXPECT_TRUE(OsLockRange(a.get(), 0, 1, false));
    EXPECT_TRUE(OsLockRange(b.get(), 0, 1, false));
    // A write lock needs a file open for writing.
    EXPECT_FALSE(OsLockRange(a.get(), 4, 1, true));
}

// A POSIX record lock would go with any close of the file by this process.
TEST_F(WinfileLocks, ClosingAnotherOpenOfTheFileKeepsTheLock) {
    Fd a(path_, O_RDWR);
    ASSERT_TRUE(OsLockRange(a.get(), 0, 1, true));
    { Fd other(path_, O_RDONLY); }
    Fd b(path_, O_RDWR);
    EXPECT_FALSE(OsLockRange(b.get(), 0, 1, true));
}

TEST_F(WinfileLocks, ClosingTheLockingFileReleasesIt) {
    Fd b(path_, O_RDWR);
    {
        Fd a(path_, O_RDWR);
        ASSERT_TRUE(OsLockRange(a.get(), 0, 1, true));
        EXPECT_FALSE(OsLockRange(b.get(), 0, 1, true));
    }
    EXPECT_TRUE(OsLockRange(b.get(), 0, 1, true));
}

TEST_F(WinfileLocks, BadArgumentsFail) {
    Fd a(path_, O_RDWR);
    EXPECT_FALSE(OsLockRange(-1, 0, 1, true));
    EXPECT_FALSE(OsLockRange(a.get(), -1, 1, true));
    EXPECT_FALSE(OsLockRange(a.get(), 0, 0, true)); // 0 would mean "to the end" to fcntl
    EXPECT_FALSE(OsUnlockRange(-1, 0, 1));
}

TEST(WinfileNames, ALinkIsASecondNameThatNeverReplacesOne) {
    TempDir dir;
    WriteWholeFile(dir.File("a"), "uno");
    WriteWholeFile(dir.File("b"), "due");
    EXPECT_EQ(OsLinkFile(dir.File("a"), dir.File("c")), OsLinkResult::made);
    EXPECT_EQ(ReadWholeFile(dir.File("c")), "uno");
    // A taken name or a missing file is a failure, not a file system without links.
    EXPECT_EQ(OsLinkFile(dir.File("a"), dir.File("b")), OsLinkResult::failed);
    EXPECT_EQ(ReadWholeFile(dir.File("b")), "due");
    EXPECT_EQ(OsLinkFile(dir.File("manca"), dir.File("d")), OsLinkResult::failed);
}

TEST(WinfileNames, AFolderListsTheNamesTheSystemCanReach) {
    TempDir dir;
    WriteWholeFile(dir.File("caff\xC3\xA8"), "");
    WriteWholeFile(dir.File("\xCE\xA9mega"), ""); // no Windows-1252 character
    WriteWholeFile(dir.File("a\\b"), "");         // its "\" would reach "a/b"
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    std::vector<std::string> names{"stale"};
    ASSERT_TRUE(OsListFolder(dir.Path(), "", names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"caff\xE8", "sub"}));
    // The prefix is a system text too.
    ASSERT_TRUE(OsListFolder(dir.Path(), "caff\xE8", names));
    EXPECT_EQ(names, std::vector<std::string>{"caff\xE8"});
    ASSERT_TRUE(OsListFolder(dir.Path(), "caffe", names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(OsListFolder(dir.File("manca"), "", names));
    EXPECT_TRUE(names.empty());
}

TEST(WinfileNames, ReadOnlyIsTheOwnersWriteBitAlsoForRoot) {
    TempDir dir;
    WriteWholeFile(dir.File("a"), "");
    for (const mode_t mode : {0644, 0200, 0444, 0466}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod(dir.File("a").c_str(), mode), 0);
        OsFileInfo info;
        ASSERT_TRUE(OsStat(dir.File("a"), info));
        EXPECT_EQ(info.readOnly, (mode & S_IWUSR) == 0);
    }
}

// Syncs on the side, asked after writes: Finish answers for those made. A
// pipe cannot be synced (EINVAL), as a disk that fails its sync cannot; the
// failure stays with Finish even when the writer's own last sync would
// answer true, and the next round starts clean.
TEST(WinfileSyncBehind, FinishAnswersForEverySyncMadeOnTheSide) {
    TempDir dir;
    Fd file(dir.File("written"), O_WRONLY | O_CREAT);
    ASSERT_GE(file.get(), 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    struct Case {
        const char* what;
        int fd;
        int asks;
        bool answer;
        int error;
    };
    const Case cases[] = {
        {"never asked", file.get(), 0, true, 0},
        {"a file asked once", file.get(), 1, true, 0},
        {"a file asked after every write", file.get(), 50, true, 0},
        {"a pipe", ends[1], 1, false, EINVAL},
        {"a pipe asked after every write", ends[1], 50, false, EINVAL},
        {"a file again", file.get(), 3, true, 0},
    };
    OsSyncBehind behind;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.asks; ++i) {
            ASSERT_EQ(write(c.fd, "abcd", 4), 4);
            behind.Ask(c.fd);
        }
        ASSERT_TRUE(behind.AwaitSynced(testsupport::kHangBound));
        errno = 0;
        const bool answer = behind.Finish();
        const int error = errno;
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(answer ? 0 : error, c.error);
    }
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(ReadWholeFile(dir.File("written")).size(), 4u * (1 + 50 + 3));
}

// The writer stops the syncs on the side before its own: what it asks after
// that is never synced here, so a pipe asked then fails nothing.
TEST(WinfileSyncBehind, NoSyncBeginsAfterStop) {
    TempDir dir;
    Fd file(dir.File("written"), O_WRONLY | O_CREAT);
    ASSERT_GE(file.get(), 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    OsSyncBehind behind;
    behind.Ask(file.get());
    behind.Stop();
    behind.Ask(ends[1]);
    EXPECT_TRUE(behind.AwaitSynced(testsupport::kHangBound));
    EXPECT_TRUE(behind.Finish());
    close(ends[0]);
    close(ends[1]);
}

} // namespace
