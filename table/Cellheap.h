// Cellheap: where the cells (clsField) and rows (clsRow) of the tables live.
//
// A loaded archive holds a row object and one cell object per column of each
// of its rows: millions of small objects of a few sizes that mostly live as
// long as their table. The general heap gives each its own header, rounds it
// up and sorts its free lists again and again while a large archive comes and
// goes. Here they are carved one after the other out of large slabs instead,
// by size classes of 8 bytes up to kLargest, and a freed object goes on the
// free list of its class, from which the next object of that size is taken.
//
// Invariants:
//   1. Allocate answers memory for size bytes aligned for any cell or row, or
//      throws std::bad_alloc; Release takes it back with the same size (the
//      sized delete of a class with a virtual destructor passes it).
//   2. Sizes above kLargest go to the general heap and back.
//   3. Slabs are never given back to the system: the memory of freed objects
//      serves the next objects of the same class, as a reloaded archive needs.
//   4. A slab's pages are all made present when the slab is mapped, in one
//      call, rather than one fault at a time as objects first touch them.
//   5. Any thread may allocate and release any object. Each thread keeps
//      lists of its own, without a lock; an object joins the lists of the
//      thread that frees it, and a thread's lists join the shared ones (under
//      a lock) when it ends.
//   6. Under AddressSanitizer every object goes to the general heap, so that
//      its checks (use after free, overflows, leaks) still see them; the
//      slab heap itself (slabs::) is built all the same, and its tests call
//      it directly.
#pragma once

#include <cstddef>

namespace zorvan::cellheap {

inline constexpr std::size_t kLargest = 256;

void* Allocate(std::size_t size);
void Release(void* p, std::size_t size) noexcept;

// The slabs Allocate and Release use outside AddressSanitizer.
namespace slabs {
void* Allocate(std::size_t size);
void Release(void* p, std::size_t size) noexcept;
} // namespace slabs

} // namespace zorvan::cellheap

// The class-scope operators that send a class and its subclasses here.
#define ZORVAN_CELLHEAP_OPERATORS                                                                  \
    static void* operator new(std::size_t size) {                                                  \
        return ::zorvan::cellheap::Allocate(size);                                                 \
    }                                                                                              \
    static void operator delete(void* p, std::size_t size) noexcept {                              \
        ::zorvan::cellheap::Release(p, size);                                                      \
    }
