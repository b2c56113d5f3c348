// The archive file read and written in blocks: an archive larger than a block
// round-trips, and a file damaged anywhere in a block, or past the first one,
// still fails with its code and leaves the file as it was. The files written
// before the blocks, which a save compares, are tested in tests/query (a save
// runs the archive's statements).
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

// The long text of LargeArchive: longer than any block.
constexpr std::uint32_t kLongText = 1536 * 1024 + 17;

int DefaultKey() {
    return quilbase::GetArchiveSettings().defaultKey;
}

// The tables as a save writes them: deleted rows left out.
std::string Dump(clsArchivio& archive) {
    return testsupport::DumpTables(archive, false);
}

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

// Bigger than a load block and a save block: rows cross block ends, one text
// is longer than any block, another record ends right at a block's end.
class LargeArchive : public ArchiveBlocks {
protected:
    void SetUp() override {
        clsRowSet* table = testsupport::AddTable(archive, "Grande", "id,Testo,Valore", "LTF");
        ASSERT_NE(table, nullptr);
        for (int r = 0; r < 12000; ++r) {
            const int at = table->NewRow(false);
            table->SetIntField(0, r, at);
            table->SetTextField(1, ("riga " + std::to_string(r * 7919) + " di prova").c_str(), at);
            table->SetDoubleField(2, r / 7.0, at);
        }
        const int at = table->NewRow(false);
        table->SetIntField(0, -1, at);
        table->SetTextField(1, std::string(kLongText, 'L').c_str(), at);
        ASSERT_TRUE(archive.SaveAs(Path("large.qvx"), 1, DefaultKey(), {}, ""));
        bytes = ReadWholeFile(dir.File("large.qvx"));
        ASSERT_GT(bytes.size(), std::size_t{kLongText} + 256 * 1024);
    }

    // A damaged file of these bytes: the load is refused, leaves no file
    // name to save over, and the file stays as it was.
    void ExpectRefusedAndKept(const std::string& damaged) {
        WriteWholeFile(dir.File("damaged.qvx"), damaged);
        clsArchivio loaded;
        EXPECT_NE(loaded.LoadArchive(Path("damaged.qvx"), WithKey(DefaultKey())),
                  clsArchivio::kLoadOk);
        EXPECT_TRUE(loaded.GetFileName().IsEmpty());
        EXPECT_EQ(ReadWholeFile(dir.File("damaged.qvx")), damaged);
    }

    clsArchivio archive;
    std::string bytes;
};

TEST_F(LargeArchive, RoundTripsAndWritesTheBytesOfAPlainFile) {
    clsArchivio loaded;
    ASSERT_EQ(loaded.LoadArchive(Path("large.qvx"), WithKey(DefaultKey())), clsArchivio::kLoadOk);
    EXPECT_FALSE(loaded.IsCorrupted());
    EXPECT_EQ(Dump(loaded), Dump(archive));

    // The table's block through a plain stream, as every save wrote it
    // before, and through blocks of the smallest size and the save's: the
    // same bytes, and the saved file holds them.
    clsRowSet* table = archive.FindRowSet("Grande");
    ASSERT_NE(table, nullptr);
    std::string written[3];
    const int blocks[] = {0, 4096, 1024 * 1024};
    for (int i = 0; i < 3; ++i) {
        quilbase::clsFile file;
        ASSERT_TRUE(file.Open(Path("table.bin"), "wb"));
        if (blocks[i] > 0) {
            ASSERT_TRUE(file.UseBlocks(blocks[i]));
        }
        ASSERT_TRUE(table->WriteTable(file, DefaultKey(), false, false));
        ASSERT_TRUE(file.Close());
        written[i] = ReadWholeFile(dir.File("table.bin"));
    }
    EXPECT_EQ(written[1], written[0]);
    EXPECT_EQ(written[2], written[0]);
    EXPECT_NE(bytes.find(written[0]), std::string::npos);
}

// Cut inside the first block, at the end of a load block and around it,
// inside the long text that spans blocks, and before the last byte: the load
// never answers kLoadOk, leaves no file name to save over, and the file on
// disk stays as it was.
TEST_F(LargeArchive, ACutAnywhereFailsAndLeavesTheFile) {
    const std::size_t block = 256 * 1024;
    // The long text fills the file from about its first quarter to near its
    // end.
    const std::size_t cuts[] = {100,
                                block - 1,
                                block,
                                block + 1,
                                2 * block,
                                bytes.size() / 2,
                                bytes.size() - 300000,
                                bytes.size() - 5,
                                bytes.size() - 1};
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        ExpectRefusedAndKept(bytes.substr(0, cut));
    }
}

// The long text's length made larger than the file: the record is cut off,
// the load says so, and nothing of the file changes.
TEST_F(LargeArchive, ALengthBeyondTheFileFails) {
    // The varint of the long text's length sits right before its first byte;
    // the bytes are transformed, so it is found by the length itself, the
    // last time it shows before the text could begin.
    clsString length;
    length.AppendVarUInt32(kLongText);
    const std::size_t at = bytes.rfind(length.ToStd(), bytes.size() - kLongText);
    ASSERT_NE(at, std::string::npos);
    for (const std::uint32_t claimed : {0x7FFFFFFFu, kLongText + 1, 0xFFFFFFFFu}) {
        SCOPED_TRACE("length " + std::to_string(claimed));
        clsString patched;
        patched.AppendVarUInt32(claimed);
        std::string damaged = bytes;
        damaged.replace(at, length.Length(), patched.ToStd());
        ExpectRefusedAndKept(damaged);
    }
}

} // namespace
