// An upgrade that moves folders with the archive's statements.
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

namespace {

// Takes archive, loaded and the LoadAs helper from the base fixture unchanged.
class ArchiveUpgradeSql : public archiveupgrade::ArchiveUpgrade {};

} // namespace

TEST_F(ArchiveUpgradeSql, Version24GetsItsTrashFolderAtCodeSix) {
    // The table is placed in the code that the upgrade needs for itself, so the load has a
    // conflict to resolve.
    archive.FindRowSet("Vecchia")->SetFolder(clsArchivio::kTrashFolder);
    ASSERT_EQ(LoadAs(24), clsArchivio::kLoadOk);
    // What lay in folder 6 moved to a free code; ZSYSTRASH is 6 again.
    const int moved = loaded.FindRowSet("Vecchia")->GetFolder();
    // Only "greater than 6" is checked, since the exact free code is not part of the rule.
    EXPECT_GT(moved, clsArchivio::kTrashFolder);
    EXPECT_EQ(loaded.QueryStr("select Name from ZSYSFOLDERS where Code=6").ToStd(), "ZSYSTRASH");
    EXPECT_EQ(Rows("select * from ZSYSFOLDERS where Code=6 order by Code"), 1);
    // The same archive loaded as version 25 keeps the table in folder 6, which shows that the move
    // belongs to version 24 and is not repeated for this later one.
    ASSERT_EQ(LoadAs(25), clsArchivio::kLoadOk);
    EXPECT_EQ(loaded.FindRowSet("Vecchia")->GetFolder(), clsArchivio::kTrashFolder);
}
