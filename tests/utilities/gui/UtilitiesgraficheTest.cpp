/*
 * Exercises the drawing helpers by letting them paint on an in-memory Surface of a chosen
 * resolution and reading back single pixels or the extent of the ink. The conversion, rectangle,
 * font and image helpers are compared by value instead. Most text tests go through Text, which
 * fills a parameter block, hands it to TextDraw and returns the height used; expected heights are
 * built from the measured line height, so they follow the font. FitText is checked by measuring
 * its result again with Text on the same canvas, whose font it may have made smaller. The last
 * test draws many styles on one sheet, saves it as a picture and probes a few points.
 */
#include "utilities/gui/Utilitiesgrafiche.h"

#include "QuilBase/Clscstrings.h"
#include "platform/vcl/core/Streams.h"
#include "platform/vcl/gui/Jpeg.h"
#include "tests/support/Surface.h"
#include "utilities/gui/Clsbarcode.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using quilbase::clsString;
using testsupport::Surface;

namespace {

// A surface whose canvas font is the pinned Liberation Sans (Arial) of 10
// points, black.
struct TextSurface : Surface {
    TextSurface(int width, int height) : Surface(width, height, 96) {
        canvas.Font()->SetName("Arial");
        canvas.Font()->SetSize(10);
        canvas.Font()->SetColor(clBlack);
    }
    // Measured with whatever font the canvas holds at the time of the call, so ask for it before
    // anything changes the size.
    int LineHeight() { return canvas.TextHeight("M"); }
};

// TextDraw with the parameter block's defaults and no frame.
int Text(TCanvas* canvas, const char* text, const TRect& r, int style, bool measure = false,
         TColor background = clNone, int options = 0) {
    clsTextOutUG block;
    block.canvas = canvas;
    block.text = text;
    block.rect = r;
    block.style = style;
    block.measureOnly = measure;
    block.background = background;
    block.options = options;
    // The result counts from the rectangle's top and includes the top offset and margin, so one
    // line gives 2 + line height. It can be more than the rectangle's own height.
    return TextDraw(block);
}

} // namespace

// --- Conversions and geometry ---------------------------------------------------

