// Quiltreeview: TQuilTreeView, a tree view over the records of a data set
// that lets the user edit the tree: create items and sub-items, rename,
// promote to the top level, move up and down, delete, and re-parent by drag
// and drop. Every edit is written to the data set at once.
//
// Each node stands for one record: its text is ListField, its data the
// integer KeyField, its image IconField. The top level comes from the master
// data set; a node's children come, when the node is first selected, from the
// slave data set, which the owner links to the master (its records are the
// children of the master's current record). A record's parent is its
// LinkField; OrderField holds its place among its siblings.
//
// Invariants:
//   1. The tree is empty until the owner calls Reload; a node's children are
//      loaded once, when it is selected and has none.
//   2. The context menu is built once, by the first Reload that gets past
//      its checks; later caption changes do not change it.
//   3. A command whose data set fails (a name that names no field, a write
//      refused) ends where it stood and lets the error go on to the layer,
//      which shows it; NewItems shows it itself (Application->HandleException)
//      and asks no more. A record whose write is refused is not left
//      appended, and a node shows a new name only once the record holds it.
//      Reload shows the tree again however it ends. A data set that cannot
//      be read again loads no nodes and raises EDatabaseError saying why.
//   4. A node is never re-parented under itself or one of its descendants:
//      such a drop does nothing, as a drop onto itself does.
//   5. Moving a node renumbers OrderField of every sibling, 1 .. n in tree
//      order.
//   6. Data sources that go are forgotten.
#pragma once

#include "platform/vcl/core/Db.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Menus.h"

class TQuilTreeView : public TTreeView {
public:
    explicit TQuilTreeView(TComponent* owner);
    ~TQuilTreeView() override;

    // Texts: a setter stores a value that differs; nothing reloads.
    const AnsiString& GetListField() const { return listField_; }
    void SetListField(const AnsiString& value) { StoreText(listField_, value); }
    const AnsiString& GetKeyField() const { return keyField_; }
    void SetKeyField(const AnsiString& value) { StoreText(keyField_, value); }
    const AnsiString& GetLinkField() const { return linkField_; }
    void SetLinkField(const AnsiString& value) { StoreText(linkField_, value); }
    const AnsiString& GetCaptionForCreateItem() const { return captionForCreateItem_; }
    void SetCaptionForCreateItem(const AnsiString& value) {
        StoreText(captionForCreateItem_, value);
    }
    const AnsiString& GetCaptionForCreateSubItem() const { return captionForCreateSubItem_; }
    void SetCaptionForCreateSubItem(const AnsiString& value) {
        StoreText(captionForCreateSubItem_, value);
    }
    const AnsiString& GetCaptionForDeleteItem() const { return captionForDeleteItem_; }
    void SetCaptionForDeleteItem(const AnsiString& value) {
        StoreText(captionForDeleteItem_, value);
    }
    const AnsiString& GetAskItemName() const { return askItemName_; }
    void SetAskItemName(const AnsiString& value) { StoreText(askItemName_, value); }
    const AnsiString& GetAskDeleteItem() const { return askDeleteItem_; }
    void SetAskDeleteItem(const AnsiString& value) { StoreText(askDeleteItem_, value); }
    const AnsiString& GetOrderField() const { return orderField_; }
    void SetOrderField(const AnsiString& value) { StoreText(orderField_, value); }
    const AnsiString& GetCaptionForMoveUp() const { return captionForMoveUp_; }
    void SetCaptionForMoveUp(const AnsiString& value) { StoreText(captionForMoveUp_, value); }
    const AnsiString& GetCaptionForMoveDown() const { return captionForMoveDown_; }
    void SetCaptionForMoveDown(const AnsiString& value) { StoreText(captionForMoveDown_, value); }
    const AnsiString& GetCaptionRoot() const { return captionRoot_; }
    void SetCaptionRoot(const AnsiString& value) { StoreText(captionRoot_, value); }
    const AnsiString& GetCaptionForChangeItem() const { return captionForChangeItem_; }
    void SetCaptionForChangeItem(const AnsiString& value) {
        StoreText(captionForChangeItem_, value);
    }
    const AnsiString& GetCaptionForPromoteItem() const { return captionForPromoteItem_; }
    void SetCaptionForPromoteItem(const AnsiString& value) {
        StoreText(captionForPromoteItem_, value);
    }
    const AnsiString& GetIconField() const { return iconField_; }
    void SetIconField(const AnsiString& value) { StoreText(iconField_, value); }
    const AnsiString& GetKeyFieldSlave() const { return keyFieldSlave_; }
    void SetKeyFieldSlave(const AnsiString& value) { StoreText(keyFieldSlave_, value); }
    const AnsiString& GetAskForMoveItem() const { return askForMoveItem_; }
    void SetAskForMoveItem(const AnsiString& value) { StoreText(askForMoveItem_, value); }

    TDataSource* GetDataSourceMaster() const { return master_; }
    void SetDataSourceMaster(TDataSource* value) { WatchComponent(master_, value); }
    TDataSource* GetDataSourceSlave() const { return slave_; }
    void SetDataSourceSlave(TDataSource* value) { WatchComponent(slave_, value); }
    bool GetAllowInternalEditing() const { return allowInternalEditing_; }
    void SetAllowInternalEditing(bool value) { allowInternalEditing_ = value; }
    bool GetHideLinked() const { return hideLinked_; }
    void SetHideLinked(bool value) { hideLinked_ = value; }

    // The data of the selected node, 0 when none is selected.
    int GetSelectedKey() const;
    TDataSet* GetMasterDataSet() const;
    TDataSet* GetSlaveDataSet() const;

    void Reload();
    TTreeNode* LoadChildren(TTreeNode* parent, TDataSet* dataSet, const AnsiString& keyFieldName,
                            int selectedKey);
    bool ItemSelect(int key);
    void NewItems(bool topLevel);
    void NewItem(const AnsiString& text, int icon, bool topLevel);
    bool ChiediDati(AnsiString& text, int& icon);
    void ItemChange();
    void ItemPromote();
    void ItemMove(int delta);
    void ItemDelete();
    TMenuItem* AddMenuItem(const AnsiString& caption, int tag);
    void PopupMenuItemsClick(TObject* sender);
    void RecurseExpand();
    void RecurseExpand(TTreeNode* node);

    void DragDrop(TObject* source, int x, int y) override;
    void DragOver(TObject* source, int x, int y, TDragState state, bool& accept) override;

protected:
    void Change(TTreeNode* node) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    static int KeyOf(const TTreeNode* node);
    static void StoreText(AnsiString& member, const AnsiString& value) {
        if (value != member) member = value;
    }
    void BuildMenu();
    bool FieldsNamed() const;

    AnsiString listField_, keyField_, linkField_;
    AnsiString captionForCreateItem_, captionForCreateSubItem_, captionForDeleteItem_;
    AnsiString askItemName_, askDeleteItem_, orderField_;
    AnsiString captionForMoveUp_, captionForMoveDown_, captionRoot_;
    AnsiString captionForChangeItem_, captionForPromoteItem_, iconField_;
    TDataSource* master_ = nullptr;
    TDataSource* slave_ = nullptr;
    bool allowInternalEditing_ = false;
    bool hideLinked_ = false;
    AnsiString keyFieldSlave_, askForMoveItem_;
};
