// Cellpages: a cell document on a small sheet (1000 x 1500 dmm, margins of
// 100) drawn on an image at 254 dpi, where one pixel is one dmm, so tests
// read cell rectangles in the units they placed them in.
#pragma once

#include "print/Quilword.h"
#include "tests/support/Surface.h"

namespace printtest {

constexpr int kDpi = 254;
// The content area on that sheet: left, top, right, bottom.
constexpr TRect kContent(100, 100, 900, 1400);

class TCellPages : public TQuilWord {
public:
    TCellPages() : TQuilWord(nullptr) {
        SetPageWidthDmm(1000);
        SetPageHeightDmm(1500);
        SetPageLeftMargin(100);
        SetPageRightMargin(100);
        SetPageTopMargin(100);
        SetPageBottomMargin(100);
        // Liberation Sans, no frame lines, a white brush.
        text = CreateStyle("Testo", "Arial", 10, 0x400, TFontStyles(), clBlack, 1, clBlack, clWhite,
                           bsSolid, 0);
        framed = CreateStyle("Riquadro", "Arial", 10, 340, TFontStyles(), clBlack, 1, clBlack,
                             clWhite, bsSolid, 1);
    }

    // A cell of the text style with no picture.
    clsCell* Add(const char* text, const TRect& rect, int page, int flags, int copy = 0,
                 int record = 0) {
        return AddCell(text, this->text, rect,
                       {.page = page, .flags = flags, .recordNumber = record, .copy = copy});
    }
    // Lays the cells out again on the surface and draws page.
    bool Draw(testsupport::Surface& s, int page) {
        s.image.fill(Qt::white);
        FNeedsCompute = true;
        return DrawPage(&s.canvas, page, 0, 0);
    }
    bool DrawOnly(testsupport::Surface& s, int page) {
        s.image.fill(Qt::white);
        return DrawPage(&s.canvas, page, 0, 0);
    }
    clsCanvasQuilPrinter* CellSurface() const { return FCanvasPrinter.get(); }
    TRect Content() const { return FContentRect; }
    void Click(int x, int y) { MouseDown(mbLeft, TShiftState(), x, y); }

    int text = -1;
    int framed = -1;
};

inline testsupport::Surface Sheet() {
    return testsupport::Surface(1000, 1500, kDpi);
}

} // namespace printtest
