#include "platform/vcl/core/Thread.h"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace {

// Counts its passes until it is terminated; a latch tells the test that it
// began.
class Counter : public TThread {
public:
    Counter() : TThread(true) {}
    ~Counter() override { TerminateAndWait(); }

    void WaitUntilRunning() {
        std::unique_lock<std::mutex> guard(lock_);
        wake_.wait(guard, [this] { return running_; });
    }
    std::atomic<int> passes{0};

protected:
    void Execute() override {
        {
            std::lock_guard<std::mutex> guard(lock_);
            running_ = true;
        }
        wake_.notify_all();
        while (!Terminated())
            ++passes;
        SetReturnValue(7);
    }

private:
    std::mutex lock_;
    std::condition_variable wake_;
    bool running_ = false;
};

TEST(Thread, SuspendedRunsOnlyAfterResumeAndEndsWhenTerminated) {
    Counter thread;
    EXPECT_FALSE(thread.Started());
    EXPECT_FALSE(thread.Finished());
    EXPECT_EQ(thread.passes, 0);

    thread.Resume();
    thread.Resume(); // a second start does nothing
    thread.WaitUntilRunning();
    thread.Terminate();
    EXPECT_EQ(thread.WaitFor(), 7);
    EXPECT_TRUE(thread.Finished());
    EXPECT_TRUE(thread.Terminated());
    EXPECT_EQ(thread.WaitFor(), 7); // joined once, answered again
}

TEST(Thread, DestroyingARunningThreadStopsAndWaitsForIt) {
    auto* thread = new Counter;
    thread->Resume();
    thread->WaitUntilRunning();
    delete thread; // would hang or touch freed memory without the handshake
    SUCCEED();
}

TEST(Thread, ANeverStartedThreadIsDestroyedQuietly) {
    Counter thread;
    EXPECT_EQ(thread.WaitFor(), 0);
}

} // namespace
