// Clscomponentnotify: the notification hub through which the data components
// tell one another about changes.
//
// Every participant owns one hub. Components that want to hear from the owner
// register with it as clients; the owner records, under the name of each link
// property, the components it listens to (its sources). A record
// (clsNotifyMessage) reaches a receiver synchronously, as message 0x8001
// through its Dispatch, inside the sender's own call.
//
// Invariants:
//   1. A slot of Clients or Sources may be empty; the lists are never
//      compacted, so a removal leaves its slot empty and later entries keep
//      their positions.
//   2. At most one entry per key in each list; keys compare without regard
//      to letter case. A client under a taken key is silently not registered.
//   3. While the hub delivers (Depth > 0) every further delivery through it
//      is dropped, never queued: this keeps a reaction from re-entering its
//      sender.
//   4. A receiver's exception never reaches the sender.
//   5. Destroying the hub sends kind 8 to every client and then kind 2048 to
//      its sources, both ignoring masks and NotifyEnabled, so no hub keeps a
//      pointer to a destroyed component.
//   6. Those two records reach no component that is being destroyed itself,
//      as when one owner frees a source and its client together. Linking
//      therefore also ties the two by free notification, and the survivor's
//      Notification(opRemove) makes its hub Forget the other.
#pragma once

#include "QuilBase/Clscollection.h"
#include "QuilBase/Clsstring.h"
#include "platform/vcl/core/Ansistring.h"
#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Messages.h"

#include <cstdint>
#include <functional>

// Notification kinds, one bit each, so that a client's mask can pick them.
enum enmNotifyMessage : std::int32_t {
    nmDisconnected = 1,
    nmConnected = 2,
    nmReloaded = 4,
    nmSourceDestroyed = 8,
    nmDataChanged = 16,
    nmCursorWillChange = 32,
    nmCursorChanged = 64,
    nmArrayIndexChanged = 128,
    nmRowAdded = 256,
    nmStructureChanged = 512,
    nmReloadRequest = 1024,
    nmClientRemoved = 2048,
};

// The message number of a delivered record (application base 0x8000 + 1).
inline constexpr unsigned int kNotifyMessage = 0x8001;
// The mask of a client that wants every kind.
inline constexpr int kAllKinds = 0xFFFF;

struct clsNotifyMessage {
    clsNotifyMessage(TComponent* sender, enmNotifyMessage kind, int queryHandle, int row)
        : Sender(sender), Kind(kind), QueryHandle(queryHandle), Row(row) {}

    TComponent* Sender;
    enmNotifyMessage Kind;
    int QueryHandle;
    int Row;
};

struct clsClient {
    clsClient(TComponent* component, const AnsiString& name, int mask)
        : Component(component), Name(name), Mask(mask) {}

    TComponent* Component;
    AnsiString Name;
    int Mask;
};

class clsComponentNotify {
public:
    using MessageHandler = std::function<void(const clsNotifyMessage*)>;

    explicit clsComponentNotify(TComponent* owner);
    clsComponentNotify(const clsComponentNotify&) = delete;
    clsComponentNotify& operator=(const clsComponentNotify&) = delete;
    ~clsComponentNotify();

    TComponent* GetOwner() const { return Owner; }
    int GetDepth() const { return Depth; }

    // Depth + 1; true when the hub was idle before.
    bool BeginNotify();
    // Depth - 1; true when the hub is idle after.
    bool EndNotify();
    bool IsIdle() const { return Depth == 0; }

    void AddClient(TComponent* client, int mask);
    void RemoveClient(TComponent* client);
    // Null for an empty slot or an index outside the list.
    clsClient* GetClient(int index) const;
    int GetClientCount() const { return Clients.Count(); }
    // The record under key names source from now on; a null source drops it.
    void SetSource(const quilbase::clsString& key, TComponent* source);
    TComponent* GetSource(const quilbase::clsString& key) const;
    int GetSourceCount() const { return Sources.Count(); }
    // Drops every record that names the component.
    void RemoveSource(TComponent* source);
    // Drops every client entry and source record that points at the
    // component, which is going away (invariant 6).
    void Forget(TComponent* component);

    void Notify(enmNotifyMessage kind);
    void Broadcast(const clsNotifyMessage* message);
    void Deliver(TComponent* target, const clsNotifyMessage* message);
    void DeliverKind(TComponent* target, enmNotifyMessage kind);
    void NotifyDestroyed();
    void ReleaseSources();
    void CallBack(const clsNotifyMessage* message);

    MessageHandler OnMessage;
    bool NotifyEnabled = true;
    bool UpdatesEnabled = true;

private:
    void SendToClients(const clsNotifyMessage* message, bool useMasks);

    TComponent* Owner;
    int Depth = 0;
    quilbase::clsCollection<clsClient, quilbase::clsString> Clients{true};
    quilbase::clsCollection<TComponent, quilbase::clsString> Sources{false};
};

// Holds back every delivery of a hub for a long change (invariant 3): one
// BeginNotify at construction, its EndNotify when the block ends, also by an
// exception. A null hub holds nothing.
class clsNotifyPause {
public:
    explicit clsNotifyPause(clsComponentNotify* hub) : hub_(hub) {
        if (hub_) hub_->BeginNotify();
    }
    ~clsNotifyPause() {
        if (hub_) hub_->EndNotify();
    }
    clsNotifyPause(const clsNotifyPause&) = delete;
    clsNotifyPause& operator=(const clsNotifyPause&) = delete;

private:
    clsComponentNotify* hub_;
};

// The linking pattern of every link property once its value has changed:
// self leaves fromHub, joins toHub with the mask and records to under key in
// its own hub (to null: the record goes). It notifies nothing, and ties self
// and to by free notification (invariant 6).
void LinkSource(TComponent* self, clsComponentNotify* ownHub, const quilbase::clsString& key,
                clsComponentNotify* fromHub, TComponent* to, clsComponentNotify* toHub,
                int mask = kAllKinds);

// The receiving rule every receiver's Dispatch applies: a record of kind
// 0x8001 is handed to handle (the receiver's NotifyMe) unless the receiver is
// being destroyed or its own hub is busy; true when the record was dropped
// (it must then not be passed on). Exceptions from handle are swallowed.
bool ReceiveNotification(TComponent* receiver, clsComponentNotify* hub, void* message,
                         const std::function<bool(const clsNotifyMessage*)>& handle);
