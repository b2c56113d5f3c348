#include "QuilBase/Basesettings.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Slotarray.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/archive/Archivefilefixture.h"
#include "tests/support/Archives.h"
#include "tests/support/Bounded.h"
#include "tests/support/FailingHeap.h"
#include "tests/support/FullDisk.h"
#include "tests/support/Hex.h"
#include "tests/support/NoRootFileRights.h"
#include "tests/support/TempDir.h"

#include <barrier>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::BytesOfHex;
using testsupport::FilesIn;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsTableInfo;

using namespace archivefile;

namespace {

// One table of every type letter, one of arrays, and a few more in folders.
void Fill(clsArchivio& archive) {
    clsRowSet* types = AddTable(archive, "Tipi",
                                "Testo,Vero,Soldi,Data,Reale,Car,Corto,Intero,"
                                "Virgola,Grande",
                                "TBCDFHILSU", 7, 42);
    ASSERT_NE(types, nullptr);
    types->SetFolder(1);
    AddValues(*types, {kAwkwardText, "1", "12,50", "", "3.25", "x", "-7", "42", "0.5",
                       "18446744073709551615"});
    types->SetDateField(3, clsDateTime(clsString("25/12/2023 10:30:00")), 0);
    AddValues(*types, {"", "0", "-0,01", "", "-1e10", "", "32767", "-2147483648", "", "0"});

    clsRowSet* arrays = AddTable(archive, "Liste", "Testi,Interi,Reali,Date", "tlfd");
    ASSERT_NE(arrays, nullptr);
    arrays->SetFolder(1);
    const int row = arrays->NewRow(false);
    const char* texts[] = {"uno", kAwkwardText, ""};
    for (int i = 0; i < 3; ++i) {
        arrays->SetTextField(0, texts[i], row, i);
        arrays->SetIntField(1, i * 1000 - 1, row, i);
        arrays->SetDoubleField(2, i / 3.0, row, i);
        arrays->SetDateField(3, clsDateTime(clsString("01/02/2020")), row, i);
    }
    arrays->NewRow(false); // a row of empty arrays

    const char* foldered[] = {"Radice",  "Tabelle", "Utente", "Applicazione",
                              "Sistema", "Copie",   "Cestino"};
    for (int folder = 0; folder < 7; ++folder) {
        clsRowSet* table = AddTable(archive, foldered[folder], "id,Nome", "LT", 0, 1);
        ASSERT_NE(table, nullptr);
        table->SetFolder(folder);
        AddValues(*table, {"1", foldered[folder]});
    }
}

} // namespace

// --- Round trips -----------------------------------------------------------------

class ArchiveRoundTrip : public ArchiveFile, public ::testing::WithParamInterface<int> {};

TEST_P(ArchiveRoundTrip, SaveLoadSaveKeepsEveryValueAndTheBytes) {
    const int key = GetParam();
    Fill(archive);
    archive.RemoveTable("Cestino", false);
    // The reader files folder 0 under folder 1: start from what it keeps.
    archive.FindRowSet("Radice")->SetFolder(1);
    const std::string before = Dump(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 7, key, {}, ""));
    EXPECT_EQ(archive.GetFileName(), Path("a.qvx"));
    EXPECT_EQ(archive.GetEncrypted(), key != 0 ? 1 : 0);

    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), WithKey(key)), clsArchivio::kLoadOk);
    EXPECT_FALSE(loaded.IsCorrupted());
    EXPECT_EQ(Dump(loaded), before);
    EXPECT_EQ(loaded.GetFileName(), Path("a.qvx"));
    EXPECT_EQ(loaded.GetVersion(), 38);
    EXPECT_EQ(loaded.GetUserRelease(), 7);
    EXPECT_EQ(loaded.GetIncrementalRelease(), 1);
    EXPECT_EQ(loaded.GetArchiveId(), archive.GetArchiveId());
    EXPECT_EQ(loaded.GetArchiveIdText(), archive.GetArchiveIdText());
    ASSERT_EQ(loaded.GetDeletedObjects().Count(), 1);
    EXPECT_EQ(*loaded.GetDeletedObjects().ItemPointer(0),
              *archive.GetDeletedObjects().ItemPointer(0));
    EXPECT_EQ(loaded.GetArchiveKey(), key);

    // The second save writes the loaded counter plus one again, so a file
    // saved twice from one load shows the same release.
    ASSERT_TRUE(loaded.SaveAs(Path("b.qvx"), 7, key, {}, ""));
    ASSERT_TRUE(loaded.SaveAs(Path("c.qvx"), 7, key, {}, ""));
    std::string first = ReadWholeFile(dir.File("a.qvx"));
    const std::string second = ReadWholeFile(dir.File("b.qvx"));
    ASSERT_EQ(first.size(), second.size());
    // magic (5 bytes), version, user release, then the incremental release
    EXPECT_EQ(first[7], 1);
    EXPECT_EQ(second[7], 2);
    first[7] = 2;
    EXPECT_EQ(first, second);
    EXPECT_EQ(ReadWholeFile(dir.File("c.qvx")), second);
}

INSTANTIATE_TEST_SUITE_P(Keys, ArchiveRoundTrip, ::testing::Values(0, 0x5EED1234, -77));

TEST_F(ArchiveFile, OpenUsesTheDefaultKey) {
    Fill(archive);
    const int key = quilbase::GetArchiveSettings().defaultKey;
    ASSERT_NE(key, 0);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, key, {}, ""));
    ASSERT_EQ(loaded.Open(Path("a.qvx")), clsArchivio::kLoadOk);
    EXPECT_EQ(Dump(loaded), Dump(archive));
}

TEST_F(ArchiveFile, AnUnkeyedFileIgnoresTheKeyOfTheOptions) {
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), WithKey(99)), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetArchiveKey(), 0);
    EXPECT_EQ(Dump(loaded), Dump(archive));
}

