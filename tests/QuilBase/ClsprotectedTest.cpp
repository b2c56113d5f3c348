/*
 * Checks two queues shared between threads, one of pointers and one of strings, first under load
 * and then call by call. PushThenDrain pushes a known set of numbers from several threads, drains
 * the queue from several others and returns the sorted catch, which must equal AllValues(): a lost
 * or doubled item shows as a difference. Push answers the new item's index, or -1 when the slots
 * cannot grow.
 */
#include "QuilBase/Clsprotected.h"

#include "QuilBase/Slotarray.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace quilbase;

namespace {

constexpr int kProducers = 4, kConsumers = 3, kEach = 500;

// Runs kProducers pushing threads, then kConsumers popping threads that drain
// the queue (pop answers -1 when it is empty); answers everything the
// consumers got, sorted.
template <class Push, class Pop> std::vector<int> PushThenDrain(Push push, Pop pop) {
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&, p] {
            // Each producer has its own range, so no value is pushed twice: producer 2 pushes 1000
            // to 1499.
            for (int i = 0; i < kEach; ++i)
                push(p * kEach + i);
        });
    // All pushing ends before any popping starts. A consumer stops at the first empty answer,
    // which would otherwise also mean that nothing had arrived yet.
    for (auto& t : threads)
        t.join();
    // The finished threads must go, since the second join loop would otherwise join them again and
    // throw.
    threads.clear();
    std::mutex lock;
    std::vector<int> got;
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back([&] {
            std::vector<int> mine;
            for (int v; (v = pop()) >= 0;)
                mine.push_back(v);
            // Guards only the merging of results; the popping itself runs without it, so the queue
            // has to do its own locking.
            std::lock_guard<std::mutex> guard(lock);
            got.insert(got.end(), mine.begin(), mine.end());
        });
    for (auto& t : threads)
        t.join();
    std::sort(got.begin(), got.end());
    return got;
}

std::vector<int> AllValues() {
    std::vector<int> all(kProducers * kEach);
    for (int i = 0; i < kProducers * kEach; ++i)
        all[i] = i;
    return all;
}

} // namespace

TEST(Clsprotected, PointerQueueUnderSeveralThreads) {
    clsProtectedPCollection<int> queue;
    auto got = PushThenDrain([&](int v) { EXPECT_GE(queue.Push(new int(v)), 0); },
                             [&] {
                                 int* item = queue.Pop(); // the popper owns it
                                 if (!item) return -1;
                                 int v = *item;
                                 delete item;
                                 return v;
                             });
    EXPECT_EQ(got, AllValues()); // each item exactly once
}

TEST(Clsprotected, PointerQueueNeverOwnsItsItems) {
    int a = 1, b = 2, c = 3;
    {
        clsProtectedPCollection<int> queue;
        EXPECT_FALSE(queue.Owns());
        EXPECT_EQ(queue.Pop(), nullptr);
        EXPECT_EQ(queue.Push(&a), 0);
        EXPECT_EQ(queue.Push(&b), 1);
        EXPECT_EQ(queue.Pop(), &a);
        // Index 1 again: popping a moved b to the front.
        EXPECT_EQ(queue.Push(&c), 1);
        queue.Clear(); // leaves b and c alone (they are not even on the heap)
        EXPECT_EQ(queue.Pop(), nullptr);
        EXPECT_EQ(queue.Capacity(), 0); // the array is freed
        queue.Push(&a);
    } // nor does the destructor destroy them
    EXPECT_EQ(a + b + c, 6);
}

TEST(Clsprotected, PointerQueueRefusedGrowth) {
    clsProtectedPCollection<int> queue;
    int a = 1;
    SimulateSlotFailures(0, 1);
    EXPECT_EQ(queue.Push(&a), -1);
    SimulateSlotFailures(0, 0);
    EXPECT_EQ(queue.Pop(), nullptr);
    EXPECT_EQ(queue.Push(&a), 0);
}

TEST(Clsprotected, StringQueueUnderSeveralThreads) {
    clsProtectedStrings queue;
    auto got = PushThenDrain(
        [&](int v) { EXPECT_GE(queue.Push(clsString(std::to_string(v).c_str())), 0); },
        [&] {
            clsString s = queue.Pop();
            // Empty text can stand for an empty queue because no number is pushed as empty text.
            return s.IsEmpty() ? -1 : std::stoi(s.ToStd());
        });
    EXPECT_EQ(got, AllValues()); // each text exactly once
}

TEST(Clsprotected, StringQueueIsFirstInFirstOut) {
    clsProtectedStrings queue;
    EXPECT_EQ(queue.Pop().ToStd(), ""); // no list yet
    queue.Clear();                      // nothing to clear
    EXPECT_EQ(queue.Push("one"), 0);
    EXPECT_EQ(queue.Push("two"), 1);
    EXPECT_EQ(queue.Pop().ToStd(), "one");
    EXPECT_EQ(queue.Push("three"), 1);
    EXPECT_EQ(queue.Pop().ToStd(), "two");
    queue.Clear();
    EXPECT_EQ(queue.Pop().ToStd(), "");
    EXPECT_EQ(queue.Push("again"), 0);

    SimulateSlotFailures(0, 1); // the cleared list must allocate again
    // Pop needs no new slots, so the armed failure is still there for the Push below.
    EXPECT_EQ(queue.Pop().ToStd(), "again");
    queue.Clear();
    EXPECT_EQ(queue.Push("lost"), -1);
    // Switches the simulation off so that it does not reach later tests.
    SimulateSlotFailures(0, 0);
    EXPECT_EQ(queue.Pop().ToStd(), "");
}
