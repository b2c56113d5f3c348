#include "QuilBase/Clscriticalsection.h"

#include <gtest/gtest.h>
#include <thread>

using quilbase::clsCriticalSection;
using quilbase::clsMutex;

namespace {

bool FreeForAnotherThread(clsMutex& m) {
    bool got = false;
    std::thread t([&] {
        got = m.TryLock();
        if (got) m.Unlock();
    });
    t.join();
    return got;
}

TEST(ClsCriticalSection, NestedGuardsOnOneThreadReleaseEveryLevel) {
    clsMutex m;
    {
        clsCriticalSection outer(m);
        ASSERT_TRUE(outer.Locked());
        {
            clsCriticalSection inner(m);
            EXPECT_TRUE(inner.Locked());
        }
        // The outer level still holds it.
        EXPECT_FALSE(FreeForAnotherThread(m));
    }
    EXPECT_TRUE(FreeForAnotherThread(m));
}

} // namespace
