/*
 * Hands out operand slots by index from lazily made chunks, with the count marking where pushes
 * land and pops read.
 */
#include "expr/Clsstack.h"

namespace zorvan {

clsStack::clsStack() = default;

clsOperando& clsStack::At(int index) const {
    // Slot 70 is entry 6 of chunk 2, since 70 / 32 = 2 and 70 % 32 = 6.
    std::unique_ptr<clsOperando[]>& chunk = chunks_[index / kChunkSlots];
    if (!chunk) chunk.reset(new clsOperando[kChunkSlots]);
    return chunk[index % kChunkSlots];
}

bool clsStack::Push(const clsOperando& operand) {
    if (count_ >= kCapacity) return false;
    At(count_).Assign(operand);
    ++count_;
    return true;
}

const clsOperando& clsStack::Pop() {
    static const clsOperando missing("?");
    if (count_ == 0) return missing;
    --count_;
    return At(count_);
}

clsOperando* clsStack::Get(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    return &At(index);
}

clsOperando* clsStack::Slot(int index) const {
    if (index < 0 || index >= kSlots) return nullptr;
    return &At(index);
}

} // namespace zorvan
