// The order of rows by integer key values: every case against the stable
// order of the same keys (equal rows keep their slot order), at sizes that
// take the insertion sort and sizes that take the counting passes, over
// bytes or, for keys that span few values, over the values themselves.
#include "table/Rowsort.h"

#include "QuilBase/Clscstrings.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <vector>

using quilbase::clsCInts;

namespace {

// One sort to check. An entry of orderList carries both column and direction, so 1 is column 0
// ascending and -2 is column 1 descending.
struct Case {
    const char* name;
    std::vector<int> orderList; // col + 1 ascending, -(col + 1) descending, 0 none
    int rows;
    // The value of key k of row r.
    std::function<int(int r, int k)> value;
};

// Values drawn once per case from a fixed seed, so every run sorts the same
// rows.
std::function<int(int, int)> Drawn(int rows, int keys, int lo, int hi, unsigned seed) {
    std::mt19937 draw(seed);
    std::uniform_int_distribution<int> pick(lo, hi);
    // Laid out row by row: key k of row r sits at r * keys + k, the same layout the test hands to
    // the sort.
    std::vector<int> values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(keys));
    for (int& v : values)
        v = pick(draw);
    // The lambda keeps its own copy of the values, since the local vector ends with this call.
    return [values, keys](int r, int k) { return values[static_cast<std::size_t>(r * keys + k)]; };
}

// For cases of a single key; the key number is ignored.
std::function<int(int, int)> Listed(std::vector<int> values) {
    return [values](int r, int) { return values[static_cast<std::size_t>(r)]; };
}

// The distance from INT_MIN to INT_MAX does not fit an int, so an order found by subtracting keys
// would go wrong here.
const int kExtremes[] = {INT_MIN, INT_MAX, 0, -1, 1, INT_MIN + 1, INT_MAX - 1};

