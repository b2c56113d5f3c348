#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "table/Clsrowset.h"
#include "table/Clstableinfo.h"
#include "tests/support/Condomini.h"
#include "tests/support/Recorder.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsString;
using testsupport::kInterni;
using testsupport::Recorder;

namespace {

using Seen = std::vector<std::string>;
using DS = TZorvanDataSet;

clsCInts Ints(std::initializer_list<int> values) {
    clsCInts list;
    for (const int v : values)
        list.AddValue(v, 1);
    return list;
}

// The units of the archive, connected, standing on row 1, with a recording
// client that has heard nothing yet.
class Search : public testsupport::CondominiTest {
protected:
    void SetUp() override {
        CondominiTest::SetUp();
        interni = MakeDataSet("Interni", kInterni);
        client.LinkTo(interni.get(), interni->GetNotify());
        interni->SetConnected(true);
        ASSERT_TRUE(interni->GetConnected());
        StandOn(1);
    }

    void StandOn(int row) {
        interni->SetCurrentRow(row);
        ASSERT_EQ(interni->GetCurrentRow(), row);
        client.seen.clear();
    }

    // The cursor records of a move to row, as the client shows them: the
    // archive has moved already, so both carry the new row.
    Seen MovedTo(int row) const {
        return {"Interni:32:0:" + std::to_string(row),
                "Interni:64:" + std::to_string(interni->GetSqlId()) + ":" + std::to_string(row)};
    }

    std::unique_ptr<TZorvanDataSet> interni;
    Recorder client{"Cliente"};
};

// Holds the data set's hub while the archive disconnects, so the data set
// misses kind 1 and still takes itself for connected.
void DisconnectBehind(TZorvanArchive& archive, TZorvanDataSet& dataSet) {
    dataSet.GetNotify()->BeginNotify();
    archive.SetConnected(false);
    dataSet.GetNotify()->EndNotify();
}

} // namespace

// --- Searching ----------------------------------------------------------------------------

// One row per search: what it is asked, where the first match is. Unit
// Neri (row 3) is the only one of condominium 2 with Ordine 2.
struct Finder {
    const char* what;
    std::function<int(DS&, DS::dsFindOptions)> hit;  // matches row 3 only
    std::function<int(DS&, DS::dsFindOptions)> miss; // matches nothing
};

const Finder kFinders[] = {
    {"int by column", [](DS& d, DS::dsFindOptions o) { return d.FindRowByIntColumn(0, 4, o); },
     [](DS& d, DS::dsFindOptions o) { return d.FindRowByIntColumn(0, 99, o); }},
    {"text by column",
     [](DS& d, DS::dsFindOptions o) { return d.FindRowByStrColumn(2, "Neri", o); },
     [](DS& d, DS::dsFindOptions o) { return d.FindRowByStrColumn(2, "Nessuno", o); }},
    {"int by name",
     [](DS& d, DS::dsFindOptions o) { return d.FindRowByIntName("idInterno", 4, o); },
     [](DS& d, DS::dsFindOptions o) { return d.FindRowByIntName("Ordine", 99, o); }},
    {"text by name",
     [](DS& d, DS::dsFindOptions o) { return d.FindRowByStrName("Nome", "Neri", o); },
     [](DS& d, DS::dsFindOptions o) { return d.FindRowByStrName("Nome", "Nessuno", o); }},
    {"columns",
     [](DS& d, DS::dsFindOptions o) {
         return d.FindRowByColumns(Ints({1, 3}), Ints({2, 2}), o);
     },
     [](DS& d, DS::dsFindOptions o) {
         return d.FindRowByColumns(Ints({1, 3}), Ints({1, 9}), o);
     }},
};

TEST_F(Search, AMovingSearchWithoutAMatchLeavesTheCursorOnMinus2With32And64) {
    for (const Finder& f : kFinders) {
        SCOPED_TRACE(f.what);
        StandOn(1);
        EXPECT_EQ(f.miss(*interni, DS::dsFindFirst), kNoRow);
        EXPECT_EQ(interni->GetCurrentRow(), kNoRow);
        EXPECT_EQ(client.seen, MovedTo(kNoRow));
    }
}

TEST_F(Search, AMovingSearchStandsOnTheMatchWith32And64) {
    for (const Finder& f : kFinders) {
        SCOPED_TRACE(f.what);
        StandOn(1);
        EXPECT_EQ(f.hit(*interni, DS::dsFindFirst), 3);
        EXPECT_EQ(interni->GetCurrentRow(), 3);
        EXPECT_EQ(client.seen, MovedTo(3));
    }
}

