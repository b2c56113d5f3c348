/*
 * Checks a growable array of pointers that either owns or borrows its items, and clsC, the list on
 * top of it that owns its items and copies them by value. Fill builds a list and Contents turns it
 * back into a plain vector with null slots marked, so that tables of cases can compare whole
 * lists. Counted items and LiveCount show who destroys what, and FailingHeap makes growth fail to
 * show that a refused call leaves the list and the ownership of the item as they were.
 */
#include "QuilBase/Clspcollection.h"

#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"

#include "tests/support/Counted.h"
#include "tests/support/FailingHeap.h"

#include <climits>
#include <gtest/gtest.h>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quilbase;
using testsupport::Counted;
using testsupport::FailingHeap;
using testsupport::LiveCount;

namespace {

// Contents() cannot tell a real item of this value from a null slot, so no test stores INT_MIN as
// an item.
constexpr int kNull = INT_MIN; // stands for a null slot in expected contents

// Builds a list of int items; kNull adds a null slot.
void Fill(clsPCollection<int>& list, std::initializer_list<int> values) {
    // The items come from new and nothing here deletes them, so the list passed in has to own its
    // items.
    for (int v : values)
        list.Add(v == kNull ? nullptr : new int(v));
}

std::vector<int> Contents(const clsPCollection<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Get(i) ? *list.Get(i) : kNull);
    return out;
}

// Receives the addresses of two array slots, hence the double dereference. It does not check for
// null, so Sort must drop null slots before comparing. Comparing instead of subtracting avoids
// overflow for values far apart.
int AscendingInts(const void* a, const void* b) {
    int x = **static_cast<int* const*>(a);
    int y = **static_cast<int* const*>(b);
    return (x > y) - (x < y);
}

int AscendingCounted(const void* a, const void* b) {
    int x = (*static_cast<Counted* const*>(a))->value;
    int y = (*static_cast<Counted* const*>(b))->value;
    return (x > y) - (x < y);
}

} // namespace

// The sizes fit a rule applied whenever the array is full at n slots: the larger of n + 2 and n *
// 5 / 4 + 1 in whole numbers. So 0 gives 2, 6 gives 8, 8 gives 11 and 59 gives 74. The ninth
// addition is the one that moves 8 to 11.
TEST(Clspcollection, AddGrowsByTheFiveQuartersRule) {
    clsPCollection<int> list(1);
    std::vector<int> seen;
    for (int i = 0; i < 60; ++i) {
        list.Add(nullptr);
        if (seen.empty() || seen.back() != list.Capacity()) seen.push_back(list.Capacity());
        if (i == 9) {
            EXPECT_EQ(list.Capacity(), 11) << "after ten additions";
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 4, 6, 8, 11, 14, 18, 23, 29, 37, 47, 59, 74}));
    EXPECT_EQ(list.Count(), 60);
}

TEST(Clspcollection, SetCapacityAsksForAnExactSize) {
    struct Case {
        int items;
        int ask;
        bool result;
        int capacity;
    } cases[] = {
        {5, 3, false, 6},                  // below count
        {0, 0, true, 1},                   // a new collection gets one slot
        {0, -4, true, 1}, {5, 6, true, 6}, // within capacity: nothing changes
        {2, 4, true, 4},  {5, 9, true, 9},
    };
    // Five additions leave capacity 6 (by way of 2 and 4), so asking for 6 changes nothing, and
    // asking for 9 gives exactly 9 where a growth step would give 8. Two additions leave 2, and
    // asking for 4 gives 4.
    for (const auto& c : cases) {
        clsC<int> list;
        for (int i = 0; i < c.items; ++i)
            list.AddValue(i, 1);
        EXPECT_EQ(list.SetCapacity(c.ask), c.result) << c.items << "/" << c.ask;
        EXPECT_EQ(list.Capacity(), c.capacity) << c.items << "/" << c.ask;
        EXPECT_EQ(list.Count(), c.items);
        for (int i = 0; i < c.items; ++i)
            EXPECT_EQ(list.ValueAt(i), i);
    }
}

