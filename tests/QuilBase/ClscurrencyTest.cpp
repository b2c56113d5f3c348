#include "QuilBase/Clscurrency.h"

#include "QuilBase/Clsstring.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

using namespace quilbase;

namespace {

// Runs `f` and answers the text of the error it raised ("" when none).
template <typename F> std::string ErrorOf(F f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(ClsCurrency, ConstructorHoldsTheDecimalCount) {
    EXPECT_EQ(clsCurrency().Mantissa(), 0);
    EXPECT_EQ(clsCurrency().Decimals(), 2);
    clsCurrency negative(1.005, -1);
    EXPECT_EQ(negative.Decimals(), 2);
    EXPECT_EQ(clsCurrency(1.5, 0).Decimals(), 0);
    EXPECT_EQ(clsCurrency::FromMantissa(7, 40).Decimals(), 19);
    EXPECT_EQ(clsCurrency::FromMantissa(7, -3).Decimals(), 2);
    EXPECT_EQ(clsCurrency::FromMantissa(-7, 5).Mantissa(), -7);
}

TEST(ClsCurrency, RoundsHalfAwayFromZero) {
    struct Case {
        double value;
        int decimals;
        std::int64_t mantissa;
    } cases[] = {
        {0.125, 2, 13},
        {-0.125, 2, -13},
        {0.0, 2, 0},
        {-0.0, 2, 0},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {0.4999, 0, 0},
        {-0.4999, 0, 0},
        {12.34, 2, 1234},
        {-1.0, 2, -100},
        {0.0005, 3, 1},
        {-0.0005, 3, -1},
        // 1.005 is stored just below the half in binary: the bias of the
        // rule lifts it.
        {1.005, 2, 101},
        {123456789.125, 18, INT64_MAX}, // beyond the mantissa: saturates
        {-123456789.125, 18, INT64_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsCurrency(c.value, c.decimals).Mantissa(), c.mantissa)
            << c.value << " " << c.decimals;
    EXPECT_EQ(clsCurrency(std::nan(""), 2).Mantissa(), 0);
    clsCurrency c(0, 4);
    c.SetDouble(1.23456);
    EXPECT_EQ(c.Mantissa(), 12346);
    EXPECT_EQ(c.Decimals(), 4);
}

// Money's rule worked out by hand, exactly, for |x| from 2^-40 to 2^60:
// x = m 2^e, x 100 = q + r / 2^s, and the whole number is q, plus one when
// the fraction and the bias reach 1. Away from zero: the sign goes outside.
std::int64_t ExactCents(double x) {
    __extension__ using Wide = unsigned __int128;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(x), &exponent);
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int e = exponent - 53;
    const Wide product = static_cast<Wide>(m) * 100;
    std::int64_t n = 0;
    if (e >= 0) {
        n = static_cast<std::int64_t>(product << e);
    } else {
        const int s = -e;
        const Wide q = product >> s;
        const Wide r = product - (q << s);
        const long double part = std::ldexp(static_cast<long double>(r), -s);
        n = static_cast<std::int64_t>(q) + (part >= 1 - 0.50000000001L ? 1 : 0);
    }
    return x < 0 ? -n : n;
}

// Ties as doubles (each a hair under or over its half), both signs, and
// large amounts, where a sum in doubles would round the bias into the
// next whole number.
TEST(RoundHalfAway, HalvesGoAwayFromZeroTheBiasLiftingThoseStoredJustBelow) {
    const struct {
        double in;
        std::int64_t out;
    } cases[] = {
        {2.345, 235},
        {-2.345, -235},
        {0.005, 1},
        {-0.005, -1},
        {1.005, 101},
        {-1.005, -101},
        {0.125, 13},
        {-0.125, -13},
        {2.344999, 234},
        {-2.344999, -234},
        {0.0049, 0},
        {-0.0049, 0},
        {0.0, 0},
        {-0.0, 0},
        {114.12, 11412},
        {0.1 + 0.2, 30},
        // 2^52 + 1 cents and 2^53 - 1 cents: the products are whole, and
        // adding the bias in doubles would give the next cent.
        {45035996273704.97, 4503599627370497},
        {90071992547409.91, 9007199254740991},
        {-90071992547409.91, -9007199254740991},
        {1e15 + 0.125, 100000000000000013}, // 100000000000000012.5
        {5e16, 5000000000000000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfAway(c.in, 100), c.out) << c.in;
        EXPECT_EQ(RoundHalfAway(c.in, 100), ExactCents(c.in)) << c.in;
    }
}

TEST(RoundHalfAway, AgreesWithTheRuleWorkedOutExactlyAtEveryMagnitude) {
    std::mt19937_64 caso(82);
    std::uniform_real_distribution<double> mantissa(1, 10);
    for (int i = 0; i < 200000; ++i) {
        const int decade = static_cast<int>(caso() % 17) - 3;
        double x = mantissa(caso) * std::pow(10.0, decade);
        // Half of them a decimal tie: whole cents and a half.
        if (caso() & 1) x = (std::floor(x * 100) + 0.5) / 100;
        if (caso() & 1) x = -x;
        ASSERT_EQ(RoundHalfAway(x, 100), ExactCents(x)) << std::hexfloat << x;
    }
}

TEST(RoundHalfAway, SaturatesAndTakesNaNAsZero) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(RoundHalfAway(1e300, 100), kMax);
    EXPECT_EQ(RoundHalfAway(-1e300, 100), kMin);
    EXPECT_EQ(RoundHalfAway(std::numeric_limits<double>::infinity(), 100), kMax);
    EXPECT_EQ(RoundHalfAway(std::nan(""), 100), 0);
    EXPECT_EQ(RoundHalfAway(0x1p63, 1), kMax);
    EXPECT_EQ(RoundHalfAway(0x1p62, 1), std::int64_t{1} << 62);
    EXPECT_EQ(RoundHalfAway(1, 1, 0), kMax);
}

// A share of whole cents: the product and the quotient taken exactly, so
// a half cent of a large amount is still a half cent.
TEST(RoundHalfAway, APercentageOfCentsIsTakenExactly) {
    const struct {
        double cents, percentage;
        std::int64_t out;
    } cases[] = {
        {4325, 10, 433},
        {-4325, 10, -433},
        {465575, 22, 102427},                    // 102426.5 exactly
        {640015, 10, 64002},                     // 64001.5 exactly
        {123456789012, 22, 27160493583},         // 27160493582.64
        {4503599627370495, 10, 450359962737050}, // ...049.5
        {4503599627370485, 21, 945755921747802}, // ...801.85
        {1000, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfAway(c.cents, c.percentage, 100), c.out)
            << c.cents << " " << c.percentage;
}

TEST(ClsCurrency, NineteenDecimalsFailWhenScaled) {
    EXPECT_EQ(ErrorOf([] { clsCurrency(1.5, 25); }), "Baseutils::Pow10");
    const clsCurrency tiny = clsCurrency::FromMantissa(1, 19);
    EXPECT_EQ(ErrorOf([&] { (void)tiny.ToDouble(); }), "Baseutils::Pow10");
    EXPECT_EQ(tiny.AsDouble(), 0);
    EXPECT_EQ(ErrorOf([&] { (void)tiny.Compare(clsCurrency(1, 0)); }), "Baseutils::Pow10");
    EXPECT_EQ(ErrorOf([&] { (void)clsCurrency(1, 0).Compare(tiny); }), "Baseutils::Pow10");
    // No scale is needed between two values of 19 decimals, nor to write one.
    EXPECT_EQ(tiny.Compare(clsCurrency::FromMantissa(2, 19)), -1);
    EXPECT_EQ(tiny.Format(false, false).ToStd(), "0.0000000000000000001");
    EXPECT_EQ(clsCurrency::FromMantissa(1, 18).AsDouble(), 1e-18L);
}

TEST(ClsCurrency, ComparesAcrossDecimalCounts) {
    struct Case {
        clsCurrency a, b;
        int want;
    } cases[] = {
        {clsCurrency(12.3, 1), clsCurrency(12.30, 2), 0},
        {clsCurrency(1.01, 2), clsCurrency(1.009, 3), 1},
        {clsCurrency(1.009, 3), clsCurrency(1.01, 2), -1},
        {clsCurrency(-1.5, 1), clsCurrency(-1.49, 2), -1},
        {clsCurrency(-0.0, 2), clsCurrency(0, 0), 0},
        // Scaling would overflow 64 bits; the comparison stays exact.
        {clsCurrency::FromMantissa(INT64_MAX, 0), clsCurrency::FromMantissa(1, 18), 1},
        {clsCurrency::FromMantissa(INT64_MIN, 0), clsCurrency::FromMantissa(-1, 18), -1},
        {clsCurrency::FromMantissa(1, 18), clsCurrency::FromMantissa(INT64_MAX, 0), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.Compare(c.b), c.want)
            << c.a.Format(false, false).ToStd() << " vs " << c.b.Format(false, false).ToStd();
        EXPECT_EQ(c.b.Compare(c.a), -c.want);
    }
    const clsCurrency self = clsCurrency::FromMantissa(5, 19);
    EXPECT_EQ(self.Compare(self), 0);
}

TEST(ClsCurrency, FormatsWithEitherSeparator) {
    struct Case {
        std::int64_t mantissa;
        int decimals;
        bool commaDecimal, thousands;
        std::string out;
    } cases[] = {
        {123456789, 2, true, true, "1.234.567,89"},
        {123456789, 2, true, false, "1234567,89"},
        {123456789, 2, false, true, "1,234,567.89"},
        {123456789, 2, false, false, "1234567.89"},
        {-5, 2, true, false, "-0,05"},
        {5, 2, false, false, "0.05"},
        {0, 3, true, false, "0,000"},
        {0, 3, false, true, "0.000"},
        {12345, 2, true, true, "123,45"},
        {123400, 2, true, true, "1.234,00"},
        {-123456, 0, false, true, "-123,456"},
        {1234, 0, true, true, "1.234"},
        {0, 0, true, true, "0"},
        {INT64_MIN, 2, true, true, "-92.233.720.368.547.758,08"},
        {INT64_MAX, 0, false, true, "9,223,372,036,854,775,807"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsCurrency::FromMantissa(c.mantissa, c.decimals)
                      .Format(c.commaDecimal, c.thousands)
                      .ToStd(),
                  c.out)
            << c.mantissa << "/" << c.decimals;
}

TEST(ClsCurrency, ConvertsToDoubles) {
    EXPECT_EQ(clsCurrency(12.34, 2).ToDouble(), 12.34L);
    EXPECT_EQ(clsCurrency(-7, 0).AsDouble(), -7.0L);
    EXPECT_EQ(clsCurrency::FromMantissa(1, 3).ToDouble(), 0.001L);
}

TEST(ClsCurrency, ReadsAndWritesText) {
    struct Case {
        const char* text;
        std::int64_t mantissa;
    } cases[] = {
        {"7,5", 750}, {"7.5", 750}, {" 3.14159", 314}, {"-0.125", -13}, {"", 0}, {"abc", 0},
    };
    for (const auto& c : cases) {
        clsCurrency value(9.8765, 4);
        value = clsString(c.text);
        EXPECT_EQ(value.Mantissa(), c.mantissa) << c.text;
        EXPECT_EQ(value.Decimals(), 2) << c.text;
        clsCurrency read(1, 5);
        clsString(c.text).GetValue(read);
        EXPECT_EQ(read.Mantissa(), c.mantissa) << c.text;
        EXPECT_EQ(read.Decimals(), 2);
        EXPECT_EQ(clsString(c.text).ToCurrency().Mantissa(), c.mantissa) << c.text;
    }

    struct Shown {
        std::int64_t mantissa;
        int decimals;
        std::string text;
    } shown[] = {
        {1250, 2, "12.5"},
        {-100, 2, "-1"},
        {0, 2, "0"},
        {1234567, 3, "1234.567"},
        {300, 2, "3"},
        {-5, 2, "-0.05"},
        {1000, 0, "1000"}, // no decimals: the zeros are the amount's
        {0, 0, "0"},
        // A double shows these with stray digits.
        {123456788, 2, "1234567.88"},
        {12345678999, 2, "123456789.99"},
        {9007199254740991, 2, "90071992547409.91"},
        {INT64_MAX, 2, "92233720368547758.07"},
        {INT64_MIN, 2, "-92233720368547758.08"},
        {1, 19, "0.0000000000000000001"}, // no double holds it
        {-10, 19, "-0.000000000000000001"},
    };
    for (const auto& s : shown)
        EXPECT_EQ(clsString(clsCurrency::FromMantissa(s.mantissa, s.decimals)).ToStd(), s.text)
            << s.mantissa << "/" << s.decimals;
}

// A plain decimal text is read digit by digit: no cent is lost where a double
// has too few digits, and the separators mean what the double reader makes them.
TEST(ClsCurrency, ReadsPlainDecimalTextExactly) {
    struct Case {
        const char* text;
        std::int64_t mantissa;
    } cases[] = {
        {"123456789.99", 12345678999},
        {"1234567.89", 123456789},
        // Sixteen digits and more: a double is a cent off.
        {"97907496623422.71", 9790749662342271},
        {"-77160901067717.87", -7716090106771787},
        {"90071992547409.91", 9007199254740991},
        {"92233720368547758.07", INT64_MAX},
        {"-92233720368547758.08", INT64_MIN},
        {"-0.05", -5},
        {"12.50", 1250},
        {"1.234,56", 123456},
        {"1,234.56", 123456},
        {"1,234", 123400}, // three digits after a lone ',': it groups
        {"123456789,99", 12345678999},
        {"  42 ", 4200},
        {"7.", 700},
        {",5", 50},
        // Past the second decimal: half away from zero on the digits.
        {"1.005", 101}, // the double 1.005 is below the half
        {"-1.005", -101},
        {"0.004999999", 0},
        {"-0.001", 0},
        {"2.675", 268},
        {"92233720368547758.0749", INT64_MAX},
        {"0000000000000000000000012.34", 1234},
        // Not plain, or beyond the mantissa: the double reader as before.
        {"0x10", 1600},
        {"1.5e3", 150000},
        {"12 EUR", 1200},
        {"92233720368547758.08", INT64_MAX}, // saturates
        {"-92233720368547758.09", INT64_MIN},
        {"92233720368547758.075", INT64_MAX}, // rounds past the mantissa
        {"-", 0},
        {".", 0},
    };
    for (const auto& c : cases) {
        const clsCurrency read = clsString(c.text).ToCurrency();
        EXPECT_EQ(read.Mantissa(), c.mantissa) << c.text;
        EXPECT_EQ(read.Decimals(), 2) << c.text;
    }

    // What is written reads back as the same amount.
    for (const std::int64_t mantissa : {INT64_MIN, std::int64_t{-1}, std::int64_t{12345678999},
                                        std::int64_t{9007199254740993}, INT64_MAX}) {
        const clsString text(clsCurrency::FromMantissa(mantissa, 2));
        EXPECT_EQ(text.ToCurrency().Mantissa(), mantissa) << text.ToStd();
    }
}
