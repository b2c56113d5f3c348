#include "QuilBase/Slotarray.h"

#include <mutex>

namespace quilbase {

namespace {
thread_local int tSkip = 0;
thread_local int tFailures = 0;
thread_local int tTextSkip = 0;
thread_local int tTextFailures = 0;
thread_local std::uint64_t tRefused = 0;

// One step of a simulation: true (and counted) when this allocation must
// fail.
bool Due(int& skip, int& failures) {
    if (failures <= 0) return false;
    if (skip > 0) {
        --skip;
        return false;
    }
    --failures;
    CountRefusedAllocation();
    return true;
}

std::new_handler gPreviousHandler = nullptr;

// Counts the refusal, then does what operator new does without this handler
// (or what the handler before it did).
void CountingNewHandler() {
    CountRefusedAllocation();
    if (gPreviousHandler) {
        gPreviousHandler();
        return;
    }
    throw std::bad_alloc();
}
} // namespace

std::uint64_t RefusedAllocations() {
    return tRefused;
}

void CountRefusedAllocation() {
    ++tRefused;
}

ShortageWatch::ShortageWatch() {
    static std::once_flag installed;
    std::call_once(installed, [] { gPreviousHandler = std::set_new_handler(CountingNewHandler); });
    start_ = RefusedAllocations();
}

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
