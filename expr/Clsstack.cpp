#include "expr/Clsstack.h"

namespace zorvan {

clsStack::clsStack() : slots_(new clsOperando[kSlots]) {}

bool clsStack::Push(const clsOperando& operand) {
    if (count_ >= kCapacity) return false;
    slots_[count_].Assign(operand);
    ++count_;
    return true;
}

const clsOperando& clsStack::Pop() {
    static const clsOperando missing("?");
    if (count_ == 0) return missing;
    --count_;
    return slots_[count_];
}

clsOperando* clsStack::Get(int index) const {
    if (index < 0 || index >= count_) return nullptr;
    return &slots_[index];
}

clsOperando* clsStack::Slot(int index) const {
    if (index < 0 || index >= kSlots) return nullptr;
    return &slots_[index];
}

} // namespace zorvan
