/*
 * Keeps a tree of menu items and turns it into a Qt menu when a popup is shown. An item's own
 * values and those of its linked action are merged on reading, so FillQMenu picks up the action's
 * current state at each popup. A pick comes back through the QAction to the item's Click, which
 * runs the action or OnClick.
 */
#include "platform/vcl/gui/Menus.h"

#include "platform/vcl/gui/Bridge.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <algorithm>

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Unlinks both ways, so the action, the parent and the sub-items keep no pointer to this item; the
// sub-items are not deleted here.
TMenuItem::~TMenuItem() {
    Destroying();
    SetAction(nullptr);
    if (parent_) parent_->Remove(this);
    for (TMenuItem* item : std::vector<TMenuItem*>(items_))
        item->parent_ = nullptr;
}

AnsiString TMenuItem::Caption() const {
    return action_ && caption_.IsEmpty() ? action_->Caption() : caption_;
}

TShortCut TMenuItem::ShortCut() const {
    return action_ && shortCut_ == scNone ? action_->ShortCut() : shortCut_;
}

// Both must agree: an item left enabled is still off while its action is disabled.
bool TMenuItem::Enabled() const {
    return enabled_ && (!action_ || action_->Enabled());
}

bool TMenuItem::Visible() const {
    return visible_ && (!action_ || action_->Visible());
}

void TMenuItem::SetAction(TAction* action) {
    if (action_) action_->RemoveClient(this);
    action_ = action;
    if (action_) action_->AddClient(this);
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) {
    if (!item || item->parent_ == this) return;
    if (item->parent_) item->parent_->Remove(item);
    item->parent_ = this;
    items_.push_back(item);
}

void TMenuItem::Remove(TMenuItem* item) {
    auto at = std::find(items_.begin(), items_.end(), item);
    if (at == items_.end()) return;
    items_.erase(at);
    item->parent_ = nullptr;
}

void TMenuItem::Click() {
    if (IsLine() || !Enabled()) return;
    if (action_) {
        action_->Execute();
        return;
    }
    if (OnClick) OnClick(this);
}

void TMenuItem::FillQMenu(QMenu* menu) {
    for (TMenuItem* item : items_) {
        if (!item->Visible()) continue;
        if (item->IsLine()) {
            menu->addSeparator();
            continue;
        }
        QString text = ToQString(item->Caption());
        if (item->Count() > 0) {
            item->FillQMenu(menu->addMenu(text));
            continue;
        }
        // The key shows after a tab, in the names the program's hints use
        // ("Ctrl+Canc"); the window's short cut runs it.
        const AnsiString keys = ShortCutToText(item->ShortCut());
        if (!keys.IsEmpty()) text += QLatin1Char('\t') + ToQString(keys);
        QAction* a = menu->addAction(text);
        a->setEnabled(item->Enabled());
        // With the QAction as context the connection ends when the menu goes; item must live until
        // then.
        QObject::connect(a, &QAction::triggered, a,
                         [a, item] { RunHandler(a, [item] { item->Click(); }); });
    }
}

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(std::make_unique<TMenuItem>(nullptr)) {}

TMenu::~TMenu() {
    Destroying();
}

void TPopupMenu::Popup(int x, int y) {
    // Runs before the menu is filled, so changes the handler makes to the items show in this
    // popup.
    if (OnPopup) OnPopup(this);
    QMenu menu;
    Items()->FillQMenu(&menu);
    menu.exec(QPoint(x, y));
}
