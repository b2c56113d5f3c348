#include "QuilBase/Basesettings.h"
#include "QuilBase/Clscstrings.h"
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
#include <functional>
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

// --- Deleted rows that no file holds ---------------------------------------------

namespace {

// Righe (n): the rows 1 to 4. A select deletes the rows of n <= 2 and is
// closed; what the table keeps of them depends on whether a file may hold
// them.
class DeletedRows : public ArchiveFileSql {
protected:
    static clsRowSet* Fill(clsArchivio& a) {
        clsRowSet* righe = AddTable(a, "Righe", "n", "L");
        for (const char* n : {"1", "2", "3", "4"})
            AddValues(*righe, {n});
        return righe;
    }

    // The select that deletes the first two rows, left open.
    static int DeleteFirstTwo(clsArchivio& a) {
        const int h = a.SqlQuery("select * from Righe where n <= 2", zorvan::QueryRows::All);
        EXPECT_EQ(a.SqlGetRowCount(h), 2);
        quilbase::clsCInts rows;
        rows.AddValue(0, 1);
        rows.AddValue(1, 1);
        EXPECT_TRUE(a.SqlDeleteRows(h, rows));
        return h;
    }

    // The values of the table's rows, deleted ones in brackets.
    static std::string Rows(const clsRowSet& table) {
        std::string out;
        for (int r = 0; r < table.GetRowCount(); ++r) {
            const std::string n = table.GetTextField(0, r).c_str();
            out += table.IsRowDeleted(r) ? "[" + n + "]" : n;
        }
        return out;
    }
};

struct DeletedRowCase {
    const char* state;
    // Brings the rows of own to the state; the archive that holds them then
    // (own, or reread from own's file).
    std::function<clsArchivio&(clsArchivio& own, clsArchivio& reread, const clsString& file)> make;
    // The table once the select that deleted them is closed.
    const char* after;
};

} // namespace

TEST_F(DeletedRows, RowsNoFileWasWrittenWithGoOnceNoSelectReachesThem) {
    const std::vector<DeletedRowCase> cases = {
        {"made in memory", [](clsArchivio& own, clsArchivio&, const clsString&) -> clsArchivio& {
             return own;
         },
         "34"},
        {"read from the file",
         [](clsArchivio& own, clsArchivio& reread, const clsString& file) -> clsArchivio& {
             EXPECT_TRUE(own.SaveAs(file, 0, 0, {}, ""));
             EXPECT_EQ(reread.LoadArchive(file, Options()), clsArchivio::kLoadOk);
             return reread;
         },
         "[1][2]34"},
        {"written by a whole save",
         [](clsArchivio& own, clsArchivio&, const clsString& file) -> clsArchivio& {
             EXPECT_TRUE(own.SaveAs(file, 0, 0, {}, ""));
             return own;
         },
         "[1][2]34"},
        {"written by a changes-only save",
         [](clsArchivio& own, clsArchivio&, const clsString& file) -> clsArchivio& {
             EXPECT_TRUE(own.SaveAs(file, 0, 0, {.changesOnly = true}, ""));
             return own;
         },
         "[1][2]34"},
    };
    for (const DeletedRowCase& c : cases) {
        SCOPED_TRACE(c.state);
        clsArchivio own;
        clsArchivio reread;
        Fill(own);
        own.SetModified();
        clsArchivio& a = c.make(own, reread, Path("a.qvx"));
        clsRowSet* table = a.FindRowSet("Righe");
        ASSERT_NE(table, nullptr);
        a.SqlClose(DeleteFirstTwo(a));
        EXPECT_EQ(Rows(*table), c.after);

        // A changes-only save names the deleted rows a file may hold, and no
        // other.
        ASSERT_TRUE(a.SaveAs(Path("d.qvx"), 0, 0, {.changesOnly = true}, ""));
        clsArchivio delta;
        ASSERT_EQ(delta.LoadArchive(Path("d.qvx"), Options()), clsArchivio::kLoadOk);
        const clsRowSet* changes = delta.FindRowSet("Righe");
        int deleted = 0;
        for (int r = 0; changes && r < changes->GetRowCount(); ++r)
            deleted += changes->IsRowDeleted(r) ? 1 : 0;
        EXPECT_EQ(deleted, std::string(c.after).find('[') == std::string::npos ? 0 : 2);
    }
}

TEST_F(DeletedRows, AnotherOpenSelectKeepsThemUntilItIsClosed) {
    clsRowSet* table = Fill(archive);
    const int all = archive.SqlQuery("select * from Righe", zorvan::QueryRows::All);
    ASSERT_EQ(archive.SqlGetRowCount(all), 4);
    // The table's cursor on the row of 4.
    table->SetCurrentRow(3);
    archive.SqlClose(DeleteFirstTwo(archive));
    EXPECT_EQ(Rows(*table), "[1][2]34");
    // The open select still shows them as deleted rows.
    EXPECT_EQ(archive.SqlGetDeleted(all, 0), 1);
    EXPECT_EQ(archive.SqlGetTextFieldByNameRow(all, 1, "n"), "2");

    archive.SqlClose(all);
    EXPECT_EQ(Rows(*table), "34");
    EXPECT_EQ(table->GetCurrentRow(), 1);
    EXPECT_EQ(table->GetTextField(0, zorvan::kCurrentRow), "4");
    // New rows come after the rows that stayed, with ids of their own.
    const int added = AddValues(*table, {"5"});
    EXPECT_EQ(Rows(*table), "345");
    EXPECT_EQ(table->FindRowById(table->GetRowId(added)), added);
}

TEST_F(DeletedRows, OnlyASelectTheyWereDeletedThroughLetsThemGo) {
    clsRowSet* table = Fill(archive);
    // A statement deletes them on the table itself; a select that only
    // reads, as one made while a statement walks the table would, closes.
    ASSERT_TRUE(archive.SqlExecute("delete from Righe where n <= 2", zorvan::QueryRows::All));
    const int reader = archive.SqlQuery("select * from Righe where n > 2", zorvan::QueryRows::All);
    ASSERT_EQ(archive.SqlGetRowCount(reader), 2);
    archive.SqlClose(reader);
    EXPECT_EQ(Rows(*table), "[1][2]34");

    // A select that deletes a row through itself lets every such row go.
    const int h = archive.SqlQuery("select * from Righe where n = 3", zorvan::QueryRows::All);
    ASSERT_TRUE(archive.SqlDeleteRow(h, 0));
    archive.SqlClose(h);
    EXPECT_EQ(Rows(*table), "4");
}

TEST_F(DeletedRows, ATableRemovedWhileTheSelectIsOpenIsNotTouched) {
    Fill(archive);
    const int h = DeleteFirstTwo(archive);
    // The select's references are left to their select: the table goes.
    EXPECT_EQ(archive.RemoveTable("Righe", false), 1);
    EXPECT_EQ(archive.FindRowSet("Righe"), nullptr);
    EXPECT_EQ(archive.SqlClose(h), 1);
}
