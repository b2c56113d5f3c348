/*
 * Pins down how clsCollection behaves as a list of nodes, each with a value pointer and its own
 * copy of a key that may be missing. The tests fill a list, change it and compare counts,
 * positions, key order and the sorted flag with literal expectations. Small helpers build numbered
 * keys and print the slots as one string, such as "k00,-,k02". Ownership is checked by counting
 * live objects, often after the list has left an inner scope, and refused allocations by a
 * FailingHeap confined to a block. Sorting runs through much of it: Sort sets a flag, and Find has
 * to give right answers whatever happens to the order afterwards.
 */
#include "QuilBase/Clscollection.h"

#include "tests/support/Counted.h"
#include "tests/support/FailingHeap.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace quilbase;
using testsupport::Counted;
using testsupport::FailingHeap;
using testsupport::LiveCount;

namespace {

using Names = clsCollection<int, clsString>;
using Ids = clsCollection<Counted, int>;

// Keys "k00", "k01", ... with their number as value.
void AddNumbered(Names& list, int n) {
    // The two zero-padded digits make text order equal to number order, "k09" before "k10". This
    // holds for n up to 100; at i = 100 the tens character would no longer be a digit.
    for (int i = 0; i < n; ++i) {
        char key[8] = {'k', char('0' + i / 10), char('0' + i % 10), 0};
        list.Add(clsString(key), new int(i));
    }
}

// Builds the same text as AddNumbered, so a test can look up or add a key by its number alone.
clsString NumberedKey(int i) {
    char key[8] = {'k', char('0' + i / 10), char('0' + i % 10), 0};
    return clsString(key);
}

// The keys in position order; "-" for an empty slot, "~" for a missing key.
std::string Keys(const Names& list) {
    std::string out;
    for (int i = 0; i < list.Count(); ++i) {
        if (!out.empty()) out += ',';
        // The node is tested before the key because GetKey gives null both for an empty slot and
        // for a node without a key; the order keeps "-" and "~" apart.
        if (!list.NodeAt(i))
            out += '-';
        else if (!list.GetKey(i))
            out += '~';
        else
            out += list.GetKey(i)->ToStd();
    }
    return out;
}

// Orders by value, the opposite of the key order of AddNumbered.
int ByValueDescending(const void* a, const void* b) {
    // Sort hands over the addresses of two array slots, and each slot holds a Node*, hence the
    // double dereference. Both nodes must have a value, as neither is checked for null.
    int x = *(*static_cast<Names::Node* const*>(a))->value;
    int y = *(*static_cast<Names::Node* const*>(b))->value;
    // The difference of two comparisons stays within -1 to 1 and cannot overflow as y - x could.
    // With x = 3 and y = 5 it gives 1, which puts the 5 first.
    return (y > x) - (y < x);
}

} // namespace

TEST(Clscollection, ArrayDoublesAndKeepsASpareSlot) {
    Names list(true);
    std::vector<int> capacities;
    for (int i = 0; i < 9; ++i) {
        list.Add(new int(i));
        capacities.push_back(list.Capacity());
    }
    // An addition that would fill the last slot doubles the array first: the second one finds 2
    // slots and makes 4, the fourth makes 8 and the eighth makes 16. One slot therefore stays free
    // after each addition.
    EXPECT_EQ(capacities, (std::vector<int>{2, 4, 4, 8, 8, 8, 8, 16, 16}));
    EXPECT_EQ(list.Count(), 9);
}

TEST(Clscollection, ReserveMakesTheRoomOnce) {
    Names list(true);
    EXPECT_TRUE(list.Reserve(9));
    // Room for nine nodes plus the spare slot; in the same way Reserve(20) below gives 21.
    EXPECT_EQ(list.Capacity(), 10);
    AddNumbered(list, 9);
    EXPECT_EQ(list.Capacity(), 10); // nine additions, no growth
    EXPECT_TRUE(list.Reserve(4));   // never shrinks
    EXPECT_EQ(list.Capacity(), 10);
    EXPECT_TRUE(list.Reserve(0));
    EXPECT_TRUE(list.Reserve(20));
    EXPECT_EQ(list.Capacity(), 21);
    EXPECT_EQ(list.Count(), 9);
    EXPECT_EQ(list.Find("k08"), 8);
    {
        // The block ends the failing heap before the checks that follow, since Keys and Add need
        // memory themselves. The refused request must leave both capacity and nodes untouched.
        FailingHeap heap(0, 1);
        EXPECT_FALSE(list.Reserve(40));
    }
    EXPECT_EQ(list.Capacity(), 21);
    EXPECT_EQ(Keys(list), "k00,k01,k02,k03,k04,k05,k06,k07,k08");
    list.Add("more", new int(9));
    EXPECT_EQ(list.Count(), 10);
}

