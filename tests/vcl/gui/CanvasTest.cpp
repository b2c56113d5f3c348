/*
 * Draws through the canvas and its GDI-style handle and checks the result pixel by pixel on
 * in-memory surfaces, or on rasterised pages for PDF output. Figures, pens, fonts, transforms,
 * clips and text cells are expected to follow GDI's rules, such as half-open rectangles and lines
 * without their end pixel. A painting device that only counts pens checks how much state reaches
 * the engine. Where a test compares whole images it first calls Release on the canvas, and the
 * paged tests draw between BeginDoc and EndDoc before they read the file.
 */
#include "platform/vcl/gui/Canvas.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Images.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Printers.h"
#include "tests/support/Surface.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPdfWriter>
#include <iterator>
#include <cstdlib>
#include <gtest/gtest.h>

using testsupport::Surface;

namespace {

// One pixel of a surface and the colour it must have.
struct Probe {
    int x, y;
    TColor expected;
};

// Uses EXPECT, so one wrong pixel does not hide the others; the text in what tells which figure of
// the test failed.
void ExpectPixels(Surface& s, std::initializer_list<Probe> probes, const char* what) {
    for (const Probe& p : probes)
        EXPECT_EQ(s.At(p.x, p.y), p.expected) << what << " at (" << p.x << ", " << p.y << ")";
}

} // namespace

TEST(Canvas, RectanglesLeaveOutTheirRightAndBottomEdges) {
    Surface s(40, 30, 96);
    s.canvas.Brush()->SetColor(clRed);
    // Covers columns 2 to 5 and rows 3 to 7. The probes take the first and last pixel inside and
    // the neighbours just outside.
    s.canvas.FillRect(TRect(2, 3, 6, 8));
    ExpectPixels(s,
                 {{2, 3, clRed},
                  {5, 7, clRed},
                  {6, 7, clWhite},
                  {5, 8, clWhite},
                  {1, 3, clWhite},
                  {2, 2, clWhite}},
                 "FillRect");

    s.canvas.Brush()->SetColor(clBlue);
    s.canvas.Pen()->SetColor(clBlack);
    // The outline lies inside the given box, on columns 10 and 19 and rows 10 and 14, and the
    // brush fills what is between.
    s.canvas.Rectangle(10, 10, 20, 15);
    ExpectPixels(s,
                 {{10, 10, clBlack},
                  {19, 10, clBlack},
                  {19, 14, clBlack},
                  {10, 14, clBlack},
                  {15, 12, clBlue},
                  {20, 12, clWhite},
                  {15, 15, clWhite},
                  {9, 12, clWhite}},
                 "Rectangle");

    // With a clear brush only the outline is drawn, which is why the centre (27, 7) must stay
    // white below.
    s.canvas.Brush()->SetStyle(bsClear);
    s.canvas.Ellipse(22, 2, 32, 12);
    ExpectPixels(s,
                 {{27, 2, clBlack},
                  {22, 7, clBlack},
                  {31, 7, clBlack},
                  {27, 11, clBlack},
                  {32, 7, clWhite},
                  {27, 12, clWhite},
                  {27, 7, clWhite}},
                 "Ellipse");

    // Corner ellipses of 8 x 8 pixels: the corner itself stays free.
    s.canvas.RoundRect(22, 16, 38, 28, 8, 8);
    // The corner arcs take 4 pixels at each end, columns 22 to 25 and 34 to 37, so (30, 16) lies
    // on the straight part of the top edge.
    ExpectPixels(s, {{22, 16, clWhite}, {30, 16, clBlack}, {37, 22, clBlack}, {38, 22, clWhite}},
                 "RoundRect");
    s.Save("canvas-figures.png");
}

