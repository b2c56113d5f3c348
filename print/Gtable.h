// Gtable: the table a printable grid keeps, as small elements: columns,
// rows that own their cells, and cells (table cells, the header row's cells,
// the footer, the memo, free cells). Every element belongs to one grid,
// keeps its sizes in dmm, names its print style by index in the grid's style
// table, may carry a picture, measures itself on a canvas and draws itself
// at a pixel position.
//
// Invariants:
//   1. GTableUnset (the smallest int) marks an unset position, size, index
//      or page; HeaderRowIndex is another negative value, kept for the cells
//      of the header row.
//   2. A cell with a negative ColumnIndex uses its own width; the others use
//      their column's. A cell's height is its row's, its own without a row.
//   3. A style is looked up by index at each use: a style removed from the
//      table yields none, and every style value falls back to its default.
//   4. Pictures are not owned (they come from the grid's background cache).
//      An element whose named picture the engine could not give (not there,
//      of a kind it does not read, not decoded) keeps why (PictureFailure):
//      drawn for paper or PDF it raises that, so the print stops at its
//      page; on the screen it draws without the picture.
//   5. Setting a width, a height, a text or creating cells marks the grid
//      dirty; nothing else does.
//   6. Drawing and measuring put the canvas's pen, brush and font back. A
//      style the canvas cannot take raises on paper and PDF; on the screen
//      the element draws with the tools the canvas has.
//   7. A cell's text keeps the cell padding from every side of its rectangle
//      (so a right-aligned number stands off the right line) and never
//      leaves it: a text too big shrinks a point at a time down to 6 points,
//      then is cut with an ellipsis (FitText). A span drawn on a horizontal
//      page ends with that page's last column.
//
// The virtual operations keep the slot order of the element (1-20), then
// the cell's 21-24 and the row's 21-22.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clspcollection.h"
#include "QuilBase/Clsstring.h"
#include "platform/vcl/core/Types.h"
#include "print/Picturepos.h"

#include <climits>

class TBrush;
class TCanvas;
class TFont;
class TGraphic;
class TPen;
class TQuilGrid;
class TQuilStyle;
class GTableCell;
class GTableRow;
class GTableColumn;

inline constexpr int GTableUnset = INT_MIN;
inline constexpr int HeaderRowIndex = INT_MIN + 1;


class GTableElement {
public:
    explicit GTableElement(TQuilGrid* grid) : Printer(grid) {}
    virtual ~GTableElement() = default;
    GTableElement(const GTableElement&) = delete;
    GTableElement& operator=(const GTableElement&) = delete;

    // --- Slots 1-20 ---------------------------------------------------------------
    virtual int SetWidthDmm(int value);
    virtual int SetWidthPixels(int value);
    virtual int GetWidthPixels();
    virtual int GetWidthDmm();
    virtual void SetPicture(TGraphic* picture, int column, int mode, int marginDmm, int widthDmm);
    virtual int SetHeightPixels(int value, bool fixed);
    virtual int SetHeightDmm(int value, bool fixed);
    virtual int GetHeightPixels();
    virtual int GetHeightDmm();
    virtual GTableCell* GetAt(int x, int y, int page) = 0;
    virtual void SetStyle(int index);
    // Frame and ExtraFrame of the own style (shared by its other users).
    virtual void SetFrame(int frame);
    virtual void SetExtraFrame(int extraFrame);
    virtual int GetFrame();
    virtual int GetExtraFrame();
    virtual TFont* GetFont();
    virtual TPen* GetPen();
    virtual TBrush* GetBrush();
    // DrawAt at the element's own dmm position.
    virtual void Draw(TCanvas* canvas, int page);
    virtual void DrawAt(TCanvas* canvas, int x, int y, int page) = 0;

    // The own style (never the row's or the column's); null without.
    TQuilStyle* GetOwnStyleP() const;
    // The own style's name, empty without.
    quilbase::clsString GetStyleName() const;

    TQuilGrid* Printer;
    int StyleIndex = -1;
    bool HeightFixed = false;
    TGraphic* Picture = nullptr;
    // Why the picture named for the element gave none; empty when none failed.
    quilbase::clsString PictureFailure;
    int PictureColumn = 0;
    int PictureMode = ppStretch;
    int PictureMarginDmm = 0;
    int PictureWidthDmm = 0;
    int XDmm = GTableUnset;
    int YDmm = GTableUnset;
    int WidthDmm = GTableUnset;
    int HeightDmm = GTableUnset;
    int OffsetX = 0;
    int OffsetY = 0;
    int Page = GTableUnset;
    bool Checked = false;
    bool Grayed = false;

protected:
    void MarkDirty() const;
};

class GTableColumn : public GTableElement {
public:
    using GTableElement::GTableElement;
    GTableCell* GetAt(int x, int y, int page) override;
    // A column is never drawn: raises "GTableColumn::DrawAt()".
    void DrawAt(TCanvas* canvas, int x, int y, int page) override;

