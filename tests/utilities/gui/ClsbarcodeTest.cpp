#include "utilities/gui/Clsbarcode.h"

#include "tests/support/Surface.h"

#include <bitset>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using quilbase::clsString;
using testsupport::Surface;

namespace {

std::string Bytes(const clsString& s) {
    return std::string(s.View());
}

// Widths of the runs of equal colour along row y from x to right.
std::vector<int> Runs(Surface& s, int x, int right, int y) {
    std::vector<int> runs;
    TColor colour = s.At(x, y);
    int start = x;
    for (int i = x + 1; i <= right; ++i) {
        const TColor c = i < right ? s.At(i, y) : ~colour;
        if (c != colour) {
            runs.push_back(i - start);
            start = i;
            colour = c;
        }
    }
    return runs;
}

} // namespace

TEST(Clsbarcode, PatternTableHasThreeWideElementsPerDistinctSymbol) {
    EXPECT_EQ(kCode39Patterns[0], 0x52); // "*"
    EXPECT_EQ(kCode39Patterns[1], 0x58); // "0"
    std::set<int> seen;
    for (std::uint16_t p : kCode39Patterns) {
        EXPECT_EQ(std::bitset<9>(p).count(), 3u) << p;
        EXPECT_LT(p, 1 << 9);
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), std::size(kCode39Patterns));
}

TEST(Clsbarcode, EncodesCode39CharactersAndSkipsOthers) {
    struct Case {
        const char* text;
        std::string encoded;
    } cases[] = {
        {"12AB", "\xFF\x02\x03\x0B\x0C\xFF"},
        {"", "\xFF\xFF"},
        {"09Z", "\xFF\x01\x0A\x24\xFF"},
        // The seven symbols after the letters: values 36 to 42.
        {"-. $/+%", "\xFF\x25\x26\x27\x28\x29\x2A\x2B\xFF"},
        // Lower case, "*" and bytes outside the set have no value.
        {"a*1\xE8z", "\xFF\x02\xFF"},
    };
    clsBarCodeEAN39 code;
    for (const Case& c : cases) {
        code.text = c.text;
        EXPECT_EQ(Bytes(code.GetEncoded()), c.encoded) << c.text;
    }
}

TEST(Clsbarcode, BarWidthsFollowTheRectangleWidth) {
    Surface s(1600, 200, 96);
    s.canvas.Font()->SetName("Arial");
    clsBarCodeEAN39 code;
    code.text = "ABCD1234"; // n = 10 with start and stop
    code.Draw(&s.canvas, TRect(0, 0, 1510, 120), true, 0, 0, 10, 8);

    // Start symbol "*": bar space bar space bar space bar space bar, gap;
    // wide where its pattern bits are set.
    const std::vector<int> runs = Runs(s, 0, 1510, 5);
    ASSERT_GE(runs.size(), 10u);
    const int expected[] = {10, 27, 10, 10, 27, 10, 27, 10, 10};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(runs[i], expected[i]) << "element " << i;
    // Ten symbols of 151 pixels: the last bar ends 10 pixels (the gap) before 1510.
    EXPECT_TRUE(s.Ink(1510 - 11, 5));
    EXPECT_FALSE(s.Ink(1510 - 10, 5));
    EXPECT_FALSE(s.Ink(1520, 5));
}

TEST(Clsbarcode, CharactersUnderTheBarsAndCaptionOnlyWhenGiven) {
    for (const char* caption : {"", "Left\nRight"}) {
        Surface s(800, 200, 96);
        s.canvas.Font()->SetName("Arial");
        s.canvas.Font()->SetSize(10);
        clsBarCodeEAN39 code;
        code.text = "A1";
        code.caption = caption;
        code.Draw(&s.canvas, TRect(0, 0, 600, 150), true, 0, 0, 10, 8);
        EXPECT_EQ(s.canvas.Font()->Size(), 10) << "font restored";

        s.canvas.Font()->SetSize(8);
        const int hc = s.canvas.TextHeight("X");
        s.canvas.Font()->SetSize(10);
        const int hk = s.canvas.TextHeight("X");
        const int barHeight = 150 - hk - hc;
        EXPECT_TRUE(s.AnyInk(TRect(0, barHeight, 600, barHeight + hk))) << "characters";
        EXPECT_EQ(s.AnyInk(TRect(0, 150 - hc, 600, 150)), *caption != 0) << caption;
        if (*caption) {
            // Left part at the left edge, right part ending at the right edge.
            const auto [left, right] = s.InkColumns(TRect(0, 150 - hc, 600, 150));
            EXPECT_LT(left, 5);
            EXPECT_GT(right, 590);
        }
    }
}

// "QUIL 2024" is 11 symbols with start and stop. Rounded up, 800 pixels gave
// narrow 5 and wide 14 (847 pixels); 170 gave wide 3 for narrow 1 (176).
TEST(Clsbarcode, WidthsAreTruncatedSoTheCodeFitsItsRectangle) {
    const struct {
        int width, narrow, wide;
    } cases[] = {{800, 4, 10}, {170, 1, 2}, {1661, 10, 27}, {1660, 9, 24}};
    clsBarCodeEAN39 code;
    code.text = "QUIL 2024";
    for (const auto& c : cases) {
        Surface s(c.width + 100, 60, 96);
        code.Draw(&s.canvas, TRect(0, 0, c.width, 60), true, 0, 0, 6, 6);
        // The start symbol "*": narrow bar, wide space.
        const std::vector<int> runs = Runs(s, 0, c.width + 100, 2);
        ASSERT_GE(runs.size(), 2u) << c.width;
        EXPECT_EQ(runs[0], c.narrow) << c.width;
        EXPECT_EQ(runs[1], c.wide) << c.width;
    }
    // Every width: the last bar ends inside the rectangle.
    for (int width = 1; width <= 1000; ++width) {
        Surface s(width + 100, 60, 96);
        code.Draw(&s.canvas, TRect(0, 0, width, 60), true, 0, 0, 6, 6);
        const auto [left, right] = s.InkColumns(TRect(0, 2, width + 100, 3));
        ASSERT_LT(right, width) << width;
    }
}