TEST(Canvas, LineToLeavesOutItsEndPixel) {
    Surface s(30, 30, 96);
    s.canvas.MoveTo(2, 5);
    s.canvas.LineTo(12, 5);
    // The pen position moves to the end point although that pixel is not drawn, so the next line
    // starts there and fills it.
    EXPECT_EQ(s.canvas.PenPos(), TPoint(12, 5));
    s.canvas.LineTo(12, 15);
    s.canvas.MoveTo(20, 20);
    s.canvas.LineTo(27, 27);
    ExpectPixels(s,
                 {{2, 5, clBlack},
                  {11, 5, clBlack},
                  {12, 5, clBlack},
                  {12, 14, clBlack},
                  {12, 15, clWhite},
                  {1, 5, clWhite},
                  {20, 20, clBlack},
                  {26, 26, clBlack},
                  {27, 27, clWhite}},
                 "lines");
    // The corner (12, 5) is drawn by the second line, as in GDI.
    TPoint frame[] = {{2, 20}, {8, 20}, {8, 26}};
    // Follows the same rule as LineTo: the joint (8, 20) is drawn by the second side, and only the
    // very last point (8, 26) is left out.
    s.canvas.Polyline(frame);
    ExpectPixels(s, {{2, 20, clBlack}, {8, 20, clBlack}, {8, 25, clBlack}, {8, 26, clWhite}},
                 "Polyline");
}

TEST(Canvas, LineSegmentsDrawWhatMoveToAndLineToDraw) {
    // A frame's sides, a slanted line and an odd last point, which is left out.
    const TPoint ends[] = {{2, 3}, {20, 3},  {20, 3},  {20, 14}, {20, 14},
                           {2, 14}, {2, 14}, {2, 3},   {5, 20},  {25, 27}, {28, 28}};
    for (const int width : {1, 3}) {
        Surface one(32, 32, 96), each(32, 32, 96);
        one.canvas.Pen()->SetWidth(width);
        each.canvas.Pen()->SetWidth(width);
        one.canvas.LineSegments(ends);
        // The 11 points make 5 segments: the last round has i = 8, and i = 10 fails the test
        // because it has no partner.
        for (std::size_t i = 0; i + 1 < std::size(ends); i += 2) {
            each.canvas.MoveTo(ends[i].x, ends[i].y);
            each.canvas.LineTo(ends[i + 1].x, ends[i + 1].y);
        }
        EXPECT_EQ(one.canvas.PenPos(), TPoint(25, 27)) << width;
        // Both canvases let go of their images before the pixels are compared.
        one.canvas.Release();
        each.canvas.Release();
        EXPECT_EQ(one.image, each.image) << "pen width " << width;
        // Two blank images would be equal too, so a pixel on the frame's top side proves that
        // something was drawn.
        EXPECT_TRUE(one.Ink(10, 3)) << width;
        EXPECT_FALSE(one.Ink(28, 28)) << width;
    }
}

namespace {

// A device whose engine counts the pens a painter sets on it and draws
// nothing.
class PenCountingEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override {
        // Counts only updates that carry a pen change; changes of brush, font or transform alone
        // do not matter.
        if (state.state() & QPaintEngine::DirtyPen) ++pens;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    Type type() const override { return QPaintEngine::User; }
    int pens = 0;
};

// A 96 dpi device of 1000 by 1000 pixels with nothing behind it. It hands its counting engine to
// any painter opened on it, and the test reads the count from there.
class PenCountingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmWidthMM:
        case PdmHeightMM:
            // 1000 pixels at 96 dpi are 1000 * 25.4 / 96 = 264.6 mm, rounded.
            return 265;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 1 << 24;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt asks for this ratio as an integer multiplied by its own fixed scale, so a ratio
            // of 1 is the scale itself.
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }
    // Mutable because paintEngine() is const but must return a pointer through which the painter
    // can change the engine.
    mutable PenCountingEngine engine;
};

} // namespace

// A table's cells draw their frame with the style's pen and their text in
// the same colour, cell after cell: the text keeps the frame's pen, so a
// PDF page is not given two pens for every cell.
TEST(Canvas, TextInThePensColourKeepsThePen) {
    // Declared before the canvas, so it is destroyed after the canvas that points to it.
    PenCountingDevice device;
    TCanvas canvas;
    canvas.SetDevice(&device, 96);
    TPen framePen;
    framePen.SetWidth(2);
    // Every round sets the width to 1 and then back to 2 before anything is drawn. Passing both on
    // would cost 40 pens for 20 cells; only the pen in force at a drawing call should count.
    for (int cell = 0; cell < 20; ++cell) {
        canvas.Pen()->SetWidth(1); // what the cell's saved canvas puts back
        canvas.SetPen(&framePen);
        canvas.Brush()->SetStyle(bsClear);
        canvas.TextOut(10, cell * 20, "Interno 12");
        const TPoint sides[] = {{0, cell * 20}, {200, cell * 20}, {200, cell * 20}, {200, cell * 20 + 19}};
        canvas.LineSegments(sides);
    }
    // Text in another colour takes a pen of its own.
    canvas.Font()->SetColor(clRed);
    canvas.TextOut(10, 500, "Totale");
    canvas.Release();
    // The limit does not grow with the number of cells: at most two pens for all the cells and one
    // for the red text.
    EXPECT_LE(device.engine.pens, 2 + 1);
}

