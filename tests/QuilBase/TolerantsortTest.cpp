/*
 * Runs TolerantSort over int and double arrays through compare functions that return a negative,
 * zero or positive number. The int results must match std::stable_sort. With NaNs among the
 * doubles no order is expected, so the NaNs are counted instead, and the same sequence without
 * them must come out ordered.
 */
#include "QuilBase/Tolerantsort.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <vector>

using quilbase::TolerantSort;

namespace {

int CompareInts(int a, int b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A NaN equals everything: no strict weak order.
int CompareDoubles(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return 0;
    return a < b ? -1 : (b < a ? 1 : 0);
}

TEST(TolerantSort, SortsEveryShapeOfInput) {
    std::vector<std::vector<int>> inputs = {{}, {1}, {2, 1}, {3, 3, 3, 3}};
    std::vector<int> ordered(1000);
    std::iota(ordered.begin(), ordered.end(), 0);
    inputs.push_back(ordered);
    inputs.emplace_back(ordered.rbegin(), ordered.rend());
    std::vector<int> organ = ordered;
    // Climbs from 0 to 499, then falls from 999 to 500: two runs in opposite directions.
    std::reverse(organ.begin() + 500, organ.end());
    inputs.push_back(organ);
    std::vector<int> fewKeys(777);
    // 7919 leaves 4 when divided by 5, so the values cycle 0, 4, 3, 2, 1 and form large groups of
    // equal keys.
    for (int i = 0; i < 777; ++i)
        fewKeys[i] = (i * 7919) % 5;
    inputs.push_back(fewKeys);
    std::vector<int> scrambled(999);
    // 997 is prime, so the first 997 items hold 0 to 996 once each; i = 997 and 998 repeat 0 and
    // 389.
    for (int i = 0; i < 999; ++i)
        scrambled[i] = (i * 389) % 997;
    inputs.push_back(scrambled);

    for (std::vector<int> values : inputs) {
        std::vector<int> expected = values;
        std::stable_sort(expected.begin(), expected.end());
        TolerantSort(values.data(), static_cast<int>(values.size()), CompareInts);
        EXPECT_EQ(values, expected) << "size " << values.size();
    }
}

TEST(TolerantSort, NaNComparisonsStayInBoundsAndKeepEveryItem) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values;
    // The multiples of 7 from 0 to 497 become NaN, 72 of the 500 items.
    for (int i = 0; i < 500; ++i)
        values.push_back(i % 7 == 0 ? nan : (i * 37) % 101);
    const auto before = values.size();
    TolerantSort(values.data(), static_cast<int>(values.size()), CompareDoubles);
    ASSERT_EQ(values.size(), before);
    EXPECT_EQ(std::count_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }),
              72);
    // Without NaNs the same comparison gives a plain order.
    std::vector<double> plain;
    for (int i = 0; i < 500; ++i)
        plain.push_back((i * 37) % 101);
    TolerantSort(plain.data(), static_cast<int>(plain.size()), CompareDoubles);
    EXPECT_TRUE(std::is_sorted(plain.begin(), plain.end()));
}

} // namespace
