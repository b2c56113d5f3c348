// Archivesocketserver: clsZorvanServer, the socket server of the remote
// archive's server component (Zorvanserver).
//
// Each request a connection thread receives reaches OnPacket, which lets a
// login wait what it owes (outside every lock), then lets the component
// evaluate the request under the component's lock; a connection that ends
// reaches OnConnectionEnded, which ends its session under the same lock.
//
// Invariants:
//   1. NewClient makes, for every accepted handle, a client socket owned by
//      this server whose thread is never started: the connection thread
//      (Connectionthread) is its only reader.
//   2. Lock order: the component's lock first, then the server's
//      (OnDisconnect, OnConnectionEnded; CloseDeadClients calls OnClosed
//      outside the server's lock).
//   3. Its own thread part is never started.
//   4. Ending a peer runs both its steps (what the component keeps of it,
//      then the drop from the list) whatever the first raised, and logs why
//      a step failed in the component's log after the component's lock.
//   5. A request whose connection has ended (either end closed it, or the
//      peer reset it) by the time it holds the component's lock is dropped
//      unanswered and logged: the peer may be back on another connection,
//      and what that one reads must not change after it (an insert done
//      later). A request once evaluated has been evaluated before any
//      request of a connection the peer opened after that end.
#pragma once

#include "remote/Clssocketserver.h"

class TZorvanServer;

namespace qsockets {

class clsZorvanServer : public clsSocketServer {
public:
    explicit clsZorvanServer(TZorvanServer* owner);
    ~clsZorvanServer() override;

    bool OnPacket(clsTcpPacket* packet) override;
    void OnDisconnect(const quilbase::clsString& peer) override;
    clsSocketClient* NewClient(int handle) override;
    bool OnClosed(clsSocketClient* client) override;
    // Ends that session alone, never one listed under the same peer text,
    // and leaves the other connections running.
    void OnConnectionEnded(const quilbase::clsString& peer, int session,
                           std::uint64_t load) override;
    // The connection cap and the share of one address before login, of the
    // remote settings.
    int ConnectionCap() const override;
    int LoginShare() const override;
    // The frame of error 7 (the server is full).
    std::string_view FullReply() const override;
    // To the component's log (TQuilTcpServer::Log); without a component, to
    // the socket log.
    void LogEvent(const quilbase::clsString& text) override;

    TZorvanServer* Component() const { return owner_; }

protected:
    bool StartsClients() const override { return false; }

private:
    // Under the component's lock: the request's connection ended before its
    // evaluation began (invariant 5).
    bool EndedBeforeItsTurn(const clsTcpPacket& packet);

    TZorvanServer* owner_;
};

} // namespace qsockets