// A node made with a key holds its copy itself: every way a key is put in
// its place, taken away or goes with its node leaves one live copy per key
// held, and none once the nodes are gone.
TEST(Clscollection, EveryKeyLivesAsLongAsItsNode) {
    using Keyed = clsCollection<int, Counted>;
    // Each change starts from a list holding the keys 1, 2 and 3, and keys says how many Counted
    // copies must be alive once it returns.
    struct Case {
        const char* what;
        void (*change)(Keyed&);
        int keys; // copies alive after the change
    };
    const Case cases[] = {
        {"added", [](Keyed&) {}, 3},
        {"set on a present key", [](Keyed& l) { l.Set(Counted(2), new int(20)); }, 3},
        {"set on a new key", [](Keyed& l) { l.Set(Counted(7), new int(70)); }, 4},
        {"key replaced", [](Keyed& l) { EXPECT_TRUE(l.SetKey(0, Counted(5))); }, 3},
        {"keys replaced", [](Keyed& l) { EXPECT_EQ(l.SetKeys(Counted(3), Counted(6)), 1); }, 3},
        {"contents freed", [](Keyed& l) { l.FreeContents(); }, 0},
        {"contents freed, then keyed again",
         [](Keyed& l) {
             // Freeing the contents drops keys and values but keeps the nodes, so slot 1 can still
             // take a key and one copy is alive.
             l.FreeContents();
             EXPECT_TRUE(l.SetKey(1, Counted(8)));
         },
         1},
        {"deleted", [](Keyed& l) { l.DeleteAt(1, {.pack = true}); }, 2},
        {"nodes taken by the caller",
         [](Keyed& l) {
             std::vector<Keyed::Node*> nodes;
             // The node pointers are collected first because Clear(false) forgets them; after it,
             // deleting each node is the caller's job and takes the key along.
             for (int i = 0; i < l.Count(); ++i)
                 nodes.push_back(l.NodeAt(i));
             l.Clear(false);
             for (Keyed::Node* node : nodes)
                 delete node;
         },
         0},
        {"copied node by node",
         [](Keyed& l) {
             // The second list makes its own key copies, so six are alive inside this function.
             // Its destructor removes three of them before the count is taken.
             Keyed copy(false);
             for (int i = 0; i < l.Count(); ++i)
                 copy.AddNode(l.NodeAt(i));
             EXPECT_EQ(*copy.GetKey(2), Counted(3));
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the inner block so that it can still be read after the list is
        // destroyed.
        LiveCount live;
        {
            Keyed list(true);
            for (int k = 1; k <= 3; ++k)
                list.Add(Counted(k), new int(k));
            c.change(list);
            // The temporary keys passed to Add, Set and SetKey are gone by now, so only copies
            // held by nodes are counted.
            EXPECT_EQ(live(), c.keys);
            for (int i = 0; i < list.Count(); ++i) {
                // GetKey is null after the contents were freed. The keys used in the cases are all
                // positive, so a value of 0 or less cannot be one of them.
                if (const Counted* key = list.GetKey(i)) {
                    EXPECT_GT(key->value, 0);
                }
            }
        }
        EXPECT_EQ(live(), 0);
    }
}

TEST(Clscollection, EmptyCollection) {
    Names list(true);
    EXPECT_EQ(list.Find("a"), -1);
    EXPECT_EQ(list.Get("a"), nullptr);
    EXPECT_EQ(list.GetValue(0), nullptr);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list.GetKey(0), nullptr);
    EXPECT_EQ(list.Pack(), 0);
    // Being sorted is a flag that Sort sets, not something worked out from the contents: an empty
    // list does not count as sorted until Sort has run.
    EXPECT_FALSE(list.IsSorted());
    list.Sort(nullptr);
    EXPECT_TRUE(list.IsSorted());
    EXPECT_EQ(list.DeleteAt(0), 0);
    EXPECT_FALSE(list.SetKey(0, "x"));
}

TEST(Clscollection, ConstructorFlags) {
    Names plain(false);
    EXPECT_EQ(plain.GetFlags(), 0);
    // The three switches stand for owning, option and descending, in that order, and the last
    // argument is the tag.
    Names all(true, true, true, 7);
    EXPECT_EQ(all.GetFlags(), Names::kOwns | Names::kOption | Names::kDescending);
    EXPECT_EQ(all.Tag(), 7);
}

TEST(Clscollection, TextKeysIgnoreLetterCase) {
    // want is the exact result, so CompareKeys must return -1, 0 or 1 and not just a sign. Only
    // ASCII letters are folded: the bytes E9 and C9 stay different. A key that is a prefix of
    // another comes first, as "ab" before "abc".
    struct Case {
        const char* a;
        const char* b;
        int want;
    } cases[] =
        {
            {"alpha", "ALPHA", 0}, {"ab", "abc", -1}, {"abc", "ab", 1}, {"", "", 0},
            {"", "a", -1},         {"b", "A", 1},     {"a_", "A_", 0},  {"\xE9", "\xC9", 1},
            {"Z", "a", 1}, // letters compare by their upper case
        };
    for (const auto& c : cases)
        EXPECT_EQ(CompareKeys<clsString>(clsString(c.a), clsString(c.b)), c.want)
            << c.a << " vs " << c.b;
    // Same letters, different length (an inner NUL): different keys.
    clsString withNul;
    withNul.SetBytes("ab\0", 3);
    EXPECT_NE(CompareKeys<clsString>(withNul, clsString("AB")), 0);
    // A null pointer stands for a missing key: two of them are equal, and one comes before any
    // real key, which agrees with Sort putting missing keys first. The cast gives the call a typed
    // pointer.
    EXPECT_EQ(CompareKeys<int>(static_cast<const int*>(nullptr), nullptr), 0);
    int one = 1;
    EXPECT_EQ(CompareKeys<int>(nullptr, &one), -1);
    EXPECT_EQ(CompareKeys<int>(&one, nullptr), 1);

    Names list(true);
    list.Add("Alpha", new int(1));
    list.Add("beta", new int(2));
    EXPECT_EQ(list.Find("ALPHA"), 0);
    EXPECT_EQ(*list.Get("BETA"), 2);
    auto* spare = new int(3);
    EXPECT_EQ(list.AddUnique("alpha", spare), 0);
    delete spare; // not stored: still the caller's
    EXPECT_EQ(list.Set("BETA", new int(4)), 1);
    EXPECT_EQ(*list.GetValue(1), 4);
    // Set stores the key it was given along with the value, so the spelling changes from "beta" to
    // "BETA" although both count as the same key.
    EXPECT_EQ(list.KeyAt(1), "BETA");
    EXPECT_EQ(list.Count(), 2);
}

TEST(Clscollection, RepeatedKeysAreKept) {
    Names list(true);
    list.Add("x", new int(1));
    list.Add("y", new int(2));
    list.Add("X", new int(3));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Find("x"), 0);
    EXPECT_EQ(list.Delete("x"), 3); // without packing the slot stays
    // Delete removed only the first match. The search now passes the empty slot 0 and finds "X",
    // which kept its position.
    EXPECT_EQ(list.Find("x"), 2);
}

