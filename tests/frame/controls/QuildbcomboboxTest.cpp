/*
 * Fills a combo box from a data set and checks that box and set stay in step. RefreshList makes
 * one item per record, remembers each record's key and then chooses an item; a choice moves the
 * set to the record with that key and refills the linked box, if there is one. The first fixture
 * tests a single box, the second a chain of three over master and detail sets. Results are mostly
 * read from the list texts and from the set's current record.
 */
#include "frame/controls/Quildbcombobox.h"

#include "frame/controls/Utilitiesdb.h"
#include "tests/frame/controls/Tables.h"
#include "tests/support/Input.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::Null;
using frametest::S;

// Picks item index as the user does from the list.
void Pick(TQuilDbComboBox& box, int index) {
    // Qt emits activated only for a user's action, not for setCurrentIndex, so it is emitted by
    // hand. The index is set first, so that a handler already finds the new item.
    auto* combo = static_cast<QComboBox*>(box.Widget());
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

std::vector<std::string> Texts(const TQuilDbComboBox& box) {
    std::vector<std::string> out;
    for (int i = 0; i < box.Items()->Count(); ++i)
        out.push_back(box.Items()->Strings(i).c_str());
    return out;
}

struct Towns : ::testing::Test {
    // Bari is stored with a blank on each side, yet the tests expect "Bari" both in the list and
    // from FieldText: both trim.
    std::unique_ptr<TClientDataSet> data =
        MakeTable({{"TID", ftInteger}, {"TNAME", ftString, 20}},
                  {{I(1), S("Roma")}, {I(2), S(" Bari ")}, {I(3), S("Como")}});
    TDataSource source{nullptr};
    TQuilDbComboBox box{nullptr};
    int clicks = 0;

    void SetUp() override {
        source.SetDataSet(data.get());
        box.SetDataSource(&source);
        box.SetListField("TNAME");
        box.SetKeyField("TID");
        box.OnClick = [this](TObject*) { ++clicks; };
    }
};

TEST_F(Towns, RefreshListFillsOneItemPerRecordKeyedByTheKeyField) {
    EXPECT_TRUE(Texts(box).empty()); // nothing until the owner asks
    box.RefreshList();
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"Roma", "Bari", "Como"}));
    // KeyOf takes an item's index, from 0, and answers its key: item 2 is Como, with TID 3.
    EXPECT_EQ(box.KeyOf(2), 3);
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(FieldInteger(data.get(), "TID"), 1); // Click moved the data set there
    EXPECT_FALSE(data->ControlsDisabled());
}

TEST_F(Towns, AChoiceMovesTheDataSetAndNeverRaisesOnClick) {
    box.RefreshList();
    Pick(box, 2);
    EXPECT_EQ(FieldText(data.get(), "TNAME"), "Como");
    Pick(box, 1);
    EXPECT_EQ(FieldText(data.get(), "TNAME"), "Bari");
    EXPECT_EQ(clicks, 0);
}

TEST_F(Towns, RefreshListKeepsTheChosenKeyOrFallsBackToTheFirst) {
    box.RefreshList();
    Pick(box, 2);
    box.RefreshList();
    EXPECT_EQ(box.ItemIndex(), 2);
    // The chosen record vanishes: the first item is chosen.
    ASSERT_TRUE(data->Locate("TID", I(3), {}));
    // Key 3 is still the chosen one, but the next fill finds no item for it and falls back to item
    // 0, which also moves the set to TID 1.
    data->Delete();
    box.RefreshList();
    EXPECT_EQ(box.ItemIndex(), 0);
    EXPECT_EQ(FieldInteger(data.get(), "TID"), 1);
}

TEST_F(Towns, AChosenKeyNoRecordCarriesLeavesTheSetAtItsEnd) {
    box.RefreshList();
    TClientDataSet other(nullptr);
    // A cloned cursor shares the records but has its own position. Deleting through it leaves the
    // box with a stale item: "Bari" is still listed with key 2.
    other.CloneCursor(data.get());
    ASSERT_TRUE(other.Locate("TID", I(2), {}));
    other.Delete();
    // The search for key 2 fails, so the set ends at Eof and the box drops its choice rather than
    // show a record that is gone.
    Pick(box, 1);
    EXPECT_TRUE(data->Eof());
    EXPECT_EQ(box.ItemIndex(), -1);
}

