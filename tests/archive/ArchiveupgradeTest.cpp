#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/archive/Archiveupgradefixture.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::ReadWholeFile;
using testsupport::TempDir;
using testsupport::WriteWholeFile;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

using archiveupgrade::ArchiveUpgrade;

namespace {} // namespace

TEST_F(ArchiveUpgrade, LegacyFieldsGoOnlyFromTheOldestFiles) {
    ASSERT_EQ(LoadAs(13), clsArchivio::kLoadOk);
    EXPECT_FALSE(loaded.FindRowSet("Vecchia")->HasField("p_Prezzo"));
    EXPECT_EQ(loaded.FindRowSet("Vecchia")->GetTextField(0, 0).ToStd(), "uno");
    // Versions 14 to 16 carry a filter text in every block: 17 stands for them.
    ASSERT_EQ(LoadAs(17), clsArchivio::kLoadOk);
    EXPECT_TRUE(loaded.FindRowSet("Vecchia")->HasField("p_Prezzo"));
}

TEST_F(ArchiveUpgrade, AFieldTwoStepsAddIsAddedOnce) {
    archive.RemoveField("ZSYSFOLDERS", "Type");
    ASSERT_FALSE(archive.FindRowSet("ZSYSFOLDERS")->HasField("Type"));
    ASSERT_EQ(LoadAs(12), clsArchivio::kLoadOk);
    const clsString fields = loaded.FindRowSet("ZSYSFOLDERS")->GetFieldsText();
    EXPECT_EQ(fields.ToStd(), "Code,Name,Parent,Type");
}

TEST_F(ArchiveUpgrade, Version22WithTheTrashKeepsTheOldBlobTablesThere) {
    ASSERT_EQ(LoadAs(22, true), clsArchivio::kLoadOk);
    ASSERT_NE(loaded.FindRowSet("ZSYSBLOBS"), nullptr);
    ASSERT_NE(loaded.FindRowSet("ZSYSMAILATT"), nullptr);
    EXPECT_EQ(loaded.FindRowSet("ZSYSBLOBS")->GetFolder(), 4);
    // Moved to the trash first, then (before 25) on with the trash's old code.
    clsStrings trash;
    loaded.ListTables(trash, -1);
    int old = 0;
    for (int i = 0; i < trash.Count(); ++i)
        if (trash.ValueAt(i).ToStd().find("_DELETED_") != std::string::npos) ++old;
    EXPECT_EQ(old, 2);
}

TEST_F(ArchiveUpgrade, Version31ConvertsSheetSizesUnlessUnitsAreSet) {
    clsRowSet* sheets = archive.FindRowSet("ZSYST_SHEETS");
    ASSERT_NE(sheets, nullptr);
    const int row = sheets->NewRow(false);
    const int widths = sheets->FindField("ColumnWidths");
    const int heights = sheets->FindField("RowHeights");
    sheets->SetIntField(widths, 96, row, 0);
    sheets->SetIntField(heights, 20, row, 0);
    ASSERT_EQ(LoadAs(31), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.GetOption("UNITS").ToStd(), "dmm");
    clsRowSet* read = loaded.FindRowSet("ZSYST_SHEETS");
    EXPECT_EQ(read->GetIntField(widths, 0, 0), 254);
    EXPECT_EQ(read->GetIntField(heights, 0, 0), 52); // 20 * 254 / 96 = 52.9

    archive.SetOption("UNITS", "px", false);
    ASSERT_EQ(LoadAs(31), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.FindRowSet("ZSYST_SHEETS")->GetIntField(widths, 0, 0), 96);
}

TEST_F(ArchiveUpgrade, Version37AddsAMissingFlagsFieldOnly) {
    archive.RemoveField("ZSYSCELLEMODULO", "Flags");
    ASSERT_EQ(LoadAs(37), clsArchivio::kLoadOk);
    EXPECT_TRUE(loaded.FindRowSet("ZSYSCELLEMODULO")->HasField("Flags"));
    const clsString before = archive.FindRowSet("ZSYSFOLDERS")->GetFieldsText();
    EXPECT_EQ(loaded.FindRowSet("ZSYSFOLDERS")->GetFieldsText().ToStd(), before.ToStd());
}

