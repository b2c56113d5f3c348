#include "QuilBase/Slotarray.h"

namespace quilbase {

namespace {
thread_local int tSkip = 0;
thread_local int tFailures = 0;
thread_local int tTextSkip = 0;
thread_local int tTextFailures = 0;

// One step of a simulation: true when this allocation must fail.
bool Due(int& skip, int& failures) {
    if (failures <= 0) return false;
    if (skip > 0) {
        --skip;
        return false;
    }
    --failures;
    return true;
}
} // namespace

bool SlotFailureDue() {
    return Due(tSkip, tFailures);
}

void SimulateSlotFailures(int skip, int count) {
    tSkip = skip > 0 ? skip : 0;
    tFailures = count > 0 ? count : 0;
}

bool TextFailureDue() {
    return Due(tTextSkip, tTextFailures);
}

void SimulateTextFailures(int skip, int count) {
    tTextSkip = skip > 0 ? skip : 0;
    tTextFailures = count > 0 ? count : 0;
}

} // namespace quilbase
