// Clssocketserver: clsSocketServer, a listening socket with the list of the
// client sockets it accepted and a thread part that can run an accept loop.
//
// A plain server runs its own loop (Execute): it accepts text-mode clients,
// starts each one's thread and stops when told "exit" (any letter case)
// through its input queue. The remote archive's server (Archivesocketserver)
// never starts that loop: its own accept thread calls Accept, and each
// accepted socket is served by a connection thread of its own.
//
// Invariants:
//   1. The client list and the list-changed flag are touched only under the
//      server's lock, which is recursive.
//   2. A client socket is held by shared ownership: the list and whoever
//      serves it each hold it, and it is freed when both have let go.
//   3. A handle for which NewClient makes no client is closed at once.
//   4. No call made under the server's lock waits for a client's thread or
//      takes another component's lock: DisconnectAll and CloseDeadClients
//      take the clients out under the lock and act on them after it.
//   5. A client socket is valid only while this server is (clsSocket), so
//      closing the listening socket ends every connection's reads.
//   6. Received text is never logged. What an accept or the accept loop
//      raised is logged with its message.
//   7. Places: of the open clients that have not logged in (silent, or
//      part-way through a frame or a login), one peer address holds at most
//      LoginShare(); a newcomer at its address's share takes the place of
//      one of that address's such clients. When ConnectionCap() clients are
//      open, a newcomer takes the place of one of its own address's such
//      clients, or when it has none, of the address that holds the most of
//      them. Of an address, the place taken is that of its oldest silent
//      client (nothing has come from it), else of its oldest: a login that
//      has come keeps its place against a flood of silent connections from
//      the same address (a router's), whatever the flood reopens, however
//      long the login waits for its turn. A client whose place is taken is
//      closed (and dropped from the list as its connection ends); with no
//      such client the newcomer gets FullReply (written only when the
//      system takes it at once), what it sent so far is read and dropped
//      (so the close is no reset that could lose the reply), and it is
//      closed at once and never listed. When the
//      system refuses an accept for want of descriptors or memory, the
//      accepting thread waits before it tries again (10 ms, doubling up to a
//      second) and logs it once, until an accept succeeds again.
#pragma once

#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsthread.h"
#include "remote/Clssocket.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace quilbase {
class clsStrings;
}

namespace qsockets {

// The wait before trying again after another failure in a row: 10 ms after
// the first (previous 0), then doubling up to a second.
int NextBackOff(int previousMilliseconds);

// The connection has ended: closed at this end, or closed or reset by the
// peer, whatever of its bytes are still to be read. Never waits.
bool ConnectionEnded(clsSocket& connection);

class clsSocketClient;

class clsSocketServer : public clsSocket, public quilbase::clsThread {
public:
    static constexpr int kBacklog = 0x7FFFFFFE;

    // address: "host:port" (an empty host is 127.0.0.1, no port is 0).
    explicit clsSocketServer(const quilbase::clsString& address, int handle = -1);

    // Virtual operations after those of clsSocket and clsThread, in slot
    // order.
    ~clsSocketServer() override;
    // Open listens (Start); Close ends every client and the listening socket.
    bool Open(bool blocking, const quilbase::clsString& logName,
              clsSocketFilterContext* context) override;
    void Close() override;
    // Under the lock, drops the client listed under the peer text.
    virtual void OnDisconnect(const quilbase::clsString& peer);
    // The client socket for an accepted handle, owned by whoever takes it;
    // a text-mode client with this server's callback.
    virtual clsSocketClient* NewClient(int handle);
    virtual bool BindAndListen();
    // The accept loop of the thread part.
    void Execute() override;
    // For a client whose socket is no longer valid; the base does nothing.
    virtual bool OnClosed(clsSocketClient* client);
    // A connection thread's last step: its peer, the session its requests
    // logged in (0 or less: none) and the load of the archive that session
    // was opened on. The base drops the client (OnDisconnect).
    virtual void OnConnectionEnded(const quilbase::clsString& peer, int session,
                                   std::uint64_t load);
    // How many clients may be open at once; 0 or less: no cap.
    virtual int ConnectionCap() const { return 0; }
    // How many open clients of one peer address may be waiting to log in;
    // 0 or less: no share.
    virtual int LoginShare() const { return 0; }
    // The bytes a newcomer with no place gets before its connection closes
    // (invariant 7); the base sends none.
    virtual std::string_view FullReply() const { return {}; }
    // Open clients, but `besides`, whose SessionUser is the user name.
    int SessionsOf(const quilbase::clsString& user, const clsSocket* besides = nullptr) const;
    // One line to the server's log, for what went wrong as a connection or
    // a session ended: the socket log (Log) here; a server of a component
    // writes to the component's log. Called under no lock of this server or
    // of the accept thread's list.
    virtual void LogEvent(const quilbase::clsString& text);

    // The thread's own Start stays in reach beside the server's.
    using quilbase::clsThread::Start;
    bool Start(bool blocking, const quilbase::clsString& logName);
    void DisconnectAll();
    // Waits up to the milliseconds for a connection to come.
    bool WaitForConnection(int milliseconds);
    // One accepted connection, listed under its peer text; null when none
    // came within the short wait or it could not be set up.
    std::shared_ptr<clsSocketClient> Accept();

    int ClientCount() const;
    std::shared_ptr<clsSocketClient> ClientAt(int index) const;
    // The client listed under the peer text, or null.
    std::shared_ptr<clsSocketClient> FindClient(const quilbase::clsString& peer) const;
    bool TakeListChanged();
    // Empties the list, then adds "<peer>+<address>" for each valid client;
    // the count.
    int GetClients(quilbase::clsStrings& list) const;
    void CloseDeadClients();
    // Closes an accepted client that cannot be served, logs why and drops
    // it from the list.
    void Refuse(clsSocketClient& client, const quilbase::clsString& why);

protected:
    // Whether Accept starts a listed client's thread: a plain server's
    // text-mode clients run by themselves.
    virtual bool StartsClients() const { return true; }
    // The wait after a refused accept (invariant 7).
    virtual void BackOff(int milliseconds);

private:
    using Entry = std::pair<quilbase::clsString, std::shared_ptr<clsSocketClient>>;

    // Accept under the lock; backOff: the wait the caller owes after it.
    std::shared_ptr<clsSocketClient> AcceptListed(int& backOff);
    // Under the lock: whether a connection from the peer gets a place
    // (invariant 7), closing the client whose place it takes.
    bool Admits(const sockaddr_in& peer);
    // Closes the client whose place a newcomer takes, of the open ones not
    // logged in from the address, the first of which is listed at `oldest`:
    // the oldest that is silent, else that first one (invariant 7).
    bool EvictFrom(in_addr_t address, std::size_t oldest);
    // Closes the listed client at that index.
    bool Evict(std::size_t at);
    // Writes FullReply to the accepted handle that has no place.
    void TellFull(int handle) const;

    mutable std::recursive_mutex lock_;
    std::vector<Entry> clients_;
    std::unique_ptr<clsSocketFilterContext> filterContext_;
    bool listChanged_ = false;
    int backOffMs_ = 0;
};

} // namespace qsockets
