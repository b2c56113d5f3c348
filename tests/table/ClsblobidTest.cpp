/*
 * Checks the file form of clsBlobID by writing an id through clsFile, comparing the raw bytes as
 * hex, and reading them back into a second id. It also covers reads and writes that fail.
 */
#include "table/Clsblobid.h"

#include "QuilBase/Clsfile.h"
#include "tests/support/Hex.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using quilbase::clsFile;
using testsupport::BytesOfHex;
using testsupport::HexOf;
using zorvan::clsBlobID;

TEST(Clsblobid, WritesEightLittleEndianBytesAndReadsAllSixtyFourBitsBack) {
    testsupport::TempDir dir;
    const std::string path = dir.File("blob.bin");
    {
        // The writer lives only in this inner scope, so it is gone before the bytes are read back.
        clsFile file;
        ASSERT_TRUE(file.Open(path.c_str(), "wb"));
        EXPECT_TRUE(clsBlobID(0x8877665544332211ULL).WriteToFile(file));
    }
    EXPECT_EQ(HexOf(testsupport::ReadWholeFile(path)), "11 22 33 44 55 66 77 88");
    clsFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "rb"));
    clsBlobID id;
    EXPECT_EQ(id.GetSize(), 8);
    EXPECT_TRUE(id.ReadFromFile(file));
    EXPECT_EQ(id.GetId(), 0x8877665544332211ULL);
    id.Clear();
    EXPECT_EQ(id.GetId(), 0u);
}

TEST(Clsblobid, AShortReadOrNoFileFailsAndLeavesZero) {
    testsupport::TempDir dir;
    const std::string path = dir.File("short.bin");
    testsupport::WriteWholeFile(path, BytesOfHex("01 02 03 04 05 06 07"));
    clsFile file;
    ASSERT_TRUE(file.Open(path.c_str(), "rb"));
    clsBlobID id(42);
    EXPECT_FALSE(id.ReadFromFile(file));
    EXPECT_EQ(id.GetId(), 0u);

    // A file that was never opened leaves the id at 7, whereas the seven-byte read above set it to
    // zero.
    clsFile closed;
    clsBlobID other(7);
    EXPECT_FALSE(other.ReadFromFile(closed));
    EXPECT_FALSE(other.WriteToFile(closed));
    EXPECT_EQ(other.GetId(), 7u);
}
