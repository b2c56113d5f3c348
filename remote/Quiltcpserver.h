// Quiltcpserver: TQuilTcpServer, the server side of the TCP components: a
// TQuilTcpBase whose socket is a socket server, with the accept thread that
// serves it and a text log.
//
// Invariants:
//   1. The component owns the socket server and the accept thread; both are
//      made by CreateSocketServer (the base makes neither) and freed by
//      CloseSocketServer, which first lets go of the thread under the
//      component's lock, so nobody reaches a thread being deleted, and then
//      deletes it outside every lock (it waits for connection threads).
//   2. Lock order: the component's lock, then the socket server's; the
//      accept thread's list lock is taken last. The component's lock is held
//      by its scope guard (TQuilTcpBase::Hold).
//   3. Log appends whole lines under the component's lock, one line per
//      entry (control characters become spaces, an entry stops at 400
//      bytes); it is given no credentials and no received text beyond the
//      reason a failed request raised.
//   4. A derived component whose overrides the connection threads reach
//      (Disconnect, EvaluatePacket) calls CloseSocketServer in its own
//      destructor.
#pragma once

#include "QuilBase/Clsstring.h"
#include "remote/Quiltcpbase.h"

namespace quilbase {
class clsStrings;
}
class TServerThread;

class TQuilTcpServer : public TQuilTcpBase {
public:
    explicit TQuilTcpServer(TComponent* owner);
    ~TQuilTcpServer() override;

    // Virtual operations after those of TQuilTcpBase, in slot order.
    virtual bool CloseSocketServer();
    virtual bool CreateSocketServer();
    virtual bool NotifyClients(int code, const quilbase::clsString& text);
    // Under the lock: "*" disconnects every connection, any other text the
    // connection of that peer. Answers true; what a connection's stop
    // raised goes to the log, with its peer.
    virtual bool Disconnect(const quilbase::clsString& peer);

    // "<date-time>\t<text>\r\n" appended to LogFile, when one is set.
    void Log(const quilbase::clsString& text);
    bool PopNewClients();
    int GetClientsList(quilbase::clsStrings& list);
    quilbase::clsString StatusMessage(const quilbase::clsString& peer);

    const quilbase::clsString& GetLogFile() const { return logFile_; }
    void SetLogFile(const quilbase::clsString& name) { logFile_ = name; }
    TServerThread* GetServerThread() const { return serverThread_.get(); }

protected:
    // For CreateSocketServer of derived classes.
    void SetSocketServer(std::unique_ptr<qsockets::clsSocket> server,
                         std::unique_ptr<TServerThread> thread);

private:
    std::unique_ptr<TServerThread> serverThread_;
    quilbase::clsString logFile_;
};
