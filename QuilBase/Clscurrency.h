// Clscurrency: clsCurrency, the library's fixed-point money value.
//
// An amount is held exactly as a scaled 64-bit integer, so that sums of
// amounts do not drift the way doubles do: 12.34 with 2 decimals is mantissa
// 1234. Values with different decimal counts are different representations of
// comparable amounts (12.3 with 1 decimal equals 12.30 with 2).
//
// Invariants:
//   1. decimals is always in 0..19 (2 unless the creator asks otherwise).
//   2. Scaling uses Baseutils::Pow10, which holds 10^0..10^18: a value with 19
//      decimals is kept, but setting it from a double, turning it into a double
//      or comparing it across a scale of 19 raises "Baseutils::Pow10".
//   3. Doubles are rounded by RoundHalfAway, money's one rule (0.125 -> 0.13,
//      -0.125 -> -0.13; the double 1.005, stored just below the half, -> 1.01).
//      Text read as money rounds the same way on its decimal digits: the text
//      "1.005" is 1.01 too.
//   4. The layout is the one the table engine stores (16 bytes):
//
//        | offset | size | field                           |
//        |--------|------|---------------------------------|
//        | 0      | 8    | mantissa, signed                |
//        | 8      | 4    | decimals, signed                |
//        | 12     | 4    | padding, no meaning             |
//   5. Money text goes through no double: clsString(clsCurrency) writes the
//      mantissa's digits, ToCurrency reads a plain decimal text digit by digit
//      (StrToScaled) and only other texts (an exponent, a base prefix, an
//      amount beyond the mantissa) through a double.
#pragma once

#include <cstdint>

namespace quilbase {

class clsDateTime;
class clsString;

class clsCurrency {
public:
    static constexpr int kDefaultDecimals = 2;
    static constexpr int kMaxDecimals = 19;

    clsCurrency() = default; // 0 with 2 decimals
    // A negative decimal count gives 2, a count above 19 gives 19.
    explicit clsCurrency(double value, int decimals = kDefaultDecimals);
    // A stored value taken as it is, its decimal count held to 0..19 as above.
    static clsCurrency FromMantissa(std::int64_t mantissa, int decimals);

    std::int64_t Mantissa() const { return mantissa_; }
    int Decimals() const { return decimals_; }

    // The value scaled and rounded half away from zero, keeping the decimals.
    // Doubles beyond the mantissa's range saturate; NaN gives 0.
    clsCurrency& SetDouble(double value);
    // The number read from the text, with 2 decimals whatever there were before.
    clsCurrency& operator=(const clsString& text);
    // The date's day number, keeping the decimals; the time of day is not taken
    // (Clsdatetime.cpp).
    clsCurrency& operator=(const clsDateTime& date);

    // mantissa / 10^decimals in extended precision.
    long double ToDouble() const;
    // The same, but 0 for 19 decimals instead of an error.
    long double AsDouble() const;

    // -1, 0 or 1 as this amount is below, equal to or above the other; exact
    // across decimal counts.
    int Compare(const clsCurrency& other) const;

    // "1.234.567,89" (commaDecimal, thousands), "1234567.89" (neither): all of the
    // decimals, "0" before the separator for amounts below 1, "-" in front of a
    // negative amount; no separator for 0 decimals.
    clsString Format(bool commaDecimal, bool thousands) const;

private:
    static int HoldDecimals(int decimals);

    std::int64_t mantissa_ = 0;
    std::int32_t decimals_ = kDefaultDecimals;
};

// Money's one rounding rule, which every amount of the program goes through:
// value x scale / divisor, taken exactly (no rounding of the product or the
// quotient on the way), to a whole number, halves away from zero. A bias of
// 1e-11 lifts a value stored just below its half: with scale 100, 2.345 and
// 1.005 (both a hair under the half as doubles) give 235 and 101, -2.345
// gives -235. Beyond the 64-bit range it saturates; NaN gives 0. Worked out
// in doubles and integers, whatever the magnitude.
std::int64_t RoundHalfAway(double value, double scale, double divisor = 1);

// Ordering of money items in the collections: exact across decimal counts.
inline int CompareItems(const clsCurrency& a, const clsCurrency& b) { return a.Compare(b); }

} // namespace quilbase
