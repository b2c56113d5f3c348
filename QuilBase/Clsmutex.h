// Clsmutex: clsMutex, the library's lock.
//
// A thin wrapper of one unnamed operating-system mutex, shared by the guarded
// queues, the worker threads, the thread-safe output sink and the local-time
// lock. It keeps the semantics the system's code was written against:
//   1. Lock is recursive for its owner: a thread that holds the mutex may Lock
//      it again and must Unlock once per successful Lock.
//   2. TryLock never waits and is not re-entrant: it answers false when the
//      mutex is held by another thread and also when the calling thread holds
//      it already (that thread keeps holding it as before). The data grid uses
//      this to skip a nested scroll on the same thread.
//   3. Unlock from a thread that does not hold the mutex does nothing.
//   4. When creation failed, Lock and TryLock answer false and Unlock does
//      nothing. Nothing throws.
//   5. A mutex left held by a thread that ended is reported to the next Lock
//      or TryLock as a failure; the mutex is free again afterwards.
//   6. Owners are told apart by ids from one process-wide atomic counter, so
//      any thread may take any mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

namespace quilbase {

class clsMutex {
public:
    clsMutex();
    virtual ~clsMutex();
    clsMutex(const clsMutex&) = delete;
    clsMutex& operator=(const clsMutex&) = delete;

    bool Lock();
    bool TryLock();
    bool Unlock();

    // False when the operating system could not create the mutex.
    bool IsValid() const { return created_; }

private:
    // Ownership after the underlying (non-recursive) mutex has been taken.
    bool Acquired(int rc);

    pthread_mutex_t handle_;
    bool created_ = false;
    // Id of the holding thread (0: none) and its depth of recursion. Only the
    // holder writes depth_, and it writes owner_ only while it holds the mutex.
    std::atomic<std::uint64_t> owner_{0};
    int depth_ = 0;
};

} // namespace quilbase