TEST_F(ArchiveFile, TheVetoDropsTablesAndEveryLoadStartsAfresh) {
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    Options options;
    options.veto = [](clsRowSet* table, bool& skip, void* context) {
        ++*static_cast<int*>(context);
        skip = table->GetName() == "Tipi";
    };
    int asked = 0;
    options.vetoContext = &asked;
    options.blobFolder = "/blobs";
    options.useTrash = true;
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), options), clsArchivio::kLoadOk);
    EXPECT_EQ(asked, 9 + 19); // the file's tables and the system tables
    EXPECT_EQ(loaded.FindRowSet("Tipi"), nullptr);
    EXPECT_NE(loaded.FindRowSet("Liste"), nullptr);
    EXPECT_EQ(loaded.GetBlobFolder(), "/blobs");
    EXPECT_TRUE(loaded.GetUseTrash());
    EXPECT_FALSE(loaded.GetModified());

    // A second load of the same file replaces every table.
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
    EXPECT_EQ(Dump(loaded), Dump(archive));
}

TEST_F(ArchiveFile, APartialSaveGoesByFolder) {
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {.partial = true}, ""));
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
    struct Case {
        const char* table;
        bool present;
        int rows;
    };
    const Case cases[] = {
        {"Radice", true, 1},  {"Tabelle", true, 1}, {"Utente", false, 0}, {"Applicazione", true, 0},
        {"Sistema", true, 1}, {"Copie", false, 0},  {"Cestino", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const clsRowSet* table = loaded.FindRowSet(c.table);
        ASSERT_EQ(table != nullptr, c.present);
        if (table) {
            EXPECT_EQ(table->GetRowCount(), c.rows);
        }
    }
}

TEST_F(ArchiveFile, ATableListSavesOnlyTheNamedTables) {
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, "tipi, LISTE"));
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
    clsStrings names;
    EXPECT_EQ(loaded.ListTables(names, -1), 2);
    EXPECT_NE(loaded.FindRowSet("Tipi"), nullptr);
    EXPECT_NE(loaded.FindRowSet("Liste"), nullptr);
}

TEST_F(ArchiveFile, ADamagedTableIsLeftOut) {
    Fill(archive);
    archive.FindRowSet("Liste")->GetDefinition().SetDamaged(true);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.FindRowSet("Liste"), nullptr);
    EXPECT_NE(loaded.FindRowSet("Tipi"), nullptr);
}

TEST_F(ArchiveFile, AChangesOnlySaveWritesTheTouchedRows) {
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
    clsRowSet* table = loaded.FindRowSet("Tipi");
    table->SetTextField(0, "cambiato", 1);
    loaded.SetModified();
    ASSERT_TRUE(loaded.SaveAs(Path("d.qvx"), 0, 0, {.changesOnly = true}, ""));
    EXPECT_FALSE(loaded.GetModified());

    clsArchivio delta;
    ASSERT_EQ(delta.LoadArchive(Path("d.qvx"), Options()), clsArchivio::kLoadOk);
    EXPECT_EQ(delta.GetIncrementalRelease(), 1); // unchanged by a changes-only save
    clsStrings names;
    EXPECT_EQ(delta.ListTables(names, -1), 1);
    const clsRowSet* changed = delta.FindRowSet("Tipi");
    ASSERT_NE(changed, nullptr);
    ASSERT_EQ(changed->GetRowCount(), 1);
    EXPECT_EQ(changed->GetTextField(0, 0), "cambiato");
    EXPECT_EQ(changed->GetRowId(0), table->GetRowId(1));
}

TEST_F(ArchiveFile, AWholeSaveKeepsTheModifiedFlag) {
    Fill(archive);
    archive.SetModified();
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    EXPECT_TRUE(archive.GetModified());
}

TEST_F(ArchiveFile, CopyToQvxKeepsTheFileNameAndTheModifiedFlag) {
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    archive.SetModified();
    ASSERT_TRUE(archive.CopyToQvx(Path("copy.qvx"), false));
    EXPECT_EQ(archive.GetFileName(), Path("a.qvx"));
    EXPECT_TRUE(archive.GetModified());
    ASSERT_EQ(loaded.LoadArchive(Path("copy.qvx"), Options()), clsArchivio::kLoadOk);
    EXPECT_EQ(Dump(loaded), Dump(archive));
}

TEST_F(ArchiveFile, SavingWithoutAFileNameFails) {
    Fill(archive);
    EXPECT_FALSE(archive.SaveAs("", 0, 0, {}, ""));
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

// --- Backups -----------------------------------------------------------------------

TEST_F(ArchiveFile, BackupsAreNumberedByTheLoadedRelease) {
    // A folder with a dot keeps its name: only the file's extension changes.
    const std::string folder = dir.File("dati.old");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const clsString path((folder + "/a.qvx").c_str());
    WriteWholeFile(folder + "/a.qvx", "old file");
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(path, 0, 0, {.backup = true}, ""));
    ASSERT_TRUE(archive.SaveAs("", 0, 0, {.backup = true}, ""));
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"a.qvx", "a.~0_1", "a.~0_2"}));
    EXPECT_EQ(ReadWholeFile(folder + "/a.~0_1"), "old file");
    const std::string saved = ReadWholeFile(folder + "/a.qvx");
    EXPECT_EQ(ReadWholeFile(folder + "/a.~0_2"), saved);

    ASSERT_EQ(loaded.LoadArchive(path, Options()), clsArchivio::kLoadOk);
    ASSERT_TRUE(loaded.SaveAs("", 0, 0, {.backup = true}, ""));
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"a.qvx", "a.~0_1", "a.~0_2", "a.~1_1"}));

    // Without the flag nothing is kept.
    ASSERT_TRUE(loaded.SaveAs("", 0, 0, {}, ""));
    EXPECT_EQ(FilesIn(folder).size(), 4u);
}

TEST_F(ArchiveFile, ANameWithoutExtensionGetsTheBackupAppended) {
    WriteWholeFile(dir.File("archivio"), "old");
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(Path("archivio"), 0, 0, {.backup = true}, ""));
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"archivio", "archivio.~0_1"}));
}

