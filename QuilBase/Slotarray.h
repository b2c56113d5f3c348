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
//   5. Every refusal is counted for its thread (RefusedAllocations): a slot
//      array refused, a simulated text block, and, once a ShortageWatch has
//      been made in the process, every block that operator new refuses. Code
//      that answers a refusal with a fixed value (-1, false, a default) need
//      not say why: a watch around the work tells memory ran short from an
//      answer of the work itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace quilbase {

// How many allocations this thread has been refused (invariant 5).
std::uint64_t RefusedAllocations();
void CountRefusedAllocation();

// Whether this thread was refused memory since the watch was made: the work
// done meanwhile may have answered a fixed value for want of it. The first
// watch of the process makes operator new count what it refuses.
class ShortageWatch {
public:
    ShortageWatch();
    bool Met() const { return RefusedAllocations() != start_; }

private:
    std::uint64_t start_;
};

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
    if (n < 1) return nullptr;
    if (SlotFailureDue()) return nullptr;
    P* block = new (std::nothrow) P[static_cast<std::size_t>(n)];
    if (!block) {
        CountRefusedAllocation();
        return nullptr;
    }
    std::memset(static_cast<void*>(block), 0, sizeof(P) * static_cast<std::size_t>(n));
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
