/*
 * Tests how clsString and its free functions turn text into numbers and numbers into text:
 * integers in several bases, decimals with guessed separators, scaled integers, hexadecimal and
 * spreadsheet cell names. Most tests walk a table of inputs with the exact value or text expected,
 * including overflow, null and empty input. Writers and readers are also run against each other,
 * and the ten-decimal format is compared with std::to_chars over a large set of values. One test
 * changes the process-wide C locale for a while and puts it back before its final checks; the
 * others keep to local data.
 */
#include "QuilBase/Clsstring.h"

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace quilbase;

namespace {

std::string Text(const clsString& s) {
    return s.ToStd();
}

// Each call formats into a new text, so a result cannot depend on what an earlier case left
// behind.
clsString Double(double value, int precision, bool commaDecimal, bool thousands) {
    clsString s;
    s.SetDouble(value, precision, commaDecimal, thousands);
    return s;
}

} // namespace

TEST(Stringnumbers, ParseUInt64ReadsPrefixesAndGrouping) {
    // group is a character skipped between digits; 0xFF occurs in none of the texts and so means
    // no grouping. A sign before the prefix is passed over without negating: "-0x10" gives 16.
    // Reading stops at the first character that is no digit of the base, so "0x1Fz" ends after 4
    // bytes with 31. The long number is 2^64 + 1 and leaves 1.
    struct Case {
        const char* text;
        char group;
        std::uint64_t value;
        int end; // bytes read
    } cases[] = {
        {"0b101", '\xFF', 5, 5},
        {"0x", '\xFF', 0, 2}, // the end lies after the prefix
        {"12ab", '\xFF', 12, 2},
        {"0x1Fz", '\xFF', 31, 4},
        {"-0x10", '\xFF', 16, 5}, // one character may stand before the prefix
        {"1,234,567", ',', 1234567, 9},
        {"1,234,567", '\xFF', 1, 1},
        {"10b1", '\xFF', 10, 2},                 // a digit before "0b" is part of the number
        {"1_000", '\xFF', 1, 1},                 // only digits and letters are digits
        {"18446744073709551617", '\xFF', 1, 20}, // wraps modulo 2^64
        {"", '\xFF', 0, 0},
    };
    for (const auto& c : cases) {
        // The end pointer must point into the text even when nothing was read, since the
        // subtraction below counts from the start of the text; for an empty one it is 0.
        const char* end = nullptr;
        EXPECT_EQ(ParseUInt64(c.text, &end, c.group), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.end) << c.text;
    }
    EXPECT_EQ(ParseUInt64(nullptr), 0u);
}

TEST(Stringnumbers, StrToDoubleGuessesTheSeparators) {
    // With both separators present the later one is the decimal point, whatever commaDecimal says.
    // With only one, the flag and the number of digits behind it decide: "1,234" is a group of
    // three and reads as 1234 without the flag, while "1,5" cannot be a group and reads as 1.5. In
    // the same way "3.1415" keeps its fraction although the flag makes the comma the decimal sign.
    struct Case {
        const char* text;
        bool commaDecimal;
        double value;
    } cases[] = {
        {"1.234,56", false, 1234.56},
        {"1,234.56", false, 1234.56},
        {"1.5", false, 1.5},
        {"1,5", false, 1.5},
        {"1.234", false, 1.234},
        {"1,234", false, 1234},
        {"1,234,567", false, 1234567},
        {"-0,25", false, -0.25},
        {"2.5e3", false, 2500},
        {"2e3", false, 2},      // no fraction, no exponent
        {"2.5e+3", false, 2.5}, // '+' reads as an exponent of 0
        {"2.5e-3", false, 0.0025},
        {"0x1A", false, 26},
        {"1.234,56", true, 1234.56},
        {"1,234.56", true, 1234.56},
        {"1.234", true, 1234},
        {"1,234", true, 1.234},
        {"1,234,567", true, 1.234}, // the second ',' ends the fraction
        {"2.5e3", true, 25},        // "." groups: no fraction, so no exponent
        {"12,25", true, 12.25},
        {"3.1415", true, 3.1415},
        {"1.", false, 1},
        {"+5", false, 0}, // no sign but '-'
        {" 5", false, 0},
        {"", false, 0},
    };
    // EXPECT_DOUBLE_EQ allows four units in the last place, so these cases fix how the separators
    // are read and not the last bit of the result.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToDouble(c.text, c.commaDecimal), c.value)
            << c.text << " commaDecimal " << c.commaDecimal;
    EXPECT_EQ(StrToDouble(nullptr, false), 0);
}

