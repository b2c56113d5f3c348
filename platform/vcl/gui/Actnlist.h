// Actnlist: TAction and TActionList, the commands that menu items and tool
// buttons share; and TShortCut, a key with its shift state.
//
// Invariants:
//   1. A control linked to an action shows the action's caption, hint,
//      image, enabled and visible state, and follows every later change of
//      them; clicking it runs Execute.
//   2. Execute runs OnExecute and answers true; without a handler, or when
//      the action is disabled, it does nothing and answers false. The
//      list's OnExecute runs first, for every action of the list whatever
//      runs it (a menu item, a tool button, a short cut, code): when it sets
//      handled, the action's own OnExecute does not run (Execute still
//      answers true, the action having been dealt with).
//   3. A short cut is the virtual key in the low byte with scShift, scCtrl
//      and scAlt above it, as the VCL packs it; 0 is none.
//   4. Links are plain pointers cleared when either side goes.
//   5. A button's tooltip is the hint with the action's short cut after it,
//      "Cancella la scheda corrente (Ctrl+Canc)"; a menu item shows the short
//      cut beside its caption.
#pragma once

#include "platform/vcl/core/Classes.h"
#include "platform/vcl/gui/Controls.h"

#include <functional>
#include <vector>

class TImageList;

using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;
TShortCut ShortCut(WORD key, TShiftState shift);
// "Ctrl+F11", "F12", "Ctrl+Shift+A"; empty for none.
AnsiString ShortCutToText(TShortCut shortCut);

class TAction;

// The list's event before any of its actions runs: handled set true stops
// the action there.
using TActionEvent = std::function<void(TAction* action, bool& handled)>;

// What a control keeps of the action it shows.
class TActionClient {
public:
    virtual ~TActionClient() = default;
    // The action changed one of the properties of invariant 1.
    virtual void ActionChanged() = 0;
    // The action goes.
    virtual void ActionFreed() = 0;
};

class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* owner);
    ~TActionList() override;

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TAction* Actions(int index) const;

    // Layer use: TAction joins and leaves.
    void AddAction(TAction* action);
    void RemoveAction(TAction* action);
    // Layer use: OnExecute for the action; true when it handled it.
    bool ExecuteAction(TAction* action);

    // Invariant 2.
    TActionEvent OnExecute;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TImageList* images_ = nullptr;
    std::vector<TAction*> actions_;
};

class TAction : public TComponent {
public:
    explicit TAction(TComponent* owner);
    ~TAction() override;

    TActionList* ActionList() const { return list_; }
    void SetActionList(TActionList* list);
    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    AnsiString Hint() const { return hint_; }
    void SetHint(const AnsiString& value);
    AnsiString Category() const { return category_; }
    void SetCategory(const AnsiString& value) { category_ = value; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);

    // Invariant 2.
    bool Execute();
    TNotifyEvent OnExecute;

    // Layer use: the controls that show the action.
    void AddClient(TActionClient* client);
    void RemoveClient(TActionClient* client);

private:
    void Changed();
    TActionList* list_ = nullptr;
    AnsiString caption_, hint_, category_;
    TShortCut shortCut_ = scNone;
    int imageIndex_ = -1;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    std::vector<TActionClient*> clients_;
};