TEST(Utilitiesgrafiche, ConversionsBetweenDmmAndPixels) {
    // 254 tenths of a millimetre are one inch, so at each resolution that length must give exactly
    // the dots per inch: 96 here and 600 on the page.
    Surface screen(4, 4, 96);
    Surface page(4, 4, 600);
    // The conversions run while the table is being built; the loop only compares. With a step of
    // 4, 254 is first rounded to 256 (63.5 steps become 64) and only then converted, giving 605
    // pixels at 600 dpi instead of 600. A step of 0 means no rounding to steps. In the millimetre
    // case 254 / 10 is an integer division, so 25 goes in and the expected value is computed from
    // 250 tenths.
    struct Case {
        const char* what;
        int got;
        int expected;
    } cases[] = {
        {"254 dmm at 96 dpi", DmmToPixels(&screen.canvas, 254), 96},
        {"254 dmm at 600 dpi", DmmToPixels(&page.canvas, 254), 600},
        {"snapped to 4: 254 -> 256", DmmToPixels(&page.canvas, 254, 4), MulDiv(256, 600, 254)},
        {"dmm 0", DmmToPixels(&screen.canvas, 0), 0},
        {"null canvas", DmmToPixels(nullptr, 254), 0},
        {"96 pixels", PixelsToDmm(&screen.canvas, 96), 254},
        {"96 pixels, step 4", PixelsToDmm(&screen.canvas, 96, 4), 256},
        {"96 pixels, step 0", PixelsToDmm(&screen.canvas, 96, 0), 254},
        {"pixels 0", PixelsToDmm(&screen.canvas, 0, 4), 0},
        {"pixels, null canvas", PixelsToDmm(nullptr, 96), 0},
        {"25.4 mm", MmToPixels(&screen.canvas, 254 / 10), MulDiv(250, 96, 254)},
        {"mm, null canvas", MmToPixels(nullptr, 10), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(Utilitiesgrafiche, InsideRectVariants) {
    const TRect a(0, 0, 10, 10);
    // A point is inside when left <= x < right and top <= y <= bottom: the right edge is out, the
    // bottom edge is in. Two rectangles match when a corner of one lies in the other, so a tall
    // strip crossing a from above to below, with no corner in either, gives false although they
    // overlap. A rectangle that starts at x = 10 fails by the same right-edge rule.
    struct Case {
        const char* what;
        bool got;
        bool expected;
    } cases[] = {
        {"point on the right edge", InsideRect(a, 10, 5), false},
        {"point on the bottom edge", InsideRect(a, 5, 10), true},
        {"point at the top-left corner", InsideRect(a, 0, 0), true},
        {"point left of it", InsideRect(a, -1, 5), false},
        {"b's corner inside a", InsideRect(a, TRect(5, 5, 20, 20)), true},
        {"a's corner inside b", InsideRect(a, TRect(-5, -5, 3, 3)), true},
        {"b starts at a's right edge", InsideRect(a, TRect(10, 0, 20, 10)), false},
        {"overlap without a corner inside", InsideRect(a, TRect(5, -5, 8, 20)), false},
        {"loose coordinates", InsideRect(0, 0, 10, 10, 9, 9, 12, 12), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    TRect r(1, 2, 3, 4);
    // All four sides move by the same amounts and the rectangle is changed in place, so its size
    // of 2 by 2 stays.
    MoveRect(r, 10, -2);
    EXPECT_EQ(r, TRect(11, 0, 13, 2));
}

// --- Canvas state ---------------------------------------------------------------

TEST(Utilitiesgrafiche, NestedPushCanvasRestoresInReverseOrder) {
    Surface s(4, 4, 96);
    TCanvas& c = s.canvas;
    c.Pen()->SetColor(clRed);
    c.Brush()->SetColor(clBlue);
    c.Font()->SetSize(9);
    {
        clsPushCanvas outer(&c);
        c.Pen()->SetColor(clGreen);
        c.Font()->SetSize(20);
        {
            // The inner guard saves what the outer block has set, not the first state. On leaving,
            // the pen goes back to green and the font to 20, while the brush goes back to blue
            // because the outer block never touched it.
            clsPushCanvas inner(&c);
            c.Pen()->SetColor(clYellow);
            c.Brush()->SetColor(clAqua);
            c.Font()->SetSize(30);
        }
        EXPECT_EQ(c.Pen()->Color(), clGreen);
        EXPECT_EQ(c.Brush()->Color(), clBlue);
        EXPECT_EQ(c.Font()->Size(), 20);
    }
    // The outer guard has now run as well, and the values set before both blocks are back.
    EXPECT_EQ(c.Pen()->Color(), clRed);
    EXPECT_EQ(c.Font()->Size(), 9);
    clsPushCanvas none(nullptr); // saves nothing, restores nothing
}

// --- Frames and grids -------------------------------------------------------------

TEST(Utilitiesgrafiche, SmartFrameLinesSecondLinesBandsAndRaisedEdge) {
    const TRect r(20, 20, 80, 60);
    // A point to read after drawing and the colour it must have. White probes matter as much as
    // the others: they show that a line, band or fill did not go where it should not.
    struct Probe {
        int x, y;
        TColor colour;
    };
    // 0x55C is 0x554 plus the bit 0x8, which asks for a second top line. It appears only with an
    // inset: with dy2 = 3 it lies at y = 20 + 3 = 23. A shadow band of 5 lies outside the
    // rectangle, from x = 80 on, and starts lower than the top edge, so (82, 27) is gray and (82,
    // 22) still white. The middle line runs down the centre at x = (20 + 80) / 2 = 50.
    struct Case {
        const char* what;
        int flags, dx2, dy2, penWord;
        std::vector<Probe> probes;
    } cases[] = {
        {"four single lines",
         0x554,
         0,
         0,
         0,
         {{50, 20, clBlack},
          {80, 40, clBlack},
          {50, 60, clBlack},
          {20, 40, clBlack},
          {50, 40, clWhite},
          {50, 23, clWhite}}},
        {"second top line needs an inset",
         0x55C,
         0,
         0,
         0,
         {{50, 20, clBlack}, {50, 23, clWhite}, {50, 57, clWhite}}},
        {"second top line inset by 3",
         0x55C,
         3,
         3,
         0,
         {{50, 20, clBlack}, {50, 23, clBlack}, {50, 57, clWhite}, {23, 40, clWhite}}},
        {"no frame bits: nothing", 0x400, 3, 3, 1, {{50, 20, clWhite}, {50, 40, clWhite}}},
        {"drop shadow of 5",
         kTsShadowRight | kTsShadowBottom,
         0,
         0,
         0,
         {{82, 27, clGray},
          {82, 22, clWhite},
          {27, 62, clGray},
          {22, 62, clWhite},
          {83, 63, clGray},
          {50, 40, clWhite}}},
        {"middle line",
         0x4,
         0,
         0,
         kToMiddleLine,
         {{50, 40, clBlack}, {50, 59, clWhite}, {49, 40, clWhite}}},
        {"raised edge",
         kTsRaised,
         0,
         0,
         0,
         {{50, 59, clGray},
          {79, 40, clGray},
          {50, 40, clYellow},
          {50, 21, clWhite},
          {21, 40, clWhite}}},
        // The edge's white pen must not carry over to the middle line.
        {"raised edge with a middle line",
         kTsRaised,
         0,
         0,
         kToMiddleLine,
         {{50, 40, clBlack}, {50, 30, clBlack}, {30, 21, clWhite}, {79, 40, clGray}}},
    };
    for (const Case& c : cases) {
        Surface s(100, 100, 96);
        // The raised edge has a white side that could not be seen on the white surface, so the
        // ground is painted yellow first. The yellow left in the middle also shows that the style
        // itself fills nothing.
        if (c.flags == kTsRaised) {
            s.canvas.Brush()->SetColor(clYellow);
            s.canvas.FillRect(TRect(0, 0, 100, 100));
        }
        // No pen colour is passed, so the lines come out in the default one, which the probes
        // expect to be black.
        DrawSmartFrame({.canvas = &s.canvas,
                        .flags = c.flags,
                        .rect = r,
                        .dx2 = c.dx2,
                        .dy2 = c.dy2,
                        .bandWidth = 5,
                        .bandColour = clGray,
                        .penWord = c.penWord});
        for (const Probe& p : c.probes)
            EXPECT_EQ(s.At(p.x, p.y), p.colour) << c.what << " at " << p.x << "," << p.y;
    }
}

TEST(Utilitiesgrafiche, SmartFrameFillAndDashedPenKeepTheCanvasTools) {
    Surface s(100, 100, 96);
    s.canvas.Pen()->SetWidth(3);
    s.canvas.Brush()->SetColor(clAqua);
    // The pen word packs the style above its low bits; without the shift the value would land in
    // bits read as something else.
    const int dashed = psDot << kToPenStyleShift;
    DrawSmartFrame({.canvas = &s.canvas,
                    .flags = 0x554,
                    .rect = TRect(10, 10, 50, 50),
                    .bandColour = clGray,
                    .fill = clYellow,
                    .penWord = dashed});
    EXPECT_EQ(s.At(30, 30), clYellow);
    EXPECT_EQ(s.At(50, 50), clYellow) << "the fill takes in the right and bottom edge";
    EXPECT_EQ(s.At(30, 12), clYellow) << "a dotted line is one pixel wide";
    // The frame draws with its own width, style and fill, so the canvas must come back with the
    // caller's tools: the width of 3, the solid style and the aqua brush.
    EXPECT_EQ(s.canvas.Pen()->Width(), 3);
    EXPECT_EQ(s.canvas.Pen()->Style(), psSolid);
    EXPECT_EQ(s.canvas.Brush()->Color(), clAqua);

    Surface white(40, 40, 96);
    ClearCanvas(&white.canvas, 40, 40); // leaves the canvas as it is
    EXPECT_FALSE(white.AnyInk(TRect(0, 0, 40, 40)));
}

TEST(Utilitiesgrafiche, GridDrawnTwiceErasesItself) {
    Surface s(200, 100, 96);
    s.canvas.Font()->SetName("Arial");
    // 200 pixels over 20 columns and 100 over 10 rows make cells of 10 by 10, so column 5 lies at
    // x = 50 and row 3 at y = 30. At (50, 50) column 5 meets row 5, and the second line undoes the
    // first.
    DrawGrid(&s.canvas, 200, 100, 20, 10, clBlack);
    EXPECT_TRUE(s.Ink(50, 45)) << "column 5";
    EXPECT_TRUE(s.Ink(75, 30)) << "row 3";
    EXPECT_FALSE(s.Ink(50, 50)) << "a crossing is drawn twice";
    // The drawing mode that lets lines cancel out must not stay on the canvas, or later drawing
    // would come out wrong.
    EXPECT_EQ(s.canvas.Pen()->Mode(), pmCopy);
    DrawGrid(&s.canvas, 200, 100, 20, 10, clBlack);
    // The lines are gone; the numbers are text and stay.
    EXPECT_FALSE(s.AnyInk(TRect(30, 20, 200, 100)));
    Surface none(200, 100, 96);
    // With no columns there is no cell width to compute, and the whole grid is left out, rows and
    // numbers included.
    DrawGrid(&none.canvas, 200, 100, 0, 10, clBlack);
    EXPECT_FALSE(none.AnyInk(TRect(0, 0, 200, 100)));
}

TEST(Utilitiesgrafiche, PixelStretchBitmapEnlargesTheZeroBits) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf1bit);
    bitmap.SetSize(8, 2);
    // The highest bit is the leftmost pixel: 0x7F clears only pixel 0, while 0xFE in the next row
    // clears only pixel 7.
    static_cast<unsigned char*>(bitmap.ScanLine(0))[0] = 0x7F; // pixel 0 black
    static_cast<unsigned char*>(bitmap.ScanLine(1))[0] = 0xFE; // pixel 7 black
    Surface s(100, 100, 96);
    // Each bit becomes a block of 80 / 8 = 10 by 40 / 2 = 20 pixels. Pixel 0 of row 0 covers x 10
    // to 19 and y 10 to 29, so (19, 29) is its last point and (20, 10) already belongs to the next
    // bit. Pixel 7 of row 1 starts at (80, 30).
    PixelStretchBitmap(&s.canvas, &bitmap, 10, 10, 80, 40);
    EXPECT_EQ(s.At(10, 10), clBlack);
    EXPECT_EQ(s.At(19, 29), clBlack);
    EXPECT_EQ(s.At(20, 10), clWhite);
    EXPECT_EQ(s.At(85, 35), clBlack);
    EXPECT_EQ(s.At(85, 25), clWhite);
    EXPECT_EQ(s.At(10, 30), clWhite);
}

TEST(Utilitiesgrafiche, NewFontSelectsIntoTheCanvasFont) {
    Surface s(4, 4, 300);
    // The fourth argument is a weight: 1 gives bold here and 400 does not. The last one is the
    // orientation in tenths of a degree, so 450 is 45 degrees.
    TFont* font = NewFont(&s.canvas, "Arial", 12, 1, clRed, true, false, true, 450);
    // The font returned is the canvas's own, so the caller must not delete it, and the next
    // NewFont on the same canvas changes it.
    ASSERT_EQ(font, s.canvas.Font());
    EXPECT_EQ(font->Name(), "Arial");
    // A negative height means the character height without the leading: 12 points at 300 dpi are
    // 12 * 300 / 72 = 50 pixels, so -50.
    EXPECT_EQ(font->Height(), -MulDiv(12, 300, 72));
    EXPECT_TRUE(font->Style().Contains(fsBold));
    EXPECT_TRUE(font->Style().Contains(fsItalic));
    EXPECT_TRUE(font->Style().Contains(fsStrikeOut));
    EXPECT_FALSE(font->Style().Contains(fsUnderline));
    EXPECT_EQ(font->Orientation(), 450);
    EXPECT_EQ(font->Color(), clRed);
    // This call works on the font that the first one made bold, so it also shows that styles are
    // cleared and not just added.
    EXPECT_FALSE(NewFont(&s.canvas, "Arial", 12, 400, clRed, false, false, false, 0)
                     ->Style()
                     .Contains(fsBold));
    EXPECT_EQ(NewFont(&s.canvas, "", 12, 400, clRed, false, false, false, 0), nullptr);
    EXPECT_EQ(NewFont(nullptr, "Arial", 12, 400, clRed, false, false, false, 0), nullptr);
}

// --- Images and capture -----------------------------------------------------------

TEST(Utilitiesgrafiche, LoadImageByLeadingBytes) {
    TBitmap source;
    source.SetSize(3, 2);
    // The pixel marked is the last one of the 3 by 2 image, so a wrong size or row order would
    // lose it.
    source.Canvas()->SetPixels(2, 1, clRed);
    TMemoryStream bmp;
    source.SaveToStream(&bmp);
    // Bitmap data contains zero bytes, so the length has to go along at each step; built from a
    // plain char pointer, the string would end at the first zero.
    const std::string bmpBytes(static_cast<const char*>(bmp.Memory()), bmp.Size());

    auto bitmap = LoadImage(clsString(std::string_view(bmpBytes)));
    ASSERT_NE(dynamic_cast<TBitmap*>(bitmap.get()), nullptr);
    EXPECT_EQ(bitmap->Width(), 3);
    EXPECT_EQ(static_cast<TBitmap*>(bitmap.get())->Canvas()->Pixels(2, 1), clRed);

    auto damaged = LoadImage("bm not a bitmap");
    ASSERT_NE(dynamic_cast<TBitmap*>(damaged.get()), nullptr) << "any case, error swallowed";
    EXPECT_TRUE(damaged->Empty());
    // These four bytes are only the start of a JPEG. The kind is chosen from them alone, so an
    // object of the right class comes back although there is no picture to decode.
    auto jpeg = LoadImage(clsString(std::string_view("\xFF\xD8\xFF\xE0", 4)));
    EXPECT_NE(dynamic_cast<TJPEGImage*>(jpeg.get()), nullptr);
    // Bytes of an unknown kind give a null pointer, unlike damaged ones, which give an empty
    // image; callers have to test for both.
    EXPECT_EQ(LoadImage("GIF89a"), nullptr);
    EXPECT_EQ(LoadImage(""), nullptr);
    EXPECT_EQ(LoadImage("B"), nullptr);
}

namespace {

// Red all over with a blue square of 5 by 5 at its own origin. The two colours tell whether a
// capture starts at the control's corner or somewhere else.
class Painted : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(TRect(0, 0, Width(), Height()));
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect(TRect(0, 0, 5, 5));
    }
};

} // namespace

TEST(Utilitiesgrafiche, ControlToBmpCapturesTheControlItself) {
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    auto* control = new Painted(&form);
    control->SetParent(&form);
    control->SetBounds(40, 30, 60, 20); // away from the parent's origin

    TMemoryStream out;
    TBitmap previous;
    // The capture goes out twice, as a bitmap file into the stream and as a copy into the bitmap
    // passed last; both are checked below.
    ControlToBmp(control, &out, nullptr, &previous);
    // Writing leaves the stream's position at its end, so it has to go back to the start before
    // the bitmap can be read.
    out.SetPosition(0);
    TBitmap shot;
    shot.LoadFromStream(&out);
    EXPECT_EQ(shot.Width(), 60);
    EXPECT_EQ(shot.Height(), 20);
    EXPECT_EQ(shot.Canvas()->Pixels(2, 2), clBlue);
    EXPECT_EQ(shot.Canvas()->Pixels(30, 10), clRed);
    EXPECT_EQ(previous.Width(), 60);
    EXPECT_EQ(previous.Canvas()->Pixels(2, 2), clBlue);

    // A null control must write nothing at all, not even the header of an empty bitmap.
    TMemoryStream none;
    ControlToBmp(nullptr, &none);
    EXPECT_EQ(none.Size(), 0);
}

// --- Text drawing engine ----------------------------------------------------------

TEST(Utilitiesgrafiche, TextHeightsOfLinesAndLayouts) {
    TextSurface s(400, 300);
    const int h = s.LineHeight();
    ASSERT_GT(h, 10);
    const TRect wide(0, 0, 380, 40);
    // topOffset 1 + marginY 1 + lines.
    struct Case {
        // Besides counting breaks, the table fixes some special cases. Three columns share one row
        // and take 2 more pixels. Suppressed zeros still count as a line. A rectangle without
        // width returns the top offset alone, 1. The literal with the section sign is split
        // because the d of "due" is a hex digit and would be read as part of the \xA7 escape.
        const char* what;
        const char* text;
        TRect rect;
        int style;
        int expected;
    } cases[] = {
        {"one line", "Acqua fredda", wide, kTsLeft, 2 + h},
        {"empty text", "", wide, kTsLeft, 2 + h},
        {"two paragraphs", "uno\ndue", wide, kTsLeft, 2 + 2 * h},
        {"section sign breaks",
         "uno\xA7"
         "due\xA7tre",
         wide, kTsLeft, 2 + 3 * h},
        {"CR LF is one break", "uno\r\ndue", wide, kTsLeft, 2 + 2 * h},
        {"single line keeps one", "uno\ndue", wide, kTsLeft | kTsSingleLine, 2 + h},
        {"three columns", "L\nC\nR", wide, kTsThreeColumns, 2 + (2 + h)},
        {"alternating half steps", "a\nb\nc", wide, kTsAlternateHalf, 2 + h + h / 2 + h},
        {"pairs: as designed, one line more", "a\nb", wide, kTsAlternatePairs, 2 + 2 * h},
        {"zero suppressed", "0,00", wide, kTsLeft | kTsZeroBlank, 2 + h},
        {"zero width", "text", TRect(5, 0, 5, 40), kTsLeft, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(&s.canvas, c.text, c.rect, c.style, true), c.expected) << c.what;
    EXPECT_FALSE(s.AnyInk(TRect(0, 0, 400, 300))) << "measuring draws nothing";
}

TEST(Utilitiesgrafiche, WrapsAtSyllableBoundariesUnlessAsked) {
    TextSurface s(400, 200);
    const int h = s.LineHeight();
    const int fits8 = s.canvas.TextWidth("Condomin");
    const int width7 = s.canvas.TextWidth("Condomi");
    const int width9 = s.canvas.TextWidth("Condomini");
    // The ninth character must be wider than the room left, or the text would not break where the
    // test expects it to.
    ASSERT_LT(fits8, width9);
    // Text area = width - 2 x marginX - indent.
    const TRect r(0, 0, fits8 + 3, 100);

    // "Con-do-mi-nio": the eight fitting characters are cut back to "Condomi".
    EXPECT_EQ(Text(&s.canvas, "Condominio", r, kTsLeft), 2 + 2 * h);
    // The band covers only the rows of the first line. Text starts at x = 2, the indent of 1 plus
    // the margin of 1, so the last inked column tells how many characters were drawn: past the
    // width of "Condom", but no further than "Condomi".
    const auto [left, right] = s.InkColumns(TRect(0, 2, 400, 2 + h - 2));
    EXPECT_LE(right, 2 + width7);
    EXPECT_GT(right, 2 + s.canvas.TextWidth("Condom"));

    // Without syllable breaks the eight characters stay on the first line.
    TextSurface plain(400, 200);
    // The height is the same as before because there are still two lines; only the ink shows that
    // the break has moved by one character.
    EXPECT_EQ(Text(&plain.canvas, "Condominio", r, kTsLeft | kTsNoSyllables), 2 + 2 * h);
    EXPECT_GT(plain.InkColumns(TRect(0, 2, 400, 2 + h - 2)).second, 2 + width7);

    // Only the first wrapped line.
    EXPECT_EQ(Text(&plain.canvas, "Condominio", r, kTsLeft | kTsFirstLine, true), 2 + h);
    // A narrow rectangle still gives one character a line.
    EXPECT_EQ(Text(&plain.canvas, "abc", TRect(0, 0, 4, 10), kTsLeft, true), 2 + 3 * h);
}

// A line breaks after its last whole word, the blanks of the break on
// neither line; only a word longer than the line breaks at a syllable.
TEST(Utilitiesgrafiche, WrapsBetweenWords) {
    TextSurface s(400, 200);
    const int h = s.LineHeight();
    // Room for "Parco dei Ti", a syllable of the last word.
    const TRect r(0, 0, s.canvas.TextWidth("Parco dei Ti") + 3, 100);
    // The syllable "Ti" would fit on the first line, yet the whole of "Tigli" has to move down,
    // since it is short enough for a line of its own.
    EXPECT_EQ(Text(&s.canvas, "Parco dei Tigli", r, kTsLeft), 2 + 2 * h);
    EXPECT_LE(s.InkColumns(TRect(0, 2, 400, 2 + h - 2)).second,
              2 + s.canvas.TextWidth("Parco dei"));
    const auto [left, right] = s.InkColumns(TRect(0, 2 + h, 400, 2 + 2 * h - 2));
    EXPECT_LT(left, 2 + s.canvas.TextWidth(" ")) << "the second line starts with its word";
    EXPECT_GT(right, 2 + s.canvas.TextWidth("Tigl"));
}

TEST(Utilitiesgrafiche, SingleLineDrawsTheFirstParagraphUncut) {
    TextSurface s(600, 200);
    const int h = s.LineHeight();
    // At 60 pixels the rectangle is far narrower than the first paragraph, so ink beyond x = 100
    // can only come from text that was neither wrapped nor cut.
    const TRect r(0, 0, 60, 100);
    EXPECT_EQ(Text(&s.canvas, "Ripartizione acqua\nseconda riga", r, kTsLeft | kTsSingleLine),
              2 + h);
    EXPECT_GT(s.InkColumns(TRect(0, 0, 600, 100)).second, 100) << "not cut at the width";
    EXPECT_FALSE(s.AnyInk(TRect(0, 2 + h, 600, 100))) << "second paragraph not drawn";
}

// FitText keeps a text in its rectangle: whole at its size when it fits,
// else a point smaller at a time down to the floor (a font already below the
// floor keeps its size), then cut with an ellipsis; what it gives back fits.
TEST(Utilitiesgrafiche, FitTextShrinksToTheFloorThenCuts) {
    const std::string lungo(200, 'x');
    // Shrunk means that the font ended below its 10 points, cut that the text ends in an ellipsis.
    // The two are independent: a floor of 12 lies above the font, so that case is cut without
    // being shrunk.
    struct Case {
        const char* what;
        std::string text;
        TRect rect;
        int style;
        int floor;
        bool shrunk;
        bool cut;
    } cases[] = {
        {"fits", "Via Roma 1", TRect(0, 0, 200, 20), kTsLeft, 6, false, false},
        {"one line, smaller", "Corso Vittorio Emanuele II", TRect(0, 0, 120, 20), kTsLeft, 6, true,
         false},
        {"past the floor, cut", "Corso Vittorio Emanuele II " + lungo, TRect(0, 0, 120, 20),
         kTsLeft, 6, true, true},
        {"a floor above the font: cut at its size", "Corso Vittorio Emanuele II",
         TRect(0, 0, 120, 20), kTsLeft, 12, false, true},
        {"single line: cut at the width", lungo, TRect(0, 0, 120, 60), kTsSingleLine, 6, true,
         true},
    };
    for (const Case& c : cases) {
        TextSurface s(200, 100);
        // FitText leaves the canvas font at the size it settled on. The size read next and the
        // final measurement rely on that, so nothing may reset the font in between.
        const clsString fitted =
            FitText(&s.canvas, c.text.c_str(), c.rect, c.style, 1, 1, 1, 1, 0, 0, 0, c.floor);
        const int points = s.canvas.Font()->Size();
        EXPECT_EQ(points < 10, c.shrunk) << c.what << ": " << points;
        // The lower of floor and starting size is the limit: with a floor of 12 the font stays at
        // 10.
        EXPECT_GE(points, std::min(c.floor, 10)) << c.what;
        if (c.cut) {
            ASSERT_GT(fitted.Length(), 1) << c.what;
            EXPECT_EQ(fitted[fitted.Length() - 1], kEllipsis) << c.what;
            // Searching backwards from position 0 can only match at the start, so this asks
            // whether the result without its ellipsis is a prefix of the original text.
            EXPECT_EQ(c.text.rfind(fitted.View().substr(0, fitted.Length() - 1), 0), 0u) << c.what;
        } else {
            EXPECT_EQ(fitted.ToStd(), c.text) << c.what;
        }
        // Measured at the size FitText chose, the text must leave one pixel of the rectangle's
        // height free.
        EXPECT_LE(Text(&s.canvas, fitted.c_str(), c.rect, c.style, true) + 1, c.rect.Height())
            << c.what;
    }
    // A rectangle lower than a line keeps the ellipsis alone; a bar code
    // comes back as it is.
    TextSurface s(200, 100);
    // The byte 0x85 is the ellipsis in the Windows-1252 code page, the same character as kEllipsis
    // above.
    EXPECT_EQ(FitText(&s.canvas, "Via Roma", TRect(0, 0, 200, 4), kTsLeft, 1, 1, 1, 1, 0, 0, 0, 6)
                  .ToStd(),
              "\x85");
    EXPECT_EQ(
        FitText(&s.canvas, lungo.c_str(), TRect(0, 0, 20, 4), kTsBarCode, 1, 1, 1, 1, 0, 0, 0, 6)
            .ToStd(),
        lungo);
}

// On a canvas of few dots per inch a point less can keep the font's height
// (and so the size it reads back): the shrinking must still end, at the
// floor, with a text that fits.
TEST(Utilitiesgrafiche, FitTextEndsAtEveryResolution) {
    // At 25 dpi, 12 points are 4.2 pixels and 11 points 3.8: both round to a height of 4, which
    // reads back as 12 points. A loop that took its next size from the font would try 11 again and
    // again.
    for (const int dpi : {25, 48, 72, 96, 300}) {
        for (int points = 8; points <= 12; ++points) {
            Surface s(dpi * 3, dpi, dpi);
            s.canvas.Font()->SetName("Arial");
            s.canvas.Font()->SetSize(points);
            // Half an inch by a quarter: one short line at most.
            const TRect rect(0, 0, dpi / 2, dpi / 4);
            const clsString fitted = FitText(&s.canvas, "Corso Vittorio Emanuele II", rect, kTsLeft,
                                             1, 1, 1, 1, 0, 0, 0, 6);
            const std::string where =
                std::to_string(dpi) + " dpi, " + std::to_string(points) + " pt";
            ASSERT_GT(fitted.Length(), 0) << where;
            EXPECT_EQ(fitted[fitted.Length() - 1], kEllipsis) << where;
            // The size read back from the font is rounded too, and it still may not fall below the
            // floor of 6.
            EXPECT_GE(s.canvas.Font()->Size(), 6) << where;
            EXPECT_LE(Text(&s.canvas, fitted.c_str(), rect, kTsLeft, true) + 1, rect.Height())
                << where;
        }
    }
}

TEST(Utilitiesgrafiche, AlignmentAndThreeColumns) {
    TextSurface s(600, 100);
    const int h = s.LineHeight();
    const TRect r(0, 0, 600, 60);
    // The three paragraphs become left, centred and right text on the same row, so each of the
    // narrow strips checked below must hold some ink.
    Text(&s.canvas, "L\nC\nR", r, kTsThreeColumns);
    const TRect row(0, 0, 600, 2 + h);
    EXPECT_TRUE(s.AnyInk(TRect(0, 0, 20, 2 + h))) << "left";
    EXPECT_TRUE(s.AnyInk(TRect(290, 0, 310, 2 + h))) << "centred";
    EXPECT_TRUE(s.AnyInk(TRect(580, 0, 600, 2 + h))) << "right";
    EXPECT_FALSE(s.AnyInk(TRect(0, 2 + h, 600, 100))) << "one row";
    EXPECT_EQ(s.InkRows(row).first >= 0, true);

    TextSurface right(600, 100);
    Text(&right.canvas, "R", r, kTsRight);
    EXPECT_GT(right.InkColumns(row).first, 570);
    TextSurface centred(600, 100);
    Text(&centred.canvas, "C", r, kTsCentre | kTsRight); // centring wins
    const auto [cl, cr] = centred.InkColumns(row);
    // The middle of the ink is compared with the middle of the rectangle, 300; the tolerance of 6
    // allows for the blank space around the letter and for rounding.
    EXPECT_NEAR((cl + cr) / 2, 300, 6);
}

TEST(Utilitiesgrafiche, ZeroSuppressionAndBackground) {
    struct Case {
        // A text that holds no number counts as zero, so "abc" is suppressed too. The comma is the
        // decimal sign: "0,50" is more than zero and stays.
        const char* text;
        bool drawn;
    } cases[] = {{"0", false}, {"0,00", false}, {"abc", false}, {"0,50", true}, {"12", true}};
    for (const Case& c : cases) {
        TextSurface s(200, 60);
        Text(&s.canvas, c.text, TRect(0, 0, 200, 40), kTsLeft | kTsZeroBlank);
        EXPECT_EQ(s.AnyInk(TRect(0, 0, 200, 60)), c.drawn) << c.text;
    }

    // White, clNone and clDefault all leave the red ground as it is, so white cannot be used to
    // blank out what lies below; only the yellow is really painted.
    struct Fill {
        TColor background;
        TColor seen;
    } fills[] = {{clWhite, clRed}, {clNone, clRed}, {clDefault, clRed}, {clYellow, clYellow}};
    for (const Fill& f : fills) {
        TextSurface s(200, 60);
        s.canvas.Brush()->SetColor(clRed);
        s.canvas.FillRect(TRect(0, 0, 200, 60));
        Text(&s.canvas, "x", TRect(0, 0, 200, 40), kTsLeft, false, f.background);
        // The point is inside the rectangle but far to the right of the single letter, so it shows
        // the background and not the text.
        EXPECT_EQ(s.At(150, 20), f.seen) << f.background;
        EXPECT_EQ(s.At(150, 50), clRed) << "outside the rectangle";
    }
}

TEST(Utilitiesgrafiche, FramesShadowsAndTheFrameOnlyWithText) {
    TextSurface s(300, 200);
    const int h = s.LineHeight();
    const TRect r(20, 20, 200, 30); // lower than its text
    const int height = Text(&s.canvas, "Lettura", r, kTsDefault | kTsShadowRight | kTsShadowBottom);
    EXPECT_EQ(height, 2 + h);
    // The bottom line follows the text when the rectangle is too low for it: the lower of the
    // rectangle's bottom, 30, and 20 + line height + 1 is taken. The shadow below is measured from
    // this line too.
    const int bottom = std::max(r.Bottom, r.Top + h + 1);
    EXPECT_EQ(s.At(100, 20), clBlack) << "top line";
    EXPECT_EQ(s.At(100, bottom), clBlack) << "bottom line below the text";
    EXPECT_EQ(s.At(215, 40), clGray) << "right band of 30";
    EXPECT_EQ(s.At(100, bottom + 15), clGray) << "bottom band";
    EXPECT_EQ(s.canvas.Brush()->Style(), bsSolid) << "brush restored";

    TextSurface empty(300, 200);
    Text(&empty.canvas, "", r, kTsDefault, false, clNone, kToFrameIfText);
    EXPECT_FALSE(empty.AnyInk(TRect(0, 0, 300, 200)));
    // The same call without the option draws the frame around no text, which shows that the option
    // alone kept it away before.
    Text(&empty.canvas, "", r, kTsDefault);
    EXPECT_EQ(empty.At(100, 20), clBlack);
}

TEST(Utilitiesgrafiche, TextBoxGrowsToItsText) {
    TextSurface s(300, 200);
    const int h = s.LineHeight();
    const TRect r(10, 10, 200, 15);
    const int height = TextBox({.canvas = &s.canvas,
                                .text = "uno\ndue\ntre",
                                .rect = r,
                                .shadowColour = clGray,
                                .background = clNone});
    EXPECT_EQ(height, 2 + 3 * h);
    // The rectangle is only 5 pixels high, so the line is looked for at its top plus the returned
    // height and no longer at y = 15.
    EXPECT_EQ(s.At(100, 10 + height), clBlack) << "bottom line under the third line";
    EXPECT_TRUE(s.AnyInk(TRect(12, 10 + 2 * h, 40, 10 + 3 * h))) << "third line drawn";
    EXPECT_EQ(s.At(100, 15), clWhite) << "no line at the old bottom";
}

TEST(Utilitiesgrafiche, CharacterCellsAndRotation) {
    TextSurface s(300, 100);
    const int boxes = 20 << kToCellBoxShift; // inset DmmToPixels(5)
    // The characters sit in cells and add no lines, so only the offset and margin are returned: 1
    // + 1 = 2.
    EXPECT_EQ(Text(&s.canvas, "ABC", TRect(0, 0, 300, 40), kTsCharCells, false, clNone, boxes), 2);
    // Three cells of 100 pixels, each character in its middle, each in a box.
    for (int i = 0; i < 3; ++i) {
        // The inset is 5 * 96 / 254, rounded to 2 pixels, so the boxes begin at x = 3, 103 and
        // 203. The search starts 10 pixels into the cell and stops 10 before its end to find the
        // character without the sides of its box.
        const auto [l, r] = s.InkColumns(TRect(i * 100 + 10, 5, i * 100 + 90, 30));
        EXPECT_NEAR((l + r) / 2, i * 100 + 50, 4) << i;
        // Cells start after the indent of 1.
        EXPECT_EQ(s.At(1 + i * 100 + DmmToPixels(&s.canvas, 5), 20), clBlack) << "box " << i;
    }

    TextSurface turned(200, 200);
    // 900 tenths of a degree are a quarter turn. The text starts near the rectangle's left edge
    // and climbs, so its length shows in the rows and its height in the columns.
    Text(&turned.canvas, "Verticale", TRect(100, 150, 200, 190), kTsLeft, false, clNone,
         900 << kToAngleShift);
    const auto [top, bottom] = turned.InkRows(TRect(0, 0, 200, 200));
    EXPECT_LT(top, 140) << "the text runs upwards";
    EXPECT_GT(bottom, 140);
    const auto [left, right] = turned.InkColumns(TRect(0, 0, 200, 200));
    EXPECT_LT(right - left, turned.LineHeight() + 2) << "one line wide";
    EXPECT_EQ(turned.canvas.Font()->Orientation(), 0) << "font restored";
}

TEST(Utilitiesgrafiche, BarCodeStyleAndTheEmptyRegistry) {
    TextSurface s(400, 100);
    Text(&s.canvas, "A1", TRect(0, 0, 400, 80), kTsBarCode);
    // The start bar, narrow, after the indent (1) and a quiet zone of ten
    // narrow elements.
    const int start = s.InkColumns(TRect(0, 10, 400, 11)).first;
    // The run of ink at the first bar gives the narrow width, and the quiet zone is then checked
    // against it: with a narrow width of 2 the bar would have to start at 1 + 20 = 21.
    int narrow = 0;
    while (s.Ink(start + narrow, 10))
        ++narrow;
    EXPECT_GT(narrow, 0);
    EXPECT_EQ(start, 1 + 10 * narrow) << "start bar after the quiet zone";

    TextSurface none(400, 100);
    // Nothing is registered as entry 2, so no bars and no text are drawn, yet the height returned
    // still counts one line.
    const int entry2 = kToRegistryBarCode | (2 << kToRegistryShift);
    const int h = none.LineHeight();
    EXPECT_EQ(Text(&none.canvas, "A1", TRect(0, 0, 400, 80), 0, false, clNone, entry2), 2 + h);
    EXPECT_FALSE(none.AnyInk(TRect(0, 0, 400, 100)));

    // Stands in for a real bar code and draws nothing; it only notes what TextDraw passes on, so
    // the test can check the arguments without reading bars.
    struct Recorder : clsBarCode {
        Recorder() : clsBarCode(nullptr) {}
        void Draw(TCanvas*, const TRect&, bool pixels, int, int, int k, int c) override {
            calls.push_back({pixels, k, c});
        }
        clsString GetEncoded() override { return text; }
        struct Call {
            bool pixels;
            int k, c;
        };
        std::vector<Call> calls;
    };
    auto recorder = std::make_unique<Recorder>();
    // The plain pointer has to be taken before the move, which leaves the unique_ptr empty. It
    // stays good only until the entry is replaced at the end of the test.
    Recorder* seen = recorder.get();
    RegisterBarCode("clsBarCodeQR", std::move(recorder));
    // The name is what fixes the index: "clsBarCodeQR" is found as entry 11, the number the option
    // word uses further down.
    EXPECT_EQ(RegisteredBarCode(11), seen);
    EXPECT_EQ(RegisteredBarCode(0), nullptr);
    EXPECT_EQ(RegisteredBarCode(63), nullptr) << "above 11 counts as 0";
    Text(&none.canvas, "xyz", TRect(0, 0, 400, 80), 0, false, clNone,
         kToRegistryBarCode | (11 << kToRegistryShift));
    ASSERT_EQ(seen->calls.size(), 1u);
    EXPECT_TRUE(seen->calls[0].pixels);
    EXPECT_EQ(seen->calls[0].k, 0);
    EXPECT_EQ(seen->calls[0].c, 8);
    // The text has to be handed to the bar code as a member, since Draw has no parameter for it.
    EXPECT_EQ(seen->text, "xyz");
    // The registry outlives this test, so the entry is emptied; otherwise later drawing through
    // entry 11 would still reach the recorder.
    RegisterBarCode("clsBarCodeQR", nullptr);
}

TEST(Utilitiesgrafiche, FrameFontStyleBits) {
    struct Case {
        int bits;
        TFontStyle style;
    } cases[] = {{kFsBold, fsBold},
                 {kFsItalic, fsItalic},
                 {kFsUnderline, fsUnderline},
                 {kFsStrikeOut, fsStrikeOut}};
    for (const Case& c : cases) {
        const TFontStyles s = FrameFontStyle(c.bits);
        EXPECT_TRUE(s.Contains(c.style)) << c.bits;
        // Each bit must give its own style and none of the other three, so a mask that covers two
        // bits would be noticed.
        for (const Case& other : cases)
            if (other.bits != c.bits) {
                EXPECT_FALSE(s.Contains(other.style));
            }
    }
}

TEST(Utilitiesgrafiche, SampleSheetScreenshot) {
    Surface s(860, 680, 96);
    TCanvas* c = &s.canvas;
    c->Font()->SetName("Arial");
    c->Font()->SetSize(11);
    c->Font()->SetColor(clBlack);
    Text(c,
         "Riepilogo dei consumi\xA7"
         "Condominio Via dei Mille 12",
         TRect(20, 20, 380, 40), kTsCentre | 0x3FC, false, clCream);
    Text(c,
         "Il consumo complessivo d'acqua viene ripartito tra le unit\xE0 immobiliari "
         "secondo le letture dei contatori divisionali.",
         TRect(20, 100, 250, 120), kTsDefault | kTsShadowRight | kTsShadowBottom);
    Text(c, "Sinistra\nCentro\nDestra", TRect(420, 20, 780, 60), kTsThreeColumns | 0x554);
    Text(c, "0,00", TRect(420, 80, 600, 110), kTsDefault | kTsZeroBlank);
    Text(c, "1.234,50", TRect(610, 80, 780, 110), kTsDefault | kTsRight | kTsRaised, false,
         clSilver);
    Text(c, "12345", TRect(420, 130, 600, 170), kTsCharCells, false, clNone, 20 << kToCellBoxShift);
    Text(c, "Ruotato", TRect(700, 300, 780, 340), kTsLeft, false, clNone, 900 << kToAngleShift);
    Text(c, "Dispari\nPari\nDispari\nPari", TRect(420, 190, 680, 280), kTsAlternate | kTsDefault);
    // The middle paragraph is empty on purpose: a centred text would cover the middle line at x =
    // (460 + 660) / 2 = 560, which is probed below.
    Text(c, "Acconto\n\nSaldo", TRect(460, 360, 660, 400), kTsThreeColumns | kTsRaised, false,
         clSilver, kToMiddleLine);
    Text(c, "QUIL-2024", TRect(20, 300, 420, 420), kTsBarCode | 0x554);
    clsBarCodeEAN39 code;
    code.text = "A1B2";
    code.caption = "Lotto 7\nScad. 12/25";
    // This bar code is drawn through its class and not through TextDraw, so the frame that the
    // checks look for has to be drawn separately.
    DrawFrame(c, TRect(20, 440, 420, 540), clBlack, 1);
    code.Draw(c, TRect(20, 440, 420, 540), true, 4, 4, 10, 8);
    Text(c, "QUIL 2024", TRect(20, 560, 820, 660), kTsBarCode | 0x554);
    s.Save("text_draw_sheet.png");

    // The middle line of the raised frame, in the pen's colour, between the
    // two column texts.
    EXPECT_EQ(s.At(560, 365), clBlack);
    EXPECT_EQ(s.At(560, 395), clBlack);
    EXPECT_EQ(s.At(580, 361), clWhite) << "raised edge";
    // Each bar code: bars inside, its frame's right edge drawn, nothing past it.
    const TRect frames[] = {{20, 300, 420, 420}, {20, 440, 420, 540}, {20, 560, 820, 660}};
    for (const TRect& f : frames) {
        const int y = f.Top + 10;
        // The strip is one pixel high and leaves out both vertical frame lines, so ink in it can
        // only come from the bars.
        EXPECT_TRUE(s.AnyInk(TRect(f.Left + 1, y, f.Right, y + 1))) << f.Right << " bars";
        EXPECT_EQ(s.At(f.Right, y), clBlack) << f.Right << " frame";
        // The 30 pixels to the right of the frame must stay white over its whole height, which
        // catches a code too wide for its rectangle.
        EXPECT_FALSE(s.AnyInk(TRect(f.Right + 1, f.Top, f.Right + 30, f.Bottom)))
            << f.Right << " past the frame";
    }
}
