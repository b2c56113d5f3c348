/*
 * Tests the database tree view on a small table of rooms, checking both the nodes and the records
 * after a command. A master cursor walks the records, and a slave cursor on the same table gives
 * the children of the current one. Reload builds the top level and selecting a node loads its
 * children, so a test must select a parent before it can find a child. Where a command asks for a
 * name or a confirmation, the responder answers and keeps the question for checking. Tests and
 * tree share the master's position: looking up a value moves it too.
 */
#include "frame/controls/Quiltreeview.h"

#include "frame/controls/Utilitiesdb.h"
#include "platform/vcl/gui/Forms.h"
#include "tests/frame/controls/Tables.h"

#include <QCoreApplication>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using frametest::I;
using frametest::MakeTable;
using frametest::Null;
using frametest::S;

// Answers the input and message boxes of a test from its queues and keeps
// what was asked.
struct Responder {
    std::deque<std::string> names; // input boxes; empty queue: cancelled
    int answer = IDOK;             // message boxes
    // Copied before the answer is filled in, so Value here is what the box was opened with and not
    // what the test replied.
    std::vector<TModalRequest> asked;
    // Runs while the box is open, before it is answered, so a test can look at the tree in the
    // middle of a command.
    std::function<void()> onAsk;
    // Declared last, so the queues exist before the hook is set and the hook is gone before they
    // are. It holds this pointer, so a Responder must stay where it was made.
    TModalHookScope scope{[this](TModalRequest& r) {
        asked.push_back(r);
        if (onAsk) onAsk();
        if (r.Kind == mkInputBox) {
            // Running out of names cancels the box, which ends a command that would go on asking.
            if (names.empty()) return IDCANCEL;
            r.Value = names.front().c_str();
            names.pop_front();
            return IDOK;
        }
        return answer;
    }};
};

// Rooms of two buildings: the slave cursor holds the children of the
// master's current record.
struct Tree : ::testing::Test {
    // The null IDs are numbered 1 to 6: Casa (1) holds Cucina, Bagno and Sala, and Ufficio (5)
    // holds Scrivania. Casa has a null link and Ufficio a 0, so both forms of "no parent" are
    // tested. ORD starts out null in every record.
    std::unique_ptr<TClientDataSet> master = MakeTable({{"ID", ftAutoInc},
                                                        {"NAME", ftString, 20},
                                                        {"PARENT", ftInteger},
                                                        {"ORD", ftInteger},
                                                        {"ICON", ftInteger}},
                                                       {{Null, S("Casa"), Null, Null, I(1)},
                                                        {Null, S("Cucina"), I(1), Null, I(2)},
                                                        {Null, S("Bagno"), I(1), Null, I(7)},
                                                        {Null, S("Sala"), I(1), Null, I(2)},
                                                        {Null, S("Ufficio"), I(0), Null, I(3)},
                                                        {Null, S("Scrivania"), I(5), Null, I(4)}});
    TClientDataSet slave{nullptr};
    TDataSource masterSource{nullptr}, slaveSource{nullptr};
    TForm form{nullptr};
    TQuilTreeView* tree = new TQuilTreeView(&form);
    // Declared last and so destroyed first, it answers boxes for the whole life of the form and
    // the tree.
    Responder responder;

    void SetUp() override {
        // The clone shares the master's records but has its own position and index. The three
        // calls on the slave below limit it to records whose PARENT is the master's current ID,
        // and it follows when the master moves.
        slave.CloneCursor(master.get());
        masterSource.SetDataSet(master.get());
        slaveSource.SetDataSet(&slave);
        slave.SetIndexFieldNames("PARENT");
        slave.SetMasterFields("ID");
        slave.SetMasterSource(&masterSource);
        form.SetBounds(0, 0, 300, 400);
        tree->SetParent(&form);
        tree->SetBounds(0, 0, 280, 380);
        tree->SetListField("NAME");
        tree->SetKeyField("ID");
        tree->SetLinkField("PARENT");
        tree->SetKeyFieldSlave("ID");
        tree->SetIconField("ICON");
        tree->SetOrderField("ORD");
        tree->SetHideLinked(true);
        tree->SetAllowInternalEditing(true);
        // An item gets into the menu only if it has a caption. The two move captions are left out
        // here, and tests that need those commands add them before Reload.
        tree->SetCaptionForCreateItem("Nuovo");
        tree->SetCaptionForCreateSubItem("Nuovo sotto");
        tree->SetCaptionForChangeItem("Rinomina");
        tree->SetCaptionForPromoteItem("Promuovi");
        tree->SetCaptionForDeleteItem("Elimina");
        tree->SetAskItemName("Nome?");
        tree->SetAskDeleteItem("Eliminare?");
        tree->SetDataSourceMaster(&masterSource);
        // SetUp ends without a Reload, so a test can still change the settings before it builds
        // the tree.
        tree->SetDataSourceSlave(&slaveSource);
        form.Show();
    }

