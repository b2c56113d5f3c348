// Memorypolicy: how the engine wants the general heap to treat what a query
// or a closed archive frees.
//
// A query builds its result rows and frees them soon after; the next query
// builds as many again. By default glibc hands the freed top of its heap back
// to the system (and maps blocks of 128 KiB and more on their own, unmapping
// them when freed), so every query faults the same memory in again. The
// engine's programs (the desktop program, nimbra_modello, the benchmarks and
// the bench tools) call KeepFreedMemory once at start: the heap then keeps up
// to kTrimBytes of freed top for the next query, grows by kTopPadBytes at a
// time, and serves blocks below kMmapBytes from the heap itself.
//
// Invariants:
//   1. The settings are made once per process, by the first call, whichever
//      thread makes it; later calls change nothing and answer the same.
//   2. The answer says whether the allocator took every setting (false under
//      an allocator that ignores them, such as a sanitizer's: the program
//      then runs with that allocator's own policy).
//   3. Memory is still given back: a freed top beyond kTrimBytes is trimmed,
//      and blocks of kMmapBytes and more are mapped and unmapped on their
//      own, so the largest buffers of a load do not stay with the process.
//   4. GiveBackFreedMemory hands every whole free page of the heap back at
//      once, whatever the thresholds: for the end of a large piece of work
//      whose products are freed before another as large, which would
//      otherwise stand on top of them in the process's peak. It changes no
//      setting; under an allocator without the call it answers false and
//      does nothing.
#pragma once

#include <cstddef>

namespace zorvan {

inline constexpr std::size_t kTrimBytes = std::size_t{64} << 20;
inline constexpr std::size_t kTopPadBytes = std::size_t{8} << 20;
// glibc's largest mmap threshold on 64-bit systems.
inline constexpr std::size_t kMmapBytes = std::size_t{32} << 20;

bool KeepFreedMemory();

// Whether the heap gave any memory back (invariant 4).
bool GiveBackFreedMemory();

} // namespace zorvan
