#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "archive/Clsarchivio.h"
#include "components/controls/Zorvandataset.h"
#include "table/Clsrowset.h"
#include "tests/support/Condomini.h"
#include "tests/support/Recorder.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;
using testsupport::kCondomini;
using testsupport::kInterni;
using testsupport::Recorder;

namespace {

using Seen = std::vector<std::string>;

const char* const kOrdered = "select * from Interni order by Ordine,idInterno";

// The condominiums as master of their units, with a client of the detail.
class MasterDetail : public testsupport::CondominiTest {
protected:
    void SetUp() override {
        CondominiTest::SetUp();
        master = MakeDataSet("Condomini", kCondomini);
        detail = MakeDetail("Interni", kOrdered, "idCondominio");
        client.LinkTo(detail.get(), detail->GetNotify());
    }

    std::unique_ptr<TZorvanDataSet> MakeDetail(const char* name, const char* sql,
                                               const char* fields) {
        auto made = MakeDataSet(name, sql);
        made->MasterFields = fields;
        made->SetMasterSource(master.get());
        return made;
    }

    // Both connected, the master on its first row.
    void Connect() {
        master->SetConnected(true);
        detail->SetConnected(true);
        ASSERT_TRUE(master->GetConnected());
        ASSERT_TRUE(detail->GetConnected());
        client.seen.clear();
    }

    // The names of the data set's rows in order.
    static std::string Names(TZorvanDataSet& dataSet) {
        std::string names;
        for (int r = 0; r < dataSet.GetRowCount(); ++r) {
            if (r) names += ",";
            names += dataSet.GetTextFieldByName("Nome", r, kPlainField).ToStd();
        }
        return names;
    }
    void Note(const std::string& what) { client.seen.push_back(what); }
    // The units the archive holds.
    int Units() {
        const int h = archive.SqlQuery(kInterni, "");
        const int rows = archive.SqlGetRowCount(h);
        archive.SqlClose(h);
        return rows;
    }

    std::unique_ptr<TZorvanDataSet> master;
    std::unique_ptr<TZorvanDataSet> detail;
    Recorder client{"Cliente"};
};

} // namespace

// A blank row (a row made for a person to fill in) left as it was made goes
// however the cursor leaves it; the row asked for is found again by its id,
// though the rows read again put the new one first (Ordine 0).
TEST_F(MasterDetail, ABlankRowLeftAsItWasMadeGoesWhenTheCursorLeavesIt) {
    Connect();
    const struct {
        const char* way;
        std::function<void()> leave;
        // The unit then current (empty: not looked at).
        const char* current;
    } ways[] = {
        {"to another row", [&] { detail->SetCurrentRow(2); }, "Gialli"},
        {"a reload", [&] { detail->Reload(true); }, ""},
        {"the master moves and back",
         [&] {
             master->SetCurrentRow(1);
             master->SetCurrentRow(0);
         },
         ""},
        {"taken back", [&] { EXPECT_TRUE(detail->TakeBackBlankRow()); }, "Gialli"},
        {"another blank row", [&] { EXPECT_GE(detail->NewBlankRow(), 0); }, ""},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const int row = detail->NewBlankRow();
        ASSERT_EQ(row, 3);
        EXPECT_EQ(Units(), 6);
        EXPECT_EQ(detail->NewBlankRow(), row) << "the cursor on it: no other";
        EXPECT_EQ(Units(), 6);
        way.leave();
        EXPECT_EQ(Units(), std::string(way.way) == "another blank row" ? 6 : 5);
        if (*way.current) {
            EXPECT_EQ(detail->GetTextFieldByName("Nome", kCurrentRow, kPlainField).ToStd(),
                      way.current);
        }
        detail->TakeBackBlankRow();
        EXPECT_EQ(Names(*detail), "Rossi,Bianchi,Gialli");
    }
    EXPECT_FALSE(detail->TakeBackBlankRow()) << "none left";
}