TEST_F(ArchiveUpgrade, FilesBeforeVersion36GainTheFilesTableOnly) {
    ASSERT_EQ(archive.RemoveTable("ZSYSFILES", false), 1);
    ASSERT_EQ(archive.RemoveTable("ZSYSMODULI", false), 1);
    ASSERT_EQ(LoadAs(35), clsArchivio::kLoadOk);
    ASSERT_NE(loaded.FindRowSet("ZSYSFILES"), nullptr);
    EXPECT_EQ(loaded.FindRowSet("ZSYSFILES")->GetFieldsText().ToStd(),
              "idFile,Key,Name,Source,Data,Size,UserId,Note");
    EXPECT_EQ(loaded.FindRowSet("ZSYSFILES")->GetFolder(), clsArchivio::kSystemFolder);
    EXPECT_EQ(loaded.FindRowSet("ZSYSMODULI"), nullptr);
    ASSERT_EQ(LoadAs(36), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.FindRowSet("ZSYSFILES"), nullptr);
}

// --- Merging ---------------------------------------------------------------------

TEST(ArchiveMerge, RowsMergeByIdAndMissingTablesAreCreated) {
    TempDir dir;
    clsArchivio other;
    clsRowSet* theirs = AddTable(other, "Voci", "Nome,Prezzo", "TF");
    ASSERT_NE(theirs, nullptr);
    AddValues(*theirs, {"loro uno", "1"});
    AddValues(*theirs, {"loro due", "2"});
    clsRowSet* extra = AddTable(other, "Extra", "X", "L");
    AddValues(*extra, {"5"});
    ASSERT_TRUE(other.SaveAs(dir.File("other.qvx").c_str(), 0, 0, {}, ""));

    // Here Voci holds rows with the ids of their second row and of a new one.
    clsArchivio mine;
    clsRowSet* ours = AddTable(mine, "Voci", "Nome,Prezzo", "TF");
    ASSERT_NE(ours, nullptr);
    const zorvan::clsRowSet* saved = nullptr;
    clsArchivio reread;
    ASSERT_EQ(reread.LoadArchive(dir.File("other.qvx").c_str(), clsArchivio::clsLoadArchive()),
              clsArchivio::kLoadOk);
    saved = reread.FindRowSet("Voci");
    ASSERT_NE(saved, nullptr);
    const int id2 = saved->GetRowId(1);
    ours->NewRow(false);
    ours->GetRow(0)->SetId(id2);
    ours->SetTextField(0, "nostro", 0);
    const int own = AddValues(*ours, {"solo nostro", "3"});
    const int ownId = ours->GetRowId(own);

    ASSERT_TRUE(mine.MergeArchive(dir.File("other.qvx").c_str(), ""));
    ASSERT_EQ(ours->GetRowCount(), 3);
    EXPECT_EQ(ours->GetTextField(0, ours->FindRowById(id2)).ToStd(), "loro due");
    EXPECT_EQ(ours->GetTextField(0, ours->FindRowById(ownId)).ToStd(), "solo nostro");
    EXPECT_EQ(ours->GetTextField(0, 2).ToStd(), "loro uno");
    ASSERT_NE(mine.FindRowSet("Extra"), nullptr);
    EXPECT_EQ(mine.FindRowSet("Extra")->GetIntField(0, 0), 5);

    // A list naming one table merges only that one.
    clsArchivio picky;
    ASSERT_TRUE(picky.MergeArchive(dir.File("other.qvx").c_str(), "Extra"));
    EXPECT_EQ(picky.FindRowSet("Voci"), nullptr);
    EXPECT_NE(picky.FindRowSet("Extra"), nullptr);

    // Files that do not load whole change nothing.
    const std::string whole = ReadWholeFile(dir.File("other.qvx"));
    WriteWholeFile(dir.File("text.qvx"), "Voci;loro uno\r\n");
    WriteWholeFile(dir.File("cut.qvx"), whole.substr(0, whole.size() / 2));
    for (const char* name : {"missing.qvx", "text.qvx", "cut.qvx"}) {
        clsArchivio target;
        ASSERT_NE(AddTable(target, "Voci", "Nome,Prezzo", "TF"), nullptr);
        target.ClearModified();
        EXPECT_FALSE(target.MergeArchive(dir.File(name).c_str(), "")) << name;
        EXPECT_EQ(target.FindRowSet("Voci")->GetRowCount(), 0) << name;
        EXPECT_EQ(target.FindRowSet("Extra"), nullptr) << name;
        EXPECT_FALSE(target.GetModified()) << name;
    }
}

