// An upgrade that moves folders with the archive's statements.
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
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

namespace {

// Files of older versions made by patching the version of a file this
// engine wrote (key 0, no dates in the tables the tests look at).
class ArchiveUpgradeSql : public ::testing::Test {
protected:
    void SetUp() override {
        clsRowSet* legacy = AddTable(archive, "Vecchia", "Nome,p_Prezzo", "TT");
        ASSERT_NE(legacy, nullptr);
        AddValues(*legacy, {"uno", "10"});
    }

    // Saves archive, patches the version byte and loads the result.
    int LoadAs(int version, bool useTrash = false) {
        loaded.Close();
        const std::string path = dir.File("a.qvx");
        EXPECT_TRUE(archive.SaveAs(path.c_str(), 0, 0, false, false, false, ""));
        std::string bytes = ReadWholeFile(path);
        bytes[5] = static_cast<char>(version);
        WriteWholeFile(dir.File("old.qvx"), bytes);
        clsArchivio::clsLoadArchive options;
        options.useTrash = useTrash;
        return loaded.LoadArchive(dir.File("old.qvx").c_str(), options);
    }

    int Rows(const char* statement) { return loaded.SqlExecuteCount(statement); }

    TempDir dir;
    clsArchivio archive;
    clsArchivio loaded;
};

} // namespace

TEST_F(ArchiveUpgradeSql, Version24GetsItsTrashFolderAtCodeSix) {
    archive.FindRowSet("Vecchia")->SetFolder(clsArchivio::kTrashFolder);
    ASSERT_EQ(LoadAs(24), clsArchivio::kLoadOk);
    // What lay in folder 6 moved to a free code; ZSYSTRASH is 6 again.
    const int moved = loaded.FindRowSet("Vecchia")->GetFolder();
    EXPECT_GT(moved, clsArchivio::kTrashFolder);
    EXPECT_EQ(loaded.QueryStr("select Name from ZSYSFOLDERS where Code=6").ToStd(), "ZSYSTRASH");
    EXPECT_EQ(Rows("select * from ZSYSFOLDERS where Code=6 order by Code"), 1);
    ASSERT_EQ(LoadAs(25), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.FindRowSet("Vecchia")->GetFolder(), clsArchivio::kTrashFolder);
}
