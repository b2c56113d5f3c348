// Treeview: TTreeView and its nodes (TTreeNode, TTreeNodes), part of the
// common controls (Comctrls.h includes it), over a QTreeWidget.
//
// Invariants:
//   1. The nodes are the layer's own tree; each node has one Qt item that
//      follows its text, place and expansion. A node owns its children;
//      deleting a node deletes them.
//   2. Selected() is the node the user or the code chose, or null. Every
//      change of it runs Change (OnChange), also when the code sets it or
//      when the selected node is deleted.
//   3. MoveTo keeps the node's subtree; a node is never moved under itself
//      or one of its descendants (EInvalidOperation).
//   4. While a drag is over the tree, DropTarget is the node under the
//      mouse (null over no node); it is cleared when the drag leaves.
//   5. A right click selects nothing and shows PopupMenu at the mouse; the
//      popup menu pointer is cleared when the menu goes.
#pragma once

#include "platform/vcl/gui/Controls.h"

#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TPopupMenu;
class TTreeNodes;
class TTreeView;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };

class TTreeNode : public TObject {
public:
    ~TTreeNode() override;

    TTreeNodes* Owner() const { return owner_; }
    TTreeView* TreeView() const;
    const AnsiString& Text() const { return text_; }
    void SetText(const AnsiString& value);
    void* Data() const { return data_; }
    void SetData(void* value) { data_ = value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value) { imageIndex_ = value; }
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int value) { selectedIndex_ = value; }

    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    // Null outside 0 .. Count() - 1.
    TTreeNode* Item(int index) const;
    bool HasChildren() const { return !children_.empty(); }
    TTreeNode* getFirstChild() const { return Item(0); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // Place among its siblings.
    int Index() const;
    // 0 for a top-level node.
    int Level() const;
    // True when node is this node's parent, grandparent ...
    bool HasAsParent(const TTreeNode* node) const;

    bool Expanded() const;
    void SetExpanded(bool value);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;
    void SetSelected(bool value);
    // Deletes the node and its children.
    void Delete();
    // Moves the node (invariant 3): naAddChild as dest's last child,
    // naAddChildFirst as its first, naAdd as the last of dest's siblings,
    // naAddFirst as the first, naInsert right before dest.
    void MoveTo(TTreeNode* dest, TNodeAttachMode mode);

private:
    friend class TTreeNodes;
    friend class TTreeView;
    TTreeNode(TTreeNodes* owner, TTreeNode* parent, const AnsiString& text);
    // The list the node stands in (its parent's children or the top level).
    std::vector<TTreeNode*>& Siblings() const;
    TTreeNodes* owner_;
    TTreeNode* parent_;
    std::vector<TTreeNode*> children_; // owned
    QTreeWidgetItem* item_ = nullptr;
    AnsiString text_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
};

class TTreeNodes : public TObject {
public:
    explicit TTreeNodes(TTreeView* owner);
    ~TTreeNodes() override;

    TTreeView* Owner() const { return owner_; }
    // Every node, in the order they show when all are expanded.
    int Count() const;
    TTreeNode* Item(int index) const;
    TTreeNode* GetFirstNode() const;
    int TopCount() const { return static_cast<int>(top_.size()); }
    // A new node as the last sibling of sibling (top level for null).
    TTreeNode* Add(TTreeNode* sibling, const AnsiString& text);
    TTreeNode* AddObject(TTreeNode* sibling, const AnsiString& text, void* data);
    // A new node as the last child of parent (top level for null).
    TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const AnsiString& text, void* data);
    void Delete(TTreeNode* node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TTreeNode;
    friend class TTreeView;
    void Place(TTreeNode* node, TTreeNode* parent, int index);
    void Unplace(TTreeNode* node);
    TTreeView* owner_;
    std::vector<TTreeNode*> top_; // owned
    int updating_ = 0;
};

using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    TTreeNodes* Items() const { return items_.get(); }
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* node);
    TTreeNode* DropTarget() const { return dropTarget_; }
    void SetDropTarget(TTreeNode* node) { dropTarget_ = node; }
    // The node at (x, y) of the client area, or null.
    TTreeNode* GetNodeAt(int x, int y) const;
    void FullExpand();
    void FullCollapse();
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);

    TTVChangedEvent OnChange;

    // Layer use: the user chose item.
    void ItemChosen(QTreeWidgetItem* item);

protected:
    virtual void Change(TTreeNode* node);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DragMoving(int x, int y, TDragState state) override;
    void Notification(TComponent* component, TOperation operation) override;
    QTreeWidget* Tree() const;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    // The node was deleted: forget it where it is remembered.
    void Forget(TTreeNode* node);
    std::unique_ptr<TTreeNodes> items_;
    TTreeNode* selected_ = nullptr;
    TTreeNode* dropTarget_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    bool readOnly_ = false;
    bool quiet_ = false; // selection set by the layer: no Change from Qt
};
