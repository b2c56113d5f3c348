#include "QuilBase/Slotarray.h"

#include "QuilBase/Clsstring.h"
#include "tests/support/FailingHeap.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace quilbase;
using testsupport::FailingHeap;
using testsupport::FailingTexts;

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

// A text that needs a heap block raises as a refused one does, and leaves the
// text it was to grow as it was; one held inside the object never fails, and
// neither simulation spends the other's steps.
TEST(Slotarray, SimulatedTextFailuresRefuseHeapBlocksOnly) {
    const std::string longText(100, 'x');
    clsString grown("short");
    {
        FailingTexts texts(1, 1);
        FailingHeap heap(0, 1);
        EXPECT_NO_THROW(clsString("fits inside"));
        EXPECT_NO_THROW(clsString(longText.c_str())); // the skipped one
        EXPECT_THROW(grown += longText.c_str(), std::bad_alloc);
        EXPECT_EQ(grown.ToStd(), "short");
        EXPECT_EQ(AllocateSlots<std::int64_t>(1), nullptr); // the slots' own step
        EXPECT_NO_THROW(clsString(longText.c_str()));      // the texts' steps are spent
    }
    EXPECT_NO_THROW(grown += longText.c_str());
    EXPECT_EQ(grown.Length(), 105);
}

// Every refusal, of slots or of a text's block, is counted for its thread: a
// watch made before some work tells whether the heap refused it anything,
// whatever the work answered; a refusal on another thread does not count.
TEST(Slotarray, AWatchSeesTheRefusalsOfItsThreadOnly) {
    const ShortageWatch slots;
    {
        FailingHeap heap(1, 1);
        std::int64_t* given = AllocateSlots<std::int64_t>(1);
        EXPECT_NE(given, nullptr);
        FreeSlots(given);
        EXPECT_FALSE(slots.Met());
        EXPECT_EQ(AllocateSlots<std::int64_t>(1), nullptr);
    }
    EXPECT_TRUE(slots.Met());
    const ShortageWatch texts;
    {
        FailingTexts refused(0, 1);
        EXPECT_THROW(clsString(std::string(100, 'x').c_str()), std::bad_alloc);
    }
    EXPECT_TRUE(texts.Met());
    const ShortageWatch elsewhere;
    std::thread([] {
        FailingHeap heap(0, 1);
        EXPECT_EQ(AllocateSlots<std::int64_t>(1), nullptr);
    }).join();
    EXPECT_FALSE(elsewhere.Met());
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