TEST(Stringnumbers, StrToDoubleKeepsLongDigitStrings) {
    // More digits than 64 bits hold: read in extended precision, never wrapped.
    EXPECT_DOUBLE_EQ(StrToDouble("123456789012345678901234", false), 1.23456789012345678901234e23);
    EXPECT_DOUBLE_EQ(StrToDouble("0.33333333333333333333333333333", false), 1.0 / 3);
    // The zeros behind the point add nothing to the digits but still count for the scale, here
    // down to 10^-24.
    EXPECT_DOUBLE_EQ(StrToDouble("0.0000000000000000000000012345", false), 1.2345e-24);
    // Four hundred nines lie beyond the largest double, about 1.8 * 10^308, and must give
    // infinity, not a wrapped number.
    EXPECT_EQ(StrToDouble(std::string(400, '9').c_str(), false),
              std::numeric_limits<double>::infinity());

    // A long chain of exponents (each read as a number of its own) ends without
    // exhausting the stack; 10^10^10^... is infinite.
    std::string chain;
    // Read from the end, the values are 1, 10, 10^10 and then infinity, so a few links settle the
    // result and the thousands of others are there for the depth.
    for (int i = 0; i < 20000; ++i)
        chain += "1.0e";
    EXPECT_EQ(StrToDouble(chain.c_str(), false), std::numeric_limits<double>::infinity());
    EXPECT_DOUBLE_EQ(StrToDouble("2.0e1.0e0.0", false), 20); // 2 * 10^(1 * 10^0)
}

// The exact reader takes the separators as StrToDouble guesses them, and
// refuses (leaving its target alone) what is not a plain decimal number.
TEST(Stringnumbers, StrToScaledReadsPlainDecimalsExactly) {
    // The result is the number times 10^decimals, with halves rounded away from zero: 2.5 gives 3
    // and -2.5 gives -3, while -2.4999... stays at -2 however many nines follow. The two ends of
    // std::int64_t are reachable, and 9.223372036854775808 with 18 decimals fits only as a
    // negative number. A blank is accepted after the number but not before it. The decimals 19 and
    // -1 are refused; 10^19 no longer fits the result's type.
    struct Case {
        const char* text;
        bool commaDecimal;
        int decimals;
        bool read;
        std::int64_t scaled;
    } cases[] = {
        {"1.234,56", false, 2, true, 123456},
        {"1,234.56", true, 2, true, 123456},
        {"1.234", false, 2, true, 123},
        {"1.234", true, 2, true, 123400},
        {"1,234", false, 0, true, 1234},
        {"1,234", true, 3, true, 1234},
        {"-0,25", false, 2, true, -25},
        {"1,234,567", false, 0, true, 1234567},
        {"2.5", false, 0, true, 3},
        {"-2.5", false, 0, true, -3},
        {"-2.49999999999999999999999999999", false, 0, true, -2},
        {"9.223372036854775807", false, 18, true, INT64_MAX},
        {"-9.223372036854775808", false, 18, true, INT64_MIN},
        {"-0", false, 2, true, 0},
        {"5 ", false, 1, true, 50},
        // Refused.
        {"9.223372036854775808", false, 18, false, 0},
        {"99999999999999999999", false, 0, false, 0},
        {"18446744073709551615.5", false, 0, false, 0}, // rounding past 64 bits
        {"1,234,567", true, 3, false, 0},               // the second ',' follows the fraction
        {"2.5e3", false, 2, false, 0},
        {"0x1A", false, 0, false, 0},
        {"+5", false, 0, false, 0},
        {" 5", false, 0, false, 0},
        {"- 5", false, 0, false, 0},
        {"5 x", false, 0, false, 0},
        {"-", false, 2, false, 0},
        {".", false, 2, false, 0},
        {"", false, 2, false, 0},
        {"1", false, 19, false, 0},
        {"1", false, -1, false, 0},
    };
    for (const auto& c : cases) {
        // No case expects 77, so finding it afterwards shows that a refused read left its target
        // alone.
        std::int64_t scaled = 77;
        EXPECT_EQ(StrToScaled(c.text, c.commaDecimal, c.decimals, scaled), c.read)
            << c.text << " commaDecimal " << c.commaDecimal << " decimals " << c.decimals;
        EXPECT_EQ(scaled, c.read ? c.scaled : 77) << c.text;
    }
    std::int64_t scaled = 77;
    EXPECT_FALSE(StrToScaled(nullptr, false, 2, scaled));
    EXPECT_EQ(scaled, 77);
}

