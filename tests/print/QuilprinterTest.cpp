/*
 * Draws printer pages on small in-memory surfaces of a chosen dpi and checks the pixels, sizes and
 * messages that come out. A test sets sheet, margins and zoom in tenths of a millimetre, then
 * either hands over a canvas with SetCanvas to read the sizes in pixels, or lets DrawPage, Preview
 * or PrintPages run the whole way. TPagedPrinter stands in for a real report: it has a given page
 * count and notes its layouts, the pages drawn and the clip box it saw. Preview lays out and draws
 * the first page into the printer's own picture; the Show calls then only redraw. Sheets that
 * cannot be printed must be refused before anything is drawn.
 */
#include "print/Quilprinter.h"

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Jpeg.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "print/Quilstyleeditor.h"
#include "tests/print/Pagedprinter.h"
#include "tests/print/Printers.h"
#include "tests/support/Shots.h"
#include "tests/support/Surface.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>

using printtest::TPagedPrinter;
using testsupport::Surface;
using testsupport::TempDir;

namespace {

// A sheet of 1000 x 800 dmm: 378 x 302 pixels at 96 dpi, 2362 x 1890 at 600.
void SmallSheet(TQuilPrinter& p) {
    // Sizes are dmm, 254 to the inch, and the sheet is rounded to whole pixels: 1000 * 96 / 254 =
    // 377.95 gives 378, and 800 * 96 / 254 = 302.36 gives 302.
    p.SetPageWidthDmm(1000);
    p.SetPageHeightDmm(800);
}

// The size comes first because the filled rectangle has to cover the whole bitmap; the right and
// bottom of a TRect lie outside it, so w and h fit exactly.
void Fill(TBitmap& b, int w, int h, TColor colour) {
    b.SetSize(w, h);
    b.Canvas()->Brush()->SetColor(colour);
    b.Canvas()->FillRect(TRect(0, 0, w, h));
}

} // namespace

TEST(Quilprinter, ConstructionGivesThePublishedDefaults) {
    TQuilPrinter p(nullptr);
    EXPECT_EQ(p.Page(), 0);
    EXPECT_EQ(p.PageWidthDmm(), 0);
    EXPECT_EQ(p.PageOrientation(), 0);
    EXPECT_EQ(p.PageLeftMargin(), 0);
    EXPECT_EQ(p.InsideMarginLeft(), 4);
    EXPECT_EQ(p.InsideMarginBottom(), 4);
    EXPECT_EQ(p.PageZoomWidth(), 1.0);
    EXPECT_EQ(p.PageZoomHeight(), 1.0);
    EXPECT_TRUE(p.BackImageShow());
    EXPECT_FALSE(p.BackImageOnly());
    EXPECT_FALSE(p.AutoZoom());
    EXPECT_EQ(p.GetFirstPageNumber(), 1);
    EXPECT_EQ(p.TotalPages(), 0);
    EXPECT_NE(p.RemarkFont(), nullptr);
    p.SetFirstPageNumber(0);
    EXPECT_EQ(p.GetFirstPageNumber(), 1) << "only a number above 0 is taken";
    p.SetFirstPageNumber(5);
    EXPECT_EQ(p.GetFirstPageNumber(), 5);
    // The sheet is given upright; orientation 1 swaps the sides in what is read back, so the width
    // answers 2970 and the height 2100.
    p.SetPageWidthDmm(2100);
    p.SetPageHeightDmm(2970);
    p.SetPageOrientation(1);
    EXPECT_EQ(p.RealPageWidth(), 2970);
    EXPECT_EQ(p.RealPageHeight(), 2100);
    EXPECT_EQ(p.GetPageWidthDmm(), 2970);
}