// A value written keeps the row, and so does a row written under it in a
// detail; a value written and put back as it was is nothing written.
TEST_F(MasterDetail, ABlankRowWrittenIntoOrUnderStays) {
    Connect();
    EXPECT_GE(detail->NewBlankRow(), 0);
    ASSERT_TRUE(detail->SetTextFieldByName("Nome", "Nuovo", kCurrentRow, kPlainField));
    ASSERT_TRUE(detail->SetTextFieldByName("Nome", "", kCurrentRow, kPlainField));
    detail->SetCurrentRow(0);
    EXPECT_EQ(Units(), 5) << "put back as made";

    EXPECT_GE(detail->NewBlankRow(), 0);
    ASSERT_TRUE(detail->SetTextFieldByName("Nome", "Nuovo", kCurrentRow, kPlainField));
    detail->SetCurrentRow(0);
    EXPECT_EQ(Units(), 6);
    EXPECT_FALSE(detail->TakeBackBlankRow());

    const int condomini = master->GetRowCount();
    EXPECT_GE(master->NewBlankRow(), 0);
    EXPECT_GE(detail->NewDataRow({.move = true}), 0);
    ASSERT_TRUE(detail->SetTextFieldByName("Nome", "Sotto", kCurrentRow, kPlainField));
    master->SetCurrentRow(0);
    EXPECT_EQ(master->GetRowCount(), condomini + 1) << "the condominium of the new unit stays";
}

// A row under a master that stands on no row would belong to none: every
// way of making one is refused and nothing reaches the archive.
TEST_F(MasterDetail, ADetailMakesNoRowWhileItsMasterStandsOnNone) {
    ASSERT_EQ(archive.SqlExecute("delete from Interni"), 1);
    ASSERT_EQ(archive.SqlExecute("delete from Condomini"), 1);
    Connect();
    ASSERT_EQ(master->GetCurrentRow() >= 0, false);
    EXPECT_FALSE(detail->MasterHasRow());
    EXPECT_EQ(detail->NewDataRow({.move = true}), -1);
    EXPECT_EQ(detail->NewBlankRow(), -1);
    EXPECT_EQ(detail->NewPastedRow(), -1);
    EXPECT_EQ(Units(), 0);
    ASSERT_GE(master->NewBlankRow(), 0);
    EXPECT_TRUE(detail->MasterHasRow());
    EXPECT_GE(detail->NewDataRow({.move = true}), 0) << "with a master row it is made";
    EXPECT_EQ(Units(), 1);
}

TEST_F(MasterDetail, ADetailHoldsTheRowsOfTheMastersCurrentRow) {
    Connect();
    EXPECT_EQ(Names(*detail), "Rossi,Bianchi,Gialli");
    master->SetCurrentRow(1);
    EXPECT_EQ(Names(*detail), "Verdi,Neri");
    EXPECT_EQ(detail->GetQueryWhere().ToStd(), "idCondominio=2");
    clsCInts columns;
    EXPECT_EQ(detail->GetMasterDestFields(columns), 1);
    EXPECT_EQ(columns.GetText(",").ToStd(), "1");
}

// The first item names a master field and another detail field, the second
// one field on both sides; the detail's own where is not used while it is a
// detail, MasterExtraWhere goes first.
TEST_F(MasterDetail, MasterFieldsItemsBecomeLinksInOrderAndTheDetailsWhereIsDropped) {
    auto units = MakeDataSet("Unita", kInterni);
    auto twin = MakeDataSet("Gemello", "select * from Interni where Nome='Rossi' order by Nome");
    twin->MasterFields = "idInterno,Ordine;idCondominio";
    twin->SetMasterSource(units.get());
    units->SetConnected(true);
    twin->SetConnected(true);
    units->SetCurrentRow(1); // unit 2 of condominium 1
    EXPECT_EQ(twin->GetQueryWhere().ToStd(), "Ordine=2 and idCondominio=1");
    EXPECT_EQ(Names(*twin), "Bianchi");
    clsCInts columns;
    EXPECT_EQ(twin->GetMasterDestFields(columns), 2);
    EXPECT_EQ(columns.GetText(",").ToStd(), "3,1");

    detail->SetSql("select * from Interni where Nome='Rossi' order by Nome");
    detail->SetMasterExtraWhere("Ordine>1");
    Connect();
    EXPECT_EQ(detail->GetQueryWhere().ToStd(), "Ordine>1 and idCondominio=1");
    EXPECT_EQ(Names(*detail), "Bianchi,Gialli");
}