TEST(Stringnumbers, MemberReadersSkipBlanksAndAnswerDefaults) {
    // A text of blanks alone counts as having no number and answers the default. The leading blank
    // of " 7,5" is skipped here, though StrToDouble itself gives 0 for a text that starts with
    // one.
    EXPECT_EQ(clsString("   ").ToDouble(-1), -1);
    EXPECT_EQ(clsString().ToDouble(-2), -2);
    EXPECT_DOUBLE_EQ(clsString(" 7,5").ToDouble(0), 7.5);
    EXPECT_DOUBLE_EQ(clsString("1.234").ToDouble(0, true), 1234);

    EXPECT_EQ(clsString("-12").ToInt64Or(5), -12);
    EXPECT_EQ(clsString(" -12").ToInt64Or(5), 0); // the blank comes before the sign
    EXPECT_EQ(clsString().ToInt64Or(5), 5);
    // The unsigned reader drops the sign and the blanks behind it, so "- 7" is 7. When nothing is
    // left after them, the default is the answer.
    EXPECT_EQ(clsString("- 7").ToUInt64Or(9), 7u);
    EXPECT_EQ(clsString("-  ").ToUInt64Or(9), 9u);
    EXPECT_EQ(clsString("0x10").ToUInt64Or(0), 16u);
}

TEST(Stringnumbers, LenientIntegerReadersWrapInTheirWidth) {
    // With letters, A to Z are the digits 0 to 25 and each further letter adds one to the part
    // before it: "AZ" is (0 + 1) * 26 + 25 = 51 and "BA" is (1 + 1) * 26 = 52. Overflow keeps the
    // low bits: 4294967297 is 2^32 + 1 and gives 1 in 32 bits, and 2^63 gives 0 there but
    // INT64_MIN in 64.
    struct Case {
        const char* text;
        int base;
        bool letters;
        std::int32_t int32;
        std::int64_t int64;
    } cases[] = {
        {"123", 10, false, 123, 123},
        {"-5", 10, false, -5, -5},
        {"5-", 10, false, -5, -5}, // '-' anywhere negates
        {"FF", 16, false, 255, 255},
        {"101", 2, false, 5, 5},
        {"A", 26, true, 0, 0},
        {"AA", 26, true, 26, 26},
        {"AZ", 26, true, 51, 51},
        {"BA", 26, true, 52, 52},
        {"4294967297", 10, false, 1, 4294967297},
        {"2147483648", 10, false, INT32_MIN, 2147483648},
        {"9223372036854775808", 10, false, 0, INT64_MIN},
        {"", 10, false, 0, 0},
        {"12", 0, false, 0, 0}, // no base: nothing is read
    };
    for (const auto& c : cases) {
        const clsString s(c.text);
        EXPECT_EQ(s.ToInt(c.base, c.letters), c.int32) << c.text;
        // ToLong is held to the 32-bit value too, also on platforms where a long has 64 bits.
        EXPECT_EQ(s.ToLong(c.base, c.letters), c.int32) << c.text;
        EXPECT_EQ(s.ToInt64(c.base, c.letters), c.int64) << c.text;
        // The unsigned reader returns the same 64 bits as the signed one, so -5 is expected as
        // 2^64 - 5.
        EXPECT_EQ(s.ToUInt64(c.base, c.letters), static_cast<std::uint64_t>(c.int64)) << c.text;
    }
    // The minus sign also applies to an unsigned result, modulo 2^64.
    EXPECT_EQ(ParseUInt64Text("-1", 2), UINT64_MAX);
    EXPECT_EQ(ParseInt("123", 2), 12); // exactly `length` characters
    EXPECT_EQ(ParseInt(nullptr, 3), 0);
}

