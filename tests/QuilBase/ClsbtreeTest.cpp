/*
 * Checks where a binary tree puts its nodes, which heights it records and who frees the items. The
 * first two tests link clsBTreeNode objects by hand below a root on the stack, and the third goes
 * through clsBTree. Items derive from Counted, so LiveCount shows whether each one was freed when
 * its tree went away or was cleared.
 */
#include "QuilBase/Clsbtree.h"

#include "tests/support/Counted.h"

#include <gtest/gtest.h>
#include <memory>

using quilbase::clsBTree;
using quilbase::clsBTreeNode;
using testsupport::Counted;
using testsupport::LiveCount;

namespace {

// The tree orders items by Key(), which here is the value held by Counted.
struct Sized : Counted {
    explicit Sized(int size) : Counted(size) {}
    int Key() const { return value; }
};

using Node = clsBTreeNode<Sized>;

// The caller hands the node to a tree by Insert, and the root it ends up under frees it together
// with its item.
Node* NewNode(int key) {
    return new Node(new Sized(key), true);
}

TEST(ClsBTree, InsertPlacesByKeyAndRecordsHeights) {
    LiveCount live;
    {
        Node root(new Sized(50), true);
        // Insert answers the height of the receiver after the insertion: 30 and 70 give 1, 20 and
        // 40 give 2, and 10 gives 3 by the path 30, 20, 10.
        EXPECT_EQ(root.Insert(NewNode(30)), 1);
        EXPECT_EQ(root.Insert(NewNode(70)), 1);
        EXPECT_EQ(root.Insert(NewNode(20)), 2);
        EXPECT_EQ(root.Insert(NewNode(40)), 2);
        EXPECT_EQ(root.Insert(NewNode(10)), 3);
        Node* twin = NewNode(30);
        EXPECT_EQ(root.Insert(twin), 3);

        Node* n30 = root.Left();
        // Fatal, because the lines below go through this pointer.
        ASSERT_NE(n30, nullptr);
        EXPECT_EQ(n30->Key(), 30);
        EXPECT_EQ(root.Right()->Key(), 70);
        EXPECT_EQ(n30->Left()->Key(), 20);
        EXPECT_EQ(n30->Right()->Key(), 40);
        EXPECT_EQ(n30->Left()->Left()->Key(), 10);
        EXPECT_EQ(n30->Left()->Left()->Parent(), n30->Left());

        EXPECT_EQ(root.LeftHeight(), 3);
        EXPECT_EQ(root.RightHeight(), 1);
        EXPECT_EQ(n30->LeftHeight(), 2);
        EXPECT_EQ(n30->RightHeight(), 1);

        // An equal key joins the node's list and changes no height.
        ASSERT_EQ(n30->Equal().size(), 1u);
        EXPECT_EQ(n30->Equal()[0], twin);
        EXPECT_EQ(twin->Parent(), n30);
        EXPECT_EQ(twin->Height(), 0);
        // Six placed keys and the twin; all must be gone once root leaves the block.
        EXPECT_EQ(live(), 7);
    }
    EXPECT_EQ(live(), 0);
}

TEST(ClsBTree, ChildrenOfAnInsertedNodeArePlacedAgainBelowItsReceiver) {
    Node root(new Sized(50), true);
    root.Insert(NewNode(30));
    root.Insert(NewNode(20));
    root.Insert(NewNode(40));

    // A second 30 that brings children of its own joins the first 30's
    // list; its children go below the first 30 by their keys.
    Node* twin = NewNode(30);
    // 25 is below 30 but above 20, so it must end up right of 20; 35 likewise goes left of 40.
    twin->Insert(NewNode(25));
    twin->Insert(NewNode(35));
    root.Insert(twin);

    Node* n30 = root.Left();
    EXPECT_EQ(twin->Left(), nullptr);
    EXPECT_EQ(twin->Right(), nullptr);
    EXPECT_EQ(twin->Height(), 0);
    EXPECT_EQ(n30->Left()->Right()->Key(), 25);
    EXPECT_EQ(n30->Right()->Left()->Key(), 35);
    EXPECT_EQ(n30->Left()->Right()->Parent(), n30->Left());
    EXPECT_EQ(n30->LeftHeight(), 2);
    EXPECT_EQ(n30->RightHeight(), 2);
    EXPECT_EQ(root.LeftHeight(), 3);
}

TEST(ClsBTree, TreeCountsAndFreesItsNodes) {
    LiveCount live;
    Sized kept(99);
    {
        clsBTree<Sized> owning(true);
        EXPECT_FALSE(owning.Add(nullptr));
        for (int key : {64, 32, 128, 32, 16})
            EXPECT_TRUE(owning.Add(new Sized(key)));
        // The second 32 counts too, although it only joins the equal list of the first.
        EXPECT_EQ(owning.Count(), 5);
        EXPECT_EQ(owning.Root()->Key(), 64);
        // Five items in the tree plus kept, which stays the 1 in the later checks.
        EXPECT_EQ(live(), 6);
        owning.Clear();
        EXPECT_EQ(owning.Count(), 0);
        EXPECT_EQ(owning.Root(), nullptr);
        EXPECT_EQ(live(), 1);
        // A cleared tree takes items again, and its destructor frees this one.
        owning.Add(new Sized(8));
    }
    EXPECT_EQ(live(), 1);
    {
        // A tree that does not own its items leaves them alone.
        clsBTree<Sized> borrowing(false);
        // kept lives on the stack, so a tree that deleted it would break the program; adding it
        // twice also covers the equal list.
        borrowing.Add(&kept);
        borrowing.Add(&kept);
    }
    EXPECT_EQ(live(), 1);
}

} // namespace
