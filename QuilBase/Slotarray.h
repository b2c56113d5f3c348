// Slotarray: the zero-filled slot arrays under the library's containers.
//
// The pointer collections, the keyed collections and the value vectors all
// keep their items in an array of plain slots (pointers or pointer-sized
// values) that they grow by hand. They allocate it here, so that a refused
// allocation reaches each of them the same way: as a null result, never as an
// exception. Shifting one slot to another place is done here too.
//
// Tests cannot exhaust the heap on purpose, so allocations can be made to fail
// on demand (SimulateSlotFailures; the heap blocks of texts likewise,
// SimulateTextFailures); the paths that handle a full heap are then exercised
// like any other.
//
// Invariants:
//   1. AllocateSlots answers either null or n slots that are all zero.
//   2. A simulated failure behaves exactly like a refused allocation.
//   3. The simulation is per thread and is off unless a test turns it on.
//   4. The two simulations count apart: texts never use up a step of the
//      slots' simulation, nor slots one of the texts'.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>

namespace quilbase {

// Consumes one step of the simulation: true when this allocation must fail.
bool SlotFailureDue();

// Tests: the next `skip` slot allocations of this thread succeed, then `count`
// of them fail; count 0 turns the simulation off.
void SimulateSlotFailures(int skip, int count);

// The same for the heap blocks of texts (clsString): a refused one raises
// std::bad_alloc, as a refused heap block always does there. A text whose
// bytes fit inside the string object takes no heap block and never fails.
bool TextFailureDue();
void SimulateTextFailures(int skip, int count);

// n zeroed slots (n >= 1), or null when the heap refuses them. (No name here
// may be "slots": Qt defines it as a macro, and GUI units include this too.)
template <class P> P* AllocateSlots(int n) {
    static_assert(std::is_trivially_copyable_v<P>, "slots hold plain values");
    if (n < 1 || SlotFailureDue()) return nullptr;
    P* block = new (std::nothrow) P[static_cast<std::size_t>(n)];
    if (block) std::memset(static_cast<void*>(block), 0, sizeof(P) * static_cast<std::size_t>(n));
    return block;
}

template <class P> void FreeSlots(P* block) {
    delete[] block;
}

// Takes the slot at `from` out and puts it back at `to`; the slots between
// shift one place towards `from`. Both indexes must be valid.
template <class P> void MoveSlot(P* block, int from, int to) {
    P moved = block[from];
    if (from < to)
        std::memmove(block + from, block + from + 1, sizeof(P) * (to - from));
    else
        std::memmove(block + to + 1, block + to, sizeof(P) * (from - to));
    block[to] = moved;
}

} // namespace quilbase
