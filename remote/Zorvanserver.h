// Zorvanserver: TZorvanServer, the remote archive's server component and its
// command dispatcher.
//
// It serves one archive component (TZorvanArchive) to TCP clients: every
// request a connection receives is evaluated by EvaluatePacket, one at a
// time under the component's lock, in the session that the connection's
// login opened; the reply is written into the request's own packet. The
// commands and their values are Zorvancommands'.
//
// Invariants:
//   1. Before a login with the accepted user name and password (settings;
//      the password checked by its salted SHA-256, in constant time) a
//      connection is answered only for login (25) and the connection check
//      (3); every other request gets error 2. With no accepted user or no
//      digest set, every login is refused. A refused login gets error 6 and
//      its connection closes.
//   2. A login's session is recorded under the connection's peer address
//      and marked remote (its formulas read no files); it ends when the
//      connection ends, and a second login on a connection ends the first
//      session.
//   3. Every request that reaches a serving component gets a reply: error
//      code 0 and the values of the command, or a non-zero code alone
//      (Zorvancommands); PacketsWrite and BytesWrite count every reply.
//      ErrorCount counts requests that could not be evaluated (code 4) and
//      requests that find no archive component (code 5). A request whose
//      evaluation raises gets code 4, and the log a line with its peer and
//      the message of what was raised.
//   4. Requests naming a path on the server (ExportArchive, SqlMergeFromTxt,
//      SqlSaveToTxt), LinkODBC and EnableDebugLog (whose log would hold every
//      session's statements) are refused (code 3).
//   5. Switching on or off is guarded process-wide: a call made while
//      another runs returns at once. Port 0 asks the system for a port; the
//      component's Port then reads back the one it got. Switching on makes
//      the process ignore SIGXFSZ (Filereplace.h): a save past the file-size
//      limit is refused, never the end of the process.
//   6. Passwords are never logged or kept beyond the request that carried
//      them. What a session's or a connection's end raised is logged with
//      the session and the peer, never with what the peer sent.
//   7. A connection may end its own session only: RemoveUser of another id
//      and RemovePeerUser of a peer whose session is not its own (or "*")
//      are refused (code 3) and end nothing.
//   8. While the component serves, the program reaches the served archive
//      only under the component's lock (HoldArchive): connection threads
//      evaluate requests and end sessions under it, so the program never
//      meets a session that another thread is freeing.
//   9. Login guesses are braked (clsLoginThrottle, with the remote
//      settings' free attempts, step, cap and accepted user; its header says
//      which count an attempt waits in, what that keeps and the one case it
//      cannot tell apart): the accepted user's name per address where it
//      logged in within a day, and from every other address in one line of
//      the name; any other name per address. A login request that owes a
//      wait is logged, then waits on its own connection's thread before it
//      is evaluated, holding no lock, so the program and every other
//      connection are served meanwhile and the guesser learns nothing
//      sooner. The attempts of one count wait in turn: one waits for those
//      before it to be answered, then owes a wait reckoned from the refused
//      logins of its count, and is logged when it has to wait. The answer to
//      a refused login (error 6) then waits, logged, what its address's
//      count owes beyond that wait, so a wrong login is answered after the
//      same wait whatever the name. A wait ends at once when the connection
//      closes (either end) or the server switches off; the request then goes
//      unanswered. Only a refused login counts; an accepted login adds to no
//      count and clears its own count only.
//  10. An operation or a login that could not be done for want of memory
//      (the heap refused a block while it was served) is answered with
//      error 4, never with code 0 and a default value, never as a refused
//      login; the log says so.
//  11. A Save's reply carries, after its result, why the save failed (the
//      archive component's GetSaveError; empty after a save that
//      succeeded). A client that does not read it is answered as before.
//  12. A connection's session is bound to the connection and to the load
//      of the archive it was opened on (GetLoadCount): a load drops every
//      session and numbers the next ones from the start again, so a number
//      alone may name another connection's session. A request on a session
//      that no longer lives (a load, or the program, ended it) finds its
//      connection logged out and is answered error 2; the connection's end
//      ends no session but its own of the same load.
//  13. One user name holds at most userShare (a setting) of the logged-in
//      connections: a right login beyond them gets error 7 (the server is
//      full) and its connection closes, like a newcomer for whom the
//      connection cap leaves no place (Clssocketserver, invariant 7). A
//      login refused, for either reason, on a connection that had a session
//      ends that session first.
//  14. A server whose settings cannot all be used does not start: a line
//      of the settings file read at start that could not be used, of the
//      group remote or of a group no setting has, or a share of the places
//      (loginShare, userShare) above the connection cap, however it was set.
//      The log names the setting, its value and its range.
#pragma once

#include "QuilBase/Clsstring.h"
#include "remote/Loginthrottle.h"
#include "remote/Quiltcpserver.h"

