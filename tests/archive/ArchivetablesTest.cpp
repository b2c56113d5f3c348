/*
 * Checks how an archive creates, copies, hides, removes, counts and searches its tables. Each test
 * starts from the fixture's shared tables, Persone and Valori, and compares table pointers to tell
 * the same table from a copy. Lookups go through the current session, whose private tables come
 * before the shared ones of the owner, so the order of session switches matters. Object ids come
 * from one counter in the archive, which lets the tests predict the next id.
 */
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/archive/Archivetablesfixture.h"
#include "tests/support/Archives.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::AddTable;
using testsupport::AddValues;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsTableInfo;

using archivetables::ArchiveTablesTest;

namespace {

// Empty texts are kept as entries of their own, because CreateTables tells the parts of a group by
// position.
clsStrings Texts(std::initializer_list<const char*> texts) {
    clsStrings list;
    for (const char* text : texts)
        list.Add(text);
    return list;
}

// Copies the list into a vector so that one comparison checks both its length and its values.
std::vector<int> Ints(const clsCInts& list) {
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(*list.Get(i));
    return out;
}

std::vector<int> Widths(const clsRowSet& table) {
    std::vector<int> out;
    for (int col = 0; col < table.GetColCount(); ++col)
        out.push_back(table.GetColWidth(col));
    return out;
}

} // namespace

// --- Creating tables -------------------------------------------------------------

TEST_F(ArchiveTablesTest, CreateTablesReadsGroupsOfSeven) {
    // A group is name, fields, type letters, key fields, default order, widths and a last text,
    // which is either "+" for an auto-increment column or the linked fields.
    const clsStrings groups = Texts({
        "Uno", "idUno,Nome,Note", "LTT", "idUno", "Nome", "80,,120", "+",                  //
        "Due", "Codice,idUno", "TL", "Codice", "Codice,idUno", "", "idUno=Uno.idUno:Nome", //
        "Tre", "A(L),B(T)",                                                                //
    });
    EXPECT_TRUE(archive.CreateTables(groups));

    clsRowSet* uno = archive.FindRowSet("Uno");
    ASSERT_NE(uno, nullptr);
    EXPECT_EQ(uno->GetFieldsText().ToStd(), "idUno,Nome,Note");
    EXPECT_EQ(uno->GetFieldTypes().ToStd(), "LTT");
    EXPECT_EQ(uno->GetDefinition().GetKeyFields().ToStd(), "idUno");
    EXPECT_EQ(uno->GetDefinition().GetDefaultOrder().ToStd(), "Nome");
    // An empty entry between two commas gives 50, while a width missing at the end of the list
    // gives 80, as the next test shows.
    EXPECT_EQ(Widths(*uno), (std::vector<int>{80, 50, 120}));
    // The "+" made the first column count by itself, starting from 0, and was not stored as a link
    // text.
    EXPECT_EQ(uno->GetDefinition().GetAutoIncColumn(), 0);
    EXPECT_EQ(uno->GetDefinition().GetAutoIncCounter(), 0);
    EXPECT_EQ(uno->GetLinkedFieldsText().ToStd(), "");
    EXPECT_EQ(uno->GetFolder(), clsArchivio::kUserFolder);
    EXPECT_EQ(uno->GetKind(), clsRowSet::kKindTable);

    clsRowSet* due = archive.FindRowSet("Due");
    ASSERT_NE(due, nullptr);
    // Without the "+", column and counter are both -1, which stands for no auto-increment.
    EXPECT_EQ(due->GetDefinition().GetAutoIncColumn(), -1);
    EXPECT_EQ(due->GetDefinition().GetAutoIncCounter(), -1);
    EXPECT_EQ(due->GetLinkedFieldsText().ToStd(), "idUno=Uno.idUno:Nome");
    EXPECT_EQ(Widths(*due),
              (std::vector<int>{clsTableInfo::kDefaultWidth, clsTableInfo::kDefaultWidth}));

    // The incomplete last group: the field list carries its own types.
    clsRowSet* tre = archive.FindRowSet("Tre");
    ASSERT_NE(tre, nullptr);
    EXPECT_EQ(tre->GetFieldTypes().ToStd(), "LT");
    EXPECT_EQ(tre->GetDefinition().GetAutoIncColumn(), -1);
}

