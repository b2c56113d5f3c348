#include "frame/controls/Utilitiesdb.h"

#include "frame/controls/Quildbcombobox.h"
#include "tests/frame/controls/Tables.h"

#include <gtest/gtest.h>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::Null;
using frametest::S;

// Seven people keyed by an auto-increment field; the third has no name and
// no town.
struct Utilitiesdb : ::testing::Test {
    std::unique_ptr<TClientDataSet> data =
        MakeTable({{"ID", ftAutoInc}, {"NAME", ftString, 20}, {"TOWN", ftInteger}},
                  {{Null, S("  Anna  "), I(3)},
                   {Null, S("Bea"), I(4)},
                   {Null, Null, Null},
                   {Null, S("Dora"), I(6)},
                   {Null, S("Elsa"), I(7)},
                   {Null, S("Fede"), I(8)},
                   {Null, S("Gino"), I(9)}});
};

TEST_F(Utilitiesdb, FieldTextAndFieldIntegerAnswerEmptyForNullAndClosed) {
    struct Case {
        const char* what;
        int record; // 1-based
        const char* field;
        const char* text;
        int integer;
    } cases[] = {
        {"blanks trimmed at both ends", 1, "NAME", "Anna", 0},
        {"an integer", 2, "TOWN", "4", 4},
        {"a null text", 3, "NAME", "", 0},
        {"a null integer reads 0", 3, "TOWN", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data->First();
        data->MoveBy(c.record - 1);
        EXPECT_EQ(FieldText(data.get(), c.field), c.text);
        if (std::string(c.field) == "TOWN") {
            EXPECT_EQ(FieldInteger(data.get(), c.field), c.integer);
        }
    }
    EXPECT_EQ(FieldText(nullptr, "NAME"), "");
    EXPECT_EQ(FieldInteger(nullptr, "TOWN"), 0);
    // An empty name reads as null text, but an integer must name its field.
    EXPECT_EQ(FieldText(data.get(), ""), "");
    EXPECT_THROW(FieldInteger(data.get(), ""), EDatabaseError);
    EXPECT_THROW(FieldText(data.get(), "NOPE"), EDatabaseError);
    EXPECT_THROW(FieldInteger(data.get(), "NOPE"), EDatabaseError);
    // Closed: nothing is asked of the fields, not even their names.
    data->Close();
    EXPECT_EQ(FieldText(data.get(), "NOPE"), "");
    EXPECT_EQ(FieldInteger(data.get(), "NOPE"), 0);
}

TEST_F(Utilitiesdb, FieldIsNullAnswersTrueWithoutAskingForAnEmptyName) {
    EXPECT_TRUE(FieldIsNull(data.get(), ""));
    EXPECT_TRUE(FieldIsNull(nullptr, "NAME"));
    EXPECT_FALSE(FieldIsNull(data.get(), "NAME"));
    EXPECT_THROW(FieldIsNull(data.get(), "NOPE"), EDatabaseError);
    data->MoveBy(2);
    EXPECT_TRUE(FieldIsNull(data.get(), "TOWN"));
    data->Close();
    EXPECT_TRUE(FieldIsNull(data.get(), "NAME"));
}

TEST_F(Utilitiesdb, WritersWriteOnlyAnOpenDataSet) {
    data->Edit();
    int town = 12;
    SetFieldInteger(data.get(), "TOWN", town);
    SetFieldString(data.get(), "NAME", "Ada");
    EXPECT_EQ(data->FieldByName("TOWN")->AsInteger(), 12);
    EXPECT_EQ(data->FieldByName("NAME")->AsString(), "Ada");
    // The name is not tested first: empty or unknown, the data set raises.
    EXPECT_THROW(SetFieldInteger(data.get(), "", town), EDatabaseError);
    EXPECT_THROW(SetFieldString(data.get(), "NOPE", "x"), EDatabaseError);
    ClearField(data.get(), ""); // nothing to clear
    ClearField(data.get(), "TOWN");
    EXPECT_TRUE(data->FieldByName("TOWN")->IsNull());
    data->Cancel();
    data->Close();
    SetFieldInteger(data.get(), "NOPE", town); // closed: nothing happens
    SetFieldString(nullptr, "NAME", "x");
    ClearField(data.get(), "NOPE");
}

TEST_F(Utilitiesdb, IsEditingInEditAndInsertOnly) {
    EXPECT_FALSE(IsEditing(nullptr));
    EXPECT_FALSE(IsEditing(data.get()));
    data->Edit();
    EXPECT_TRUE(IsEditing(data.get()));
    data->Cancel();
    data->Append();
    EXPECT_TRUE(IsEditing(data.get()));
    data->Cancel();
    data->Close();
    EXPECT_FALSE(IsEditing(data.get()));
}

TEST_F(Utilitiesdb, GetAutoIncKeyIsZeroAtEitherEnd) {
    AnsiString name = "untouched";
    EXPECT_EQ(GetAutoIncKey(data.get(), name), 0); // freshly at its beginning
    EXPECT_EQ(name, "untouched");
    data->Next();
    EXPECT_EQ(GetAutoIncKey(data.get(), name), 2);
    EXPECT_EQ(name, "ID");
    data->Last();
    name = "untouched";
    EXPECT_EQ(GetAutoIncKey(data.get(), name), 0); // Last leaves it at its end
    EXPECT_EQ(name, "untouched");
    auto plain = MakeTable({{"N", ftInteger}}, {{I(1)}, {I(2)}});
    plain->Next();
    EXPECT_EQ(GetAutoIncKey(plain.get(), name), 0);
    EXPECT_EQ(name, "untouched");
    EXPECT_EQ(GetAutoIncKey(nullptr, name), 0);
}

TEST_F(Utilitiesdb, LocateKeyNeverRaises) {
    struct Case {
        const char* what;
        const char* field;
        int key;
        bool found;
        int recNo; // where the cursor ends, from the first record
    } cases[] = {
        {"key 0 is never searched", "TOWN", 0, false, 1}, {"already there", "TOWN", 3, true, 1},
        {"found further on", "TOWN", 7, true, 5},         {"absent", "TOWN", 99, false, 1},
        {"an unknown field", "NOPE", 4, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data->First();
        EXPECT_EQ(LocateKey(data.get(), c.field, c.key), c.found);
        EXPECT_EQ(data->RecNo(), c.recNo);
    }
    EXPECT_FALSE(LocateKey(nullptr, "TOWN", 3));
}

TEST_F(Utilitiesdb, RefreshDataSetComesBackToTheSameRecord) {
    // Another cursor adds a record before this one reloads: its place in the
    // order changes, its key does not.
    data->SetIndexFieldNames("NAME");
    data->First();
    data->MoveBy(4); // the fifth by name: Elsa
    ASSERT_EQ(FieldText(data.get(), "NAME"), "Elsa");
    TClientDataSet other(nullptr);
    other.CloneCursor(data.get());
    other.Append();
    other.FieldByName("NAME")->SetAsString("Aaron");
    other.Post();
    RefreshDataSet(data.get());
    EXPECT_EQ(FieldText(data.get(), "NAME"), "Elsa");
    EXPECT_EQ(data->RecNo(), 6);
    EXPECT_FALSE(data->ControlsDisabled());
}

TEST_F(Utilitiesdb, RefreshDataSetOpensAClosedSetOnItsFirstRecord) {
    data->Close();
    RefreshDataSet(data.get());
    EXPECT_TRUE(data->Active());
    EXPECT_EQ(data->RecNo(), 1);
    EXPECT_TRUE(data->Bof());
    // A set that cannot open stays closed, its control updates enabled.
    TClientDataSet none(nullptr);
    RefreshDataSet(&none);
    EXPECT_FALSE(none.Active());
    EXPECT_FALSE(none.ControlsDisabled());
    RefreshDataSet(nullptr);
}

} // namespace
