// Equality selects and finds answered through a row set's lookup maps must
// give exactly what the scan gives, after every kind of write.
#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "table/Clsfield.h"
#include "table/Clsrowset.h"
#include "tests/support/Rowsets.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using quilbase::clsString;
using testsupport::Define;
using zorvan::clsArchivio;
using zorvan::clsRowSet;
using zorvan::clsSqlRowSet;

namespace {

// Keys(Grp L, Code T, Amount F, Tag T): groups repeat, codes repeat in
// mixed letter case, some rows deleted, some marked, one slot empty.
class RowsetIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(archive.Reset(), 1);
        ASSERT_TRUE(Define(keys, "Keys", "Grp,Code,Amount,Tag", "LTFT", 0, 0));
        ASSERT_TRUE(Define(other, "Other", "Grp,Code,Amount,Tag", "LTFT"));
        const char* codes[] = {"ab", "AB", "Ab", "ab ", "", "x\tz", "cd", "CD", "zz"};
        for (int i = 0; i < 120; ++i) {
            const int at = keys.NewRow(false);
            // Grp runs from -1 to 5, so -1 is a real key, while 99 in the statements below matches
            // nothing.
            keys.SetIntField(0, i % 7 - 1, at);
            keys.SetTextField(1, codes[i % 9], at);
            keys.SetDoubleField(2, i % 5, at);
            keys.SetTextField(3, i % 2 ? "odd" : "even", at);
        }
        // Deleted slots are 3, 14, 25 and so on, marked ones 5, 18, 31 and so on. The two series
        // would first meet at 135, so no row is both, and slot 40, emptied below, is in neither.
        for (int i = 3; i < 120; i += 11)
            keys.DeleteRow(i, false);
        for (int i = 5; i < 120; i += 13)
            keys.GetRow(i)->SetMarked();
        keys.RemoveRow(40);
        zorvan::clsUser* user = archive.GetCurrentUser();
        ASSERT_NE(user, nullptr);
        user->RegisterRowSet("Keys", &keys);
        user->RegisterRowSet("Other", &other);
    }

    // The ids of a select's rows in their order, or the failure.
    std::string Select(const char* statement, bool maps) {
        keys.SetLookupMaps(maps);
        std::string out;
        // Twice: a map is made on the second lookup at unchanged stamps.
        for (int pass = 0; pass < 2; ++pass) {
            // Each pass runs a new query and overwrites the text, so the answer returned is that
            // of the second pass, the one a map can serve.
            clsSqlRowSet rs(&archive);
            const int count = rs.Execute(statement);
            // The count goes in front of the ids, so a failed statement does not look like one
            // that found no rows.
            out = std::to_string(count) + ":";
            for (int i = 0; i < rs.GetRowCount(); ++i)
                out += std::to_string(rs.GetRowId(i)) + ",";
        }
        keys.SetLookupMaps(true);
        return out;
    }

    void ExpectSameAnswers(const char* step) {
        // With "and" the rows of one key can be narrowed further, but with "or" they are not
        // enough: "Grp = 2 or Grp = 3" also needs rows that a lookup of 2 does not give. The list
        // mixes both kinds with inequalities, an order by and a text literal against the integer
        // column.
        static const char* const statements[] = {
            "select * from Keys where Grp = 3",
            "select * from Keys where Grp = -1",
            "select * from Keys where Grp = 99",
            "select * from Keys where Grp = '3'",
            "select * from Keys where Code = 'ab'",
            "select * from Keys where Code = 'AB'",
            "select * from Keys where Code = 'ab '",
            "select * from Keys where Code = ''",
            "select * from Keys where Code = 'cD'",
            "select * from Keys where Code = 'missing'",
            "select * from Keys where Grp = 2 and Code = 'Ab'",
            "select * from Keys where Grp = 2 and Amount > 1",
            "select * from Keys where Grp = 2 : = 3",
            "select * from Keys where Grp = 2 or Grp = 3",
            "select * from Keys where Grp = 2 xor Amount > 1",
            "select * from Keys where Grp != 2",
            "select * from Keys where Code # 'b'",
            "select * from Keys where Tag = 'ODD' and Grp = 4 order by Amount desc",
            "select Code, Grp from Keys where Code = 'cd' order by Grp",
            "select * from Keys where Amount = 2",
        };
        for (const char* statement : statements)
            EXPECT_EQ(Select(statement, true), Select(statement, false))
                << step << ": " << statement;
        // Finds by id and by value, with the cursor where each leaves it.
        for (int i = 0; i < keys.GetRowCount(); ++i) {
            const std::int32_t id = keys.GetRowId(i);
            // An id of 0 means there is no row to look for in this slot.
            if (id == 0) continue;
            keys.SetLookupMaps(false);
            const int scanned = keys.FindRowById(id);
            keys.SetLookupMaps(true);
            // This result is dropped: the call is the first lookup, so that the next one can be
            // answered by a map.
            keys.FindRowById(id);
            EXPECT_EQ(keys.FindRowById(id), scanned) << step << ": id " << id;
        }
        // The range goes past both ends of the groups first made, -1 to 5, so values without a row
        // are looked up as well.
        for (int value = -2; value < 8; ++value) {
            for (const bool fromCurrent : {false, true}) {
                // A find may start at the cursor and may move it, so both modes have to begin from
                // the same row. The cursor is put back to 30 before the lookups with maps.
                keys.SetCurrentRow(30);
                keys.SetLookupMaps(false);
                const int scanned = keys.FindRowByIntColumn(0, value, fromCurrent, true);
                const int scannedCursor = keys.GetCurrentRow();
                keys.SetLookupMaps(true);
                keys.SetCurrentRow(30);
                // The first lookup passes false last, where the compared finds pass true. The
                // cursor must still be at 30 after it, since the next find may start there.
                keys.FindRowByIntColumn(0, value, fromCurrent, false);
                EXPECT_EQ(keys.FindRowByIntColumn(0, value, fromCurrent, true), scanned)
                    << step << ": value " << value;
                EXPECT_EQ(keys.GetCurrentRow(), scannedCursor) << step;
            }
        }
    }

    clsArchivio archive;
    clsRowSet keys{&archive, clsRowSet::kKindTable};
    clsRowSet other{&archive, clsRowSet::kKindTable};
};