// Only the exact value 1 means owning; 2 and -1 borrow just as 0 does. A borrowing list that
// destroyed its items would delete kept, which lives on the stack.
TEST(Clspcollection, OwnsOnlyWhenTheArgumentIsOne) {
    for (int arg : {1, 0, 2, -1}) {
        LiveCount live;
        Counted kept(0); // stays alive for the borrowing cases
        {
            clsPCollection<Counted> list(arg);
            EXPECT_EQ(list.Owns(), arg == 1) << arg;
            if (arg == 1)
                list.Add(new Counted(1));
            else
                list.Add(&kept);
            list.Add(nullptr);
        }
        EXPECT_EQ(live(), 1) << arg; // only `kept`
    }
}

TEST(Clspcollection, DeleteDestroysOwnedItemsOnly) {
    LiveCount live;
    Counted a(1), b(2), c(3), d(4);
    clsPCollection<Counted> borrowing(0);
    for (Counted* p : {&a, &b, &c, &d})
        borrowing.Add(p);
    // Answers true although the slot keeps its pointer: without compacting, a borrowing list has
    // nothing to destroy. The owning list below destroys the item and leaves a null slot, so its
    // count stays 4 as well.
    EXPECT_TRUE(borrowing.Delete(2, false));
    EXPECT_EQ(borrowing.Count(), 4);
    EXPECT_EQ(borrowing.Get(2), &c); // nothing changes

    clsPCollection<Counted> owning(1);
    for (int v = 1; v <= 4; ++v)
        owning.Add(new Counted(v));
    EXPECT_EQ(live(), 8);
    EXPECT_TRUE(owning.Delete(2, false));
    EXPECT_EQ(live(), 7);
    EXPECT_EQ(owning.Count(), 4);
    EXPECT_EQ(owning.Get(2), nullptr);

    // Index 4 equals the count and is already outside; a refused delete must not touch the
    // neighbouring items.
    EXPECT_FALSE(owning.Delete(4, false));
    EXPECT_FALSE(owning.Delete(-1, true));
    clsPCollection<Counted> empty(1);
    EXPECT_FALSE(empty.Delete(0, true));
}

// After the item is taken out, nulls at the end are cut off too. Deleting index 2 of 1, null, 3
// first leaves 1, null and then just 1, so the count can fall by more than one.
TEST(Clspcollection, CompactingDeleteAlsoDropsTrailingNulls) {
    struct Case {
        std::initializer_list<int> before;
        int index;
        std::vector<int> after;
    } cases[] = {
        {{1, 2, kNull, kNull}, 0, {2}}, {{1, 2, 3}, 1, {1, 3}}, {{1, 2, 3}, 2, {1, 2}},
        {{1, kNull, 3}, 2, {1}},        {{kNull}, 0, {}},
    };
    for (const auto& c : cases) {
        clsC<int> list;
        Fill(list, c.before);
        EXPECT_TRUE(list.Delete(c.index, true));
        EXPECT_EQ(Contents(list), c.after) << "index " << c.index;
    }
}

TEST(Clspcollection, InsertEmptyOpensNullSlots) {
    struct Case {
        int start, n;
        bool result;
        std::vector<int> after;
    } cases[] = {
        {5, 2, true, {1, 2, 3, kNull, kNull, kNull, kNull}},
        {1, 2, true, {1, kNull, kNull, 2, 3}},
        {0, 1, true, {kNull, 1, 2, 3}},
        {3, 1, true, {1, 2, 3, kNull}},
        {-1, 2, false, {1, 2, 3}},
        {1, 0, false, {1, 2, 3}},
        {INT_MAX, 2, false, {1, 2, 3}},
    };
    // A start past the end also fills the gap: start 5 with n 2 on three items adds slots 3 and 4
    // and then two more, seven in all. A start of INT_MAX is refused, since start + n does not fit
    // an int.
    for (const auto& c : cases) {
        clsC<int> list;
        Fill(list, {1, 2, 3});
        EXPECT_EQ(list.InsertEmpty(c.start, c.n), c.result) << c.start << "," << c.n;
        EXPECT_EQ(Contents(list), c.after) << c.start << "," << c.n;
    }
    // Inside the list one spare slot is reserved beyond what is needed.
    clsC<int> list;
    Fill(list, {1, 2});
    list.InsertEmpty(0, 2);
    // Two items, two new slots and the spare one make 5; the list was full at 2 before.
    EXPECT_EQ(list.Capacity(), 5);
}

