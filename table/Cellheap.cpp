#include "table/Cellheap.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZORVAN_CELLHEAP_GENERAL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVAN_CELLHEAP_GENERAL 1
#endif
#endif

namespace zorvan::cellheap {

#if defined(ZORVAN_CELLHEAP_GENERAL)

void* Allocate(std::size_t size) {
    return ::operator new(size);
}

void Release(void* p, std::size_t size) noexcept {
    ::operator delete(p, size);
}

#else

void* Allocate(std::size_t size) {
    return slabs::Allocate(size);
}

void Release(void* p, std::size_t size) noexcept {
    slabs::Release(p, size);
}

#endif

namespace slabs {

namespace {

constexpr std::size_t kGrain = 8;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kSlabBytes = std::size_t{2} << 20;
// A thread's list of one class passes to the shared lists when this many
// objects were freed onto it since: a thread that frees what others made
// does not keep it from them.
constexpr std::size_t kSpill = 16384;

struct FreeObject {
    FreeObject* next;
};

std::size_t ClassOf(std::size_t size) {
    return (size + kGrain - 1) / kGrain - 1;
}

// Free lists by class and a stretch of slab still to carve.
struct Lists {
    FreeObject* free[kClasses] = {};
    // The last object of each list, so that a whole list joins another
    // without a walk through it (null with the list empty).
    FreeObject* last[kClasses] = {};
    // Objects pushed on each list since it last passed on.
    std::size_t pushed[kClasses] = {};
    char* next = nullptr;
    char* end = nullptr;

    void Push(void* p, std::size_t cls) {
        auto* object = static_cast<FreeObject*>(p);
        object->next = free[cls];
        if (!free[cls]) last[cls] = object;
        free[cls] = object;
        ++pushed[cls];
    }
    void* Pop(std::size_t cls) {
        FreeObject* object = free[cls];
        if (object) free[cls] = object->next;
        if (!free[cls]) last[cls] = nullptr;
        return object;
    }
    void* Carve(std::size_t bytes) {
        if (static_cast<std::size_t>(end - next) < bytes) return nullptr;
        char* object = next;
        next += bytes;
        return object;
    }
    // What is left of the stretch goes to the lists of the classes it fits.
    void ShelveStretch() {
        while (end - next >= static_cast<std::ptrdiff_t>(kGrain)) {
            const auto left = static_cast<std::size_t>(end - next);
            const std::size_t piece = left > kLargest ? kLargest : left - left % kGrain;
            Push(next, ClassOf(piece));
            next += piece;
        }
        next = end = nullptr;
    }
    // The list of other goes in front of the same list here.
    void TakeList(Lists& other, std::size_t cls) {
        FreeObject* first = other.free[cls];
        FreeObject* otherLast = other.last[cls];
        other.free[cls] = other.last[cls] = nullptr;
        other.pushed[cls] = 0;
        if (!first) return;
        otherLast->next = free[cls];
        if (!free[cls]) last[cls] = otherLast;
        free[cls] = first;
    }
    void TakeLists(Lists& other) {
        for (std::size_t cls = 0; cls < kClasses; ++cls)
            TakeList(other, cls);
    }
};

// Each thread carves and reuses from lists of its own, without a lock; an
// object freed by another thread joins that thread's lists. What a thread
// holds when it ends goes to the shared lists, from which any thread takes
// the whole list of a class it has run out of. After that (the thread's
// other statics going away), its objects come from and go to the shared
// lists under the lock.
struct Shared {
    std::mutex lock;
    Lists lists;
};

Shared& TheShared() {
    static Shared* shared = new Shared; // outlives every thread and static
    return *shared;
}

struct ThreadLists {
    Lists lists;
    bool retired = false;
};

constinit thread_local ThreadLists tLists;

struct Retirer {
    bool armed = false;
    ~Retirer() {
        Shared& shared = TheShared();
        std::lock_guard<std::mutex> hold(shared.lock);
        tLists.lists.ShelveStretch();
        shared.lists.TakeLists(tLists.lists);
        tLists.retired = true;
    }
};

thread_local Retirer tRetirer;

// A new slab (its pages present), or null when the system refuses one.
char* MapSlab() {
    void* slab = mmap(nullptr, kSlabBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return slab == MAP_FAILED ? nullptr : static_cast<char*>(slab);
}

// The slow way: the shared lists, else a new slab for the thread (or, once
// it is retired, for the shared lists).
void* Refill(std::size_t cls, std::size_t bytes) {
    Shared& shared = TheShared();
    std::unique_lock<std::mutex> hold(shared.lock);
    Lists& own = tLists.retired ? shared.lists : tLists.lists;
    if (!tLists.retired) {
        tRetirer.armed = true; // its end hands the thread's lists over
        if (shared.lists.free[cls]) {
            // The whole shared list comes here; the thread's own is empty.
            own.TakeList(shared.lists, cls);
            return own.Pop(cls);
        }
    } else if (void* object = own.Pop(cls)) {
        return object;
    } else if (void* carved = own.Carve(bytes)) {
        return carved;
    }
    char* slab = MapSlab();
    if (!slab) throw std::bad_alloc();
    own.ShelveStretch();
    own.next = slab;
    own.end = slab + kSlabBytes;
    return own.Carve(bytes);
}

} // namespace

void* Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator new(size);
    const std::size_t cls = ClassOf(size);
    const std::size_t bytes = (cls + 1) * kGrain;
    if (!tLists.retired) {
        if (void* object = tLists.lists.Pop(cls)) return object;
        if (void* object = tLists.lists.Carve(bytes)) return object;
    }
    return Refill(cls, bytes);
}

void Release(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0) size = 1;
    if (size > kLargest) {
        ::operator delete(p);
        return;
    }
    const std::size_t cls = ClassOf(size);
    if (!tLists.retired) {
        // A thread that only frees hands its lists over when it ends too.
        if (!tLists.lists.free[cls]) tRetirer.armed = true;
        tLists.lists.Push(p, cls);
        if (tLists.lists.pushed[cls] >= kSpill) {
            Shared& shared = TheShared();
            std::lock_guard<std::mutex> hold(shared.lock);
            shared.lists.TakeList(tLists.lists, cls);
        }
        return;
    }
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> hold(shared.lock);
    shared.lists.Push(p, cls);
}

} // namespace slabs

} // namespace zorvan::cellheap