TEST(Canvas, TextCellIsPaintedBehindTextWithASolidBrush) {
    Surface s(120, 40, 96);
    s.canvas.Font()->SetName("Arial");
    s.canvas.Font()->SetSize(10);
    s.canvas.Brush()->SetColor(clYellow);
    // Spaces have a width but no ink, so every yellow pixel comes from the cell behind the text.
    AnsiString text = "  ";
    int w = s.canvas.TextWidth(text), h = s.canvas.TextHeight(text);
    // With a width of 0 the probes at the cell's edges would mean nothing, so the test stops here.
    ASSERT_GT(w, 0);
    s.canvas.TextOut(10, 5, text);
    ExpectPixels(s,
                 {{10, 5, clYellow},
                  {10 + w - 1, 5 + h - 1, clYellow},
                  {10 + w, 5, clWhite},
                  {10, 5 + h, clWhite},
                  {9, 5, clWhite},
                  {10, 4, clWhite}},
                 "opaque text");
    EXPECT_EQ(s.canvas.PenPos(), TPoint(10 + w, 5));

    s.canvas.Brush()->SetStyle(bsClear);
    s.canvas.TextOut(60, 5, text);
    EXPECT_EQ(s.At(60, 5), clWhite);

    // The top of the cell is y: a capital's ink starts a few pixels below it.
    s.canvas.Font()->SetColor(clBlack);
    s.canvas.TextOut(60, 20, "H");
    // The strip starts at column 60 and so leaves out the yellow cell painted at column 10.
    auto [top, bottom] = s.InkRows(TRect(60, 0, 80, s.image.height()));
    EXPECT_GT(top, 20);
    EXPECT_LT(bottom, 20 + h);
}

TEST(Canvas, FontHeightFollowsTheCanvasResolution) {
    struct Case {
        int ppi, size, height, minCell, maxCell;
    } cases[] = {
        {96, 10, -13, 14, 16},  // Arial 10 on the screen: a 15-pixel cell
        {600, 10, -83, 92, 97}, // the same font on a 600 dpi page
        {96, 8, -11, 12, 14},
    };
    // The height is size * ppi / 72, rounded and negative: 10 * 96 / 72 = 13.3 gives -13, and 10 *
    // 600 / 72 = 83.3 gives -83. The size must come back whole in spite of the rounding, as 13 *
    // 72 / 96 = 9.75 rounds to 10.
    for (const Case& c : cases) {
        Surface s(400, 200, c.ppi);
        EXPECT_EQ(s.canvas.Font()->PixelsPerInch(), c.ppi);
        s.canvas.Font()->SetName("Arial");
        s.canvas.Font()->SetSize(c.size);
        EXPECT_EQ(s.canvas.Font()->Height(), c.height) << c.ppi;
        EXPECT_EQ(s.canvas.Font()->Size(), c.size);
        EXPECT_EQ(GetDeviceCaps(s.canvas.Handle(), LOGPIXELSY), c.ppi);
        // The cell is taller than the character height because it includes the leading, hence 14
        // to 16 pixels for a height of -13.
        int cell = s.canvas.TextHeight("X");
        EXPECT_GE(cell, c.minCell) << c.ppi;
        EXPECT_LE(cell, c.maxCell) << c.ppi;
        // A capital is about 0.72 of the character height tall.
        s.canvas.Brush()->SetStyle(bsClear);
        s.canvas.TextOut(10, 10, "H");
        auto [top, bottom] = s.InkRows(TRect(0, 0, 400, s.image.height()));
        // Both rows are inclusive, hence the + 1.
        int capital = bottom - top + 1;
        EXPECT_NEAR(capital, -c.height * 0.716, 1.5) << c.ppi;
    }
}

