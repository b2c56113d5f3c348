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

} // namespace
