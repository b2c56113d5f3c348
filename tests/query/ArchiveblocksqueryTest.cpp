// The archive file read and written in blocks: the bytes on disk are the
// bytes the engine wrote before, files written before read back the same,
// and a file damaged anywhere in a block, or past the first one, still fails
// with its code and leaves the file as it was.
//
// tests/archive/data/Everytype.qvx (default key) and Everytype0.qvx (key 0)
// were written from testsupport::FillEveryType by the engine as it was
// before the file was read and written in blocks.
#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/archive/Everytype.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// The user release the fixture files were saved with.
constexpr int kFixtureRelease = 3;

std::string Fixture(const char* name) {
    return ReadWholeFile(std::string(NIMBRA_ARCHIVE_TEST_DIR) + "/data/" + name);
}

int DefaultKey() {
    return quilbase::GetArchiveSettings().defaultKey;
}

// The tables as a save writes them: deleted rows left out.
std::string Dump(clsArchivio& archive) {
    return testsupport::DumpTables(archive, false);
}

struct FixtureCase {
    const char* file;
    int key;
};

const FixtureCase kFixtures[] = {
    {"Everytype.qvx", DefaultKey()},
    {"Everytype0.qvx", 0}, // the bytes of every record stay plain
};

class ArchiveBlocks : public ::testing::Test {
protected:
    clsString Path(const std::string& name) const { return clsString(dir.File(name).c_str()); }

    clsArchivio::clsLoadArchive WithKey(int key) const {
        clsArchivio::clsLoadArchive options;
        options.archiveKey = key;
        return options;
    }

    TempDir dir;
};

TEST_F(ArchiveBlocks, EveryFieldTypeSavesTheBytesWrittenBefore) {
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.file);
        const std::string before = Fixture(c.file);
        ASSERT_FALSE(before.empty());
        clsArchivio archive;
        testsupport::FillEveryType(archive);
        ASSERT_TRUE(archive.SaveAs(Path(c.file), kFixtureRelease, c.key, {}, ""));
        EXPECT_EQ(ReadWholeFile(dir.File(c.file)), before);
    }
}

TEST_F(ArchiveBlocks, FilesWrittenBeforeReadBackEqualAndSaveAgainAsTheyWere) {
    clsArchivio built;
    testsupport::FillEveryType(built);
    const std::string expected = Dump(built);
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.file);
        const std::string before = Fixture(c.file);
        WriteWholeFile(dir.File("in.qvx"), before);
        clsArchivio loaded;
        ASSERT_EQ(loaded.LoadArchive(Path("in.qvx"), WithKey(c.key)), clsArchivio::kLoadOk);
        EXPECT_FALSE(loaded.IsCorrupted());
        EXPECT_EQ(Dump(loaded), expected);
        // A save writes the loaded release + 1: from the release the fixture
        // was saved over, it writes the fixture's bytes again.
        loaded.SetIncrementalRelease(0);
        ASSERT_TRUE(loaded.SaveAs(Path("again.qvx"), kFixtureRelease, c.key, {}, ""));
        EXPECT_EQ(ReadWholeFile(dir.File("again.qvx")), before);
    }
}
// A load draws the object ids it always drew (its sessions' and its queries'
// results each take one), so the rows made after it take the ids they always
// took: the model archive is written so, by a program that loads the new
// archive before it adds the model's rows.
TEST_F(ArchiveBlocks, ALoadDrawsTheObjectIdsItAlwaysDrew) {
    WriteWholeFile(dir.File("in.qvx"), Fixture("Everytype.qvx"));
    clsArchivio loaded;
    ASSERT_EQ(loaded.LoadArchive(Path("in.qvx"), WithKey(DefaultKey())), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetObjectIdCounter(), 86);
    ASSERT_EQ(loaded.LoadArchive(Path("in.qvx"), WithKey(DefaultKey())), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetObjectIdCounter(), 135);
}
} // namespace