    int Index = GTableUnset;
    int X = 0;
    int HorizontalPage = GTableUnset;
};

class GTableCell : public GTableElement {
public:
    using GTableElement::GTableElement;

    int GetWidthPixels() override;
    int GetWidthDmm() override;
    int GetHeightPixels() override;
    int GetHeightDmm() override;
    GTableCell* GetAt(int x, int y, int page) override;
    int GetFrame() override;
    TFont* GetFont() override;
    TPen* GetPen() override;
    TBrush* GetBrush() override;
    void DrawAt(TCanvas* canvas, int x, int y, int page) override;

    // --- Slots 21-24 --------------------------------------------------------------
    virtual void SetText(const quilbase::clsString& text);
    virtual quilbase::clsString GetText();
    virtual int GetSpanWidth();
    virtual int GetSpanWidthDmm();

    // The cell's own style, else its row's, else its column's; null without.
    TQuilStyle* GetStyleP();
    GTableRow* GetRow();
    GTableColumn* GetColumn();
    void SetSpan(int span) { Span = span; }
    int GetSpan() const { return Span; }
    // The resolved style's font, pen and brush onto canvas; what fails is
    // ignored on the screen and raised on paper and PDF (invariant 6).
    void ApplyStyle(TCanvas* canvas);
    // Pixels; 0 without a canvas.
    int ComputeHeight(TCanvas* canvas);
    // The text on one line plus the paddings; 0 without a canvas.
    int GetNaturalWidth(TCanvas* canvas);
    // Why a cell of a bar code style draws no bars on canvas (its text
    // holds what Code 39 has not, or it has no room for them), as DrawAt
    // would draw it; empty when it draws them, or for another style.
    quilbase::clsString BarCodeFault(TCanvas* canvas);
    // How a cell of a bar code style writes a text with small letters (as
    // capitals, which Code 39 has alone); empty for one it writes as it
    // stands, one it cannot write (BarCodeFault), or another style.
    quilbase::clsString BarCodeCapitals();

    quilbase::clsString Text;
    // The text as written before the grid broke it into lines
    // (TQuilGrid::BreakLines), which a copy takes; empty for a text never
    // broken. A text written since holds other letters, and the copy takes
    // that one (UnbrokenText).
    quilbase::clsString Unbroken;
    // Unbroken while it holds Text's letters, else Text.
    const quilbase::clsString& UnbrokenText() const;
    int RowIndex = GTableUnset;
    int ColumnIndex = GTableUnset;
    int Span = 0;
    TRect Rect;
    int FreeCellPage = 0;
    int RecordNumber = 0;
    int SourceId = 0;

private:
    struct Metrics {
        int padX = 0, padY = 0, bX = 0, bY = 0;
    };
    Metrics MetricsFor(TQuilStyle* style) const;
    // The last column the cell covers (a table cell's).
    int SpanEnd() const;
    // GetSpanWidth up to the last covered column on the cell's horizontal
    // page: the part of a span that the layout put on a later page is not
    // drawn on this one.
    int SpanWidthOnPage();
    // Picture width in pixels (its own when none is set) and scaled height.
    int PictureWidthPixels(TCanvas* canvas) const;
    int PictureScaledHeight(TCanvas* canvas) const;
};

class GTableRow : public GTableElement {
public:
    using GTableElement::GTableElement;
    ~GTableRow() override;

    int SetWidthPixels(int value) override;
    int SetHeightPixels(int value, bool fixed) override;
    GTableCell* GetAt(int x, int y, int page) override;
    void DrawAt(TCanvas* canvas, int x, int y, int page) override;

    // --- Slots 21-22 --------------------------------------------------------------
    // Tab-separated pieces into cells 0, 1 ... (created as header cells);
    // cells past the last piece go (the grid forgets them), and the row's
    // picture goes to its column's cell only.
    virtual void SetText(const quilbase::clsString& text);
    virtual quilbase::clsString GetText();

    // The cell at index, created up to it; null for a negative index.
    GTableCell* Cell(int index);
    int CellCount() const { return Cells.Count(); }
    int ComputeHeight(TCanvas* canvas);
    void MaxNaturalWidths(TCanvas* canvas, quilbase::clsCInts& widths);
    // "30%,?,200": percent of the row's width, the rest, plain dmm.
    void SetCellWidths(const quilbase::clsString& spec);
    bool MoveCell(int from, int to);
    void SetCellStyles(const quilbase::clsString& baseName);

    quilbase::clsPCollection<GTableCell> Cells{1};
    int Index = GTableUnset;
    int Top = 0;
    int SpaceBeforeDmm = 0;
    int VerticalPage = GTableUnset;
    bool PageBreak = false;

private:
    bool IsHeader() const;
};
