// Quildbgrid: TQuilDBGrid, the data grid with its own cell painting:
// alternating colours for data columns and rows, a highlight pair for the
// selected cell, a hook through which the owner picks each cell's colours,
// and cell text drawn by the text engine, aligned by field type. It also
// tells the owner of each scroll, clears a lookup column's key with
// Backspace and refuses the grid's own deletion by Ctrl+Delete.
//
// Invariants:
//   1. With PaintColumns and PaintRows both off every cell is the data
//      grid's own, and OnSelectBackColor is never raised. With either on,
//      data cells are painted here alone (OnDrawColumnCell is not raised).
//   2. A row's stripe follows its record, not its place on the screen: the
//      scroll offset (every scroll distance summed) takes part in the test.
//   3. The selected or focused cell takes ColorHighlight and
//      ColorHighlightText whatever the stripes.
//   4. Scroll takes the scroll mutex without waiting; while it is held (by
//      another thread, or by this thread in a nested scroll) a scroll is
//      dropped whole.
//   5. Painting, scrolling and keys swallow the data set's errors.
//   6. A new grid has every colour 0 (black).
#pragma once

#include "QuilBase/Clsmutex.h"
#include "QuilBase/Scopes.h"
#include "platform/vcl/gui/Dbgrids.h"

#include <memory>

using TSelectBackColorEvent =
    std::function<void(TObject* sender, int ACol, int ARow, TDataSet* dataSet, TColor& ABackColor,
                       TColor& AFontColor)>;

class TQuilDBGrid : public TDBGrid {
public:
    explicit TQuilDBGrid(TComponent* owner);
    ~TQuilDBGrid() override;

    TColor GetColorDefault() const { return colorDefault_; }
    void SetColorDefault(TColor value) { Store(colorDefault_, value); }
    TColor GetColorHighlight() const { return colorHighlight_; }
    void SetColorHighlight(TColor value) { Store(colorHighlight_, value); }
    TColor GetColorHighlightText() const { return colorHighlightText_; }
    void SetColorHighlightText(TColor value) { Store(colorHighlightText_, value); }
    TColor GetColorColumns() const { return colorColumns_; }
    void SetColorColumns(TColor value) { Store(colorColumns_, value); }
    TColor GetColorRows() const { return colorRows_; }
    void SetColorRows(TColor value) { Store(colorRows_, value); }
    TColor GetColorText() const { return colorText_; }
    void SetColorText(TColor value) { Store(colorText_, value); }
    bool GetPaintColumns() const { return paintColumns_; }
    void SetPaintColumns(bool value) { Store(paintColumns_, value); }
    bool GetPaintRows() const { return paintRows_; }
    void SetPaintRows(bool value) { Store(paintRows_, value); }
    TColor GetColorColumnsRows() const { return colorColumnsRows_; }
    void SetColorColumnsRows(TColor value) { Store(colorColumnsRows_, value); }
    // Sum of all scroll distances so far.
    int ScrollOffset() const { return scrollOffset_; }

    TNotifyEvent OnScroll;
    TSelectBackColorEvent OnSelectBackColor;

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    void Scroll(int Distance) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;

private:
    template <class T> void Store(T& member, T value) {
        if (member == value) return;
        member = value;
        quilbase::Quietly([&] { Invalidate(); });
    }

    TColor colorDefault_ = 0;
    TColor colorHighlight_ = 0;
    TColor colorHighlightText_ = 0;
    TColor colorColumns_ = 0;
    TColor colorRows_ = 0;
    TColor colorText_ = 0;
    bool paintColumns_ = false;
    bool paintRows_ = false;
    TColor colorColumnsRows_ = 0;
    std::unique_ptr<quilbase::clsMutex> scrollMutex_;
    int scrollOffset_ = 0;
};
