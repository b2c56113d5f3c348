#include "remote/Serverthread.h"

#include "QuilBase/Clsstrings.h"
#include "QuilBase/Scopes.h"
#include "remote/Clssocketserver.h"
#include "remote/Clstcppacket.h"
#include "remote/Connectionthread.h"
#include "remote/Endsteps.h"
#include "remote/Threadedsocket.h"

#include <chrono>
#include <thread>

using quilbase::clsString;

namespace {
// How long one pass of the accept loop waits for a connection; closing the
// listening socket ends the wait at once.
constexpr int kAcceptWaitMilliseconds = 20;
} // namespace

TServerThread::TServerThread(bool createSuspended, qsockets::clsSocketServer* server)
    : TBaseThread(createSuspended, server) {}

TServerThread::~TServerThread() {
    // An Execute that has not begun ends at once.
    SetExceptionCount(-1);
    TerminateAndWait();
    std::vector<Entry> threads;
    {
        std::lock_guard<std::mutex> guard(listLock_);
        threads.swap(threads_);
    }
    for (Entry& entry : threads)
        entry.second->CloseConnection();
    // Each connection thread ends its session as it goes; none is waited
    // for under a lock.
    threads.clear();
    if (qsockets::clsSocketServer* server = Server()) server->DisconnectAll();
}

qsockets::clsSocketServer* TServerThread::Server() const {
    return dynamic_cast<qsockets::clsSocketServer*>(Socket());
}

void TServerThread::Execute() {
    if (ExceptionCount() != 0 || Terminated()) return;
    qsockets::clsSocketServer* server = Server();
    if (!server) return;
    int backOff = 0;
    while (!Terminated() && server->IsValid()) {
        bool passed = false;
        clsString reason;
        // What keeping the reason raises (no memory) is the pass's failure
        // too.
        quilbase::Quietly([&] {
            quilbase::KeepingReason(false, reason, [&] {
                Pass(*server);
                passed = true;
                return true;
            });
        });
        if (passed) {
            backOff = 0;
            continue;
        }
        // Memory, or the like, ran out during the pass: the loop goes on
        // once it is back, so the server serves again.
        SetStatus(TH_EXCEPTION);
        CountException();
        quilbase::Quietly([&] { server->LogEvent("accept loop: " + reason + "; it goes on"); });
        // The wait after a pass that raised grows while passes keep raising.
        backOff = qsockets::NextBackOff(backOff);
        std::this_thread::sleep_for(std::chrono::milliseconds(backOff));
    }
}

void TServerThread::Pass(qsockets::clsSocketServer& server) {
    SetStatus(TH_READ_WAIT);
    if (server.WaitForConnection(kAcceptWaitMilliseconds)) {
        SetStatus(TH_ACCEPT);
        std::shared_ptr<qsockets::clsSocketClient> client = server.Accept();
        if (client) Serve(server, client);
        CountAction();
    }
    Reap();
    SetStatus(TH_IDLE);
}

void TServerThread::Serve(qsockets::clsSocketServer& server,
                          const std::shared_ptr<qsockets::clsSocketClient>& client) {
    TClientThread* started = nullptr;
    try {
        auto thread = std::make_unique<TClientThread>(true, client, &server, this);
        started = thread.get();
        {
            std::lock_guard<std::mutex> guard(listLock_);
            threads_.emplace_back(started->PeerID(), std::move(thread));
        }
        started->Resume();
    } catch (const std::exception& error) {
        // Memory or the system's thread limit: this connection goes, the
        // others and the accept loop stay.
        std::unique_ptr<TClientThread> unstarted;
        {
            std::lock_guard<std::mutex> guard(listLock_);
            for (auto it = threads_.begin(); it != threads_.end(); ++it) {
                if (it->second.get() != started) continue;
                unstarted = std::move(it->second);
                threads_.erase(it);
                break;
            }
        }
        unstarted.reset();
        // The connection goes also when there is no memory to say why.
        clsString why;
        quilbase::Quietly([&] { why = clsString("no thread for the connection: ") + error.what(); });
        server.Refuse(*client, why);
    }
}

void TServerThread::ConnectionEnded(TClientThread* thread) {
    {
        std::lock_guard<std::mutex> guard(listLock_);
        thread->ended_ = true;
    }
    ended_.notify_all();
}

void TServerThread::Reap() {
    std::vector<std::unique_ptr<TClientThread>> done;
    {
        std::lock_guard<std::mutex> guard(listLock_);
        for (auto it = threads_.begin(); it != threads_.end();) {
            if (it->second->Ended()) {
                done.push_back(std::move(it->second));
                it = threads_.erase(it);
            } else {
                ++it;
            }
        }
    }
    done.clear();
}

int TServerThread::ConnectionCount() const {
    std::lock_guard<std::mutex> guard(listLock_);
    return static_cast<int>(threads_.size());
}

void TServerThread::WaitForConnections(int count) {
    for (;;) {
        Reap();
        std::unique_lock<std::mutex> guard(listLock_);
        int running = 0;
        for (const Entry& entry : threads_)
            if (!entry.second->Ended()) ++running;
        if (running <= count && static_cast<int>(threads_.size()) <= count) return;
        if (running > count) ended_.wait(guard);
    }
}

bool TServerThread::PopNewClients() {
    qsockets::clsSocketServer* server = Server();
    if (!server) return false;
    server->CloseDeadClients();
    return server->TakeListChanged();
}

int TServerThread::GetClientsList(quilbase::clsStrings& list) {
    qsockets::clsSocketServer* server = Server();
    if (!server) {
        list.Clear(true);
        return 0;
    }
    return server->GetClients(list);
}

bool TServerThread::Disconnect(const clsString& peer) {
    bool found = false;
    // Every connection named is stopped, whatever stopping one before it
    // raised; why goes on after the list's lock is let go.
    qsockets::clsEndSteps steps;
    {
        std::lock_guard<std::mutex> guard(listLock_);
        for (Entry& entry : threads_) {
            if (peer != clsString("*") && entry.first != peer) continue;
            found = true;
            steps.Run(entry.first, [&] { entry.second->Kill(); });
            entry.second->Terminate();
        }
    }
    steps.Raise();
    return found;
}

clsString TServerThread::StatusMessage(const clsString& peer) {
    std::lock_guard<std::mutex> guard(listLock_);
    for (Entry& entry : threads_)
        if (entry.first == peer) return entry.second->StatusMessage();
    return clsString();
}

bool TServerThread::NotifyClients(int code, const clsString& text) {
    qsockets::clsSocketServer* server = Server();
    if (!server) return false;
    qsockets::clsTcpPacket packet;
    for (int i = 0; i < server->ClientCount(); ++i) {
        std::shared_ptr<qsockets::clsSocketClient> client = server->ClientAt(i);
        if (!client) continue;
        packet.Reset();
        packet.Pack_int(2);
        packet.Pack_int(code);
        packet.Pack_string(text);
        client->SendFrame(&packet);
    }
    return true;
}
