/*
 * Keeps a thread's status and socket pointer valid through its teardown and turns them into text
 * for display.
 */
#include "remote/Basethread.h"

#include "remote/Clssocket.h"

using quilbase::clsString;

const char* StatusText(int status) {
    switch (status) {
    case TH_UNDEFINED:
        return "undefined";
    case TH_IDLE:
        return "idle";
    case TH_EXCEPTION:
        return "exception";
    case TH_ACCEPT:
        return "accept";
    case TH_READ_WAIT:
        return "waiting for read";
    case TH_WRITE_WAIT:
        return "waiting for write";
    case TH_CLOSING:
    case TH_LAST:
        return "";
    default:
        return "unknow";
    }
}

TBaseThread::TBaseThread(bool createSuspended, qsockets::clsSocket* socket)
    : TThread(createSuspended), socket_(socket) {
    SetPriority(tpNormal);
}

TBaseThread::~TBaseThread() {
    // The socket pointer is cleared only after the wait, because the running thread may use it
    // until it ends.
    status_ = TH_CLOSING;
    TerminateAndWait();
    socket_ = nullptr;
    status_ = TH_UNDEFINED;
}

clsString TBaseThread::StatusMessage() const {
    // Three actions while waiting to read give "waiting for read (3)".
    clsString count;
    count.SetInt(actions_);
    return clsString(StatusText(status_)) + " (" + count + ")";
}

clsString TBaseThread::PeerID() const {
    // Loaded once, so the null test and the call see the same pointer.
    qsockets::clsSocket* socket = socket_;
    return socket ? socket->PeerText() : clsString();
}
