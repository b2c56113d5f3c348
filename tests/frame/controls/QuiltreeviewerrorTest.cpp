// A tree view command whose write fails tells why: the commands raise to the
// layer, which shows the message; adding items shows it itself. A write the
// data set refuses leaves the tree as the data set is: no node shows a name
// that was not written, no half-made record stays appended, and the tree is
// shown again however a reload ends.
#include "frame/controls/Quiltreeview.h"
#include "frame/controls/Utilitiesdb.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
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

// A table whose writes fail while refusing is set.
class RefusingTable : public TClientDataSet {
public:
    using TClientDataSet::TClientDataSet;
    bool refusing = false;

protected:
    std::int64_t StoreRow(std::int64_t id, std::vector<TFieldValue>& values) override {
        if (refusing) throw Exception("disco pieno");
        return TClientDataSet::StoreRow(id, values);
    }
};

// Two rooms of one building; once shown, the icon field names no field, so
// every command that writes the icon fails.
struct BrokenTree : ::testing::Test {
    std::unique_ptr<RefusingTable> master = MakeTable<RefusingTable>(
        {{"ID", ftAutoInc}, {"NAME", ftString, 20}, {"PARENT", ftInteger}, {"ICON", ftInteger}},
        {{Null, S("Casa"), Null, I(0)}, {Null, S("Cucina"), I(1), I(0)}});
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

// The icon field names a field again: only the refused writes fail.
struct RefusedTree : BrokenTree {
    void SetUp() override {
        BrokenTree::SetUp();
        tree->SetIconField("ICON");
        ASSERT_NE(tree->Selected(), nullptr);
    }
};

// Before, the appended record stayed half-made in the data set.
TEST_F(RefusedTree, ANewItemThatIsRefusedIsToldAndLeavesNoRecordAppended) {
    names = {"Garage", "Cantina", ""};
    master->refusing = true;
    tree->NewItems(true);
    master->refusing = false;
    ASSERT_EQ(messages.size(), 1u);
    const std::string told = messages[0].Text.c_str();
    EXPECT_NE(told.find("disco pieno"), std::string::npos) << told;
    EXPECT_EQ(names.size(), 2u) << "asked once";
    EXPECT_EQ(master->State(), dsBrowse);
    EXPECT_EQ(master->RecordCount(), 2);
    EXPECT_EQ(tree->Items()->Count(), 1) << "no node for the refused item";
}

// Before, the node showed the new name although the record kept the old one.
TEST_F(RefusedTree, ARenameThatIsRefusedKeepsTheNodesName) {
    names = {"Villa"};
    master->refusing = true;
    EXPECT_ANY_THROW(tree->ItemChange());
    master->refusing = false;
    master->Cancel();
    EXPECT_EQ(tree->Selected()->Text(), "Casa");
}

// Before, a change handler that raised while the old nodes went left the tree
// hidden.
TEST_F(RefusedTree, AReloadThatRaisesShowsTheTreeAgain) {
    bool raising = true;
    tree->OnChange = [&raising](TObject*, TTreeNode*) {
        if (raising) throw Exception("disco pieno");
    };
    EXPECT_ANY_THROW(tree->Reload());
    raising = false;
    EXPECT_TRUE(tree->Visible());
}

} // namespace