    // Looks only at nodes already loaded and gives the first one with exactly this text, or null.
    // A child is not found until its parent has been selected.
    TTreeNode* Find(const char* text) {
        for (int i = 0; i < tree->Items()->Count(); ++i)
            if (tree->Items()->Item(i)->Text() == text) return tree->Items()->Item(i);
        return nullptr;
    }
    // Each node as "text" indented by its level, in tree order.
    std::vector<std::string> Shape() {
        std::vector<std::string> out;
        for (int i = 0; i < tree->Items()->Count(); ++i) {
            TTreeNode* n = tree->Items()->Item(i);
            out.push_back(std::string(n->Level() * 2, ' ') + n->Text().c_str());
        }
        return out;
    }
    void Select(const char* text) { tree->SetSelected(Find(text)); }
    // Moves the master to the record found, which the tree and the slave also work from. It gives
    // -1 if no record has the name, and the tests count on a null field reading as 0.
    int Value(const char* name, const char* field) {
        if (!master->Locate("NAME", AnsiString(name), {})) return -1;
        return FieldInteger(master.get(), field);
    }
    // A drag of the selected node onto the node with text target, as the
    // mouse does it.
    void DragOnto(const char* target) {
        // Starts the drag at once, without waiting for the mouse to move some distance.
        tree->BeginDrag(true);
        if (TTreeNode* node = Find(target)) {
            // The tree tells which node is at a point but is not asked where a node is, so the
            // heights are tried one by one until the wanted node answers.
            for (int y = 0; y < tree->Height(); ++y)
                if (tree->GetNodeAt(20, y) == node) {
                    tree->DragTo(tree->ClientToScreen({20, y}));
                    break;
                }
        } else {
            // Near the lower edge, well below the last of these few nodes, so there is no node
            // under the mouse.
            tree->DragTo(tree->ClientToScreen({20, tree->Height() - 5}));
        }
        // Ends the drag as a drop; with false it would be cancelled.
        tree->EndDrag(true);
    }
};

TEST_F(Tree, ReloadShowsTheTopLevelAndChildrenComeOnSelection) {
    EXPECT_EQ(tree->Items()->Count(), 0); // empty until Reload
    tree->Reload();
    EXPECT_EQ(Shape(), (std::vector<std::string>{"Casa", "Ufficio"}));
    // The node's picture number comes from the record's ICON, which is 3 for Ufficio.
    EXPECT_EQ(tree->Items()->Item(1)->ImageIndex(), 3);
    Select("Casa");
    EXPECT_EQ(FieldText(master.get(), "NAME"), "Casa");
    EXPECT_EQ(Shape(),
              (std::vector<std::string>{"Casa", "  Cucina", "  Bagno", "  Sala", "Ufficio"}));
    EXPECT_EQ(tree->GetSelectedKey(), 1);
    Select("Ufficio");
    Select("Casa"); // already has children: not loaded again
    // Two top nodes, three children of Casa and one of Ufficio make 6; loading Casa's children a
    // second time would make 9.
    EXPECT_EQ(tree->Items()->Count(), 6);
}

TEST_F(Tree, WithoutHideLinkedEveryRecordIsTopLevel) {
    tree->SetHideLinked(false);
    tree->Reload();
    // Links are ignored, so all six records come as nodes at once without any selection.
    EXPECT_EQ(tree->Items()->Count(), 6);
}

TEST_F(Tree, ReloadWithoutALinkFieldBuildsNothing) {
    tree->SetLinkField("");
    tree->Reload();
    EXPECT_EQ(tree->Items()->Count(), 0);
    // Reload stops before it makes the menu too, not only before the nodes.
    EXPECT_EQ(tree->PopupMenu(), nullptr);
}

