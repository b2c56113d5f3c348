#include "table/Cellheap.h"

#include "QuilBase/Slotarray.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ZORVAN_CELLHEAP_GENERAL 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVAN_CELLHEAP_GENERAL 1
#endif
#endif

#if defined(ZORVAN_CELLHEAP_GENERAL)
#include <sanitizer/lsan_interface.h>
#endif

namespace zorvan::cellheap {

#if defined(ZORVAN_CELLHEAP_GENERAL)

namespace {

bool SlabsChosen() {
    const char* value = std::getenv(kSlabsVariable);
    return value && std::strcmp(value, "1") == 0;
}

} // namespace

bool UsesSlabs() noexcept {
    // Read once, at the first call: the first Allocate comes before any
    // Release, so every object goes back to the heap it came from.
    static const bool chosen = SlabsChosen();
    return chosen;
}

void* Allocate(std::size_t size) {
    if (UsesSlabs()) return slabs::Allocate(size);
    return ::operator new(size);
}

void Expect(std::size_t bytes) {
    if (UsesSlabs()) slabs::Expect(bytes);
}

void Release(void* p, std::size_t size) noexcept {
    if (UsesSlabs()) {
        slabs::Release(p, size);
        return;
    }
#if defined(__cpp_sized_deallocation)
    ::operator delete(p, size); // the sanitizer checks the size too
#else
    (void)size; // clang before 19 declares no sized delete by default
    ::operator delete(p);
#endif
}

#else

bool UsesSlabs() noexcept {
    return true;
}

void* Allocate(std::size_t size) {
    return slabs::Allocate(size);
}

void Expect(std::size_t bytes) {
    slabs::Expect(bytes);
}

void Release(void* p, std::size_t size) noexcept {
    slabs::Release(p, size);
}

#endif

namespace slabs {

namespace {

constexpr std::size_t kGrain = 8;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kPageBytes = std::size_t{64} << 10;
constexpr std::size_t kPages = kSlabBytes / kPageBytes;
constexpr std::uintptr_t kSlabMask = ~(std::uintptr_t{kSlabBytes} - 1);
// Objects of a class a thread keeps at hand, freed last, for the next ones
// it allocates: an object freed and another allocated in turn (a cell
// replaced) reuse the same bytes, still in the processor's cache.
constexpr std::uint32_t kCacheLimit = 128;
// Threads that make an expected fill's slabs present (invariant 8), this
// one among them, and the slabs that are worth one more.
constexpr std::size_t kPopulateThreads = 4;
constexpr std::size_t kSlabsPerThread = 8;

static_assert((kSlabBytes & (kSlabBytes - 1)) == 0, "slabs are aligned to their size");
static_assert(kSlabBytes % kPageBytes == 0 && kPageBytes >= 4 * kLargest);

struct FreeObject {
    FreeObject* next;
};

// The class of a size: kClasses or more for 0 and sizes above kLargest.
std::size_t ClassOf(std::size_t size) {
    return (size - 1) / kGrain;
}

struct Heap;

// Where a page stands with its slab's heap: given to no class; the page its
// class allocates from; in the heap's list of pages of its class with room;
// or in no list (full when it was set so, or its slab has no heap).
enum class PageState : std::uint8_t { kUnassigned, kCurrent, kListed, kFull };

// A page of a slab: objects of one class, carved from the page in turn and
// reused through its free list.
struct alignas(64) Page {
    FreeObject* free = nullptr; // freed by the slab's heap (or under the lock)
    char* next = nullptr;       // the stretch still to carve
    char* end = nullptr;
    std::uint32_t used = 0; // objects handed out and off the free list
    std::uint8_t cls = 0;
    PageState state = PageState::kUnassigned;
    bool present = false;   // made present by a class taking it (invariant 4)
    Page* before = nullptr; // neighbours in the heap's list of its class
    Page* after = nullptr;
    // Objects freed by threads other than the slab's heap's, pushed without
    // a lock; still counted in used until the heap collects them.
    std::atomic<FreeObject*> remote{nullptr};
};

// A slab: its header (this), then its pages; page 0 starts past the header.
// Aligned to its size, so an object's slab is its address rounded down.
struct Slab {
    // The heap whose thread allocates from the slab and frees into it without
    // a lock; null while it is in the shared pool.
    std::atomic<Heap*> owner{nullptr};
    // Objects announced by remote frees (counted before they are pushed) and
    // still uncollected: the slab cannot be wholly free while it is not zero.
    alignas(64) std::atomic<std::size_t> remoteCount{0};
    Slab* before = nullptr; // neighbours in the heap's list or a shared list
    Slab* after = nullptr;
    std::uint32_t pagesInUse = 0; // pages given to a class
    Page pages[kPages];
};

constexpr std::size_t kHeaderBytes = (sizeof(Slab) + 63) / 64 * 64;
static_assert(kHeaderBytes + 4 * kLargest <= kPageBytes, "page 0 holds objects past the header");

Slab* SlabOf(const void* p) {
    return reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & kSlabMask);
}

Page* PageOf(Slab* slab, const void* p) {
    const auto offset =
        static_cast<std::size_t>(static_cast<const char*>(p) - reinterpret_cast<const char*>(slab));
    return &slab->pages[offset / kPageBytes];
}

std::size_t IndexOf(const Slab* slab, const Page* page) {
    return static_cast<std::size_t>(page - slab->pages);
}

Slab* SlabOfPage(Page* page) {
    return SlabOf(page);
}

bool HasRoom(const Page& page) {
    return page.free || static_cast<std::size_t>(page.end - page.next) >= (page.cls + 1) * kGrain;
}

// The page a class allocates from before it has one: nothing to take, never
// written.
constinit Page gNoPage;

// A thread's pages and slabs. The thread's own heap is reached without a
// lock; the heap of retired threads (Shared::orphans) under the lock.
struct Heap {
    // The objects at hand, last freed first; still counted out of their
    // pages. The heap of retired threads keeps none.
    FreeObject* cache[kClasses];
    std::uint32_t cached[kClasses];
    Page* current[kClasses];
    Page* listed[kClasses]; // pages of the class with room, current aside
    // The slabs it owns: those with a page no class has, and the others, so
    // that a new page is found at once however many slabs are full.
    Slab* roomy = nullptr;
    Slab* full = nullptr;
    std::size_t slabs = 0; // in roomy and full together
    bool retired = false;
    // A thread's heap keeps its wholly free slabs for its next objects; the
    // heap of retired threads gives them back at once.
    bool keepsEmpty = true;

