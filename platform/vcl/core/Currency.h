// Currency: the VCL's money value, a 64-bit integer of ten-thousandths.
//
// Invariants:
//   1. Val is the whole value times 10000; nothing else is stored.
//   2. FromDouble rounds the scaled value to the nearest integer, ties to
//      even, and refuses (false, out untouched) what does not fit 64 bits,
//      NaN included; it never wraps.
#pragma once

#include <cmath>
#include <cstdint>

struct Currency {
    std::int64_t Val = 0;

    constexpr Currency() = default;
    static constexpr Currency FromVal(std::int64_t val) {
        Currency c;
        c.Val = val;
        return c;
    }
    static bool FromDouble(double value, Currency& out) {
        // Ties to even under the default rounding mode.
        const double scaled = std::nearbyint(value * 10000.0);
        // 2^63 is exactly representable; every double below it converts.
        if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) return false;
        out.Val = static_cast<std::int64_t>(scaled);
        return true;
    }
    double ToDouble() const { return static_cast<double>(Val) / 10000.0; }
    friend constexpr bool operator==(Currency a, Currency b) { return a.Val == b.Val; }
};
