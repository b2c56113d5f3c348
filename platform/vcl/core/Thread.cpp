/*
 * Runs a derived class's Execute on one std::thread per object and collects it again. Resume
 * claims the start through started_, Run carries out the work on the worker, and WaitFor or
 * TerminateAndWait joins it. joinLock_ keeps starting and joining from touching worker_ at the
 * same time.
 */
#include "platform/vcl/core/Thread.h"

#include "QuilBase/Scopes.h"

#include <cerrno>
#include <system_error>

namespace {
std::atomic<int> gFailingStarts{0};
} // namespace

TThread::FailingStarts::FailingStarts(int count) {
    gFailingStarts = count;
}

TThread::FailingStarts::~FailingStarts() {
    gFailingStarts = 0;
}

TThread::TThread(bool createSuspended) {
    if (!createSuspended) Resume();
}

TThread::~TThread() {
    TerminateAndWait();
}

void TThread::Resume() {
    std::lock_guard<std::mutex> guard(joinLock_);
    if (started_.exchange(true)) return;
    try {
        if (gFailingStarts.load() > 0 && gFailingStarts.fetch_sub(1) > 0)
            throw std::system_error(EAGAIN, std::generic_category(), "thread start refused");
        worker_ = std::thread([this] { Run(); });
    } catch (...) {
        // Withdraws the claim made above, so a later Resume can try again.
        started_ = false;
        throw;
    }
}

void TThread::Run() {
    // An exception ends the worker only; its message stays for the joiner.
    AnsiString fromTerminate;
    quilbase::KeepingReason(false, fatalException_, [&] {
        Execute();
        return true;
    });
    quilbase::KeepingReason(false, fromTerminate, [&] {
        DoTerminate();
        return true;
    });
    // Comes before finished_ is set, so whoever sees Finished true also sees the final message.
    if (fatalException_.IsEmpty()) fatalException_ = fromTerminate;
    finished_ = true;
}

int TThread::WaitFor() {
    std::lock_guard<std::mutex> guard(joinLock_);
    // A joined thread is no longer joinable, so repeated calls skip the join; a worker joining
    // itself would never return.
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