TEST(Clspcollection, PopHandsTheItemToTheCaller) {
    LiveCount live;
    clsPCollection<Counted> list(1);
    EXPECT_EQ(list.Pop(), nullptr);
    list.Add(new Counted(1));
    list.Add(new Counted(2));
    Counted* b = list.Pop();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value, 2);
    EXPECT_EQ(list.Count(), 1);
    // The popped item is still alive and no longer in the list, so the caller must delete it; the
    // list's destructor sees to the other one.
    EXPECT_EQ(live(), 2);
    delete b;
}

TEST(Clspcollection, ReadsOutsideTheListGiveNull) {
    clsC<int> list;
    EXPECT_EQ(list.Get(0), nullptr); // no array yet
    EXPECT_EQ(list.Last(), nullptr);
    Fill(list, {7, 8});
    const clsC<int>& view = list;
    for (int index : {-1, 2, INT_MAX, INT_MIN}) {
        EXPECT_EQ(list.Get(index), nullptr) << index;
        EXPECT_EQ(view.Get(index), nullptr) << index;
    }
    EXPECT_EQ(*list.Last(), 8);
}

TEST(Clspcollection, SetItemReplacesAndDestroysTheOldItem) {
    LiveCount live;
    clsPCollection<Counted> list(1);
    list.Add(new Counted(1));
    Counted* same = list.Get(0);
    // Destroying the old item here would leave the slot pointing at freed memory, so the same
    // pointer has to be recognised first.
    EXPECT_TRUE(list.SetItem(0, same, false)); // the very pointer: kept
    EXPECT_EQ(live(), 1);
    EXPECT_TRUE(list.SetItem(0, new Counted(2), false));
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(list.Get(0)->value, 2);

    auto* spare = new Counted(3);
    // A refused call does not take the item: spare survives both refusals and is handed over only
    // by the call that succeeds.
    EXPECT_FALSE(list.SetItem(3, spare, false)); // past the end without extend
    EXPECT_FALSE(list.SetItem(-1, spare, true));
    EXPECT_EQ(list.Count(), 1);
    // Extending to index 3 fills slots 1 and 2 with nulls, which raises the count from 1 to 4.
    EXPECT_TRUE(list.SetItem(3, spare, true));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Get(1), nullptr);
    EXPECT_EQ(list.Get(3), spare);

    EXPECT_TRUE(list.Insert(1, new Counted(4)));
    auto* refused = new Counted(5);
    EXPECT_FALSE(list.Insert(-2, refused));
    delete refused;
    EXPECT_EQ(list.Get(1)->value, 4);
    EXPECT_EQ(list.Count(), 5);
}

