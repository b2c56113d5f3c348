/*
 * Checks a mutex that its owner may lock several times, seen from the owning thread, from a second
 * thread and after an owner has ended. Holder keeps the mutex taken on a thread of its own until
 * told to let go, and TryLockElsewhere tells whether it is free for others. Each successful Lock
 * needs its own Unlock on the same thread.
 */
#include "QuilBase/Clsmutex.h"

#include "tests/support/Locking.h"

#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace quilbase;
using testsupport::TryLockElsewhere;

namespace {

// Holds a mutex on another thread until Release() is called.
class Holder {
public:
    explicit Holder(clsMutex& m)
        : thread_([this, &m] {
              locked_.set_value(m.Lock());
              release_.get_future().wait();
              m.Unlock();
          }) {
        // Waits for the other thread's Lock to answer, so the mutex is already taken when the
        // constructor returns and the tests need no sleep.
        held_ = locked_.get_future().get();
    }
    ~Holder() { Release(); }
    void Release() {
        // The destructor comes here again after an explicit Release(); a second set_value would
        // throw.
        if (!thread_.joinable()) return;
        release_.set_value();
        thread_.join();
    }
    bool Held() const { return held_; }

private:
    std::promise<bool> locked_;
    std::promise<void> release_;
    bool held_ = false;
    // Declared last because members are built in declaration order: the thread uses both promises
    // as soon as it starts.
    std::thread thread_;
};

} // namespace

TEST(Clsmutex, LockIsRecursiveForItsOwner) {
    clsMutex m;
    ASSERT_TRUE(m.IsValid());
    EXPECT_TRUE(m.Lock());
    EXPECT_TRUE(m.Lock());
    EXPECT_TRUE(m.Unlock());
    EXPECT_FALSE(TryLockElsewhere(m)); // one level is still held
    EXPECT_TRUE(m.Unlock());
    EXPECT_TRUE(TryLockElsewhere(m));
}

TEST(Clsmutex, TryLockIsNotReentrant) {
    clsMutex m;
    EXPECT_TRUE(m.TryLock());  // free: taken
    EXPECT_FALSE(m.TryLock()); // held here: refused, still held once
    EXPECT_FALSE(TryLockElsewhere(m));
    m.Unlock();
    EXPECT_TRUE(TryLockElsewhere(m));

    // Also after a plain Lock.
    m.Lock();
    EXPECT_FALSE(m.TryLock());
    m.Unlock();
    EXPECT_TRUE(TryLockElsewhere(m));
}

TEST(Clsmutex, HeldByAnotherThread) {
    clsMutex m;
    Holder holder(m);
    ASSERT_TRUE(holder.Held());
    EXPECT_FALSE(m.TryLock()); // answers at once
    EXPECT_TRUE(m.Unlock());   // not ours: does nothing
    EXPECT_FALSE(m.TryLock());
    holder.Release();
    EXPECT_TRUE(m.TryLock());
    m.Unlock();
}

TEST(Clsmutex, LockWaitsForTheHolder) {
    clsMutex m;
    Holder holder(m);
    auto waiter = std::async(std::launch::async, [&] {
        bool got = m.Lock();
        m.Unlock();
        return got;
    });
    holder.Release();
    EXPECT_TRUE(waiter.get());
}

TEST(Clsmutex, AbandonedMutexIsReportedOnceThenFree) {
    clsMutex m;
    std::thread([&] { EXPECT_TRUE(m.Lock()); }).join(); // ends while holding it
    // False reports the ended owner and leaves no level behind: the next Lock is undone by a
    // single Unlock, after which another thread gets the mutex.
    EXPECT_FALSE(m.Lock());
    EXPECT_TRUE(m.Lock());
    m.Unlock();
    EXPECT_TRUE(TryLockElsewhere(m));
}

TEST(Clsmutex, GuardsACounterAcrossThreads) {
    clsMutex m;
    long counter = 0; // deliberately not atomic
    constexpr int kThreads = 8, kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                ASSERT_TRUE(m.Lock());
                m.Lock(); // nested level, as callers of callers do
                ++counter;
                m.Unlock();
                m.Unlock();
            }
        });
    for (auto& t : threads)
        t.join();
    // 8 threads of 20000 rounds make 160000; a lost increment would leave less.
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kRounds);
}
