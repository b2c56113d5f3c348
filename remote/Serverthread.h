// Serverthread: TServerThread, the accept thread of the TCP server: it
// accepts connections on the socket server and starts one connection thread
// (Connectionthread) for each.
//
// Invariants:
//   1. The list of connection threads is touched only under its own lock,
//      and nothing waits for a connection thread while holding it: ended
//      threads are taken out under the lock and deleted after it.
//   2. A connection thread is deleted once its connection has ended (by the
//      accept loop, by WaitForConnections, or by the destructor).
//   3. The destructor closes every connection first, so no connection
//      thread waits out its 10 s wait, then deletes them; it never holds the
//      server component's lock or the socket server's while waiting.
//   4. Disconnect and NotifyClients never wait for a connection thread.
//   5. A connection whose thread cannot start (memory, the system's thread
//      limit) is closed and logged; the accept loop goes on. A pass of the
//      accept loop that raises (memory running out) does not end it either:
//      the status reads "exception", why goes to the socket server's
//      LogEvent when there is memory to say it, and after a wait (10 ms,
//      doubling up to a second while passes keep raising) the loop accepts
//      again, until the thread is terminated or the socket server closes.
#pragma once

#include "QuilBase/Clsstring.h"
#include "remote/Basethread.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace quilbase {
class clsStrings;
}
namespace qsockets {
class clsSocketClient;
class clsSocketServer;
} // namespace qsockets
class TClientThread;

class TServerThread : public TBaseThread {
public:
    TServerThread(bool createSuspended, qsockets::clsSocketServer* server);
    ~TServerThread() override;

    // Whether the socket server's list of connections changed since the last
    // call (dead connections are dropped first).
    bool PopNewClients();
    // The socket server's "<peer>+<address>" entries; the count.
    int GetClientsList(quilbase::clsStrings& list);
    // Kills and terminates the connection thread of the peer ("*": every
    // one); false when there is none. Every one named is killed and
    // terminated; when killing any raised, an Exception naming each such
    // peer and why goes on afterwards.
    bool Disconnect(const quilbase::clsString& peer);
    // The StatusMessage of the peer's connection thread, or "".
    quilbase::clsString StatusMessage(const quilbase::clsString& peer);
    // One frame to every client: header, int 2, int code, the text.
    bool NotifyClients(int code, const quilbase::clsString& text);

    // Connection threads not yet deleted.
    int ConnectionCount() const;
    // Deletes ended connection threads until at most count remain; waits for
    // connections to end meanwhile.
    void WaitForConnections(int count);
    // Called by a connection thread as its last step.
    void ConnectionEnded(TClientThread* thread);

protected:
    void Execute() override;

private:
    using Entry = std::pair<quilbase::clsString, std::unique_ptr<TClientThread>>;
    // Deletes the connection threads that have ended.
    void Reap();
    // One pass of the accept loop: waits a while for a connection, serves
    // it, deletes ended connection threads.
    void Pass(qsockets::clsSocketServer& server);
    // Starts the connection's thread, or closes it (invariant 5).
    void Serve(qsockets::clsSocketServer& server,
               const std::shared_ptr<qsockets::clsSocketClient>& client);
    qsockets::clsSocketServer* Server() const;

    mutable std::mutex listLock_;
    std::condition_variable ended_;
    std::vector<Entry> threads_;
};
