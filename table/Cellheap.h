// Cellheap: where the cells (clsField) and rows (clsRow) of the tables live.
//
// A loaded archive holds a row object and one block of cells for each of its
// rows: millions of small objects of a few sizes that mostly live as
// long as their table. The general heap gives each its own header, rounds it
// up and sorts its free lists again and again while a large archive comes and
// goes. Here they are carved one after the other out of large slabs instead,
// by size classes of 8 bytes up to kLargest, and a freed object goes on the
// free list of its class, from which the next object of that size is taken.
//
// Slabs are 2 MiB (kSlabBytes), aligned to their size and cut into pages of
// 64 KiB; a page holds objects of one class, carved in turn and reused
// through its free list, and counts the objects it has out. Each slab
// belongs to one thread's heap at a time, or to the shared pool. A thread
// also keeps at hand the last objects of each class it freed (up to 128),
// which its next objects of that class reuse first.
//
// Invariants:
//   1. Allocate answers memory for size bytes aligned for any cell or row, or
//      throws std::bad_alloc; Release takes it back with the same size (the
//      sized delete of a class with a virtual destructor passes it).
//   2. Sizes above kLargest, and 0, go to the general heap and back.
//   3. Slabs go back to the system once no thread uses them. A page none of
//      whose objects is out goes back to its slab, for any class. A live
//      thread keeps its slabs, wholly free ones too, for its next objects:
//      an archive closed and loaded again maps nothing new (on a virtual
//      machine the first touch of new memory costs far more than reuse).
//      When the thread ends they go to the shared pool (invariant 6), which
//      keeps at most kEmptySlabsKept wholly free slabs mapped for the next
//      threads and unmaps every other slab in it as soon as it is wholly
//      free, whoever frees its last object (one whose last object was pushed
//      as a remote free while its thread ended: at the next thread's end).
//   4. A page of a slab is made present in one call the first time a class
//      takes it, rather than one fault at a time as its objects first touch
//      it; the pages no class has taken yet cost no memory, so a slab's
//      resident size follows the pages in use. A heap that already holds
//      kSmallPageSlabs slabs (32 MiB) is filling slab after slab, as a large
//      load or import does, and the slabs it maps then ask the system for a
//      huge page (transparent huge pages, where they are on for the memory
//      that asks): their first page makes all 2 MiB present in one fault.
//      On a virtual machine a fault per 4 KiB costs far more than the bytes:
//      without huge pages the first load of a 100 MB archive in a fresh
//      process took two to three times the processor time, and an import of
//      10^5 facts (78 slabs) spent most of its time there. The trade-off: a
//      huge slab is resident whole however little of it is used, and the
//      slab a load ends in is barely used (a 10 MB archive ends 3 pages into
//      its 12th slab; with every slab huge its peak was 3.48 times the file,
//      with small pages 3.27). So a heap's first 32 MiB are of small pages
//      (that load's first run takes about 0.1 s more processor time than
//      with huge ones), beyond them the untaken pages held are at most one
//      slab in 16 of the heap's, and a thread that makes few objects (a
//      connection of the remote server) holds no huge slab. A large fill
//      announced beforehand takes huge slabs from its start (invariant 8).
//   5. Any thread may allocate and release any object. A thread allocates
//      from and frees into the slabs of its own heap without a lock. An
//      object of a slab another live thread owns is pushed, without a lock,
//      on its page's list of remote frees; the owner collects them as it
//      runs out of room (before it takes another slab) and when it ends. An
//      object of a slab in the shared pool goes back into it under the
//      pool's lock (the thread that frees it does not take the slab: a
//      thread that frees what others made would keep slabs for objects it
//      never makes).
//   6. When a thread ends, its slabs go to the shared pool: the wholly free
//      ones to the kept slabs or to the system, the others with their free
//      objects, for the next thread that needs room, which takes them before
//      a kept slab and a kept slab before a new one. So threads that come
//      and go (the remote server starts one for each connection) reuse the
//      same slabs, and the mapped slabs stay near what the live threads and
//      the live objects need at once. Calls a thread makes after that (its
//      other thread-locals going away) use a heap shared by such threads,
//      under the lock, which keeps no wholly free slab.
//   7. Under AddressSanitizer every object goes to the general heap, so that
//      its checks (use after free, overflows, leaks) still see them; the
//      slab heap itself (slabs::) is built all the same, and its tests call
//      it directly. A process started with kSlabsVariable set to "1" uses
//      the slabs even then: the variable is read once, at the first call of
//      Allocate, Release or UsesSlabs, so every object goes back to the heap
//      it came from. The test of the server's slabs starts such a process of
//      its own (tests/remote/ZorvanserverslabsTest.cpp): the variable set on
//      a ctest entry would reach every batch of the test program, taking all
//      its other tests off the checks of the general heap. Under
//      AddressSanitizer each slab is a root region of the leak checker, which
//      then reads the pointers the objects in it hold.
//   8. Expect(bytes) tells the heap of the calling thread that about so many
//      bytes of objects are coming one after the other (the rows of a large
//      merge). When they would take it past kSmallPageSlabs slabs, the slabs
//      they need beyond the room it holds are mapped at once, each asking
//      for a huge page, and made present whole, several at a time on threads
//      started and joined within the call: on a virtual machine the first
//      touch of memory the host has not backed yet is most of what such a
//      fill waits for, and it goes faster on several processors. A smaller
//      fill, or a system that refuses a slab, leaves the rest to the slabs
//      mapped one by one as before; the slabs are the heap's as any other.
#pragma once

