#include "QuilBase/Slotarray.h"

namespace quilbase {

namespace {
thread_local int tSkip = 0;
thread_local int tFailures = 0;
} // namespace

bool SlotFailureDue() {
    if (tFailures <= 0) return false;
    if (tSkip > 0) {
        --tSkip;
        return false;
    }
    --tFailures;
    return true;
}

void SimulateSlotFailures(int skip, int count) {
    tSkip = skip > 0 ? skip : 0;
    tFailures = count > 0 ? count : 0;
}

} // namespace quilbase
