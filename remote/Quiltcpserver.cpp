#include "remote/Quiltcpserver.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstrings.h"
#include "QuilBase/Scopes.h"
#include "platform/vcl/core/Dates.h"
#include "remote/Clssocket.h"
#include "remote/Serverthread.h"

#include <string>
#include <utility>

using quilbase::clsString;

TQuilTcpServer::TQuilTcpServer(TComponent* owner) : TQuilTcpBase(owner) {}

TQuilTcpServer::~TQuilTcpServer() {
    Destroying();
    SetConnected(false);
    CloseSocketServer();
}

bool TQuilTcpServer::CloseSocketServer() {
    std::unique_ptr<TServerThread> thread;
    std::unique_ptr<qsockets::clsSocket> server;
    {
        const Hold held(*this);
        thread = std::move(serverThread_);
        server = TakeSocket();
    }
    // The thread goes first: its connections use the socket server.
    thread.reset();
    server.reset();
    return true;
}

bool TQuilTcpServer::CreateSocketServer() {
    CloseSocketServer();
    return false;
}

void TQuilTcpServer::SetSocketServer(std::unique_ptr<qsockets::clsSocket> server,
                                     std::unique_ptr<TServerThread> thread) {
    const Hold held(*this);
    SetSocket(std::move(server));
    serverThread_ = std::move(thread);
}

bool TQuilTcpServer::NotifyClients(int code, const clsString& text) {
    return serverThread_ && serverThread_->NotifyClients(code, text);
}

bool TQuilTcpServer::Disconnect(const clsString& peer) {
    // A connection that did not stop cleanly is still told to stop, and
    // the others with it; why goes to the log.
    clsString reason;
    {
        const Hold held(*this);
        quilbase::KeepingReason(false, reason, [&] {
            if (serverThread_) serverThread_->Disconnect(peer);
            return true;
        });
    }
    if (!reason.IsEmpty()) Log("disconnecting " + peer + ": " + reason);
    return true;
}

void TQuilTcpServer::Log(const clsString& text) {
    if (logFile_.IsEmpty()) return;
    // One line per entry: a reason raised while handling a request may carry
    // anything, and must not start lines of its own.
    const clsString line = clsString(DateTimeToStr(Now()).c_str()) + "\t" +
                           clsString(quilbase::OneLogLine(text.View())) + "\r\n";
    const Hold held(*this);
    quilbase::clsFile file;
    if (file.Open(logFile_, "ab+")) {
        file.WriteText(line);
        file.Close();
    }
}

bool TQuilTcpServer::PopNewClients() {
    return serverThread_ && serverThread_->PopNewClients();
}

int TQuilTcpServer::GetClientsList(quilbase::clsStrings& list) {
    return serverThread_ ? serverThread_->GetClientsList(list) : 0;
}

clsString TQuilTcpServer::StatusMessage(const clsString& peer) {
    return serverThread_ ? serverThread_->StatusMessage(peer) : clsString();
}
