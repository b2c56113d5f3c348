/*
 * Checks how an archive places tables in folders, through the dotted path of a table, moves by
 * folder name and the renumbering of folder 6. A table holds only a folder code, and the rows of
 * ZSYSFOLDERS give that code its name and its parent. The fixture fills those rows before each of
 * its tests, and the tests then add tables under chosen codes. The renumbering tests build
 * archives of their own, because they need other folder rows or none.
 */
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "tests/support/Archives.h"

#include <gtest/gtest.h>
#include <string>

using testsupport::AddTable;
using testsupport::AddValues;
using zorvan::clsArchivio;
using zorvan::clsRowSet;

namespace {

// A folder table with A (1) in the root, B (3) under A, and two folders
// (8, 9) that are each other's parent.
class ArchiveFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        folders = AddTable(archive, "ZSYSFOLDERS", "Code,Name,Parent,Type", "LTLL");
        ASSERT_NE(folders, nullptr);
        AddValues(*folders, {"1", "A", "0", "0"});
        AddValues(*folders, {"3", "B", "1", "0"});
        AddValues(*folders, {"8", "Giro", "9", "0"});
        AddValues(*folders, {"9", "Tondo", "8", "0"});
    }

    clsRowSet* Table(const char* name, int folder) {
        clsRowSet* table = AddTable(archive, name, "X", "L");
        // A failed add is passed on as null, so callers check the result before using it.
        if (table) table->SetFolder(folder);
        return table;
    }

    std::string Path(const char* table) { return archive.GetTablePath(table).c_str(); }

    clsArchivio archive;
    clsRowSet* folders = nullptr;
};

} // namespace

TEST_F(ArchiveFoldersTest, TablePathRunsFromTheRootDownAndIsEmptyWhereThereIsNone) {
    ASSERT_NE(Table("InB", 3), nullptr);
    ASSERT_NE(Table("InA", 1), nullptr);
    ASSERT_NE(Table("InRoot", 0), nullptr);
    // No folder row has code 5, so this table's path has nothing to start from.
    ASSERT_NE(Table("Orphan", 5), nullptr);
    ASSERT_NE(Table("InCycle", 8), nullptr);
    // Counted once all five tables exist, so the last check shows that the lookups, failed ones
    // included, leave the number of row sets as it was.
    const int handles = archive.GetRowSetCount();
    EXPECT_EQ(Path("InB"), "A.B");
    EXPECT_EQ(Path("ina"), "A");
    EXPECT_EQ(Path("InRoot"), "");
    EXPECT_EQ(Path("Orphan"), "");
    EXPECT_EQ(Path("Nessuna"), "");
    // Parents that lead back to themselves end the walk with no path.
    EXPECT_EQ(Path("InCycle"), "");
    EXPECT_EQ(archive.GetRowSetCount(), handles);
}

TEST_F(ArchiveFoldersTest, TablePathIsEmptyWithoutAFolderTable) {
    clsArchivio bare;
    clsRowSet* table = AddTable(bare, "T", "X", "L");
    ASSERT_NE(table, nullptr);
    table->SetFolder(3);
    EXPECT_EQ(std::string(bare.GetTablePath("T").c_str()), "");
}

TEST_F(ArchiveFoldersTest, MovingATableUsesTheFolderByNameAndTheRootForUnknownNames) {
    clsRowSet* table = Table("T", 1);
    ASSERT_NE(table, nullptr);
    // The folder name matches whatever its case: "b" finds B, code 3.
    EXPECT_EQ(archive.MoveTable("T", "b"), 1);
    EXPECT_EQ(table->GetFolder(), 3);
    EXPECT_EQ(Path("T"), "A.B");
    // An unknown folder still counts as a move, to code 0, while an unknown table answers 0.
    EXPECT_EQ(archive.MoveTable("T", "Nessuna"), 1);
    EXPECT_EQ(table->GetFolder(), 0);
    EXPECT_EQ(archive.MoveTable("Nessuna", "A"), 0);
}

TEST_F(ArchiveFoldersTest, MovingAFolderMovesEveryOwnerTableInIt) {
    clsRowSet* one = Table("Uno", 1);
    clsRowSet* two = Table("Due", 1);
    clsRowSet* other = Table("Tre", 3);
    ASSERT_TRUE(one && two && other);
    // Uno and Due go from code 1 to 3. Tre was already there and is not counted, and a second call
    // finds A empty.
    EXPECT_EQ(archive.MoveTables("A", "B"), 2);
    EXPECT_EQ(one->GetFolder(), 3);
    EXPECT_EQ(two->GetFolder(), 3);
    EXPECT_EQ(other->GetFolder(), 3);
    EXPECT_EQ(archive.MoveTables("A", "B"), 0);
    // Two names without rows are both the root: nothing moves.
    EXPECT_EQ(archive.MoveTables("Nessuna", "Altra"), 0);
}

TEST(ArchiveTrashRenumbering, NeedsRowSets) {
    clsArchivio archive;
    EXPECT_FALSE(archive.RenumberTrashFolder());
}

TEST(ArchiveTrashRenumbering, FolderSixMovesToACodeNoTableAndNoFolderRowUses) {
    struct Case {
        const char* name;
        bool spareRow; // a folder row with code 12 that no table uses
        int expected;
    };
    // Codes 1 to 7 are taken, so 6 becomes 8. With the spare row 12 it becomes 13, though no table
    // uses 12 and 8 is free.
    for (const Case& c : {Case{"tables only", false, 8}, Case{"spare folder row", true, 13}}) {
        clsArchivio archive;
        clsRowSet* folders = AddTable(archive, "ZSYSFOLDERS", "Code,Name,Parent,Type", "LTLL");
        ASSERT_NE(folders, nullptr);
        for (int code = 1; code <= 7; ++code) {
            const std::string text = std::to_string(code);
            // Folder 7 lies under 6, so its Parent value must change too or T7 would lose its
            // path.
            const char* parent = code == 7 ? "6" : "0";
            AddValues(*folders, {text.c_str(), ("F" + text).c_str(), parent, "0"});
            clsRowSet* table = AddTable(archive, ("T" + text).c_str(), "X", "L");
            ASSERT_NE(table, nullptr);
            table->SetFolder(code);
        }
        if (c.spareRow) AddValues(*folders, {"12", "Vuota", "0", "0"});
        // Clears the mark left by the setup, so that GetModified below answers for the renumbering
        // alone.
        archive.ClearModified();

        EXPECT_TRUE(archive.RenumberTrashFolder()) << c.name;
        EXPECT_TRUE(archive.GetModified()) << c.name;
        EXPECT_EQ(archive.FindRowSet("T6")->GetFolder(), c.expected) << c.name;
        EXPECT_EQ(archive.FindRowSet("T7")->GetFolder(), 7) << c.name;
        // The folder row of code 6 and the parent of folder 7 follow it.
        EXPECT_EQ(folders->GetIntField(0, 5, 0), c.expected) << c.name;
        // Column 2 is Parent and row 6, counted from zero, is folder 7.
        EXPECT_EQ(folders->GetIntField(2, 6, 0), c.expected) << c.name;
        EXPECT_EQ(std::string(archive.GetTablePath("T7").c_str()), "F6.F7") << c.name;
        EXPECT_EQ(folders->FindRowByIntName("Code", 6, false, false), -2) << c.name;
    }
}
