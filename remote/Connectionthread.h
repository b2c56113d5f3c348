// Connectionthread: TClientThread, the thread that serves one accepted
// connection of the remote archive's server, and the packet it serves with.
//
// The thread is the connection's only reader. It receives a request into its
// one packet, lets the socket server have it evaluated (under the server
// component's lock) and sends the reply from the same packet; then waits for
// the next request.
//
// Invariants:
//   1. The connection's socket is held shared with the socket server's list;
//      whichever lets go last frees it.
//   2. When the loop ends, for whatever reason, the connection is closed and
//      the socket server's OnConnectionEnded runs with the connection's own
//      session, which ends at once, even when the close raised; only then
//      does Ended turn true. What ended the loop by raising, and what either
//      step raised, goes to the server's log (LogEvent) with the peer and
//      the session.
//   3. A reply after which the connection's user id is negative (a refused
//      login) is the last: the connection closes after sending it. A reply
//      too long for a frame goes as error 4 alone.
//   4. Kill and CloseConnection may come from any thread; writes to the
//      connection are serialised by its socket.
#pragma once

#include "remote/Basethread.h"
#include "remote/Clstcppacket.h"

#include <atomic>
#include <memory>

namespace qsockets {
class clsSocketClient;
class clsSocketServer;

// A request packet that knows the connection it came on: its peer text and
// its socket (null when not given), which outlives the packet.
class clsConnectionPacket : public clsTcpPacket {
public:
    explicit clsConnectionPacket(const quilbase::clsString& peer,
                                 clsSocketClient* connection = nullptr)
        : peer_(peer), connection_(connection) {}
    const quilbase::clsString& Peer() const { return peer_; }
    clsSocketClient* Connection() const { return connection_; }

private:
    quilbase::clsString peer_;
    clsSocketClient* connection_;
};
} // namespace qsockets

class TServerThread;

class TClientThread : public TBaseThread {
public:
    static constexpr int kKillBytes = 512;

    TClientThread(bool createSuspended, std::shared_ptr<qsockets::clsSocketClient> socket,
                  qsockets::clsSocketServer* listening, TServerThread* home = nullptr);
    ~TClientThread() override;

    // Writes 512 zero bytes on the connection, unframed, then shuts it down;
    // the shutdown runs even when the write raised. What either raised goes
    // on afterwards, as one Exception naming the steps.
    void Kill();
    // Shuts the connection down, which ends the loop.
    void CloseConnection();
    // False while Execute runs.
    bool ExecuteCompleted() const { return executeCompleted_; }
    // True once the loop has ended and the peer's disconnection was handled.
    bool Ended() const { return ended_; }

protected:
    void Execute() override;

private:
    friend class TServerThread;

    std::shared_ptr<qsockets::clsSocketClient> client_;
    qsockets::clsSocketServer* listening_;
    TServerThread* home_;
    quilbase::clsString peer_;
    std::atomic<bool> executeCompleted_{true};
    std::atomic<bool> ended_{false};
};
