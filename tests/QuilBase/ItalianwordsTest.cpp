#include "QuilBase/Italianwords.h"

#include "QuilBase/Clscstrings.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

std::vector<int> Syllables(const char* word) {
    clsCInts points;
    points.AddValue(99, 1); // the list is refilled, not appended to
    const int n = clsString(word).Syllabify(points);
    std::vector<int> out;
    for (int i = 0; i < points.Count(); ++i)
        out.push_back(points.ValueAt(i));
    EXPECT_EQ(n, points.Count()) << word;
    return out;
}

} // namespace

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

TEST(Italianwords, SyllabifyFindsTheBreaks) {
    struct Case {
        const char* word;
        std::vector<int> points;
    } cases[] = {
        {"casa", {0, 2, 4}},
        {"capra", {0, 2, 5}},
        {"pasta", {0, 2, 5}},
        {"amore", {0, 1, 3, 5}},
        {"terra", {0, 3, 5}},
        {"CASA", {0, 2, 4}},
        {"acqua", {0, 2, 5}},
        {"quaderno", {0, 3, 6, 8}},
        // One syllable gives nothing; the end of a word is not a vowel.
        {"tre", {}},
        {"bar", {}},
        {"", {}},
        // Bytes that are no ASCII letter or digit break like blanks where the
        // scan stops on them; a boundary may also jump past them.
        {"tu, io", {0, 3, 4, 6}},
        {"la casa", {0, 3, 5, 7}},
        {"citt\xE0 bella", {0, 3, 6, 9, 11}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Syllables(c.word), c.points) << c.word;
}

TEST(Italianwords, SyllabifyStaysInsideAnyText) {
    std::mt19937 random(12345);
    const std::string alphabet = "aeiouqlrsbcdt  -\xE0\xE8zZ'";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        clsCInts points;
        clsString(text).Syllabify(points);
        for (int i = 0; i < points.Count(); ++i) {
            EXPECT_GE(points.ValueAt(i), 0) << text;
            EXPECT_LE(points.ValueAt(i), length) << text;
        }
    }
}
