#include "utilities/gui/Clsbarcode.h"

#include "tests/support/Pdfpages.h"
#include "tests/support/Shots.h"
#include "tests/support/Surface.h"
#include "utilities/gui/Utilitiesgrafiche.h"

#include <bitset>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>
#include <utility>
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
        // Small letters are read as capitals (Code 39 has none); "*" and
        // bytes outside the set have no value.
        {"a*1\xE8z", "\xFF\x0B\x02\x24\xFF"},
        {"iban it60", "\xFF\x13\x0C\x0B\x18\x27\x13\x1E\x07\x01\xFF"},
    };
    clsBarCodeEAN39 code;
    for (const Case& c : cases) {
        code.text = c.text;
        EXPECT_EQ(Bytes(code.GetEncoded()), c.encoded) << c.text;
    }
}

TEST(Clsbarcode, BarWidthsFollowTheRectangleWidth) {
    Surface s(1800, 200, 96);
    s.canvas.Font()->SetName("Arial");
    // Under a dark ground: the quiet zones and spaces are painted light.
    s.canvas.Brush()->SetColor(clNavy);
    s.canvas.FillRect(TRect(0, 0, 1800, 200));
    clsBarCodeEAN39 code;
    code.text = "ABCD1234"; // n = 10 with start and stop
    // Ten symbols of 151 tenths and two quiet zones of 100: 1710 pixels.
    code.Draw(&s.canvas, TRect(0, 0, 1710, 120), true, 0, 0, 10, 8);

    // The quiet zone, then the start symbol "*": bar space bar space bar
    // space bar space bar, gap; wide where its pattern bits are set.
    const std::vector<int> runs = Runs(s, 0, 1710, 5);
    ASSERT_GE(runs.size(), 10u);
    const int expected[] = {100, 10, 27, 10, 10, 27, 10, 27, 10, 10};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(runs[i], expected[i]) << "element " << i;
    EXPECT_EQ(s.At(0, 5), clWhite);
    // The last bar ends the gap and the quiet zone, 110 pixels, before 1710;
    // the zone is light to the rectangle's edge.
    EXPECT_EQ(s.At(1710 - 111, 5), clBlack);
    EXPECT_EQ(s.At(1710 - 110, 5), clWhite);
    EXPECT_EQ(s.At(1710 - 1, 5), clWhite);
    EXPECT_EQ(s.At(1710, 5), clNavy);
}