TEST_F(Tree, TheMenuIsBuiltOnceFromTheCaptions) {
    tree->SetCaptionForMoveUp("Su");
    tree->SetCaptionForMoveDown("Giu");
    tree->Reload();
    std::vector<std::pair<std::string, int>> items;
    TMenuItem* root = tree->PopupMenu()->Items();
    for (int i = 0; i < root->Count(); ++i)
        items.emplace_back(root->Items(i)->Caption().c_str(), root->Items(i)->Tag());
    // The tag is the command's number and separators carry -1. Groups without items leave no
    // separator behind, as the single-item menu at the end shows.
    EXPECT_EQ(items, (std::vector<std::pair<std::string, int>>{{"Nuovo", 0},
                                                               {"Nuovo sotto", 1},
                                                               {"Rinomina", 2},
                                                               {"Promuovi", 3},
                                                               {"-", -1},
                                                               {"Su", 4},
                                                               {"Giu", 5},
                                                               {"-", -1},
                                                               {"Elimina", 6}}));
    tree->SetCaptionForMoveUp("");
    tree->Reload();
    // The menu made by the first Reload is kept, so clearing a caption afterwards does not take
    // its item away.
    EXPECT_EQ(tree->PopupMenu()->Items()->Count(), 9);

    TQuilTreeView plain(&form);
    plain.SetParent(&form);
    plain.SetListField("NAME");
    plain.SetKeyField("ID");
    plain.SetLinkField("PARENT");
    plain.SetCaptionForMoveDown("Giu");
    plain.SetDataSourceMaster(&masterSource);
    plain.Reload();
    ASSERT_EQ(plain.PopupMenu()->Items()->Count(), 1);
    // The tag stays 5 although this is the only item: it belongs to the command, not to the
    // position.
    EXPECT_EQ(plain.PopupMenu()->Items()->Items(0)->Tag(), 5);
}

TEST_F(Tree, NewItemsAskUntilAnEmptyName) {
    tree->Reload();
    // The empty name is confirmed with OK, so it is the empty text that ends the loop here and not
    // a cancelled box.
    responder.names = {"Garage", ""};
    tree->NewItems(true);
    EXPECT_EQ(Shape(), (std::vector<std::string>{"Casa", "Ufficio", "Garage"}));
    // A new top-level item reads 0 as its link.
    EXPECT_EQ(Value("Garage", "PARENT"), 0);
    // The node carries its record's key in the data pointer. Six records exist already, so the new
    // one is numbered 7.
    EXPECT_EQ(Find("Garage")->Data(), reinterpret_cast<void*>(7));
    ASSERT_EQ(responder.asked.size(), 2u);
    EXPECT_EQ(responder.asked[0].Caption, "Nuovo");
    EXPECT_EQ(responder.asked[0].Text, "Nome?");
    EXPECT_EQ(responder.asked[0].Value, "");

    // Sub-items: the parent stays selected between the questions.
    Select("Ufficio");
    responder.names = {"Sedia", "Lampada", ""};
    std::vector<std::string> selectedAtAsk;
    responder.onAsk = [&] { selectedAtAsk.push_back(tree->Selected()->Text().c_str()); };
    tree->NewItems(false);
    // Three questions for two items, as the last one gets the empty name. Were the selection to
    // move to the new item, Lampada would end up under Sedia.
    EXPECT_EQ(selectedAtAsk, (std::vector<std::string>{"Ufficio", "Ufficio", "Ufficio"}));
    EXPECT_EQ(Value("Lampada", "PARENT"), 5);
    EXPECT_EQ(Find("Lampada")->Parent(), Find("Ufficio"));
}

TEST_F(Tree, ANameThatNamesNoFieldEndsTheCommandUnposted) {
    tree->Reload();
    // With an empty field name the command fails after it has appended the record and before it
    // posts.
    tree->SetIconField("");
    responder.names = {"Garage", ""};
    tree->NewItems(true);
    EXPECT_EQ(master->State(), dsInsert); // the appended record stays unposted
    EXPECT_EQ(Find("Garage"), nullptr);
    // Controls are enabled again although the command broke off; otherwise views of the master
    // would stop following it.
    EXPECT_FALSE(master->ControlsDisabled());
    master->Cancel();
    EXPECT_EQ(master->RecordCount(), 6);
}

