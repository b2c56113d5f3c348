// Basethread: TBaseThread, the common base of the TCP server's accept thread
// and connection threads: a status, a count of completed actions and the
// socket it serves.
//
// Invariants:
//   1. Status, Actions and the exception count may be read from any thread.
//   2. StatusMessage is the status text, " (", Actions, ")"; PeerID is the
//      socket's peer text, empty without a socket.
//   3. The thread does not own its socket.
#pragma once

#include "QuilBase/Clsstring.h"
#include "platform/vcl/core/Thread.h"

#include <atomic>

namespace qsockets {
class clsSocket;
}

enum enStatus {
    TH_UNDEFINED = 0,
    TH_IDLE = 1,
    TH_EXCEPTION = 2,
    TH_ACCEPT = 3,
    TH_READ_WAIT = 4,
    TH_WRITE_WAIT = 5,
    TH_CLOSING = 6,
    TH_LAST = 7,
};

// The text of a status: "undefined", "idle", ... ; "" for 6 and 7; "unknow"
// for any other value.
const char* StatusText(int status);

class TBaseThread : public TThread {
public:
    TBaseThread(bool createSuspended, qsockets::clsSocket* socket);
    ~TBaseThread() override;

    int Status() const { return status_; }
    void SetStatus(enStatus status) { status_ = status; }
    int Actions() const { return actions_; }
    int ExceptionCount() const { return exceptionCount_; }
    quilbase::clsString StatusMessage() const;
    quilbase::clsString PeerID() const;

protected:
    void DoTerminate() override { TThread::DoTerminate(); }
    void Execute() override {}
    qsockets::clsSocket* Socket() const { return socket_; }
    void ForgetSocket() { socket_ = nullptr; }
    void CountAction() { ++actions_; }
    void CountException() { ++exceptionCount_; }
    void SetExceptionCount(int count) { exceptionCount_ = count; }

private:
    std::atomic<int> status_{TH_UNDEFINED};
    std::atomic<int> actions_{0};
    std::atomic<int> exceptionCount_{0};
    std::atomic<qsockets::clsSocket*> socket_;
};
