// FailingHeap: makes the containers' slot allocations fail for the length of
// one scope (after `skip` that succeed), and turns the simulation off again so
// it never reaches the next test. FailingTexts does the same for the heap
// blocks of texts, which then raise std::bad_alloc.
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

class FailingTexts {
public:
    FailingTexts(int skip, int count) { quilbase::SimulateTextFailures(skip, count); }
    ~FailingTexts() { quilbase::SimulateTextFailures(0, 0); }
    FailingTexts(const FailingTexts&) = delete;
    FailingTexts& operator=(const FailingTexts&) = delete;
};

} // namespace testsupport