TEST(Clscollection, SetKeepsPositionAndSortedFlag) {
    Names list(true);
    AddNumbered(list, 6);
    list.Sort(nullptr);
    // The key given equals the one in place apart from letter case, so the order cannot change and
    // the sorted flag may stay.
    EXPECT_EQ(list.Set("K03", new int(30)), 3);
    EXPECT_TRUE(list.IsSorted());
    EXPECT_EQ(list.Count(), 6);
    EXPECT_EQ(*list.GetValue(3), 30);
    // An unknown key is appended, which clears the flag even here, where "new" happens to belong
    // after "k05".
    EXPECT_EQ(list.Set("new", new int(7)), 6);
    EXPECT_FALSE(list.IsSorted());

    // Storing the value the node already holds leaves it alive.
    int* same = list.GetValue(0);
    EXPECT_EQ(list.Set("k00", same), 0);
    EXPECT_EQ(*list.GetValue(0), 0);
}

TEST(Clscollection, AddUniqueLeavesAPresentKeyAlone) {
    Names list(true);
    AddNumbered(list, 3);
    // A local variable, because the list owns its values: had AddUnique stored it, the destructor
    // would try to delete an object that is not on the heap.
    int spare = 9;
    EXPECT_EQ(list.AddUnique("k01", &spare), 1);
    EXPECT_EQ(*list.GetValue(1), 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.AddUnique("k09", new int(9)), 3);
}

