/*
 * Passes change records from one component to those registered with its hub, and remembers which
 * components that owner listens to. A change travels from Notify through Broadcast and
 * SendToClients to Deliver, which calls the target's Dispatch; there ReceiveNotification unpacks
 * the record for the receiver's handler. Depth is shared by both directions: while it is above
 * zero the hub neither sends nor accepts. LinkSource keeps the client list of one hub and the
 * source list of the other in step.
 */
#include "components/data/Clscomponentnotify.h"

#include "QuilBase/Scopes.h"
#include "utilities/core/Utilitiescomuni.h"

#include <exception>

using quilbase::clsString;

namespace {

bool IsDestroying(const TComponent* component) {
    return component->ComponentState().Contains(csDestroying);
}

clsString KeyOf(const TComponent* component) {
    // The key is the name at the time of the call, so RemoveClient finds a client only under the
    // name it was registered with.
    return ToCls(component->Name());
}

} // namespace

clsComponentNotify::clsComponentNotify(TComponent* owner) : Owner(owner) {}

clsComponentNotify::~clsComponentNotify() {
    // Both steps send Owner as the Sender, so the hub has to be destroyed while its owner still
    // exists.
    NotifyDestroyed();
    ReleaseSources();
}

bool clsComponentNotify::BeginNotify() {
    // Depth rises even when the answer is false, so every call needs its EndNotify.
    return Depth++ == 0;
}

bool clsComponentNotify::EndNotify() {
    return --Depth == 0;
}

void clsComponentNotify::AddClient(TComponent* client, int mask) {
    if (!client) return;
    const clsString key = KeyOf(client);
    if (Clients.Find(key) >= 0) return;
    auto* entry = new clsClient(client, client->Name(), mask);
    // An entry the list did not take still belongs to this method.
    if (Clients.Add(key, entry) < 0) delete entry;
}

void clsComponentNotify::RemoveClient(TComponent* client) {
    if (!client) return;
    const int at = Clients.Find(KeyOf(client));
    if (at >= 0) Clients.DeleteAt(at);
}

clsClient* clsComponentNotify::GetClient(int index) const {
    return Clients.GetValue(index);
}

void clsComponentNotify::SetSource(const clsString& key, TComponent* source) {
    const int at = Sources.Find(key);
    if (at >= 0) Sources.DeleteAt(at);
    if (source) Sources.Add(key, source);
}

TComponent* clsComponentNotify::GetSource(const clsString& key) const {
    const int at = Sources.Find(key);
    return at < 0 ? nullptr : Sources.GetValue(at);
}

void clsComponentNotify::RemoveSource(TComponent* source) {
    // One component may stand under several keys, hence the repeated search; a null source ends
    // the loop before anything is deleted.
    for (int at = Sources.IndexOfValue(source); source && at >= 0;
         at = Sources.IndexOfValue(source))
        Sources.DeleteAt(at);
}

void clsComponentNotify::Forget(TComponent* component) {
    if (!component) return;
    // Compared by pointer, not by key, so a change of name does not hide the entry.
    for (int i = 0; i < Clients.Count(); ++i)
        if (const clsClient* client = Clients.GetValue(i); client && client->Component == component)
            Clients.DeleteAt(i);
    RemoveSource(component);
}

void clsComponentNotify::Notify(enmNotifyMessage kind) {
    const clsNotifyMessage message(Owner, kind, 0, 0);
    Broadcast(&message);
}

void clsComponentNotify::Broadcast(const clsNotifyMessage* message) {
    if (!NotifyEnabled || !message) return;
    SendToClients(message, true);
}

void clsComponentNotify::SendToClients(const clsNotifyMessage* message, bool useMasks) {
    // The count is taken once, so clients appended by a reaction do not get the record that caused
    // it.
    const int slots = Clients.Count();
    for (int i = 0; i < slots; ++i) {
        // A receiver's failure stays with the receiver.
        quilbase::Quietly([&] {
            // Read afresh for each slot, because an earlier receiver may have removed this client.
            const clsClient* client = Clients.GetValue(i);
            if (!client || !client->Component || IsDestroying(client->Component)) return;
            // A mask of 24 (8 + 16) lets nmDataChanged through, as 24 & 16 is 16, and stops
            // nmCursorChanged, as 24 & 64 is 0.
            if (useMasks && (client->Mask & message->Kind) == 0) return;
            Deliver(client->Component, message);
        });
    }
}

void clsComponentNotify::Deliver(TComponent* target, const clsNotifyMessage* message) {
    const bool first = BeginNotify();
    if (first && target && !IsDestroying(target)) {
        TMessage record;
        record.Msg = kNotifyMessage;
        record.WParam = 0;
        // Only the address travels, and Notify and DeliverKind keep the record on their stack, so
        // a receiver must not hold on to it after Dispatch returns.
        record.LParam = reinterpret_cast<LPARAM>(message);
        record.Result = 0;
        // An exception escaping here would skip EndNotify, and the hub would stay busy and drop
        // all later deliveries.
        quilbase::Quietly([&] { target->Dispatch(&record); });
    }
    EndNotify();
}

void clsComponentNotify::DeliverKind(TComponent* target, enmNotifyMessage kind) {
    const clsNotifyMessage message(Owner, kind, 0, 0);
    Deliver(target, &message);
}

void clsComponentNotify::NotifyDestroyed() {
    // Every client hears it, whatever its mask and the enabled switch: a
    // client left unaware would keep this owner as a source and call it
    // after it is gone.
    const clsNotifyMessage message(Owner, nmSourceDestroyed, 0, 0);
    SendToClients(&message, false);
}

void clsComponentNotify::ReleaseSources() {
    // DeleteAt empties a slot without moving the later ones, so counting upwards misses none.
    for (int i = 0; i < Sources.Count(); ++i) {
        quilbase::Quietly([&] {
            if (TComponent* source = Sources.GetValue(i)) {
                DeliverKind(source, nmClientRemoved);
                Sources.DeleteAt(i);
            }
        });
    }
}

void clsComponentNotify::CallBack(const clsNotifyMessage* message) {
    if (OnMessage && message && message->Kind != nmDisconnected) OnMessage(message);
}

void LinkSource(TComponent* self, clsComponentNotify* ownHub, const clsString& key,
                clsComponentNotify* fromHub, TComponent* to, clsComponentNotify* toHub, int mask) {
    // Leaving comes before joining: with the same hub on both sides, AddClient would refuse the
    // taken key and RemoveClient would then drop the only entry.
    if (fromHub) fromHub->RemoveClient(self);
    if (toHub) toHub->AddClient(self, mask);
    if (ownHub) ownHub->SetSource(key, to);
    if (self && to) {
        // Both ways: one owner announces only the components that asked.
        self->FreeNotification(to);
        to->FreeNotification(self);
    }
}

bool ReceiveNotification(TComponent* receiver, clsComponentNotify* hub, void* message,
                         const std::function<bool(const clsNotifyMessage*)>& handle) {
    auto* record = static_cast<TMessage*>(message);
    if (!receiver || !hub || !record || IsDestroying(receiver) || record->Msg != kNotifyMessage)
        return false;
    if (!hub->IsIdle()) return true;
    // The handler's answer is not used: a handled record also returns false, and the caller goes
    // on to its base Dispatch.
    quilbase::Quietly([&] { handle(reinterpret_cast<const clsNotifyMessage*>(record->LParam)); });
    return false;
}
