/*
 * Stores blobs through an archive and checks both halves of each one: the row in the ZSYSBLOBS
 * table and the side file in the blob folder. SetBlob answers the blob's id, or 0 on failure;
 * GetBlob answers a new object the caller owns, or null; DeleteBlob tells whether row and content
 * went. Most tests share a fixture that sets the archive id and the folder first, since both make
 * up a side file's path. Failures are provoked with real file system states, and the checks then
 * look for an unchanged row, unchanged content and no leftover files. The last tests take the
 * table away, or replace the content hooks with a store in memory.
 */
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clszorvblob.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/FullDisk.h"
#include "tests/support/NoRootFileRights.h"
#include "tests/support/TempDir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

using quilbase::clsString;
using quilbase::clsZorvBlob;
using testsupport::FilesIn;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// The blob table every new archive carries.
clsRowSet* BlobTable(clsArchivio& archive) {
    return archive.FindRowSet("ZSYSBLOBS");
}

// With the default id of -1 the blob counts as new and SetBlob assigns the id; passing the id of a
// stored blob makes SetBlob rewrite that one. A cryptCode of 0 stores the bytes as they are, while
// the nonzero codes used here store them transformed.
clsZorvBlob MakeBlob(std::string_view data, int cryptCode, int id = -1) {
    clsZorvBlob blob(clsString{data});
    blob.SetId(id);
    blob.SetType(7);
    blob.SetFileName("fattura.pdf");
    blob.SetCryptCode(cryptCode);
    return blob;
}

// Copies by view and not through c_str(), so bytes after an embedded NUL still take part in the
// comparisons.
std::string Data(const clsZorvBlob& blob) {
    return std::string(blob.Data().View());
}

// Live rows of the blob table (rows marked deleted are no blobs).
int LiveRows(const clsRowSet& blobs) {
    int n = 0;
    // Deleted rows still count in GetRowCount, so the number of rows alone would not show whether
    // a blob is gone.
    for (int row = 0; row < blobs.GetRowCount(); ++row)
        n += blobs.GetRow(row) && !blobs.IsRowDeleted(row);
    return n;
}

// The members are destroyed in reverse order, so the archive goes before the folder that holds its
// side files. The row set pointer is borrowed from the archive and is not deleted here.
class ArchiveBlobsTest : public ::testing::Test {
protected:
    void SetUp() override {
        blobs = BlobTable(archive);
        ASSERT_NE(blobs, nullptr);
        archive.SetArchiveId(0x1234ABCD);
        archive.SetBlobFolder(dir.Path().c_str());
    }

    std::string SideFile(int id) const { return archive.GetBlobPath(id).c_str(); }
    // Drops the folder and the separator after it, leaving for example 1234ABCD_00000001.blb, the
    // form in which FilesIn lists the folder.
    std::string SideName(int id) const { return SideFile(id).substr(dir.Path().size() + 1); }

    TempDir dir;
    clsArchivio archive;
    clsRowSet* blobs = nullptr;
};

} // namespace

TEST_F(ArchiveBlobsTest, SideFilesAreNamedByArchiveAndBlobIdInsideTheBlobFolder) {
    // Both ids are padded to eight uppercase hex digits; 0x7FFFFFFF is the largest id an int can
    // hold. A negative id has no side file and gives an empty path.
    EXPECT_EQ(SideFile(1), dir.File("1234ABCD_00000001.blb"));
    EXPECT_EQ(SideFile(0x7FFFFFFF), dir.File("1234ABCD_7FFFFFFF.blb"));
    EXPECT_EQ(SideFile(-1), "");
}

