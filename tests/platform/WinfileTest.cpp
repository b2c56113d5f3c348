#include "platform/win/Winfile.h"

#include "tests/support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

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

} // namespace
