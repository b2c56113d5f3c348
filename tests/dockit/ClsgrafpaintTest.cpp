/*
 * Paints a chart onto a 400 by 300 surface and probes pixels and small rectangles to check the
 * page, grid, flags, selection frame, links, texts and pictures. The fixture gives a test its own
 * graph and surface; the test adds boxes, sets their state, calls Paint and reads the colours
 * back. Repeated paints go over the same surface, so a check that something has gone rests on the
 * page being painted white again first.
 */
#include "dockit/Clsgraf.h"
#include "platform/vcl/gui/Images.h"
#include "tests/support/Surface.h"
#include "tests/support/TempDir.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

using namespace quilgrafica;
using testsupport::Surface;

namespace {

// TColor keeps red in the low byte and blue in the high one, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr TColor kLime = 0x00FF00;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;

class FlowchartPaint : public ::testing::Test {
protected:
    void SetUp() override {
        // Add makes boxes by the name of their kind, so the kinds have to be registered before a
        // test body runs.
        RegisterBoxKinds();
        graf.SetPage(400, 300, 0, 0);
        graf.GridAlignTo = false; // exact places for the probes
    }

    // The kind must be a registered one, as the new box is used without a null check. Name and
    // frame are set before the box joins the graph, and the caller gets the pointer that AddBox
    // returns.
    clsBox* Add(const char* kind, const char* name, TRect frame) {
        clsBox* box = CreateBoxOfKind(&graf, kind);
        box->Name = name;
        box->Frame = frame;
        return graf.AddBox(box);
    }

    void Paint(bool drawFlags = false, bool showText = false, bool showName = false) {
        graf.Paint(&surface.canvas, true, drawFlags, showText, showName);
    }

    // Pixels of r darker than the frame and shadow greys: text ink.
    int DarkPixels(const TRect& r) {
        int dark = 0;
        // Right and Bottom are left out, here and in Holds, so neighbouring probes do not share
        // pixels.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) {
                TColor c = surface.At(x, y);
                // All three channels must be dark. Pure red or blue has one channel at 255 and so
                // is not counted as text.
                if (GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80) ++dark;
            }
        return dark;
    }

    // Looks for the exact colour: a pixel blended with its surroundings does not match.
    bool Holds(const TRect& r, TColor colour) {
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                if (surface.At(x, y) == colour) return true;
        return false;
    }

    clsGraf graf{nullptr};
    Surface surface{400, 300, 96};
};

} // namespace

TEST_F(FlowchartPaint, AnEmptyGraphPaintsAWhitePageAndItsGrid) {
    // The page starts out red, so the check below also shows that Paint covers all of it: any red
    // left over would be ink.
    surface.canvas.Brush()->SetColor(clRed);
    surface.canvas.FillRect(TRect(0, 0, 400, 300));
    Paint();
    EXPECT_FALSE(surface.AnyInk(TRect(0, 0, 400, 300)));
    graf.GridShow = true;
    Paint();
    EXPECT_TRUE(surface.AnyInk(TRect(0, 0, 400, 300)));
}

TEST_F(FlowchartPaint, FlagsAreRaisedOrLoweredByTheLastRun) {
    // Shadow width 3: a raised flag fills (l-18, t-30)-(l, t-18), a lowered
    // one (l-30, t)-(l-18, t+18).
    clsBox* box = Add("clsBoxRectangle", "a", TRect(100, 100, 160, 140));
    clsBox* line = Add("clsBoxLine", "l", TRect(300, 100, 350, 150));
    // With l = 100 and t = 100 the raised fill is (82, 70)-(100, 82) and the lowered one (70,
    // 100)-(82, 118). The probes lie 2 pixels inside, clear of the outlines.
    const TRect raised(84, 72, 98, 80), lowered(72, 102, 80, 116);
    const TRect lineRaised(284, 72, 298, 80), lineLowered(272, 102, 280, 116);
    // The line box asks for a raised flag throughout, so its empty probes show that its kind is
    // what keeps the flag away.
    line->RunState = 2;

    struct Case {
        int state;
        bool drawFlags;
        bool lime, red;
    };
    const Case cases[] = {
        {0, true, false, false},
        {2, true, true, false},
        {3, true, false, true},
        {2, false, false, false}, // flags only when asked
    };
    // The rows share one surface: the lime of the second row must be gone again when the third
    // expects red alone.
    for (const Case& c : cases) {
        box->RunState = c.state;
        Paint(c.drawFlags);
        EXPECT_EQ(Holds(raised, kLime), c.lime) << c.state;
        EXPECT_EQ(Holds(lowered, kRed), c.red) << c.state;
        EXPECT_FALSE(surface.AnyInk(lineRaised)) << "a line box never shows a flag";
        EXPECT_FALSE(surface.AnyInk(lineLowered));
    }
    box->RunState = 2;
    Paint(true);
    // The staff stands on the box's left edge, x = 100, beside the fill.
    EXPECT_TRUE(surface.Ink(100, 80)) << "the staff of the raised flag";
    box->RunState = 3;
    Paint(true);
    // The lowered staff lies along the box's top edge, y = 100. At x = 85 the probe is between the
    // fill, which ends at 82, and the box.
    EXPECT_TRUE(surface.Ink(85, 100)) << "the staff of the lowered flag";
}

