/*
 * Keeps a connected state and relays notification records between a control's sources and its
 * clients. Records come in through Dispatch, which hands them to NotifyMe; that reacts to the
 * kind, calls one of the empty hooks or Reload, and passes the record on while the control is
 * connected. SetConnected and Reload call each other: connecting runs Reload(false), and
 * Reload(true) goes down and up again through SetConnected. The hub in FNotify goes away with
 * BeginDestruction, so it can be null from then on.
 */
#include "components/controls/Zorvancontrol.h"

#include "QuilBase/Scopes.h"
#include "utilities/core/Clsmousewait.h"

TZorvanControl::TZorvanControl(TComponent* owner) : TCustomControl(owner) {
    SetBounds(Left(), Top(), 32, 32);
    FNotify = std::make_unique<clsComponentNotify>(this);
}

TZorvanControl::~TZorvanControl() {
    BeginDestruction();
}

void TZorvanControl::BeginDestruction() {
    Destroying();
    // csDestroying is set by now, so SetConnected only clears the flag and returns before it
    // broadcasts, calls the handler or repaints.
    SetConnected(false);
    FNotify.reset();
}

// --- Properties ----------------------------------------------------------------

void TZorvanControl::SetConnected(const bool value) {
    if (value == FConnected) return;
    // FConnected is still false while Reload(false) runs, so the SetConnected(false) inside it
    // returns at once. If Reload answers false, the nmDisconnected record below still goes out,
    // and clients learn that the attempt failed.
    FConnected = value ? Reload(false) : false;
    if (IsDestroying()) return;
    const clsNotifyMessage message(this, FConnected ? nmConnected : nmDisconnected, 0, 0);
    if (FNotify) FNotify->Broadcast(&message);
    if (OnConnectedChanged) OnConnectedChanged(this);
    Repaint();
}

void TZorvanControl::SetReadOnly(const bool value) {
    if (value != FReadOnly) FReadOnly = value;
}

void TZorvanControl::SetNotifyEnabled(bool value) {
    if (FNotify && value != FNotify->NotifyEnabled) FNotify->NotifyEnabled = value;
}

bool TZorvanControl::GetNotifyEnabled() const {
    return FNotify && FNotify->NotifyEnabled;
}

void TZorvanControl::SetAutoConnect(bool value) {
    if (value != FAutoConnect) FAutoConnect = value;
}

void TZorvanControl::SetShowName(bool value) {
    if (value == FShowName) return;
    FShowName = value;
    Repaint();
}

// --- Hooks and reactions -----------------------------------------------------------

void TZorvanControl::DataChanged(const clsNotifyMessage* /*message*/) {}

void TZorvanControl::CursorChanged(const clsNotifyMessage* /*message*/) {}

void TZorvanControl::ArrayIndexChanged(const clsNotifyMessage* /*message*/) {}

void TZorvanControl::CursorWillChange(const clsNotifyMessage* /*message*/) {}

bool TZorvanControl::NotifyMe(const clsNotifyMessage* message) {
    if (!message) return false;
    // Whatever a hook or a reload raises ends here and answers false, so it does not travel back
    // into the sender.
    return quilbase::Quietly(false, [&] {
        bool passOn = true;
        switch (message->Kind) {
        case nmDisconnected:
            SetConnected(false);
            break;
        case nmConnected:
            // The control re-announces the connection itself (its own kind
            // 2, or 1 when connecting fails) instead of passing the source's.
            if (FAutoConnect) {
                SetConnected(true);
                passOn = false;
            } else {
                CursorChanged(message);
            }
            break;
        case nmReloaded:
        case nmStructureChanged:
        case nmReloadRequest:
            if (FConnected) Reload(true);
            break;
        case nmSourceDestroyed:
            SetConnected(false);
            if (FNotify) FNotify->RemoveSource(message->Sender);
            break;
        case nmDataChanged:
            if (FConnected) DataChanged(message);
            break;
        case nmCursorWillChange:
            if (FConnected) CursorWillChange(message);
            break;
        case nmCursorChanged:
            if (FConnected) CursorChanged(message);
            break;
        case nmArrayIndexChanged:
            if (FConnected) ArrayIndexChanged(message);
            break;
        case nmClientRemoved:
            if (FNotify) FNotify->RemoveClient(message->Sender);
            break;
        default:
            break;
        }
        // Tested after the reaction: a record that has just disconnected the control stops here,
        // while a reload that connected again lets its record through.
        if (FConnected && FNotify) {
            if (passOn) FNotify->Broadcast(message);
            FNotify->CallBack(message);
        }
        return true;
    });
}

bool TZorvanControl::Reload(const bool connect) {
    const clsMouseWait wait;
    if (IsDestroying()) return false;
    try {
        SetConnected(false);
        if (connect) SetConnected(true);
        return true;
    } catch (...) {
        // A client may raise after FConnected was set, so the state is taken back before the
        // failure is answered.
        SetConnected(false);
        return false;
    }
}

void TZorvanControl::Dispatch(void* message) {
    if (ReceiveNotification(this, FNotify.get(), message,
                            [this](const clsNotifyMessage* m) { return NotifyMe(m); }))
        return;
    TCustomControl::Dispatch(message);
}

void TZorvanControl::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && FNotify) FNotify->Forget(component);
    TCustomControl::Notification(component, operation);
}

void TZorvanControl::Paint() {
    // The icon and name of a design surface have no place at run time.
}
