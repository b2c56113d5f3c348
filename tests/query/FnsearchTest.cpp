/*
 * Runs the FSEARCH and FTSEARCH formulas over a small archive and compares the text and code that
 * come back. The fixture swaps the archive's own tables for three with known rows, and tests that
 * need more tables add them before computing. The expected lists name tables in the order they
 * were added, so the order of the AddTable calls is part of the results.
 */
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Archives.h"
#include "tests/support/Archiveformulas.h"

#include <gtest/gtest.h>

using testsupport::AddTable;
using testsupport::AddValues;
using testsupport::FormulaCase;
using zorvan::clsRowSet;

namespace {

class FnsearchTest : public testsupport::ArchiveFormulaTest {
protected:
    void SetUp() override {
        // The lists below are of this fixture's tables only: the system
        // tables of the new archive go first.
        quilbase::clsStrings system;
        archive.ListTables(system, -1);
        // The names sit in a list of their own, so removing a table does not shift the index this
        // loop runs on.
        for (int i = 0; i < system.Count(); ++i)
            archive.RemoveTable(system.ValueAt(i), false);
        clsRowSet* a = AddTable(archive, "Zones", "Name,Code", "TT");
        ASSERT_NE(a, nullptr);
        AddValues(*a, {"Nord", "N1"});
        AddValues(*a, {"Sud", "S1"});
        clsRowSet* b = AddTable(archive, "Sites", "Place,Valore", "TT");
        ASSERT_NE(b, nullptr);
        AddValues(*b, {"NORD", "A1"});
        clsRowSet* c = AddTable(archive, "Codes", "Name,Valore", "TT");
        ASSERT_NE(c, nullptr);
        AddValues(*c, {"Est", "B2"});
    }
};

} // namespace

// 'Folder' comes back as '#Folder#' with its letter case kept, and an extra argument to it changes
// nothing. 'table' takes exactly one name: none or two give code 8.
TEST_F(FnsearchTest, Commands) {
    const FormulaCase cases[] = {
        {"FSEARCH('tables')", "Zones,Sites,Codes", 0},
        {"FSEARCH('TABLES', 'ignored')", "Zones,Sites,Codes", 0},
        {"FSEARCH('folder')", "#folder#", 0},
        {"FSEARCH('Folder', 'x')", "#Folder#", 0},
        {"FSEARCH('table')", "", 8},
        {"FSEARCH('table', 'A', 'B')", "", 8},
        {"FSEARCH('tables formula')", "", 8},
        {"FSEARCH('value', 'Name')", "", 8},
        {"FSEARCH('values', 'Name', 'x')", "", 8},
        {"FSEARCH()", "", 8},
        {"FTSEARCH()", "", 8},
    };
    CHECK_FORMULAS(cases);
}

// An empty field name searches all fields, so 'Nord' is found in Zones.Name and, as 'NORD', in
// Sites.Place. One matching value is enough to list a table. No match is an empty text with code
// 0, not an error.
TEST_F(FnsearchTest, TablesHoldingValues) {
    const FormulaCase cases[] = {
        {"FSEARCH('value', '', 'Nord')", "Zones,Sites", 0},
        {"FSEARCH('value', 'Name', 'Nord', 'Est')", "Zones,Codes", 0},
        {"FSEARCH('value', 'Name', 'nord')", "Zones", 0},
        {"FSEARCH('value', 'Name,Code', 'Nord')", "", 0},
        {"FSEARCH('value', 'Name', 'Ovest')", "", 0},
        {"FTSEARCH('A1')", "Sites", 0},
        {"FTSEARCH('b2', 'A1')", "Sites,Codes", 0},
    };
    CHECK_FORMULAS(cases);
}

TEST_F(FnsearchTest, TablesMeetingAFormula) {
    clsRowSet* t = AddTable(archive, "T", "Amount", "L");
    ASSERT_NE(t, nullptr);
    AddValues(*t, {"50"});
    AddValues(*t, {"150"});
    clsRowSet* u = AddTable(archive, "U", "Other", "L");
    ASSERT_NE(u, nullptr);
    AddValues(*u, {"1"});
    // Each table is tested in its own scope: T's fields do not make every
    // later table with rows qualify.
    EXPECT_EQ(Compute("FSEARCH('tables formula', 'T.Amount>100')"), "T");
    EXPECT_EQ(Compute("FSEARCH('tables formula', 'T.Amount>500')"), "");
    EXPECT_EQ(Compute("FSEARCH('tables formula', 'Zones.Name=''Sud''')"), "Zones");
    // The searches must leave no field value behind: 50 or 150 here would mean that T's scope
    // outlived its test.
    EXPECT_EQ(Compute("FVAR('T.Amount')"), "0");
}

TEST_F(FnsearchTest, FolderPathOfATable) {
    clsRowSet* folders = AddTable(archive, "ZSYSFOLDERS", "Name,Code,Parent", "TLL");
    ASSERT_NE(folders, nullptr);
    AddValues(*folders, {"Root", "1", "0"});
    AddValues(*folders, {"Bills", "2", "1"});
    auto* table = new clsRowSet(&archive, clsRowSet::kKindTable);
    zorvan::clsTableInfo def;
    def.Set(nullptr, {.name = "Water", .fields = "X", .letters = "T", .folder = 2});
    ASSERT_TRUE(table->SetTableInfo(def));
    ASSERT_GE(archive.AddNamedRowSet("Water", table), 0);
    // The path grows from the table's folder upwards, each parent put in front: Water is in 2
    // (Bills), whose Parent 1 is Root, whose Parent 0 ends the walk.
    EXPECT_EQ(Compute("FSEARCH('table', 'Water')"), "Root.Bills");
    EXPECT_EQ(Compute("FSEARCH('table', 'Zones')"), "");
    EXPECT_EQ(Compute("FSEARCH('table', 'Missing')"), "");

    // Parents forming a cycle end the walk.
    AddValues(*folders, {"Loop", "3", "4"});
    AddValues(*folders, {"Back", "4", "3"});
    def.Set(nullptr, {.name = "Lost", .fields = "X", .letters = "T", .folder = 3});
    auto* lost = new clsRowSet(&archive, clsRowSet::kKindTable);
    ASSERT_TRUE(lost->SetTableInfo(def));
    ASSERT_GE(archive.AddNamedRowSet("Lost", lost), 0);
    // The walk goes from 3 (Loop) to 4 (Back), whose Parent is 3 again; it stops there with each
    // name used once.
    EXPECT_EQ(Compute("FSEARCH('table', 'Lost')"), "Back.Loop");
}