TEST_F(Towns, NoSourceOrAnEmptySetLeavesAnEmptyListWithNothingChosen) {
    box.RefreshList();
    box.SetDataSource(nullptr);
    // The list filled above has to be emptied, not kept, once there is no source.
    box.RefreshList();
    EXPECT_TRUE(Texts(box).empty());
    EXPECT_EQ(box.ItemIndex(), -1);
    auto empty = MakeTable({{"TID", ftInteger}, {"TNAME", ftString, 20}}, {});
    source.SetDataSet(empty.get());
    box.SetDataSource(&source);
    box.RefreshList();
    EXPECT_TRUE(Texts(box).empty());
    EXPECT_EQ(box.ItemIndex(), -1);
}

TEST_F(Towns, ANullKeyIsKeyZeroAndWinsWhenNothingWasChosen) {
    auto keys = MakeTable({{"TID", ftInteger}, {"TNAME", ftString, 20}},
                          {{I(1), S("Roma")}, {Null, S("Nessuna")}, {I(3), S("Como")}});
    source.SetDataSet(keys.get());
    // Nothing has been chosen yet, which counts as key 0. The keys are read as 1, 0 and 3, so
    // index 1 matches and the fallback to the first item is not used.
    box.RefreshList();
    EXPECT_EQ(box.KeyOf(1), 0);
    EXPECT_EQ(box.ItemIndex(), 1);
}

TEST_F(Towns, TypingAnItemsTextChoosesItAndKeepsTheCaret) {
    box.RefreshList();
    // The fill chose Roma; choice and text are cleared so that the typing starts from an empty
    // box.
    box.SetItemIndex(-1);
    box.SetText("");
    vcltest::TypeText(&box, "Bari");
    EXPECT_EQ(box.ItemIndex(), 1);
    // Choosing the item must leave the caret behind the four typed letters, or the "x" below would
    // land elsewhere than at the end.
    EXPECT_EQ(box.SelStart(), 4);
    vcltest::TypeText(&box, "x");
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.Text(), "Barix");
    EXPECT_EQ(box.SelStart(), 5);
    // The typed text only finds an item: it is never written into a field.
    EXPECT_EQ(data->State(), dsBrowse);
    std::vector<std::string> names;
    for (data->First(); !data->Eof(); data->Next())
        names.push_back(FieldText(data.get(), "TNAME").c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"Roma", "Bari", "Como"}));
}

TEST_F(Towns, AWrongKeyFieldRaisesAfterEnablingControls) {
    box.SetKeyField("NOPE");
    EXPECT_THROW(box.RefreshList(), EDatabaseError);
    // The error leaves RefreshList midway. Were the controls not enabled again, those bound to
    // this set would stop following it.
    EXPECT_FALSE(data->ControlsDisabled());
    // An empty list field raises nothing: the items have empty texts.
    box.SetKeyField("TID");
    box.SetListField("");
    box.RefreshList();
    // There is still one item for each of the three records.
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"", "", ""}));
}

