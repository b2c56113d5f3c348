#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"

#include <gtest/gtest.h>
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

TEST(Hyphenation, SyllabifyFindsTheBreaks) {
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

TEST(Hyphenation, SyllabifyStaysInsideAnyText) {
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
