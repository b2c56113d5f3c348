#include "win/Winkernel.h"

#include <climits>
#include <gtest/gtest.h>
#include <thread>

TEST(Winkernel, MulDivRoundsHalvesAwayFromZeroOverA64BitProduct) {
    struct Case {
        int a, b, c, expected;
    } cases[] = {
        {10, 96, 72, 13},                  // 13.33: a 10 point font on the screen
        {8, 96, 72, 11},                   // 10.67
        {10, 600, 72, 83},                 // 83.33: the same font at 600 dpi
        {254, 96, 254, 96},  {1, 1, 2, 1}, // 0.5 goes up
        {-1, 1, 2, -1},                    // -0.5 goes down
        {3, 1, 2, 2},        {-3, 1, 2, -2},
        {5, 1, -2, -3}, // the divisor's sign counts too
        {-5, -1, -2, -3},    {1, 1, 3, 0},
        {2, 1, 3, 1},        {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, // the product needs 62 bits
        {INT_MIN, 1, 1, -1}, // beyond the answers Windows gives
        {INT_MAX, 2, 1, -1}, // overflow
        {1, 1, 0, -1},       // zero divisor
        {0, 5, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(Winkernel, TheMainThreadIsTheFirstThreadOfTheProcess) {
    EXPECT_EQ(GetCurrentThreadId(), MainThreadId());
    DWORD other = 0;
    std::thread worker([&] { other = GetCurrentThreadId(); });
    worker.join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, MainThreadId());
}