TEST_F(ArchiveFile, ABackupThatCannotBeMadeFailsTheSave) {
    // A folder holds the first backup name: the old file cannot move there.
    WriteWholeFile(dir.File("a.qvx"), "old");
    ASSERT_EQ(mkdir(dir.File("a.~0_1").c_str(), 0755), 0);
    Fill(archive);
    EXPECT_FALSE(archive.SaveAs(Path("a.qvx"), 0, 0, {.backup = true}, ""));
    EXPECT_EQ(ReadWholeFile(dir.File("a.qvx")), "old");
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.qvx", "a.~0_1"}));
}

// A name is a backup's by its form alone, whether the file is there or not:
// a command that wrote one would make a file the archive counts among its
// backups.
TEST(ArchiveBackupNames, AreTheArchivesNameThenTildeReleaseAndNumber) {
    const struct {
        const char* archive;
        const char* name;
        bool backup;
    } cases[] = {
        {"/d/Nimbra.dat", "/d/Nimbra.~44_1", true},
        {"/d/Nimbra.dat", "/altrove/Nimbra.~3_12", true}, // folders are the caller's
        {"/d/Nimbra.dat", "Nimbra.~44_1", true},
        {"C:\\d\\Nimbra.dat", "C:\\d\\Nimbra.~44_1", true},
        {"/d.old/archivio", "/d.old/archivio.~0_1", true},
        {"/d/Nimbra.dat", "/d/Nimbra.dat", false},
        {"/d/Nimbra.dat", "/d/Nimbra.~44_x", false},
        {"/d/Nimbra.dat", "/d/Nimbra.~44", false},
        {"/d/Nimbra.dat", "/d/Nimbra.~_1", false},
        {"/d/Nimbra.dat", "/d/Altro.~44_1", false},
        {"/d/Nimbra.dat", "/d/Nimbra.~44_1.pdf", false},
        {"/d/Nimbra.dat", "/d/nimbra.~44_1", false}, // the file system tells cases apart
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsArchivio::IsBackupName(c.archive, c.name), c.backup)
            << c.archive << " " << c.name;
}

// --- A failed save loses nothing ---------------------------------------------------------

