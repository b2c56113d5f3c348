/*
 * Exercises a tree view's nodes through a fixture that builds the same four for each test: two at
 * top level, the first with a child and grandchild. Tests move, delete or select nodes, then check
 * a flattened listing or the log that the OnChange handler fills.
 */
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Menus.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Nodes : ::testing::Test {
    TTreeView tree{nullptr};
    std::vector<std::string> changes;
    TTreeNode* root = nullptr;
    TTreeNode* child = nullptr;
    TTreeNode* grandchild = nullptr;
    TTreeNode* other = nullptr;

    void SetUp() override {
        root = tree.Items()->AddChild(nullptr, "root");
        child = tree.Items()->AddChild(root, "child");
        grandchild = tree.Items()->AddChild(child, "grandchild");
        other = tree.Items()->Add(root, "other");
        // Attached after the nodes are built, so nothing raised while adding them reaches the log.
        tree.OnChange = [this](TObject*, TTreeNode* node) {
            changes.push_back(node ? node->Text().c_str() : "none");
        };
    }
    // Walks the whole list by position and puts one dot per level before the text, so a single
    // comparison checks both order and depth.
    std::vector<std::string> Order() {
        std::vector<std::string> out;
        for (int i = 0; i < tree.Items()->Count(); ++i) {
            TTreeNode* n = tree.Items()->Item(i);
            out.push_back(std::string(n->Level(), '.') + n->Text().c_str());
        }
        return out;
    }
};

TEST_F(Nodes, NodesKeepTheirPlaceAndFamily) {
    EXPECT_EQ(Order(), (std::vector<std::string>{"root", ".child", "..grandchild", "other"}));
    EXPECT_TRUE(grandchild->HasAsParent(root));
    EXPECT_FALSE(root->HasAsParent(grandchild));
    EXPECT_EQ(other->getPrevSibling(), root);
    EXPECT_EQ(root->getNextSibling(), other);
    // Index counts among siblings: this node is fourth in the whole list but second at top level,
    // hence 1.
    EXPECT_EQ(other->Index(), 1);
}

TEST_F(Nodes, MovesKeepTheSubtreeAndNeverGoUnderItself) {
    child->MoveTo(other, naAddChild);
    EXPECT_EQ(Order(), (std::vector<std::string>{"root", "other", ".child", "..grandchild"}));
    other->MoveTo(root, naInsert);
    EXPECT_EQ(Order(), (std::vector<std::string>{"other", ".child", "..grandchild", "root"}));
    // Both targets lie within the subtree being moved; the listing below shows that a refused move
    // changes nothing.
    EXPECT_THROW(other->MoveTo(grandchild, naAddChild), EInvalidOperation);
    EXPECT_THROW(other->MoveTo(other, naAddChild), EInvalidOperation);
    EXPECT_EQ(Order(), (std::vector<std::string>{"other", ".child", "..grandchild", "root"}));
}

TEST_F(Nodes, AMovedSubtreeKeepsItsExpansionAndTheSelection) {
    root->Expand(true);
    tree.SetSelected(grandchild);
    changes.clear();
    child->MoveTo(other, naAddChild);
    EXPECT_TRUE(child->Expanded());
    EXPECT_FALSE(other->Expanded());
    EXPECT_EQ(tree.Selected(), grandchild);
    EXPECT_TRUE(changes.empty()); // a move is no change of selection
}

TEST_F(Nodes, EveryChangeOfSelectionRunsChange) {
    tree.SetSelected(grandchild);
    tree.SetSelected(grandchild); // no change
    EXPECT_TRUE(grandchild->Selected());
    child->Delete(); // the selection goes with it
    // Deleting child took grandchild with it, so the old pointer may only be compared here, not
    // dereferenced.
    EXPECT_NE(tree.Selected(), grandchild);
    EXPECT_EQ(tree.Items()->Count(), 2);
    tree.SetSelected(other);
    tree.Items()->Clear();
    EXPECT_EQ(tree.Selected(), nullptr);
    // The three sure entries are grandchild, other and none; deleting child may log another, so
    // only the first and last are pinned.
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes.front(), "grandchild");
    EXPECT_EQ(changes.back(), "none");
}

TEST_F(Nodes, AFreedPopupMenuIsForgotten) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    tree.SetPopupMenu(menu.get());
    menu.reset();
    // The tree outlives the menu here, so a pointer it still kept would dangle.
    EXPECT_EQ(tree.PopupMenu(), nullptr);
}

} // namespace