// Merged rows keep the ids of their file and rows made here afterwards take
// new ones, so a second merge of the file updates the merged rows only.
TEST(ArchiveMerge, MergedRowIdsStayUniqueAndASecondMergeFindsThem) {
    TempDir dir;
    const std::string path = dir.File("other.qvx");
    clsArchivio other;
    // Ids drawn first put the rows' ids beyond the counter of a new archive.
    for (int i = 0; i < 20; ++i)
        other.NewObjectId();
    clsRowSet* theirs = AddTable(other, "Voci", "Nome,Prezzo", "TF");
    ASSERT_NE(theirs, nullptr);
    for (const char* name : {"uno", "due", "tre"})
        AddValues(*theirs, {name, "1"});
    ASSERT_TRUE(other.SaveAs(path.c_str(), 0, 0, {}, ""));

    clsArchivio mine;
    clsRowSet* ours = AddTable(mine, "Voci", "Nome,Prezzo", "TF");
    ASSERT_NE(ours, nullptr);
    ASSERT_TRUE(mine.MergeArchive(path.c_str(), ""));
    ASSERT_EQ(ours->GetRowCount(), 3);
    for (int i = 0; i < 30; ++i)
        AddValues(*ours, {"nostro", "0"});
    std::set<int> ids;
    for (int i = 0; i < ours->GetRowCount(); ++i)
        EXPECT_TRUE(ids.insert(ours->GetRowId(i)).second) << "row " << i;

    const char* renamed[] = {"UNO", "DUE", "TRE"};
    for (int i = 0; i < 3; ++i)
        theirs->SetTextField(0, renamed[i], i);
    ASSERT_TRUE(other.SaveAs(path.c_str(), 0, 0, {}, ""));
    ASSERT_TRUE(mine.MergeArchive(path.c_str(), ""));
    ASSERT_EQ(ours->GetRowCount(), 33);
    for (int i = 0; i < ours->GetRowCount(); ++i)
        EXPECT_EQ(ours->GetTextField(0, i).ToStd(), i < 3 ? renamed[i] : "nostro") << "row " << i;
}

TEST(ArchiveMerge, DeletedTablesApplyOnlyBetweenCopiesOfOneArchive) {
    TempDir dir;
    {
        clsArchivio original;
        ASSERT_NE(AddTable(original, "Via", "A", "L"), nullptr);
        ASSERT_TRUE(original.SaveAs(dir.File("a.qvx").c_str(), 0, 0, {}, ""));
    }
    // Two copies read from one file give their tables the same ids.
    clsArchivio first;
    clsArchivio second;
    clsArchivio third;
    for (clsArchivio* copy : {&first, &second, &third})
        ASSERT_EQ(copy->LoadArchive(dir.File("a.qvx").c_str(), clsArchivio::clsLoadArchive()),
                  clsArchivio::kLoadOk);
    ASSERT_EQ(first.GetTableId("Via"), second.GetTableId("Via"));
    ASSERT_EQ(first.RemoveTable("Via", false), 1);
    ASSERT_TRUE(first.SaveAs(dir.File("b.qvx").c_str(), 0, 0, {}, ""));

    clsArchivio stranger;
    ASSERT_NE(AddTable(stranger, "Via", "A", "L"), nullptr);
    ASSERT_TRUE(stranger.MergeArchive(dir.File("b.qvx").c_str(), ""));
    EXPECT_NE(stranger.FindRowSet("Via"), nullptr);
    ASSERT_TRUE(second.MergeArchive(dir.File("b.qvx").c_str(), ""));
    EXPECT_EQ(second.FindRowSet("Via"), nullptr);
    // A table list limits the tables merged, not the removals.
    ASSERT_TRUE(third.MergeArchive(dir.File("b.qvx").c_str(), "Nessuna"));
    EXPECT_EQ(third.FindRowSet("Via"), nullptr);
}