// An archive never writes over a file it read or wrote once another program
// changed it since (as found: a second program saved its stale copy over
// the first one's saved work). Its own saves follow one another; a file it
// never saw, or that is gone, is written.
TEST_F(ArchiveFile, AFileChangedSinceThisArchiveSawItIsNeverWrittenOver) {
    const struct {
        const char* what;
        void (*change)(const std::string& path);
    } cases[] = {
        {"another archive's save",
         [](const std::string& path) {
             clsArchivio other;
             ASSERT_EQ(other.Open(path.c_str()), clsArchivio::kLoadOk);
             other.SetModified();
             ASSERT_TRUE(other.SaveAs(path.c_str(), 0, 0, {.backup = true}, ""));
         }},
        {"a copy written over it", [](const std::string& path) { WriteWholeFile(path, "altro"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clsArchivio mine;
        Fill(mine);
        ASSERT_TRUE(mine.SaveAs(Path("a.qvx"), 0, 0, {.backup = true}, ""));
        ASSERT_TRUE(mine.SaveAs(Path("a.qvx"), 0, 0, {.backup = true}, "")) << "its own saves";
        EXPECT_FALSE(mine.ChangedOnDisk(Path("a.qvx")));
        c.change(dir.File("a.qvx"));
        const std::string theirs = ReadWholeFile(dir.File("a.qvx"));
        EXPECT_TRUE(mine.ChangedOnDisk(Path("a.qvx")));
        errno = 0;
        EXPECT_FALSE(mine.SaveAs(Path("a.qvx"), 0, 0, {.backup = true}, ""));
        EXPECT_EQ(errno, ESTALE);
        EXPECT_EQ(ReadWholeFile(dir.File("a.qvx")), theirs);
        // Read again, it is the file as it stands now.
        clsArchivio reader;
        if (reader.Open(Path("a.qvx")) == clsArchivio::kLoadOk) {
            EXPECT_FALSE(reader.ChangedOnDisk(Path("a.qvx")));
            EXPECT_TRUE(reader.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
        }
        // Gone, there is nothing to lose.
        for (const std::string& name : testsupport::FilesIn(dir.Path()))
            std::remove(dir.File(name.c_str()).c_str());
        EXPECT_TRUE(mine.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    }
}

TEST_F(ArchiveFile, ASaveIntoAMissingFolderFails) {
    Fill(archive);
    EXPECT_FALSE(archive.SaveAs(Path("nowhere/a.qvx"), 0, 0, {.backup = true}, ""));
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST_F(ArchiveFile, AFullDiskLeavesTheOldFileAndItsBackupsAlone) {
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    const std::string good = ReadWholeFile(dir.File("a.qvx"));
    ASSERT_GT(good.size(), 64u);
    bool saved = true;
    {
        testsupport::FullDisk disk(64);
        ASSERT_TRUE(disk.Active());
        saved = archive.SaveAs(Path("a.qvx"), 0, 0, {.backup = true}, "");
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadWholeFile(dir.File("a.qvx")), good);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.qvx"}));
}

TEST_F(ArchiveFile, AReadOnlyFolderLeavesTheOldFileAlone) {
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    const std::string good = ReadWholeFile(dir.File("a.qvx"));
    ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
    bool saved = true;
    {
        testsupport::NoRootFileRights user;
        saved = archive.SaveAs(Path("a.qvx"), 0, 0, {.backup = true}, "");
    }
    chmod(dir.Path().c_str(), 0755);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadWholeFile(dir.File("a.qvx")), good);
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.qvx"}));
}

TEST_F(ArchiveFile, TheNewFileKeepsThePermissionsOfTheOldOne) {
    Fill(archive);
    WriteWholeFile(dir.File("a.qvx"), "old");
    ASSERT_EQ(chmod(dir.File("a.qvx").c_str(), 0640), 0);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    struct stat st {};
    ASSERT_EQ(stat(dir.File("a.qvx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// --- Load codes --------------------------------------------------------------------

TEST_F(ArchiveFile, FailedLoadsLeaveNoFileNameToSaveTo) {
    Fill(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 4, 0, {}, ""));
    std::string newer = ReadWholeFile(dir.File("a.qvx"));
    newer[5] = 39;
    struct Case {
        const char* what;
        std::string bytes; // empty: no file at all
        int code;
    };
    const Case cases[] = {
        {"missing file", "", clsArchivio::kLoadNoFile},
        {"bad magic", Varint(0x11AA22BC) + Varint(38), clsArchivio::kLoadNotArchive},
        {"text file", "hello, world\r\n", clsArchivio::kLoadNotArchive},
        {"newer format", newer, clsArchivio::kLoadNewerFormat},
        {"cut header", Varint(clsArchivio::kArchiveMagic) + Varint(38) + Varint(1),
         clsArchivio::kLoadCut},
        {"unknown code", Frame(2, Block("A") + Varint(0x55)), clsArchivio::kLoadDamaged},
        {"nameless block", Frame(1, Block("")), clsArchivio::kLoadDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clsArchivio target;
        target.SetUserRelease(11);
        const std::string path = dir.File("case.qvx");
        unlink(path.c_str());
        if (!c.bytes.empty()) WriteWholeFile(path, c.bytes);
        EXPECT_EQ(target.LoadArchive(clsString(path.c_str()), Options()), c.code);
        EXPECT_TRUE(target.GetFileName().IsEmpty());
        if (c.code == clsArchivio::kLoadNewerFormat) {
            // Nothing after the version was taken in.
            EXPECT_EQ(target.GetVersion(), 39);
            EXPECT_EQ(target.GetUserRelease(), 11);
            clsStrings names;
            EXPECT_EQ(target.ListTables(names, -1), 0);
        }
        EXPECT_FALSE(target.SaveAs("", 0, 0, {}, ""));
    }
    EXPECT_EQ(loaded.LoadArchive("", Options()), clsArchivio::kLoadNoFile);
}

TEST_F(ArchiveFile, ADamagedPositionKeepsTheTablesBeforeIt) {
    EXPECT_EQ(LoadBytes(Frame(3, Block("A") + Varint(0x55) + Block("B"))),
              clsArchivio::kLoadDamaged);
    EXPECT_TRUE(loaded.IsCorrupted());
    EXPECT_NE(loaded.FindRowSet("A"), nullptr);
    EXPECT_EQ(loaded.FindRowSet("B"), nullptr);
}

TEST_F(ArchiveFile, HandBuiltFrames) {
    const std::string placeholder = Varint(clsRowSet::kPlaceholder);
    const std::string blockEnd = Varint(static_cast<std::uint32_t>(clsRowSet::kEndMarker));
    struct Case {
        const char* what;
        std::string bytes;
        int code;
        bool corrupted;
        std::vector<const char*> tables;
    };
    const Case cases[] = {
        {"more tables counted than written",
         Frame(9, Block("A") + Block("B")),
         clsArchivio::kLoadOk,
         false,
         {"A", "B"}},
        {"placeholder and stray block end",
         Frame(4, Block("A") + placeholder + blockEnd),
         clsArchivio::kLoadOk,
         false,
         {"A"}},
        {"wrong end marker",
         Frame(1, Block("A"), false) + Varint(0x33774401),
         clsArchivio::kLoadOk,
         true,
         {"A"}},
        {"no end marker", Frame(1, Block("A"), false), clsArchivio::kLoadDamaged, true, {}},
        {"no tables", Frame(0, ""), clsArchivio::kLoadOk, false, {}},
        {"duplicate names", Frame(2, Block("A") + Block("a")), clsArchivio::kLoadOk, false, {"A"}},
        {"a name again after another",
         Frame(3, Block("A") + Block("B") + Block("a")),
         clsArchivio::kLoadOk,
         false,
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadBytes(c.bytes), c.code);
        EXPECT_EQ(loaded.IsCorrupted(), c.corrupted);
        clsStrings names;
        loaded.ListTables(names, -1);
        ASSERT_EQ(names.Count(), static_cast<int>(c.tables.size()));
        for (const char* name : c.tables)
            EXPECT_NE(loaded.FindRowSet(name), nullptr) << name;
    }
}

TEST_F(ArchiveFile, DeletedIdsOfMinusOneAreSkipped) {
    const std::string head = Varint(clsArchivio::kArchiveMagic) + Varint(38) + Varint(0) +
                             Varint(0) + Varint(0xABCDEF01);
    const std::string tail = Varint(0) + Varint(0) + Varint(clsArchivio::kArchiveEnd);
    EXPECT_EQ(LoadBytes(head + Varint(3) + Varint(-1) + Varint(17) + Varint(-1) + tail),
              clsArchivio::kLoadOk);
    ASSERT_EQ(loaded.GetDeletedObjects().Count(), 1);
    EXPECT_EQ(*loaded.GetDeletedObjects().ItemPointer(0), 17u);
    EXPECT_EQ(loaded.GetArchiveIdText(), "ABCDEF01");

    // A count of -1 is an empty list.
    EXPECT_EQ(LoadBytes(head + Varint(-1) + tail), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetDeletedObjects().Count(), 0);

    // A count beyond the bytes left is refused before anything is taken in.
    EXPECT_EQ(LoadBytes(head + Varint(0x7FFFFFFF) + tail), clsArchivio::kLoadCut);
    EXPECT_EQ(loaded.GetDeletedObjects().Count(), 0);
}

// A small archive of every region: header, deleted ids, blocks with rows of
// every kind, the end marker.
void FillSmall(clsArchivio& archive) {
    clsRowSet* types = AddTable(archive, "Tipi",
                                "Testo,Vero,Soldi,Data,Reale,Car,Corto,Intero,"
                                "Virgola,Grande,Liste",
                                "TBCDFHILSUt", 7, 42);
    ASSERT_NE(types, nullptr);
    AddValues(*types, {kAwkwardText, "1", "12,50", "", "3.25", "x", "-7", "42", "0.5", "9"});
    types->SetDateField(3, clsDateTime(clsString("25/12/2023 10:30:00")), 0);
    types->SetTextField(10, "a", 0, 0);
    types->SetTextField(10, "b", 0, 1);
    AddTable(archive, "Vuota", "a", "L");
    AddTable(archive, "Via", "a", "L");
    archive.RemoveTable("Via", false);
}

// The archive the byte sweeps cut and flip, a few hundred bytes that hold
// every region of the file: deleted ids; a block of every form (a row of every
// type letter with an array, an empty table, a system table's definition with
// keys, order and linked fields, a placeholder, a definition-only block); the
// end marker; and a trailer that changes a row, appends one and names a table
// the archive does not have. Short values and one system table keep it small:
// the load makes the other system tables again, and their blocks would only
// repeat the same forms.
struct SweptArchive {
    std::string archive; // up to and with the end marker
    std::string trailer;
    std::string Whole() const { return archive + trailer; }
};

// The bytes of a row's record, as a trailer carries them.
std::string RowRecord(const clsRowSet& table, int row, int key, const std::string& path) {
    {
        clsFile out(clsString(path.c_str()), "wb");
        EXPECT_TRUE(table.GetRow(row)->WriteToFile(key, key < 0 ? -1 : 0, out, false));
    }
    return ReadWholeFile(path);
}

SweptArchive MakeSweptArchive(const TempDir& dir, int key) {
    clsArchivio source;
    clsStrings names;
    source.ListTables(names, -1, {.withSubfolders = true});
    for (int i = 0; i < names.Count(); ++i)
        if (names.ValueAt(i) != "ZSYST_SHEETS") source.RemoveTable(names.ValueAt(i), false);
    // Two of the ids the removals listed stand for the whole list.
    std::vector<unsigned int> deleted;
    for (int i = 0; i < 2 && i < source.GetDeletedObjects().Count(); ++i)
        deleted.push_back(*source.GetDeletedObjects().ItemPointer(i));
    source.GetDeletedObjects().Clear();
    for (const unsigned int& id : deleted)
        source.GetDeletedObjects().Add(&id);

    clsRowSet* types =
        AddTable(source, "Tipi", "Te,Ve,So,Da,Re,Ca,Co,In,Vi,Gr,Li", "TBCDFHILSUt", 7, 42);
    EXPECT_NE(types, nullptr);
    if (!types) return {};
    AddValues(*types, {"a\r\nb", "1", "1,5", "", "0.25", "x", "-7", "42", "0.5", "9"});
    types->SetDateField(3, clsDateTime(clsString("25/12/2023 10:30:00")), 0);
    types->SetTextField(10, "a", 0, 0);
    types->SetTextField(10, "b", 0, 1);
    AddTable(source, "Vuota", "a", "L");
    clsRowSet* small = AddTable(source, "Poca", "a", "L");
    EXPECT_NE(small, nullptr);
    if (!small) return {};
    AddValues(*small, {"1"});
    const std::pair<const char*, int> partial[] = {{"Utente", clsArchivio::kUserFolder},
                                                   {"Programma", clsArchivio::kApplicationFolder}};
    for (const auto& [name, folder] : partial) {
        clsRowSet* table = AddTable(source, name, "a", "L");
        EXPECT_NE(table, nullptr);
        if (!table) return {};
        table->SetFolder(folder);
        AddValues(*table, {"5"});
    }
    const std::string path = dir.File("swept.qvx");
    EXPECT_TRUE(source.SaveAs(clsString(path.c_str()), 2, key, {.partial = true}, ""));
    SweptArchive swept;
    swept.archive = ReadWholeFile(path);

    // A fresh archive assigns the table ids the trailer names.
    std::int32_t tableId = 0;
    {
        clsArchivio probe;
        Options options;
        options.archiveKey = key;
        EXPECT_EQ(probe.LoadArchive(clsString(path.c_str()), options), clsArchivio::kLoadOk);
        tableId = probe.GetTableId("Poca");
    }
    const int rowId = small->GetRowId(0);
    small->SetTextField(0, "2", 0);
    const int added = AddValues(*small, {"3"});
    const std::string record = dir.File("record.bin");
    swept.trailer = "\x03\x05" + Varint(tableId) + "\x06" + Varint(rowId) +
                    RowRecord(*small, 0, key, record) + "\x06" + Varint(small->GetRowId(added)) +
                    RowRecord(*small, added, key, record) + "\x07" + "\x05" +
                    Varint(tableId + 1000) + "\x04";
    return swept;
}

// Loads each text into a fresh archive (so a trailer finds the ids it names)
// with the recover option and the key, and lists what went wrong: a failed
// load that kept its file name or could save, or a file that changed.
std::vector<std::string>
RecoverFaults(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& cases, int key) {
    Options options;
    options.recover = true;
    options.archiveKey = key;
    std::vector<std::string> found;
    for (const auto& [what, bytes] : cases) {
        WriteWholeFile(path, bytes);
        clsArchivio target;
        const int code = target.LoadArchive(clsString(path.c_str()), options);
        if (code != clsArchivio::kLoadOk) {
            if (!target.GetFileName().IsEmpty()) found.push_back(what + ": file name kept");
            if (target.SaveAs("", 0, key, {}, "")) found.push_back(what + ": saved");
        }
        if (ReadWholeFile(path) != bytes) found.push_back(what + ": file changed");
    }
    return found;
}

TEST_F(ArchiveFile, TruncationAnywhereFailsCleanly) {
    constexpr int kKey = 0x1234567;
    const SweptArchive swept = MakeSweptArchive(dir, kKey);
    const std::string whole = swept.Whole();
    ASSERT_EQ(LoadBytes(whole, WithKey(kKey)), clsArchivio::kLoadOk);
    clsRowSet* small = loaded.FindRowSet("Poca");
    ASSERT_NE(small, nullptr);
    // The trailer was read: it changed the row and appended one.
    ASSERT_EQ(small->GetRowCount(), 2);
    EXPECT_EQ(small->GetTextField(0, 0), "2");
    EXPECT_EQ(small->GetTextField(0, 1), "3");
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        const int code = LoadBytes(whole.substr(0, cut), WithKey(kKey));
        // Only the archive without its trailer is whole.
        if (cut == swept.archive.size()) {
            ASSERT_EQ(code, clsArchivio::kLoadOk);
            continue;
        }
        ASSERT_NE(code, clsArchivio::kLoadOk) << "cut at " << cut;
        ASSERT_TRUE(loaded.GetFileName().IsEmpty()) << "cut at " << cut;
    }
}

TEST_F(ArchiveFile, DamagedBytesNeverCrashTheLoad) {
    const std::string whole = MakeSweptArchive(dir, 0).Whole();
    for (std::size_t at = 0; at < whole.size(); ++at) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
        if (LoadBytes(bytes, Options()) != clsArchivio::kLoadOk) {
            ASSERT_TRUE(loaded.GetFileName().IsEmpty()) << "byte " << at;
        }
    }
}

TEST_F(ArchiveFile, RefusedAllocationsWhileLoadingAnswerAFailure) {
    // Without the trailer: its table ids hold only for a fresh archive, and
    // every pass loads into the same one.
    const std::string bytes = MakeSweptArchive(dir, 0).archive;
    WriteWholeFile(dir.File("in.qvx"), bytes);
    clsArchivio whole;
    ASSERT_EQ(whole.LoadArchive(Path("in.qvx"), Options()), clsArchivio::kLoadOk);
    // Each pass refuses one more of the containers' allocations along the load.
    bool reachedTheEnd = false;
    for (int skip = 0; skip < 5000 && !reachedTheEnd; ++skip) {
        WriteWholeFile(dir.File("in.qvx"), bytes);
        int code = 0;
        {
            testsupport::FailingHeap refuse(skip, 1);
            code = loaded.LoadArchive(Path("in.qvx"), Options());
            // The refusal still pending: the load needed fewer allocations.
            for (int left = 0; left <= skip && !reachedTheEnd; ++left)
                reachedTheEnd = quilbase::SlotFailureDue();
        }
        if (code != clsArchivio::kLoadOk) {
            ASSERT_TRUE(loaded.GetFileName().IsEmpty()) << skip;
        }
    }
    EXPECT_TRUE(reachedTheEnd);
    ASSERT_EQ(loaded.LoadArchive(Path("in.qvx"), Options()), clsArchivio::kLoadOk);
    EXPECT_EQ(Dump(loaded), Dump(whole));
}

// --- Field names the file cannot carry ------------------------------------------------

namespace {

// The table Voci(Cod T, Anno L, Nota T) with two rows.
clsRowSet* AddVoci(clsArchivio& archive) {
    clsRowSet* voci = AddTable(archive, "Voci", "Cod,Anno,Nota", "TLT");
    if (voci) {
        AddValues(*voci, {"A1", "2024", "prima"});
        AddValues(*voci, {"B2", "2023", ""});
    }
    return voci;
}

} // namespace

TEST_F(ArchiveFile, EveryFieldNameTheFileCanCarrySavesAndLoadsCellByCell) {
    // Odd names in the middle of the list: a lone apostrophe quotes nothing.
    const std::string kOdd[] = {
        "Importo EUR", " spazio attorno ",
        "Citt\xE0",    "\x80 euro",
        "dell'anno",   "\"virgolette\"",
        "a.b.c",       "#num",
        "@1",          "x=y",
        "[0]",         "+",
        "per%cento",
    };
    clsArchivio& source = archive;
    ASSERT_NE(AddVoci(source), nullptr);
    std::string fields = "Primo";
    std::string letters = "L";
    for (const std::string& name : kOdd) {
        fields += "," + name;
        letters += "T";
    }
    fields += ",Ultimo";
    letters += "T";
    clsStrings groups;
    for (const std::string& item : {std::string("Strani"), fields, letters})
        groups.Add(item.c_str());
    source.CreateTables(groups);
    clsRowSet* odd = source.FindRowSet("Strani");
    ASSERT_NE(odd, nullptr);
    ASSERT_EQ(odd->GetColCount(), 2 + static_cast<int>(std::size(kOdd)));
    // Names that enter one at a time, added and renamed.
    ASSERT_EQ(source.AddField("Voci", "Nota d'ufficio", 'T', "", false), 3);
    ASSERT_EQ(source.AddField("Voci", "l'ultima", 'L', "", false), 4);
    ASSERT_EQ(source.RenameField("Voci", "Cod", "Codice #1 \xE8"), 1);
    for (int row = 0; row < 3; ++row) {
        const int at = odd->NewRow(false);
        for (int col = 0; col < odd->GetColCount(); ++col)
            odd->SetTextField(col, clsString(std::to_string(row * 100 + col).c_str()), at);
    }

    const std::string before = Dump(source);
    ASSERT_TRUE(source.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
    EXPECT_EQ(Dump(loaded), before);
    for (int col = 0; col < odd->GetColCount(); ++col)
        EXPECT_EQ(loaded.FindRowSet("Strani")->FindField(odd->GetFieldName(col)), col);
}

TEST_F(ArchiveFile, ASaveWhoseTableWouldNotReadBackKeepsTheOldFile) {
    clsRowSet* voci = AddVoci(archive);
    ASSERT_NE(voci, nullptr);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {.backup = true}, ""));
    const std::string good = ReadWholeFile(dir.File("a.qvx"));
    // Names that no entry takes any more, as a damaged definition may still
    // hold them: the field list of the block would read back otherwise.
    for (const char* names : {"Cod,Anno,Importo (EUR)", "Cod,Anno,Note(1)", "Cod,Anno,Nota(T)"}) {
        SCOPED_TRACE(names);
        voci->GetDefinition().SetFieldsText(names);
        ASSERT_EQ(voci->GetDefinition().GetFieldCount(), 3);
        EXPECT_FALSE(archive.SaveAs(Path("a.qvx"), 0, 0, {.backup = true}, ""));
        EXPECT_EQ(ReadWholeFile(dir.File("a.qvx")), good);
        EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"a.qvx"}));
    }
    voci->GetDefinition().SetFieldsText("Cod,Anno,Nota");
    EXPECT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {.backup = true}, ""));
}

// --- Damaged files with the recover option ------------------------------------------

namespace {

// What a load left: its code and whether the archive kept a file name.
struct LoadOutcome {
    int code = -1;
    bool named = false;
};

// Loads the file with the recover option on a bounded thread, in an archive
// of the thread's own.
LoadOutcome RecoverLoad(const std::string& path, bool recover, int key = 0) {
    return testsupport::WithinBound([&] {
        clsArchivio target;
        Options options;
        options.recover = recover;
        options.archiveKey = key;
        LoadOutcome outcome;
        outcome.code = target.LoadArchive(clsString(path.c_str()), options);
        outcome.named = !target.GetFileName().IsEmpty();
        return outcome;
    });
}

} // namespace

TEST_F(ArchiveFile, FilesThatHungTheScanOfADamagedBlockFailTheLoad) {
    FillSmall(archive);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 2, 0, {}, ""));
    const std::string whole = ReadWholeFile(dir.File("a.qvx"));
    struct Case {
        const char* what;
        std::string bytes;
        bool recover;
    };
    const Case cases[] = {
        // Format 22: a damaged ZSYSBLOBS block is scanned past even without
        // the option; the block ends with the file.
        {"old blobs block",
         BytesOfHex("bbc5a88d011600000000010087ad8d920100095a535953424c4f42"
                    "53020001610154"),
         false},
        // Negative flags: the block is damaged right after its begin marker.
        {"negative flags", BytesOfHex("bbc5a88d012600000000010087ad8d9201ffffffff0f"), true},
        {"engine file cut at half", whole.substr(0, whole.size() / 2), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("case" + std::to_string(n++) + ".qvx");
        WriteWholeFile(path, c.bytes);
        const LoadOutcome outcome = RecoverLoad(path, c.recover);
        EXPECT_NE(outcome.code, clsArchivio::kLoadOk);
        EXPECT_FALSE(outcome.named);
    }
}

