/*
 * Runs short checks of clsString storage, flagged assignment, replacement and pattern matching.
 * Each test builds its own strings and shares nothing with the others, so they can run in any
 * order. The assignment and matching tests walk small tables and print the inputs of a row that
 * fails, while the rest check one string step by step.
 */
#include "QuilBase/Clsstring.h"

#include <gtest/gtest.h>

using namespace quilbase;

// A first pass over the storage contract and the statement-text assignment.
TEST(ClsstringSmoke, GrowthAndTheTwoNuls) {
    clsString s;
    // Three bytes reserve 3 + 2 = 5, and growth gives 5 * 3 / 2 + 8 = 15.
    s.Assign("abc", 3, 0);
    EXPECT_EQ(s.Capacity(), 15);
    EXPECT_EQ(s.Length(), 3);
    EXPECT_EQ(s.Buffer()[3], 0);
    EXPECT_EQ(s.Buffer()[4], 0);
    clsString t;
    t += 'x';
    EXPECT_EQ(t.Capacity(), 32);
    EXPECT_EQ(t.Buffer()[1], 0);
    EXPECT_EQ(t.Buffer()[2], 0);
}

TEST(ClsstringSmoke, AssignFlagsNormaliseStatementText) {
    struct Case {
        int flags;
        std::string in, out;
    } cases[] = {
        {1, "a\r\nb", "a  b"},
        {5, "a\r\n\r\nb", "a b"},
        {4, "a  b , c", "a b,c"},
        {7, "  SELECT *\r\n  FROM t  WHERE a = 'x  y'  ", "SELECT* FROM t WHERE a='x  y'"},
        {7, "\r\nab", " ab"},
    };
    for (const auto& c : cases) {
        clsString s;
        s.Assign(c.in.data(), static_cast<int>(c.in.size()), c.flags);
        EXPECT_EQ(s.ToStd(), c.out) << c.flags << " " << c.in;
    }
}

TEST(ClsstringSmoke, ReplaceGrowsAndShrinks) {
    clsString s("aXa");
    s.Replace("a", "bb");
    EXPECT_EQ(s.ToStd(), "bbXbb");
    s.Replace("bb", "");
    EXPECT_EQ(s.ToStd(), "X");
    clsString w("concat cat");
    // The "cat" inside "concat" stays because a letter stands before it.
    w.Replace("cat", "dog", false, true, true);
    EXPECT_EQ(w.ToStd(), "concat dog");
}

TEST(ClsstringSmoke, LikeMatching) {
    struct Case {
        const char *text, *pattern;
        int want;
    } cases[] = {
        {"abcdef", "abc%", 1}, {"xxabc", "%abc", 1}, {"xabcx", "%abc%", 1},
        {"axbyc", "a%b%c", 1}, {"abxab", "ab", 1},   {"abx", "ab", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clsString(c.text).Match(c.pattern, clsString::kMatchLike), c.want)
            << c.text << " " << c.pattern;
}