TEST_F(FlowchartPaint, TheSelectedBoxGetsABlueFrameOutsideIt) {
    // Shadow width 3: the frame runs 6 outside the box, 3 wide.
    clsBox* box = Add("clsBoxRectangle", "a", TRect(100, 100, 160, 140));
    clsBox* line = Add("clsBoxLine", "l", TRect(250, 100, 300, 150));
    Paint();
    // The graph has no links, which also draw in blue, so any blue found in this test comes from
    // the selection.
    EXPECT_FALSE(Holds(TRect(90, 90, 100, 150), kBlue));
    graf.Selected = box;
    Paint();
    // For the box at (100, 100) the left and top bands lie near 94, within probes running from 92
    // to 98.
    EXPECT_TRUE(Holds(TRect(92, 118, 98, 122), kBlue)) << "left side";
    EXPECT_TRUE(Holds(TRect(128, 92, 132, 98), kBlue)) << "top side";
    EXPECT_TRUE(Holds(TRect(162, 118, 168, 122), kBlue)) << "right side";
    EXPECT_FALSE(Holds(TRect(102, 102, 158, 138), kBlue)) << "nothing inside the box";
    graf.Selected = line;
    Paint();
    EXPECT_FALSE(Holds(TRect(240, 90, 310, 160), kBlue)) << "a line box has no frame";
}

TEST_F(FlowchartPaint, LinksBetweenBoxesSideBySideRunBelowAndAboveTheCentres) {
    // L = 3: the link from a runs 6 below the centres, the link back 6 above.
    clsBox* a = Add("clsBoxRectangle", "a", TRect(20, 100, 80, 140));
    clsBox* b = Add("clsBoxRectangle", "b", TRect(200, 100, 260, 140));
    a->Connect(b);
    Paint();
    // Both centres are at y = 120, so the outgoing link runs at 126 and the one back at 114. x =
    // 140 is halfway between the facing edges, 80 and 200.
    EXPECT_EQ(surface.At(140, 126), kBlue) << "the line in LinkLineColor";
    EXPECT_EQ(surface.At(80, 126), kRed) << "the source square on a's right edge";
    EXPECT_EQ(surface.At(200, 126), kBlue) << "the target circle on b's left edge";
    EXPECT_NE(surface.At(140, 114), kBlue) << "no link back yet";

    b->Connect(a);
    Paint();
    EXPECT_EQ(surface.At(140, 114), kBlue);
    EXPECT_EQ(surface.At(200, 114), kRed) << "b's square on its left edge";
    EXPECT_EQ(surface.At(80, 114), kBlue) << "the circle on a's right edge";
}

TEST_F(FlowchartPaint, LinkEndsFollowTheGrid) {
    graf.GridAlignTo = true; // 40 columns over 400: steps of 10, plus 1
    clsBox* a = Add("clsBoxRectangle", "a", TRect(20, 100, 80, 140));
    clsBox* b = Add("clsBoxRectangle", "b", TRect(200, 100, 260, 140));
    a->Connect(b);
    Paint();
    // The snap goes down to the cell's start: 80 gives 8 x 10 + 1 = 81 and 126 gives 12 x 10 + 1 =
    // 121. The target end at 200 becomes 201.
    EXPECT_EQ(surface.At(81, 121), kRed) << "(80, 126) snapped to (81, 121)";
    EXPECT_EQ(surface.At(201, 121), kBlue);
}

