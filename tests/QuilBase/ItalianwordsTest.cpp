/*
 * Holds the spelling of numbers and amounts in Italian to exact texts, one table per function.
 * NumberInWords gives one unbroken word, and empty text for -1. AmountInWords puts the whole part
 * in words and the cents as two digits after a slash; NaN, infinity and a value as large as -1e300
 * give empty text.
 */
#include "QuilBase/Italianwords.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>

using namespace quilbase;

// The elisions differ: "cento" loses its o before "ottanta" (180) but keeps it before "otto" (108)
// and "uno" (101), while "venti" loses its i before both "uno" and "otto".
TEST(Italianwords, NumberInWords) {
    struct Case {
        std::int64_t value;
        const char* words;
    } cases[] = {
        {0, "zero"},
        {1, "uno"},
        {21, "ventuno"},
        {23, "ventitre"}, // no accent: stored documents carry this form
        {28, "ventotto"},
        {100, "cento"},
        {101, "centouno"},
        {108, "centootto"},
        {180, "centottanta"},
        {123, "centoventitre"},
        {999, "novecentonovantanove"},
        {1000, "mille"},
        {1001, "milleuno"},
        {1180, "millecentottanta"},
        {2001, "duemilauno"},
        {21000, "ventunomila"},
        {1000000, "milione"}, // kept as the system writes it
        {2500000, "duemilionicinquecentomila"},
        {1000000000, "miliardo"},
        {2147483647, "duemiliardicentoquarantasettemilioniquattrocentottantatremila"
                     "seicentoquarantasette"},
        {-1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberInWords(c.value).ToStd(), c.words) << c.value;
}

// In binary 0.29 * 100 comes to 28.999999999999996, so a bare floor would lose a cent. The sign of
// -0.07 must be written apart, since its whole part is zero.
TEST(Italianwords, AmountInWordsCountsCentsOnce) {
    struct Case {
        double amount;
        const char* words;
    } cases[] = {
        {0.06 + 0.57 + 0.37, "uno/00"}, // just below 1 in binary
        {1, "uno/00"},
        {1000, "mille/00"},
        {1000000, "milione/00"},
        {21.21, "ventuno/21"},
        {23, "ventitre/00"},
        {28.5, "ventotto/50"},
        {123.45, "centoventitre/45"},
        {1234.5, "milleduecentotrentaquattro/50"},
        {0.29, "zero/29"},
        {0.005, "zero/00"},
        {12.345, "dodici/34"}, // floor after one millionth, not rounding
        {-0.07, "-zero/07"},
        {-1000.1, "-mille/10"},
        {21474836.47, "ventunomilioniquattrocentosettantaquattromilaottocentotrentasei/47"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
        {-1e300, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountInWords(c.amount, 0).ToStd(), c.words) << c.amount;
}