// A step of 0 leaves the value as it is; a step above 0 first snaps it down to a multiple in dmm,
// and only then is it turned into pixels.
TEST(Quilprinter, ConversionsSnapRoundAndTruncateUnderAZoom) {
    struct Case {
        int dpi;
        double zoom;
        const char* what;
        int dmm, step, expected;
    };
    // At 600 dpi the same sums are 100 * 600 / 254 = 236.2 for 236, 100 * 600 / 127 = 472.4 for
    // 472 under half zoom, and 236 * 254 / 600 = 99.9, which rounds to 100.
    const Case cases[] = {
        {96, 1.0, "DmmToPixelX", 100, 0, 38},     // MulDiv rounds 37.79
        {96, 1.0, "ZoomDmmToPixelX", 100, 0, 37}, // truncates
        {96, 0.5, "ZoomDmmToPixelX", 100, 0, 75}, // trunc(100 * 96 / 127)
        {96, 1.0, "DmmToPixelX", 37, 10, 11},     // 37 snaps to 30 first
        {96, 1.0, "DmmToPixelX", -37, 10, -8},    // -3 steps go to -2: -20
        {96, 1.0, "PixelToDmmX", 38, 0, 101},     // MulDiv(38, 254, 96)
        {96, 1.0, "PixelToDmmX", 38, 10, 100},    {96, 1.0, "PageWidthPixels", 1000, 0, 378},
        {600, 1.0, "DmmToPixelX", 100, 0, 236},   {600, 0.5, "ZoomDmmToPixelX", 100, 0, 472},
        {600, 1.0, "PixelToDmmX", 236, 0, 100},   {600, 1.0, "PageWidthPixels", 1000, 0, 2362},
    };
    for (const Case& c : cases) {
        TPagedPrinter p;
        SmallSheet(p);
        // Replaces the width from SmallSheet, so that in the PageWidthPixels cases the dmm column
        // is the sheet itself; for the other conversions it is only the value converted.
        p.SetPageWidthDmm(c.dmm);
        Surface s(8, 8, c.dpi);
        p.SetPrinting(true); // the clip box gives the size: the small surface is enough
        p.SetCanvas(&s.canvas, 0, 0);
        // The zoom is set after the canvas and still counts: ZoomDmmToPixelX has to use the zoom
        // in force when it is called.
        p.SetPageZoomWidth(c.zoom);
        ASSERT_EQ(p.Dpi(), c.dpi);
        const std::string what = c.what;
        // A name other than the first three reads the page width, so a new conversion in the table
        // needs a branch of its own here.
        int got = what == "DmmToPixelX"       ? p.DmmToPixelX(c.dmm, c.step)
                  : what == "ZoomDmmToPixelX" ? p.ZoomDmmToPixelX(c.dmm, c.step)
                  : what == "PixelToDmmX"     ? p.PixelToDmmX(c.dmm, c.step)
                                              : p.GetPageWidthPixels();
        EXPECT_EQ(got, c.expected) << what << "(" << c.dmm << ", " << c.step << ") at " << c.dpi
                                   << " dpi, zoom " << c.zoom;
    }
    // No canvas is set on this printer; 37 is the truncated 37.79 that 96 dpi gives at full size.
    TQuilPrinter p(nullptr);
    p.SetPageZoomWidth(0);
    EXPECT_EQ(p.ZoomDmmToPixelX(100), 37) << "no zoom is full size";
}