TEST_F(ArchiveTablesTest, CreateTablesIgnoresBadGroupsAndSpareWidths) {
    // Each group has all seven entries, so a refused one does not shift the reading of those after
    // it.
    const clsStrings groups = Texts({
        "Corta",   "A,B,C", "TTT", "", "", "7",     "", // fewer widths than fields
        "Lunga",   "A",     "T",   "", "", "5,6,7", "", // more widths than fields
        "Rotta",   "A,B",   "T",   "", "", "",      "", // letters do not match
        "Persone", "X",     "T",   "", "", "",      "", // a taken name
        "",        "A",     "T",   "", "", "",      "", // no name
    });
    // The answer is true although three of the five groups make no table.
    EXPECT_TRUE(archive.CreateTables(groups));
    ASSERT_NE(archive.FindRowSet("Corta"), nullptr);
    // The single width 7 goes to A, and B and C get 80. For Lunga only the 5 is used, as it has
    // one column.
    EXPECT_EQ(Widths(*archive.FindRowSet("Corta")), (std::vector<int>{7, 80, 80}));
    ASSERT_NE(archive.FindRowSet("Lunga"), nullptr);
    EXPECT_EQ(Widths(*archive.FindRowSet("Lunga")), (std::vector<int>{5}));
    EXPECT_EQ(archive.FindRowSet("Rotta"), nullptr);
    // The existing table must be the same object with its old fields, neither replaced nor given
    // the field X.
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
    EXPECT_EQ(persone->GetFieldsText().ToStd(), "Id,Nome");
    EXPECT_EQ(archive.FindRowSet(""), nullptr);
}

TEST_F(ArchiveTablesTest, CreateTableRefusesTakenNamesAndSetsModifiedAnyway) {
    clsTableInfo info;
    // The name differs from Persone only in case, which is enough for it to count as taken.
    info.Set(nullptr, {.name = "persone", .fields = "A", .letters = "T", .autoIncCounter = -1});
    const int slots = archive.GetRowSetCount();
    // Cleared first, so that the flag found set below can only come from the refused call.
    archive.ClearModified();
    EXPECT_FALSE(archive.CreateTable(info));
    EXPECT_TRUE(archive.GetModified());
    EXPECT_EQ(archive.GetRowSetCount(), slots);

    // A private table of the current session takes its name too, also when
    // the shared table is gone.
    ASSERT_TRUE(archive.CreateUserTables("Valori"));
    // From session 0 the name reaches the shared Valori; session 1, which holds the private copy,
    // would find that copy instead.
    ASSERT_TRUE(archive.SetUserId(0));
    archive.RemoveTable("Valori", false);
    ASSERT_TRUE(archive.SetUserId(1));
    EXPECT_EQ(archive.GetOwner()->FindRowSet("Valori"), nullptr);
    ASSERT_NE(archive.FindRowSet("Valori"), nullptr);
    info.SetName("VALORI");
    EXPECT_FALSE(archive.CreateTable(info));

    info.SetName("Nuova");
    // Creating a table draws one id, so the new table must get the counter's value plus one.
    const int counter = archive.GetObjectIdCounter();
    EXPECT_TRUE(archive.CreateTable(info));
    ASSERT_NE(archive.FindRowSet("nuova"), nullptr);
    EXPECT_EQ(archive.FindRowSet("nuova")->GetId(), counter + 1);
    // The session has no private table of this name, so both lookups end at the same shared table.
    EXPECT_EQ(archive.GetOwner()->FindRowSet("Nuova"), archive.FindRowSet("Nuova"));
}

