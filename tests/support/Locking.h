// Locking: probes of a lock from a thread other than the test's own.
#pragma once

#include "QuilBase/Clsmutex.h"

#include <thread>

namespace testsupport {

// TryLock from a thread of its own; a successful try is released again. True
// when no thread held the mutex.
inline bool TryLockElsewhere(quilbase::clsMutex& m) {
    bool got = false;
    std::thread t([&] {
        got = m.TryLock();
        if (got) m.Unlock();
    });
    t.join();
    return got;
}

} // namespace testsupport