    constexpr Heap() : cache{}, cached{}, current{}, listed{} {
        for (Page*& page : current)
            page = &gNoPage;
    }
};

// The shared pool: slabs whose heap went (with live objects) and wholly free
// slabs kept mapped for the next thread, at most kEmptySlabsKept.
struct Shared {
    std::mutex lock;
    Slab* abandoned = nullptr; // doubly linked
    Slab* empty = nullptr;     // linked through after
    std::size_t emptyCount = 0;
    Heap orphans;

    Shared() { orphans.keepsEmpty = false; }
};

Shared& TheShared() {
    static Shared* shared = new Shared; // outlives every thread and static
    return *shared;
}

std::atomic<std::size_t> gMapped{0};
// CapMappedSlabs: 0, no cap.
std::atomic<std::size_t> gMappedCap{0};
// Remote frees announced in every slab and still uncollected.
std::atomic<std::size_t> gRemotePending{0};

constinit thread_local Heap tHeap;

// ---- Mapping --------------------------------------------------------------------------------

// Makes count pages of a slab, from page index on, present and written to
// in one call (invariant 4). A system that cannot do that leaves them to
// fault in as they are first touched.
void PopulatePage(void* slab, std::size_t index, std::size_t count = 1) {
#if defined(MADV_POPULATE_WRITE)
    madvise(static_cast<char*>(slab) + index * kPageBytes, count * kPageBytes, MADV_POPULATE_WRITE);
#else
    (void)slab;
    (void)index;
    (void)count;
#endif
}

// A new slab's bytes aligned to its size, none of them touched, or null
// when the system refuses one. Twice its size is reserved, the aligned half
// mapped over it, and the rest given back.
void* MapSlabBytes(bool huge) {
    const std::size_t cap = gMappedCap.load(std::memory_order_relaxed);
    if (cap != 0 && gMapped.load(std::memory_order_relaxed) >= cap) return nullptr;
    constexpr std::size_t kReserve = 2 * kSlabBytes;
    void* reserved =
        mmap(nullptr, kReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(reserved);
    const std::uintptr_t at = (base + kSlabBytes - 1) & kSlabMask;
    void* slab = mmap(reinterpret_cast<void*>(at), kSlabBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (slab == MAP_FAILED) {
        munmap(reserved, kReserve);
        return nullptr;
    }
#if defined(MADV_HUGEPAGE)
    // A huge page where the system has one (invariant 4); without, the
    // slab is made of small pages all the same.
    if (huge) madvise(reinterpret_cast<void*>(at), kSlabBytes, MADV_HUGEPAGE);
#else
    (void)huge;
#endif
    if (at > base) munmap(reserved, at - base);
    if (base + kReserve > at + kSlabBytes)
        munmap(reinterpret_cast<void*>(at + kSlabBytes), base + kReserve - at - kSlabBytes);
#if defined(ZORVAN_CELLHEAP_GENERAL)
    // The leak checker reads pointers held by objects in the slab.
    __lsan_register_root_region(slab, kSlabBytes);
#endif
    gMapped.fetch_add(1, std::memory_order_relaxed);
    return slab;
}

// A new slab, or null when the system refuses one. Only the header is
// touched: the pages are made present as classes take them (MakePresent),
// the whole slab at once where it asks for a huge page (huge) and lies on
// one.
Slab* MapSlab(bool huge) {
    void* slab = MapSlabBytes(huge);
    if (!slab) return nullptr;
    // The header's page is made present before it is written: a huge page
    // that a write faults in costs a virtual machine many times one that
    // the system fills in a call (then the rest of the slab is present too).
    PopulatePage(slab, 0);
    Slab* made = new (slab) Slab;
    made->pages[0].present = true;
    return made;
}

void UnmapSlab(Slab* slab) {
#if defined(ZORVAN_CELLHEAP_GENERAL)
    __lsan_unregister_root_region(slab, kSlabBytes);
#endif
    munmap(slab, kSlabBytes);
    gMapped.fetch_sub(1, std::memory_order_relaxed);
}

// Slabs to unmap once the lock is let go, linked through after.
struct Unmapping {
    Slab* first = nullptr;
    Unmapping() = default;
    Unmapping(const Unmapping&) = delete;
    Unmapping& operator=(const Unmapping&) = delete;
    ~Unmapping() {
        while (Slab* slab = first) {
            first = slab->after;
            UnmapSlab(slab);
        }
    }
};

// A wholly free slab with no heap: kept for the next thread while fewer than
// kEmptySlabsKept are, else unmapped. Under the lock.
void ShelveEmpty(Shared& shared, Slab* slab, Unmapping& unmapping) {
    slab->owner.store(nullptr, std::memory_order_relaxed);
    slab->before = nullptr;
    if (shared.emptyCount < kEmptySlabsKept) {
        slab->after = shared.empty;
        shared.empty = slab;
        ++shared.emptyCount;
    } else {
        slab->after = unmapping.first;
        unmapping.first = slab;
    }
}

// ---- Lists ----------------------------------------------------------------------------------

void LinkSlab(Slab*& head, Slab* slab) {
    slab->before = nullptr;
    slab->after = head;
    if (head) head->before = slab;
    head = slab;
}

void UnlinkSlab(Slab*& head, Slab* slab) {
    if (slab->before)
        slab->before->after = slab->after;
    else
        head = slab->after;
    if (slab->after) slab->after->before = slab->before;
    slab->before = slab->after = nullptr;
}

void List(Heap& heap, Page* page) {
    Page*& head = heap.listed[page->cls];
    page->state = PageState::kListed;
    page->before = nullptr;
    page->after = head;
    if (head) head->before = page;
    head = page;
}

void Unlist(Heap& heap, Page* page) {
    if (page->before)
        page->before->after = page->after;
    else
        heap.listed[page->cls] = page->after;
    if (page->after) page->after->before = page->before;
    page->before = page->after = nullptr;
    page->state = PageState::kFull;
}

// ---- Pages ----------------------------------------------------------------------------------

// A page's bytes present the first time a class takes it.
void MakePresent(Slab* slab, Page* page) {
    if (page->present) return;
    page->present = true;
    PopulatePage(slab, IndexOf(slab, page));
}

void Assign(Slab* slab, Page* page, std::size_t cls) {
    const std::size_t index = IndexOf(slab, page);
    char* const start = reinterpret_cast<char*>(slab);
    MakePresent(slab, page);
    page->free = nullptr;
    page->next = start + (index == 0 ? kHeaderBytes : index * kPageBytes);
    page->end = start + (index + 1) * kPageBytes;
    page->used = 0;
    page->cls = static_cast<std::uint8_t>(cls);
    page->state = PageState::kFull;
    ++slab->pagesInUse;
}

// A page none of whose objects is out goes back to its slab. It is in no
// list.
void Unassign(Slab* slab, Page* page) {
    page->free = nullptr;
    page->next = page->end = nullptr;
    page->state = PageState::kUnassigned;
    --slab->pagesInUse;
}

// Owned slabs: a slab is in its heap's full list while all its pages are in
// use, in the roomy one otherwise.
Slab*& SlabListOf(Heap& heap, const Slab* slab) {
    return slab->pagesInUse == kPages ? heap.full : heap.roomy;
}

void Own(Heap& heap, Slab* slab) {
    slab->owner.store(&heap, std::memory_order_relaxed);
    LinkSlab(SlabListOf(heap, slab), slab);
    ++heap.slabs;
}

// A page of an owned slab given to a class.
void AssignOwned(Heap& heap, Slab* slab, Page* page, std::size_t cls) {
    Assign(slab, page, cls);
    if (slab->pagesInUse == kPages) {
        UnlinkSlab(heap.roomy, slab);
        LinkSlab(heap.full, slab);
    }
}

// A wholly free page of an owned slab back to it. It is in no list.
void UnassignOwned(Heap& heap, Slab* slab, Page* page) {
    if (slab->pagesInUse == kPages) {
        UnlinkSlab(heap.full, slab);
        LinkSlab(heap.roomy, slab);
    }
    Unassign(slab, page);
}

// The remote frees of the page join its free list; how many.
std::size_t Collect(Slab* slab, Page* page) {
    if (!page->remote.load(std::memory_order_relaxed)) return 0;
    FreeObject* first = page->remote.exchange(nullptr, std::memory_order_acquire);
    if (!first) return 0;
    std::size_t count = 1;
    FreeObject* last = first;
    while (last->next) {
        last = last->next;
        ++count;
    }
    last->next = page->free;
    page->free = first;
    page->used -= static_cast<std::uint32_t>(count);
    slab->remoteCount.fetch_sub(count, std::memory_order_relaxed);
    gRemotePending.fetch_sub(count, std::memory_order_relaxed);
    return count;
}

// Every page of a slab that has no heap collected, and the wholly free ones
// given back to it; how many objects came. Under the lock.
std::size_t CollectOrphan(Slab* slab) {
    std::size_t count = 0;
    for (Page& page : slab->pages) {
        if (page.state == PageState::kUnassigned) continue;
        count += Collect(slab, &page);
        if (page.used == 0) Unassign(slab, &page);
    }
    return count;
}

// ---- A heap's slabs -------------------------------------------------------------------------

// A wholly free slab leaves its heap for the shared pool.
void GiveUp(Heap& heap, Slab* slab, bool locked) {
    UnlinkSlab(heap.roomy, slab); // wholly free
    --heap.slabs;
    Shared& shared = TheShared();
    Unmapping unmapping;
    if (locked) {
        ShelveEmpty(shared, slab, unmapping);
    } else {
        std::lock_guard<std::mutex> hold(shared.lock);
        ShelveEmpty(shared, slab, unmapping);
    }
}

// The heap takes a slab from the shared pool: its pages with room join the
// heap's lists; its wholly free pages go back to it. Under the lock.
void Adopt(Heap& heap, Slab* slab) {
    for (Page& page : slab->pages) {
        if (page.state == PageState::kUnassigned) continue;
        Collect(slab, &page);
        if (page.used == 0)
            Unassign(slab, &page);
        else if (HasRoom(page))
            List(heap, &page);
        else
            page.state = PageState::kFull;
    }
    Own(heap, slab);
}

// After objects of the page came back to its heap: a wholly free page goes
// back to its slab (unless its class allocates from it), and a slab with no
// page in use leaves a heap that keeps none; a full page with room is listed
// again.
[[gnu::noinline]] void Settle(Heap& heap, Slab* slab, Page* page, bool locked) {
    if (page->used == 0 && page->state != PageState::kCurrent) {
        if (page->state == PageState::kListed) Unlist(heap, page);
        UnassignOwned(heap, slab, page);
        if (slab->pagesInUse == 0 && !heap.keepsEmpty) GiveUp(heap, slab, locked);
        return;
    }
    if (page->state == PageState::kFull && HasRoom(*page)) List(heap, page);
}

// The remote frees into one of the heap's slabs come back to it. Whether
// any came.
bool CollectSlab(Heap& heap, Slab* slab, bool locked) {
    if (slab->remoteCount.load(std::memory_order_relaxed) == 0) return false;
    bool any = false;
    for (Page& page : slab->pages) {
        if (page.state == PageState::kUnassigned || Collect(slab, &page) == 0) continue;
        any = true;
        if (page.used == 0 && page.state != PageState::kCurrent) {
            if (page.state == PageState::kListed) Unlist(heap, &page);
            UnassignOwned(heap, slab, &page);
        } else if (page.state == PageState::kFull && HasRoom(page)) {
            List(heap, &page);
        }
    }
    if (slab->pagesInUse == 0 && !heap.keepsEmpty) GiveUp(heap, slab, locked);
    return any;
}

// The remote frees into all the heap's slabs. Whether any came.
bool CollectHeap(Heap& heap, bool locked) {
    bool any = false;
    // The full ones first: a slab that gets a page back moves to the roomy.
    for (Slab* slab = heap.full; slab;) {
        Slab* const after = slab->after;
        any = CollectSlab(heap, slab, locked) || any;
        slab = after;
    }
    for (Slab* slab = heap.roomy; slab;) {
        Slab* const after = slab->after;
        any = CollectSlab(heap, slab, locked) || any;
        slab = after;
    }
    return any;
}

// A page of one of the heap's slabs that no class has, or null.
Page* UnassignedPage(Heap& heap) {
    if (Slab* slab = heap.roomy)
        for (Page& page : slab->pages)
            if (page.state == PageState::kUnassigned) return &page;
    return nullptr;
}

// A slab from the shared pool for the heap: one whose heap went (adopted,
// its free objects reused), else a kept empty one; false when there is none.
// Under the lock.
bool TakeShared(Shared& shared, Heap& heap) {
    if (Slab* slab = shared.abandoned) {
        UnlinkSlab(shared.abandoned, slab);
        Adopt(heap, slab);
        return true;
    }
    if (Slab* slab = shared.empty) {
        shared.empty = slab->after;
        --shared.emptyCount;
        slab->after = nullptr;
        Own(heap, slab);
        return true;
    }
    return false;
}

// ---- Allocation -----------------------------------------------------------------------------

void* Take(Page* page, std::size_t bytes) {
    if (FreeObject* object = page->free) {
        page->free = object->next;
        ++page->used;
        return object;
    }
    if (static_cast<std::size_t>(page->end - page->next) >= bytes) {
        char* object = page->next;
        page->next += bytes;
        ++page->used;
        return object;
    }
    return nullptr;
}

// The slow way: the current page's remote frees, else a listed page, else
// a new page of an own slab, else the remote frees into the heap's slabs,
// else a slab of the shared pool, else a new slab.
void* AllocateFrom(Heap& heap, std::size_t cls, bool locked) {
    const std::size_t bytes = (cls + 1) * kGrain;
    bool collected = false;
    for (;;) {
        Page* page = heap.current[cls];
        if (void* object = Take(page, bytes)) return object;
        if (page != &gNoPage) {
            if (Collect(SlabOfPage(page), page) != 0) continue;
            page->state = PageState::kFull;
            heap.current[cls] = &gNoPage;
        }
        if (Page* listed = heap.listed[cls]) {
            Unlist(heap, listed);
            listed->state = PageState::kCurrent;
            heap.current[cls] = listed;
            continue;
        }
        if (Page* fresh = UnassignedPage(heap)) {
            AssignOwned(heap, SlabOfPage(fresh), fresh, cls);
            fresh->state = PageState::kCurrent;
            heap.current[cls] = fresh;
            continue;
        }
        // Before the heap grows, the remote frees into its slabs, if any
        // thread has pushed some (a scan of every slab's header otherwise).
        if (!collected) {
            collected = true;
            if (gRemotePending.load(std::memory_order_relaxed) != 0 && CollectHeap(heap, locked))
                continue;
        }
        Shared& shared = TheShared();
        bool taken = false;
        if (locked) {
            taken = TakeShared(shared, heap);
        } else {
            std::lock_guard<std::mutex> hold(shared.lock);
            taken = TakeShared(shared, heap);
        }
        if (taken) continue;
        // A heap that holds many slabs is filling one after the other: the
        // next is taken whole, and a huge page pays (invariant 4).
        Slab* slab = MapSlab(heap.slabs >= kSmallPageSlabs);
        if (!slab) {
            // Counted for the thread, as every refusal (Slotarray.h): the
            // statement that catches this answers a fixed value, and a watch
            // around the request tells that value from the archive's.
            quilbase::CountRefusedAllocation();
            throw std::bad_alloc();
        }
        Own(heap, slab);
    }
}

// ---- A thread's end -------------------------------------------------------------------------

// The slabs whose heap went: each pending remote free collected, and those
// wholly free given back (kept or unmapped). Under the lock.
void Sweep(Shared& shared, Unmapping& unmapping) {
    for (Slab* slab = shared.abandoned; slab;) {
        Slab* const after = slab->after;
        if (slab->remoteCount.load(std::memory_order_relaxed) != 0) {
            CollectOrphan(slab);
            if (slab->pagesInUse == 0) {
                UnlinkSlab(shared.abandoned, slab);
                ShelveEmpty(shared, slab, unmapping);
            }
        }
        slab = after;
    }
}

// When a thread ends, its heap's slabs go to the shared pool: the wholly
// free ones kept or unmapped, the others (with objects still live) for the
// next thread to adopt. Its later calls use the heap of retired threads.
struct Retirer {
    bool armed = false;
    ~Retirer() {
        Heap& heap = tHeap;
        for (std::size_t cls = 0; cls < kClasses; ++cls) {
            while (FreeObject* object = heap.cache[cls]) {
                heap.cache[cls] = object->next;
                Page* page = PageOf(SlabOf(object), object);
                object->next = page->free;
                page->free = object;
                --page->used;
            }
            heap.cached[cls] = 0;
            heap.current[cls] = &gNoPage;
            heap.listed[cls] = nullptr;
        }
        Shared& shared = TheShared();
        Unmapping unmapping;
        std::lock_guard<std::mutex> hold(shared.lock);
        while (Slab* slab = heap.full ? heap.full : heap.roomy) {
            UnlinkSlab(SlabListOf(heap, slab), slab);
            --heap.slabs;
            for (Page& page : slab->pages) {
                if (page.state == PageState::kUnassigned) continue;
                page.before = page.after = nullptr;
                page.state = PageState::kFull;
            }
            CollectOrphan(slab);
            if (slab->pagesInUse == 0) {
                ShelveEmpty(shared, slab, unmapping);
            } else {
                slab->owner.store(nullptr, std::memory_order_relaxed);
                LinkSlab(shared.abandoned, slab);
            }
        }
        heap.retired = true;
        CollectHeap(shared.orphans, true);
        Sweep(shared, unmapping);
    }
};

thread_local Retirer tRetirer;

[[gnu::noinline]] void* AllocateSlow(std::size_t cls) {
    Heap& heap = tHeap;
    if (heap.retired) {
        Shared& shared = TheShared();
        std::lock_guard<std::mutex> hold(shared.lock);
        return AllocateFrom(shared.orphans, cls, true);
    }
    tRetirer.armed = true; // its end hands the heap's slabs over
    return AllocateFrom(heap, cls, false);
}

// ---- Release --------------------------------------------------------------------------------

// Another thread's slab: the object is pushed on its page's remote list for
// the owner to collect. The announcement comes first, while the object is
// still live; after the push the slab is not touched again.
void PushRemote(Slab* slab, Page* page, void* p) {
    slab->remoteCount.fetch_add(1, std::memory_order_relaxed);
    gRemotePending.fetch_add(1, std::memory_order_relaxed);
    auto* object = static_cast<FreeObject*>(p);
    FreeObject* head = page->remote.load(std::memory_order_relaxed);
    do {
        object->next = head;
    } while (!page->remote.compare_exchange_weak(head, object, std::memory_order_release,
                                                 std::memory_order_relaxed));
}

// A slab in the shared pool (its thread ended): the object goes back into it
// under the lock, and the slab, once wholly free, is kept or unmapped. The
// thread that frees does not take the slab: a thread that frees what others
// made would keep their slabs for objects it may never make.
void ReleaseShared(Slab* slab, Page* page, void* p) {
    Shared& shared = TheShared();
    Unmapping unmapping;
    std::lock_guard<std::mutex> hold(shared.lock);
    if (slab->owner.load(std::memory_order_relaxed) != nullptr) {
        // Adopted meanwhile (kept empty it cannot be: p is live).
        PushRemote(slab, page, p);
        return;
    }
    auto* object = static_cast<FreeObject*>(p);
    object->next = page->free;
    page->free = object;
    if (--page->used == 0) Unassign(slab, page);
    if (slab->pagesInUse == 0) {
        UnlinkSlab(shared.abandoned, slab);
        ShelveEmpty(shared, slab, unmapping);
    }
}

// An object of a slab the thread does not own.
[[gnu::noinline]] void ReleaseElsewhere(Slab* slab, void* p) {
    Page* page = PageOf(slab, p);
    if (slab->owner.load(std::memory_order_relaxed))
        PushRemote(slab, page, p);
    else
        ReleaseShared(slab, page, p);
}

} // namespace

void* Allocate(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    if (cls >= kClasses) [[unlikely]]
        return ::operator new(size);
    Heap& heap = tHeap;
    if (FreeObject* object = heap.cache[cls]) {
        heap.cache[cls] = object->next;
        --heap.cached[cls];
        return object;
    }
    if (void* object = Take(heap.current[cls], (cls + 1) * kGrain)) return object;
    return AllocateSlow(cls);
}

void Release(void* p, std::size_t size) noexcept {
    const std::size_t cls = ClassOf(size);
    if (cls >= kClasses || !p) [[unlikely]] {
        ::operator delete(p);
        return;
    }
    Slab* slab = SlabOf(p);
    Heap& heap = tHeap;
    if (slab->owner.load(std::memory_order_relaxed) != &heap) [[unlikely]] {
        ReleaseElsewhere(slab, p);
        return;
    }
    auto* object = static_cast<FreeObject*>(p);
    if (heap.cached[cls] < kCacheLimit) {
        object->next = heap.cache[cls];
        heap.cache[cls] = object;
        ++heap.cached[cls];
        return;
    }
    Page* page = PageOf(slab, p);
    object->next = page->free;
    page->free = object;
    if (--page->used == 0 || page->state == PageState::kFull) [[unlikely]]
        Settle(heap, slab, page, false);
}

void Expect(std::size_t bytes) {
    Heap& heap = tHeap;
    if (heap.retired || bytes == 0) return;
    // What the heap's slabs still hold no class for counts as room already.
    std::size_t untaken = 0;
    for (const Slab* slab = heap.roomy; slab; slab = slab->after)
        untaken += kPages - slab->pagesInUse;
    constexpr std::size_t kRoom = kSlabBytes - kHeaderBytes;
    const std::size_t room = untaken * kPageBytes;
    if (bytes <= room) return;
    const std::size_t wanted = (bytes - room + kRoom - 1) / kRoom;
    // A fill that ends among the heap's first slabs keeps to small pages.
    if (heap.slabs + wanted < kSmallPageSlabs) return;
    std::vector<void*> made;
    try {
        made.reserve(wanted);
    } catch (const std::bad_alloc&) {
        return; // the slabs come one by one, as without
    }
    while (made.size() < wanted) {
        void* slab = MapSlabBytes(true);
        if (!slab) break; // the rest come one by one, as without
        made.push_back(slab);
    }
    // Made present several at a time: the first touch of memory the system
    // has not backed yet is what most of a large fill waits for.
    std::atomic<std::size_t> next{0};
    const auto populate = [&made, &next] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < made.size();)
            PopulatePage(made[i], 0, kPages);
    };
    std::vector<std::thread> helpers;
    const std::size_t helping = std::min(kPopulateThreads - 1, made.size() / kSlabsPerThread);
    try {
        helpers.reserve(helping);
        for (std::size_t t = 0; t < helping; ++t)
            helpers.emplace_back(populate);
    } catch (const std::exception&) {
        // Fewer hands: the ones started and this thread do it all.
    }
    populate();
    for (std::thread& helper : helpers)
        helper.join();
    tRetirer.armed = true; // its end hands the heap's slabs over
    for (void* bytesOfSlab : made) {
        Slab* slab = new (bytesOfSlab) Slab;
        for (Page& page : slab->pages)
            page.present = true;
        Own(heap, slab);
    }
}

std::size_t MappedSlabs() noexcept {
    return gMapped.load(std::memory_order_relaxed);
}

void CapMappedSlabs(std::size_t cap) noexcept {
    gMappedCap.store(cap, std::memory_order_relaxed);
}

} // namespace slabs

} // namespace zorvan::cellheap