TEST_F(Tree, MenuItemsRunTheirCommands) {
    tree->SetCaptionForMoveUp("Su");
    tree->Reload();
    Select("Casa");
    Select("Sala");
    // Finds an item by its command number, since its position depends on which captions are set.
    auto item = [&](int tag) {
        TMenuItem* root = tree->PopupMenu()->Items();
        for (int i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Tag() == tag) return root->Items(i);
        return static_cast<TMenuItem*>(nullptr);
    };
    item(4)->Click(); // up
    // Sala was the third child, index 2, and moves up one place to index 1.
    EXPECT_EQ(Find("Sala")->Index(), 1);
    responder.answer = IDOK;
    item(6)->Click(); // delete
    EXPECT_EQ(Find("Sala"), nullptr);
}

TEST_F(Tree, RenamingWritesTheTextAndIconZero) {
    tree->Reload();
    Select("Casa");
    Select("Bagno");
    responder.names = {"Bagno grande"};
    tree->ItemChange();
    TTreeNode* node = Find("Bagno grande");
    ASSERT_NE(node, nullptr);
    // Bagno's icon was 7, so a 0 in the node and in the record shows that renaming really writes
    // it.
    EXPECT_EQ(node->ImageIndex(), 0);
    EXPECT_EQ(Value("Bagno grande", "ICON"), 0);
}

TEST_F(Tree, PromotingClearsTheLink) {
    tree->Reload();
    Select("Casa");
    Select("Bagno");
    tree->ItemPromote();
    // Read without a lookup: promoting leaves the master on the promoted record. The link becomes
    // null, not 0.
    EXPECT_TRUE(FieldIsNull(master.get(), "PARENT"));
    EXPECT_EQ(Find("Bagno")->Parent(), nullptr);
}

TEST_F(Tree, MovingRenumbersEverySibling) {
    tree->Reload();
    Select("Casa");
    Select("Sala");
    tree->ItemMove(+1); // the last stays last
    EXPECT_EQ(Shape()[3], "  Sala");
    // Nothing changed place, yet the siblings, whose ORD was null until now, are numbered from 1
    // in their order on screen.
    EXPECT_EQ(Value("Cucina", "ORD"), 1);
    EXPECT_EQ(Value("Bagno", "ORD"), 2);
    EXPECT_EQ(Value("Sala", "ORD"), 3);
    Select("Sala");
    tree->ItemMove(-1);
    EXPECT_EQ(Shape(),
              (std::vector<std::string>{"Casa", "  Cucina", "  Sala", "  Bagno", "Ufficio"}));
    // Sala and Bagno swap their numbers, 3 and 2, and Cucina above them keeps 1.
    EXPECT_EQ(Value("Sala", "ORD"), 2);
    EXPECT_EQ(Value("Bagno", "ORD"), 3);
    // The mouse pointer is back to normal once the move is done.
    EXPECT_EQ(tree->Cursor(), crDefault);
    Select("Ufficio");
    tree->ItemMove(-1); // top level: never moved
    EXPECT_EQ(Find("Ufficio")->Index(), 1);
    // A top-level node is not renumbered either: its ORD is still null, which reads as 0.
    EXPECT_EQ(Value("Ufficio", "ORD"), 0);
}

TEST_F(Tree, DeletingAsksWithTheNodesTextAsCaption) {
    tree->Reload();
    Select("Casa");
    Select("Bagno");
    responder.answer = IDCANCEL;
    tree->ItemDelete();
    // After a cancel the node is still there, so the same node can be deleted by the second call.
    EXPECT_NE(Find("Bagno"), nullptr);
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_EQ(responder.asked[0].Caption, "Bagno");
    EXPECT_EQ(responder.asked[0].Text, "Eliminare?");
    EXPECT_EQ(responder.asked[0].Flags, 289);
    responder.answer = IDOK;
    tree->ItemDelete();
    EXPECT_EQ(Find("Bagno"), nullptr);
    // The -1 comes from Value, which no longer finds a record of that name.
    EXPECT_EQ(Value("Bagno", "ID"), -1);
    EXPECT_EQ(master->RecordCount(), 5);
}

