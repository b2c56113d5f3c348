// Clsstack: clsStack, the operand stack of one evaluation level.
//
// Each evaluation level owns one stack of preallocated operand slots, so an
// evaluation pushes and pops without allocating slots; the operators and the
// built-in functions find their arguments by slot index.
//
// Invariants:
//   1. 0 <= count <= kCapacity (511); a slot, once reached, lives as long as
//      the stack (its address does not change). Slots are made a chunk at a
//      time when first reached, so a level that evaluates short formulas (or
//      none) does not pay for all 512.
//   2. A push onto a full stack stores nothing and answers false: the caller
//      fails its evaluation rather than lose the value.
//   3. A popped slot keeps its operand until the next push; a pop from an
//      empty stack answers the shared text operand "?" (number reading 0), so
//      a missing left operand reads as 0 or "?".
//   4. Clear sets the count to 0; the slots keep their contents (and buffers).
#pragma once

#include "expr/Clsoperando.h"

#include <array>
#include <memory>

namespace zorvan {

class clsStack {
public:
    static constexpr int kSlots = 512;
    static constexpr int kCapacity = kSlots - 1;

    clsStack();
    clsStack(const clsStack&) = delete;
    clsStack& operator=(const clsStack&) = delete;

    // Copies the operand into the next slot; false (nothing stored) when the
    // stack already holds kCapacity operands.
    [[nodiscard]] bool Push(const clsOperando& operand);
    // The top operand, which leaves the stack; "?" when it is empty.
    const clsOperando& Pop();
    int GetCount() const { return count_; }
    void Clear() { count_ = 0; }
    // The operand in slot index while it is in use (0 <= index < count);
    // null otherwise.
    clsOperando* Get(int index) const;
    // Any of the kSlots slots, in use or not (a function called without
    // arguments writes its result just above the top); null outside them.
    clsOperando* Slot(int index) const;

private:
    static constexpr int kChunkSlots = 32;
    static_assert(kSlots % kChunkSlots == 0);

    // The slot at index (0 <= index < kSlots), its chunk made when missing.
    clsOperando& At(int index) const;

    mutable std::array<std::unique_ptr<clsOperando[]>, kSlots / kChunkSlots> chunks_;
    int count_ = 0;
};

} // namespace zorvan
