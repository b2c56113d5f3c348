/*
 * Keeps a tree of nodes in step with the items of a QTreeWidget and turns Qt's current item into
 * one selected node. Adding, moving and deleting change the node lists and the Qt items together,
 * through Place and Unplace or through the node destructor. Meanwhile quiet_ is held, which makes
 * ItemChosen drop Qt's signals; the code then settles selected_ and calls Change itself. Nodes
 * reach the view through their owner, so they must die before it.
 */
#include "platform/vcl/gui/Treeview.h"

#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Bridge.h"
#include "platform/vcl/gui/Menus.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <utility>

namespace {

QString ToQ(const AnsiString& text) {
    return ToQString(text);
}

// The item carries its node's address in Qt::UserRole. No item gives no node, so callers may pass
// currentItem() or itemAt() unchecked.
TTreeNode* NodeOf(QTreeWidgetItem* item) {
    if (!item) return nullptr;
    return reinterpret_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>());
}

} // namespace

// --- Node -------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent, const AnsiString& text)
    : owner_(owner), parent_(parent), text_(text) {
    item_ = new QTreeWidgetItem(QStringList(ToQ(text)));
    item_->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

TTreeNode::~TTreeNode() {
    // Children go first: a Qt item deletes its own child items, so deleting this node's item
    // earlier would leave the children with item_ pointers already freed. The node does not leave
    // its siblings' list here; TTreeNodes::Delete and Clear do that beforehand.
    for (TTreeNode* child : children_)
        delete child;
    children_.clear();
    // Runs for each node of a deleted subtree, so a selected or drop-target descendant is
    // forgotten too.
    owner_->owner_->Forget(this);
    delete item_; // Qt takes it out of its parent
}

TTreeView* TTreeNode::TreeView() const {
    return owner_->owner_;
}

void TTreeNode::SetText(const AnsiString& value) {
    text_ = value;
    item_->setText(0, ToQ(value));
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return children_[index];
}

std::vector<TTreeNode*>& TTreeNode::Siblings() const {
    return parent_ ? parent_->children_ : owner_->top_;
}

int TTreeNode::Index() const {
    auto& list = Siblings();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TTreeNode* TTreeNode::getNextSibling() const {
    auto& list = Siblings();
    int i = Index() + 1;
    return i < static_cast<int>(list.size()) ? list[i] : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    int i = Index() - 1;
    return i >= 0 ? Siblings()[i] : nullptr;
}

int TTreeNode::Level() const {
    int level = 0;
    for (TTreeNode* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

bool TTreeNode::HasAsParent(const TTreeNode* node) const {
    for (TTreeNode* p = parent_; p; p = p->parent_)
        if (p == node) return true;
    return false;
}

bool TTreeNode::Expanded() const {
    return item_->isExpanded();
}

void TTreeNode::SetExpanded(bool value) {
    item_->setExpanded(value);
}

void TTreeNode::Expand(bool recurse) {
    item_->setExpanded(true);
    if (recurse)
        for (TTreeNode* child : children_)
            child->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
    item_->setExpanded(false);
    if (recurse)
        for (TTreeNode* child : children_)
            child->Collapse(true);
}

bool TTreeNode::Selected() const {
    return TreeView()->Selected() == this;
}

void TTreeNode::SetSelected(bool value) {
    if (value)
        TreeView()->SetSelected(this);
    else if (Selected())
        TreeView()->SetSelected(nullptr);
}

void TTreeNode::Delete() {
    owner_->Delete(this);
}

void TTreeNode::MoveTo(TTreeNode* dest, TNodeAttachMode mode) {
    if (dest == this || (dest && dest->HasAsParent(this)))
        throw EInvalidOperation("A node cannot be moved under itself");
    TTreeNode* parent = nullptr;
    int index = 0;
    switch (mode) {
    case naAddChild:
    case naAddChildFirst:
        parent = dest;
        break;
    default:
        // The other modes take dest as a sibling, so the node goes under dest's parent; a null
        // dest means the top level.
        parent = dest ? dest->parent_ : nullptr;
        break;
    }
    TTreeView* tree = TreeView();
    // Qt forgets the expansion of items taken out of the view: note it.
    std::vector<std::pair<TTreeNode*, bool>> expanded;
    std::function<void(TTreeNode*)> note = [&](TTreeNode* n) {
        expanded.emplace_back(n, n->Expanded());
        for (TTreeNode* child : n->children_)
            note(child);
    };
    note(this);
    // Taking the subtree out can make Qt choose another current item; quiet_ holds until the end
    // of the method, so selected_ stays and no Change runs.
    const quilbase::clsFlagScope quiet(tree->quiet_);
    owner_->Unplace(this);
    auto& list = parent ? parent->children_ : owner_->top_;
    switch (mode) {
    case naAddChild:
    case naAdd:
        index = static_cast<int>(list.size());
        break;
    case naAddChildFirst:
    case naAddFirst:
        index = 0;
        break;
    case naInsert:
        // Read after Unplace, so dest's place already allows for the gap. Moving A before C in A,
        // B, C leaves B, C, finds C at 1 and gives B, A, C.
        index = dest ? dest->Index() : static_cast<int>(list.size());
        break;
    }
    owner_->Place(this, parent, index);
    for (auto [n, open] : expanded)
        n->item_->setExpanded(open);
    // The selection may have been in the subtree Qt took out for a while.
    if (tree->selected_) tree->Tree()->setCurrentItem(tree->selected_->item_);
}

// --- Nodes ------------------------------------------------------------------------

TTreeNodes::TTreeNodes(TTreeView* owner) : owner_(owner) {}

TTreeNodes::~TTreeNodes() {
    Clear();
}

// Inserts into the node list and into Qt at the same index, so both trees keep one order. The
// index is clamped: 9 in a list of 3 appends at 3.
void TTreeNodes::Place(TTreeNode* node, TTreeNode* parent, int index) {
    auto& list = parent ? parent->children_ : top_;
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, node);
    node->parent_ = parent;
    if (parent)
        parent->item_->insertChild(index, node->item_);
    else
        owner_->Tree()->insertTopLevelItem(index, node->item_);
}

// Takes the node and its subtree out without deleting anything. Siblings() and the branch below
// depend on parent_, so it is cleared last; until Place runs, the node stands in no list.
void TTreeNodes::Unplace(TTreeNode* node) {
    auto& list = node->Siblings();
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
    if (node->parent_)
        node->parent_->item_->removeChild(node->item_);
    else
        owner_->Tree()->takeTopLevelItem(owner_->Tree()->indexOfTopLevelItem(node->item_));
    node->parent_ = nullptr;
}

int TTreeNodes::Count() const {
    int count = 0;
    std::function<void(const std::vector<TTreeNode*>&)> walk = [&](auto& list) {
        for (TTreeNode* n : list) {
            ++count;
            walk(n->children_);
        }
    };
    walk(top_);
    return count;
}

// Counts depth first, each parent before its children: with A holding A1 and then B, index 1 is A1
// and 2 is B. An index out of range gives null. Each call starts from the top, so looping over all
// indexes costs quadratic time.
TTreeNode* TTreeNodes::Item(int index) const {
    TTreeNode* found = nullptr;
    int at = 0;
    std::function<void(const std::vector<TTreeNode*>&)> walk = [&](auto& list) {
        for (TTreeNode* n : list) {
            if (found) return;
            if (at++ == index) {
                found = n;
                return;
            }
            walk(n->children_);
        }
    };
    walk(top_);
    return found;
}

TTreeNode* TTreeNodes::GetFirstNode() const {
    return top_.empty() ? nullptr : top_.front();
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& text) {
    return AddChild(sibling ? sibling->parent_ : nullptr, text);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const AnsiString& text, void* data) {
    TTreeNode* node = Add(sibling, text);
    node->data_ = data;
    return node;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text) {
    auto* node = new TTreeNode(this, parent, text);
    const quilbase::clsFlagScope quiet(owner_->quiet_);
    // The node already has its parent_ but is not yet in the list, so the count is the index just
    // past the last sibling.
    Place(node, parent, parent ? parent->Count() : TopCount());
    return node;
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const AnsiString& text, void* data) {
    TTreeNode* node = AddChild(parent, text);
    node->data_ = data;
    return node;
}

void TTreeNodes::Delete(TTreeNode* node) {
    if (!node) return;
    TTreeView* tree = owner_;
    // Kept for comparison alone: after the delete it may point to a freed node.
    TTreeNode* before = tree->selected_;
    {
        const quilbase::clsFlagScope quiet(tree->quiet_);
        auto& list = node->Siblings();
        list.erase(std::remove(list.begin(), list.end(), node), list.end());
        delete node;
    }
    // Entered when Forget cleared the selection, or when there was none. If the selected B is
    // deleted and Qt moved to C, selected_ becomes C and Change(C) runs; if no item is left,
    // Change gets null. A selection outside the deleted subtree is left alone.
    if (tree->selected_ != before || !tree->selected_) {
        // The selection went with the node: Qt's current item takes its place.
        TTreeNode* now = NodeOf(tree->Tree()->currentItem());
        if (now != before || before == nullptr) {
            tree->selected_ = now;
            if (now != before) tree->Change(now);
        }
    }
}

void TTreeNodes::Clear() {
    TTreeView* tree = owner_;
    // Read before the deletes, because Forget sets selected_ to null as the selected node dies.
    const bool hadSelection = tree->selected_ != nullptr;
    {
        const quilbase::clsFlagScope quiet(tree->quiet_);
        std::vector<TTreeNode*> nodes;
        nodes.swap(top_);
        for (TTreeNode* node : nodes)
            delete node;
    }
    tree->selected_ = nullptr;
    // No handler runs for a view under destruction, whose destructor reaches this through
    // items_.reset().
    if (hadSelection && !tree->ComponentState().Contains(csDestroying)) tree->Change(nullptr);
}

// Calls nest: only the outermost pair stops and resumes painting. An EndUpdate without a
// BeginUpdate is ignored.
void TTreeNodes::BeginUpdate() {
    if (updating_++ == 0) owner_->Tree()->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate() {
    if (updating_ > 0 && --updating_ == 0) owner_->Tree()->setUpdatesEnabled(true);
}

// --- Tree view --------------------------------------------------------------------

TTreeView::TTreeView(TComponent* owner)
    : TWinControl(owner, MakeWidget<TBridge<QTreeWidget>>(this)),
      items_(std::make_unique<TTreeNodes>(this)) {
    QTreeWidget* tree = Tree();
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree,
                     [this, tree](QTreeWidgetItem* current) {
                         RunHandler(tree, [this, current] { ItemChosen(current); });
                     });
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() {
    Destroying();
    DetachWidget();
    Tree()->blockSignals(true);
    // The nodes delete their Qt items, so they must go while the widget is still there; a widget
    // destroyed first would have freed those items already.
    items_.reset();
}

QTreeWidget* TTreeView::Tree() const {
    return static_cast<QTreeWidget*>(Widget());
}

void TTreeView::ItemChosen(QTreeWidgetItem* item) {
    if (quiet_) return;
    TTreeNode* node = NodeOf(item);
    if (node == selected_) return;
    selected_ = node;
    Change(node);
}

void TTreeView::SetSelected(TTreeNode* node) {
    if (node == selected_) return;
    {
        const quilbase::clsFlagScope quiet(quiet_);
        Tree()->setCurrentItem(node ? node->item_ : nullptr);
    }
    // Set before Change, so a handler that reads Selected() gets the new node.
    selected_ = node;
    Change(node);
}

void TTreeView::Change(TTreeNode* node) {
    if (OnChange) OnChange(this, node);
}

void TTreeView::Forget(TTreeNode* node) {
    if (selected_ == node) selected_ = nullptr;
    if (dropTarget_ == node) dropTarget_ = nullptr;
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const {
    return NodeOf(Tree()->itemAt(x, y));
}

void TTreeView::FullExpand() {
    for (TTreeNode* node : items_->top_)
        node->Expand(true);
}

void TTreeView::FullCollapse() {
    for (TTreeNode* node : items_->top_)
        node->Collapse(true);
}

void TTreeView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button == mbRight && popupMenu_) {
        // The mouse position is relative to the control, while the menu is placed on the screen.
        TPoint at = ClientToScreen({x, y});
        popupMenu_->Popup(at.x, at.y);
    }
}

void TTreeView::DragMoving(int x, int y, TDragState state) {
    dropTarget_ = state == dsDragLeave ? nullptr : GetNodeAt(x, y);
}

void TTreeView::SetPopupMenu(TPopupMenu* menu) {
    WatchComponent(popupMenu_, menu);
}

void TTreeView::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}
