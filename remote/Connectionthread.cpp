#include "remote/Connectionthread.h"

#include "QuilBase/Basesettings.h"
#include "QuilBase/Scopes.h"
#include "remote/Clssocketserver.h"
#include "remote/Endsteps.h"
#include "remote/Serverthread.h"
#include "remote/Threadedsocket.h"
#include "remote/Zorvancommands.h"

#include <chrono>
#include <vector>

using quilbase::clsString;

TClientThread::TClientThread(bool createSuspended,
                             std::shared_ptr<qsockets::clsSocketClient> socket,
                             qsockets::clsSocketServer* listening, TServerThread* home)
    : TBaseThread(createSuspended, socket.get()), client_(std::move(socket)), listening_(listening),
      home_(home) {
    peer_ = PeerID();
}

TClientThread::~TClientThread() {
    Terminate();
    CloseConnection();
    TerminateAndWait();
}

void TClientThread::Kill() {
    if (!client_ || !client_->IsValid()) return;
    // The close runs even when the zeros could not go; why either failed
    // goes on to the caller, who writes the log.
    qsockets::clsEndSteps steps;
    steps.Run("writing the zeros", [&] {
        // A peer that reads nothing must not hold the caller (who holds the
        // component's lock): the zeros go only when there is room for them.
        if (client_->WaitWrite(false)) {
            const std::vector<char> zeros(kKillBytes, 0);
            client_->WriteAll(zeros.data(), kKillBytes, false);
        }
    });
    steps.Run("closing", [&] { client_->Close(); });
    steps.Raise();
}

void TClientThread::CloseConnection() {
    if (client_) client_->Close();
}

namespace {

// Until the connection has logged in, its frames are small, it has a while
// to log in and it counts toward its address's share of the places; after,
// the caps and waits of the settings alone hold. A frame begun must be whole
// within the frame time-out, before login and after it.
class LoginGuard {
public:
    LoginGuard(qsockets::clsSocketClient& socket, const quilbase::RemoteSettings& settings)
        : socket_(socket), frameCap_(settings.loginFrameCap),
          timeout_(std::chrono::milliseconds(settings.loginTimeoutMs)) {
        socket_.SetReceiveTimeout(settings.frameTimeoutMs);
        socket_.SetSendTimeout(settings.frameTimeoutMs);
        socket_.SetFrameTimeout(settings.frameTimeoutMs);
        Follow(false);
    }
    void Follow(bool loggedIn) {
        if (guarding_ == !loggedIn) return;
        guarding_ = !loggedIn;
        socket_.SetLoggedIn(loggedIn);
        using Clock = std::chrono::steady_clock;
        socket_.SetFrameLimits(guarding_ ? frameCap_ : 0, guarding_ ? frameCap_ : 0);
        socket_.SetDeadline(guarding_ && timeout_.count() > 0 ? Clock::now() + timeout_
                                                              : Clock::time_point::max());
    }

private:
    qsockets::clsSocketClient& socket_;
    std::uint32_t frameCap_;
    std::chrono::milliseconds timeout_;
    bool guarding_ = false;
};

} // namespace

void TClientThread::Execute() {
    executeCompleted_ = false;
    qsockets::clsConnectionPacket packet(peer_, client_.get());
    clsString failure;
    quilbase::KeepingReason(false, failure, [&] {
        if (listening_ && listening_->IsValid() && client_) {
            LoginGuard login(*client_, quilbase::GetRemoteSettings());
            while (!Terminated()) {
                if (!client_->IsValid()) break;
                SetStatus(TH_READ_WAIT);
                if (!client_->ReceiveAndDispatch(&packet)) continue;
                // Before the reply goes: a peer that reads it is counted as
                // it stands, logged in or not.
                login.Follow(packet.UserId() > 0);
                if (client_->IsValid()) {
                    SetStatus(TH_WRITE_WAIT);
                    client_->SendReply(&packet, qsockets::kRemoteFailed);
                    // The request is answered: its memory need not wait for
                    // the next one.
                    packet.GiveBack();
                    SetStatus(TH_IDLE);
                    CountAction();
                }
                // A refused login: its answer is the last.
                if (packet.UserId() < 0) break;
            }
        }
        return true;
    });
    if (!failure.IsEmpty()) {
        Terminate();
        SetStatus(TH_EXCEPTION);
        CountException();
    }
    // Each step runs whatever the one before raised: a close that failed
    // still ends the session.
    qsockets::clsEndSteps steps;
    steps.Run("closing it", [&] {
        if (client_) client_->Close();
    });
    // Ends the connection's own session and drops it from the server's
    // list. The session goes by its id and the load it was opened on: the
    // loopback hands a closed connection's port to a new one at once, so by
    // then the peer text may name another connection's session, and after a
    // load the id may too.
    steps.Run("ending it", [&] {
        if (listening_)
            listening_->OnConnectionEnded(peer_, packet.UserId(), packet.SessionLoad());
    });
    if (listening_ && (!failure.IsEmpty() || steps.Failed())) {
        clsString connection = "connection " + peer_;
        if (packet.UserId() > 0) connection += clsString(" (session ") + packet.UserId() + ")";
        if (!failure.IsEmpty()) listening_->LogEvent(connection + " ended by an error: " + failure);
        if (steps.Failed())
            listening_->LogEvent(connection + " not ended cleanly: " + steps.Reason());
    }
    if (Status() != TH_EXCEPTION) SetStatus(TH_UNDEFINED);
    executeCompleted_ = true;
    if (home_)
        home_->ConnectionEnded(this);
    else
        ended_ = true;
}