// Move takes the item out and puts it back so that it ends at index b: moving 0 to 2 turns 1, 2,
// 3, 4 into 2, 3, 1, 4. An index paired with itself succeeds for Swap but is refused by Move.
TEST(Clspcollection, SwapAndMoveShiftPointers) {
    struct Case {
        bool swap;
        int a, b;
        bool result;
        std::vector<int> after;
    } cases[] = {
        {true, 0, 3, true, {4, 2, 3, 1}},    {true, 1, 1, true, {1, 2, 3, 4}},
        {true, 0, 4, false, {1, 2, 3, 4}},   {false, 0, 2, true, {2, 3, 1, 4}},
        {false, 3, 0, true, {4, 1, 2, 3}},   {false, 1, 1, false, {1, 2, 3, 4}},
        {false, -1, 2, false, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        clsC<int> list;
        Fill(list, {1, 2, 3, 4});
        bool got = c.swap ? list.Swap(c.a, c.b) : list.Move(c.a, c.b);
        EXPECT_EQ(got, c.result) << (c.swap ? "Swap " : "Move ") << c.a << "," << c.b;
        EXPECT_EQ(Contents(list), c.after) << (c.swap ? "Swap " : "Move ") << c.a << "," << c.b;
    }
}

TEST(Clspcollection, PackTrimAndFill) {
    clsC<int> list;
    Fill(list, {kNull, 1, kNull, 2, kNull, kNull});
    EXPECT_EQ(list.IndexOf(list.Get(3)), 3);
    // A null pointer is not found even though slots 0, 2, 4 and 5 are null.
    EXPECT_EQ(list.IndexOf(static_cast<const int*>(nullptr)), -1);
    // Cuts only the nulls at the end and answers the new count: six slots become four, and the
    // nulls at 0 and 2 stay until Pack.
    EXPECT_EQ(list.TrimNulls(), 4);
    list.Pack();
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2}));
    list.Add(nullptr);
    // Answers the count of slots, 3, not of values written: the null slot stays null and receives
    // no item.
    EXPECT_EQ(list.Fill(9), 3);
    EXPECT_EQ(Contents(list), (std::vector<int>{9, 9, kNull}));
    list.ReplaceValue(1, 5);
    list.ReplaceValue(2, 5); // null slot: nothing
    list.ReplaceValue(7, 5);
    EXPECT_EQ(Contents(list), (std::vector<int>{9, 5, kNull}));
}