// The recover option scans past damage; a hang there ends the program with
// the test's name. Each sweep loads the file once for every byte of it, which
// takes seconds: it is dealt to cases of a part of the bytes each, so that
// the parts run side by side.
namespace {

constexpr std::size_t kSweepParts = 3;

class ArchiveSweep : public ArchiveFile, public ::testing::WithParamInterface<std::size_t> {
protected:
    // The positions of the file's bytes this case's part covers.
    std::pair<std::size_t, std::size_t> Part(std::size_t size) const {
        return {size * GetParam() / kSweepParts, size * (GetParam() + 1) / kSweepParts};
    }
};

} // namespace

TEST_P(ArchiveSweep, EveryCutEndsWithRecoverAndLeavesTheFile) {
    constexpr int kKey = 0x1234567;
    const std::string whole = MakeSweptArchive(dir, kKey).Whole();
    const auto [begin, end] = Part(whole.size());
    std::vector<std::pair<std::string, std::string>> cases;
    for (std::size_t cut = begin; cut < end; ++cut)
        cases.emplace_back("cut at " + std::to_string(cut), whole.substr(0, cut));
    const std::vector<std::string> found =
        testsupport::WithinBound([&] { return RecoverFaults(dir.File("case.qvx"), cases, kKey); });
    EXPECT_EQ(found, std::vector<std::string>{});
}