// Options 2 and 3 answer the row and move neither the archive's cursor nor
// the data set's; nothing is sent.
TEST_F(Search, ALocatingSearchAnswersTheRowAndMovesAndSendsNothing) {
    int cursorEvents = 0;
    interni->OnCursorChanged = [&](TObject*) { ++cursorEvents; };
    for (const Finder& f : kFinders) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(f.hit(*interni, DS::dsLocateFirst), 3);
        EXPECT_EQ(f.miss(*interni, DS::dsLocateFirst), kNoRow);
        EXPECT_EQ(interni->GetCurrentRow(), 1);
    }
    EXPECT_EQ(cursorEvents, 0);
    // After the current row: from row 3 on, Neri is behind and nothing is found.
    StandOn(3);
    cursorEvents = 0;
    EXPECT_EQ(interni->FindRowByStrName("Nome", "Neri", DS::dsLocateNext), kNoRow);
    EXPECT_EQ(interni->FindRowByIntName("idCondominio", 1, DS::dsLocateNext), 4);
    EXPECT_EQ(interni->GetCurrentRow(), 3);
    EXPECT_TRUE(client.seen.empty());
    EXPECT_EQ(cursorEvents, 0);
}

// Condominium 1 holds rows 0, 1 and 4: option 1 steps through them, each
// step a cursor move, and ends past the last one.
TEST_F(Search, FindNextWalksTheMatchesOneByOne) {
    StandOn(0);
    Seen expected;
    for (const int row : {1, 4, -2}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(interni->FindRowByIntColumn(1, 1, DS::dsFindNext), row);
        EXPECT_EQ(interni->GetCurrentRow(), row);
        for (const std::string& record : MovedTo(row))
            expected.push_back(record);
    }
    EXPECT_EQ(client.seen, expected);
    // From the start again.
    EXPECT_EQ(interni->FindRowByIntColumn(1, 1, DS::dsFindFirst), 0);
}

TEST_F(Search, WithoutAnArchiveEverySearchAnswersMinus1AndMovesNothing) {
    TZorvanDataSet alone(nullptr);
    alone.SetName("Solo");
    Recorder watcher("Osservatore");
    watcher.LinkTo(&alone, alone.GetNotify());
    for (const Finder& f : kFinders) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(f.hit(alone, DS::dsFindFirst), -1);
        EXPECT_EQ(f.hit(alone, DS::dsFindNext), -1);
    }
    EXPECT_TRUE(watcher.seen.empty());
}

TEST_F(Search, ReturnFromFindMovesOnlyForTheMovingOptions) {
    EXPECT_EQ(interni->ReturnFromFind(2, DS::dsLocateFirst), 2);
    EXPECT_EQ(interni->ReturnFromFind(2, DS::dsLocateNext), 2);
    EXPECT_EQ(interni->GetCurrentRow(), 1);
    EXPECT_TRUE(client.seen.empty());
    EXPECT_EQ(interni->ReturnFromFind(2, DS::dsFindNext), 2);
    EXPECT_EQ(interni->GetCurrentRow(), 2);
}

// --- Array elements -----------------------------------------------------------------------

TEST_F(Search, SetFieldArrayIndexSends32Then128WithTheCurrentRow) {
    StandOn(2);
    interni->SetFieldArrayIndex(2, 1);
    EXPECT_EQ(client.seen, (Seen{"Interni:32:0:0", "Interni:128:0:2"}));
    EXPECT_EQ(interni->GetCurrentRow(), 2);

    TZorvanDataSet alone(nullptr);
    Recorder watcher("Osservatore");
    watcher.LinkTo(&alone, alone.GetNotify());
    EXPECT_EQ(alone.SetFieldArrayIndex(2, 1), 0);
    EXPECT_EQ(alone.GetFieldArrayIndex(2), 0);
    EXPECT_EQ(alone.GetFieldArrayCount(2, 0), 0);
    EXPECT_TRUE(watcher.seen.empty());
}

// --- Widths and heights -------------------------------------------------------------------

TEST_F(Search, ColumnWidthsAndRowHeightsAreKeptWithTheTable) {
    interni->SetColWidth(2, 140);
    EXPECT_EQ(interni->GetColWidth(2), 140);
    interni->SetRowHeight(3, 55);
    EXPECT_EQ(interni->GetRowHeight(3), 55);
    EXPECT_TRUE(client.seen.empty());
    // Another query of the table shows them.
    auto other = MakeDataSet("Altro", kInterni);
    other->SetConnected(true);
    EXPECT_EQ(other->GetColWidth(2), 140);
    EXPECT_GT(other->GetMaxColumnWidth(2), 0);
}

TEST_F(Search, AReadOnlyDataSetStoresNoWidthAndNoHeight) {
    const int width = interni->GetColWidth(2);
    const int height = interni->GetRowHeight(3);
    interni->SetReadOnly(true);
    EXPECT_EQ(interni->SetColWidth(2, width + 40), 0);
    interni->SetRowHeight(3, height + 40);
    EXPECT_EQ(interni->GetColWidth(2), width);
    EXPECT_EQ(interni->GetRowHeight(3), height);
    EXPECT_FALSE(archive.GetEngine()->GetModified());
    // Moving is still allowed.
    EXPECT_EQ(interni->FindRowByStrName("Nome", "Verdi", DS::dsFindFirst), 2);
}

