#include "QuilBase/Clscriticalsection.h"

#include "tests/support/Locking.h"

#include <gtest/gtest.h>

using quilbase::clsCriticalSection;
using quilbase::clsMutex;
using testsupport::TryLockElsewhere;

namespace {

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
        EXPECT_FALSE(TryLockElsewhere(m));
    }
    EXPECT_TRUE(TryLockElsewhere(m));
}

// A trying guard that did not get the mutex leaves it to its holder; one
// that got it gives it back, also when its block is left by an exception.
TEST(ClsCriticalSection, TryingGuardReleasesOnlyWhatItTook) {
    clsMutex m;
    {
        clsCriticalSection held(m);
        {
            clsCriticalSection tried(m, quilbase::kTryOnly); // refused: held on this thread
            EXPECT_FALSE(tried.Locked());
        }
        EXPECT_FALSE(TryLockElsewhere(m)); // the refused guard gave nothing back
    }
    EXPECT_TRUE(TryLockElsewhere(m));
    try {
        clsCriticalSection tried(m, quilbase::kTryOnly);
        ASSERT_TRUE(tried.Locked());
        EXPECT_FALSE(TryLockElsewhere(m));
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(TryLockElsewhere(m));
}

} // namespace
