/*
 * Drives a lookup combo box with key events and reads the outcome from the data set behind it.
 * People hold a town key, and the field the box is bound to is derived from that key, so emptying
 * the box means emptying TOWN, not the shown name. The tests cover which keys do so, and the
 * conditions under which a key must leave the record alone.
 */
#include "frame/controls/Dbquillookupcombobox.h"

#include "tests/frame/controls/Tables.h"
#include "tests/support/Input.h"

#include <gtest/gtest.h>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::S;

// People with a town key, looked up in a table of towns.
struct Lookup : ::testing::Test {
    std::unique_ptr<TClientDataSet> towns = MakeTable({{"TID", ftInteger}, {"TNAME", ftString, 20}},
                                                      {{I(1), S("Roma")}, {I(2), S("Bari")}});
    std::unique_ptr<TClientDataSet> people = MakeTable(
        {{"NAME", ftString, 20}, {"TOWN", ftInteger}}, {{S("Anna"), I(2)}, {S("Bea"), I(1)}});
    // Members are destroyed in reverse order: the box first, then the sources, then the data sets
    // they point to.
    TDataSource source{nullptr}, townSource{nullptr};
    TDBQuilLookupComboBox box{nullptr};

    void SetUp() override {
        // The lookup field is added while the set is closed. Anna's TOWN 2 matches TID 2, so
        // TOWNNAME reads "Bari".
        people->Close();
        people->AddLookupField("TOWNNAME", ftString, "TOWN", towns.get(), "TID", "TNAME");
        people->Open();
        source.SetDataSet(people.get());
        townSource.SetDataSet(towns.get());
        box.SetListSource(&townSource);
        box.SetListField("TNAME");
        box.SetKeyField("TID");
        box.SetDataSource(&source);
        box.SetDataField("TOWNNAME");
    }
};

TEST_F(Lookup, ShowsTheLookedUpItem) {
    // Items count from 0 in the order of the towns, so Bari is 1.
    EXPECT_EQ(box.ItemIndex(), 1);
    EXPECT_EQ(box.Text(), "Bari");
    people->Next();
    EXPECT_EQ(box.Text(), "Roma");
}

TEST_F(Lookup, SpaceOrBackspaceEmptiesTheKeyField) {
    struct Case {
        const char* what;
        int key;
        const char* text;
    } cases[] = {{"space", Qt::Key_Space, " "}, {"backspace", Qt::Key_Backspace, "\b"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the edit the previous key began, which gives TOWN its 2 back; otherwise the second
        // case would start with an empty key.
        people->Cancel();
        people->First();
        ASSERT_EQ(people->State(), dsBrowse);
        vcltest::SendKey(&box, c.key, QString::fromLatin1(c.text));
        EXPECT_EQ(people->State(), dsEdit);
        EXPECT_TRUE(people->FieldByName("TOWN")->IsNull());
        EXPECT_TRUE(people->FieldByName("TOWNNAME")->IsNull());
        EXPECT_FALSE(box.ListVisible());
    }
}

TEST_F(Lookup, OtherKeysADisabledBoxOrNoSourceLeaveTheKey) {
    vcltest::SendKey(&box, Qt::Key_A, "a");
    EXPECT_EQ(people->State(), dsBrowse);
    box.SetEnabled(false);
    vcltest::SendKey(&box, Qt::Key_Space, " ");
    EXPECT_EQ(people->FieldByName("TOWN")->AsInteger(), 2);
    // Enabled again, so that only the missing source can stop the next key.
    box.SetEnabled(true);
    box.SetDataSource(nullptr);
    vcltest::SendKey(&box, Qt::Key_Space, " ");
    EXPECT_EQ(people->State(), dsBrowse);
    EXPECT_EQ(people->FieldByName("TOWN")->AsInteger(), 2);
}

TEST_F(Lookup, AFreedDataSourceIsForgotten) {
    auto gone = std::make_unique<TDataSource>(nullptr);
    gone->SetDataSet(people.get());
    box.SetDataSource(gone.get());
    gone.reset();
    EXPECT_EQ(box.DataSource(), nullptr);
    vcltest::SendKey(&box, Qt::Key_Space, " ");
    EXPECT_EQ(people->State(), dsBrowse);
}

} // namespace