#include <cstddef>

namespace zorvan::cellheap {

// A row's cells come here as one block (Clsrowcells.h): the largest class
// holds the block of a row of some twenty text columns.
inline constexpr std::size_t kLargest = 2048;

// The variable that makes Allocate use the slabs under AddressSanitizer
// (invariant 7).
inline constexpr const char* kSlabsVariable = "ZORVAN_CELLHEAP_SLABS";

void* Allocate(std::size_t size);
void Release(void* p, std::size_t size) noexcept;
// About bytes of objects are coming from this thread (invariant 8); nothing
// under the general heap.
void Expect(std::size_t bytes);
// Whether Allocate and Release use the slabs in this process: always outside
// AddressSanitizer, under it only by kSlabsVariable.
bool UsesSlabs() noexcept;

// The slabs Allocate and Release use.
namespace slabs {

inline constexpr std::size_t kSlabBytes = std::size_t{2} << 20;
// Wholly free slabs the shared pool keeps mapped, at most (invariant 3).
inline constexpr std::size_t kEmptySlabsKept = 4;
// Slabs a heap holds before the new ones it maps ask for huge pages
// (invariant 4).
inline constexpr std::size_t kSmallPageSlabs = 16;

void* Allocate(std::size_t size);
void Release(void* p, std::size_t size) noexcept;
void Expect(std::size_t bytes);

// The slabs mapped now, by every thread and the shared pool together; for
// tests and measurements.
std::size_t MappedSlabs() noexcept;

// Tests: while `cap` slabs are mapped, a new one is refused as the system
// refuses one when the address space is used up (0: no cap). The heap then
// answers as it does for a real refusal (invariant 1).
void CapMappedSlabs(std::size_t cap) noexcept;

} // namespace slabs

// A standard container's allocator over Allocate and Release, for arrays
// of the same few sizes made by the thousand at once (a container whose
// arrays outgrow kLargest has them from the general heap, invariant 2).
template <class T> struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Release(p, n * sizeof(T)); }
    template <class U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};

} // namespace zorvan::cellheap

// The class-scope operators that send a class and its subclasses here.
#define ZORVAN_CELLHEAP_OPERATORS                                                                  \
    static void* operator new(std::size_t size) {                                                  \
        return ::zorvan::cellheap::Allocate(size);                                                 \
    }                                                                                              \
    static void operator delete(void* p, std::size_t size) noexcept {                              \
        ::zorvan::cellheap::Release(p, size);                                                      \
    }