TEST_F(Search, WithoutAConnectionHeightsReadAs0) {
    interni->SetConnected(false);
    EXPECT_EQ(interni->GetRowHeight(3), 0);
    TZorvanDataSet alone(nullptr);
    EXPECT_EQ(alone.GetColWidth(2), 0);
    EXPECT_EQ(alone.GetMaxColumnWidth(2), 0);
}

// --- Changes of the definition ------------------------------------------------------------

TEST_F(Search, ExchangingAndMovingFieldsReloadsTheDataSet) {
    EXPECT_TRUE(interni->ExchangeFields(2, 3));
    EXPECT_EQ(client.seen, (Seen{"Interni:1:0:0", "Interni:2:0:0", "Interni:4:0:0"}));
    EXPECT_EQ(interni->GetFieldName(2).ToStd(), "Ordine");
    EXPECT_EQ(interni->GetFieldName(3).ToStd(), "Nome");
    EXPECT_TRUE(interni->MoveField(3, 0));
    EXPECT_EQ(interni->GetFieldName(0).ToStd(), "Nome");
    EXPECT_EQ(interni->GetTextFieldByColumn(0, 3, kPlainField).ToStd(), "Neri");
}

TEST_F(Search, TheSourceDefinitionIsReadAndWrittenWhileConnected) {
    zorvan::clsTableInfo info;
    ASSERT_TRUE(interni->GetSourceTableInfo(info));
    EXPECT_EQ(info.GetFieldCount(), 8);
    EXPECT_EQ(info.GetName().ToStd(), "Interni");
    EXPECT_TRUE(interni->SetSourceTableInfo(info));
    EXPECT_EQ(client.seen, (Seen{"Interni:1:0:0", "Interni:2:0:0", "Interni:4:0:0"}));
    EXPECT_EQ(interni->GetRowCount(), 5);
    zorvan::clsTableInfo result;
    ASSERT_TRUE(interni->GetTableInfo(result));
    EXPECT_TRUE(interni->SetTableInfo(result));
    EXPECT_EQ(interni->GetColCount(), 8);
    interni->SetConnected(false);
    EXPECT_FALSE(interni->GetSourceTableInfo(info));
}

// Every change of widths, heights or the definition is refused while the
// data set is read-only, not connected, or connected behind a disconnected
// archive: it answers 0 or false, sends nothing and changes no table.
TEST_F(Search, ChangesOfLayoutAndDefinitionAreRefusedAsWrites) {
    struct State {
        const char* what;
        std::function<void()> enter;
    };
    const State states[] = {
        {"read-only", [&] { interni->SetReadOnly(true); }},
        {"not connected", [&] { interni->SetConnected(false); }},
        {"archive disconnected", [&] { DisconnectBehind(archive, *interni); }},
    };
    for (const State& s : states) {
        SCOPED_TRACE(s.what);
        interni = MakeDataSet("Interni", kInterni);
        interni->SetConnected(true);
        zorvan::clsTableInfo info;
        ASSERT_TRUE(interni->GetSourceTableInfo(info));
        client.LinkTo(interni.get(), interni->GetNotify());
        s.enter();
        client.seen.clear();
        EXPECT_EQ(interni->SetColWidth(2, 200), 0);
        interni->SetRowHeight(1, 90);
        EXPECT_FALSE(interni->ExchangeFields(2, 3));
        EXPECT_FALSE(interni->MoveField(3, 0));
        EXPECT_FALSE(interni->SetTableInfo(info));
        EXPECT_FALSE(interni->SetSourceTableInfo(info));
        EXPECT_TRUE(client.seen.empty());
        EXPECT_FALSE(archive.GetEngine()->GetModified());
        const zorvan::clsRowSet* table = archive.GetEngine()->FindRowSet("Interni");
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->FindField("Nome"), 2);
        EXPECT_NE(table->GetColWidth(2), 200);
        archive.SetConnected(true);
    }
}

// A local field asks the archive whatever the data set's own state; the copy
// of the definition shows it.
TEST_F(Search, AddLocalFieldReachesTheArchiveWhileDisconnectedOrReadOnly) {
    interni->SetConnected(false);
    interni->SetReadOnly(true);
    client.seen.clear();
    const int column = interni->AddLocalField("Nota", 'T', "", false);
    EXPECT_EQ(column, 8);
    EXPECT_EQ(interni->GetColCount(), 9);
    EXPECT_EQ(interni->GetFieldColumn("Nota"), 8);
    EXPECT_EQ(interni->GetFieldTypeByColumn(8), 'T');
    EXPECT_TRUE(client.seen.empty());

    TZorvanDataSet alone(nullptr);
    EXPECT_EQ(alone.AddLocalField("Nota", 'T', "", false), 0);
}

// A disconnected archive refuses the field itself: nothing reaches the
// engine (a result it changes marks it modified).
TEST_F(Search, AddLocalFieldChangesNothingBehindADisconnectedArchive) {
    DisconnectBehind(archive, *interni);
    EXPECT_EQ(interni->AddLocalField("Nota", 'T', "", false), -1);
    EXPECT_FALSE(archive.GetEngine()->GetModified());
}