TEST(Clscollection, SortedSearchFindsEveryPresentKey) {
    // Deletions without packing leave empty slots, alone and in runs.
    struct Case {
        int n;
        std::vector<int> deleted;
    } cases[] = {
        {5, {}},
        {6, {}},
        {6, {2}},
        {7, {3, 4}},
        {12, {5, 6, 7}},
        {12, {0, 1, 2, 3}},
        {12, {8, 9, 10, 11}},
        {20, {1, 2, 4, 5, 9, 10, 11, 12, 13, 18}},
        {33, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32}},
        {40, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 20,
              21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39}},
    };
    for (const auto& c : cases) {
        Names list(true);
        // Added out of order, so only the sort puts them in line.
        for (int i = c.n - 1; i >= 0; --i)
            list.Add(NumberedKey(i), new int(i));
        list.Sort(nullptr);
        // After the sort, key number i sits at position i. Deleting without packing shifts
        // nothing, so the listed positions stay valid from one deletion to the next.
        for (int i : c.deleted)
            list.DeleteAt(i);
        EXPECT_TRUE(list.IsSorted());
        // Empty slots still count; only packing lowers the count.
        EXPECT_EQ(list.Count(), c.n);
        for (int i = 0; i < c.n; ++i) {
            bool gone = std::find(c.deleted.begin(), c.deleted.end(), i) != c.deleted.end();
            EXPECT_EQ(list.Find(NumberedKey(i)), gone ? -1 : i)
                << "n=" << c.n << " key " << i << " in " << Keys(list);
        }
        // "k" sorts before every key in the list and "zzz" after them, which drives the search off
        // both ends, also where the slots there are empty.
        EXPECT_EQ(list.Find("k"), -1);
        EXPECT_EQ(list.Find("zzz"), -1);
        // No node here lacks a key, and an empty slot must not pass for one that does.
        EXPECT_EQ(list.Find(static_cast<const clsString*>(nullptr)), -1);
    }
}

TEST(Clscollection, SortedSearchIgnoresCaseAtEveryKeyLength) {
    // Long keys share a prefix and differ only near or past byte 128, so a
    // search must compare their whole length in either letter case.
    std::vector<std::string> names = {"alpha", "Beta", "gamma_1", "GAMMA_2", "delta", "b", ""};
    for (int length : {126, 127, 128, 129, 130, 300})
        for (char last : {'a', 'M', 'z'})
            names.push_back(std::string(static_cast<std::size_t>(length) - 1, 'q') + last);
    Names list(true);
    for (std::size_t i = 0; i < names.size(); ++i)
        list.Add(clsString(names[i].c_str()), new int(static_cast<int>(i)));
    list.Sort(nullptr);
    ASSERT_TRUE(list.IsSorted());
    for (const std::string& name : names) {
        // Every name is probed in both letter cases. The names differ even when case is ignored,
        // so the key found must equal the name it came from.
        for (bool upper : {false, true}) {
            std::string probe = name;
            for (char& c : probe)
                c = static_cast<char>(upper ? FoldUpper(static_cast<unsigned char>(c))
                                            : FoldLower(static_cast<unsigned char>(c)));
            const int at = list.Find(clsString(probe.c_str()));
            ASSERT_GE(at, 0) << probe.size() << " " << probe.substr(0, 8);
            EXPECT_EQ(CompareKeys<clsString>(*list.GetKey(at), clsString(name.c_str())), 0);
        }
    }
    // Near misses: "alphab" extends a present key by one letter. The 128 letters Q match the keys
    // of that length except at the end, where q falls between M and z, and the B after 129 letters
    // q falls between a and M.
    for (const std::string& absent :
         {std::string("alphab"), std::string(128, 'Q'), std::string(129, 'q') + "B"})
        EXPECT_EQ(list.Find(clsString(absent.c_str())), -1) << absent.size();
}

