#include "QuilBase/Clsthread.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace quilbase;

namespace {

// A counter that other threads can wait on.
class Signal {
public:
    void Raise() {
        std::lock_guard<std::mutex> guard(lock_);
        ++count_;
        changed_.notify_all();
    }
    void WaitFor(int n) {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return count_ >= n; });
    }
    int Count() {
        std::lock_guard<std::mutex> guard(lock_);
        return count_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

// Loops until told to stop; reports its entries and ends.
class LoopWorker : public clsThread {
public:
    LoopWorker() : clsThread("loop") {}
    ~LoopWorker() override { StopAndWait(); }
    void Execute() override {
        entered.Raise();
        while (!ShouldStop())
            std::this_thread::yield();
    }
    void OnFinished() override { finished.Raise(); }

    Signal entered, finished;
};

} // namespace

TEST(Clsthread, IdleObject) {
    LoopWorker t;
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.GetRunning(), 0);
    EXPECT_TRUE(t.ShouldStop());
    EXPECT_TRUE(t.RequestStop());
    EXPECT_FALSE(t.Reserved());
    EXPECT_FALSE(t.Join()); // nothing to wait for
    EXPECT_TRUE(t.Stop(false));
    EXPECT_TRUE(t.IsAlive());
    EXPECT_EQ(clsThread::ThreadEntry(nullptr), nullptr);
}

TEST(Clsthread, StartStopAndRestart) {
    LoopWorker t;
    EXPECT_TRUE(t.Start());
    t.entered.WaitFor(1);
    EXPECT_FALSE(t.ShouldStop());
    EXPECT_TRUE(t.Start()); // already running: nothing new is created
    EXPECT_EQ(t.GetRunning(), 1);

    // RequestStop leaves running alone; the body notices and the worker
    // stops itself.
    EXPECT_TRUE(t.RequestStop());
    EXPECT_TRUE(t.ShouldStop());
    t.finished.WaitFor(1);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FALSE(t.Join());

    // A new Start clears the request.
    EXPECT_TRUE(t.Start());
    t.entered.WaitFor(2);
    EXPECT_FALSE(t.ShouldStop());
    EXPECT_TRUE(t.StopAndDetach());
    EXPECT_FALSE(t.IsRunning());
    EXPECT_FALSE(t.Join()); // after Stop, Join does not wait
    t.finished.WaitFor(2);
    EXPECT_EQ(t.entered.Count(), 2);
}

namespace {

// Ends by itself once released.
class OneShot : public clsThread {
public:
    OneShot() : clsThread("one shot") {}
    ~OneShot() override { StopAndWait(); }
    void Execute() override {
        while (!release)
            std::this_thread::yield();
        bodyDone = true;
        if (fail) throw std::runtime_error("worker failed");
    }
    void OnFinished() override { finished = true; }

    std::atomic<bool> release{false}, bodyDone{false}, finished{false};
    bool fail = false;
};

} // namespace

TEST(Clsthread, JoinWaitsForTheWorker) {
    OneShot t;
    ASSERT_TRUE(t.Start());
    t.release = true;
    EXPECT_FALSE(t.Join()); // false: no error from the wait
    EXPECT_TRUE(t.bodyDone);
    EXPECT_EQ(t.GetRunning(), 0);
}

TEST(Clsthread, FailingBodyKeepsRunningUntilJoined) {
    OneShot t;
    t.fail = true;
    ASSERT_TRUE(t.Start());
    t.release = true;
    // The exception is dropped and the worker does not stop itself, so Join
    // has a worker to wait for.
    EXPECT_EQ(t.GetRunning(), 1);
    EXPECT_FALSE(t.Join());
    EXPECT_TRUE(t.bodyDone);
    EXPECT_FALSE(t.finished);
    EXPECT_EQ(t.GetRunning(), 0);
}

TEST(Clsthread, BodyThatReturnsAtOnce) {
    OneShot t;
    t.release = true;
    t.Start(); // may already answer false: the worker stopped itself
    t.Join();
    EXPECT_TRUE(t.bodyDone);
    EXPECT_FALSE(t.IsRunning());
}

namespace {

// The body polls only the alive tags (no virtual call), so nothing but the
// base destructor keeps the worker away from freed memory; what the test
// observes lives outside the object.
struct Outside {
    Signal entered, finished;
    std::atomic<int> bodyReturned{0};
    std::atomic<bool> startReturned{false}, release{false};
    bool deleteInBody = false, deleteInOnFinished = false;
};

class BareWorker : public clsThread {
public:
    explicit BareWorker(Outside* out) : clsThread("bare"), out_(out) {}
    void Execute() override {
        Outside* out = out_;
        out->entered.Raise();
        if (out->deleteInBody) {
            while (!out->startReturned) // Start still reads the object
                std::this_thread::yield();
            delete this; // nothing of the object may be touched afterwards
            out->bodyReturned++;
            out->finished.Raise();
            return;
        }
        while (IsAlive() && !out->release)
            std::this_thread::yield();
        out->bodyReturned++;
    }
    void OnFinished() override {
        Outside* out = out_;
        if (out->deleteInOnFinished) delete this;
        out->finished.Raise();
    }

private:
    Outside* const out_;
};

} // namespace

TEST(Clsthread, DestroyingARunningThreadStopsAndWaits) {
    Outside out;
    auto* t = new BareWorker(&out);
    ASSERT_TRUE(t->Start());
    out.entered.WaitFor(1);
    delete t; // returns only once the worker is done with the object
    EXPECT_EQ(out.bodyReturned, 1);
    EXPECT_EQ(out.finished.Count(), 0); // no hooks on a dying object
}

