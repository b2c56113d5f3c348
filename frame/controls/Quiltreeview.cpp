/*
 * Shows data set records as tree nodes and turns menu commands and drops into record edits. Reload
 * has LoadChildren fill the top level from the master; selecting a node runs Change, which moves
 * the master to that record and fills the node from the slave. The key kept in each node ties it
 * to its record, and ItemSelect walks the master to a given key. The master's cursor is shared
 * state: whatever moves it decides which record the next Edit or Delete touches.
 */
#include "frame/controls/Quiltreeview.h"

#include "frame/controls/Utilitiesdb.h"
#include "platform/vcl/gui/Forms.h"
#include "utilities/core/Utilitiescomuni.h"

#include <cstdint>

namespace {

// The key itself sits in the node's data pointer, so nothing has to be freed when a node goes.
// Passing through intptr_t keeps the sign: -3 comes back from KeyOf as -3.
void* KeyData(int key) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(key));
}

// Menu tags of the commands.
enum TCommand { cmNewItem, cmNewSubItem, cmChange, cmPromote, cmMoveUp, cmMoveDown, cmDelete };

} // namespace

TQuilTreeView::TQuilTreeView(TComponent* owner) : TTreeView(owner) {}

TQuilTreeView::~TQuilTreeView() {
    Destroying();
}

// One source may serve as both master and slave, so both pointers are tested.
void TQuilTreeView::Notification(TComponent* component, TOperation operation) {
    TTreeView::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == master_) master_ = nullptr;
    if (component == slave_) slave_ = nullptr;
}

int TQuilTreeView::KeyOf(const TTreeNode* node) {
    return node ? static_cast<int>(reinterpret_cast<std::intptr_t>(node->Data())) : 0;
}

int TQuilTreeView::GetSelectedKey() const {
    return KeyOf(Selected());
}

TDataSet* TQuilTreeView::GetMasterDataSet() const {
    return master_ ? master_->DataSet() : nullptr;
}

TDataSet* TQuilTreeView::GetSlaveDataSet() const {
    return slave_ ? slave_->DataSet() : nullptr;
}

bool TQuilTreeView::FieldsNamed() const {
    return !listField_.IsEmpty() && !keyField_.IsEmpty() && !linkField_.IsEmpty();
}

// Needs a popup menu already set, as it is used without a test. The click handler holds this tree,
// so the menu must not outlive it; BuildMenu makes the tree its owner.
TMenuItem* TQuilTreeView::AddMenuItem(const AnsiString& caption, int tag) {
    // Building an item raises nothing (memory aside).
    TPopupMenu* menu = PopupMenu();
    auto* item = new TMenuItem(menu);
    item->SetCaption(caption);
    item->SetTag(tag);
    item->OnClick = [this](TObject* sender) { PopupMenuItemsClick(sender); };
    menu->Items()->Add(item);
    return item;
}

void TQuilTreeView::BuildMenu() {
    SetPopupMenu(new TPopupMenu(this));
    if (allowInternalEditing_) {
        AddMenuItem(captionForCreateItem_, cmNewItem);
        AddMenuItem(captionForCreateSubItem_, cmNewSubItem);
        AddMenuItem(captionForChangeItem_, cmChange);
        AddMenuItem(captionForPromoteItem_, cmPromote);
        // A "-" caption makes a separator; its tag -1 matches no command and falls to the
        // handler's default branch.
        AddMenuItem("-", -1);
    }
    if (!captionForMoveUp_.IsEmpty()) AddMenuItem(captionForMoveUp_, cmMoveUp);
    if (!captionForMoveDown_.IsEmpty()) AddMenuItem(captionForMoveDown_, cmMoveDown);
    if (allowInternalEditing_) {
        AddMenuItem("-", -1);
        AddMenuItem(captionForDeleteItem_, cmDelete);
    }
}

void TQuilTreeView::PopupMenuItemsClick(TObject* sender) {
    // A menu command: what fails reaches the layer, which shows it.
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item) return;
    switch (item->Tag()) {
    case cmNewItem:
        NewItems(true);
        break;
    case cmNewSubItem:
        NewItems(false);
        break;
    case cmChange:
        ItemChange();
        break;
    case cmPromote:
        ItemPromote();
        break;
    case cmMoveUp:
        ItemMove(-1);
        break;
    case cmMoveDown:
        ItemMove(1);
        break;
    case cmDelete:
        ItemDelete();
        break;
    default:
        break;
    }
}

void TQuilTreeView::Reload() {
    TDataSet* master = GetMasterDataSet();
    if (master && FieldsNamed() && Visible()) {
        if (!PopupMenu()) BuildMenu();
        if (master->Active()) {
            TControlsDisabled disabled(master);
            // Both ways out must call Show: a tree left hidden fails the Visible test above, and
            // later calls would load nothing.
            Hide();
            try {
                // Read before Clear, which takes the selection with it. The key is looked for only
                // among the top-level nodes added here, so a selected child is found again only if
                // its record appears there too.
                const int key = GetSelectedKey();
                Items()->Clear();
                if (TTreeNode* node = LoadChildren(nullptr, master, keyField_, key)) {
                    SetSelected(node);
                    node->Expand(false);
                }
            } catch (...) {
                Show();
                throw;
            }
            Show();
        }
    }
    FullExpand();
}

