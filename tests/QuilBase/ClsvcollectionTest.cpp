/*
 * Exercises two containers through their public calls: a growable vector of VValue items that may
 * own what it stores, and an array that hands out items from fixed-size pages. Vector tests fill a
 * collection, act on it and compare a snapshot taken by Contents. Ownership is measured from
 * outside, by live Counted objects or by the shared counter gFreed, and is mostly read after an
 * inner scope has closed so that destructors have run. The allocation tests make growth fail, then
 * check that the earlier contents are intact.
 */
#include "QuilBase/Clsvcollection.h"

#include "tests/support/Counted.h"
#include "tests/support/FailingHeap.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <initializer_list>
#include <new>
#include <random>
#include <string>
#include <vector>

using namespace quilbase;
using testsupport::Counted;
using testsupport::FailingHeap;
using testsupport::LiveCount;

namespace {

// Count bounds the loop because ValueAt answers 0 outside the range, which can't be told apart
// from a stored zero.
std::vector<VValue> Contents(const clsVCollection& v) {
    std::vector<VValue> out;
    for (int i = 0; i < v.Count(); ++i)
        out.push_back(v.ValueAt(i));
    return out;
}

void AddAll(clsVCollection& v, std::initializer_list<VValue> values) {
    for (VValue x : values)
        v.Add(x);
}

// The comparison receives pointers to slots, not the values themselves. Subtracting two comparison
// results gives -1, 0 or 1 without the overflow that x - y could cause.
int Ascending(const void* a, const void* b) {
    VValue x = *static_cast<const VValue*>(a);
    VValue y = *static_cast<const VValue*>(b);
    return (x > y) - (x < y);
}

// Values are heap Counted objects; the free function destroys them.
void FreeCounted(VValue* slot) {
    delete reinterpret_cast<Counted*>(*slot);
    *slot = 0;
}

// The pointer travels as an integer VValue, so nothing deletes the object unless the collection
// owns its values and was given FreeCounted.
VValue NewCounted(int v) {
    return reinterpret_cast<VValue>(new Counted(v));
}

// Shared by several tests, so a test must set it to 0 before it builds its collections.
int gFreed = 0;
void CountFree(VValue* slot) {
    ++gFreed;
    *slot = 0;
}

} // namespace

TEST(Clsvcollection, GrowsByTheFiveQuartersRule) {
    clsVCollection v(0, nullptr);
    EXPECT_EQ(v.Capacity(), 1);
    EXPECT_EQ(v.Count(), 0);
    std::vector<int> seen{v.Capacity()};
    for (int i = 1; i <= 60; ++i) {
        v.Add(i);
        if (seen.back() != v.Capacity()) seen.push_back(v.Capacity());
        if (i == 5) {
            EXPECT_EQ(v.Capacity(), 5);
        }
    }
    // A full array grows to the needed count times 5/4, rounded down. The fourth value needs 4
    // slots and gets 5, the sixth needs 6 and gets 7, the eighth needs 8 and gets 10.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 5, 7, 10, 13, 17, 22, 28, 36, 46, 58, 73}));

    // Clear(true) gives up the array as well, so the next Add grows from nothing: 1 * 5 / 4 is 1.
    v.Clear(true);
    EXPECT_EQ(v.Capacity(), 0);
    EXPECT_EQ(v.Add(4), 0);
    EXPECT_EQ(v.Capacity(), 1);
}