TEST(Clsthread, WorkerMayDestroyItsOwnObject) {
    Outside inBody;
    inBody.deleteInBody = true;
    ASSERT_TRUE((new BareWorker(&inBody))->Start());
    inBody.startReturned = true;
    inBody.finished.WaitFor(1);
    EXPECT_EQ(inBody.bodyReturned, 1);

    Outside inHook;
    inHook.deleteInOnFinished = true;
    ASSERT_TRUE((new BareWorker(&inHook))->Start());
    inHook.release = true;
    inHook.finished.WaitFor(1);
    EXPECT_EQ(inHook.bodyReturned, 1);
}

namespace {

// The first run waits for a gate and then ends; later runs loop until stopped.
class Restarted : public clsThread {
public:
    Restarted() : clsThread("restarted") {}
    ~Restarted() override { StopAndWait(); }
    void Execute() override {
        int run = ++runs;
        entered.Raise();
        if (run == 1) {
            while (!gate)
                std::this_thread::yield();
            return;
        }
        while (!ShouldStop())
            std::this_thread::yield();
    }
    void OnFinished() override { finished.Raise(); }

    std::atomic<int> runs{0};
    std::atomic<bool> gate{false};
    Signal entered, finished;
};

} // namespace

TEST(Clsthread, EarlierWorkerDoesNotStopTheCurrentOne) {
    Restarted t;
    ASSERT_TRUE(t.Start());
    t.entered.WaitFor(1);
    t.Stop(false);
    ASSERT_TRUE(t.Start()); // a fresh worker while the first is still busy
    t.entered.WaitFor(2);
    t.gate = true;
    t.finished.WaitFor(1); // the first worker has ended
    EXPECT_TRUE(t.IsRunning());
    EXPECT_FALSE(t.ShouldStop());
    t.Stop(false);
    t.finished.WaitFor(2);
}

TEST(Clsthread, QueuesAreFirstInFirstOut) {
    LoopWorker t;
    EXPECT_EQ(t.PopInput().ToStd(), "");
    for (const char* s : {"one", "two", "", "three"})
        EXPECT_TRUE(t.PushInput(s));
    for (const char* s : {"one", "two", "", "three", ""})
        EXPECT_EQ(t.PopInput().ToStd(), s);

    EXPECT_TRUE(t.PushOutput(clsString("a\x02"
                                       "b"),
                             true));
    EXPECT_TRUE(t.PushOutput(clsString(std::string_view("\0\x01z", 3)), true));
    EXPECT_TRUE(t.PushOutput(clsString("plain"), false));
    EXPECT_EQ(t.PopOutput().ToStd(), "a\x01\x82"
                                     "b\x02");
    EXPECT_EQ(t.PopOutput().ToStd(), "\x01\x80\x01\x81z\x02");
    EXPECT_EQ(t.PopOutput().ToStd(), "plain");

    t.PushInput("in");
    t.PushOutput("out", false);
    EXPECT_TRUE(t.ClearQueues());
    EXPECT_EQ(t.PopInput().ToStd(), "");
    EXPECT_EQ(t.PopOutput().ToStd(), "");
}

namespace {

// Echoes a fixed number of input texts to the output queue, then ends.
class Echo : public clsThread {
public:
    explicit Echo(int expected) : clsThread("echo"), expected_(expected) {}
    ~Echo() override { StopAndWait(); }
    void Execute() override {
        int seen = 0;
        while (seen < expected_ && !ShouldStop()) {
            clsString text = PopInput();
            if (text.IsEmpty()) {
                std::this_thread::yield();
                continue;
            }
            PushOutput(text, false);
            ++seen;
        }
    }
    void OnFinished() override { finished.Raise(); }

    Signal finished;

private:
    const int expected_;
};

} // namespace

TEST(Clsthread, WorkerTalksWithSeveralThreads) {
    constexpr int kProducers = 4, kEach = 250;
    Echo t(kProducers * kEach);
    ASSERT_TRUE(t.Start());
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&t, p] {
            for (int i = 0; i < kEach; ++i)
                t.PushInput(clsString((std::to_string(p) + ":" + std::to_string(i)).c_str()));
        });
    for (auto& p : producers)
        p.join();
    t.finished.WaitFor(1);

    // Every text arrives once, each producer's texts in their order.
    std::vector<int> next(kProducers, 0);
    for (int n = 0; n < kProducers * kEach; ++n) {
        std::string text = t.PopOutput().ToStd();
        auto colon = text.find(':');
        ASSERT_NE(colon, std::string::npos) << n;
        int p = std::stoi(text.substr(0, colon));
        EXPECT_EQ(std::stoi(text.substr(colon + 1)), next[p]++) << text;
    }
    EXPECT_EQ(t.PopOutput().ToStd(), "");
}

namespace {

class SelfJoin : public clsThread {
public:
    SelfJoin() : clsThread("self join") {}
    ~SelfJoin() override { StopAndWait(); }
    void Execute() override {
        while (!release)
            std::this_thread::yield();
        joinAnswer = Join() ? 1 : 0; // must not wait for itself
        runningAfter = GetRunning();
    }
    void OnFinished() override { finished.Raise(); }

    std::atomic<bool> release{false};
    std::atomic<int> joinAnswer{-1}, runningAfter{-1};
    Signal finished;
};

} // namespace

TEST(Clsthread, WorkerJoiningItselfGetsAnError) {
    SelfJoin t;
    ASSERT_TRUE(t.Start());
    t.release = true;
    t.finished.WaitFor(1);
    EXPECT_EQ(t.joinAnswer, 1);
    EXPECT_EQ(t.runningAfter, 0);
}
