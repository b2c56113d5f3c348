// clsFile::ReadAhead: the next bytes a read takes, shown in the block
// buffer without moving the position; the untaken rest of a block moves to
// the front when more is wanted than it holds, and changes made there are
// what later reads take. Reads from the buffer keep their answers at its
// edges and at the end of the file.
#include "QuilBase/Clsfile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string Numbered(int n) {
    std::string bytes(static_cast<std::size_t>(n), '\0');
    for (int i = 0; i < n; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(i * 31 + i / 256);
    return bytes;
}

} // namespace

TEST(ClsfileReadAhead, ShowsTheNextBytesWithoutMovingThePosition) {
    testsupport::TempDir dir;
    const std::string bytes = Numbered(10000);
    testsupport::WriteWholeFile(dir.File("f"), bytes);
    quilbase::clsFile file;
    ASSERT_TRUE(file.Open(quilbase::clsString(dir.File("f").c_str()), "rb"));
    // Without block mode there is no buffer to show.
    EXPECT_TRUE(file.ReadAhead(100).empty());
    ASSERT_TRUE(file.UseBlocks(4096));
    char taken[4000];
    ASSERT_EQ(file.Read(taken, 4000), 4000);
    // 96 bytes of the first block are left: 1000 wanted brings the next in.
    auto ahead = file.ReadAhead(1000);
    EXPECT_EQ(file.Tell(), 4000);
    ASSERT_EQ(ahead.size(), 4096u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ahead.data()), ahead.size()),
              bytes.substr(4000, 4096));
    // As many held as wanted: nothing moves.
    EXPECT_EQ(file.ReadAhead(50).data(), ahead.data());
    // More than the buffer holds: as much as it can.
    EXPECT_EQ(file.ReadAhead(100000).size(), 4096u);
    ahead[0] = 'X';
    char next[3];
    ASSERT_EQ(file.Read(next, 3), 3);
    EXPECT_EQ(std::string(next, 3), "X" + bytes.substr(4001, 2));
    EXPECT_EQ(file.Tell(), 4003);
    // Near the end: what is left, then nothing.
    ASSERT_TRUE(file.Seek(9990));
    EXPECT_EQ(file.ReadAhead(1000).size(), 10u);
    char rest[20];
    EXPECT_EQ(file.Read(rest, 20), 10);
    EXPECT_TRUE(file.Eof());
    EXPECT_TRUE(file.ReadAhead(10).empty());
}
