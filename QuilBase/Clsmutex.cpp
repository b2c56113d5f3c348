#include "QuilBase/Clsmutex.h"

#include <cerrno>

namespace quilbase {

namespace {

// A per-thread id that is never reused, unlike pthread_t values, so a thread
// can never mistake itself for a thread that ended while holding a mutex.
std::uint64_t CurrentThreadId() {
    static std::atomic<std::uint64_t> next{1};
    thread_local const std::uint64_t id = next.fetch_add(1);
    return id;
}

} // namespace

clsMutex::clsMutex() {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return;
    // Robust, so that a mutex abandoned by an ended thread does not hang
    // every later Lock.
    bool ok = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
              pthread_mutex_init(&handle_, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    created_ = ok;
}

clsMutex::~clsMutex() {
    if (!created_) return;
    // Destroying a held mutex is undefined for POSIX: release a level still
    // held by the destroying thread first.
    if (owner_.load() == CurrentThreadId()) {
        depth_ = 0;
        owner_.store(0);
        pthread_mutex_unlock(&handle_);
    }
    pthread_mutex_destroy(&handle_);
}

bool clsMutex::Acquired(int rc) {
    if (rc == EOWNERDEAD) {
        // The previous holder ended while holding it: make it usable again
        // and report the failure; the caller does not hold it.
        pthread_mutex_consistent(&handle_);
        depth_ = 0;
        owner_.store(0);
        pthread_mutex_unlock(&handle_);
        return false;
    }
    if (rc != 0) return false;
    owner_.store(CurrentThreadId());
    depth_ = 1;
    return true;
}

bool clsMutex::Lock() {
    if (!created_) return false;
    if (owner_.load() == CurrentThreadId()) {
        ++depth_;
        return true;
    }
    return Acquired(pthread_mutex_lock(&handle_));
}

bool clsMutex::TryLock() {
    if (!created_) return false;
    if (owner_.load() == CurrentThreadId()) return false; // held here: not re-entrant
    return Acquired(pthread_mutex_trylock(&handle_));
}

bool clsMutex::Unlock() {
    if (!created_ || owner_.load() != CurrentThreadId()) return true;
    if (--depth_ == 0) {
        owner_.store(0);
        pthread_mutex_unlock(&handle_);
    }
    return true;
}

} // namespace quilbase