TEST_F(MasterDetail, OneCursorMoveOfTheMasterInItsOrder) {
    Connect();
    master->OnCursorChanged = [&](TObject*) { Note("master's OnCursorChanged"); };
    detail->OnCursorChanged = [&](TObject*) { Note("detail's OnCursorChanged"); };
    master->SetCurrentRow(1);
    EXPECT_EQ(client.seen, (Seen{"Condomini:32:0:0", "Interni:4:0:0", "detail's OnCursorChanged",
                                 "Condomini:64:" + std::to_string(master->GetSqlId()) + ":1",
                                 "master's OnCursorChanged"}));
}

TEST_F(MasterDetail, TwoDetailsFollowInTheOrderTheyRegistered) {
    auto second = MakeDetail("Secondo", kOrdered, "idCondominio");
    Connect();
    second->SetConnected(true);
    Seen order;
    detail->OnCursorChanged = [&](TObject*) { order.push_back("Interni"); };
    second->OnCursorChanged = [&](TObject*) { order.push_back("Secondo"); };
    master->SetCurrentRow(1);
    EXPECT_EQ(order, (Seen{"Interni", "Secondo"}));
    EXPECT_EQ(Names(*second), "Verdi,Neri");
}

TEST_F(MasterDetail, AMasterDataChangeOrReloadIsFollowedToo) {
    Connect();
    master->SetCurrentRow(1);
    master->Refresh(nmDataChanged);
    EXPECT_EQ(Names(*detail), "Verdi,Neri");
    client.seen.clear();
    // The master's reload: the detail disconnects and connects with it (its
    // kind 4 while connecting reaches clients not yet connected), then
    // reloads on the master's kind 4 (its own 4 twice) and passes it on.
    EXPECT_TRUE(master->Reload(true));
    EXPECT_EQ(client.seen, (Seen{"Interni:1:0:0", "Interni:4:0:0", "Interni:2:0:0", "Interni:4:0:0",
                                 "Interni:4:0:0", "Condomini:4:0:0"}));
    EXPECT_EQ(Names(*detail), "Rossi,Bianchi,Gialli"); // the master is back on row 0
}

TEST_F(MasterDetail, AConnectedDetailReloadsWithKind4TwiceAndNeverDisconnects) {
    Connect();
    EXPECT_TRUE(detail->Reload(true));
    EXPECT_EQ(client.seen, (Seen{"Interni:4:0:0", "Interni:4:0:0"}));
    EXPECT_TRUE(detail->GetConnected());
}

TEST_F(MasterDetail, ADetailConnectedBeforeItsMasterHoldsEveryRowUntilTheMasterMoves) {
    detail->SetConnected(true);
    EXPECT_EQ(detail->GetRowCount(), 5);
    master->SetConnected(true);
    EXPECT_EQ(detail->GetRowCount(), 5);
    master->SetCurrentRow(1);
    EXPECT_EQ(Names(*detail), "Verdi,Neri");
}

TEST_F(MasterDetail, ReloadingFromTheMasterSendsKind4EvenWhenNotConnected) {
    EXPECT_GE(detail->ReloadFromMasterSources(), 0);
    EXPECT_EQ(client.seen, Seen{"Interni:4:0:0"});
    EXPECT_FALSE(detail->GetConnected());
    TZorvanDataSet alone(nullptr);
    Recorder watcher("Osservatore");
    watcher.LinkTo(&alone, alone.GetNotify());
    EXPECT_EQ(alone.ReloadFromMasterSources(), -1);
    EXPECT_EQ(alone.AddMasterSource(zorvan::clsMaster()), -1);
    EXPECT_TRUE(watcher.seen.empty());
}

// The rows of a new detail row's link take the master's key, in the table
// itself, also when the query does not list that field.
TEST_F(MasterDetail, ANewDetailRowTakesTheMastersKey) {
    detail->SetSql("select idInterno,Nome from Interni order by idInterno");
    Connect();
    master->SetCurrentRow(1);
    const int row = detail->NewDataRow({.move = true});
    ASSERT_GE(row, 0);
    const int id = detail->GetIntFieldByName("idInterno", kCurrentRow, kPlainField);
    const zorvan::clsRowSet* table = archive.GetEngine()->FindRowSet("Interni");
    int found = -1;
    for (int r = 0; r < table->GetRowCount(); ++r)
        if (table->GetIntField(0, r) == id) found = r;
    ASSERT_GE(found, 0);
    EXPECT_EQ(table->GetIntField(table->FindField("idCondominio"), found), 2);
}

