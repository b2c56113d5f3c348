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

class ArchiveFileSql : public ArchiveFile {};

} // namespace

TEST_F(ArchiveFileSql, TheArraySeparatorComesFromTheOptions) {
    clsRowSet* options = archive.FindRowSet("ZSYSOPTIONS");
    ASSERT_NE(options, nullptr);
    const int separatorRow = AddValues(*options, {"ARRAY_SEPARATOR", "59"});
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetArraySeparator(), ";");

    options->SetTextField(1, "256", separatorRow); // low byte 0: a line feed
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetArraySeparator(), "\n");
}

TEST_F(ArchiveFileSql, SystemTablesAreCreatedOnlyWhenTheOptionsAskForThem) {
    // A file that carries none of them.
    for (const bool create : {false, true}) {
        SCOPED_TRACE(create);
        Options options;
        options.createSystemTables = create;
        ASSERT_EQ(LoadBytes(Frame(1, Block("A")), options), clsArchivio::kLoadOk);
        EXPECT_NE(loaded.FindRowSet("A"), nullptr);
        clsStrings names;
        EXPECT_EQ(loaded.ListTables(names, -1), create ? 20 : 1);
        EXPECT_EQ(loaded.FindRowSet("ZSYSBLOBS") != nullptr, create);
        EXPECT_EQ(loaded.GetFolderId("ZSYSTRASH"), create ? clsArchivio::kTrashFolder : 0);
    }
    ASSERT_EQ(loaded.Open(Path("in.qvx")), clsArchivio::kLoadOk);
    EXPECT_NE(loaded.FindRowSet("ZSYSOPTIONS"), nullptr);

    // System tables the file holds keep their rows.
    ASSERT_GE(archive.AddFolder("Mia", 40, clsArchivio::kUserFolder), 0);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    ASSERT_EQ(loaded.Open(Path("a.qvx")), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetFolderId("Mia"), 40);
    EXPECT_EQ(loaded.FindRowSet("ZSYSFOLDERS")->GetRowCount(), 7);
}

TEST_F(ArchiveFileSql, TheStoredOptionsAreInForceFromTheLoadToTheNext) {
    archive.SetOption("UNITS", "mm", false);
    ASSERT_TRUE(archive.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
    const clsStrings& owner = loaded.GetOwner()->GetOptions();
    EXPECT_EQ(owner.ValueOf("UNITS").ToStd(), "mm");
    EXPECT_EQ(owner.ValueOf("BACKUP_ON_SAVING").ToStd(), "true");
    EXPECT_EQ(loaded.GetOption("FT_FIELDS").ToStd(), "Valore,NuovoValore");

    // A change goes to the table; the loaded value answers until the next load.
    loaded.SetOption("UNITS", "cm", false);
    EXPECT_EQ(loaded.GetOption("UNITS").ToStd(), "mm");
    ASSERT_TRUE(loaded.SaveAs("", 0, 0, {}, ""));
    ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetOption("UNITS").ToStd(), "cm");
}

// --- Forms of a save ---------------------------------------------------------------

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

// A definition from a field list: Nota, then the name given (any inline type
// in it counts), as table Nuova.
clsTableInfo NotaAnd(const std::string& name) {
    const std::string letters = name.find('(') == std::string::npos ? "TT" : "T";
    return clsTableInfo(nullptr, {.name = "Nuova",
                                  .fields = ("Nota," + name).c_str(),
                                  .letters = letters.c_str(),
                                  .folder = 1});
}

// One way a field name enters an archive: true when the call answered its
// failure value, so nothing was made.
struct NameEntry {
    const char* what;
    bool (*refuses)(clsArchivio& archive, const std::string& name);
};

const NameEntry kNameEntries[] = {
    {"AddField",
     [](clsArchivio& a, const std::string& name) {
         return a.AddField("Voci", name.c_str(), 'T', "", false) == -1;
     }},
    {"SqlAddField",
     [](clsArchivio& a, const std::string& name) {
         const int h = a.SqlQuery("select * from Voci", zorvan::QueryRows::All);
         const bool refused =
             a.SqlAddField(h, name.c_str(), 'T', "", false) == -1 && a.SqlGetColCount(h) == 3;
         a.SqlClose(h);
         return refused;
     }},
    {"RenameField",
     [](clsArchivio& a, const std::string& name) {
         return a.RenameField("Voci", "Anno", name.c_str()) == 0;
     }},
    {"CreateTable",
     [](clsArchivio& a, const std::string& name) {
         return !a.CreateTable(NotaAnd(name)) && a.FindRowSet("Nuova") == nullptr;
     }},
    {"CreateTables",
     [](clsArchivio& a, const std::string& name) {
         const std::string letters = name.find('(') == std::string::npos ? "TT" : "T";
         clsStrings groups;
         for (const std::string& item : {std::string("Nuova"), "Nota," + name, letters})
             groups.Add(item.c_str());
         a.CreateTables(groups);
         return a.FindRowSet("Nuova") == nullptr;
     }},
    {"SetTableInfo",
     [](clsArchivio& a, const std::string& name) {
         clsTableInfo def;
         a.GetTableInfo("Voci", def);
         def.Set(nullptr, {.name = "Voci",
                           .fields = (def.GetFieldsText().ToStd() + "," + name).c_str(),
                           .letters = "TLTT",
                           .folder = 1});
         return !a.SetTableInfo(def);
     }},
};

} // namespace

TEST_F(ArchiveFileSql, FieldNamesTheFileCannotCarryAreRefusedWhereverTheyEnter) {
    const std::string kBad[] = {
        "Importo (EUR)", "Note(1)",     "a,b",      "(", "fine)", "", "   ",
        "NOTA", // Nota exists
        "tab\tulato",    "riga\nnuova", "canc\x7F",
    };
    for (const NameEntry& entry : kNameEntries) {
        for (const std::string& name : kBad) {
            SCOPED_TRACE(::testing::Message() << entry.what << " \"" << name << "\"");
            clsArchivio target;
            ASSERT_NE(AddVoci(target), nullptr);
            const std::string before = Dump(target);
            EXPECT_TRUE(entry.refuses(target, name));
            EXPECT_EQ(Dump(target), before);
            ASSERT_TRUE(target.SaveAs(Path("a.qvx"), 0, 0, {}, ""));
            ASSERT_EQ(loaded.LoadArchive(Path("a.qvx"), Options()), clsArchivio::kLoadOk);
            EXPECT_EQ(Dump(loaded), before);
        }
        // The same call takes a name the file can carry.
        clsArchivio target;
        ASSERT_NE(AddVoci(target), nullptr);
        EXPECT_FALSE(entry.refuses(target, "Nota bene")) << entry.what;
    }
}
