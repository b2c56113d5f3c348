// Zorvanclient: TZorvanClient, the archive component that runs its
// operations in the process or on a remote server.
//
// Without a TCP client (QuilTcpClient) every operation is the archive
// component's own. With one, every operation that has a command number is
// sent as that command (Zorvancommands) and waits for its reply:
//   1. the TCP client's packet is Reset and gets the command number, then
//      every argument, the filled ones with their current content;
//   2. SendPacket, then GetPacket into the same packet (the reply replaces
//      the request whole); a connection that is not there, that the server
//      ended (its close, or the empty frames it writes before closing) or
//      that gave no reply in time raises an ERemoteError of the client's
//      own code (kClientNoConnection, kClientServerClosed, kClientNoReply);
//   3. the reply's header is read, then the error code: a code other than 0
//      raises an ERemoteError with the code and its words (RemoteErrorText),
//      before anything else is read;
//   4. the result, then every filled argument, then a Save's reason, read
//      whole before any reaches the caller (lists replaced); a reply whose
//      values are not whole raises kClientDamagedReply and hands nothing
//      over; the reason is kept for GetSaveError (empty from a server that
//      does not send it);
//   5. a login stores the user id it answers in the TCP client's packet.
// Which operations travel is the route table of Zorvancommands.h
// (kRemoteRoutes): the eight on the archive file or on objects of this
// process (FindRowSet .. ImportArchive, LocalOnly) raise kClientLocalOnly
// with the operation's name instead; EnableDebugLog,
// CreateTablesFromStrings and StoreMail always run here.
//
// Invariants:
//   1. The overrides are generated from the archive interface: no second
//      list of operations exists.
//   2. An exchange that fails in step 2 closes the connection, so a late
//      reply is never read as the next request's; out-arguments keep their
//      content then, as after a damaged reply.
//   3. A remote Reload, and attaching another TCP client, count as a load of
//      the archive (GetLoadCount): handles kept from before are stale.
//   4. The client holds no lock: one operation at a time per TCP client.
#pragma once

#include "components/data/Zorvanarchive.h"
#include "platform/vcl/core/Sysutils.h"

#include <functional>
#include <string>

class TQuilTcpClient;

namespace qsockets {
class clsTcpPacket;
}

// An error the server answered instead of a reply: its code (RemoteError in
// Zorvancommands.h) and, as the message, the code's words for a person to
// read with the code after them ("il server \xE8 pieno (errore 7)").
class ERemoteError : public Exception {
public:
    // detail: what the error concerns, after the words ("l'operazione non si
    // fa su un archivio remoto: SaveAs (errore 104)").
    explicit ERemoteError(int code, const std::string& detail = std::string());
    int Code() const { return code_; }

private:
    int code_;
};

using TStressEvent =
    std::function<void(TObject* sender, int value, int max, int subValue, int subMax)>;

class TZorvanClient : public TZorvanArchive {
public:
    explicit TZorvanClient(TComponent* owner);
    ~TZorvanClient() override;

    // --- The archive interface, overridden in table order ----------------------
    // With the interface's defaults, so a call on a client may leave them out too.
#define ZORVAN_DEFAULT(value) = value
#define ZORVAN_OP(pos, id, name, result, args, qual, kind)                                         \
    ZORVAN_DECLARE_##kind result name args qual override;
#include "components/data/Zorvanarchiveops.def"
#undef ZORVAN_OP

    using TZorvanArchive::GetNotify;
    TQuilTcpClient* GetQuilTcpClient() const {
        return FQuilTcpClient;
    }
    void SetQuilTcpClient(TQuilTcpClient* value);
    bool GetTcpConnected() const {
        return FTcpConnected;
    }
    void SetTcpConnected(bool value);

    // Returns when code is 0; otherwise raises ERemoteError(code).
    static void TestError(int code);
    // A notification packet of the server; nothing is done with it.
    void GetNotify(qsockets::clsTcpPacket* packet) const;
    // Attaches and connects the TCP client to "host:port" (port 8000 when
    // missing) and logs in with the two texts; the archive's Connected. An
    // address it cannot read (a host not written as 127.0.0.1, a port not
    // 1..65535) raises kClientBadAddress naming it, before anything is
    // attached. A login the server refuses (a wrong login, a full server)
    // detaches the TCP client and raises its ERemoteError, which a window's
    // handler shows.
    bool ImpostaClient(TQuilTcpClient* client, const quilbase::clsString& address,
                       const quilbase::clsString& text2, const quilbase::clsString& text3);
    // A load test through the component's own operations; false on any
    // exception, whose message GetStressError then holds (a server's error
    // in its words), and on a row or table the server would not write or
    // remove.
    bool Stress(int passes, int second, int rows);
    // Why the last load test that raised stopped; kept until the next such
    // failure.
    const quilbase::clsString& GetStressError() const { return FStressError; }

    TStressEvent OnStress;

private:
    template <class Signature> struct Remote;

    // Reset of the TCP client's packet and the command number.
    qsockets::clsTcpPacket& BeginRequest(int command) const;
    // Sends the request and takes the reply up to its error code.
    qsockets::clsTcpPacket& Exchange() const;
    // Closes the TCP client's connection and raises the code.
    [[noreturn]] void Ended(int code, const std::string& detail = std::string()) const;
    // The passes of Stress; what they raise goes on.
    bool StressPasses(int passes, int rows);

    TQuilTcpClient* FQuilTcpClient = nullptr;
    bool FTcpConnected = false;
    quilbase::clsString FStressError;
};