TEST_F(FlowchartPaint, BoxTextsShowTheNameTheTextOrBoth) {
    const TRect frame(50, 50, 250, 200);
    const TRect inside(60, 60, 240, 190);
    // What a box shows, painted alone; the text of another box painted with
    // its name only is the reference.
    auto shown = [&](const char* name, const char* text, bool showText, bool showName) {
        // Without this the boxes of earlier calls would still be in the graph and paint into the
        // same frame.
        graf.Clear();
        clsBox* box = Add("clsBoxRectangle", name, frame);
        box->Text = text;
        Paint(false, showText, showName);
        surface.canvas.Release();
        // The copy starts 10 pixels inside the frame, leaving the border out. It has its own
        // pixels, so later paints do not change it.
        return surface.image.copy(inside.Left, inside.Top, inside.Width(), inside.Height());
    };
    const QImage both = shown("A", "B", true, true);
    const QImage textOnly = shown("A", "B", true, false);
    const QImage nameOnly = shown("A", "B", false, true);
    EXPECT_EQ(both, shown("A\nB", "", false, true)) << "name and text on two lines";
    EXPECT_EQ(textOnly, shown("B", "", false, true)) << "the text alone";
    EXPECT_EQ(nameOnly, shown("A", "", false, true));
    EXPECT_EQ(shown("A", "", true, true), nameOnly) << "an empty text adds no line";
    // Called for its painting alone; DarkPixels then reads the surface itself.
    shown("A", "B", false, false);
    EXPECT_EQ(DarkPixels(inside), 0) << "neither: no text";
    shown("A", "B", true, true);
    // Blank pictures would satisfy the equalities above too; this shows that text is really drawn.
    EXPECT_GT(DarkPixels(inside), 0);
}

TEST_F(FlowchartPaint, ExtremeNumbersFromATextPaintWithoutOverflow) {
    const char* const big = "2147483647";
    // With the negative edge, the frame's numbers lie 4294967295 apart, more than an int can hold.
    for (const char* edge : {"2147483647", "-2147483648"}) {
        clsGraf loaded(nullptr);
        const std::string frame = std::string("Frame=") + edge + "," + edge + "," + big + "," + big;
        clsConfig lines;
        // The two boxes link to each other, so the link ends are also worked out from these
        // extreme frames.
        for (const std::string& line :
             {std::string("clsBox.Type=clsBoxRectangle"), std::string("{"), std::string("Name=a"),
              frame, std::string("LinkSize=") + edge, std::string("ShadowWidth=") + edge,
              std::string("Link=b"), std::string("}"), std::string("clsBox.Type=clsBoxRectangle"),
              std::string("{"), std::string("Name=b"), std::string("Frame=-2147483648,0,0,0"),
              std::string("Link=a"), std::string("}")})
            lines.AddValue(clsString(line.c_str()), 1);
        loaded.Load(lines);
        ASSERT_EQ(loaded.GetBoxCount(), 2);
        // States 2 and 3 take both flag drawings through the extreme coordinates.
        loaded.GetBox(0)->RunState = 2;
        loaded.GetBox(1)->RunState = 3;
        // INT_MIN has no positive counterpart in an int, so even negating this width would
        // overflow.
        loaded.GetBox(1)->ShadowWidth = INT_MIN;
        loaded.Selected = loaded.GetBox(0);
        // A width of 400 gives columns of 10 for the Chars2X check: 214748365 x 10 + 1 =
        // 2147483651, which less 4294967296 is -2147483645.
        loaded.SetPage(400, 300, 0, 0);
        loaded.Paint(&surface.canvas, true, true, true, true);
        // Painted a second time so that the selection frame is worked out for both boxes.
        loaded.Selected = loaded.GetBox(1);
        loaded.Paint(&surface.canvas, true, true, true, true);
        // c x 10 + 1 beyond the int range: taken in 64 bits, cut to 32.
        EXPECT_EQ(loaded.Chars2X(INT_MAX / 10 + 1), -2147483645);
    }
}

TEST_F(FlowchartPaint, APictureBoxStretchesItsFileOverTheRectangle) {
    testsupport::TempDir folder;
    const std::string path = folder.File("green.bmp");
    TBitmap green;
    green.SetSize(4, 4);
    green.Canvas()->Brush()->SetColor(clLime);
    green.Canvas()->FillRect(TRect(0, 0, 4, 4));
    green.SaveToFile(path.c_str());

    // The cast is valid because the kind asked for makes a clsBoxPicture; the two must be changed
    // together.
    auto* picture =
        static_cast<clsBoxPicture*>(Add("clsBoxPicture", "p", TRect(100, 100, 200, 180)));
    Paint();
    EXPECT_NE(surface.At(150, 140), clLime) << "no file: the plain rectangle";
    // A file that cannot be found raises nothing: the box paints as if it had no file name.
    picture->FileName = (folder.Path() + "/missing.bmp").c_str();
    Paint();
    EXPECT_NE(surface.At(150, 140), clLime);
    picture->FileName = path.c_str();
    Paint();
    EXPECT_EQ(surface.At(150, 140), clLime);
    // The bitmap is 4 by 4 and the box 100 by 80, so green in this corner as well as the middle
    // shows stretching, not a small copy.
    EXPECT_EQ(surface.At(101, 101), clLime);
    EXPECT_NE(surface.At(210, 140), clLime) << "nothing outside the frame";
}