TEST(Clspcollection, SortPacksAndBinaryFindAnswersTheFirstOfARun) {
    clsC<int> list;
    Fill(list, {3, kNull, 2, 1, 2, kNull, 2});
    list.Sort(AscendingInts);
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 2, 2, 3}));
    // In the sorted 1, 2, 2, 2, 3 the key 2 sits at 1 to 3 and the answer is 1, wherever the
    // search first hits the run. The comparison expects slot addresses, so BinaryFind has to pass
    // the key in the same double-pointer form.
    struct Case {
        int key, want;
    } cases[] = {{2, 1}, {1, 0}, {3, 4}, {0, -1}, {4, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(list.BinaryFind(&c.key, AscendingInts), c.want) << c.key;
    int two = 2;
    EXPECT_EQ(list.BinaryFind(&two, nullptr), -1);
    clsC<int> empty;
    EXPECT_EQ(empty.BinaryFind(&two, AscendingInts), -1);

    // No comparison: packed, not sorted.
    clsC<int> unsorted;
    Fill(unsorted, {3, kNull, 1});
    unsorted.Sort(nullptr);
    EXPECT_EQ(Contents(unsorted), (std::vector<int>{3, 1}));
}

TEST(Clspcollection, SortMovesPointersNotItems) {
    LiveCount live;
    clsPCollection<Counted> list(1);
    std::vector<Counted*> made;
    for (int v : {5, 3, 9, 1})
        made.push_back(new Counted(v)), list.Add(made.back());
    list.Sort(AscendingCounted);
    EXPECT_EQ(live(), 4);
    // Made in the order 5, 3, 9, 1: the item 1 is made[3] and comes first, 9 is made[2] and comes
    // last. Pointers taken before a sort stay valid.
    EXPECT_EQ(list.Get(0), made[3]);
    EXPECT_EQ(list.Get(3), made[2]);
}

// The first differing pair decides, before length counts: 1, 5 is greater than 1, 2, 3. A null
// slot sorts below a value. With prefix set, a left list that runs out while still equal answers
// 0; the reverse does not hold, as 1, 2, 3 against 1, 2 still gives 1.
TEST(Clspcollection, CompareOrdersItemByItem) {
    struct Case {
        std::initializer_list<int> a, b;
        bool prefix;
        int want;
    } cases[] = {
        {{1, 2}, {1, 2, 3}, false, -1},
        {{1, 2}, {1, 2, 3}, true, 0},
        {{1, 2, 3}, {1, 2}, false, 1},
        {{1, 2, 3}, {1, 2}, true, 1},
        {{1, 5}, {1, 2, 3}, false, 1},
        {{1, 2}, {1, 2}, false, 0},
        {{kNull}, {1}, false, -1},
        {{1}, {kNull}, false, 1},
        {{kNull, 2}, {kNull, 2}, false, 0},
        {{1, kNull}, {1}, false, 0}, // a trailing null matches a missing item
        {{}, {}, false, 0},
        {{}, {1}, false, -1},
    };
    for (const auto& c : cases) {
        clsC<int> a, b;
        Fill(a, c.a);
        Fill(b, c.b);
        EXPECT_EQ(a.Compare(b, c.prefix), c.want)
            << testing::PrintToString(Contents(a)) << " vs " << testing::PrintToString(Contents(b));
    }
    clsC<clsString> s, t;
    // Text items compare without regard to case, so abc equals ABC.
    s.AddValue("abc", 1);
    t.AddValue("ABC", 1);
    EXPECT_EQ(s.Compare(t, false), 0);
    t.AddValue("b", 1);
    s.AddValue("A", 1);
    EXPECT_EQ(s.Compare(t, false), -1);
    clsC<bool> f, g;
    f.AddValue(false, 1);
    g.AddValue(true, 1);
    EXPECT_EQ(f.Compare(g, false), -1);
}

TEST(Clspcollection, BorrowingAssignmentSharesTheSourceItems) {
    LiveCount live;
    clsPCollection<Counted> source(1);
    source.Add(new Counted(1));
    source.Add(nullptr);
    source.Add(new Counted(3));

    clsPCollection<Counted> target(1);
    target.Add(new Counted(9));
    // The target destroys its own item, then takes over the source's pointers, null slot included,
    // and stops owning. The two live items are the source's, which remains the one to destroy
    // them.
    target = source;
    EXPECT_EQ(live(), 2); // the target's own item went
    EXPECT_FALSE(target.Owns());
    EXPECT_TRUE(source.Owns());
    ASSERT_EQ(target.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(target.Get(i), source.Get(i));

    // From an empty source: emptied, ownership unchanged.
    clsPCollection<Counted> empty(0);
    clsPCollection<Counted> owner(1);
    owner.Add(new Counted(4));
    owner = empty;
    EXPECT_EQ(owner.Count(), 0);
    EXPECT_TRUE(owner.Owns());
    EXPECT_EQ(live(), 2);

    // A copy borrows as well.
    clsPCollection<Counted> copy(source);
    EXPECT_FALSE(copy.Owns());
    EXPECT_EQ(copy.Get(2), source.Get(2));
}

TEST(Clspcollection, SelfAssignmentKeepsTheItems) {
    LiveCount live;
    clsPCollection<Counted> list(1);
    list.Add(new Counted(1));
    clsPCollection<Counted>& alias = list;
    // Clearing the target before reading the source would destroy the very items to be kept, so
    // assignment to itself must change neither items nor ownership.
    list = alias;
    EXPECT_EQ(live(), 1);
    EXPECT_TRUE(list.Owns());
    EXPECT_EQ(list.Get(0)->value, 1);

    clsC<int> values;
    values.AddValue(4, 2);
    clsC<int>& same = values;
    values = same;
    EXPECT_EQ(Contents(values), (std::vector<int>{4, 4}));
}

TEST(Clspcollection, RefusedGrowthChangesNothing) {
    LiveCount live;
    clsPCollection<Counted> list(1);
    list.Add(new Counted(1));
    list.Add(new Counted(2)); // capacity 2, full
    {
        // The list is full, so Add has to grow and is refused. The new Counted in the same scope
        // must still succeed: the failure has to fall on the list's array. A refused Add answers
        // -1 and leaves the item to the caller.
        FailingHeap heap(0, 1);
        auto* item = new Counted(3);
        EXPECT_EQ(list.Add(item), -1);
        delete item;
    }
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Capacity(), 2);
    {
        FailingHeap heap(0, 1);
        EXPECT_FALSE(list.SetCapacity(10));
    }
    {
        FailingHeap heap(0, 1);
        EXPECT_FALSE(list.InsertEmpty(0, 1));
    }
    {
        // One failure for each of the two calls below; neither takes the item, so it is deleted
        // once afterwards.
        FailingHeap heap(0, 2);
        auto* item = new Counted(4);
        EXPECT_FALSE(list.Insert(1, item));
        EXPECT_FALSE(list.SetItem(5, item, true));
        delete item;
    }
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(0)->value, 1);
    EXPECT_EQ(list.Get(1)->value, 2);
    EXPECT_EQ(live(), 2);

    clsC<int> values;
    values.AddValue(1, 2);
    {
        FailingHeap heap(0, 2);
        // Three copies are asked for and none may remain: a refused AddValue does not keep part of
        // the run.
        EXPECT_EQ(values.AddValue(7, 3), -1);
        EXPECT_FALSE(values.SetValue(9, 1, 0));
    }
    EXPECT_EQ(Contents(values), (std::vector<int>{1, 1}));
}

