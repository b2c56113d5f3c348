// Syncobjs: TCriticalSection, the VCL's lock.
//
// Invariants:
//   1. The section is recursive: the thread that holds it may enter again and
//      leaves once per entry.
//   2. Acquire and Release are the same as Enter and Leave.
//   3. A section is neither copied nor moved.
#pragma once

#include <mutex>

class TCriticalSection {
public:
    TCriticalSection() = default;
    TCriticalSection(const TCriticalSection&) = delete;
    TCriticalSection& operator=(const TCriticalSection&) = delete;
    virtual ~TCriticalSection() = default;

    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }
    // Enters only when no other thread holds the section.
    bool TryEnter() { return mutex_.try_lock(); }
    void Acquire() { Enter(); }
    void Release() { Leave(); }

private:
    std::recursive_mutex mutex_;
};