TEST(Clscollection, LargeSortedListsFindEveryKeyThroughTheirChanges) {
    // Sorted text keys of many nodes are also filed by hash: whatever the
    // changes since the sort, Find answers a node holding an equal key, or
    // -1 when there is none. Every fifth name comes twice, in other cases.
    auto nameOf = [](int i) { return "Name_" + std::to_string(i * 7919 % 10007); };
    auto otherCase = [](std::string name) {
        for (char& c : name)
            c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c)
                                                                              : std::toupper(c));
        return name;
    };
    struct Case {
        const char* what;
        void (*change)(Names&);
    } cases[] = {
        {"none", [](Names&) {}},
        {"deletions packed",
         [](Names& l) {
             // Packing moves later nodes down while i advances by 3, so the nodes removed are
             // those first at 0, 4, 8 and so on. Count is read again each round because the list
             // shrinks.
             for (int i = 0; i < l.Count(); i += 3)
                 l.DeleteAt(i, {.pack = true});
         }},
        {"deletions left empty",
         [](Names& l) {
             for (int i = 0; i < l.Count(); i += 3)
                 l.DeleteAt(i);
         }},
        {"keys set again",
         [](Names& l) {
             // The key is copied before the call because Set replaces the stored key that GetKey
             // points to.
             for (int i = 0; i < l.Count(); i += 2)
                 l.Set(clsString(*l.GetKey(i)), new int(-1));
         }},
        {"contents freed", [](Names& l) { l.FreeContents(); }},
    };
    for (const auto& c : cases) {
        Names list(true);
        // The 300 names are all different, as 7919 and 10007 share no factor: i = 1 gives
        // Name_7919 and i = 2 gives Name_5831. The 60 second spellings bring the list to 360
        // nodes.
        for (int i = 0; i < 300; ++i) {
            list.Add(clsString(nameOf(i).c_str()), new int(i));
            if (i % 5 == 0) list.Add(clsString(otherCase(nameOf(i)).c_str()), new int(i));
        }
        list.Sort(nullptr);
        c.change(list);
        for (int i = 0; i < 300; ++i) {
            const clsString probe(otherCase(nameOf(i)).c_str());
            bool present = false;
            // A plain scan decides whether the key is there without relying on Find. Deleting one
            // node of a pair leaves the other, and the key must then still be found.
            for (int k = 0; k < list.Count(); ++k)
                present = present || (list.GetKey(k) && CompareKeys(*list.GetKey(k), probe) == 0);
            const int at = list.Find(probe);
            if (!present) {
                EXPECT_EQ(at, -1) << c.what << " " << nameOf(i);
                continue;
            }
            ASSERT_GE(at, 0) << c.what << " " << nameOf(i);
            // The key is compared and not the position, since either node of a pair is a right
            // answer.
            EXPECT_EQ(CompareKeys(*list.GetKey(at), probe), 0) << c.what << " " << nameOf(i);
        }
        EXPECT_EQ(list.Find("Name_"), -1) << c.what;
        // The remainders end at 10006, so this number cannot occur.
        EXPECT_EQ(list.Find("Name_10008"), -1) << c.what;
    }
}

