/*
 * Binds an edit and a lookup box to in-memory tables and checks that data passes both ways. A
 * dataset reaches a control through a TDataSource, and typing or picking in the control writes
 * back to the field of the current record. The fixture fills both tables and returns to the first
 * person before it connects the sources, so each test starts on Anna.
 */
#include "platform/vcl/gui/Dbctrls.h"

#include "platform/vcl/core/Dbclient.h"
#include "tests/support/Input.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <memory>

namespace {

// People with a town key; towns to look it up in.
struct Bound : ::testing::Test {
    TClientDataSet people{nullptr}, towns{nullptr};
    // Declared after the datasets, so the sources are destroyed before the data they point to.
    TDataSource source{nullptr}, townSource{nullptr};

    void SetUp() override {
        // The field definitions have to be complete before CreateDataSet builds the table from
        // them.
        towns.FieldDefs()->Add("TID", ftInteger);
        towns.FieldDefs()->Add("TNAME", ftString, 10);
        towns.CreateDataSet();
        for (auto [id, name] : {std::pair{1, "Roma"}, std::pair{2, "Bari"}}) {
            towns.Append();
            towns.FieldByName("TID")->SetAsInteger(id);
            towns.FieldByName("TNAME")->SetAsString(name);
            towns.Post();
        }
        people.FieldDefs()->Add("NAME", ftString, 10);
        people.FieldDefs()->Add("TOWN", ftInteger);
        people.CreateDataSet();
        // The keys run against the row order: Anna, in the first row, has town 2. A lookup by
        // position instead of key would show Roma for her.
        for (auto [name, town] : {std::pair{"Anna", 2}, std::pair{"Bea", 1}}) {
            people.Append();
            people.FieldByName("NAME")->SetAsString(name);
            people.FieldByName("TOWN")->SetAsInteger(town);
            people.Post();
        }
        // The last Post leaves the cursor on Bea.
        people.First();
        source.SetDataSet(&people);
        townSource.SetDataSet(&towns);
    }
};

TEST_F(Bound, AnEditShowsItsFieldAndWritesWhatIsTyped) {
    TDBEdit edit(nullptr);
    int changes = 0;
    edit.OnChange = [&](TObject*) { ++changes; };
    edit.SetDataSource(&source);
    edit.SetDataField("NAME");
    EXPECT_EQ(edit.Text(), "Anna");
    EXPECT_EQ(edit.Field(), people.FieldByName("NAME"));
    people.Next();
    EXPECT_EQ(edit.Text(), "Bea");
    // Binding and moving changed the text, so the count starts afresh here.
    changes = 0;
    people.Edit();
    people.FieldByName("NAME")->SetAsString("Bea"); // the same text again: no change
    EXPECT_EQ(changes, 0);
    // Leaves edit mode, so the typing below has to put the dataset into dsEdit by itself.
    people.Cancel();
    vcltest::TypeText(&edit, "x");
    EXPECT_EQ(people.State(), dsEdit);
    EXPECT_EQ(people.FieldByName("NAME")->AsString(), "Beax");
    // Closes with the typed change still unposted; the edit must let go of the field and show
    // nothing.
    people.Close();
    EXPECT_EQ(edit.Field(), nullptr);
    EXPECT_EQ(edit.Text(), "");
}

TEST_F(Bound, AFreedSourceLeavesTheEditUnbound) {
    TDBEdit edit(nullptr);
    // Held by pointer so that the source can be destroyed while the edit is still bound to it.
    auto gone = std::make_unique<TDataSource>(nullptr);
    gone->SetDataSet(&people);
    edit.SetDataSource(gone.get());
    edit.SetDataField("NAME");
    gone.reset();
    EXPECT_EQ(edit.DataSource(), nullptr);
    EXPECT_EQ(edit.Field(), nullptr);
    // Nothing is compared here: the move only has to run without reaching the freed source.
    people.Next();
}

TEST_F(Bound, ALookupBoxShowsAndWritesTheKey) {
    TDBLookupComboBox box(nullptr);
    // Two bindings meet in the box. The list side supplies rows, shown by TNAME and identified by
    // TID; the data side names the field that stores the key. Anna's TOWN is 2, which finds the
    // row with TID 2, "Bari".
    box.SetListSource(&townSource);
    box.SetListField("TNAME");
    box.SetKeyField("TID");
    box.SetDataSource(&source);
    box.SetDataField("TOWN");
    EXPECT_EQ(box.Text(), "Bari");
    EXPECT_EQ(box.MasterField(), people.FieldByName("TOWN"));
    auto* combo = static_cast<QComboBox*>(box.Widget());
    combo->setCurrentIndex(0);
    // Qt emits activated only for a user's pick, not for setCurrentIndex, so the test sends it.
    // Index 0 is Roma, key 1.
    emit combo->activated(0);
    EXPECT_EQ(people.FieldByName("TOWN")->AsInteger(), 1);
    // Index 1 is Bari, key 2, but closing without accepting must not write it: the field keeps 1.
    box.SetItemIndex(1);
    box.CloseUp(false); // closed without a pick
    EXPECT_EQ(people.FieldByName("TOWN")->AsInteger(), 1);
}

} // namespace
