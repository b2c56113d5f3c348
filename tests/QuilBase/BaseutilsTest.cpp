/*
 * Pins the edge cases of the text, byte, search, power-of-ten, vowel, grid and log-line helpers.
 * Where a rule has many cases, a test walks a table or string of inputs and streams the input into
 * the failure message, so a broken row can be told from its neighbours. The checks are non-fatal,
 * so one wrong answer does not hide the later ones. The tests share no state and can run in any
 * order.
 */
#include "QuilBase/Baseutils.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

using namespace quilbase;

TEST(Baseutils, CompareTextFollowsCaseRules) {
    EXPECT_EQ(CompareText("abc", "ABC", -1, true), 1);
    EXPECT_EQ(CompareText("abc", "ABC", -1, false), 0);
    // The limit of 2 leaves the differing third characters out; a limit of -1 compares the whole
    // texts.
    EXPECT_EQ(CompareText("abc", "abd", 2, true), 0);
    EXPECT_EQ(CompareText("ab", "abc", -1, true), -1);
    EXPECT_EQ(CompareText("abc", "abx", -1, false), 'C' - 'X'); // difference, not -1
    EXPECT_EQ(CompareText(nullptr, nullptr, -1, true), 0);
    EXPECT_EQ(CompareText(nullptr, "a", -1, true), -1);
    EXPECT_EQ(CompareText("a", nullptr, -1, true), 1);
    // A limit of 0 compares nothing, so even different texts are equal.
    EXPECT_EQ(CompareText("x", "y", 0, true), 0);
    // Accented bytes have no case: e acute and E acute differ.
    EXPECT_NE(CompareText("\xE9", "\xC9", -1, false), 0);
}

TEST(Baseutils, CompareBytesSeesInnerNuls) {
    EXPECT_EQ(CompareBytes("a\0b", "a\0b", 3, true), 0);
    // The only difference lies behind the NUL, so a comparison that stopped there would answer 0.
    EXPECT_LT(CompareBytes("a\0a", "a\0b", 3, true), 0);
    EXPECT_EQ(CompareBytes("aB", "Ab", 2, false), 0);
}

TEST(Baseutils, FindInSortedIntsAnswersLastNotAbove) {
    const int v[] = {10, 20, 30, 40, 50, 60, 70};
    struct Case {
        // Both bounds are indexes that belong to the search: key 35 in 0..6 gives 2, the place of
        // 30, and key 5 gives -1 because even the first value is above it.
        int key, lo, hi, want;
    } cases[] = {
        {5, 0, 6, -1}, {10, 0, 6, 0}, {99, 0, 6, 6}, {70, 0, 6, 6}, {35, 0, 6, 2},
        {40, 0, 6, 3}, {65, 0, 6, 5}, {15, 0, 1, 0}, {25, 0, 2, 1}, {12, 0, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindInSortedInts(c.key, v, c.lo, c.hi), c.want) << c.key;
}

TEST(Baseutils, PowersOfTenAndTheirLimits) {
    EXPECT_EQ(Baseutils::P10(0), 1.0);
    EXPECT_EQ(Baseutils::P10(11), 1e11);
    // 18 is the last exponent whose power fits a signed 64-bit integer, so 19 must fail below.
    EXPECT_EQ(Baseutils::Pow10(18), 1000000000000000000LL);
    struct Case {
        int n;
        bool p10;
        const char* text;
    } bad[] = {{12, true, "Baseutils::P10"},
               {-1, true, "Baseutils::P10"},
               {19, false, "Baseutils::Pow10"},
               {-1, false, "Baseutils::Pow10"}};
    for (const auto& c : bad) {
        try {
            if (c.p10)
                Baseutils::P10(c.n);
            else
                Baseutils::Pow10(c.n);
            // Reached only when the call returned instead of throwing.
            ADD_FAILURE() << "no error for " << c.n;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(Baseutils, ByteOrderAndReversal) {
    EXPECT_EQ(gIsLittleEndian, IsLittleEndian());
    // An array, not a pointer to the literal, because the bytes are reversed in place.
    char b[] = "abcd";
    ReverseBytes(b, 4);
    EXPECT_EQ(std::string(b), "dcba");
    ReverseBytes(b, 0);
    EXPECT_EQ(std::string(b), "dcba");
}

TEST(Baseutils, IsVowelOfTheSyllableSplitter) {
    for (char c : std::string("aeiouyjAEIOUYJ\xE0\xE8\xE9\xEC\xF2\xF9\xC0\xC8\xC9\xCC\xD2\xD9"))
        EXPECT_TRUE(quilbase::IsVowel(c)) << int(static_cast<unsigned char>(c));
    // The length of 15 covers the whole literal: eleven ASCII characters and four high bytes.
    for (char c : std::string("bqlrzBZ0 '-\xEF\xBF\xBD\xE7", 15))
        EXPECT_FALSE(quilbase::IsVowel(c)) << int(static_cast<unsigned char>(c));
    EXPECT_FALSE(quilbase::IsVowel('\0')); // the end of a word is no vowel
}

TEST(Baseutils, SnapCutsTowardZeroToAMultipleOfTheStep) {
    const struct {
        int value, step, snapped;
    } cases[] = {
        {13, 8, 8},  {16, 8, 16}, {7, 8, 0},    {-13, 8, -8}, // toward zero, not down
        {13, 1, 13}, {13, 0, 13}, {13, -8, 13},               // no grid below 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(Snap(c.value, c.step), c.snapped) << c.value << " by " << c.step;
}

TEST(Baseutils, OneLogLineKeepsAnyTextToOneLineOfItsBound) {
    const struct {
        // A std::string rather than a C string, so that the row with an inner NUL keeps its full
        // 10 bytes. Each control byte becomes one space, which is why \r\n leaves two.
        std::string text;
        std::size_t max;
        std::string line;
    } cases[] = {
        {"request from 1.2.3.4:5 failed", 400, "request from 1.2.3.4:5 failed"},
        {"first\r\nforged\tline\x01", 400, "first  forged line "},
        {std::string("nul\0inside", 10), 400, "nul inside"},
        {"abcdef", 3, "abc"},
        {"", 400, ""},
        {"\x7f", 400, " "},
        {"caff\xC3\xA8", 400, "caff\xC3\xA8"}, // bytes of a UTF-8 letter stay
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneLogLine(c.text, c.max), c.line) << c.text;
    // Without a second argument the bound is kLogLineBytes.
    EXPECT_EQ(OneLogLine(std::string(5000, 'x')).size(), kLogLineBytes);
}