// As found: an amount of 6,50 \x80 scanned as "650", the comma and the euro
// sign dropped in silence. The text a bar code writes is the one a person
// reads, or none: a decimal comma is the point Code 39 holds, and any other
// character it has not is said, naming it. Small letters are written as
// capitals, and how is said too (a scanner reads "RATA" for "rata").
TEST(Clsbarcode, ATextCode39CannotHoldIsNeverWrittenAsAnother) {
    const struct {
        const char* text;
        const char* written; // null: refused
        const char* lacks;
    } cases[] = {
        {"6,50", "6.50", nullptr},
        // As a tester found: "3.372,13" was written "3.372.13".
        {"3.372,13", "3372.13", nullptr},
        {"1.234.567,80 EUR", "1234567.80 EUR", nullptr},
        {"rata 1.2", "RATA 1.2", nullptr},
        {"1.234 / 5,5", "1.234 / 5.5", nullptr},
        {"rata 1 int a", "RATA 1 INT A", nullptr},
        {"6,50 \x80", nullptr, "\x80"},
        {"Int. 3, scala B", nullptr, ","},
        {",5", nullptr, ","},
        {"50%", "50%", nullptr},
        {"caff\xE8", nullptr, "\xE8"},
        {"", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        clsString fault, capitals;
        const clsString written = Code39Text(c.text, fault, &capitals);
        const bool small = std::string_view(c.text).find_first_of("abcdefghijklmnopqrstuvwxyz") !=
                           std::string_view::npos;
        if (c.written) {
            EXPECT_EQ(written.ToStd(), c.written);
            EXPECT_TRUE(fault.IsEmpty()) << fault.ToStd();
            EXPECT_EQ(capitals.ToStd(), small ? "il codice a barre scrive \"" + std::string(c.text) +
                                                    "\" come \"" + c.written +
                                                    "\": Code 39 non ha lettere minuscole"
                                              : std::string());
        } else {
            EXPECT_TRUE(written.IsEmpty());
            EXPECT_TRUE(capitals.IsEmpty()) << capitals.ToStd();
            EXPECT_EQ(fault.ToStd(), "il codice a barre non pu\xF2 scrivere \"" + std::string(c.lacks) +
                                         "\" di \"" + c.text +
                                         "\": Code 39 ha solo cifre, lettere maiuscole, spazio e - "
                                         ". $ / + %");
        }
    }
}

// A rectangle with no room for the bars draws none, and says which room
// it lacks; one with room says nothing.
TEST(Clsbarcode, ARectangleWithoutRoomForTheBarsSaysSo) {
    Surface s(800, 200, 96);
    s.canvas.Font()->SetName("Arial");
    s.canvas.Font()->SetSize(10);
    clsBarCodeEAN39 code;
    code.text = "A1";
    EXPECT_TRUE(code.RoomFault(&s.canvas, TRect(0, 0, 600, 150), true, 0, 0, 10, 8).IsEmpty());
    EXPECT_EQ(code.RoomFault(&s.canvas, TRect(0, 0, 600, 20), true, 0, 0, 10, 8).ToStd(),
              "la cella del codice a barre \"A1\" \xE8 troppo bassa per le barre sopra le cifre: "
              "alzala");
    EXPECT_EQ(code.RoomFault(&s.canvas, TRect(0, 0, 50, 150), true, 0, 0, 10, 8).ToStd(),
              "la cella del codice a barre \"A1\" \xE8 troppo stretta per le sue barre: allargala o "
              "accorcia il testo");
    // A style's cell draws nothing it has no room for, nor a text it cannot
    // hold, and its drawer hears why.
    for (const auto& [text, rect] : {std::pair{"A1", TRect(0, 0, 600, 20)},
                                     std::pair{"6,50 \x80", TRect(0, 0, 600, 150)}}) {
        SCOPED_TRACE(text);
        Surface drawn(800, 200, 96);
        drawn.canvas.Font()->SetName("Arial");
        drawn.canvas.Font()->SetSize(10);
        clsString fault;
        TextDraw({.canvas = &drawn.canvas,
                  .text = text,
                  .rect = rect,
                  .style = kTsBarCode,
                  .indent = 0,
                  .topOffset = 0,
                  .marginX = 0,
                  .marginY = 0,
                  .background = clNone,
                  .barCodeFault = &fault});
        EXPECT_FALSE(fault.IsEmpty());
        EXPECT_FALSE(drawn.AnyInk(TRect(0, 0, 800, 200)));
    }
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

// "QUIL 2024" is 11 symbols with start and stop, 1661 tenths of a narrow
// element, and 200 of quiet zones. Rounded up, 800 pixels gave narrow 5 and
// wide 14 (847 pixels); 190 gave wide 3 for narrow 1 (196).
TEST(Clsbarcode, WidthsAreTruncatedSoTheCodeAndItsQuietZonesFitItsRectangle) {
    const struct {
        int width, narrow, wide;
    } cases[] = {{800, 4, 10}, {190, 1, 2}, {1861, 10, 27}, {1860, 9, 24}};
    clsBarCodeEAN39 code;
    code.text = "QUIL 2024";
    for (const auto& c : cases) {
        Surface s(c.width + 100, 60, 96);
        code.Draw(&s.canvas, TRect(0, 0, c.width, 60), true, 0, 0, 6, 6);
        // The quiet zone, then the start symbol "*": narrow bar, wide space.
        const std::vector<int> runs = Runs(s, 0, c.width + 100, 2);
        ASSERT_GE(runs.size(), 3u) << c.width;
        EXPECT_EQ(runs[0], 10 * c.narrow) << c.width;
        EXPECT_EQ(runs[1], c.narrow) << c.width;
        EXPECT_EQ(runs[2], c.wide) << c.width;
    }
    // Every width: ten narrow elements of light on each side of the bars,
    // inside the rectangle; too narrow a rectangle draws nothing.
    for (int width = 1; width <= 1000; ++width) {
        Surface s(width + 100, 60, 96);
        code.Draw(&s.canvas, TRect(0, 0, width, 60), true, 0, 0, 6, 6);
        const auto [left, right] = s.InkColumns(TRect(0, 2, width + 100, 3));
        if (width < 187) {
            ASSERT_FALSE(s.AnyInk(TRect(0, 0, width + 100, 60))) << width;
            continue;
        }
        const std::vector<int> runs = Runs(s, 0, width + 100, 2);
        const int narrow = runs[1];
        ASSERT_GE(left, 10 * narrow) << width;
        ASSERT_LE(right + 1 + narrow + 10 * narrow, width) << width << " the gap and the zone";
    }
}

// Drawn on a dark ground, as a cell of a coloured slip, the code is read
// back by a scanner as its text in capitals. Before, the bars began at the
// rectangle's edge against the ground, with no quiet zone, and no scanner
// found a start; small letters were dropped.
TEST(Clsbarcode, AScannerReadsTheCodeAsItsTextInCapitals) {
    const struct {
        const char* text;
        int width;
        const char* read;
    } cases[] = {
        {"abc-123", 600, "ABC-123"},
        {"rata 1 int A1", 900, "RATA 1 INT A1"},
        {"IT60X0542811101000000123456", 1800, "IT60X0542811101000000123456"},
    };
    int n = 0;
    for (const auto& c : cases) {
        Surface s(c.width + 40, 140, 96);
        s.canvas.Font()->SetName("Arial");
        s.canvas.Brush()->SetColor(clNavy);
        s.canvas.FillRect(TRect(0, 0, c.width + 40, 140));
        clsBarCodeEAN39 code;
        code.text = c.text;
        code.Draw(&s.canvas, TRect(20, 20, 20 + c.width, 120), true, 0, 0, 8, 6);
        const std::string name = "code39-" + std::to_string(++n) + ".png";
        s.Save(name.c_str());
        const auto read = testsupport::Code39In(testsupport::ShotPath(name));
        if (!read)
            GTEST_SKIP() << "zbarimg cannot be run: the tests' packages (scripts/packages.sh) "
                            "install zbar-tools";
        EXPECT_EQ(*read, std::vector<std::string>{c.read}) << c.text;
    }
}
