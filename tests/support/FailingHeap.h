// FailingHeap: makes the containers' slot allocations fail for the length of
// one scope (after `skip` that succeed), and turns the simulation off again so
// it never reaches the next test.
#pragma once

#include "QuilBase/Slotarray.h"

namespace testsupport {

class FailingHeap {
public:
    FailingHeap(int skip, int count) { quilbase::SimulateSlotFailures(skip, count); }
    ~FailingHeap() { quilbase::SimulateSlotFailures(0, 0); }
    FailingHeap(const FailingHeap&) = delete;
    FailingHeap& operator=(const FailingHeap&) = delete;
};

} // namespace testsupport