TEST_F(RowsetIndexTest, EqualitySelectsAndFindsMatchTheScanAfterEveryWrite) {
    ExpectSameAnswers("as made");
    // A map answers once made: the second equality lookup is served by it.
    zorvan::clsTIntField three;
    three.SetInt(3, 0);
    keys.FindEqualSlots(0, three);
    // Without this check the comparisons would also pass if no map were ever used, as both sides
    // would then be scans.
    ASSERT_NE(keys.FindEqualSlots(0, three), nullptr);

    // Slot 7 held Grp -1 and slot 8 the code "zz". Each write takes a row away from one key and
    // adds it to another, so a map must follow both changes.
    keys.SetIntField(0, 3, 7);
    keys.SetTextField(1, "AB", 8);
    ExpectSameAnswers("cells updated");

    ASSERT_GE(clsSqlRowSet(&archive).Execute("update Keys set Grp = 2 where Code = 'cd'"), 0);
    ExpectSameAnswers("update statement");

    for (int i = 0; i < 5; ++i) {
        const int at = keys.NewRow(false);
        keys.SetIntField(0, 3, at);
        keys.SetTextField(1, "aB", at);
    }
    ExpectSameAnswers("rows inserted");

    keys.DeleteRow(0, false);
    // Slots 3 and 5 are the first ones deleted and marked in SetUp. Only the state of the rows
    // changes here, not the values of their cells.
    keys.GetRow(3)->Undelete();
    keys.GetRow(5)->ClearMarked();
    ExpectSameAnswers("deleted and undeleted");

    // Sorting moves rows to other slots while their values stay the same, so slots remembered from
    // before would point at the wrong rows.
    ASSERT_TRUE(keys.Sort("Code desc, Grp"));
    ExpectSameAnswers("sorted");

    keys.RemoveRow(10);
    ExpectSameAnswers("slot emptied");

    // A write through a query result reaches the table's rows.
    {
        clsSqlRowSet view(&archive);
        ASSERT_GT(view.Execute("select * from Keys where Grp = 4"), 0);
        // The view selects all columns, so column 0 is Grp: its first row goes from 4 to 3 in the
        // table, though the write never names keys.
        view.SetIntField(0, 3, 0);
        view.SetTextField(1, "ZZ", 1);
    }
    ExpectSameAnswers("written through a query");

    for (int i = 0; i < 4; ++i) {
        const int at = other.NewRow(false);
        other.SetIntField(0, 3, at);
        other.SetTextField(1, "merged", at);
    }
    // With the id from slot 12 of keys on a row of the other table, the merge meets an id that
    // both sides hold.
    other.GetRow(0)->SetId(keys.GetRowId(12));
    ASSERT_TRUE(keys.MergeRows(other, true));
    ExpectSameAnswers("merged");

    // Code and Tag change places, so a map kept for column 1 would now answer for the wrong field.
    ASSERT_TRUE(keys.ExchangeFields(1, 3));
    ExpectSameAnswers("columns exchanged");
    ASSERT_GE(keys.AddField("Extra", 'L', "1", false), 0);
    ExpectSameAnswers("column added");

    const quilbase::clsCInts none;
    ASSERT_GE(keys.DistinctRows("Grp", "", "", true, none), 0);
    ExpectSameAnswers("distinct rows");

    keys.ClearRows();
    ExpectSameAnswers("cleared");
}

