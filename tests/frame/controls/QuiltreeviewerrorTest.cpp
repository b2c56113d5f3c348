// A tree view command whose write fails tells why: the commands raise to the
// layer, which shows the message; adding items shows it itself.
#include "frame/controls/Quiltreeview.h"
#include "frame/controls/Utilitiesdb.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Forms.h"
#include "tests/frame/controls/Tables.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::Null;
using frametest::S;

// Two rooms of one building; once shown, the icon field names no field, so
// every command that writes the icon fails.
struct BrokenTree : ::testing::Test {
    std::unique_ptr<TClientDataSet> master =
        MakeTable({{"ID", ftAutoInc}, {"NAME", ftString, 20}, {"PARENT", ftInteger}},
                  {{Null, S("Casa"), Null}, {Null, S("Cucina"), I(1)}});
    TDataSource masterSource{nullptr};
    TForm form{nullptr};
    TQuilTreeView* tree = new TQuilTreeView(&form);
    std::deque<std::string> names;
    std::vector<TModalRequest> messages;
    TModalHookScope scope{[this](TModalRequest& r) {
        if (r.Kind != mkInputBox) {
            messages.push_back(r);
            return IDOK;
        }
        if (names.empty()) return IDCANCEL;
        r.Value = names.front().c_str();
        names.pop_front();
        return IDOK;
    }};

    void SetUp() override {
        masterSource.SetDataSet(master.get());
        form.SetBounds(0, 0, 300, 400);
        tree->SetParent(&form);
        tree->SetBounds(0, 0, 280, 380);
        tree->SetListField("NAME");
        tree->SetKeyField("ID");
        tree->SetLinkField("PARENT");
        tree->SetHideLinked(true);
        tree->SetAllowInternalEditing(true);
        tree->SetCaptionForCreateItem("Nuovo");
        tree->SetAskItemName("Nome?");
        tree->SetDataSourceMaster(&masterSource);
        form.Show();
        tree->Reload();
        tree->SetSelected(tree->Items()->GetFirstNode());
        tree->SetIconField("NOICON");
    }
};

// Before, the rename failed without a word.
TEST_F(BrokenTree, ARenameThatCannotBeWrittenRaisesToTheLayer) {
    names = {"Villa"};
    EXPECT_ANY_THROW(tree->ItemChange());
    EXPECT_FALSE(master->ControlsDisabled());
    master->Cancel();
}

// Before, no message came: the questions just ended.
TEST_F(BrokenTree, AnItemThatCannotBeWrittenIsToldAndEndsTheQuestions) {
    names = {"Garage", "Cantina", ""};
    tree->NewItems(true);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(std::string(messages[0].Text.c_str()).find("NOICON"), std::string::npos)
        << messages[0].Text.c_str();
    EXPECT_EQ(names.size(), 2u) << "asked once";
    EXPECT_FALSE(master->ControlsDisabled());
    master->Cancel();
}

} // namespace