// A zoom nothing can be drawn with is stored as full size: the page is the
// page at full size, never a blank one (0 divided by zero and cast an
// infinity to int).
TEST(Quilprinter, AZoomThatCannotBeDrawnWithIsFullSize) {
    // NaN answers false to both "below" and "above", so it gets past a check that only rejects
    // values outside a range; it needs a case of its own beside the infinities.
    const struct {
        double zoom;
        const char* what;
    } cases[] = {
        {0, "zero"},         {-0.5, "negative"}, {std::nan(""), "NaN"},    {HUGE_VAL, "infinite"},
        {-HUGE_VAL, "-inf"}, {2.5, "above 2"},   {1e-300, "next to zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPagedPrinter p(1);
        SmallSheet(p);
        p.SetPageZoomWidth(c.zoom);
        p.SetPageZoomHeight(c.zoom);
        EXPECT_EQ(p.PageZoomWidth(), 1.0);
        EXPECT_EQ(p.PageZoomHeight(), 1.0);
        // At full size the red block reaches x = 199, so pixel 150 is red; at half zoom it would
        // end at x = 99 and the pixel would show the page instead.
        p.fill = TRect(0, 0, 200, 100);
        EXPECT_TRUE(p.Preview());
        const QImage shown = p.Picture()->Bitmap()->Image();
        EXPECT_EQ(FromQColor(QColor(shown.pixel(150, 49))), clRed);
    }
}

// A sheet beyond 5 m a side is never drawn (its preview picture alone was
// gigabytes): the preview answers false and says why, a print raises that
// text before anything is begun, never 0 pages and the smallest int.
TEST(Quilprinter, ASheetBeyondTheLargestIsRefusedWithAMessage) {
    // 50001 dmm is 5000.1 mm, one step above the limit; the message shows whole millimetres and so
    // reads 5.000. A negative side is refused as well, with its sign kept in the text.
    const struct {
        int width, height, orientation;
        const char* text;
    } cases[] = {
        // Sizes grouped as counts within a sentence are.
        {100000, 2970, 0, "Pagina di 10.000 x 297 mm"},
        {2100, 50001, 0, "Pagina di 210 x 5.000 mm"},
        {50001, 800, 1, "Pagina di 80 x 5.000 mm"}, // landscape: the sheet as it lies
        {-60000, 800, 0, "Pagina di -6.000 x 80 mm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TPagedPrinter p(1);
        p.SetPageWidthDmm(c.width);
        p.SetPageHeightDmm(c.height);
        p.SetPageOrientation(c.orientation);
        // Taken before Preview, which sizes the picture to the sheet: an unchanged width shows
        // that the refusal came before any bitmap of that size was made.
        const int pictureWidth = p.Picture()->Bitmap()->Width();
        EXPECT_FALSE(p.Preview());
        const std::string failure = p.DrawFailure().c_str();
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the message begins with the text.
        EXPECT_EQ(failure.rfind(c.text, 0), 0u) << failure;
        EXPECT_NE(failure.find("supera il massimo di 5.000 mm"), std::string::npos) << failure;
        EXPECT_EQ(p.Picture()->Bitmap()->Width(), pictureWidth) << "no picture was asked for";
        Surface s(8, 8, 96);
        try {
            clsCanvasPageSink sink(&s.canvas);
            p.PrintPages(sink, "", 1, -1, false, nullptr, nullptr);
            ADD_FAILURE() << "printed";
        } catch (const Exception& e) {
            // The print has to raise the same words the preview left in DrawFailure, so the user
            // reads one explanation whichever way the sheet is refused.
            EXPECT_EQ(std::string(e.Message().c_str()), failure);
        }
        EXPECT_TRUE(p.drawn.empty());
        EXPECT_FALSE(p.IsPrinting());
    }
    TPagedPrinter p(1);
    SmallSheet(p);
    EXPECT_TRUE(p.Preview());
    EXPECT_TRUE(p.DrawFailure().IsEmpty());
}

// Margins that reach across the sheet leave its content no room: such a
// sheet is refused as one too large is, saying which margins, so no print
// goes out as blank pages. Before, the preview and every print drew the
// pages with nothing on them.
TEST(Quilprinter, MarginsThatLeaveTheSheetNoRoomAreRefusedWithAMessage) {
    // The sum of two opposite margins is held against the side in dmm: 2050 + 50 = 2100 is
    // refused, while 2049 + 50 leaves 1 dmm and is drawn, although that is less than half a pixel
    // at 96 dpi.
    const struct {
        int width, height, orientation, left, right, top, bottom;
        const char* text; // "" when the sheet is drawn
    } cases[] = {
        {2100, 2970, 0, 3000, 50, 50, 50,
         "Pagina di 210 x 297 mm non stampata: i margini sinistro e destro (300 + 5 mm) non "
         "lasciano spazio alla stampa."},
        // The sum reaching the side is no room either.
        {2100, 2970, 0, 2050, 50, 0, 0,
         "Pagina di 210 x 297 mm non stampata: i margini sinistro e destro (205 + 5 mm) non "
         "lasciano spazio alla stampa."},
        {2100, 2970, 0, 2049, 50, 0, 0, ""},
        {2100, 2970, 0, 50, 50, 1500, 1470,
         "Pagina di 210 x 297 mm non stampata: i margini superiore e inferiore (150 + 147 mm) "
         "non lasciano spazio alla stampa."},
        // Landscape: the sheet as it lies, 297 mm wide and 210 mm high.
        {2100, 2970, 1, 2500, 50, 0, 0, ""},
        {2100, 2970, 1, 50, 50, 1000, 1100,
         "Pagina di 297 x 210 mm non stampata: i margini superiore e inferiore (100 + 110 mm) "
         "non lasciano spazio alla stampa."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "+" << c.right << ", " << c.top << "+"
                                        << c.bottom << (c.orientation ? " landscape" : ""));
        TPagedPrinter p(1);
        p.SetPageWidthDmm(c.width);
        p.SetPageHeightDmm(c.height);
        p.SetPageOrientation(c.orientation);
        p.SetPageLeftMargin(c.left);
        p.SetPageRightMargin(c.right);
        p.SetPageTopMargin(c.top);
        p.SetPageBottomMargin(c.bottom);
        const bool drawn = p.Preview();
        EXPECT_EQ(p.DrawFailure().ToStd(), c.text);
        // An empty text marks a sheet that has room, so its first character being zero is the
        // answer expected from Preview.
        EXPECT_EQ(drawn, *c.text == 0);
        Surface s(8, 8, 96);
        // The preview has already noted its page for a sheet with room; without clearing the list
        // the check below would be met by the preview and say nothing about the print.
        p.drawn.clear();
        // Stays empty when nothing is raised, so one comparison with the expected text covers both
        // the refused sheets and the printed ones.
        std::string raised;
        try {
            clsCanvasPageSink sink(&s.canvas);
            p.PrintPages(sink, "", 1, -1, false, nullptr, nullptr);
        } catch (const Exception& e) {
            raised = e.Message().c_str();
        }
        EXPECT_EQ(raised, c.text);
        EXPECT_EQ(p.drawn.empty(), *c.text != 0) << "no page is drawn without room";
        EXPECT_FALSE(p.IsPrinting());
    }
}

TEST(Quilprinter, AutoZoomFitsTheContentWidthOnTheSheet) {
    struct Case {
        int contentDmm;
        double zoom;
    };
    // The zoom is sheet width / (content + margins + 20) - 0.02, kept between 0.01 and 1. For 4000
    // the divisor is 4000 + 100 + 100 + 20 = 4220; for 1000000 the result would be about -0.018,
    // so the lower bound holds.
    const Case cases[] = {
        {1000, 1.0},                    // 2100 / 1220 - 0.02 is above 1
        {4000, 2100.0 / 4220.0 - 0.02}, // 0.4776...
        {1000000, 0.01},                // so wide that the zoom would reach 0.01
    };
    for (const Case& c : cases) {
        TPagedPrinter p;
        p.SetPageWidthDmm(2100);
        p.SetPageHeightDmm(2970);
        p.SetPageLeftMargin(100);
        p.SetPageRightMargin(100);
        p.SetAutoZoom(true);
        // Given after SetAutoZoom(true), so the zoom cannot be settled in that setter; it has to
        // be worked out later from the content width known by then.
        p.contentWidthDmm = c.contentDmm;
        Surface s(8, 8, 96);
        p.SetPrinting(true);
        p.SetCanvas(&s.canvas, 0, 0);
        EXPECT_DOUBLE_EQ(p.PageZoomWidth(), c.zoom) << c.contentDmm;
        EXPECT_DOUBLE_EQ(p.PageZoomHeight(), c.zoom) << c.contentDmm;
        p.ResetCanvas(&s.canvas);
    }
}

// Margins are truncated to pixels, while the sheet and the inside margins are rounded. The right
// edge at 96 dpi is therefore 378 - 75 = 303, where converting the 800 dmm directly would give
// 302.
TEST(Quilprinter, MarginsContentAndInsideMarginsAtBothResolutions) {
    struct Case {
        int dpi;
        TRect content;
        TRect inside;
    };
    // Margins 100, 50, 200, 150 dmm; the sheet 1000 x 800.
    const Case cases[] = {
        // 378 x 302; margins trunc(37.8)=37, trunc(18.9)=18, trunc(75.6)=75, trunc(56.7)=56;
        // inside margins MulDiv(4, 96, 254) = 2.
        {96, TRect(37, 18, 37 + 378 - 37 - 75, 18 + 302 - 18 - 56), TRect(2, 2, 2, 2)},
        // 2362 x 1890; margins 236, 118, 472, 354; inside MulDiv(4, 600, 254) = 9.
        {600, TRect(236, 118, 236 + 2362 - 236 - 472, 118 + 1890 - 118 - 354), TRect(9, 9, 9, 9)},
    };
    for (const Case& c : cases) {
        TPagedPrinter p;
        SmallSheet(p);
        p.SetPageLeftMargin(100);
        p.SetPageTopMargin(50);
        p.SetPageRightMargin(200);
        p.SetPageBottomMargin(150);
        Surface s(8, 8, c.dpi);
        p.SetCanvas(&s.canvas, 0, 0);
        EXPECT_EQ(p.ContentRect(), c.content) << c.dpi;
        EXPECT_EQ(p.InsideMarginPixels(), c.inside) << c.dpi;
        EXPECT_EQ(p.Width(), p.GetPageWidthPixels()) << "the control takes the sheet's size";
        // Ends the test when there is no canvas printer, since the lines below read through the
        // pointer. It must carry the same canvas, content and inside margins as the printer, and
        // point back to it.
        ASSERT_NE(p.CanvasPrinter(), nullptr);
        EXPECT_EQ(p.CanvasPrinter()->GetCanvas(), &s.canvas);
        EXPECT_EQ(p.CanvasPrinter()->ContentRect, c.content);
        EXPECT_EQ(p.CanvasPrinter()->InsideMargins, c.inside);
        EXPECT_EQ(p.CanvasPrinter()->Printer, &p);
    }
}

TEST(Quilprinter, ARemarkShortensTheContentByOneLineOfItsFont) {
    TPagedPrinter p;
    SmallSheet(p);
    Surface s(8, 8, 96);
    p.SetCanvas(&s.canvas, 0, 0);
    const int without = p.CanvasHeight();
    p.SetRemark("Stampato con Nimbra");
    p.RemarkFont()->SetSize(20);
    // The canvas is set again so that the content height takes in the remark and the size of its
    // font.
    p.SetCanvas(&s.canvas, 0, 0);
    // Puts the remark's font on the test canvas, so that TextHeight measures the same line the
    // printer has taken off.
    s.canvas.SetFont(p.RemarkFont());
    EXPECT_EQ(without - p.CanvasHeight(), s.canvas.TextHeight("M"));
    // 20 points at 96 dpi are about 27 pixels, so a strip above 20 shows that the size was taken
    // as points and not as pixels.
    EXPECT_GT(without - p.CanvasHeight(), 20);
}

TEST(Quilprinter, AtHalfZoomTheLogicalPageIsTwiceTheDeviceAndTheClipBoxSaysSo) {
    TPagedPrinter p(1);
    SmallSheet(p);
    p.fill = TRect(0, 0, 200, 100);
    Surface s(378, 302, 96);
    // The two zeros give no size of their own, so the page takes the size of the sheet, which here
    // is exactly the surface.
    ASSERT_TRUE(p.DrawPage(&s.canvas, 0, 0, 0));
    EXPECT_EQ(s.At(199, 99), clRed);
    EXPECT_NE(s.At(200, 99), clRed);
    EXPECT_EQ(p.clipSeen, TRect(0, 0, 378, 302));

    p.SetPageZoomWidth(0.5);
    p.SetPageZoomHeight(0.5);
    Surface z(378, 302, 96);
    ASSERT_TRUE(p.DrawPage(&z.canvas, 0, 0, 0));
    // 378 / 0.5 = 756 logical pixels across and 302 / 0.5 = 604 down: the zoom shrinks what is
    // drawn, so more of it fits on the same sheet.
    EXPECT_EQ(p.CanvasWidth(), 756);
    EXPECT_EQ(z.At(99, 49), clRed) << "200 x 100 logical pixels cover 100 x 50 on the device";
    EXPECT_NE(z.At(100, 49), clRed);
    EXPECT_NE(z.At(99, 50), clRed);
    EXPECT_EQ(p.clipSeen, TRect(0, 0, 756, 604)) << "the clip box is in logical units";
    XFORM after{};
    SetGraphicsMode(z.canvas.Handle(), GM_ADVANCED);
    GetWorldTransform(z.canvas.Handle(), &after);
    // eM11 is the horizontal scale of the world transform; a scale left behind would shrink
    // whatever the caller draws next on this canvas.
    EXPECT_EQ(after.eM11, 1.0f) << "the canvas is handed back unzoomed";
}

TEST(Quilprinter, PrintingReadsTheClipBoxAfterTheZoom) {
    TPagedPrinter p(1);
    SmallSheet(p);
    p.SetPageZoomWidth(0.5);
    p.SetPageZoomHeight(0.25);
    p.SetPrinting(true);
    Surface s(100, 80, 96);
    p.SetCanvas(&s.canvas, 0, 0);
    // While printing, the size is the surface's clip box in logical units and not the 378 x 302
    // sheet: 100 / 0.5 = 200 and 80 / 0.25 = 320. Read before the zoom it would be 100 x 80.
    EXPECT_EQ(p.CanvasWidth(), 200);
    EXPECT_EQ(p.CanvasHeight(), 320);
    // A size given while printing is divided by the zoom.
    p.SetCanvas(&s.canvas, 100, 80);
    EXPECT_EQ(p.CanvasWidth(), 200);
    EXPECT_EQ(p.CanvasHeight(), 320);
    p.ResetCanvas(&s.canvas);
}

TEST(Quilprinter, LayoutRunsOncePerPreviewAndNavigationOnlyDraws) {
    TPagedPrinter p(3);
    SmallSheet(p);
    std::vector<int> selected;
    // Collects the pages told to the outside; the list is compared below with the pages really
    // drawn, which are more.
    p.OnSelectPage = [&](TObject*, const int page) { selected.push_back(page); };
    EXPECT_TRUE(p.NeedsCompute());
    EXPECT_TRUE(p.Preview());
    EXPECT_EQ(p.computes, 1);
    EXPECT_EQ(p.TotalPages(), 3);
    EXPECT_EQ(p.ShowNextPage(), 1);
    EXPECT_EQ(p.ShowLastPage(), 2);
    EXPECT_EQ(p.ShowNextPage(), 2) << "past the last page stays there";
    EXPECT_EQ(p.ShowPreviousPage(), 1);
    EXPECT_EQ(p.ShowFirstPage(), 0);
    EXPECT_EQ(p.ShowPage(7), 0);
    EXPECT_EQ(p.computes, 1) << "navigation never lays out";
    // The preview tells the page it shows first; past the range nothing is told.
    EXPECT_EQ(selected, (std::vector<int>{0, 1, 2, 1, 0}));
    // In order: preview 0, next 1, last 2, next again 2, previous 1, first 0, and page 7, which
    // redraws 0. The two calls that cannot move redraw the page without telling OnSelectPage.
    EXPECT_EQ(p.drawn, (std::vector<int>{0, 1, 2, 2, 1, 0, 0}));
    p.Preview();
    // A second Preview lays out again even though nothing was changed in between.
    EXPECT_EQ(p.computes, 2);
}

TEST(Quilprinter, APageOutOfRangeIsFilledAndFramedButNotDrawn) {
    TPagedPrinter p(2);
    SmallSheet(p);
    p.SetPageLeftMargin(100);
    p.SetPageTopMargin(100);
    p.SetPageFrame(10);
    // With two pages the valid indexes are 0 and 1, so 2 is the first one past the end and -1 the
    // last one before the start.
    for (int page : {2, -1}) {
        Surface s(378, 302, 96);
        s.canvas.Brush()->SetColor(clYellow);
        // The surface starts yellow, so white at (200, 200) can only come from DrawPage filling
        // the page.
        s.canvas.FillRect(TRect(0, 0, 378, 302));
        s.canvas.Brush()->SetColor(clWhite);
        p.drawn.clear();
        EXPECT_FALSE(p.DrawPage(&s.canvas, page, 0, 0)) << page;
        EXPECT_TRUE(p.drawn.empty());
        EXPECT_EQ(s.At(200, 200), clWhite) << "the canvas is filled";
        // 37 is the left margin of 100 dmm truncated to pixels (37.8), where the left line of the
        // frame runs.
        EXPECT_EQ(s.At(37, 150), clBlack) << "and framed at the content's left edge";
    }
    Surface s(378, 302, 96);
    EXPECT_TRUE(p.DrawPage(&s.canvas, 1, 0, 0));
    EXPECT_FALSE(p.DrawPage(nullptr, 0, 0, 0));
}

TEST(Quilprinter, ExternalEventsReplaceTheVirtualLayoutAndDrawing) {
    TPagedPrinter p(3);
    SmallSheet(p);
    int widthSeen = 0;
    std::vector<int> drawn;
    // The two counts arrive as 0 and are handed back by reference; 2 and 2 make the 4 pages
    // checked below, in place of the 3 the printer was made with.
    p.OnExternalCompute = [&](TObject*, TCanvas*, const int w, const int, int& vertical,
                              int& horizontal) {
        widthSeen = w;
        EXPECT_EQ(vertical, 0);
        EXPECT_EQ(horizontal, 0);
        vertical = 2;
        horizontal = 2;
    };
    p.OnExternalDraw = [&](TObject*, TCanvas*, int page) { drawn.push_back(page); };
    p.Preview();
    EXPECT_EQ(p.computes, 0);
    EXPECT_EQ(widthSeen, 378);
    EXPECT_EQ(p.TotalPages(), 4);
    p.ShowLastPage();
    // The preview draws page 0 and ShowLastPage index 3, the last of four; the printer's own list
    // stays empty because the event took its place.
    EXPECT_EQ(drawn, (std::vector<int>{0, 3}));
    EXPECT_TRUE(p.drawn.empty());
}

TEST(Quilprinter, BackgroundAloneWhenBackImageOnlyAndSettersStoreOnlyChanges) {
    TPagedPrinter p(1);
    SmallSheet(p);
    TImage back(nullptr);
    TBitmap blue;
    Fill(blue, 10, 10, clBlue);
    back.Picture()->SetGraphic(&blue);
    // The printer only points at the image. The image is declared after the printer and so goes
    // first, at which the printer drops the pointer.
    p.SetBackImage(&back);
    Surface s(378, 302, 96);
    p.fill = TRect(0, 0, 50, 50);
    ASSERT_TRUE(p.DrawPage(&s.canvas, 0, 0, 0));
    // The bitmap is only 10 x 10, so blue at (300, 250) shows that it was stretched; the content
    // is drawn over it, which is why (10, 10) is red.
    EXPECT_EQ(s.At(300, 250), clBlue) << "the background is stretched over the page";
    EXPECT_EQ(s.At(10, 10), clRed);

    const std::size_t before = p.drawn.size();
    p.SetBackImageOnly(true); // redraws the own picture, without content
    EXPECT_EQ(p.drawn.size(), before);
    p.SetBackImageOnly(true);
    Surface only(378, 302, 96);
    // The answer is still true: a page showing nothing but its background counts as drawn, though
    // the content was left out.
    ASSERT_TRUE(p.DrawPage(&only.canvas, 0, 0, 0));
    EXPECT_EQ(only.At(10, 10), clBlue);
    EXPECT_EQ(p.drawn.size(), before);

    // A metafile from a file holds nothing and draws nothing.
    p.SetBackImageOnly(false);
    TMetafile metafile;
    back.Picture()->SetGraphic(&metafile);
    Surface meta(378, 302, 96);
    ASSERT_TRUE(p.DrawPage(&meta.canvas, 0, 0, 0));
    EXPECT_EQ(meta.At(300, 250), clWhite);
}

TEST(Quilprinter, ComponentsItPointsAtAreForgottenWhenTheyGo) {
    TPagedPrinter p(1);
    auto back = std::make_unique<TImage>(nullptr);
    auto label = std::make_unique<TLabel>(nullptr);
    auto editor = std::make_unique<TQuilStyleEditor>(nullptr);
    p.SetBackImage(back.get());
    p.SetCaptionLabel(label.get());
    p.SetQuilStyleEditor(editor.get());
    // The label is held twice, as caption and as cell cursor, so its going has to clear both
    // pointers.
    p.SetCellCursor(label.get());
    back.reset();
    label.reset();
    editor.reset();
    EXPECT_EQ(p.BackImage(), nullptr);
    EXPECT_EQ(p.CaptionLabel(), nullptr);
    EXPECT_EQ(p.QuilStyleEditor(), nullptr);
    EXPECT_EQ(p.CellCursor(), nullptr);
    // Nothing is compared here; the preview just has to run through without reaching for one of
    // the deleted components.
    p.Preview();
}

TEST(Quilprinter, MouseIsRecordedAndDoubleClickPlacesTheStyleEditorOnTheCellCursor) {
    TPagedPrinter p(1);
    p.Press(12, 34);
    // Moving does not replace the recorded point: the previous position stays where the button was
    // pressed, at 12, 34.
    p.Move(50, 60);
    EXPECT_EQ(p.MousePreviousX(), 12);
    EXPECT_EQ(p.MousePreviousY(), 34);
    TQuilStyleEditor editor(nullptr);
    editor.SetVisible(false);
    p.SetQuilStyleEditor(&editor);
    p.DoubleClick();
    EXPECT_FALSE(editor.Visible()) << "without a cell cursor nothing happens";
    TLabel cursor(nullptr);
    cursor.SetBounds(5, 6, 70, 20);
    p.SetCellCursor(&cursor);
    p.DoubleClick();
    EXPECT_TRUE(editor.Visible());
    // SetBounds takes a width and a height, TRect the far corner: 5 + 70 = 75 and 6 + 20 = 26.
    EXPECT_EQ(editor.BoundsRect(), TRect(5, 6, 75, 26));
}

TEST(Quilprinter, TheBasePageWritesTheNameAndTheBaseLayoutIsOnePage) {
    TQuilPrinter p(nullptr);
    p.SetName("Anteprima");
    SmallSheet(p);
    Surface s(378, 302, 96);
    // Preview is not called here; DrawPage alone takes the page count from the 0 of a new printer
    // to 1.
    ASSERT_TRUE(p.DrawPage(&s.canvas, 0, 0, 0));
    EXPECT_EQ(p.TotalPages(), 1);
    // With no margins set the content begins in the top left corner, so the name leaves its ink
    // there.
    EXPECT_TRUE(s.AnyInk(TRect(0, 0, 60, 15)));
    EXPECT_FALSE(p.ChangeClickedCell());
    EXPECT_EQ(p.GetContentWidthDmm(), 0);
    Quilprinter::Register();
}

// --- Backgrounds -----------------------------------------------------------------

TEST(QuilprinterBackground, PicturesByExtensionDecodedOnce) {
    TempDir dir;
    TBitmap green;
    Fill(green, 4, 3, clGreen);
    green.SaveToFile(dir.File("sfondo.bmp"));
    TJPEGImage jpeg;
    jpeg.Assign(&green);
    jpeg.SaveToFile(dir.File("Sfondo.JPEG"));
    green.SaveToFile(dir.File("sfondo.png")); // bitmap bytes under another name
    testsupport::WriteWholeFile(dir.File("rotto.jpg"), "\xFF\xD8 not a picture");
    testsupport::WriteWholeFile(dir.File("disegno.emf"), "EMF bytes");

    TQuilPrinter p(nullptr);
    struct Case {
        std::string name;
        bool picture;
    };
    // The extension decides first: sfondo.png holds the same readable bytes as sfondo.bmp and
    // still gives nothing, while capitals in JPEG do no harm. A known extension is not enough
    // either, as rotto.jpg shows.
    const Case cases[] = {
        {"sfondo.bmp", true}, {"Sfondo.JPEG", true}, {"sfondo.png", false},
        {"manca.jpg", false}, {"rotto.jpg", false},  {"disegno.emf", false},
    };
    for (const Case& c : cases) {
        TGraphic* g = p.GetBackground(dir.File(c.name).c_str());
        EXPECT_EQ(g != nullptr, c.picture) << c.name;
        if (g) {
            EXPECT_EQ(g->Width(), 4) << c.name;
            // The same pointer has to come back, so a caller may ask for the background at each
            // page without decoding again. The picture stays with the printer and is not deleted
            // here.
            EXPECT_EQ(p.GetBackground(dir.File(c.name).c_str()), g) << "decoded once: " << c.name;
        }
    }
    EXPECT_NE(dynamic_cast<TJPEGImage*>(p.GetBackground(dir.File("Sfondo.JPEG").c_str())), nullptr);
    EXPECT_EQ(p.GetBackground(""), nullptr);

    // Once decoded, the picture stays even when the file goes.
    std::remove(dir.File("sfondo.bmp").c_str());
    // Asked for by the same path as before, the picture now comes from memory; a printer that read
    // the file each time would answer nullptr.
    EXPECT_NE(p.GetBackground(dir.File("sfondo.bmp").c_str()), nullptr);
    // A name that gave nothing is looked for again.
    green.SaveToFile(dir.File("manca.bmp"));
    EXPECT_EQ(p.GetBackground(dir.File("poi.bmp").c_str()), nullptr);
    green.SaveToFile(dir.File("poi.bmp"));
    EXPECT_NE(p.GetBackground(dir.File("poi.bmp").c_str()), nullptr);
}

// --- Screenshot ------------------------------------------------------------------

TEST(QuilprinterShot, APreviewPageWithRemarkRulerFrameAndBackground) {
    TPagedPrinter p(2);
    p.SetPageWidthDmm(1480);
    p.SetPageHeightDmm(1050);
    p.SetPageLeftMargin(100);
    p.SetPageTopMargin(100);
    p.SetPageRightMargin(100);
    p.SetPageBottomMargin(100);
    p.SetPageFrame(5);
    p.SetDrawRuler(true);
    p.SetRemark("Riparto acqua - pagina di prova");
    p.RemarkFont()->SetName("Arial");
    p.RemarkFont()->SetSize(9);
    p.decorate = true;
    TImage back(nullptr);
    TBitmap paper;
    paper.SetSize(64, 48);
    // A gradient whose red runs from 240 down to 193, so no pixel of the paper is pure white and
    // it can be told from an empty page.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            paper.Canvas()->SetPixels(x, y, RGB(240 - y, 245 - x / 2, 255));
    back.Picture()->SetGraphic(&paper);
    p.SetBackImage(&back);
    p.Preview();

    TBitmap* page = p.Picture()->Bitmap();
    // 1480 * 96 / 254 = 559.4 gives 559 and 1050 * 96 / 254 = 396.9 gives 397, rounded as sheet
    // sizes are.
    EXPECT_EQ(page->Width(), 559);
    EXPECT_EQ(page->Height(), 397);
    const QImage shot = page->Image();
    const TRect content = p.ContentRect();
    EXPECT_EQ(FromQColor(QColor(shot.pixel(content.Left, content.Top + 40))), clBlack)
        << "the page frame";
    // (5, 5) lies in the margin, which is 37 pixels wide, so it shows the background reaching past
    // the content to the edge of the sheet.
    EXPECT_NE(FromQColor(QColor(shot.pixel(5, 5))), clWhite) << "the background";
    shot.save(QString::fromStdString(testsupport::ShotPath("quilprinter_preview.png")));
}

TEST(Quilprinter, AZoomedPreviewKeepsItsZoomOnTheFirstPageToo) {
    // Sizing the own picture to the sheet gives its canvas a fresh state; the
    // zoom must survive it.
    TPagedPrinter p(1);
    SmallSheet(p);
    p.SetPageZoomWidth(0.5);
    p.SetPageZoomHeight(0.5);
    p.fill = TRect(0, 0, 200, 100);
    p.Preview();
    const QImage shown = p.Picture()->Bitmap()->Image();
    // At half zoom the 200 x 100 block covers 100 x 50 pixels, and (99, 49) is its last one.
    EXPECT_EQ(FromQColor(QColor(shown.pixel(99, 49))), clRed);
    EXPECT_NE(FromQColor(QColor(shown.pixel(150, 49))), clRed) << "drawn unzoomed";
}

TEST(Quilprinter, AnErrorWhileDrawingEndsThePageAndLeavesTheCanvasUnzoomed) {
    TPagedPrinter p(1);
    SmallSheet(p);
    p.SetPageZoomWidth(0.5);
    p.SetPageZoomHeight(0.5);
    p.OnExternalDraw = [](TObject*, TCanvas*, int) { throw Exception("broken page"); };
    Surface s(378, 302, 96);
    // Green marks the caller's own font colour, which must still be there after a page that ended
    // in an error.
    s.canvas.Font()->SetColor(clGreen);
    EXPECT_FALSE(p.DrawPage(&s.canvas, 0, 0, 0));
    XFORM after{};
    SetGraphicsMode(s.canvas.Handle(), GM_ADVANCED);
    GetWorldTransform(s.canvas.Handle(), &after);
    EXPECT_EQ(after.eM11, 1.0f);
    EXPECT_EQ(s.canvas.Font()->Color(), clGreen) << "the canvas tools are put back";
    // The answer is the page now current, not whether it could be drawn, so it is 0 although the
    // handler raises again.
    EXPECT_EQ(p.ShowFirstPage(), 0) << "navigation swallows the error too";
}

TEST(Quilprinter, DecorationWritesTheRemarkUnderTheContentAndARulerThatXors) {
    TPagedPrinter p(1);
    SmallSheet(p);
    p.SetPageLeftMargin(100);
    p.SetPageTopMargin(100);
    p.SetPageRightMargin(100);
    p.SetPageBottomMargin(200);
    p.SetRemark("Nota");
    p.RemarkFont()->SetColor(clBlack);
    Surface s(378, 302, 96);
    // Has to come before ContentRect is read, since the content is worked out for the canvas and
    // its dpi, less one line for the remark.
    p.SetCanvas(&s.canvas, 0, 0);
    const TRect content = p.ContentRect();
    p.DecoratePage(&s.canvas);
    s.canvas.SetFont(p.RemarkFont());
    // One line of text high, directly below the content and as wide as it: the place the remark's
    // height was taken from.
    const TRect strip(content.Left, content.Bottom, content.Right,
                      content.Bottom + s.canvas.TextHeight("M"));
    EXPECT_TRUE(s.AnyInk(strip)) << "the remark";
    EXPECT_FALSE(s.AnyInk(TRect(0, 0, 378, content.Bottom))) << "nothing else without a ruler";
    const auto [left, right] = s.InkColumns(strip);
    // A few pixels are allowed because the ink of the letters does not fill the measured text
    // width evenly on both sides.
    EXPECT_NEAR((left + right) / 2, (content.Left + content.Right) / 2, 3) << "centred";

    p.SetDrawRuler(true);
    // Same size and dpi as the first surface, so the content rectangle read there still holds for
    // the ruler's lines.
    Surface r(378, 302, 96);
    p.SetCanvas(&r.canvas, 0, 0);
    p.DecoratePage(&r.canvas);
    EXPECT_EQ(r.canvas.Pen()->Mode(), pmCopy) << "the pen mode is put back";
    // 20 dmm are 7.56 pixels, rounded to 8, so with the content starting at 37 the line is looked
    // for at x = 45.
    const int x = content.Left + p.DmmToPixelX(20); // the second vertical line
    const int y = content.Top + 19;                 // between two horizontal lines
    EXPECT_NE(r.At(x, y), clWhite);
    EXPECT_EQ(r.At(x + 1, y), clWhite);
    // Drawn twice, not-xor lines go away again (labels stay).
    p.DecoratePage(&r.canvas);
    EXPECT_EQ(r.At(x, y), clWhite);
}

TEST(Quilprinter, MouseAndRedrawErrorsStayInside) {
    TPagedPrinter p(1);
    SmallSheet(p);
    p.OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw Exception("handler");
    };
    p.OnMouseMove = [](TObject*, TShiftState, int, int) { throw Exception("handler"); };
    p.Press(3, 4);
    p.Move(5, 6);
    // The point was recorded although the handler raised, and neither exception reached the test.
    EXPECT_EQ(p.MousePreviousX(), 3);
    // A picture that is no bitmap has no canvas to draw on: nothing raised.
    TMetafile metafile;
    p.Picture()->SetGraphic(&metafile);
    TImage back(nullptr);
    p.SetBackImage(&back);
    // The answer is about the sheet, which is neither too large nor without room; it does not
    // promise that the picture could take a drawing.
    EXPECT_TRUE(p.Preview());
}