TEST(Stringnumbers, AtolReadersWrapIn32Bits) {
    // Blanks, tabs and line ends before the number are skipped, one sign is taken and reading
    // stops at the first other character. The result is the low 32 bits: 3000000000 - 2^32 =
    // -1294967296, and one below INT32_MIN comes round to INT32_MAX.
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"42", 42},
        {"  42abc", 42},
        {"\t\n -7", -7},
        {"+8", 8},
        {"x5", 0},
        {"", 0},
        {"4294967296", 0},
        {"2147483648", INT32_MIN},
        {"3000000000", -1294967296},
        {"-2147483649", INT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Atol32(c.text), c.value) << c.text;
        // No case expects -1, so a GetValue that leaves its target untouched fails.
        int i = -1;
        clsString(c.text).GetValue(i);
        EXPECT_EQ(i, c.value) << c.text;
    }
    short sh = -1;
    clsString("70000").GetValue(sh);
    EXPECT_EQ(sh, 70000 - 65536);
    int none = -1;
    // An empty text writes 0 over the target and does not keep the old value.
    clsString().GetValue(none);
    EXPECT_EQ(none, 0);
    EXPECT_EQ(Atol32(nullptr), 0);
}

TEST(Stringnumbers, GetValueFillsEachTargetType) {
    const clsString text("12.5");
    clsString copy;
    text.GetValue(copy);
    EXPECT_EQ(Text(copy), "12.5");
    copy.GetValue(copy); // the same object: nothing happens
    EXPECT_EQ(Text(copy), "12.5");

    // The start values differ from the results expected, so each overload has to write. 12.5 is
    // exact in binary, which allows a plain comparison for both float and double.
    double d = 0;
    float f = 0;
    std::uint64_t u = 0;
    char c = 1;
    bool b = true;
    text.GetValue(d);
    text.GetValue(f);
    text.GetValue(c);
    clsString("18446744073709551615").GetValue(u);
    clsString("no").GetValue(b);
    EXPECT_EQ(d, 12.5);
    EXPECT_EQ(f, 12.5f);
    EXPECT_EQ(u, UINT64_MAX);
    // The char overload takes the first character of the text, '1', and not the number 12.
    EXPECT_EQ(c, '1');
    EXPECT_FALSE(b);

    clsString().GetValue(c);
    EXPECT_EQ(c, 0);
    // 10^40 fits a double but lies above the largest float, about 3.4 * 10^38, so narrowing it
    // gives infinity.
    clsString("1.0e40").GetValue(f);
    EXPECT_EQ(f, std::numeric_limits<float>::infinity());
}

TEST(Stringnumbers, ToBoolReadsTheFirstByte) {
    // Only the first byte decides: a blank, '0', or an F or N in either case means false, so "
    // yes" is false. The default passed is the opposite of the answer expected, and a reader that
    // fell back on it would fail.
    for (const char* no : {"no", "false", "0", " yes", "F", "N"})
        EXPECT_FALSE(clsString(no).ToBool(true)) << no;
    for (const char* yes : {"Si", "1", "x", "true"})
        EXPECT_TRUE(clsString(yes).ToBool(false)) << yes;
    // Only a text with nothing in it answers the default.
    EXPECT_TRUE(clsString().ToBool(true));
    EXPECT_FALSE(clsString("").ToBool(false));
}