// Assignment has no result to test, so failure is thrown. By then the target has already been
// emptied and turned into a borrower, and it stays that way.
TEST(Clspcollection, RefusedBorrowingAssignmentRaises) {
    clsC<int> source;
    source.AddValue(1, 3);
    clsPCollection<int> target(1);
    FailingHeap heap(0, 1);
    try {
        target = source;
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "clsPCollection: not enough memory");
    }
    EXPECT_EQ(target.Count(), 0);
    EXPECT_FALSE(target.Owns());
}

// A value copy does not throw when memory runs short; it goes on with the next item, so the result
// can miss items from the front or middle.
TEST(Clspcollection, ValueCopyKeepsTheCopiesThatFit) {
    clsC<int> source;
    Fill(source, {1, 2, 3});
    clsC<int> target;
    {
        // The exact-size request fails, then the first growth: 1 is dropped.
        FailingHeap heap(0, 2);
        target = source;
    }
    EXPECT_EQ(Contents(target), (std::vector<int>{2, 3}));
    EXPECT_TRUE(target.Owns());
}

TEST(Clsc, ValueOperations) {
    clsC<bool> flags;
    EXPECT_FALSE(flags.PopValue());
    EXPECT_FALSE(flags.LastValue());

    clsC<int> ints;
    EXPECT_EQ(ints.AddValue(5, 0), -1);
    // Answers the index of the first copy added: three fives start at 0, and the six that follows
    // lands at 3.
    EXPECT_EQ(ints.AddValue(5, 3), 0);
    EXPECT_EQ(ints.AddValue(6, 1), 3);
    EXPECT_EQ(ints.ValueAt(99), 0);
    EXPECT_EQ(ints.ValueAt(-1), 0);
    EXPECT_EQ(ints.IndexOf(6), 3);
    EXPECT_EQ(ints.IndexOf(0), -1);
    EXPECT_EQ(ints.PopValue(), 6);
    EXPECT_EQ(ints.Count(), 3);

    clsC<int> sparse;
    // The third argument fills the slots opened on the way: setting index 4 of an empty list makes
    // real zeros at 0 to 3, not null slots.
    EXPECT_TRUE(sparse.SetValue(4, 7, 0));
    EXPECT_EQ(Contents(sparse), (std::vector<int>{0, 0, 0, 0, 7}));
    EXPECT_FALSE(sparse.SetValue(-1, 7, 0));
    sparse.Delete(1, false);
    EXPECT_TRUE(sparse.SetValue(1, 3, 0)); // a null slot receives a copy
    EXPECT_EQ(Contents(sparse), (std::vector<int>{0, 3, 0, 0, 7}));

    clsC<clsString> texts;
    EXPECT_TRUE(texts.ValueAt(99).IsEmpty());
    clsString flagged("x");
    flagged.SetFlag(3);
    texts.AddValue(flagged, 1);
    EXPECT_EQ(texts.ValueAt(0).Flag(), 3);
    EXPECT_EQ(texts.ValueAt(0), "x");
}