TEST_F(ArchiveTablesTest, DuplicateTableCopiesTheStructureOnly) {
    // The same call succeeds below with true as its last argument; with false it makes nothing.
    EXPECT_FALSE(archive.DuplicateTable("Persone", "Gente", false));
    EXPECT_EQ(archive.FindRowSet("Gente"), nullptr);
    EXPECT_FALSE(archive.DuplicateTable("", "Gente", true));
    EXPECT_FALSE(archive.DuplicateTable("Persone", "", true));
    EXPECT_EQ(archive.FindRowSet("Gente"), nullptr);

    // Read before the copy is made, to show that the source keeps its counter while the copy
    // starts again from 0.
    const int counter = persone->GetDefinition().GetAutoIncCounter();
    EXPECT_TRUE(archive.DuplicateTable("Persone", "Gente", true));
    clsRowSet* gente = archive.FindRowSet("Gente");
    ASSERT_NE(gente, nullptr);
    EXPECT_NE(gente, persone);
    EXPECT_NE(gente->GetId(), persone->GetId());
    EXPECT_EQ(gente->GetName().ToStd(), "Gente");
    EXPECT_EQ(gente->GetFieldsText().ToStd(), "Id,Nome");
    EXPECT_EQ(gente->GetFieldTypes().ToStd(), "LT");
    EXPECT_EQ(gente->GetRowCount(), 0);
    EXPECT_EQ(gente->GetDefinition().GetAutoIncColumn(), 0);
    EXPECT_EQ(gente->GetDefinition().GetAutoIncCounter(), 0);
    EXPECT_EQ(persone->GetDefinition().GetAutoIncCounter(), counter);
    EXPECT_EQ(persone->GetRowCount(), 3);

    // A taken new name: true, but nothing changes.
    EXPECT_TRUE(archive.DuplicateTable("Valori", "Persone", true));
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
}

// --- Definitions ---------------------------------------------------------------

TEST_F(ArchiveTablesTest, UserTablesHideSharedOnesForOneSession) {
    // Kept because Login below makes another session current, and this index is the way back.
    const int first = archive.GetCurrentUser()->GetUserIndex();
    // Nessuna matches no shared table: it is passed over, and the answer is still true.
    EXPECT_TRUE(archive.CreateUserTables("Persone, Nessuna"));
    clsRowSet* copy = archive.FindRowSet("Persone");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, persone);
    EXPECT_EQ(copy->GetRowCount(), 0);
    EXPECT_EQ(copy->GetFieldsText().ToStd(), "Id,Nome");
    EXPECT_TRUE(copy->GetDefinition().IsUserTable());
    EXPECT_FALSE(persone->GetDefinition().IsUserTable());
    EXPECT_EQ(archive.GetCurrentUser()->FindRowSet("Nessuna"), nullptr);
    // Asking again makes no second copy.
    EXPECT_TRUE(archive.CreateUserTables("Persone"));
    EXPECT_EQ(archive.FindRowSet("Persone"), copy);

    // Another session sees the shared table.
    archive.Login();
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
    ASSERT_TRUE(archive.SetUserId(first));
    EXPECT_EQ(archive.FindRowSet("Persone"), copy);
    // The 2 are the fixture's shared tables. Counting the private Persone as well would give one
    // more.
    EXPECT_EQ(archive.GetStatistic(0), 19 + 2); // private tables are not the owner's

    // Dropping them brings the shared table back; they leave no trace.
    archive.SetUseTrash(true);
    // The trash is switched on so that a private table handled like a shared one would show up
    // there; the checks below find neither a trashed table nor a recorded id.
    EXPECT_TRUE(archive.DeleteUserTables());
    EXPECT_EQ(archive.FindRowSet("Persone"), persone);
    EXPECT_EQ(archive.GetCurrentUser()->GetNamedRowSets()->Count(), 0);
    EXPECT_EQ(archive.GetDeletedObjects().Count(), 0);
    clsStrings trash;
    EXPECT_EQ(archive.ListTables(trash, clsArchivio::kTrashFolder), 0);
    EXPECT_EQ(persone->GetRowCount(), 3);

    // A session's private tables go with it.
    ASSERT_TRUE(archive.CreateUserTables("Persone,Valori"));
    // The id is noted, not the pointer, since the copy no longer exists once its session is
    // removed.
    const std::int32_t copyId = archive.FindRowSet("Valori")->GetId();
    EXPECT_TRUE(archive.RemoveUser(first));
    EXPECT_EQ(archive.FindRowSetById(copyId), nullptr);
    // The shared Valori has its own id and outlives the session that had hidden it.
    EXPECT_EQ(archive.FindRowSetById(valori->GetId()), valori);

    archive.RemoveUser(-2);
    // After the removal above both calls answer false, where the same calls answered true earlier
    // in this test.
    EXPECT_FALSE(archive.CreateUserTables("Persone"));
    EXPECT_FALSE(archive.DeleteUserTables());
}