TEST(Clsvcollection, InsertDeleteAndSetValue) {
    // The lambdas capture nothing, so they convert to plain function pointers. Insert takes the
    // value first and the index second, while SetValue takes the index first. Extending writes
    // zeros into the gap: setting index 5 on three values fills 3 and 4 with 0. Move leaves the
    // value at the target index and shifts those in between.
    struct Case {
        const char* what;
        void (*act)(clsVCollection&);
        std::vector<VValue> after;
    } cases[] = {
        {"insert inside", [](clsVCollection& v) { v.Insert(9, 1); }, {1, 9, 2, 3}},
        {"insert at end", [](clsVCollection& v) { v.Insert(9, 3); }, {1, 2, 3, 9}},
        {"insert beyond end", [](clsVCollection& v) { v.Insert(9, 5); }, {1, 2, 3}},
        {"delete first, no compaction", [](clsVCollection& v) { v.Delete(0, false); }, {1, 2, 3}},
        {"delete last shortens", [](clsVCollection& v) { v.Delete(2, false); }, {1, 2}},
        {"delete compacting", [](clsVCollection& v) { v.Delete(0, true); }, {2, 3}},
        {"delete outside", [](clsVCollection& v) { v.Delete(3, true); }, {1, 2, 3}},
        {"set past end, extend",
         [](clsVCollection& v) { v.SetValue(5, 7, true); },
         {1, 2, 3, 0, 0, 7}},
        {"set past end", [](clsVCollection& v) { v.SetValue(5, 7, false); }, {1, 2, 3}},
        {"set inside", [](clsVCollection& v) { v.SetValue(1, 7, false); }, {1, 7, 3}},
        {"set negative", [](clsVCollection& v) { v.SetValue(-1, 7, true); }, {1, 2, 3}},
        {"move forward", [](clsVCollection& v) { v.Move(0, 2); }, {2, 3, 1}},
        {"move back", [](clsVCollection& v) { v.Move(2, 0); }, {3, 1, 2}},
        {"move outside", [](clsVCollection& v) { v.Move(0, 3); }, {1, 2, 3}},
        {"swap", [](clsVCollection& v) { v.Swap(0, 2); }, {3, 2, 1}},
        {"swap outside", [](clsVCollection& v) { v.Swap(-1, 2); }, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        clsVCollection v(0, nullptr);
        AddAll(v, {1, 2, 3});
        c.act(v);
        EXPECT_EQ(Contents(v), c.after) << c.what;
    }

    clsVCollection three(0, nullptr);
    AddAll(three, {1, 2, 3});
    EXPECT_EQ(three.Insert(9, 1), 1);
    // Index -1 means append. The collection holds four values after the insert above, so the new
    // one lands at 4.
    EXPECT_EQ(three.Insert(8, -1), 4);

    clsVCollection empty(0, nullptr);
    empty.SetValue(3, 7, true);
    EXPECT_EQ(Contents(empty), (std::vector<VValue>{0, 0, 0, 7}));
    clsVCollection untouched(0, nullptr);
    untouched.SetValue(3, 7, false);
    EXPECT_EQ(untouched.Count(), 0);
}

TEST(Clsvcollection, ResultsOfBadIndexes) {
    clsVCollection v(0, nullptr);
    AddAll(v, {4, 5, 6});
    // With three values, index 3 would still append; 4 would leave a gap and is refused.
    EXPECT_EQ(v.Insert(1, 4), -1);
    EXPECT_FALSE(v.Delete(-1, true));
    EXPECT_FALSE(v.Delete(3, false));
    // Moving a value onto itself reports false although the index is valid.
    EXPECT_FALSE(v.Move(1, 1));
    EXPECT_EQ(v.SlotAt(3), nullptr);
    EXPECT_EQ(v.SlotAt(-1), nullptr);
    EXPECT_EQ(v.ValueAt(3), 0);
    EXPECT_EQ(v.IndexOf(6), 2);
    EXPECT_EQ(v.IndexOf(7), -1);
    v.SetValue(0, 0, false);
    EXPECT_EQ(v.IndexOf(0), -1); // even with a zero stored
}

TEST(Clsvcollection, OwningVectorFreesWhatItDrops) {
    LiveCount live;
    {
        clsVCollection v(1, FreeCounted);
        for (int i = 0; i < 4; ++i)
            v.Add(NewCounted(i));
        v.Delete(0, false); // freed; the slot now holds 0
        EXPECT_EQ(live(), 3);
        EXPECT_EQ(v.ValueAt(0), 0);
        EXPECT_EQ(v.Count(), 4);
        v.Delete(0, true); // a zero is not freed again
        EXPECT_EQ(live(), 3);
        // One object is created and one freed, so the live count stays at 3.
        v.SetValue(0, NewCounted(9), false); // the old value is freed
        EXPECT_EQ(live(), 3);
        VValue same = v.ValueAt(1);
        v.SetValue(1, same, false); // the value it holds: nothing
        EXPECT_EQ(live(), 3);
    }
    EXPECT_EQ(live(), 0);

    gFreed = 0;
    {
        // A free function alone doesn't confer ownership: with 2 as first argument, neither Delete
        // nor Clear calls it.
        clsVCollection borrowing(2, CountFree);
        EXPECT_FALSE(borrowing.Owns());
        AddAll(borrowing, {1, 2});
        borrowing.Delete(0, true);
        borrowing.Clear(true);
    }
    EXPECT_EQ(gFreed, 0);
    {
        clsVCollection owning(1, CountFree);
        AddAll(owning, {1, 0, 2});
        // The first 1 and 2 leave without reaching CountFree. Only the second pair is counted,
        // when the destructor runs.
        owning.Clear(false); // values not handed over
        AddAll(owning, {1, 0, 2});
    }
    EXPECT_EQ(gFreed, 2); // zeros are never passed on
}

TEST(Clsvcollection, AssignedAndCopiedVectorsDoNotOwn) {
    gFreed = 0;
    {
        clsVCollection source(1, CountFree);
        AddAll(source, {5, 6, 7});
        clsVCollection target(1, CountFree);
        AddAll(target, {1});
        // Assignment first has to release what the target owned, then takes the values without
        // ownership. If the target stayed an owner, 5, 6 and 7 would be freed twice.
        target = source;
        EXPECT_EQ(gFreed, 1); // the target's own value
        EXPECT_FALSE(target.Owns());
        EXPECT_EQ(Contents(target), (std::vector<VValue>{5, 6, 7}));
        clsVCollection copy(source);
        EXPECT_FALSE(copy.Owns());
        EXPECT_EQ(Contents(copy), (std::vector<VValue>{5, 6, 7}));
        clsVCollection& alias = source;
        // Self-assignment must change nothing. Treated as an ordinary assignment, it would free
        // the values or drop their only owner.
        source = alias;
        EXPECT_TRUE(source.Owns());
        EXPECT_EQ(gFreed, 1);
    }
    // One from the target's old value plus three from source; copy and target add none when they
    // are destroyed.
    EXPECT_EQ(gFreed, 4); // each value once, by its owner
}

TEST(Clsvcollection, SortOrdersByTheComparison) {
    std::mt19937 random(7);
    std::vector<std::vector<VValue>> inputs = {
        {3, 1, 2, 1},
        {},
        {5},
        {2, 1},
        {1, 2},
        {3, 2, 1},
        {1, 3, 2},
        {4, 4, 4, 4},
        {1, 2, 3, 4, 5, 6, 7, 8},
        {9, 8, 7, 6, 5, 4, 3, 2, 1},
        {2, 1, 2, 1, 2, 1, 2, 1, 2},
        {0, 5, 0, 5, 0},
    };
    std::vector<VValue> big;
    // Only 37 distinct values over 500 places, so the sort meets long runs of duplicates. The
    // fixed seed gives the same input on each run.
    for (int i = 0; i < 500; ++i)
        big.push_back(random() % 37);
    inputs.push_back(big);
    for (const auto& in : inputs) {
        clsVCollection v(0, nullptr);
        for (VValue x : in)
            v.Add(x);
        v.Sort(Ascending);
        std::vector<VValue> want = in;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(Contents(v), want) << testing::PrintToString(in);
    }
}

TEST(Clsvcollection, SortSurvivesComparisonsThatAreNoOrder) {
    // The first three contradict themselves or call everything equal, and the last looks only at
    // its left argument. A sort that trusts the comparison to stop its scans could run past the
    // array.
    int (*broken[])(const void*, const void*) = {
        [](const void*, const void*) { return -1; },
        [](const void*, const void*) { return 1; },
        [](const void*, const void*) { return 0; },
        [](const void* a, const void*) { return int(*static_cast<const VValue*>(a) % 3) - 1; },
    };
    for (auto compare : broken) {
        clsVCollection v(0, nullptr);
        std::vector<VValue> in;
        // 101 is prime, so the first 101 products give every remainder once and the rest repeat
        // some of them.
        for (int i = 0; i < 200; ++i)
            in.push_back((i * 7919) % 101);
        for (VValue x : in)
            v.Add(x);
        v.Sort(compare);
        // No order can be expected here, so both sides are sorted and compared as collections of
        // values; a lost or doubled one shows up.
        std::vector<VValue> got = Contents(v);
        std::sort(got.begin(), got.end());
        std::sort(in.begin(), in.end());
        EXPECT_EQ(got, in); // every value still there, nothing read out of bounds
    }
    clsVCollection v(0, nullptr);
    AddAll(v, {2, 1});
    v.Sort(nullptr);
    EXPECT_EQ(Contents(v), (std::vector<VValue>{2, 1}));
}

namespace {
// A vector whose array cannot grow beyond two slots.
class Capped : public clsVCollection {
public:
    Capped() : clsVCollection(0, nullptr) {}
    // Growth reaches this override through the virtual call. The base constructor can't, since the
    // derived part doesn't exist yet.
    bool SetCapacity(int n) override { return n <= 2 && clsVCollection::SetCapacity(n); }
};
} // namespace

TEST(Clsvcollection, RefusedGrowth) {
    Capped capped;
    EXPECT_EQ(capped.Add(1), 0);
    EXPECT_EQ(capped.Add(2), 1);
    EXPECT_EQ(capped.Add(3), -1);
    // Index 4 needs five slots. The refusal must leave the count alone too, with no partial run of
    // zeros.
    capped.SetValue(4, 9, true);
    EXPECT_EQ(Contents(capped), (std::vector<VValue>{1, 2}));

    clsVCollection v(0, nullptr);
    v.Add(1);
    // Set up after the first Add so that the failure hits the growth for the second. Contents
    // allocates while this is still in scope, so it relies on the failure being used up by then.
    FailingHeap heap(0, 1);
    EXPECT_THROW(v.Add(2), std::bad_alloc);
    EXPECT_EQ(Contents(v), (std::vector<VValue>{1}));
    EXPECT_EQ(v.Capacity(), 1);
}

TEST(Clstarray, PagesOfValues) {
    clsTArray<unsigned int> ids(10000);
    unsigned int value = 0;
    EXPECT_EQ(ids.PageOf(0), nullptr);
    EXPECT_EQ(ids.Add(&value), 0);
    EXPECT_NE(ids.PageOf(0), nullptr);
    for (unsigned int i = 1; i < 10000; ++i)
        ids.Add(&i);
    // PageOf takes an item index, not a page number. Items 0 to 9999 fill the first page exactly,
    // and the second appears only with the next Add.
    EXPECT_EQ(ids.PageOf(10000), nullptr);
    value = 424242;
    EXPECT_EQ(ids.Add(&value), 10000);
    ASSERT_NE(ids.PageOf(10000), nullptr);
    EXPECT_NE(ids.PageOf(10000), ids.PageOf(9999));
    EXPECT_EQ(*ids.ItemPointer(10000), 424242u);
    EXPECT_EQ(*ids.ItemPointer(9999), 9999u);
    EXPECT_EQ(ids.ItemPointer(-1), nullptr);
    EXPECT_EQ(ids.ItemPointer(20000), nullptr);
    EXPECT_EQ(ids.Count(), 10001);

    // Pages never move: a pointer taken early stays valid.
    unsigned int* early = ids.ItemPointer(5);
    // This brings the array to 40001 items on five pages, so the list of pages has to grow while
    // the early pointer is held.
    for (unsigned int i = 0; i < 30000; ++i)
        ids.Add(&i);
    EXPECT_EQ(early, ids.ItemPointer(5));
    EXPECT_EQ(*early, 5u);
    EXPECT_EQ(ids.Add(nullptr), -1);
}

TEST(Clstarray, DestroysEachPageOnce) {
    LiveCount live;
    {
        clsTArray<Counted> values(4);
        Counted one(1);
        for (int i = 0; i < 9; ++i)
            values.Add(&one); // three pages of four
        // A page constructs all its slots at once: nine items need three pages, so 12 objects are
        // alive besides the local one.
        EXPECT_EQ(live(), 1 + 12);
        EXPECT_EQ(values.ItemPointer(8)->value, 1);
    }
    EXPECT_EQ(live(), 0);
}

TEST(Clstarray, RefusedPagesAndBadPageSizes) {
    clsTArray<unsigned int> ids(2);
    unsigned int v = 1;
    {
        // Here the page itself can't be allocated. Unlike the vector's Add, which lets bad_alloc
        // out, this one answers -1.
        FailingHeap heap(0, 1);
        EXPECT_EQ(ids.Add(&v), -1);
    }
    EXPECT_EQ(ids.Count(), 0);
    EXPECT_EQ(ids.Add(&v), 0);
    EXPECT_EQ(ids.Add(&v), 1);
    {
        // The page is made, the list of pages cannot grow to hold it: the
        // page goes again (the leak check sees it) and the answer is -1.
        FailingHeap heap(1, 1);
        EXPECT_EQ(ids.Add(&v), -1);
    }
    EXPECT_EQ(ids.Count(), 2);
    EXPECT_EQ(ids.PageOf(2), nullptr);
    // The same Add succeeds once memory is back, at the index the failed call would have used.
    EXPECT_EQ(ids.Add(&v), 2);
    // A page size of zero or less still constructs, but the array accepts nothing and stays empty.
    for (int size : {0, -3}) {
        clsTArray<unsigned int> bad(size);
        EXPECT_EQ(bad.Add(&v), -1);
        EXPECT_EQ(bad.ItemPointer(0), nullptr);
        EXPECT_EQ(bad.Count(), 0);
    }
}
