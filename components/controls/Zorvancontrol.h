// Zorvancontrol: TZorvanControl, the base of the data components that take
// part in the notification chains as full members: the data set, the data
// source and the custom-drawn bound controls.
//
// It owns a hub, keeps the connected state, connects itself when its source
// connects (AutoConnect), reloads when its source reloads, passes what its
// sources announce on to its own clients, and gives its descendants four
// empty hooks for data, cursor and array-index changes. Linking to a source
// is the descendants' business (their link properties); what a record does
// to this control is the table of NotifyMe:
//
//   kind                 reaction                                pass on
//   1 disconnected       SetConnected(false)                     (never: not connected)
//   2 connected          AutoConnect: SetConnected(true)         no
//                        else: CursorChanged                     yes
//   4, 512, 1024         connected: Reload(true)                 yes
//   8 source destroyed   SetConnected(false), forget the sender  (never)
//   16 / 32 / 64 / 128   connected: DataChanged / CursorWill-    yes
//                        Change / CursorChanged / ArrayIndex-
//                        Changed
//   2048 client removed  forget the sender as a client           yes
//   any other            nothing                                 yes
//
// Invariants:
//   1. Connected changes only in SetConnected. Every change, and a failed
//      attempt to connect, goes to the clients as kind 2 or 1 with this
//      control as Sender, then to OnConnectedChanged, then the control
//      repaints; while the control is destroyed it changes quietly (its
//      hub's kind 8 tells the clients).
//   2. A record is passed on with its Sender unchanged, and only while the
//      control is connected after its reaction; a connected control then
//      also calls its hub's CallBack with it.
//   3. A record reaches NotifyMe only through Dispatch, while the control's
//      own hub is idle (a busy or held hub drops it).
//   4. Every destructor of the family calls BeginDestruction first: the
//      clients hear kind 8 while the whole object still exists.
//   5. At run time Paint draws nothing (the layer has no design surface).
//
// Published properties it adds, with the defaults forms leave unstored:
// ReadOnly, Connected and ShowName false; Color clWindow; NotifyEnabled and
// AutoConnect false, although both start true, so forms store "True" for
// them. The inherited ones (Visible, Top, Left, Width, Height, Font, Align,
// PopupMenu, Enabled, Anchors, OnEnter, OnExit) keep theirs.
#pragma once

#include "components/data/Clscomponentnotify.h"
#include "platform/vcl/gui/Controls.h"

#include <memory>

class TZorvanControl : public TCustomControl {
public:
    explicit TZorvanControl(TComponent* owner);
    ~TZorvanControl() override;

    void SetConnected(const bool value);
    bool GetConnected() const { return FConnected; }
    void SetReadOnly(const bool value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetNotifyEnabled(bool value);
    bool GetNotifyEnabled() const;
    void SetAutoConnect(bool value);
    bool GetAutoConnect() const { return FAutoConnect; }
    void SetShowName(bool value);
    bool GetShowName() const { return FShowName; }

    // The control's hub; null only while the control is destroyed.
    clsComponentNotify* GetNotify() const { return FNotify.get(); }

    // --- Virtual operations, in slot order ----------------------------------
    virtual void DataChanged(const clsNotifyMessage* message);
    virtual void CursorChanged(const clsNotifyMessage* message);
    virtual void ArrayIndexChanged(const clsNotifyMessage* message);
    virtual void CursorWillChange(const clsNotifyMessage* message);
    // The table of the header; false for a null record or a failure inside.
    virtual bool NotifyMe(const clsNotifyMessage* message);
    // The base: disconnects, and connects again when asked (kinds 1, 2),
    // under the hourglass; false while destroyed or on a failure.
    virtual bool Reload(const bool connect);

    void Dispatch(void* message) override;

    TNotifyEvent OnConnectedChanged;

protected:
    void Paint() override;
    // A linked component that goes is dropped from the hub; descendants
    // clear their link properties here too.
    void Notification(TComponent* component, TOperation operation) override;
    bool IsDestroying() const { return ComponentState().Contains(csDestroying); }
    // Invariant 4: marks the control destroyed, disconnects quietly and
    // deletes the hub (kind 8 to the clients, 2048 to the sources). Runs
    // once; later calls do nothing.
    void BeginDestruction();

private:
    bool FReadOnly = false;
    bool FConnected = false;
    bool FAutoConnect = true;
    bool FShowName = false;
    std::unique_ptr<clsComponentNotify> FNotify;
};
