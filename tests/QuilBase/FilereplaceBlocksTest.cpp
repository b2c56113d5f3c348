// ReplaceFileSafely with a writer in block mode, as an archive save writes:
// the temporary's blocks go on to the disk while the next ones are made, and
// none of that may reach the old file. Whatever stops the writing midway, the
// old file stays whole and nothing else is left; a finished replacement holds
// exactly the bytes written and its backup is the old file itself.
#include "QuilBase/Filereplace.h"
#include "tests/support/FullDisk.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

using quilbase::clsFile;
using quilbase::clsString;
using quilbase::FileWriter;
using quilbase::ReplaceFileSafely;
using quilbase::ReplaceOptions;
using testsupport::FilesIn;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;

namespace {

constexpr int kBlock = 4096;
// Ten blocks and a part of one, written 1000 bytes at a time.
constexpr std::size_t kNewBytes = 10 * kBlock + 1234;
constexpr int kPiece = 1000;

std::string NewContent(std::size_t size = kNewBytes) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / kBlock);
    return bytes;
}

// Writes bytes through a block buffer of kBlock bytes; before each piece,
// goOn(bytes written so far) may stop the writer (false) or throw.
FileWriter InBlocks(const std::string& bytes, std::function<bool(std::size_t)> goOn = nullptr) {
    return [bytes, goOn](clsFile& file) {
        if (!file.UseBlocks(kBlock)) return false;
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            if (goOn && !goOn(at)) return false;
            const int n = static_cast<int>(std::min<std::size_t>(kPiece, bytes.size() - at));
            if (!file.WriteBytes(bytes.data() + at, n)) return false;
        }
        return file.Flush();
    };
}

std::int64_t SizeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

class BlockReplace : public ::testing::Test {
protected:
    void SetUp() override { WriteWholeFile(dir.File("a.dat"), old); }

    clsString Path(const char* name = "a.dat") const { return clsString(dir.File(name).c_str()); }

    // The size of the temporary the writer is filling, -1 when there is none.
    std::int64_t TemporarySize() const {
        for (const std::string& name : FilesIn(dir.Path()))
            if (name.find(".~new") != std::string::npos) return SizeOf(dir.File(name));
        return -1;
    }

    TempDir dir;
    const std::string old = std::string(3 * kBlock, 'o') + "the old file's tail";
};

} // namespace

TEST_F(BlockReplace, AWriteStoppedMidwayLeavesTheOldFileWholeAndNothingElse) {
    // Blocks already in the temporary when the writing stopped.
    std::int64_t sentAhead = -1;
    const auto after = [this, &sentAhead](std::size_t stopAt, bool throws) {
        return [this, &sentAhead, stopAt, throws](std::size_t at) {
            if (at < stopAt) return true;
            sentAhead = TemporarySize();
            if (throws) throw std::runtime_error("the writer failed");
            return false;
        };
    };
    struct Case {
        const char* what;
        FileWriter write;
        std::uint64_t diskLimit; // 0: no limit
        int errorNumber;
        // Bytes at least in the temporary when the writer stops itself (a
        // block holds whole pieces, so five blocks hold less than 5 * kBlock).
        std::int64_t sentAhead;
    };
    const std::string bytes = NewContent();
    const Case cases[] = {
        {"the writer says no after five blocks", InBlocks(bytes, after(5 * kBlock, false)), 0, 0,
         4 * kBlock},
        // The sixth block cannot be written.
        {"the disk fills up after five blocks", InBlocks(bytes), 5 * kBlock + 10, EFBIG, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sentAhead = -1;
        ReplaceOptions options;
        options.backup = Path("a.bak");
        bool replaced = true;
        int error = -1;
        {
            testsupport::FullDisk disk(c.diskLimit ? c.diskLimit : RLIM_INFINITY);
            ASSERT_TRUE(disk.Active());
            replaced = ReplaceFileSafely(Path(), c.write, options);
            error = errno;
        }
        EXPECT_FALSE(replaced);
        EXPECT_EQ(error, c.errorNumber);
        EXPECT_GE(sentAhead, c.sentAhead);
        EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), old);
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.dat"});
    }
    // Through an exception too, which passes on.
    sentAhead = -1;
    EXPECT_THROW(ReplaceFileSafely(Path(), InBlocks(bytes, after(5 * kBlock, true))),
                 std::runtime_error);
    EXPECT_GE(sentAhead, 4 * kBlock);
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), old);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.dat"});
}

TEST_F(BlockReplace, AFinishedReplacementHoldsTheBytesAndItsBackupIsTheOldFileItself) {
    struct stat before {};
    ASSERT_EQ(stat(dir.File("a.dat").c_str(), &before), 0);
    ReplaceOptions options;
    options.backup = Path("a.bak");
    ASSERT_TRUE(ReplaceFileSafely(Path(), InBlocks(NewContent()), options));
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), NewContent());
    EXPECT_EQ(ReadWholeFile(dir.File("a.bak")), old);
    // The backup is a second name of the old file, not a copy of its bytes.
    struct stat backup {};
    ASSERT_EQ(stat(dir.File("a.bak").c_str(), &backup), 0);
    EXPECT_EQ(backup.st_ino, before.st_ino);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.bak", "a.dat"}));

    // A second replacement starts from the new file, its blocks sent ahead
    // again from the first byte.
    options.backup = Path("b.bak");
    ASSERT_TRUE(ReplaceFileSafely(Path(), InBlocks(old), options));
    EXPECT_EQ(ReadWholeFile(dir.File("a.dat")), old);
    EXPECT_EQ(ReadWholeFile(dir.File("b.bak")), NewContent());
}

// Long enough for the file to be synced on the side while it is written,
// twice (clsFile::kSyncBehindBytes): the replacement holds every byte.
TEST_F(BlockReplace, AReplacementSyncedOnTheSideWhileWrittenHoldsItsBytes) {
    const std::string bytes =
        NewContent(static_cast<std::size_t>(2 * clsFile::kSyncBehindBytes) + 1234);
    ASSERT_TRUE(ReplaceFileSafely(Path(), InBlocks(bytes)));
    EXPECT_TRUE(ReadWholeFile(dir.File("a.dat")) == bytes);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a.dat"});
}