TEST(Rowsort, IntegerKeysComeInTheStableOrderOfTheirValues) {
    // The last cases sit on both sides of the span limit. With 64 rows, values from -64 to 63 lie
    // at most 127 apart, under twice the rows; the next case pins -64 and 64 in its first two
    // rows, exactly 128 apart.
    const Case cases[] = {
        {"no rows", {1}, 0, Listed({})},
        {"one row", {1}, 1, Listed({5})},
        {"two rows out of order", {1}, 2, Listed({7, -3})},
        {"two equal rows", {1}, 2, Listed({4, 4})},
        {"two rows descending", {-1}, 2, Listed({-3, 7})},
        {"few, negative, equal", {1}, 9, Listed({3, -1, 0, -7, 2, -1, 3, -7, 0})},
        {"many, negative, equal", {1}, 500, Drawn(500, 1, -1000, 1000, 1)},
        {"many, descending", {-1}, 500, Drawn(500, 1, -1000, 1000, 2)},
        {"all equal", {1}, 100, [](int, int) { return 42; }},
        {"all equal, descending", {-1}, 100, [](int, int) { return -42; }},
        {"runs of equal keys", {1}, 300, [](int r, int) { return (r * 37) % 7; }},
        {"only the high byte differs",
         {1},
         200,
         [](int r, int) {
             // The shift is done on unsigned because r % 5 - 2 runs from -2 to 2. Row 0 gives
             // 0xFE5A5A5A, a negative key, and row 2 gives 0x005A5A5A, so the top byte must be
             // ordered with its sign.
             return static_cast<int>(static_cast<unsigned>(r % 5 - 2) << 24 | 0x5A5A5Au);
         }},
        {"only the high byte differs, descending",
         {-1},
         200,
         [](int r, int) {
             return static_cast<int>(static_cast<unsigned>(r % 5 - 2) << 24 | 0x5A5A5Au);
         }},
        {"extremes, few", {1}, 7, [](int r, int) { return kExtremes[r]; }},
        {"extremes, many", {1}, 140, [](int r, int) { return kExtremes[(r * 3) % 7]; }},
        {"extremes, many, descending",
         {-1},
         140,
         [](int r, int) { return kExtremes[(r * 5) % 7]; }},
        {"two keys, the second descending", {1, -2}, 400, Drawn(400, 2, -3, 3, 3)},
        {"two keys, few", {-2, 1}, 10, Drawn(10, 2, -2, 2, 4)},
        {"a key that orders nothing", {0, 2}, 300, Drawn(300, 2, INT_MIN, INT_MAX, 5)},
        {"wide values, many", {1}, 1000, Drawn(1000, 1, INT_MIN, INT_MAX, 6)},
        // Keys spanning less than twice the rows take one counting pass.
        {"dense keys, shuffled, with repeats",
         {1},
         1000,
         [](int r, int) { return ((r - r % 10 / 9) * 337) % 1000; }},
        {"dense keys near the top", {1}, 300, [](int r, int) { return INT_MAX - (r * 7) % 250; }},
        {"dense keys near the bottom, descending",
         {-1},
         300,
         [](int r, int) { return INT_MIN + (r * 11) % 250; }},
        {"keys spanning just under twice the rows", {1}, 64, Drawn(64, 1, -64, 63, 7)},
        {"keys spanning twice the rows",
         {1},
         64,
         [](int r, int) { return r == 0 ? -64 : (r == 1 ? 64 : (r * 29) % 128 - 64); }},
        {"a dense key after a wide one",
         {1, -2},
         400,
         [](int r, int k) { return k == 0 ? (r % 3 == 0 ? INT_MIN : INT_MAX) : (r * 13) % 500; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsCInts orderList;
        for (const int key : c.orderList)
            orderList.AddValue(key, 1);
        const int keys = static_cast<int>(c.orderList.size());
        // The k here is the place in orderList, not a column number: in {-2, 1} the first value of
        // a row belongs to the -2. A 0 entry still has its value in the row, though it orders
        // nothing.
        std::vector<int> values(static_cast<std::size_t>(c.rows * keys));
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < keys; ++k)
                values[static_cast<std::size_t>(r * keys + k)] = c.value(r, k);

        std::vector<int> expected(static_cast<std::size_t>(c.rows));
        std::iota(expected.begin(), expected.end(), 0);
        // The reference order: the first key that differs decides, and rows equal in all keys
        // compare as not less, so stable_sort leaves them in slot order.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            for (int k = 0; k < keys; ++k) {
                const int key = c.orderList[static_cast<std::size_t>(k)];
                const int x = values[static_cast<std::size_t>(a * keys + k)];
                const int y = values[static_cast<std::size_t>(b * keys + k)];
                if (key == 0 || x == y) continue;
                // Descending swaps the operands instead of negating the keys, as -INT_MIN
                // overflows.
                return key > 0 ? x < y : y < x;
            }
            return false;
        });

        // The sort is given the slots in ascending order and rearranges them in place.
        std::vector<int> order(static_cast<std::size_t>(c.rows));
        std::iota(order.begin(), order.end(), 0);
        zorvan::SortByIntValues(orderList, values, order);
        EXPECT_EQ(order, expected);

        // The places the rows take are where that order puts each of them.
        std::vector<int> places(static_cast<std::size_t>(c.rows), -1);
        zorvan::PlaceByIntValues(orderList, values, places);
        // Places are the inverse of the order. Keys 5, 9, 1 give the order 2, 0, 1 and the places
        // 1, 2, 0: row 0 comes second, row 1 last, row 2 first. A row left without a place would
        // still hold -1 and fail the comparison.
        std::vector<int> expectedPlaces(static_cast<std::size_t>(c.rows));
        for (std::size_t p = 0; p < expected.size(); ++p)
            expectedPlaces[static_cast<std::size_t>(expected[p])] = static_cast<int>(p);
        EXPECT_EQ(places, expectedPlaces);
    }
}

} // namespace