TEST(Clscollection, OrdersFindCannotRelyOnStillFindEveryKey) {
    struct Case {
        const char* what;
        void (*disturb)(Names&);
        int deleted; // -1: none
    } cases[] = {
        {"caller's comparison", [](Names& l) { l.Sort(ByValueDescending); }, -1},
        {"descending sort", [](Names& l) { l.SortDescending(nullptr); }, -1},
        {"swap-last deletion", [](Names& l) { l.DeleteAt(1, {.swapLast = true}); }, 1},
        {"move", [](Names& l) { l.Move(0, 7); }, -1},
    };
    for (const auto& c : cases) {
        Names list(true);
        AddNumbered(list, 8);
        list.Sort(nullptr);
        c.disturb(list);
        // The flag stays set in every case although the keys no longer ascend: after the swap-last
        // deletion k07 stands at position 1. Find therefore cannot take the flag alone as leave to
        // search by halves.
        EXPECT_TRUE(list.IsSorted()) << c.what;
        for (int i = 0; i < 8; ++i) {
            if (i == c.deleted) continue;
            int at = list.Find(NumberedKey(i));
            ASSERT_GE(at, 0) << c.what << ": key " << i << " in " << Keys(list);
            // Values equal the key numbers, so they identify the node wherever it has moved.
            EXPECT_EQ(*list.GetValue(at), i) << c.what;
        }
    }
}

TEST(Clscollection, SortDropsEmptyNodesAndPutsMissingKeysFirst) {
    Names list(true);
    list.Add("b", new int(2));
    list.Add("a", nullptr);
    list.Add(new int(0)); // no key
    list.Add("c", new int(3));
    list.Add("d", new int(4));
    list.DeleteAt(3);
    list.Sort(nullptr);
    // "a" is dropped although it has a key, because a node without a value counts as empty; the
    // slot of "c" was emptied just before.
    EXPECT_EQ(Keys(list), "~,b,d");
    list.SortDescending(nullptr);
    EXPECT_EQ(Keys(list), "d,b,~");
    // SortDescending applies to that one call and leaves the collection's own flag unset. The next
    // list has the flag from its constructor, and there a plain Sort descends.
    EXPECT_EQ(list.GetFlags() & Names::kDescending, 0);

    Names descending(true, false, true);
    descending.Add("a", new int(1));
    descending.Add(new int(0));
    descending.Add("b", new int(2));
    descending.Sort(nullptr);
    EXPECT_EQ(Keys(descending), "b,a,~");

    list.FreeContents();
    // FreeContents leaves three nodes without contents, which still count until Pack removes them.
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Pack(), 0);
}

TEST(Clscollection, IndexOfSortsFirst) {
    Names list(true);
    for (const char* k : {"d", "b", "a", "c", "f", "e", "g"})
        list.Add(k, new int(0));
    // The lookup reorders the list: "c" was added at position 3 and is found at 2. Positions noted
    // before such a call no longer hold.
    EXPECT_EQ(list.IndexOf("c"), 2);
    EXPECT_TRUE(list.IsSorted());
    EXPECT_EQ(Keys(list), "a,b,c,d,e,f,g");
    EXPECT_EQ(list.IndexOf("h"), -1);
}

TEST(Clscollection, DeleteAtFlags) {
    struct Case {
        bool pack, keepValue, swapLast;
        std::string keys;
        int count;
        int live;
    } cases[] = {
        {false, false, false, "k00,-,k02,k03", 4, 3},
        {true, false, false, "k00,k02,k03", 3, 3},
        {false, false, true, "k00,k03,k02", 3, 3},
        {false, true, true, "k00,-,k02,k03", 4, 4}, // keepValue: a null slot
        {true, true, false, "k00,k02,k03", 3, 4},
    };
    for (const auto& c : cases) {
        LiveCount live;
        clsCollection<Counted, clsString> list(true);
        for (int i = 0; i < 4; ++i)
            list.Add(NumberedKey(i), new Counted(i));
        // Fetched before the deletion, since with keepValue the list gives the value up and this
        // pointer is the only way left to delete it.
        Counted* taken = list.GetValue(1);
        // swapLast fills the gap with the last node, so the count drops without shifting the rest,
        // but k03 ends up before k02. Together with keepValue it has no effect here, and the slot
        // stays empty.
        EXPECT_EQ(list.DeleteAt(1, {.pack = c.pack, .keepValue = c.keepValue, .swapLast = c.swapLast}), c.count);
        std::string keys;
        for (int i = 0; i < list.Count(); ++i) {
            if (i) keys += ',';
            keys += list.GetKey(i) ? list.GetKey(i)->ToStd() : "-";
        }
        EXPECT_EQ(keys, c.keys) << c.pack << c.keepValue << c.swapLast;
        EXPECT_EQ(live(), c.live) << c.pack << c.keepValue << c.swapLast;
        if (c.keepValue) delete taken;
    }
}

