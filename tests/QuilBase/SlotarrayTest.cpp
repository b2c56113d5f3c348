#include "QuilBase/Slotarray.h"

#include "tests/support/FailingHeap.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace quilbase;
using testsupport::FailingHeap;

TEST(Slotarray, SimulatedFailuresComeAfterTheSkippedAllocations) {
    FailingHeap heap(2, 2);
    std::vector<bool> refused;
    for (int i = 0; i < 6; ++i) {
        std::int64_t* slots = AllocateSlots<std::int64_t>(3);
        refused.push_back(slots == nullptr);
        if (slots) {
            EXPECT_EQ(slots[0] | slots[1] | slots[2], 0);
        }
        FreeSlots(slots);
    }
    EXPECT_EQ(refused, (std::vector<bool>{false, false, true, true, false, false}));
    EXPECT_EQ(AllocateSlots<std::int64_t>(0), nullptr);
}

TEST(Slotarray, MoveSlotShiftsTheSlotsBetween) {
    struct Case {
        int from, to;
        std::vector<int> after;
    } cases[] = {
        {0, 3, {2, 3, 4, 1}},
        {3, 0, {4, 1, 2, 3}},
        {1, 2, {1, 3, 2, 4}},
        {2, 2, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        std::vector<int> v{1, 2, 3, 4};
        MoveSlot(v.data(), c.from, c.to);
        EXPECT_EQ(v, c.after) << c.from << "->" << c.to;
    }
}