TEST(Canvas, AssigningAFontOfAnotherResolutionKeepsItsSize) {
    TFont screen;
    screen.SetName("Times New Roman");
    screen.SetSize(12);
    Surface page(10, 10, 600);
    // The point size is what carries over. Copying the pixel height instead would take the
    // screen's -16 to the page, where 16 pixels are not even 2 points; 12 points at 600 dpi need
    // 12 * 600 / 72 = 100.
    page.canvas.Font()->Assign(&screen);
    EXPECT_EQ(page.canvas.Font()->PixelsPerInch(), 600);
    EXPECT_EQ(page.canvas.Font()->Size(), 12);
    EXPECT_EQ(page.canvas.Font()->Height(), -100);
    EXPECT_EQ(MapFontName("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(MapFontName("MS Sans Serif"), "Liberation Sans");
    // A name that needs no substitute comes back unchanged.
    EXPECT_EQ(MapFontName("Liberation Mono"), "Liberation Mono");
}

TEST(Canvas, NotXorDrawnTwiceErases) {
    Surface s(20, 20, 96);
    s.canvas.Brush()->SetColor(clGreen);
    s.canvas.FillRect(TRect(0, 0, 10, 20));
    // The mode stores NOT (pen XOR pixel). With a black pen that is the plain inverse: white turns
    // black and green (0, 128, 0) turns (255, 127, 255). Inverting a second time restores both.
    s.canvas.Pen()->SetMode(pmNotXor);
    for (int pass = 0; pass < 2; ++pass) {
        s.canvas.MoveTo(0, 10);
        s.canvas.LineTo(20, 10);
        if (pass == 0)
            ExpectPixels(s, {{15, 10, clBlack}, {5, 10, RGB(255, 127, 255)}}, "first pass");
    }
    ExpectPixels(s, {{5, 10, clGreen}, {15, 10, clWhite}}, "second pass");
}

TEST(Canvas, WorldTransformAndClipBoxWorkInLogicalUnits) {
    Surface s(40, 30, 96);
    HDC dc = s.canvas.Handle();
    // Halves both axes, so the 40 by 30 device pixels span 80 by 60 logical units.
    XFORM half{0.5f, 0, 0, 0.5f, 0, 0};
    EXPECT_FALSE(SetWorldTransform(dc, &half)); // GM_COMPATIBLE
    // The return value is the mode that was in force before; 0 means the call failed.
    EXPECT_EQ(SetGraphicsMode(dc, GM_ADVANCED), GM_COMPATIBLE);
    ASSERT_TRUE(SetWorldTransform(dc, &half));
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, TRect(0, 0, 80, 60));

    int saved = SaveDC(dc);
    // Logical 10 to 20 is device 5 to 10. That is why the fill of the whole area below reaches
    // pixels (5, 5) and (9, 9) but neither column 4 nor column 10.
    EXPECT_EQ(IntersectClipRect(dc, 10, 10, 20, 20), SIMPLEREGION);
    EXPECT_EQ(s.canvas.ClipRect(), TRect(10, 10, 20, 20));
    s.canvas.Brush()->SetColor(clRed);
    s.canvas.FillRect(TRect(0, 0, 80, 60));
    ExpectPixels(s, {{5, 5, clRed}, {9, 9, clRed}, {4, 5, clWhite}, {10, 9, clWhite}},
                 "clipped fill");

    // The clip stays where it was on the device when the transform changes.
    XFORM shift{1, 0, 0, 1, 10, 0};
    ASSERT_TRUE(ModifyWorldTransform(dc, &shift, MWT_LEFTMULTIPLY)); // shift first, then halve
    // Device x is now (x + 10) / 2, so the unmoved clip from 5 to 10 reads as logical 0 to 10,
    // while y still reads 10 to 20.
    EXPECT_EQ(s.canvas.ClipRect(), TRect(0, 10, 10, 20));
    // Brings back both the transform and the clip from the time of SaveDC, so the whole 80 by 60
    // area is visible again.
    ASSERT_TRUE(RestoreDC(dc, saved));
    EXPECT_EQ(s.canvas.ClipRect(), TRect(0, 0, 80, 60));
    EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), 0); // a transform is still set
    ASSERT_TRUE(ModifyWorldTransform(dc, nullptr, MWT_IDENTITY));
    EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), GM_ADVANCED);
    // Nothing was saved at level 5, so the call must fail.
    EXPECT_FALSE(RestoreDC(dc, 5));
}