TEST_P(ArchiveSweep, EveryFlippedByteEndsWithRecoverAndLeavesTheFile) {
    constexpr int kKey = 0x1234567;
    const std::string whole = MakeSweptArchive(dir, kKey).Whole();
    const auto [begin, end] = Part(whole.size());
    std::vector<std::pair<std::string, std::string>> cases;
    for (std::size_t at = begin; at < end; ++at) {
        std::string bytes = whole;
        bytes[at] = static_cast<char>(bytes[at] ^ 0xFF);
        cases.emplace_back("byte " + std::to_string(at) + " flipped", bytes);
    }
    const std::vector<std::string> found =
        testsupport::WithinBound([&] { return RecoverFaults(dir.File("case.qvx"), cases, kKey); });
    EXPECT_EQ(found, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Part, ArchiveSweep, ::testing::Range(std::size_t{0}, kSweepParts));

// --- Trailers ----------------------------------------------------------------------

namespace {

// A saved table T(a L, b T) with one row, and one trailer that changes that
// row and appends another.
class ArchiveTrailer : public ArchiveFile {
protected:
    void SetUp() override {
        clsRowSet* table = AddTable(archive, "T", "a,b", "LT");
        ASSERT_NE(table, nullptr);
        AddValues(*table, {"1", "vecchio"});
        ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
        file = ReadWholeFile(dir.File("a.qvx"));
        rowId = table->GetRowId(0);

        // Loading assigns table ids the same way every time in a fresh archive.
        {
            clsArchivio probe;
            ASSERT_EQ(probe.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
            tableId = probe.GetTableId("T");
        }
        // Row records as the table engine writes them.
        table->SetTextField(1, "nuovo", 0);
        const int added = AddValues(*table, {"2", "aggiunto"});
        const std::string recordsPath = dir.File("records.bin");
        {
            clsFile out(clsString(recordsPath.c_str()), "wb");
            ASSERT_TRUE(table->GetRow(0)->WriteToFile(0, 0, out, false));
            ASSERT_TRUE(table->GetRow(added)->WriteToFile(0, 0, out, false));
        }
        const std::string records = ReadWholeFile(recordsPath);
        const std::size_t split = records.find('\xAA') + 1;
        const std::string changed = records.substr(0, split);
        const std::string appended = records.substr(split);
        addedId = table->GetRowId(added);

        delta = "\x03\x05" + Varint(tableId) + "\x06" + Varint(rowId) + changed + "\x06" +
                Varint(addedId) + appended + "\x07" + "\x05" + Varint(tableId + 1000) + "\x04";
    }

    std::string file;
    std::string delta;
    std::int32_t tableId = 0;
    int rowId = 0;
    int addedId = 0;
};

} // namespace

TEST_F(ArchiveTrailer, TrailersApplyDeltaRecordsToTheTables) {
    ASSERT_EQ(LoadBytes(file + delta), clsArchivio::kLoadOk);
    clsRowSet* result = loaded.FindRowSet("T");
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetRowCount(), 2);
    EXPECT_EQ(result->GetTextField(1, result->FindRowById(rowId)), "nuovo");
    EXPECT_EQ(result->GetTextField(1, result->FindRowById(addedId)), "aggiunto");

    // Bytes after the end marker that begin no trailer are passed over.
    EXPECT_EQ(LoadBytes(file + "\x09garbage"), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.FindRowSet("T")->GetTextField(1, 0), "vecchio");
}

TEST_F(ArchiveTrailer, ATrailerCutAnywhereFailsTheLoadAndLeavesNoFileName) {
    // A fresh archive for each load, so that T has the id the trailer names.
    const auto load = [&](const std::string& bytes, int code) {
        WriteWholeFile(dir.File("in.qvx"), bytes);
        clsArchivio target;
        target.SetFileName(Path("stale.qvx"));
        EXPECT_EQ(target.LoadArchive(Path("in.qvx"), Options()), code);
        if (code != clsArchivio::kLoadOk) {
            EXPECT_TRUE(target.GetFileName().IsEmpty());
            EXPECT_FALSE(target.SaveAs("", 0, 0, {}, ""));
        }
    };
    load(file + delta + delta, clsArchivio::kLoadOk);
    // Every cut: at each record boundary and inside each record, of the only
    // trailer and of a second one after a whole first.
    for (const std::string& before : {file, file + delta}) {
        for (std::size_t cut = 1; cut < delta.size(); ++cut) {
            SCOPED_TRACE(::testing::Message() << (before.size() > file.size() ? "second" : "first")
                                              << " trailer cut at " << cut);
            load(before + delta.substr(0, cut), clsArchivio::kLoadCut);
        }
    }
    // A damaged record fails the load the same way.
    load(file + "\x03\x05" + Varint(tableId) + "\x06" + Varint(rowId) + "\x63\x04",
         clsArchivio::kLoadCut);
}

// --- Older formats -----------------------------------------------------------------

TEST_F(ArchiveFile, OlderVersionsLoadTheSameTables) {
    Fill(archive);
    // Dates are written in the current form only: leave them out here.
    archive.RemoveTable("Tipi", false);
    archive.RemoveTable("Liste", false);
    archive.RemoveTable("ZSYSMAILS", false);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    const std::string current = ReadWholeFile(dir.File("a.qvx"));
    const std::string expected = Dump(archive);
    // Versions 14 to 16 always carry a filter text in each block.
    for (int version : {9, 10, 13, 17, 20, 25, 26, 27, 30, 37}) {
        SCOPED_TRACE(version);
        std::string bytes = current;
        bytes[5] = static_cast<char>(version);
        if (version < 10) {
            // One more varint follows the deleted ids.
            const clsString header(current);
            int pos = 0;
            for (int i = 0; i < 5; ++i)
                header.ReadVarUInt64(pos);
            const int deleted = static_cast<int>(header.ReadVarUInt64(pos));
            for (int i = 0; i < deleted; ++i)
                header.ReadVarUInt64(pos);
            bytes.insert(static_cast<std::size_t>(pos), Varint(0));
        }
        ASSERT_EQ(LoadBytes(bytes), clsArchivio::kLoadOk);
        EXPECT_EQ(loaded.GetVersion(), version);
        // Before 32 the upgrade steps change the system tables (tested on
        // their own); the tables read stay the same.
        if (version >= 32) {
            EXPECT_EQ(Dump(loaded), expected);
        }
        EXPECT_NE(loaded.FindRowSet("Radice"), nullptr);
    }
    EXPECT_EQ(LoadBytes(current), clsArchivio::kLoadOk);
    // The next save writes the current version.
    ASSERT_TRUE(loaded.SaveAs("", 0, 0, {}, ""));
    EXPECT_EQ(loaded.GetVersion(), 38);
}

TEST_F(ArchiveFile, OlderFilesReadDatesAsDayNumbers) {
    const clsDateTime day(clsString("25/12/2023"));
    const std::string current = WithDates({day});
    ASSERT_EQ(LoadBytes(OlderDateForm(current, {day})), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.FindRowSet("Giorni0")->GetTextField(0, 0), "25/12/2023");
    // The form belonged to that file: the next load reads the current one.
    ASSERT_EQ(LoadBytes(current), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.FindRowSet("Giorni0")->GetTextField(0, 0), "25/12/2023");
}

namespace {

// Both threads wait here after their first table, so each has read its
// file's format version before either reads the second table.
struct Rendezvous {
    std::barrier<> both{2};
    bool arrived[2] = {false, false};
};

struct LoadOnThread {
    Rendezvous* meeting;
    int index;
};

void MeetAfterTheFirstTable(clsRowSet* table, bool&, void* context) {
    auto* load = static_cast<LoadOnThread*>(context);
    if (table->GetName() != "Giorni0") return;
    load->meeting->arrived[load->index] = true;
    load->meeting->both.arrive_and_wait();
}

} // namespace

TEST_F(ArchiveFile, ArchivesOfBothDateFormsLoadOnTwoThreadsAtOnce) {
    const clsDateTime first(clsString("25/12/2023"));
    const clsDateTime second(clsString("01/03/1999"));
    const std::string current = WithDates({first, second});
    WriteWholeFile(dir.File("new.qvx"), current);
    WriteWholeFile(dir.File("old.qvx"), OlderDateForm(current, {first, second}));

    Rendezvous meeting;
    clsArchivio archives[2];
    int results[2] = {-1, -1};
    const char* files[2] = {"old.qvx", "new.qvx"};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            LoadOnThread load{&meeting, t};
            Options options;
            options.veto = MeetAfterTheFirstTable;
            options.vetoContext = &load;
            results[t] = archives[t].LoadArchive(Path(files[t]), options);
            // A load that ended before the meeting must not keep the other waiting.
            if (!meeting.arrived[t]) meeting.both.arrive_and_drop();
        });
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(files[t]);
        ASSERT_EQ(results[t], clsArchivio::kLoadOk);
        EXPECT_EQ(archives[t].GetVersion(), t == 0 ? 25 : 38);
        EXPECT_EQ(archives[t].FindRowSet("Giorni0")->GetTextField(0, 0), "25/12/2023");
        EXPECT_EQ(archives[t].FindRowSet("Giorni1")->GetTextField(0, 0), "01/03/1999");
    }
}