// Adds one node per record under parent (null for the top level) and returns the one whose key
// equals selectedKey, or null; with duplicate keys the last wins. The walk leaves the data set at
// its end, so a caller that needs a certain record must move there again. EndUpdate has to match
// BeginUpdate on the error path too, or the control would stop repainting.
TTreeNode* TQuilTreeView::LoadChildren(TTreeNode* parent, TDataSet* dataSet,
                                       const AnsiString& keyFieldName, int selectedKey) {
    if (!dataSet) return nullptr;
    TTreeNode* result = nullptr;
    Items()->BeginUpdate();
    try {
        TControlsDisabled disabled(dataSet);
        AnsiString why;
        if (!RefreshDataSet(dataSet, &why))
            throw EDatabaseError("Non riesco a rileggere i rami dell'albero: " + why);
        if (FieldsNamed()) {
            for (dataSet->First(); !dataSet->Eof(); dataSet->Next()) {
                // Filters the top level only: with links 0, 0 and 5 the third record is left out.
                // A null link reads as 0 and stays.
                if (!parent && hideLinked_ && FieldInteger(dataSet, linkField_) != 0) continue;
                const AnsiString text = FieldText(dataSet, listField_);
                const int key = FieldInteger(dataSet, keyFieldName);
                TTreeNode* node = Items()->AddChild(parent, text);
                node->SetData(KeyData(keyFieldName.IsEmpty() ? 0 : key));
                const int image = iconField_.IsEmpty() ? 0 : FieldInteger(dataSet, iconField_);
                node->SetImageIndex(image);
                node->SetSelectedIndex(image);
                if (key == selectedKey) result = node;
            }
        }
    } catch (...) {
        Items()->EndUpdate();
        throw;
    }
    Items()->EndUpdate();
    return result;
}

// Searches from the first record and leaves the cursor on the match, ready for Edit or Delete. A
// match on the last record still has Eof false, since only stepping past it sets Eof. True also
// proves that the master exists, which callers rely on when they use it without a null test.
bool TQuilTreeView::ItemSelect(int key) {
    TDataSet* master = GetMasterDataSet();
    if (!master || !FieldsNamed() || !master->Active()) return false;
    TControlsDisabled disabled(master);
    master->First();
    while (!master->Eof() && FieldInteger(master, keyField_) != key)
        master->Next();
    return !master->Eof();
}

// The master moves first because the slave holds the children of its current record; loading
// earlier would hang another record's children here. A node that turns out to have none is asked
// for again at each selection. With key 0 the master goes to the parent's record instead. The
// inherited call comes last, so OnChange handlers find the master already positioned.
void TQuilTreeView::Change(TTreeNode* node) {
    const int key = GetSelectedKey();
    if (key != 0) {
        ItemSelect(key);
        if (GetSlaveDataSet() && node && !node->HasChildren())
            LoadChildren(node, GetSlaveDataSet(), keyFieldSlave_, key);
    } else if (Selected() && Selected()->Parent()) {
        ItemSelect(KeyOf(Selected()->Parent()));
    }
    TTreeView::Change(node);
}

bool TQuilTreeView::ChiediDati(AnsiString& text, int& icon) {
    icon = 0;
    return InputQuery(captionForCreateItem_, askItemName_, text);
}

void TQuilTreeView::NewItems(bool topLevel) {
    // An item that cannot be written ends the questions and the application
    // tells why here: the caller asked for a run of items, not for one
    // error to handle.
    try {
        TTreeNode* parent = topLevel ? nullptr : Selected();
        if (parent) parent->Expand(false);
        AnsiString text;
        int icon = 0;
        while (ChiediDati(text, icon) && !text.IsEmpty()) {
            NewItem(text, icon, topLevel);
            // NewItem hangs the node under the selection, so the parent is selected again to keep
            // the next item at the same level.
            if (parent) SetSelected(parent);
            text = AnsiString();
        }
        if (Selected()) Selected()->Expand(false);
    } catch (...) {
        if (Application) Application->HandleException(this);
    }
}

// Writes the record, then adds its node. Under a selected node with key 7 the new link is 7; at
// the top level it is 0, the value hideLinked_ lets through.
void TQuilTreeView::NewItem(const AnsiString& text, int icon, bool topLevel) {
    TDataSet* master = GetMasterDataSet();
    if (!master_ || (!topLevel && !Selected()) || !master || !master->Active()) return;
    TControlsDisabled disabled(master);
    master->Append();
    SetFieldString(master, listField_, text);
    int link = topLevel ? 0 : GetSelectedKey();
    SetFieldInteger(master, linkField_, link);
    int image = icon;
    SetFieldInteger(master, iconField_, image);
    try {
        master->Post();
    } catch (...) {
        // A record that cannot be written does not stay appended.
        master->Cancel();
        throw;
    }
    TTreeNode* node = Items()->AddChild(topLevel ? nullptr : Selected(), text);
    // Read after Post, because a key generated by the database is not known before.
    node->SetData(KeyData(FieldInteger(master, keyField_)));
}