TEST(Canvas, DeviceCapsAnswerPerCanvas) {
    Surface page(1240, 1754, 150); // A4 at 150 dpi
    HDC dc = page.canvas.Handle();
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 150);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1240);
    // The size in millimetres follows from pixels and resolution: 1240 * 25.4 / 150 = 209.97,
    // rounded to 210.
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 297);
    // Without a device context the answer is 0.
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
}

TEST(Canvas, TurnedTextRunsUpwards) {
    Surface s(60, 80, 96);
    s.canvas.Font()->SetName("Arial");
    s.canvas.Font()->SetSize(12);
    // The unit is a tenth of a degree, counted anticlockwise, so 900 is a quarter turn and the
    // text runs towards smaller y.
    s.canvas.Font()->SetOrientation(900);
    s.canvas.Brush()->SetStyle(bsClear);
    s.canvas.TextOut(20, 70, "HHHH");
    auto [top, bottom] = s.InkRows(TRect(0, 0, 60, s.image.height()));
    EXPECT_LE(bottom, 70);   // above the starting point
    // At 96 dpi a 12 point font is 16 pixels high, so level text could not cover more than 30
    // rows.
    EXPECT_LT(top, 70 - 30); // and long, as four letters are
    s.Save("canvas-turned-text.png");
}

TEST(Canvas, CopyRectAndStretchDrawMovePixels) {
    TBitmap bitmap;
    bitmap.SetSize(4, 2);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    // Fills the left half only; the probes below expect the unpainted right half to be white.
    bitmap.Canvas()->FillRect(TRect(0, 0, 2, 2));
    Surface s(20, 20, 96);
    s.canvas.Draw(1, 1, &bitmap);
    // Doubles the 4 by 2 bitmap to 8 by 4, so its red half covers columns 0 to 3 and rows 10 to
    // 13.
    s.canvas.StretchDraw(TRect(0, 10, 8, 14), &bitmap);
    ExpectPixels(s,
                 {{1, 1, clRed},
                  {2, 2, clRed},
                  {3, 1, clWhite},
                  {5, 1, clWhite},
                  {0, 10, clRed},
                  {3, 13, clRed},
                  {4, 10, clWhite},
                  {7, 13, clWhite},
                  {8, 10, clWhite}},
                 "Draw and StretchDraw");
    // Copies the red square back from the surface into the bitmap's white right half; the target
    // rectangle comes first, the source one last.
    bitmap.Canvas()->CopyRect(TRect(2, 0, 4, 2), &s.canvas, TRect(1, 1, 3, 3));
    EXPECT_EQ(bitmap.Canvas()->Pixels(3, 1), clRed);
    // Reading outside the 4 by 2 bitmap gives -1, which is no colour.
    EXPECT_EQ(bitmap.Canvas()->Pixels(9, 9), -1);
}