TEST_F(MasterDetail, TheDataSetIsNotItsOwnMaster) {
    auto units = MakeDataSet("Unita", kInterni);
    units->SetMasterSource(units.get());
    EXPECT_EQ(units->GetMasterSource(), nullptr);
    EXPECT_EQ(units->GetNotify()->GetClient(0), nullptr);
    EXPECT_EQ(units->GetNotify()->GetSource("FMasterSource"), nullptr);
    EXPECT_EQ(detail->GetNotify()->GetSource("FMasterSource"), master.get());
}

// Each reload of the master reconnects its detail; the detail's earlier
// query of the same load is closed, so none piles up in the session.
TEST_F(MasterDetail, ReconnectingADetailLeavesNoQueryBehind) {
    Connect();
    const int live = zorvan::clsSqlRowSet::GetLiveCount();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(master->Reload(true));
    EXPECT_EQ(zorvan::clsSqlRowSet::GetLiveCount(), live);
    EXPECT_EQ(Names(*detail), "Rossi,Bianchi,Gialli");
}

TEST_F(MasterDetail, ADestroyedMasterDisconnectsItsDetailsAndIsForgotten) {
    Connect();
    master.reset();
    EXPECT_EQ(client.seen, Seen{"Interni:1:0:0"});
    EXPECT_EQ(detail->GetMasterSource(), nullptr);
    // A data set of its own again: its Sql with its where.
    detail->SetSql("select * from Interni where idCondominio=2");
    EXPECT_TRUE(detail->Reload(true));
    EXPECT_EQ(Names(*detail), "Verdi,Neri");
}

// --- Linked fields ---------------------------------------------------------------------

class LinkedFields : public MasterDetail {
protected:
    const char* const kLinked = "idCondominio=Condomini.idCondominio:Nome";
};

TEST_F(LinkedFields, SetWhileDisconnectedTheTextIsNotKept) {
    detail->SetLinkedFields(kLinked);
    EXPECT_TRUE(detail->GetLinkedFields() == "");
    auto units = MakeDataSet("Unita", kInterni);
    units->SetConnected(true);
    units->SetLinkedFields(kLinked);
    EXPECT_TRUE(units->GetLinkedFields() == kLinked);
    // The archive sets the lookups up when the query runs again.
    EXPECT_TRUE(units->Reload(true));
    EXPECT_EQ(units->GetLinkedFieldValue("idCondominio", "2").ToStd(), "Betulle");
    units->SetConnected(false);
    units->SetLinkedFields("");
    EXPECT_TRUE(units->GetLinkedFields() == kLinked);
}

TEST_F(LinkedFields, AReloadTakesTheTablesDefinitionsAndMergesTheExtraOnes) {
    archive.SetLinkedFields("Interni", kLinked);
    auto units = MakeDataSet("Unita", kInterni);
    units->LinkedFieldsExtra = "Ordine=|'1':'primo'|'2':'secondo'";
    units->SetConnected(true);
    EXPECT_TRUE(units->GetLinkedFields() == kLinked);
    EXPECT_EQ(units->GetLinkedFieldValue("idCondominio", "1").ToStd(), "Aurora");
    EXPECT_EQ(units->GetLinkedFieldKey("idCondominio", "betulle").ToStd(), "2");
    EXPECT_EQ(units->GetLinkedFieldValue("Ordine", "2").ToStd(), "secondo");
    clsStrings list;
    EXPECT_EQ(units->GetLinkedFields(list), 0);
    EXPECT_EQ(list.Join("|").ToStd(), kLinked); // without the extra ones
    clsStrings values;
    units->ReloadLinkedField("idCondominio", 0);
    EXPECT_EQ(units->GetLinkedFieldValues("idCondominio", values), 2);
    EXPECT_EQ(values.Join(",", true, true).ToStd(), "1=Aurora,2=Betulle");

    TZorvanDataSet alone(nullptr);
    EXPECT_EQ(alone.GetLinkedFields(list), 0);
    EXPECT_EQ(alone.GetLinkedFieldValue("idCondominio", "1").ToStd(), "");
    EXPECT_EQ(alone.ReloadLinkedField("idCondominio", 0), 0);
}
