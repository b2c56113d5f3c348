// Clscriticalsection: clsCriticalSection, the scope guard of a clsMutex.
//
// The guard takes the mutex when it is built and gives it back when it goes
// out of scope, so every way out of a locked block releases the lock. It
// leans on the mutex being re-entrant: a guarded member may call another
// guarded member of the same object on the same thread. Built with
// kTryOnly it only tries: a mutex held elsewhere (or already by this thread,
// as TryLock refuses that) is left alone and Locked() answers false.
//
// Invariants:
//   1. The guard unlocks only what it locked: when Lock failed (a mutex that
//      could not be created, or one abandoned by an ended thread) the
//      destructor does nothing, and Locked() says so.
//   2. A guard is neither copied nor moved.
#pragma once

#include "QuilBase/Clsmutex.h"

namespace quilbase {

struct clsTryOnly {};
inline constexpr clsTryOnly kTryOnly{};

class clsCriticalSection {
public:
    explicit clsCriticalSection(clsMutex& mutex) : mutex_(mutex), locked_(mutex.Lock()) {}
    clsCriticalSection(clsMutex& mutex, clsTryOnly) : mutex_(mutex), locked_(mutex.TryLock()) {}
    ~clsCriticalSection() {
        if (locked_) mutex_.Unlock();
    }
    clsCriticalSection(const clsCriticalSection&) = delete;
    clsCriticalSection& operator=(const clsCriticalSection&) = delete;

    bool Locked() const { return locked_; }

private:
    clsMutex& mutex_;
    bool locked_;
};

} // namespace quilbase