TEST(Canvas, ThinPensAreOneDevicePixelAtEveryZoom) {
    struct Pen {
        TPenStyle style;
        int width;
    } pens[] = {{psSolid, 0}, {psSolid, 1}, {psDash, 1}, {psDot, 1}, {psDashDot, 3}};
    for (float zoom : {1.0f, 0.5f, 0.25f}) {
        for (const Pen& pen : pens) {
            Surface s(120, 120, 96);
            HDC dc = s.canvas.Handle();
            SetGraphicsMode(dc, GM_ADVANCED);
            XFORM scale{zoom, 0, 0, zoom, 0, 0};
            ASSERT_TRUE(SetWorldTransform(dc, &scale));
            s.canvas.Pen()->SetStyle(pen.style);
            s.canvas.Pen()->SetWidth(pen.width);
            s.canvas.Brush()->SetStyle(bsClear);
            // Undoes the zoom so that every figure lands on the same device pixels: device 10 is
            // logical 40 at zoom 0.25. The zooms are powers of two, so the division is exact.
            auto logical = [zoom](int device) { return static_cast<int>(device / zoom); };
            s.canvas.MoveTo(logical(10), logical(20));
            s.canvas.LineTo(logical(110), logical(20));
            s.canvas.Rectangle(logical(40), logical(40), logical(100), logical(100));
            std::string what = "zoom " + std::to_string(zoom) + " style " +
                               std::to_string(pen.style) + " width " + std::to_string(pen.width);
            int black = 0, other = 0;
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 120; ++x) {
                    TColor c = s.At(x, y);
                    if (c == clBlack)
                        ++black;
                    else if (c != clWhite)
                        ++other;
                }
            EXPECT_EQ(other, 0) << what; // no grey: the pen is whole device pixels
            if (pen.style != psSolid) {
                // Where the gaps of a broken line fall is not checked, only that a fair part of
                // the roughly 340 outline pixels is black.
                EXPECT_GT(black, 100) << what;
                continue;
            }
            // The loops stay one pixel or more away from the ends, so they test the run of the
            // line and not how its ends are drawn.
            for (int x = 11; x < 109; ++x)
                EXPECT_EQ(s.At(x, 20), clBlack) << what << " line at x " << x;
            for (int i = 41; i < 99; ++i) {
                EXPECT_EQ(s.At(i, 40), clBlack) << what << " top edge at x " << i;
                EXPECT_EQ(s.At(40, i), clBlack) << what << " left edge at y " << i;
            }
            EXPECT_EQ(s.At(70, 21), clWhite) << what; // one pixel wide
            EXPECT_EQ(s.At(41, 70), clWhite) << what;
            if (zoom == 0.5f && pen.width == 1) s.Save("canvas-thin-pen-half.png");
        }
    }
}

namespace {

// A canvas on an A4 PDF at 150 dpi whose writer came with margins, as a
// device may.
struct PdfCanvas {
    // The members depend on their order: the path comes from the folder and the writer from the
    // path. Destruction runs backwards, so the canvas goes before its writer and the folder goes
    // last.
    explicit PdfCanvas(const std::string& name)
        : path(folder.File(name)), writer(QString::fromStdString(path)) {
        writer.setResolution(150);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Set before the canvas gets the writer. The tests expect drawing at the paper's very edge
        // and the full 1240 pixels of width, which margins left in place would not give.
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        canvas.SetDevice(&writer, 150);
    }
    testsupport::TempDir folder;
    std::string path;
    QPdfWriter writer;
    TCanvas canvas;
};

// Rasterised PDF colours need not be exact, so each channel may differ by up to 23.
bool Near(QRgb pixel, TColor color) {
    QColor expected = ToQColor(color);
    return std::abs(qRed(pixel) - expected.red()) < 24 &&
           std::abs(qGreen(pixel) - expected.green()) < 24 &&
           std::abs(qBlue(pixel) - expected.blue()) < 24;
}

bool AllWhite(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!Near(image.pixel(x, y), clWhite)) return false;
    return true;
}

} // namespace

TEST(Canvas, APdfDocumentKeepsOnePainterFromBeginDocToEndDoc) {
    PdfCanvas pdf("pages.pdf");
    TCanvas& canvas = pdf.canvas;
    canvas.BeginDoc();
    canvas.Brush()->SetColor(clRed);
    canvas.FillRect(TRect(0, 0, 300, 150));
    canvas.Release(); // inside the document: changes nothing
    canvas.Brush()->SetColor(clBlue);
    // Lands next to the red area on the same page, which shows that the Release before it did not
    // end the document.
    canvas.FillRect(TRect(300, 0, 600, 150));
    // A zoom and a clip that the next pages keep.
    HDC dc = canvas.Handle();
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM half{0.5f, 0, 0, 0.5f, 0, 0};
    ASSERT_TRUE(SetWorldTransform(dc, &half));
    IntersectClipRect(dc, 0, 0, 1200, 600); // 600 x 300 on the page
    canvas.NewPage();
    canvas.NewPage(); // the second page stays blank
    canvas.Brush()->SetColor(clGreen);
    // Would reach 1200 by 1200 pixels on the page, but the clip kept from the first page cuts it
    // to 600 by 300.
    canvas.FillRect(TRect(0, 0, 2400, 2400));
    canvas.Release();
    canvas.EndDoc();

    EXPECT_EQ(testsupport::PdfPageCount(pdf.path), 3);
    // 30 dpi: a fifth of the canvas's pixels.
    std::vector<std::string> pages = testsupport::PdfPagesToPng(pdf.path, "canvas-pdf-pages", 30);
    // The pages are indexed next, so a wrong count has to stop the test.
    ASSERT_EQ(pages.size(), 3u);
    QImage first(QString::fromStdString(pages[0])), second(QString::fromStdString(pages[1])),
        third(QString::fromStdString(pages[2]));
    // On the small image the red area covers 60 by 30 pixels and the blue one the next 60 columns,
    // so both probes hit a middle.
    EXPECT_TRUE(Near(first.pixel(30, 15), clRed));
    EXPECT_TRUE(Near(first.pixel(90, 15), clBlue));
    EXPECT_TRUE(Near(first.pixel(30, 60), clWhite));
    EXPECT_TRUE(AllWhite(second));
    // The clip of 600 by 300 is 120 by 60 pixels here, with (115, 55) just inside it.
    EXPECT_TRUE(Near(third.pixel(60, 30), clGreen));  // zoomed
    EXPECT_TRUE(Near(third.pixel(60, 80), clWhite));  // below the clip
    EXPECT_TRUE(Near(third.pixel(150, 30), clWhite)); // right of the clip
    EXPECT_TRUE(Near(third.pixel(115, 55), clGreen)); // the clip's last corner
}