#include <atomic>
#include <cstdint>

namespace qsockets {
class clsSocketClient;
}
namespace quilbase {
class clsIntegers;
class clsStrings;
} // namespace quilbase
class TZorvanArchive;

class TZorvanServer : public TQuilTcpServer {
public:
    // The served archive under the component's lock, held until the handle
    // goes (invariant 8).
    class ArchiveHold {
    public:
        explicit ArchiveHold(TZorvanServer& server) : server_(server), held_(server) {}
        ArchiveHold(const ArchiveHold&) = delete;
        ArchiveHold& operator=(const ArchiveHold&) = delete;
        TZorvanArchive* operator->() const { return server_.archive_; }
        TZorvanArchive& operator*() const { return *server_.archive_; }

    private:
        TZorvanServer& server_;
        Hold held_;
    };

    explicit TZorvanServer(TComponent* owner);
    ~TZorvanServer() override;
    // TObject's message routing stays in reach beside the command dispatch.
    using TQuilTcpServer::Dispatch;

    void SetConnected(bool value) override;
    bool EvaluatePacket(qsockets::clsTcpPacket* packet) override;
    // A login request's place in the brake's line, and what the answer to
    // its refusal waits beyond the login's own wait.
    struct LoginTurn {
        qsockets::clsLoginThrottle::Place place;
        bool login = false;
        int refusalHoldMs = 0;
    };
    // Before a request is evaluated, outside every lock: a login request
    // counts as an attempt of its user name and connection's address, takes
    // its place in line, and waits its turn and what it owes (invariant 9).
    // The place is held until the request is evaluated. False when the
    // connection or the server closed during the wait: the request is then
    // not to be evaluated.
    bool AwaitLoginTurn(qsockets::clsTcpPacket& packet, LoginTurn& turn);
    // Once the request is evaluated, outside every lock: the login's place
    // leaves its line, and a refused login's answer waits the rest of what
    // its address owes (invariant 9). False when the connection or the
    // server closed during that wait: the answer is then not sent.
    bool AwaitLoginAnswer(qsockets::clsTcpPacket& packet, LoginTurn& turn);
    bool CreateSocketServer() override;
    // Ends the peer's session (when an archive component is set), then the
    // TCP server's disconnect of that peer ("*": every peer), which runs
    // even when ending the session raised; why goes to the log.
    bool Disconnect(const quilbase::clsString& peer) override;
    // Ends the session of that id opened on that load of the archive (0 or
    // less, or a session of another load: nothing), under the lock; what
    // that raised goes to the log with the session and the peer it was of.
    void EndSession(int session, std::uint64_t load, const quilbase::clsString& peer);
    // The hook of command 2; answers 0 and changes nothing.
    virtual int VirtualFunction(quilbase::clsIntegers& map, quilbase::clsStrings& list);

    TZorvanArchive* GetZorvanArchive() const { return archive_; }
    ArchiveHold HoldArchive() { return ArchiveHold(*this); }
    void SetZorvanArchive(TZorvanArchive* archive) { archive_ = archive; }
    int GetState() const { return state_; }
    bool GetServing() const { return serving_; }

private:
    // The reply's error code; 0 once the reply is in the packet.
    int Dispatch(qsockets::clsTcpPacket& packet, int command);
    int ServeLogin(qsockets::clsTcpPacket& packet);
    // One of the archive's operations, the reply in the packet.
    int ServeArchiveCommand(qsockets::clsTcpPacket& packet, int command);
    // The session that RemoveUser or RemovePeerUser would end is the
    // requesting connection's own.
    bool NamesOwnSession(qsockets::clsTcpPacket& packet, int command);
    // The session of that id, opened on that load of the archive, still
    // lives (invariant 12).
    bool SessionLives(int session, std::uint64_t load) const;
    // The connection of the request has no session any more.
    static void LogOut(qsockets::clsTcpPacket& packet);
    // The connection a request came on; null for a packet of no connection.
    static qsockets::clsSocketClient* ConnectionOf(const qsockets::clsTcpPacket& packet);
    // The connections logged in with the user name, but the request's own.
    int SessionsOf(const quilbase::clsString& user, const qsockets::clsTcpPacket& besides) const;

    TZorvanArchive* archive_ = nullptr;
    qsockets::clsLoginThrottle loginThrottle_;
    std::atomic<bool> serving_{false};
    int state_ = 0;
};

// "<salt>:<digest>": a new random salt (16 bytes as hex) and the SHA-256 of
// the salt's text followed by the password, as hex; the two settings of an
// accepted remote password.
quilbase::clsString RemotePasswordDigest(const quilbase::clsString& password);
// The user name and password match the accepted ones of the settings; never
// when the accepted name is empty or only blanks, or the digest empty.
bool RemoteLoginAccepted(const quilbase::clsString& user, const quilbase::clsString& password);
