/*
 * Checks the fixed-size operand stack an expression is worked out on. Push and Pop move the top,
 * Get reaches only slots below it, and Slot reaches every slot whether in use or not. Running out
 * of room or of operands is reported by a return value, and the stack stays usable afterwards.
 */
#include "expr/Clsstack.h"

#include "expr/Clsoperando.h"

#include <gtest/gtest.h>

using zorvan::clsOperando;
using zorvan::clsStack;

TEST(ClsStack, PopsInReverseOrder) {
    clsStack stack;
    ASSERT_TRUE(stack.Push(clsOperando(1.0)));
    ASSERT_TRUE(stack.Push(clsOperando("two")));
    EXPECT_EQ(stack.GetCount(), 2);
    EXPECT_EQ(stack.Pop().GetText().ToStd(), "two");
    EXPECT_EQ(stack.Pop().GetText().ToStd(), "1");
    EXPECT_EQ(stack.GetCount(), 0);
}

TEST(ClsStack, AnEmptyStackPopsTheQuestionMark) {
    clsStack stack;
    const clsOperando& missing = stack.Pop();
    EXPECT_EQ(missing.Kind(), zorvan::okText);
    EXPECT_EQ(missing.GetText().ToStd(), "?");
    EXPECT_EQ(missing.GetNumber(), 0);
    // The failed pop must not take the count below zero, or the next push would land outside the
    // slots.
    EXPECT_EQ(stack.GetCount(), 0);
    EXPECT_EQ(stack.Pop().GetText().ToStd(), "?");
}

TEST(ClsStack, SlotsAreReachableOnlyWhileInUse) {
    clsStack stack;
    ASSERT_TRUE(stack.Push(clsOperando(7.0)));
    ASSERT_NE(stack.Get(0), nullptr);
    // Get hands out the slot itself, so Add changes the stacked operand: 7 + 1 reads back as 8.
    stack.Get(0)->Add(clsOperando(1.0));
    EXPECT_EQ(stack.Get(0)->GetText().ToStd(), "8");
    EXPECT_EQ(stack.Get(1), nullptr);
    EXPECT_EQ(stack.Get(-1), nullptr);
    stack.Clear();
    EXPECT_EQ(stack.GetCount(), 0);
    EXPECT_EQ(stack.Get(0), nullptr);
}

TEST(ClsStack, APushBeyondTheCapacityFailsAndKeepsTheStack) {
    clsStack stack;
    for (int i = 0; i < clsStack::kCapacity; ++i)
        ASSERT_TRUE(stack.Push(clsOperando(static_cast<double>(i))));
    EXPECT_EQ(stack.GetCount(), 511);
    // A full stack refuses the operand and leaves the top, 510, as it was.
    EXPECT_FALSE(stack.Push(clsOperando("lost")));
    EXPECT_EQ(stack.GetCount(), 511);
    EXPECT_EQ(stack.Get(510)->GetText().ToStd(), "510");
    // Room made by a pop can be used again.
    EXPECT_EQ(stack.Pop().GetText().ToStd(), "510");
    EXPECT_TRUE(stack.Push(clsOperando("back")));
    EXPECT_EQ(stack.Pop().GetText().ToStd(), "back");
}

TEST(ClsStack, APoppedOperandCanBePushedAgain) {
    clsStack stack;
    ASSERT_TRUE(stack.Push(clsOperando("a")));
    // The operand leaves slot 0 and goes straight back into it, so Push has to cope with an
    // argument that came from its own target slot.
    ASSERT_TRUE(stack.Push(stack.Pop()));
    EXPECT_EQ(stack.GetCount(), 1);
    EXPECT_EQ(stack.Get(0)->GetText().ToStd(), "a");
}

TEST(ClsStack, ASlotKeepsItsPlaceAndValueAsTheStackGrows) {
    clsStack stack;
    // A function called on an empty stack writes above the top.
    clsOperando* first = stack.Slot(0);
    ASSERT_NE(first, nullptr);
    first->Assign(clsOperando("kept"));
    clsOperando* last = stack.Slot(clsStack::kSlots - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(stack.Slot(clsStack::kSlots), nullptr);
    EXPECT_EQ(stack.Slot(-1), nullptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(stack.Push(clsOperando(static_cast<double>(i))));
    // Callers may hold slot pointers across pushes, so growing must not move operands.
    EXPECT_EQ(stack.Slot(0), first);
    EXPECT_EQ(stack.Slot(clsStack::kSlots - 1), last);
    EXPECT_EQ(stack.Get(99)->GetText().ToStd(), "99");
    stack.Clear();
    // Clear resets the count but not the slots: the first push replaced "kept" with 0, and that
    // value is still there.
    EXPECT_EQ(stack.Slot(0)->GetText().ToStd(), "0");
}
