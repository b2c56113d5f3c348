// Menus: TMenuItem, TMainMenu and TPopupMenu.
//
// Invariants:
//   1. A menu item linked to an action shows its caption and short cut and
//      runs it when clicked; an item without one runs OnClick.
//   2. The caption "-" makes a separator, which is never clicked.
//   3. Items own their sub-items; Items(i) outside 0 .. Count() - 1 is null.
//   4. A popup menu shows at a screen point through Qt and runs the item the
//      user picks, as the item's Click would.
#pragma once

#include "platform/vcl/gui/Actnlist.h"

#include <memory>
#include <vector>

class QMenu;

class TMenuItem : public TComponent, private TActionClient {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    AnsiString Caption() const;
    void SetCaption(const AnsiString& value) { caption_ = value; }
    TShortCut ShortCut() const;
    void SetShortCut(TShortCut value) { shortCut_ = value; }
    TAction* Action() const { return action_; }
    void SetAction(TAction* action);
    bool Enabled() const;
    void SetEnabled(bool value) { enabled_ = value; }
    bool Visible() const;
    void SetVisible(bool value) { visible_ = value; }
    bool IsLine() const { return caption_ == "-"; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return parent_; }
    // Takes item as a sub-item (the item keeps its owner for freeing).
    void Add(TMenuItem* item);
    void Remove(TMenuItem* item);

    // Runs the action or OnClick (invariant 1).
    virtual void Click();
    TNotifyEvent OnClick;

    // Layer use: fills menu with the sub-items.
    void FillQMenu(QMenu* menu);

private:
    void ActionChanged() override {}
    void ActionFreed() override { action_ = nullptr; }
    AnsiString caption_;
    TShortCut shortCut_ = scNone;
    TAction* action_ = nullptr;
    bool enabled_ = true;
    bool visible_ = true;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    // The root whose sub-items are the menu's items.
    TMenuItem* Items() const { return items_.get(); }
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images) { images_ = images; }

private:
    std::unique_ptr<TMenuItem> items_;
    TImageList* images_ = nullptr;
};

class TMainMenu : public TMenu {
public:
    using TMenu::TMenu;
};

class TPopupMenu : public TMenu {
public:
    using TMenu::TMenu;
    // Shows the menu at screen point (x, y) (invariant 4).
    void Popup(int x, int y);
    TNotifyEvent OnPopup;
};
