// Testgrid: a printable grid with a plain page (no margins, no grid top
// space, Arial 10 styles) whose layout and mouse are open to the tests, and
// a raster surface to lay it out and draw it on at a chosen resolution.
#pragma once

#include "platform/vcl/gui/Canvas.h"
#include "print/Quilgrid.h"
#include "tests/support/Surface.h"

#include <memory>

namespace printtest {

class TTestGrid : public TQuilGrid {
public:
    TTestGrid() : TQuilGrid(nullptr) {
        SetPageWidthDmm(2100);
        SetPageHeightDmm(2970);
        SetPageLeftMargin(0);
        SetPageRightMargin(0);
        SetPageTopMargin(0);
        SetPageBottomMargin(0);
        SetGridTopDmm(0);
    }

    // A style in Arial 10 with frame 1 (a plain box) and no double border.
    int PlainStyle(const char* name, TColor brush = clWhite) {
        const int s = CreateStyle(name, "Arial", 10, 1, TFontStyles(), clBlack, 1, clBlack, brush,
                                  bsSolid, 0);
        GetStyleP(s)->DoubleBorderSizeDmm = 0;
        return s;
    }
    // A row of fixed height in pixels (at the resolution last prepared);
    // a grid without columns gets one 500 dmm wide.
    GTableRow* FixedRow(int i, int pixels) {
        if (GetColumns() == 0) SetColumnWidthDmm(0, 500);
        GTableRow* row = Row(i);
        row->Cell(0);
        row->SetHeightDmm(PixelToDmmY(pixels), true);
        return row;
    }
    // Lays out (once) and draws page on canvas with a content area of
    // width x height pixels.
    bool DrawOn(TCanvas* canvas, int page, int width, int height) {
        return DrawPage(canvas, page, width, height);
    }
    void Relayout() { FNeedsCompute = true; }

    int HeaderHeight() const { return FHeaderHeight; }
    int RowsAreaHeight() const { return FRowsAreaHeight; }
    int GridTop() const { return FGridTop; }
    int MemoHeight() const { return FMemoHeight; }
    int FooterHeight() const { return FFooterHeight; }
    int CanvasHeight() const { return FCanvasHeight; }
    GTableCell* CheckedCursor() const { return FCheckedCursor; }
    const quilbase::clsCInts& PageRecords() const { return FPageRecords; }

    void ClickAt(int x, int y) {
        MouseDown(mbLeft, TShiftState(), x, y);
        Click();
    }
    void DoubleClickAt(int x, int y) {
        MouseDown(mbLeft, TShiftState(), x, y);
        DblClick();
    }
    void MoveTo(int x, int y) { MouseMove(TShiftState(), x, y); }
};

} // namespace printtest