TEST(Clscollection, DeletionResults) {
    Names list(true);
    AddNumbered(list, 4);
    // An unknown key gives the unchanged count, whereas an unknown value below gives -1. A caller
    // cannot tell from Delete's result alone whether anything was removed.
    EXPECT_EQ(list.Delete("none"), 4);
    int absent = 0;
    // Values are matched by address: k00 holds a 0 as well, yet it is not taken for this one.
    EXPECT_EQ(list.DeleteValue(&absent), -1);
    EXPECT_EQ(list.DeleteValue(nullptr), -1);
    EXPECT_EQ(list.DeleteValue(list.GetValue(2), {.pack = true}), 3);
    EXPECT_EQ(list.DeleteAt(-1), 3);
    EXPECT_EQ(list.DeleteAt(3), 3);
    EXPECT_EQ(Keys(list), "k00,k01,k03");
}

TEST(Clscollection, DeleteFrom) {
    struct Case {
        int from;
        int count;
    } cases[] = {{3, 3}, {0, 0}, {-2, 0}, {7, 7}, {9, 7}, {6, 6}};
    for (const auto& c : cases) {
        Names list(true);
        AddNumbered(list, 7);
        EXPECT_EQ(list.DeleteFrom(c.from), c.count) << c.from;
        EXPECT_EQ(list.Count(), c.count) << c.from;
    }
    // keepValue holds when everything goes, too: the values stay the caller's.
    for (int from : {0, 2}) {
        LiveCount live;
        std::vector<Counted*> values;
        {
            Ids ids(true);
            for (int i = 0; i < 3; ++i) {
                values.push_back(new Counted(i));
                ids.Add(i, values.back());
            }
            ids.DeleteFrom(from, {.keepValue = true});
            EXPECT_EQ(ids.Count(), from);
            EXPECT_EQ(live(), 3) << from;
        }
        // With from = 2 the list kept and destroyed two values, leaving one for the loop below;
        // with from = 0 all three are left.
        EXPECT_EQ(live(), 3 - from) << from; // the list destroyed the ones it kept
        for (int i = from; i < 3; ++i)
            delete values[i];
    }
}

TEST(Clscollection, DoubleKeysCompareExactly) {
    clsCollection<int, double> rates(true);
    rates.Add(0.22, new int(1));
    rates.Add(0.2200000001, new int(2));
    rates.Add(0.1, new int(3));
    EXPECT_EQ(rates.Count(), 3);
    // Keys are compared without a tolerance, so two numbers only 1e-10 apart remain separate keys.
    EXPECT_EQ(rates.Find(0.2200000001), 1);
    EXPECT_EQ(rates.AddUnique(0.22, nullptr), 0);
    rates.Sort(nullptr);
    EXPECT_EQ(*rates.GetValue(0), 3);
    EXPECT_EQ(*rates.GetValue(2), 2);
}

