#include "platform/vcl/core/Currency.h"

#include <gtest/gtest.h>
#include <limits>

TEST(Currency, FromDoubleRoundsTiesToEvenAndRefusesWhatDoesNotFit) {
    struct Case {
        double value;
        bool fits;
        std::int64_t val;
    };
    const Case cases[] = {
        {12.3456, true, 123456},
        // Binary fractions, so the scaled value is an exact tie.
        {0.03125, true, 312}, // 312.5 goes to the even 312
        {0.09375, true, 938}, // 937.5 goes to the even 938
        {-0.03125, true, -312},
        {900000000000000.0, true, 9000000000000000000}, // near the top, still fits
        {1e15, false, 0},                               // 1e19 ten-thousandths: beyond 64 bits
        {-1e300, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
    };
    for (const Case& c : cases) {
        Currency out = Currency::FromVal(-7);
        EXPECT_EQ(Currency::FromDouble(c.value, out), c.fits) << c.value;
        EXPECT_EQ(out.Val, c.fits ? c.val : -7) << c.value;
    }
}