namespace {

// The other archive of the merges below: units written before the people
// they belong to, so a header that states one table reads only the units.
//
//   Interni  idInterno idPersona   1 1, 2 2, 3 9 (no such person), 4 0 (none)
//   Persone  idPersona Nome        1 Rossi, 2 Verdi
void WriteUnitsAndPeople(const std::string& path) {
    clsArchivio other;
    clsRowSet* interni = AddTable(other, "Interni", "idInterno,idPersona", "LL");
    clsRowSet* persone = AddTable(other, "Persone", "idPersona,Nome", "LT");
    ASSERT_NE(interni, nullptr);
    ASSERT_NE(persone, nullptr);
    interni->SetLinkedFieldsText("idPersona=Persone.idPersona:Nome");
    for (const auto& row : {std::pair{"1", "1"}, {"2", "2"}, {"3", "9"}, {"4", "0"}})
        AddValues(*interni, {row.first, row.second});
    AddValues(*persone, {"1", "Rossi"});
    AddValues(*persone, {"2", "Verdi"});
    ASSERT_TRUE(other.SaveAs(path.c_str(), 0, 0, {}, ""));
}

// The first column of every row of a table, joined by ",".
std::string Keys(clsArchivio& archive, const char* table) {
    const clsRowSet* rows = archive.FindRowSet(table);
    return rows ? testsupport::ColumnText(*rows, 0) : "<none>";
}

} // namespace

// A file whose header states fewer tables than it holds loads the first
// ones and is flagged damaged. Merging it answered true and brought the
// units without their people: each then belonged to whoever here had the
// same key.
TEST(ArchiveMerge, AFileReadOnlyInPartMergesNothing) {
    TempDir dir;
    WriteUnitsAndPeople(dir.File("whole.qvx"));
    const std::string part = dir.File("part.qvx");
    WriteWholeFile(part, testsupport::WithTableCount(ReadWholeFile(dir.File("whole.qvx")), 1));
    {
        clsArchivio read;
        ASSERT_EQ(read.LoadArchive(part.c_str(), clsArchivio::clsLoadArchive()),
                  clsArchivio::kLoadOk);
        ASSERT_TRUE(read.IsCorrupted());
        ASSERT_EQ(read.FindRowSet("Persone"), nullptr) << "only the units are read";
    }
    clsArchivio mine;
    clsRowSet* persone = AddTable(mine, "Persone", "idPersona,Nome", "LT");
    ASSERT_NE(persone, nullptr);
    AddValues(*persone, {"1", "Bianchi"});
    mine.ClearModified();
    EXPECT_FALSE(mine.MergeArchive(part.c_str(), ""));
    EXPECT_EQ(mine.FindRowSet("Interni"), nullptr);
    EXPECT_EQ(Keys(mine, "Persone"), "1");
    EXPECT_FALSE(mine.GetModified());
}

// A row whose linked field names a row that this archive does not hold and
// the merge does not bring is left out, and counted; 0 names no row.
TEST(ArchiveMerge, RowsWhoseParentNeitherArchiveHoldsAreLeftOut) {
    TempDir dir;
    const std::string path = dir.File("other.qvx");
    WriteUnitsAndPeople(path);
    const struct {
        const char* why;
        const char* tables;
        std::vector<const char*> persone; // here before the merge; none: no table
        const char* interni;              // the units here after it
        int leftOut;
    } cases[] = {
        {"all tables: person 9 is nowhere", "", {}, "1,2,4", 1},
        {"all tables, person 9 here", "", {"9"}, "1,2,3,4", 0},
        {"the units alone, people here but not theirs", "Interni", {"5"}, "4", 3},
        {"the units alone, two of theirs here", "Interni", {"2", "9"}, "2,3,4", 1},
        {"the units alone, no people table here", "Interni", {}, "4", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        clsArchivio mine;
        if (!c.persone.empty()) {
            clsRowSet* persone = AddTable(mine, "Persone", "idPersona,Nome", "LT");
            ASSERT_NE(persone, nullptr);
            for (const char* key : c.persone)
                AddValues(*persone, {key, "qui"});
        }
        int leftOut = -1;
        ASSERT_TRUE(mine.MergeArchive(path.c_str(), c.tables, &leftOut));
        EXPECT_EQ(Keys(mine, "Interni"), c.interni);
        EXPECT_EQ(leftOut, c.leftOut);
    }
}