// Regions -> provinces -> towns, each combo box linked to the next over a
// master link.
struct Chain : ::testing::Test {
    std::unique_ptr<TClientDataSet> regions = MakeTable(
        {{"RID", ftInteger}, {"RNAME", ftString, 20}}, {{I(1), S("Lazio")}, {I(2), S("Puglia")}});
    std::unique_ptr<TClientDataSet> provinces =
        MakeTable({{"PID", ftInteger}, {"PREGION", ftInteger}, {"PNAME", ftString, 20}},
                  {{I(10), I(1), S("RM")}, {I(11), I(1), S("LT")}, {I(20), I(2), S("BA")}});
    // Lazio (1) holds RM (10) and LT (11), Puglia (2) holds BA (20). RM has Roma, LT has Latina
    // and Gaeta, BA has Bari.
    std::unique_ptr<TClientDataSet> towns =
        MakeTable({{"TID", ftInteger}, {"TPROVINCE", ftInteger}, {"TNAME", ftString, 20}},
                  {{I(100), I(10), S("Roma")},
                   {I(110), I(11), S("Latina")},
                   {I(111), I(11), S("Gaeta")},
                   {I(200), I(20), S("Bari")}});
    TDataSource regionSource{nullptr}, provinceSource{nullptr}, townSource{nullptr};
    // Destroyed in reverse order, c goes while b still links to it, and b while a does, so a link
    // must be dropped when its target goes.
    TQuilDbComboBox a{nullptr}, b{nullptr}, c{nullptr};

    void SetUp() override {
        regionSource.SetDataSet(regions.get());
        provinceSource.SetDataSet(provinces.get());
        townSource.SetDataSet(towns.get());
        // A detail set shows only the records whose index field equals the master's field, here
        // PREGION = RID. Moving regions thus narrows provinces, and moving provinces narrows
        // towns.
        provinces->SetMasterFields("RID");
        provinces->SetIndexFieldNames("PREGION");
        provinces->SetMasterSource(&regionSource);
        towns->SetMasterFields("PID");
        towns->SetIndexFieldNames("TPROVINCE");
        towns->SetMasterSource(&provinceSource);
        Bind(a, regionSource, "RNAME", "RID");
        Bind(b, provinceSource, "PNAME", "PID");
        Bind(c, townSource, "TNAME", "TID");
        a.SetLinkedTo(&b);
        b.SetLinkedTo(&c);
    }
    static void Bind(TQuilDbComboBox& box, TDataSource& source, const char* list, const char* key) {
        box.SetDataSource(&source);
        box.SetListField(list);
        box.SetKeyField(key);
    }
};

TEST_F(Chain, AChoiceRefillsTheChainToItsEnd) {
    // Only a is refreshed: it chooses Lazio, which refills b, and b's choice of RM refills c.
    a.RefreshList();
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"RM", "LT"}));
    EXPECT_EQ(Texts(c), (std::vector<std::string>{"Roma"}));
    Pick(b, 1);
    EXPECT_EQ(Texts(c), (std::vector<std::string>{"Latina", "Gaeta"}));
    // The key chosen in b, 11, is not among Puglia's provinces, so b falls back to BA, and c
    // follows with Bari.
    Pick(a, 1);
    EXPECT_EQ(Texts(b), (std::vector<std::string>{"BA"}));
    EXPECT_EQ(Texts(c), (std::vector<std::string>{"Bari"}));
}

TEST_F(Chain, ALinkThatWouldCloseTheChainIsRefused) {
    TQuilDbComboBox d(nullptr);
    // With a link already in place, the test shows that a refused link keeps the earlier one
    // instead of clearing it.
    c.SetLinkedTo(&d);
    c.SetLinkedTo(&a); // a -> b -> c -> a would refill without end
    EXPECT_EQ(c.GetLinkedTo(), &d);
    a.SetLinkedTo(&a);
    EXPECT_EQ(a.GetLinkedTo(), &b);
    a.RefreshList(); // ends
    EXPECT_EQ(Texts(c), (std::vector<std::string>{"Roma"}));
}

TEST_F(Chain, AFreedLinkedBoxOrSourceIsForgotten) {
    auto d = std::make_unique<TQuilDbComboBox>(nullptr);
    c.SetLinkedTo(d.get());
    d.reset();
    EXPECT_EQ(c.GetLinkedTo(), nullptr);
    // The refill passes through c, which must not follow the link to the freed box.
    a.RefreshList();
    auto source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(towns.get());
    c.SetDataSource(source.get());
    source.reset();
    EXPECT_EQ(c.GetDataSource(), nullptr);
    // The refill still reaches c through b; having no source now, c empties its list.
    a.RefreshList();
    EXPECT_TRUE(Texts(c).empty());
}

} // namespace