TEST(Clsc, PopValueDropsTheLastItemAndTrailingNulls) {
    clsC<int> list;
    Fill(list, {1, kNull, 3});
    EXPECT_EQ(list.PopValue(), 3);
    EXPECT_EQ(Contents(list), (std::vector<int>{1}));
}

TEST(Clsc, CopiesAreDeepAndIndependent) {
    LiveCount live;
    clsC<Counted> a;
    a.AddValue(Counted(1), 2);
    a.Add(nullptr);
    clsC<Counted> b(a);
    EXPECT_EQ(b.Count(), 2); // nulls are skipped
    EXPECT_NE(b.Get(0), a.Get(0));
    EXPECT_TRUE(b.Owns());

    clsC<Counted> c;
    c.AddValue(Counted(5), 1);
    c = a; // value copy, not the borrowing one
    EXPECT_TRUE(c.Owns());
    EXPECT_NE(c.Get(0), a.Get(0));
    // Two items each in a, b and c. The five that c held before is gone, and the temporaries have
    // been destroyed.
    EXPECT_EQ(live(), 6);

    clsPCollection<Counted> borrowed(0);
    borrowed = a;
    clsC<Counted> d(borrowed);
    EXPECT_EQ(d.Count(), 2);
    EXPECT_NE(d.Get(1), a.Get(1));
}

TEST(Clsc, CopyFromABorrowedViewOfItself) {
    // The view borrows the list's own items, which the copy replaces.
    clsC<int> list;
    Fill(list, {1, 2, 3});
    clsPCollection<int> view(0);
    view = list;
    // The values have to be copied before the old items are destroyed. Afterwards view still holds
    // the old pointers, so it is not read again.
    list = view;
    EXPECT_EQ(Contents(list), (std::vector<int>{1, 2, 3}));
}

namespace {
// A list with the text interface, as the text lists carry it.
class Joined : public clsC<int>, public clsC_GetSet_Interface {
public:
    // Takes each character as one digit and ignores the separator and the other arguments; 123
    // becomes the items 1, 2 and 3.
    int SetText(const clsString& text, char, bool, char) override {
        Clear({.deleteItems = true, .keepBuffer = true});
        for (int i = 0; i < text.Length(); ++i)
            AddValue(text[i] - '0', 1);
        return Count();
    }
    // Joins the items first to last, both included and cut at the count; only values 0 to 9 give a
    // digit. Items 1 to 2 of 1, 2, 3 joined with a semicolon give 2;3.
    clsString GetText(const clsString& separator, char, int first, int last) const override {
        clsString out;
        for (int i = first; i <= last && i < Count(); ++i) {
            if (i > first) out += separator;
            out += static_cast<char>('0' + ValueAt(i));
        }
        return out;
    }
};
} // namespace

TEST(Clsc, TextInterfaceReachesTheList) {
    Joined list;
    clsC_GetSet_Interface& text = list;
    EXPECT_EQ(text.SetText("123", ',', false, 0), 3);
    EXPECT_EQ(text.GetText(";", 0, 1, 2), "2;3");
}

TEST(Clspcollection, CompareOrdersMoneyAndDatesByValue) {
    clsC<clsCurrency> m, n;
    m.AddValue(clsCurrency(1.5, 2), 1);
    n.AddValue(clsCurrency(1.50, 4), 1); // same amount, other decimal count
    EXPECT_EQ(m.Compare(n, false), 0);
    n.AddValue(clsCurrency(0.01, 2), 1);
    m.AddValue(clsCurrency(-3, 2), 1);
    EXPECT_EQ(m.Compare(n, false), -1);

    clsDateTime jan31, feb1;
    jan31.Set(2020, 1, 31);
    feb1.Set(2020, 2, 1);
    clsC<clsDateTime> d, e;
    d.AddValue(jan31, 1);
    e.AddValue(feb1, 1);
    // January 31 comes before February 1 although its day number is larger, so comparing the day
    // before the month would fail here.
    EXPECT_EQ(d.Compare(e, false), -1);
    EXPECT_EQ(e.Compare(d, false), 1);
}
