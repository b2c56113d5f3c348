// Pagedprinter: a page engine whose layout makes a given number of pages and
// whose pages write their number, so tests can see when the engine lays out
// and what it draws; it opens the engine's geometry to the tests.
#pragma once

#include "platform/vcl/gui/Canvas.h"
#include "print/Quilprinter.h"

#include <vector>

namespace printtest {

class TPagedPrinter : public TQuilPrinter {
public:
    explicit TPagedPrinter(int pages = 3) : TQuilPrinter(nullptr), pages_(pages) {}

    int computes = 0;
    std::vector<bool> computingSeen; // FComputing at each layout
    std::vector<int> drawn;          // pages DrawCustomPage was asked for
    int contentWidthDmm = 0;         // what GetContentWidthDmm answers
    TRect fill;                      // logical rectangle filled red on every page (empty: none)
    TRect clipSeen;                  // the clip box while the page was drawn
    bool decorate = false;           // call DecoratePage
    AnsiString label;                // written before the page number
    std::vector<int> records;        // page records the layout sets, page by page
    int markDmm = 0;                 // a black square of this side at the content's corner

    int GetContentWidthDmm() override { return contentWidthDmm; }
    void Compute(TCanvas* canvas) override {
        ++computes;
        computingSeen.push_back(FComputing);
        TQuilPrinter::Compute(canvas);
        FVerticalPages = pages_;
        for (int i = 0; i < static_cast<int>(records.size()); ++i)
            FPageRecords.SetValue(i, records[i], 0);
    }
    bool DrawCustomPage(TCanvas* canvas, int page) override {
        drawn.push_back(page);
        GetClipBox(canvas->Handle(), &clipSeen);
        if (fill.Width() > 0 && fill.Height() > 0) {
            canvas->Brush()->SetColor(clRed);
            canvas->FillRect(fill);
        }
        if (markDmm > 0) {
            canvas->Brush()->SetColor(clBlack);
            canvas->FillRect(TRect(FContentRect.Left, FContentRect.Top,
                                   FContentRect.Left + DmmToPixelX(markDmm),
                                   FContentRect.Top + DmmToPixelY(markDmm)));
        }
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextOut((FContentRect.Left + FContentRect.Right) / 2,
                        (FContentRect.Top + FContentRect.Bottom) / 2, label + IntToStr(page + 1));
        if (decorate) DecoratePage(canvas);
        return true;
    }

    // The pages the next layout makes.
    void SetPages(int pages) { pages_ = pages; }
    void SetPrinting(bool printing) { FPrinting = printing; }
    int Dpi() const { return FDpiX; }
    int CanvasWidth() const { return FCanvasWidth; }
    int CanvasHeight() const { return FCanvasHeight; }
    TRect ContentRect() const { return FContentRect; }
    TRect InsideMarginPixels() const { return FInsideMarginPixels; }
    clsCanvasQuilPrinter* CanvasPrinter() const { return FCanvasPrinter.get(); }
    bool NeedsCompute() const { return FNeedsCompute; }
    bool Computing() const { return FComputing; }
    int PrintDpi() const { return FSheet.dpi; }
    const quilbase::clsCInts& PageRecords() const { return FPageRecords; }
    void Press(int x, int y) { MouseDown(mbLeft, TShiftState(), x, y); }
    void Move(int x, int y) { MouseMove(TShiftState(), x, y); }
    void DoubleClick() { DblClick(); }

private:
    int pages_;
};

} // namespace printtest
