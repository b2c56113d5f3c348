/*
 * Checks how an archive turns a table's folder code into a dotted path, moves tables between
 * folders and gives folder code 6 a new number. A table holds only a code; the name and parent
 * behind it come from the rows of ZSYSFOLDERS, which the tests extend with values in the order
 * code, name, parent and a fourth value. A path is built by following parents up to code 0, the
 * root, so the rows and the codes set on the tables have to agree before a path is asked for.
 */
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"

#include <gtest/gtest.h>
#include <string>

using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// The archive's folder table with, beside its default folders, A (11) in
// the root, B (13) under A, and two folders (18, 19) that are each other's
// parent.
class ArchiveFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders = archive.FindRowSet("ZSYSFOLDERS");
        ASSERT_NE(folders, nullptr);
        AddValues(*folders, {"11", "A", "0", "0"});
        AddValues(*folders, {"13", "B", "11", "0"});
        AddValues(*folders, {"18", "Giro", "19", "0"});
        AddValues(*folders, {"19", "Tondo", "18", "0"});
    }

    // Hands a null from AddTable on to the caller, so a test has to assert the result before it
    // uses the table.
    clsRowSet* Table(const char* name, int folder) {
        clsRowSet* table = AddTable(archive, name, "X", "L");
        if (table) table->SetFolder(folder);
        return table;
    }

    std::string Path(const char* table) { return archive.GetTablePath(table).c_str(); }

    clsArchivio archive;
    clsRowSet* folders = nullptr;
};

} // namespace

TEST_F(ArchiveFoldersTest, TablePathRunsFromTheRootDownAndIsEmptyWhereThereIsNone) {
    ASSERT_NE(Table("InB", 13), nullptr);
    ASSERT_NE(Table("InA", 11), nullptr);
    ASSERT_NE(Table("InRoot", 0), nullptr);
    // No folder row has code 15: the fixture adds 11, 13, 18 and 19 to the default codes 1 to 6.
    ASSERT_NE(Table("Orphan", 15), nullptr);
    ASSERT_NE(Table("InCycle", 18), nullptr);
    ASSERT_NE(Table("InDefault", clsArchivio::kTrashFolder), nullptr);
    // Taken before the lookups and compared after them: asking for a path must leave no extra row
    // set in the archive.
    const int handles = archive.GetRowSetCount();
    // Table in 13: row 13 is B with parent 11, row 11 is A with parent 0, which gives A.B.
    EXPECT_EQ(Path("InB"), "A.B");
    // The table was added as InA, so its name is found whatever the case.
    EXPECT_EQ(Path("ina"), "A");
    EXPECT_EQ(Path("InRoot"), "");
    EXPECT_EQ(Path("Orphan"), "");
    EXPECT_EQ(Path("InDefault"), "Tables.System.ZSYSTRASH");
    EXPECT_EQ(Path("Nessuna"), "");
    // Parents that lead back to themselves end the walk with no path.
    EXPECT_EQ(Path("InCycle"), "");
    EXPECT_EQ(archive.GetRowSetCount(), handles);
}

TEST_F(ArchiveFoldersTest, TablePathIsEmptyWithoutAFolderTable) {
    clsArchivio bare;
    ASSERT_EQ(bare.RemoveTable("ZSYSFOLDERS", false), 1);
    ASSERT_EQ(bare.FindRowSet("ZSYSFOLDERS"), nullptr);
    clsRowSet* table = AddTable(bare, "T", "X", "L");
    ASSERT_NE(table, nullptr);
    // Code 3 is one of the default folders, so the empty path comes from the missing folder table
    // and not from an unknown code.
    table->SetFolder(3);
    EXPECT_EQ(std::string(bare.GetTablePath("T").c_str()), "");
}

TEST_F(ArchiveFoldersTest, MovingATableUsesTheFolderByNameAndTheRootForUnknownNames) {
    clsRowSet* table = Table("T", 11);
    ASSERT_NE(table, nullptr);
    // The folder name matches without regard to case: b finds B, code 13.
    EXPECT_EQ(archive.MoveTable("T", "b"), 1);
    EXPECT_EQ(table->GetFolder(), 13);
    EXPECT_EQ(Path("T"), "A.B");
    // An unknown folder still counts as a move, to code 0; only an unknown table makes the call
    // answer 0.
    EXPECT_EQ(archive.MoveTable("T", "Nessuna"), 1);
    EXPECT_EQ(table->GetFolder(), 0);
    EXPECT_EQ(archive.MoveTable("Nessuna", "A"), 0);
}

