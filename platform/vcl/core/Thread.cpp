#include "platform/vcl/core/Thread.h"

#include "QuilBase/Scopes.h"

TThread::TThread(bool createSuspended) {
    if (!createSuspended) Resume();
}

TThread::~TThread() {
    TerminateAndWait();
}

void TThread::Resume() {
    std::lock_guard<std::mutex> guard(joinLock_);
    if (started_.exchange(true)) return;
    worker_ = std::thread([this] { Run(); });
}

void TThread::Run() {
    // An exception ends the worker only.
    quilbase::Quietly([&] { Execute(); });
    quilbase::Quietly([&] { DoTerminate(); });
    finished_ = true;
}

int TThread::WaitFor() {
    std::lock_guard<std::mutex> guard(joinLock_);
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
    return returnValue_;
}

void TThread::TerminateAndWait() {
    Terminate();
    std::lock_guard<std::mutex> guard(joinLock_);
    if (!worker_.joinable()) return;
    // A worker that destroys its own object leaves itself behind.
    if (worker_.get_id() == std::this_thread::get_id())
        worker_.detach();
    else
        worker_.join();
}