void TQuilTreeView::ItemChange() {
    TDataSet* master = GetMasterDataSet();
    TTreeNode* node = Selected();
    if (!node || !ItemSelect(GetSelectedKey()) || !master->Active()) return;
    AnsiString text = node->Text();
    int icon = 0;
    if (!ChiediDati(text, icon)) return;
    master->Edit();
    SetFieldString(master, listField_, text);
    SetFieldInteger(master, iconField_, icon);
    master->Post();
    // The node shows the name only once the record holds it.
    node->SetText(text);
    node->SetImageIndex(icon);
    node->SetSelectedIndex(icon);
}

// The link becomes null, which FieldInteger reads as 0, so the record passes the hideLinked_ test
// when Reload rebuilds the top level.
void TQuilTreeView::ItemPromote() {
    TDataSet* master = GetMasterDataSet();
    if (!ItemSelect(GetSelectedKey()) || linkField_.IsEmpty() || !master->Active()) return;
    master->Edit();
    ClearField(master, linkField_);
    master->Post();
    Reload();
}

// Shifts the selected node one place, up for a negative delta and down for a positive one, then
// writes the order of its siblings. A top-level node has no parent to list siblings from, so
// nothing moves and nothing is written.
void TQuilTreeView::ItemMove(int delta) {
    TDataSet* master = GetMasterDataSet();
    if (!master || !master->Active()) return;
    const TCursor cursor = Cursor();
    SetCursor(crHourGlass);
    // A write that fails reaches the layer, which shows it; the cursor
    // comes back first.
    try {
        TControlsDisabled disabled(master);
        TTreeNode* node = Selected();
        TTreeNode* parent = node ? node->Parent() : nullptr;
        if (parent) {
            if (delta < 0) {
                if (TTreeNode* previous = node->getPrevSibling()) node->MoveTo(previous, naInsert);
            } else if (delta > 0) {
                if (TTreeNode* next = node->getNextSibling()) {
                    // naInsert places a node before its target, so going down means inserting
                    // before the sibling after next. With A, B, C, moving A inserts it before C
                    // and gives B, A, C; moving B finds nothing after C and adds it at the end: A,
                    // C, B.
                    if (TTreeNode* after = next->getNextSibling())
                        node->MoveTo(after, naInsert);
                    else
                        node->MoveTo(next, naAdd);
                }
            }
            for (int i = 0; i < parent->Count(); ++i) {
                // A sibling without a record in the master is passed over and its number stays
                // unused.
                if (!ItemSelect(KeyOf(parent->Item(i)))) continue;
                master->Edit();
                int order = i + 1;
                SetFieldInteger(master, orderField_, order);
                master->Post();
            }
        }
    } catch (...) {
        SetCursor(cursor);
        throw;
    }
    SetCursor(cursor);
}

void TQuilTreeView::ItemDelete() {
    TDataSet* master = GetMasterDataSet();
    TTreeNode* node = Selected();
    if (!node || !ItemSelect(GetSelectedKey()) || !master->Active()) return;
    if (AppMessageBox(askDeleteItem_, true, MB_OKCANCEL | MB_ICONQUESTION, node->Text()) !=
        IDOK)
        return;
    // The record goes first: if the data set refuses, the exception leaves the node in place.
    master->Delete();
    node->Delete();
}

void TQuilTreeView::DragDrop(TObject* source, int x, int y) {
    TTreeView::DragDrop(source, x, y);
    TTreeNode* target = DropTarget();
    TTreeNode* dragged = Selected();
    TDataSet* master = GetMasterDataSet();
    if (source != this || !master_ || !target || !dragged || target == dragged) return;
    // Under its own descendant the link field would make a cycle.
    if (target->HasAsParent(dragged)) return;
    if (!master || !master->Active()) return;
    if (!askForMoveItem_.IsEmpty() &&
        AppMessageBox(askForMoveItem_, true, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    master->Edit();
    int link = KeyOf(target);
    SetFieldInteger(master, linkField_, link);
    // Posted before the node moves, so a refused write leaves the tree as it was.
    master->Post();
    dragged->MoveTo(target, naAddChild);
}

// Accepts a drag from this tree over any spot; DragDrop turns down the unsuitable targets.
void TQuilTreeView::DragOver(TObject* source, int, int, TDragState, bool& accept) {
    if (source == this) accept = true;
}

void TQuilTreeView::RecurseExpand() {
    if (TTreeNode* first = Items()->GetFirstNode()) RecurseExpand(first);
}

void TQuilTreeView::RecurseExpand(TTreeNode* node) {
    node->Expand(false);
    for (int i = 0; i < node->Count(); ++i)
        RecurseExpand(node->Item(i));
}
