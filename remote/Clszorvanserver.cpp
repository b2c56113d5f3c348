/*
 * Passes socket server events to the owning component, running the owner's work between its Lock
 * and UnLock so that connection threads take turns. Without an owner, packets go unanswered and
 * disconnections go straight to the base class.
 */
#include "remote/Clszorvanserver.h"

#include "remote/Clssocketclient.h"
#include "remote/Zorvanserver.h"

namespace qsockets {

using quilbase::clsString;

clsZorvanServer::clsZorvanServer(TZorvanServer* owner)
    : clsSocketServer("127.0.0.1:8080"), owner_(owner) {}

// Stops here, not in the base destructor, because virtual calls made there no longer reach these
// overrides.
clsZorvanServer::~clsZorvanServer() {
    StopAndWait();
    DisconnectAll();
}

bool clsZorvanServer::OnPacket(clsTcpPacket* packet) {
    if (!owner_ || !packet) return false;
    owner_->Lock();
    bool answer = false;
    try {
        // An exception becomes false, so UnLock below is still reached.
        answer = owner_->EvaluatePacket(packet);
    } catch (...) {
        answer = false;
    }
    owner_->UnLock();
    return answer;
}

void clsZorvanServer::OnDisconnect(const clsString& peer) {
    if (!owner_) {
        clsSocketServer::OnDisconnect(peer);
        return;
    }
    owner_->Lock();
    try {
        owner_->Disconnect(peer);
        clsSocketServer::OnDisconnect(peer);
    } catch (...) {
    }
    owner_->UnLock();
}

void clsZorvanServer::OnConnectionEnded(const clsString& peer, int session) {
    if (!owner_) {
        clsSocketServer::OnDisconnect(peer);
        return;
    }
    owner_->Lock();
    try {
        // Ends the session by number, where OnDisconnect goes by peer text.
        owner_->EndSession(session);
        clsSocketServer::OnDisconnect(peer);
    } catch (...) {
    }
    owner_->UnLock();
}

clsSocketClient* clsZorvanServer::NewClient(int handle) {
    return new clsSocketClient(this, handle, true);
}

// Returns true even for a null client, which has no peer to disconnect.
bool clsZorvanServer::OnClosed(clsSocketClient* client) {
    if (client) OnDisconnect(client->PeerText());
    return true;
}

} // namespace qsockets