TEST(Canvas, APageStartedBeforeAnyDrawingIsKept) {
    PdfCanvas pdf("blank-first.pdf");
    pdf.canvas.BeginDoc();
    // Nothing is on the first page yet, but it still counts, so the line goes to page two.
    pdf.canvas.NewPage();
    pdf.canvas.MoveTo(10, 10);
    pdf.canvas.LineTo(500, 10);
    pdf.canvas.EndDoc();
    EXPECT_EQ(testsupport::PdfPageCount(pdf.path), 2);
}

TEST(Canvas, APagedDeviceThatCannotBeOpenedRaises) {
    testsupport::TempDir folder;
    // The folders in this path do not exist, so the writer cannot create its file.
    QPdfWriter writer(QString::fromStdString(folder.File("missing/folder/x.pdf")));
    TCanvas canvas;
    canvas.SetDevice(&writer, 1200);
    EXPECT_THROW(canvas.BeginDoc(), EInvalidOperation);
    // Drawing outside BeginDoc and EndDoc has to open the device as well, and it raises in the
    // same way.
    EXPECT_THROW(canvas.FillRect(TRect(0, 0, 10, 10)), EInvalidOperation);
    // An empty image is nothing to draw on, not an error.
    QImage empty;
    canvas.SetDevice(&empty, 96);
    EXPECT_NO_THROW(canvas.FillRect(TRect(0, 0, 10, 10)));
}

TEST(Canvas, APagedDeviceAnswersTheWholePaperAndItsPrintableOffsets) {
    PdfCanvas pdf("caps.pdf");
    HDC dc = pdf.canvas.Handle();
    struct Case {
        int index, expected;
    } cases[] = {
        {PHYSICALWIDTH, 1240}, {PHYSICALHEIGHT, 1754}, // A4 at 150 dpi
        {PHYSICALOFFSETX, 0},  {PHYSICALOFFSETY, 0},   // a PDF prints to the edge
        {HORZRES, 1240},       {VERTRES, 1754},        {HORZSIZE, 210},
        {VERTSIZE, 297},       {LOGPIXELSX, 150},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDeviceCaps(dc, c.index), c.expected) << c.index;
}

TEST(Canvas, PenPosAfterClearTextIsTheEndOfTheTextInTheFontOfTheCall) {
    Surface s(200, 40, 96);
    s.canvas.Font()->SetName("Arial");
    s.canvas.Font()->SetSize(10);
    const int width = s.canvas.TextWidth("Totale");
    s.canvas.Brush()->SetStyle(bsClear);
    s.canvas.TextOut(10, 5, "Totale");
    // PenPos is asked for only after this change, and must still give the end measured with the 10
    // point font.
    s.canvas.Font()->SetSize(20); // after the call: the width is the small one
    EXPECT_EQ(s.canvas.PenPos(), TPoint(10 + width, 5));
    // LineTo starts where the text ended.
    s.canvas.TextOut(10, 30, "Totale");
    s.canvas.LineTo(150, 30);
    const int wide = s.canvas.TextWidth("Totale");
    // Row 30 is the top of the text cell, above the ink of the letters, so the black pixel at 10 +
    // wide belongs to the line and marks its start.
    EXPECT_EQ(s.At(10 + wide - 1, 30), clWhite);
    EXPECT_EQ(s.At(10 + wide, 30), clBlack);
    s.canvas.TextOut(10, 5, "Totale");
    s.canvas.MoveTo(3, 4); // a move forgets the text
    EXPECT_EQ(s.canvas.PenPos(), TPoint(3, 4));
}