TEST_F(ArchiveFoldersTest, MovingAFolderMovesEveryOwnerTableInIt) {
    clsRowSet* one = Table("Uno", 11);
    clsRowSet* two = Table("Due", 11);
    clsRowSet* other = Table("Tre", 13);
    ASSERT_TRUE(one && two && other);
    // Uno and Due go from 11 to 13 and are counted; Tre was in 13 already and is not. The same
    // call again finds nothing left in A and answers 0.
    EXPECT_EQ(archive.MoveTables("A", "B"), 2);
    EXPECT_EQ(one->GetFolder(), 13);
    EXPECT_EQ(two->GetFolder(), 13);
    EXPECT_EQ(other->GetFolder(), 13);
    EXPECT_EQ(archive.MoveTables("A", "B"), 0);
    // Two names without rows are both the root: nothing moves.
    EXPECT_EQ(archive.MoveTables("Nessuna", "Altra"), 0);
}

TEST(ArchiveTrashRenumbering, NeedsRowSets) {
    clsArchivio archive;
    clsStrings tables;
    archive.ListTables(tables, -1);
    for (int i = 0; i < tables.Count(); ++i)
        ASSERT_EQ(archive.RemoveTable(tables.ValueAt(i), false), 1);
    // Removing a table may leave its slot behind, so each slot is checked for null instead of the
    // count for zero.
    for (int slot = 0; slot < archive.GetRowSetCount(); ++slot)
        ASSERT_EQ(archive.GetQueryRowSet(slot), nullptr) << slot;
    EXPECT_FALSE(archive.RenumberTrashFolder());
}

// The default folders hold codes 1 to 6 (6 the trash, under 4); a folder 7
// under 6 and a table in each of the folders 1 to 7 come on top.
TEST(ArchiveTrashRenumbering, FolderSixMovesToACodeNoTableAndNoFolderRowUses) {
    struct Case {
        const char* name;
        bool spareRow; // a folder row with code 12 that no table uses
        int expected;
    };
    // The new code is one above the highest in use, by a table or a folder row: 7 gives 8, and the
    // unused row 12 gives 13.
    for (const Case& c : {Case{"tables only", false, 8}, Case{"spare folder row", true, 13}}) {
        clsArchivio archive;
        clsRowSet* folders = archive.FindRowSet("ZSYSFOLDERS");
        ASSERT_NE(folders, nullptr);
        // The row index is kept because a search for code 6 no longer finds this row once it is
        // renumbered.
        const int trashRow = folders->FindRowByIntName("Code", 6, false, false);
        ASSERT_GE(trashRow, 0) << c.name;
        const int sevenRow = AddValues(*folders, {"7", "F7", "6", "0"});
        for (int code = 1; code <= 7; ++code) {
            clsRowSet* table = AddTable(archive, ("T" + std::to_string(code)).c_str(), "X", "L");
            ASSERT_NE(table, nullptr);
            table->SetFolder(code);
        }
        if (c.spareRow) AddValues(*folders, {"12", "Vuota", "0", "0"});
        // Clears what the setup above may have marked, so the modified flag checked below comes
        // from the renumbering.
        archive.ClearModified();

        EXPECT_TRUE(archive.RenumberTrashFolder()) << c.name;
        EXPECT_TRUE(archive.GetModified()) << c.name;
        EXPECT_EQ(archive.FindRowSet("T6")->GetFolder(), c.expected) << c.name;
        EXPECT_EQ(archive.FindRowSet("T7")->GetFolder(), 7) << c.name;
        // The folder row of code 6 and the parent of folder 7 follow it.
        EXPECT_EQ(folders->GetIntFieldByName("Code", trashRow), c.expected) << c.name;
        EXPECT_EQ(folders->GetIntFieldByName("Parent", sevenRow), c.expected) << c.name;
        EXPECT_EQ(std::string(archive.GetTablePath("T7").c_str()), "Tables.System.ZSYSTRASH.F7")
            << c.name;
        // The search answers -2 here, when no row holds the code.
        EXPECT_EQ(folders->FindRowByIntName("Code", 6, false, false), -2) << c.name;
    }
}