TEST_F(Tree, ADropReParentsTheDraggedNode) {
    tree->SetAskForMoveItem("Spostare?");
    tree->Reload();
    Select("Casa");
    Select("Cucina");
    // The move question has Yes and No buttons, so the responder's usual IDOK would not be its
    // yes.
    responder.answer = IDYES;
    DragOnto("Ufficio");
    EXPECT_EQ(Find("Cucina")->Parent(), Find("Ufficio"));
    // The new link is Ufficio's key, 5, in place of Casa's 1.
    EXPECT_EQ(Value("Cucina", "PARENT"), 5);
    ASSERT_EQ(responder.asked.size(), 1u);
    EXPECT_EQ(responder.asked[0].Flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(responder.asked[0].Caption, ApplicationTitle());
}

TEST_F(Tree, DropsThatWouldMakeNoSenseDoNothing) {
    tree->Reload();
    // Loads Casa's children, so that Cucina can be both a target and a dragged node below.
    Select("Casa");
    struct Case {
        const char* what;
        const char* dragged;
        const char* target; // null: no node under the mouse
    } cases[] = {
        {"onto itself", "Casa", "Casa"},
        {"onto a child: the link would make a cycle", "Casa", "Cucina"},
        {"onto no node", "Cucina", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The node is selected anew in each round, because the drag takes the selected node and
        // Value has moved the master meanwhile.
        Select(c.dragged);
        const std::vector<std::string> before = Shape();
        DragOnto(c.target);
        EXPECT_EQ(Shape(), before);
        // The records are checked besides the nodes: Casa's null link reads as 0, and Cucina must
        // still point to 1.
        EXPECT_EQ(Value("Casa", "PARENT"), 0);
        EXPECT_EQ(Value("Cucina", "PARENT"), 1);
    }
    // A "no" to the question changes nothing either.
    tree->SetAskForMoveItem("Spostare?");
    responder.answer = IDNO;
    Select("Cucina");
    // The same drop goes through after a yes in the test above, so here it is the answer alone
    // that stops it.
    DragOnto("Ufficio");
    EXPECT_EQ(Find("Cucina")->Parent(), Find("Casa"));
    EXPECT_EQ(Value("Cucina", "PARENT"), 1);
}

TEST_F(Tree, DragOverAcceptsOnlyItself) {
    bool accept = false;
    tree->DragOver(tree, 0, 0, dsDragMove, accept);
    EXPECT_TRUE(accept);
    TForm other(nullptr);
    // Reset after the first call, so that a true left over from it cannot hide the refusal.
    accept = false;
    tree->DragOver(&other, 0, 0, dsDragMove, accept);
    EXPECT_FALSE(accept);
}

TEST_F(Tree, RecurseExpandOpensTheFirstBranchOnly) {
    tree->Reload();
    // Both branches are selected once so that each has children and could be opened; otherwise
    // Ufficio staying closed would prove nothing.
    Select("Ufficio");
    Select("Casa");
    tree->FullCollapse();
    tree->RecurseExpand();
    EXPECT_TRUE(Find("Casa")->Expanded());
    EXPECT_FALSE(Find("Ufficio")->Expanded());
}

TEST_F(Tree, FreedDataSourcesAreForgotten) {
    auto gone = std::make_unique<TDataSource>(nullptr);
    gone->SetDataSet(master.get());
    // One source stands in both roles, so freeing it must clear two references in the tree.
    tree->SetDataSourceMaster(gone.get());
    tree->SetDataSourceSlave(gone.get());
    gone.reset();
    EXPECT_EQ(tree->GetDataSourceMaster(), nullptr);
    EXPECT_EQ(tree->GetDataSourceSlave(), nullptr);
    // With no source left, Reload must build nothing rather than use the freed one.
    tree->Reload();
    EXPECT_EQ(tree->Items()->Count(), 0);
}

TEST_F(Tree, AKeyNoRecordCarriesLeavesTheMasterAtItsEnd) {
    tree->Reload();
    EXPECT_FALSE(tree->ItemSelect(99));
    // The search runs through all the records before it gives up, which is why the master stands
    // at its end.
    EXPECT_TRUE(master->Eof());
    // Found although the master was at its end, so the search does not depend on where the master
    // stood. A hit leaves it on the record found.
    EXPECT_TRUE(tree->ItemSelect(5));
    EXPECT_EQ(FieldText(master.get(), "NAME"), "Ufficio");
}

} // namespace
