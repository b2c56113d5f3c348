#include "remote/Archivesocketserver.h"

#include "QuilBase/Basesettings.h"
#include "remote/Connectionthread.h"
#include "remote/Endsteps.h"
#include "remote/Threadedsocket.h"
#include "remote/Zorvancommands.h"
#include "remote/Zorvanserver.h"

#include <string>

namespace qsockets {

using quilbase::clsString;

clsZorvanServer::clsZorvanServer(TZorvanServer* owner)
    : clsSocketServer("127.0.0.1:8080"), owner_(owner) {}

clsZorvanServer::~clsZorvanServer() {
    StopAndWait();
    DisconnectAll();
}

bool clsZorvanServer::OnPacket(clsTcpPacket* packet) {
    if (!owner_ || !packet) return false;
    // A login waits its turn and what it owes here, before the lock; the
    // next attempt of its count has the turn once this one is evaluated.
    TZorvanServer::LoginTurn turn;
    if (!owner_->AwaitLoginTurn(*packet, turn)) return false;
    bool evaluated = false;
    {
        // The evaluation answers a request that raises itself; the lock goes
        // however it ends.
        const TZorvanServer::ArchiveHold held(*owner_);
        if (EndedBeforeItsTurn(*packet)) return false;
        evaluated = owner_->EvaluatePacket(packet);
    }
    // A refused login's answer waits the rest of what it owes, outside the
    // lock.
    return owner_->AwaitLoginAnswer(*packet, turn) && evaluated;
}

bool clsZorvanServer::EndedBeforeItsTurn(const clsTcpPacket& packet) {
    const auto* request = dynamic_cast<const clsConnectionPacket*>(&packet);
    if (!request || !request->Connection() || !ConnectionEnded(*request->Connection()))
        return false;
    LogEvent("request from " + request->Peer() + " dropped: its connection ended first");
    return true;
}

namespace {

// Ends what the component keeps of a peer (end), then drops the peer's
// client, both under the component's lock; without a component, the drop.
// The drop runs even when the end raised, also for want of memory; why
// either raised goes to the component's log once the lock is let go.
template <class End>
void EndPeer(TZorvanServer* owner, clsZorvanServer& server, const clsString& peer, End end) {
    if (!owner) {
        server.clsSocketServer::OnDisconnect(peer);
        return;
    }
    clsEndSteps steps;
    {
        const TQuilTcpBase::Hold held(*owner);
        steps.Run("ending what is kept of it", end);
        steps.Run("dropping it", [&] { server.clsSocketServer::OnDisconnect(peer); });
    }
    if (steps.Failed()) owner->Log("peer " + peer + " not dropped cleanly: " + steps.Reason());
}

} // namespace

void clsZorvanServer::OnDisconnect(const clsString& peer) {
    EndPeer(owner_, *this, peer, [&] { owner_->Disconnect(peer); });
}

void clsZorvanServer::OnConnectionEnded(const clsString& peer, int session, std::uint64_t load) {
    EndPeer(owner_, *this, peer, [&] { owner_->EndSession(session, load, peer); });
}

void clsZorvanServer::LogEvent(const clsString& text) {
    if (owner_)
        owner_->Log(text);
    else
        clsSocketServer::LogEvent(text);
}

std::string_view clsZorvanServer::FullReply() const {
    // Made once: a flood at the cap costs no packet each.
    static const std::string frame = [] {
        clsTcpPacket packet;
        packet.Reset();
        packet.Pack_int(kRemoteServerFull);
        quilbase::clsCompressLZ packer(9);
        if (!PackFrameBlock(packer, packet.c_str(), packet.Length())) return std::string();
        clsString bytes;
        bytes.AppendVarUInt32(static_cast<std::uint32_t>(packer.ResultLength()));
        bytes.Append(reinterpret_cast<const char*>(packer.Result()), packer.ResultLength());
        return bytes.ToStd();
    }();
    return frame;
}

int clsZorvanServer::ConnectionCap() const {
    return quilbase::GetRemoteSettings().connectionCap;
}

int clsZorvanServer::LoginShare() const {
    return quilbase::GetRemoteSettings().loginShare;
}

clsSocketClient* clsZorvanServer::NewClient(int handle) {
    return new clsSocketClient(this, handle, true);
}

bool clsZorvanServer::OnClosed(clsSocketClient* client) {
    if (client) OnDisconnect(client->PeerText());
    return true;
}

} // namespace qsockets