TEST_F(ArchiveTablesTest, APrivateCopyIsListedBesideTheSharedTable) {
    ASSERT_TRUE(archive.CreateUserTables("Persone"));
    clsStrings list;
    // The session's copy first, then the owner's tables: Persone twice.
    EXPECT_EQ(archive.ListTables(list, 0), 3);
    EXPECT_EQ(list.ValueAt(0).ToStd(), "Persone");
    EXPECT_EQ(list.ValueAt(1).ToStd(), "Persone");
    EXPECT_EQ(list.ValueAt(2).ToStd(), "Valori");
}

TEST_F(ArchiveTablesTest, TheTrashNameCarriesAFreshObjectId) {
    archive.SetUseTrash(true);
    const int id = valori->GetId();
    // The id the trash name will take. With the counter at 41, the table would become
    // Valori_DELETED_42.
    const int next = archive.GetObjectIdCounter() + 1;
    // The lower-case name finds the table, yet the trash name is built from the table's own
    // spelling, Valori.
    EXPECT_EQ(archive.RemoveTable("valori", false), 1);
    const std::string trashed = "Valori_DELETED_" + std::to_string(next);
    // The same object answers to the new name: moving to the trash renames the table and does not
    // copy it.
    EXPECT_EQ(archive.FindRowSet(trashed.c_str()), valori);
    EXPECT_EQ(valori->GetName().ToStd(), trashed);
    EXPECT_EQ(archive.GetObjectIdCounter(), next);
    // Removing a table that is already in the trash deletes it for good, and only then is its id
    // looked for in the deleted list.
    EXPECT_EQ(archive.RemoveTable(trashed.c_str(), false), 1);
    EXPECT_EQ(archive.FindRowSet(trashed.c_str()), nullptr);
    // The id recorded is the table's own, not the one its trash name took.
    ASSERT_GE(archive.GetDeletedObjects().Count(), 1);
    EXPECT_EQ(*archive.GetDeletedObjects().ItemPointer(0), static_cast<unsigned>(id));
}

// --- Statistics, ids and releases ---------------------------------------------

TEST_F(ArchiveTablesTest, Statistics) {
    // Index 0 counts tables and index 1, used below, counts rows; 2 and -1 answer 0.
    EXPECT_EQ(archive.GetStatistic(0), 19 + 2);
    EXPECT_EQ(archive.GetStatistic(2), 0);
    EXPECT_EQ(archive.GetStatistic(-1), 0);

    // Empties the archive first, so that the totals come from A and B alone: 2 tables and 3 + 4 =
    // 7 rows.
    archive.Close();
    clsRowSet* a = AddTable(archive, "A", "X", "T");
    clsRowSet* b = AddTable(archive, "B", "X", "T");
    ASSERT_TRUE(a && b);
    for (int i = 0; i < 3; ++i)
        AddValues(*a, {"a"});
    for (int i = 0; i < 4; ++i)
        AddValues(*b, {"b"});
    EXPECT_EQ(archive.GetStatistic(0), 2);
    EXPECT_EQ(archive.GetStatistic(1), 7);
    EXPECT_TRUE(archive.TrimAll());
}