// A query over the table answers equality selects through its own map.
TEST_F(RowsetIndexTest, ASelectOverAQueryMatchesTheScan) {
    clsSqlRowSet view(&archive);
    ASSERT_GT(view.Execute("select * from Keys where Amount > 0"), 0);
    // Registered by name, the query result can itself be the source of the next select.
    archive.GetCurrentUser()->RegisterRowSet("View", &view);
    const auto ids = [&](bool maps) {
        // Each call sets its own mode, because C++ does not fix which argument of EXPECT_EQ is
        // evaluated first.
        view.SetLookupMaps(maps);
        std::string out;
        for (int pass = 0; pass < 2; ++pass) {
            clsSqlRowSet rs(&archive);
            out = std::to_string(rs.Execute("select * from View where Code = 'AB'"));
            for (int i = 0; i < rs.GetRowCount(); ++i)
                out += "," + std::to_string(rs.GetRowId(i));
        }
        return out;
    };
    EXPECT_EQ(ids(true), ids(false));
    // The table's rows change under the query.
    for (int i = 0; i < keys.GetRowCount(); ++i)
        if (keys.GetRow(i)) keys.SetTextField(1, i % 2 ? "AB" : "x", i);
    // The view is not executed again, so anything remembered from the comparison above must not
    // answer for the texts just written.
    EXPECT_EQ(ids(true), ids(false));
}

// The keyed text import updates the row holding each key, as the scan
// would find it, also when the lines repeat or add keys.
TEST_F(RowsetIndexTest, KeyedImportMatchesTheScan) {
    const auto import = [&](bool maps) {
        // The import changes the table, so each mode gets a new archive and table with the same
        // rows.
        clsArchivio a;
        EXPECT_EQ(a.Reset(), 1);
        clsRowSet t(&a, clsRowSet::kKindTable);
        EXPECT_TRUE(Define(t, "T", "Key,Text", "LT", 0, 0));
        t.SetLookupMaps(maps);
        for (int i = 0; i < 30; ++i) {
            const int at = t.NewRow(false);
            // Key 3, for example, is in slots 2, 12 and 22, so the choice of the row to update
            // matters.
            t.SetIntField(0, i % 10 + 1, at); // every key three times
            t.SetTextField(1, "old", at);
        }
        // Keys 3, 7 and 10 are in the table; 41, 0 and -2 are not. The second line for 41 comes
        // after the first has been handled, so a map made before the import would not know that
        // key.
        quilbase::clsCStrings lines;
        for (const char* line : {"3\tthree", "3\tagain", "41\tnew", "41\tnew again", "0\tzero",
                                 "7\tseven", "-2\tneg", "10\tten"})
            lines.AddValue(line, 1);
        EXPECT_GE(t.MergeFromList(lines, "", {}), 0);
        // The cursor is part of the text, so the two modes differ even if the rows agree but the
        // import ends on another row.
        return testsupport::RowsText(t) + "@" + std::to_string(t.GetCurrentRow());
    };
    EXPECT_EQ(import(true), import(false));
}

} // namespace
