/*
 * Builds, names and runs the commands that controls share. A setter of an action stores the value
 * and calls Changed, which calls back the clients registered with AddClient. Action and list point
 * at each other, and SetActionList keeps both sides in step, also when either one is destroyed.
 * Execute asks the list's event before the action's own handler.
 */
#include "platform/vcl/gui/Actnlist.h"

#include "platform/vcl/gui/Imglist.h"

#include <algorithm>

// Only the low byte of key is kept, so the flags above it cannot be disturbed: VK_F11 (0x7A) with
// ssCtrl gives 0x407A.
TShortCut ShortCut(WORD key, TShiftState shift) {
    TShortCut result = static_cast<TShortCut>(key & 0xFF);
    if (shift.Contains(ssShift)) result |= scShift;
    if (shift.Contains(ssCtrl)) result |= scCtrl;
    if (shift.Contains(ssAlt)) result |= scAlt;
    return result;
}

namespace {

// Digits and letters have their character as virtual key, so the code is the name. An empty result
// tells ShortCutToText that the key has no text.
AnsiString KeyName(WORD key) {
    if (key >= VK_F1 && key <= VK_F1 + 23) return "F" + IntToStr(key - VK_F1 + 1);
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(char(key));
    switch (key) {
    case VK_DELETE:
        return "Canc";
    case VK_INSERT:
        return "Ins";
    case VK_RETURN:
        return "Invio";
    case VK_ESCAPE:
        return "Esc";
    default:
        return AnsiString();
    }
}

} // namespace

// A key without a name gives an empty text even when shift flags are set. The prefixes have a
// fixed order: 0x6041 becomes "Ctrl+Shift+A".
AnsiString ShortCutToText(TShortCut shortCut) {
    AnsiString name = KeyName(shortCut & 0xFF);
    if (name.IsEmpty()) return AnsiString();
    AnsiString prefix;
    if (shortCut & scCtrl) prefix += "Ctrl+";
    if (shortCut & scShift) prefix += "Shift+";
    if (shortCut & scAlt) prefix += "Alt+";
    return prefix + name;
}

// --- TActionList ----------------------------------------------------------------

TActionList::TActionList(TComponent* owner) : TComponent(owner) {}

// Runs over a copy, because SetActionList(nullptr) calls RemoveAction, which erases from actions_
// during the loop.
TActionList::~TActionList() {
    Destroying();
    for (TAction* a : std::vector<TAction*>(actions_))
        a->SetActionList(nullptr);
}

// The free notification is what lets Notification clear images_ when the image list is destroyed
// first.
void TActionList::SetImages(TImageList* images) {
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images_) FreeNotification(images_);
}

TAction* TActionList::Actions(int index) const {
    if (index < 0 || index >= ActionCount()) return nullptr;
    return actions_[static_cast<std::size_t>(index)];
}

// An action already in the list is not added again, so Actions and ActionCount see it once.
void TActionList::AddAction(TAction* action) {
    if (std::find(actions_.begin(), actions_.end(), action) == actions_.end())
        actions_.push_back(action);
}

void TActionList::RemoveAction(TAction* action) {
    actions_.erase(std::remove(actions_.begin(), actions_.end(), action), actions_.end());
}

// handled starts false: with no event, or one that leaves it alone, Execute goes on to the
// action's own handler.
bool TActionList::ExecuteAction(TAction* action) {
    bool handled = false;
    if (OnExecute) OnExecute(action, handled);
    return handled;
}

void TActionList::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == images_) images_ = nullptr;
}

// --- TAction --------------------------------------------------------------------

TAction::TAction(TComponent* owner) : TComponent(owner) {}

TAction::~TAction() {
    Destroying();
    SetActionList(nullptr);
    for (TActionClient* c : std::vector<TActionClient*>(clients_))
        c->ActionFreed();
}

// The old list is left before list_ is overwritten, so an action is never left behind in a list it
// no longer points to.
void TAction::SetActionList(TActionList* list) {
    if (list_ == list) return;
    if (list_) list_->RemoveAction(this);
    list_ = list;
    if (list_) list_->AddAction(this);
}

// The copy keeps the loop valid when a client adds or removes clients from within ActionChanged.
void TAction::Changed() {
    for (TActionClient* c : std::vector<TActionClient*>(clients_))
        c->ActionChanged();
}

void TAction::SetCaption(const AnsiString& value) {
    caption_ = value;
    Changed();
}

void TAction::SetHint(const AnsiString& value) {
    hint_ = value;
    Changed();
}

void TAction::SetShortCut(TShortCut value) {
    shortCut_ = value;
    Changed();
}

void TAction::SetImageIndex(int value) {
    imageIndex_ = value;
    Changed();
}

void TAction::SetEnabled(bool value) {
    enabled_ = value;
    Changed();
}

void TAction::SetVisible(bool value) {
    visible_ = value;
    Changed();
}

void TAction::SetChecked(bool value) {
    checked_ = value;
    Changed();
}

// The handler test comes before the list's event, so an action without OnExecute does not reach
// that event.
bool TAction::Execute() {
    if (!enabled_ || !OnExecute) return false;
    if (list_ && list_->ExecuteAction(this)) return true;
    // The list's event may have disabled the action or taken its handler.
    if (OnExecute) OnExecute(this);
    return true;
}

void TAction::AddClient(TActionClient* client) {
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
        clients_.push_back(client);
}

void TAction::RemoveClient(TActionClient* client) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}