TEST(Clscollection, OwnershipFollowsTheCollectionFlag) {
    LiveCount live;
    // Lives on the stack, so a borrowing list that deleted it on Set, DeleteAt or destruction
    // would be in error; it is also the one object counted at the end.
    Counted kept(9);
    {
        Ids borrowing(false);
        borrowing.Add(1, &kept);
        borrowing.Set(1, &kept);
        borrowing.DeleteAt(0);
        borrowing.Add(2, &kept);
    }
    EXPECT_EQ(live(), 1);
    {
        Ids owning(true);
        owning.Add(1, new Counted(1));
        // Declared after the owning list and so destroyed before it, while the shared value is
        // still alive. Although this list owns what it is given through Add, a node taken over by
        // AddNode gets its own key but only borrows the value.
        Ids copies(true);
        EXPECT_EQ(copies.AddNode(owning.NodeAt(0)), 0); // shares, does not own
        EXPECT_EQ(copies.AddNode(nullptr), -1);
        EXPECT_EQ(copies.GetValue(0), owning.GetValue(0));
        EXPECT_EQ(*copies.GetKey(0), 1);
        EXPECT_NE(copies.GetKey(0), owning.GetKey(0));
        // Appending null returns null but still adds an empty slot, hence the count of 2.
        EXPECT_EQ(copies.Append(nullptr), nullptr);
        EXPECT_EQ(copies.Count(), 2);
    }
    EXPECT_EQ(live(), 1);
}

TEST(Clscollection, KeysAreReplacedByCopies) {
    Names list(true);
    AddNumbered(list, 6);
    list.Add("K02", new int(20));
    list.Sort(nullptr);
    EXPECT_TRUE(list.SetKey(0, "z"));
    EXPECT_FALSE(list.IsSorted());
    EXPECT_FALSE(list.SetKey(9, "z"));
    // "k02" and "K02" are equal keys, so both are replaced and the result is the number of
    // replacements.
    EXPECT_EQ(list.SetKeys("k02", "two"), 2);
    EXPECT_EQ(list.Find("k02"), -1);
    EXPECT_EQ(list.SetKeys("TWO", "two"), 2); // the same key: one pass, no loop
    EXPECT_EQ(list.SetKeys("none", "x"), 0);
    EXPECT_EQ(list.KeyAt(0), "z");
    EXPECT_EQ(list.KeyAt(40, "default"), "default");
    list.Add(new int(1));
    EXPECT_EQ(list.KeyAt(list.Count() - 1, "none"), "none");
    // A key put in place is a copy of the one given, its flag too.
    clsString flagged("f");
    flagged.SetFlag(7);
    EXPECT_TRUE(list.SetKey(1, flagged));
    EXPECT_EQ(list.GetKey(1)->Flag(), 7);
    // "F" matches the flagged "f", and the whole key is replaced: the flag goes back to 0 along
    // with the new spelling.
    EXPECT_EQ(list.Set("F", new int(3)), 1);
    EXPECT_EQ(list.GetKey(1)->Flag(), 0);
    EXPECT_EQ(list.KeyAt(1), "F");
}

TEST(Clscollection, RefusedArrayLeavesTheCollectionAsItWas) {
    Names list(true);
    {
        FailingHeap heap(0, 1);
        // A local value shows that a refused Add does not take ownership: the list owns its values
        // and would otherwise delete this one.
        int value = 1;
        EXPECT_EQ(list.Add("a", &value), -1); // the first array
    }
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    AddNumbered(list, 3);
    list.Sort(nullptr);
    {
        FailingHeap heap(0, 1);
        int value = 1;
        EXPECT_EQ(list.Add("b", &value), -1); // growth from 4 to 8
    }
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Capacity(), 4);
    // The refused addition would have cleared the flag; since nothing was added, it has to
    // survive.
    EXPECT_TRUE(list.IsSorted());
    EXPECT_EQ(Keys(list), "k00,k01,k02");
}

TEST(Clscollection, ClearForgetsOrDestroysTheNodes) {
    LiveCount live;
    Ids ids(true);
    ids.Add(1, new Counted(1));
    ids.Add(2, new Counted(2));
    Ids::Node* first = ids.NodeAt(0);
    Ids::Node* second = ids.NodeAt(1);
    ids.Clear(false); // the caller takes the nodes over
    EXPECT_EQ(ids.Count(), 0);
    // Clear gives up the array as well as the nodes, so the next Add starts from no capacity.
    EXPECT_EQ(ids.Capacity(), 0);
    EXPECT_EQ(live(), 2);
    // Deleting a node destroys its value too, which brings the live count to 0 without the list.
    delete first;
    delete second;
    EXPECT_EQ(live(), 0);
    ids.Add(3, new Counted(3));
    ids.Clear(true);
    EXPECT_EQ(live(), 0);
}