TEST_F(ArchiveTablesTest, RemoveTableById) {
    const int id = valori->GetId();
    // Zero and negative ids name no table and must remove nothing.
    EXPECT_FALSE(archive.RemoveTableById(0));
    EXPECT_FALSE(archive.RemoveTableById(-7));
    EXPECT_TRUE(archive.RemoveTableById(id));
    EXPECT_EQ(archive.FindRowSet("Valori"), nullptr);
    // With the trash not switched on, one removal is enough to delete the table and record its id.
    ASSERT_EQ(archive.GetDeletedObjects().Count(), 1);
    EXPECT_EQ(*archive.GetDeletedObjects().ItemPointer(0), static_cast<unsigned>(id));
    archive.CleanDeletedObjectsList();
    EXPECT_EQ(archive.GetDeletedObjects().Count(), 0);
    // Clearing the list does not bring the table back, so its id is now unknown and the answer is
    // false.
    EXPECT_FALSE(archive.RemoveTableById(id));
}

TEST_F(ArchiveTablesTest, Releases) {
    EXPECT_EQ(archive.GetZorvanRelease(), 38);
    archive.SetUserRelease(12);
    clsString stamp;
    // Returns the number just set and fills stamp with a date and time as text.
    EXPECT_EQ(archive.GetUserRelease(stamp), 12);
    // "Mmm dd yyyy hh:mm:ss"
    const std::string text = stamp.ToStd();
    // The date takes 11 characters, the blank one and the time 8, 20 in all, which puts the blank
    // at index 11 and the colons at 14 and 17. ASSERT stops the test before a shorter text is
    // indexed.
    ASSERT_EQ(text.size(), 20u) << text;
    EXPECT_EQ(text[11], ' ');
    EXPECT_EQ(text[14], ':');
    EXPECT_EQ(text[17], ':');
}

TEST_F(ArchiveTablesTest, SearchTablesByValuesListsTablesWithIds) {
    clsCStrings values;
    values.AddValue(clsString("anna"), 1);
    clsStrings names;
    clsCInts numbers;
    // Any field, equality ignoring case: the first matching row per text.
    EXPECT_EQ(archive.SearchTablesByValues("", values, names, numbers, clsString::kMatchEqual), 2);
    ASSERT_EQ(names.Count(), 2);
    // Owner tables in collection (name) order.
    EXPECT_EQ(names.ValueAt(0).ToStd(), "Persone");
    EXPECT_EQ(names.ValueAt(1).ToStd(), "Valori");
    // For each table listed, numbers holds a count followed by that many row ids, here one row for
    // each table.
    EXPECT_EQ(Ints(numbers), (std::vector<int>{1, persone->GetRowId(0), 1, valori->GetRowId(0)}));

    // A named field; a text found nowhere still lists the hits of the others.
    values.AddValue(clsString("Bruno"), 1);
    values.AddValue(clsString("Zeta"), 1);
    clsStrings byName;
    clsCInts ids;
    // Valori has a field Nome as well, but it holds only "pi" and "e", so the table is not listed.
    EXPECT_EQ(archive.SearchTablesByValues("Nome", values, byName, ids, clsString::kMatchEqual), 1);
    EXPECT_EQ(byName.ValueAt(0).ToStd(), "Persone");
    // "anna" gives the first row and "Bruno" the second, while "Zeta" adds nothing, so the count
    // is 2 for three texts.
    EXPECT_EQ(Ints(ids), (std::vector<int>{2, persone->GetRowId(0), persone->GetRowId(1)}));

    // A field no table has finds nothing.
    clsStrings none;
    clsCInts noIds;
    EXPECT_EQ(archive.SearchTablesByValues("Manca", values, none, noIds, clsString::kMatchEqual),
              0);
    // A table without hits does not even leave a zero count in the list.
    EXPECT_EQ(noIds.Count(), 0);
}