TEST(Canvas, BrushOriginMovesHatchesAndAFreshStateForgetsIt) {
    Surface s(16, 16, 96);
    HDC dc = s.canvas.Handle();
    // Starts at -1 so that the zeros checked below must have been written by the call.
    POINT old{-1, -1};
    EXPECT_TRUE(SetBrushOrgEx(dc, 3, 0, &old));
    EXPECT_EQ(old.x, 0);
    EXPECT_EQ(old.y, 0);
    s.canvas.Brush()->SetColor(clBlack);
    s.canvas.Brush()->SetStyle(bsVertical);
    s.canvas.FillRect(TRect(0, 0, 16, 16));
    // The comma operator runs Release first, so the copy is taken from the finished image.
    QImage shifted = (s.canvas.Release(), s.image.copy());

    Surface t(16, 16, 96);
    t.canvas.Brush()->SetColor(clBlack);
    t.canvas.Brush()->SetStyle(bsVertical);
    t.canvas.FillRect(TRect(0, 0, 16, 16));
    t.canvas.Release();
    // Holds as long as the shift of 3 is not a whole period of the hatch; otherwise both images
    // would be the same.
    EXPECT_NE(shifted, t.image) << "the hatch starts at the origin";

    s.canvas.ResetState();
    // The old origin reported here would still be 3 if ResetState had kept it.
    EXPECT_TRUE(SetBrushOrgEx(dc, 0, 0, &old));
    EXPECT_EQ(old.x, 0) << "a fresh state starts at (0, 0)";
    EXPECT_FALSE(SetBrushOrgEx(nullptr, 1, 1, nullptr));
}

TEST(Canvas, TextFlagsAreKeptAndDoNotPaintBehindText) {
    Surface s(60, 30, 96);
    EXPECT_EQ(s.canvas.TextFlags(), 0);
    s.canvas.SetTextFlags(ETO_OPAQUE | ETO_CLIPPED);
    EXPECT_EQ(s.canvas.TextFlags(), ETO_OPAQUE | ETO_CLIPPED);
    s.canvas.Brush()->SetStyle(bsClear);
    // A space leaves no ink of its own, so any ink found could only be a painted cell.
    s.canvas.TextOut(2, 2, " ");
    EXPECT_FALSE(s.AnyInk(TRect(0, 0, 60, 30))) << "a clear brush paints no cell";
}

// The focus outline inverts each pixel once, so a second one erases it.
TEST(Canvas, FocusRectInvertsTheOutlineAndASecondOneErasesIt) {
    Surface s(40, 30, 96);
    s.canvas.Brush()->SetColor(clRed);
    s.canvas.FillRect(TRect(0, 0, 10, 30));
    // The outline covers columns 5 to 19 and rows 5 to 14, with columns 5 to 9 over red. A corner
    // such as (19, 14) belongs to two sides but must be inverted once only, or it would turn back
    // to white. TColor keeps blue in the high byte, so 0xFFFF00 is cyan.
    s.canvas.DrawFocusRect(TRect(5, 5, 20, 15));
    ExpectPixels(s,
                 {{5, 5, TColor(0xFFFF00)}, // red inverted: cyan
                  {12, 5, clBlack},
                  {19, 14, clBlack},
                  {7, 14, TColor(0xFFFF00)},
                  {12, 10, clWhite},
                  {20, 10, clWhite}},
                 "drawn");
    s.canvas.DrawFocusRect(TRect(5, 5, 20, 15));
    ExpectPixels(s, {{5, 5, clRed}, {12, 5, clWhite}, {19, 14, clWhite}, {7, 14, clRed}}, "erased");
    s.canvas.DrawFocusRect(TRect(5, 5, 5, 15)); // empty: nothing
    ExpectPixels(s, {{5, 5, clRed}}, "empty");
}