TEST(Stringnumbers, SetDoubleFormatsFixedDecimals) {
    // A precision of -1 writes up to ten decimals and drops trailing zeros, so 1e-11 becomes "0".
    // commaDecimal swaps both separators: 1234567.5 is written "1.234.567,50". The sign does not
    // count as a digit when grouping, so -123 gets no separator, and infinity is written without
    // decimals or groups.
    struct Case {
        double value;
        int precision;
        bool commaDecimal, thousands;
        const char* text;
    } cases[] = {
        {1.0 / 3, -1, true, false, "0,3333333333"},
        {1234.5, 2, false, true, "1,234.50"},
        {999, 0, false, true, "999"},
        {1234567.5, 2, true, true, "1.234.567,50"},
        {-1234, 0, false, true, "-1,234"},
        {-123, 0, false, true, "-123"},
        {2.5, -1, false, false, "2.5"},
        {100, -1, false, false, "100"},
        {0, -1, false, false, "0"},
        {0.1, -1, false, false, "0.1"},
        {-0.25, -1, true, false, "-0,25"},
        {1e-11, -1, false, false, "0"},
        {123456.000001, -1, false, false, "123456.000001"},
        {1.5, -3, false, false, "1.500000"}, // a negative precision but -1 means six
        {2.675, 2, false, false, "2.67"},    // the binary value is below 2.675
        {std::numeric_limits<double>::infinity(), 2, false, true, "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(Double(c.value, c.precision, c.commaDecimal, c.thousands)), c.text)
            << c.value << " precision " << c.precision;

    clsString s;
    s = 2.5;
    EXPECT_EQ(Text(s), "2.5");
    s = -42;
    EXPECT_EQ(Text(s), "-42");
    // The magnitude of INT32_MIN does not fit in 32 bits, so negating it in its own type before
    // writing the digits would overflow.
    s = INT32_MIN;
    EXPECT_EQ(Text(s), "-2147483648");
}

TEST(Stringnumbers, SetDoubleHandlesTheWholeRange) {
    // The largest fixed forms fit, grouping included, and read back exactly.
    const clsString big = Double(-DBL_MAX, 0, false, true);
    // The sign, the 309 digits of the largest double and (309 - 1) / 3 = 102 separators. A buffer
    // sized without the separators would be too short.
    EXPECT_EQ(big.Length(), 1 + 309 + 102);
    EXPECT_EQ(StrToDouble(big.c_str(), false), -DBL_MAX);
    // The smallest double is 2^-1074, which has 1074 decimals, so 1100 show all of its digits. The
    // 2 stands for the leading zero and the decimal comma.
    const clsString tiny = Double(DBL_TRUE_MIN, 1100, true, true);
    EXPECT_EQ(tiny.Length(), 2 + 1100);
    EXPECT_EQ(Text(Double(1e300, -1, false, false)).size(), 301u);
}

TEST(Stringnumbers, SetRealWritesTheDigitsABinaryRealHoldsOfADecimal) {
    // significant is the number of decimal digits the source type keeps: 15 for a double, 6 for a
    // float. 0.1f widened to double is 0.100000001490116..., and six digits bring it back to
    // "0.1". The limit of ten decimals still holds, which turns 1e-11 into "0" even with 15 digits
    // allowed.
    struct Case {
        double value;
        int significant;
        const char* text;
    } cases[] = {
        {123456789.99, 15, "123456789.99"}, // SetDouble(-1) writes 123456789.9899999946
        {1234567.89, 15, "1234567.89"},
        {0.1 + 0.2, 15, "0.3"},
        {-0.05, 15, "-0.05"},
        {1.0 / 3, 15, "0.3333333333"}, // ten decimals at most
        {1e-11, 15, "0"},
        {12, 15, "12"},
        {0, 15, "0"},
        {1e20, 15, "100000000000000000000"},
        {static_cast<double>(0.1f), 6, "0.1"},
        {static_cast<double>(3.7f), 6, "3.7"},
        {std::numeric_limits<double>::infinity(), 15, "inf"},
    };
    for (const auto& c : cases) {
        // The old content shows that the setter replaces the text and does not append to it.
        clsString s("old");
        s.SetReal(c.value, c.significant);
        EXPECT_EQ(Text(s), c.text) << c.value;
    }
}

TEST(Stringnumbers, SetUInt64WritesAnyBase) {
    // minDigits pads with the base's zero digit and does not count the sign: 255 in base 16 with
    // four digits is "-00FF". With letters the zero digit is 'A', so 0 padded to three is "AAA",
    // and 26 is "AA", just as ToInt reads it. Bases 1 and 37 give an empty text, so the old
    // content must go even when there are no digits to write.
    struct Case {
        std::uint64_t value;
        bool negative;
        int base, minDigits;
        bool letters;
        const char* text;
    } cases[] = {
        {5, false, 2, 8, false, "00000101"},
        {0, false, 10, 0, false, "0"},
        {255, true, 16, 4, false, "-00FF"},
        {35, false, 36, 0, false, "Z"},
        {UINT64_MAX, false, 16, 0, false, "FFFFFFFFFFFFFFFF"},
        {UINT64_MAX, false, 10, 0, false, "18446744073709551615"},
        {0, false, 26, 3, true, "AAA"},
        {26, false, 26, 0, true, "AA"},
        {7, false, 10, 100, false, nullptr}, // minDigits held to 64
        {7, false, 1, 0, false, ""},         // no digits in base 1
        {7, false, 37, 0, false, ""},
    };
    for (const auto& c : cases) {
        clsString s("old");
        s.SetUInt64(c.value, c.negative, c.base, c.minDigits, c.letters);
        // A null text marks the case held to 64 digits, whose expected value is built here: 63
        // zeros and the 7.
        if (c.text)
            EXPECT_EQ(Text(s), c.text) << c.value << " base " << c.base;
        else
            EXPECT_EQ(Text(s), std::string(63, '0') + "7");
    }
    clsString s;
    EXPECT_EQ(Text(s.SetInt64(std::int64_t{-255}, 16, 4, false)), "-00FF");
    // The magnitude 2^63 does not fit a signed 64-bit integer and has to be formed as an unsigned
    // one.
    EXPECT_EQ(Text(s.SetInt64(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(Text(s.SetInt(-7, 2)), "-111");
    EXPECT_EQ(Text(s.SetUInt64(UINT64_MAX, false, 2)), std::string(64, '1'));
    // The double form truncates toward zero and holds at the ends of the range.
    EXPECT_EQ(Text(s.SetInt64(-2.9)), "-2");
    EXPECT_EQ(Text(s.SetInt64(1e30)), "9223372036854775807");
    // NaN has no integer value, and casting it to an integer is undefined in C++, so it needs a
    // branch of its own.
    EXPECT_EQ(Text(s.SetInt64(std::nan(""))), "0");
}

TEST(Stringnumbers, ColumnLettersAndCellNames) {
    // Columns count from 1 and no letter stands for zero: 26 is "Z" and 27 = 1 * 26 + 1 is "AA".
    // For 16384 the sum is 24 * 676 + 6 * 26 + 4, which gives X, F and D.
    struct Case {
        int column;
        const char* name;
    } cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},   {52, "AZ"},
                 {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(ColumnName(c.column)), c.name) << c.column;

    // The arguments are row, column and flags. Bit 2 puts a '$' before the column and bit 1 one
    // before the row, so 3 marks both.
    EXPECT_EQ(Text(CellName(12, 28, 3)), "$AB$12");
    EXPECT_EQ(Text(CellName(3, 2, 0)), "B3");
    EXPECT_EQ(Text(CellName(3, 2, 1)), "B$3");

    // The answer holds the same two bits that CellName takes. An empty text sets row and column to
    // 0, which the start values of -1 below make visible.
    struct Parse {
        const char* text;
        int column, row, flags;
    } parses[] = {{"$AB$12", 28, 12, 3}, {"AB12", 28, 12, 0}, {"A$3", 1, 3, 1},
                  {"$A1", 1, 1, 2},      {"", 0, 0, 0},       {"XFD1048576", 16384, 1048576, 0}};
    for (const auto& p : parses) {
        int row = -1, column = -1;
        EXPECT_EQ(clsString(p.text).ParseCellName(row, column), p.flags) << p.text;
        EXPECT_EQ(column, p.column) << p.text;
        EXPECT_EQ(row, p.row) << p.text;
    }

    // Every column name reads back as its column.
    for (int column = 1; column <= 20000; ++column) {
        int row = 0, back = 0;
        // column % 4 runs through the four combinations of '$' as the columns go by, and the
        // parser must return the one it was given. The range crosses from one letter to two at 27
        // and from two to three at 703.
        const int flags = CellName(7, column, column % 4).ParseCellName(row, back);
        ASSERT_EQ(back, column);
        ASSERT_EQ(row, 7);
        ASSERT_EQ(flags, column % 4);
    }
}

TEST(Stringnumbers, HexadecimalText) {
    // width pads with zeros or keeps only the last digits, and 0 means all eight. Leading zeros
    // are trimmed before the cut: 0x1000 becomes "1000" and then "00", where the other order would
    // leave nothing. A trimmed 0 is an empty text.
    struct Case {
        std::uint32_t value;
        bool trimZeros;
        int width;
        const char* text;
    } cases[] = {
        {0xAB, false, 2, "AB"},
        {0x1234, false, 2, "34"},
        {0, false, 0, "00000000"},
        {0, true, 8, ""},
        {0x100, true, 8, "100"},
        {0xDEADBEEF, false, 8, "DEADBEEF"},
        {0xDEADBEEF, false, 10, "00DEADBEEF"},
        {0x1000, true, 2, "00"},
    };
    for (const auto& c : cases) {
        clsString s("old");
        EXPECT_EQ(Text(s.SetHex(c.value, c.trimZeros, c.width)), c.text) << c.value;
    }

    const clsString bytes(std::string_view("\x0A\xFF", 2));
    // The separator follows every byte, the last one included, and stays inside the quotes when
    // these are asked for.
    EXPECT_EQ(Text(ToHex(bytes, " ")), "0A FF ");
    EXPECT_EQ(Text(ToHex(bytes, " ", true, true)), "\"0a ff \"");
    EXPECT_EQ(Text(ToHex(bytes)), "0AFF");
    EXPECT_EQ(Text(ToHex(clsString(), ",", false, true)), "\"\"");
    EXPECT_EQ(ToHex(clsString()).Length(), 0);

    EXPECT_EQ(clsString("FF").HexToUInt64(), 255u);
    EXPECT_EQ(clsString("ff").HexToUInt64(), 255u);
    EXPECT_EQ(clsString("DEADBEEF12345678").HexToUInt64(), 0xDEADBEEF12345678u);
    // Seventeen digits are one more than 64 bits hold; the leading 1 is shifted out and the last
    // sixteen remain.
    EXPECT_EQ(clsString("10000000000000001").HexToUInt64(), 1u); // wraps
    EXPECT_EQ(clsString().HexToUInt64(), 0u);
}

// Formatting and parsing must not follow LC_NUMERIC: an Italian locale prints
// "," as the decimal point in the C library, never here.
TEST(Stringnumbers, NumbersIgnoreTheCLocale) {
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* italian = nullptr;
    // The same locale has different names from system to system. A name that is not installed
    // leaves the current locale as it was, so the names can be tried in turn, and when none is
    // found there is nothing to restore.
    for (const char* name :
         {"it_IT.UTF-8", "it_IT.utf8", "it_IT", "it_IT@euro", "it_IT.ISO-8859-1"}) {
        if (std::setlocale(LC_ALL, name)) {
            italian = name;
            break;
        }
    }
    if (!italian) GTEST_SKIP() << "no Italian locale installed";
    // Without a decimal comma in the C library the checks below would pass even for code that
    // follows the locale.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    // The results are only collected while the Italian locale is set and compared after the old
    // one is back, so neither the failure messages nor later tests run under it.
    clsString s;
    s = 0.5;
    const std::string half = Text(s);
    const std::string grouped = Text(Double(1234.5, 2, false, true));
    const std::string comma = Text(Double(1234.5, 2, true, true));
    const double read = StrToDouble("1.5", false);
    const double guessed = clsString("1.234,5").ToDouble(0);
    std::setlocale(LC_ALL, saved.c_str());

    EXPECT_EQ(half, "0.5");
    EXPECT_EQ(grouped, "1,234.50");
    EXPECT_EQ(comma, "1.234,50");
    EXPECT_EQ(read, 1.5);
    EXPECT_EQ(guessed, 1234.5);
}

TEST(Stringnumbers, DecimalWritesWholeNumbersWithTheirSign) {
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {1000000, "1000000"}, // no grouping in statements and keys
        {std::numeric_limits<int>::max(), "2147483647"},
        // The one value whose magnitude does not fit its own type.
        {std::numeric_limits<int>::min(), "-2147483648"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decimal(c.value).ToStd(), c.text) << c.value;
}

// Ten decimals (precision -1) are the fixed conversion's, trailing zeros
// dropped, to the last digit, also where they are worked out in integers:
// ties rounded to even (n / 2048 ends in a half of the tenth decimal), the
// sign of a negative value that rounds to 0, the values around 2^30 where
// the integers hand over, and values of every size in between.
TEST(Stringnumbers, TenDecimalsAreTheFixedConversionsToTheLastDigit) {
    // std::to_chars does not depend on the locale and rounds the exact binary value, which makes
    // it the measure here. The longest output, the largest double with sign, point and ten
    // decimals, takes 321 characters, well within the buffer.
    const auto fixed = [](double value) {
        char text[2000];
        const auto printed =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 10);
        std::string out(text, printed.ptr);
        // Infinity and NaN have no point and are left alone. Otherwise the search for the last
        // character that is not '0' stops at the point at the latest, so the zeros of a whole
        // number such as 100 stay. A negative value that rounds to 0 keeps its sign and is
        // expected as "-0".
        if (out.find('.') != std::string::npos) {
            out.erase(out.find_last_not_of('0') + 1);
            if (out.back() == '.') out.pop_back();
        }
        return out;
    };
    std::vector<double> valori = {0.0,
                                  -0.0,
                                  1,
                                  -1,
                                  0.1 + 0.2,
                                  1.005,
                                  114.12,
                                  -2.675,
                                  1e-10,
                                  -1e-10,
                                  5e-11,
                                  -5e-11,
                                  4.9999999999e-11,
                                  1e-11,
                                  -1e-300,
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  0x1p30,
                                  std::nextafter(0x1p30, 0.0),
                                  -std::nextafter(0x1p30, 0.0),
                                  999999999.99999999995,
                                  123456789.123456789,
                                  1e15,
                                  -1e300,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // An odd n makes n / 2048 exact with eleven decimals, the last a 5, so the tenth is a true
    // tie: 1 / 2048 = 0.00048828125 goes down to ...2812, and 3 / 2048 = 0.00146484375 goes up to
    // ...8438. An even n would reduce to fewer decimals and give no tie.
    for (int n = 1; n < 4096; n += 2) {
        valori.push_back(n / 2048.0);
        valori.push_back(-n / 2048.0 - 7);
    }
    // The fixed seed gives the same values in each run, so a failure can be reproduced.
    std::mt19937_64 caso(20240601);
    for (int i = 0; i < 100000; ++i) {
        // A random mantissa at a random size from 2^-40 to 2^34, either sign.
        const double mantissa = std::ldexp(static_cast<double>(caso() >> 11), -53);
        // The remainder runs from 0 to 74 and the exponent so from -40 to 34, on both sides of the
        // change at 2^30. 1 + mantissa lies between 1 and 2, so the exponent alone sets the size.
        const int esponente = static_cast<int>(caso() % 75) - 40;
        valori.push_back((caso() & 1 ? -1 : 1) * std::ldexp(1 + mantissa, esponente));
        // Amounts as a calculation makes them: cents times a price.
        valori.push_back(static_cast<double>(caso() % 10000000) / 100 * 1.5);
    }
    // ASSERT stops at the first mismatch instead of reporting up to two hundred thousand, and
    // std::hexfloat prints the value exactly, so that it can be tried again on its own.
    for (const double v : valori)
        ASSERT_EQ(Double(v, -1, false, false).ToStd(), fixed(v)) << std::hexfloat << v;
}