TEST_F(ArchiveBlobsTest, PlainBlobRoundTripsAndIsRewrittenUnderItsId) {
    // The explicit length keeps the NUL and what follows it. The NUL, the 0xFF and the CR LF pair
    // would each show a store that stops at a terminator or converts text.
    const std::string bytes("a\0b\xff\r\n", 6);
    clsZorvBlob blob = MakeBlob(bytes, 0);
    const int id = archive.SetBlob(blob);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(blob.Id(), 1);
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(ReadWholeFile(SideFile(id)), bytes);
    EXPECT_EQ(std::string(archive.GetBlobFileName(id).c_str()), "fattura.pdf");

    std::unique_ptr<clsZorvBlob> back(archive.GetBlob(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Data(*back), bytes);
    EXPECT_EQ(back->Id(), id);
    EXPECT_EQ(back->Type(), 7);
    EXPECT_EQ(back->CryptCode(), 0);

    // Carrying the id already given, this must replace the row and the file: one live row remains,
    // and the shorter text leaves no tail of the old content.
    clsZorvBlob again = MakeBlob("nuovo", 0, id);
    EXPECT_EQ(archive.SetBlob(again), id);
    EXPECT_EQ(LiveRows(*blobs), 1);
    EXPECT_EQ(ReadWholeFile(SideFile(id)), "nuovo");
}

TEST_F(ArchiveBlobsTest, TransformedBlobIsHexOnDiskAndReadsBackAsStored) {
    // Eleven bytes, the NUL included, become 22 characters on disk, two hex digits for each byte.
    const std::string bytes("riservato\0!", 11);
    clsZorvBlob blob = MakeBlob(bytes, 5);
    const int id = archive.SetBlob(blob);
    ASSERT_GT(id, 0);
    EXPECT_EQ(blobs->GetIntFieldByName("CryptCode", 0), 5);
    // The caller's blob keeps its own data.
    EXPECT_EQ(Data(blob), bytes);
    const std::string onDisk = ReadWholeFile(SideFile(id));
    EXPECT_EQ(onDisk.size(), 2 * bytes.size());
    EXPECT_EQ(onDisk.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    std::unique_ptr<clsZorvBlob> back(archive.GetBlob(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Data(*back), bytes);

    // Stored again without the transform, the file holds the bytes.
    clsZorvBlob plain = MakeBlob("chiaro", 0, id);
    EXPECT_EQ(archive.SetBlob(plain), id);
    EXPECT_EQ(ReadWholeFile(SideFile(id)), "chiaro");
}

TEST_F(ArchiveBlobsTest, TheTransformKeyTakesThePassPhraseSetting) {
    const clsString builtIn = clsArchivio::GetBlobPassPhrase();
    EXPECT_EQ(builtIn.Length(), 36);
    clsZorvBlob blob = MakeBlob("dati", 5);
    const int id = archive.SetBlob(blob);
    ASSERT_GT(id, 0);
    // The pass phrase is static and so shared by all archives. It is put back before the first
    // assertion that can leave the test, otherwise a failure here would change the key for the
    // tests that follow.
    clsArchivio::SetBlobPassPhrase("un'altra frase");
    std::unique_ptr<clsZorvBlob> other(archive.GetBlob(id));
    clsArchivio::SetBlobPassPhrase(builtIn);
    ASSERT_NE(other, nullptr);
    // Another phrase is not reported as an error: the hex still decodes, so a blob comes back, but
    // with different bytes.
    EXPECT_NE(Data(*other), "dati");
    std::unique_ptr<clsZorvBlob> back(archive.GetBlob(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Data(*back), "dati");
}

TEST_F(ArchiveBlobsTest, DamagedOrMissingSideFiles) {
    clsZorvBlob blob = MakeBlob("contenuto", 3);
    const int id = archive.SetBlob(blob);
    ASSERT_GT(id, 0);
    // Three ways not to be hex: wrong digits in an odd number, valid digits in an odd number, and
    // an even number with one wrong digit. Each must give null, unlike a missing file, which gives
    // an empty blob.
    for (const char* damaged : {"XYZ", "ABC", "0G"}) {
        WriteWholeFile(SideFile(id), damaged);
        EXPECT_EQ(archive.GetBlob(id), nullptr) << damaged;
    }
    // A side file never written reads empty.
    std::filesystem::remove(SideFile(id));
    std::unique_ptr<clsZorvBlob> back(archive.GetBlob(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Data(*back), "");
    // A folder in its place is no content.
    std::filesystem::create_directory(SideFile(id));
    EXPECT_EQ(archive.GetBlob(id), nullptr);
}

// Each archive numbers its own blobs, so both get id 1 in the same folder. The archive id in the
// name keeps the files apart: 1234ABCD_00000001.blb and 0BADF00D_00000001.blb.
TEST_F(ArchiveBlobsTest, BlobsOfTwoArchivesInOneFolderNeverMeet) {
    clsArchivio other;
    ASSERT_NE(BlobTable(other), nullptr);
    other.SetArchiveId(0x0BADF00D);
    other.SetBlobFolder(dir.Path().c_str());
    clsZorvBlob mine = MakeBlob("mio", 0);
    clsZorvBlob theirs = MakeBlob("suo", 9);
    ASSERT_EQ(archive.SetBlob(mine), 1);
    ASSERT_EQ(other.SetBlob(theirs), 1);
    EXPECT_NE(SideFile(1), std::string(other.GetBlobPath(1).c_str()));
    std::unique_ptr<clsZorvBlob> a(archive.GetBlob(1));
    std::unique_ptr<clsZorvBlob> b(other.GetBlob(1));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Data(*a), "mio");
    EXPECT_EQ(Data(*b), "suo");
    EXPECT_TRUE(other.DeleteBlob(1));
    std::unique_ptr<clsZorvBlob> still(archive.GetBlob(1));
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(Data(*still), "mio");
}

TEST_F(ArchiveBlobsTest, FailedWritesAnswerFailureAndLeaveNoNewRow) {
    clsZorvBlob blob = MakeBlob("vecchio", 0);
    const int id = archive.SetBlob(blob);
    ASSERT_GT(id, 0);

    // This folder is never created, so the side file cannot be written and the row begun for the
    // new blob must not stay live.
    archive.SetBlobFolder(dir.File("manca").c_str());
    clsZorvBlob fresh = MakeBlob("nuovo", 0);
    EXPECT_EQ(archive.SetBlob(fresh), 0);
    EXPECT_EQ(LiveRows(*blobs), 1);

    // A rewrite that fails keeps the row's values and the old content.
    archive.SetBlobFolder(dir.Path().c_str());
    std::filesystem::remove(SideFile(id));
    std::filesystem::create_directory(SideFile(id));
    // The entry inside keeps the folder from being removed as an empty one, so the rewrite cannot
    // clear the path and put its file there.
    std::filesystem::create_directory(SideFile(id) + "/dentro");
    clsZorvBlob rewrite = MakeBlob("altro", 4, id);
    rewrite.SetFileName("altro.txt");
    EXPECT_EQ(archive.SetBlob(rewrite), 0);
    EXPECT_EQ(std::string(archive.GetBlobFileName(id).c_str()), "fattura.pdf");
    EXPECT_EQ(blobs->GetIntFieldByName("CryptCode", 0), 0);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{SideName(id)});
}

TEST_F(ArchiveBlobsTest, AFailedRewriteKeepsTheOldBlobWholeAndLeavesNoTemporary) {
    const std::string old(300, 'v');
    clsZorvBlob blob = MakeBlob(old, 0);
    const int id = archive.SetBlob(blob);
    ASSERT_GT(id, 0);
    // Far larger than the old 300 bytes, so a rewrite done in place would visibly destroy the old
    // content before failing.
    const std::string big(64 * 1024, 'n');
    struct Case {
        const char* what;
        std::function<bool()> rewrite;
    };
    const Case cases[] = {
        {"the disk fills up",
         [&] {
             // Destroyed when the lambda returns, before the checks below read the files again.
             testsupport::FullDisk disk(16);
             clsZorvBlob rewrite = MakeBlob(big, 0, id);
             return archive.SetBlob(rewrite) != 0;
         }},
        {"the blob folder is read-only",
         [&] {
             // Without write permission on the folder no file can be created or renamed in it.
             // Root is not held back by mode bits, so the rights are dropped for the duration of
             // the write.
             chmod(dir.Path().c_str(), 0555);
             testsupport::NoRootFileRights user;
             clsZorvBlob rewrite = MakeBlob(big, 4, id);
             const bool written = archive.SetBlob(rewrite) != 0;
             // Restored before returning, because the temporary folder could not be emptied at the
             // end while it is read-only.
             chmod(dir.Path().c_str(), 0755);
             return written;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.rewrite());
        EXPECT_EQ(ReadWholeFile(SideFile(id)), old);
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{SideName(id)});
        // The second case asks for code 4. Had the row taken it while the file kept its plain
        // text, the next read would try to decode that text as hex.
        EXPECT_EQ(blobs->GetIntFieldByName("CryptCode", 0), 0);
        std::unique_ptr<clsZorvBlob> back(archive.GetBlob(id));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Data(*back), old);
    }
}

TEST_F(ArchiveBlobsTest, NoOtherFileBesideTheSideFileIsTouched) {
    clsZorvBlob blob = MakeBlob("vecchio", 0);
    const int id = archive.SetBlob(blob);
    ASSERT_GT(id, 0);
    // Names a writer of a fixed temporary name would take over.
    for (const char* suffix : {".tmp", ".~new", ".bak"})
        WriteWholeFile(SideFile(id) + suffix, suffix);
    clsZorvBlob rewrite = MakeBlob("nuovo", 0, id);
    ASSERT_EQ(archive.SetBlob(rewrite), id);
    EXPECT_EQ(ReadWholeFile(SideFile(id)), "nuovo");
    for (const char* suffix : {".tmp", ".~new", ".bak"})
        EXPECT_EQ(ReadWholeFile(SideFile(id) + suffix), suffix);
    // The three neighbours and the side file itself; a fifth entry would be a temporary left
    // behind.
    EXPECT_EQ(FilesIn(dir.Path()).size(), 4u);
}

TEST_F(ArchiveBlobsTest, DeletingRemovesFileAndRowOrAnswersFailureKeepingTheRow) {
    clsZorvBlob one = MakeBlob("uno", 0);
    clsZorvBlob two = MakeBlob("due", 0);
    clsZorvBlob three = MakeBlob("tre", 0);
    const int a = archive.SetBlob(one);
    const int b = archive.SetBlob(two);
    const int c = archive.SetBlob(three);
    ASSERT_TRUE(a > 0 && b > 0 && c > 0);

    EXPECT_TRUE(archive.DeleteBlob(a));
    EXPECT_FALSE(std::filesystem::exists(SideFile(a)));
    EXPECT_EQ(archive.GetBlob(a), nullptr);
    // The row went with the first call, so a repeated delete finds no blob and answers false.
    EXPECT_FALSE(archive.DeleteBlob(a));

    // A side file removed by hand leaves nothing to keep the row for.
    std::filesystem::remove(SideFile(b));
    EXPECT_TRUE(archive.DeleteBlob(b));
    EXPECT_EQ(std::string(archive.GetBlobFileName(b).c_str()), "");

    // A side file that cannot be deleted keeps its row.
    std::filesystem::remove(SideFile(c));
    // Left empty on purpose: a delete that also removes empty folders, as std::filesystem::remove
    // does, would succeed here and drop the row.
    std::filesystem::create_directory(SideFile(c));
    EXPECT_FALSE(archive.DeleteBlob(c));
    EXPECT_EQ(std::string(archive.GetBlobFileName(c).c_str()), "fattura.pdf");
    EXPECT_EQ(LiveRows(*blobs), 1);
}

// Without the table there is no row to hold a blob, so the calls answer 0, null, an empty name and
// false instead of failing in some other way.
TEST(ArchiveBlobsWithoutTable, EveryOperationAnswersItsEmptyValue) {
    clsArchivio archive;
    ASSERT_EQ(archive.RemoveTable("ZSYSBLOBS", false), 1);
    ASSERT_EQ(archive.FindRowSet("ZSYSBLOBS"), nullptr);
    clsZorvBlob blob = MakeBlob("x", 0);
    EXPECT_EQ(archive.SetBlob(blob), 0);
    EXPECT_EQ(archive.GetBlob(1), nullptr);
    EXPECT_EQ(std::string(archive.GetBlobFileName(1).c_str()), "");
    EXPECT_FALSE(archive.DeleteBlob(1));
}

namespace {

// An archive whose content hooks keep blobs in memory.
class MemoryArchive : public clsArchivio {
public:
    // Answers true only when the row set stands on a row, so a store succeeds only if SetBlob has
    // placed the current row before calling the hook.
    bool WriteBlobContent(clsRowSet& blobs, const clsZorvBlob& blob) override {
        stored = blob.Data();
        return blobs.GetRow(zorvan::kCurrentRow) != nullptr;
    }
    // There is one slot whatever the blob asked for, which is enough for a test that stores a
    // single blob.
    bool ReadBlobContent(clsRowSet&, const clsZorvBlob&, clsString& out) override {
        out = stored;
        return true;
    }
    // Always refuses, so that the test can see DeleteBlob pass the hook's failure on.
    bool DeleteBlobContent(clsRowSet&) override { return false; }
    clsString stored;
};

} // namespace

TEST(ArchiveBlobHooks, ContentGoesOnlyThroughTheHooks) {
    MemoryArchive archive;
    ASSERT_NE(BlobTable(archive), nullptr);
    clsZorvBlob blob = MakeBlob("in memoria", 2);
    const int id = archive.SetBlob(blob);
    ASSERT_GT(id, 0);
    // The text is plain although the code is 2: the hook receives the untransformed data, so the
    // transform belongs to the replaced file hooks and not to SetBlob.
    EXPECT_EQ(std::string(archive.stored.c_str()), "in memoria");
    EXPECT_FALSE(std::filesystem::exists(archive.GetBlobPath(id).c_str()));
    std::unique_ptr<clsZorvBlob> back(archive.GetBlob(id));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Data(*back), "in memoria");
    EXPECT_FALSE(archive.DeleteBlob(id));
}
