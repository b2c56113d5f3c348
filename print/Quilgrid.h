// Quilgrid: TQuilGrid, the page engine that prints a table: rows of cells
// under columns whose widths are in dmm, a header line, a memo block and a
// footer line on every page, title rows and title columns repeated on every
// page, and free cells placed anywhere on a given page. Its layout cuts the
// table into vertical pages (by row heights) and horizontal pages (by
// column widths); its page drawing draws one of them and puts page numbers
// into the header and the footer. Before the layout a print may widen the
// columns to what their cells hold and break the lines that do not fit. On
// screen it is a preview that answers clicks on cells.
//
// Invariants:
//   1. Column i has Index i and row i has Index i; reading a row or a column
//      past the end creates it; a negative index answers null (the header
//      row answers HeaderRowIndex).
//   2. The layout runs once per preview or print; drawing a page reuses the
//      rows' Top and VerticalPage and the columns' X and HorizontalPage, and
//      measures only the header, memo and footer again.
//   3. One drawing guard for every grid of the process: a page drawing
//      started from inside another answers false. It is released on every
//      way out.
//   4. Page p is horizontal page p mod HorizontalPages() of vertical page
//      p / HorizontalPages(); its label is the vertical page number followed
//      by a letter ("1a", "1b" ...).
//   5. Free cells of page k sit in list k + 1; list 0 holds those of page -1,
//      which are never drawn or hit.
//   6. Drawing, Export, CopyToClipBoard, ShowGrid and the mouse handlers let
//      no exception out.
//   7. The grid owns its rows, columns, free cells, header, footer and memo.
//   8. A centring page style centres each horizontal page with the title
//      columns it repeats.
//   9. The layout breaks the vertical pages by heights in dmm measured at one
//      resolution whatever the canvas, so the preview has the pages and the
//      page count of the print, on any printer and in the PDF.
#pragma once

#include "print/Gtable.h"
#include "print/Quilprinter.h"

#include <functional>
#include <limits>
#include <vector>

class TStringGrid;

enum lgrdAutoAlign { gaNone, gaLeft, gaRight, gaTop, gaBottom, gaBeside, gaAppend };
enum lgrdAutoDim { adNone, adWidth, adHeight, adBoth };

using TQuilCellEvent = std::function<void(TObject* sender, GTableCell* cell)>;

class TQuilGrid : public TQuilPrinter {
public:
    explicit TQuilGrid(TComponent* owner);
    ~TQuilGrid() override;

    // --- Overrides of the engine ----------------------------------------------------
    int GetContentWidthDmm() override { return GetGridWidthDmm(); }
    bool DrawCustomPage(TCanvas* canvas, int page) override;
    void Compute(TCanvas* canvas) override;
    // Asks for the clicked cell's new text; false without a clicked cell.
    bool ChangeClickedCell() override;

    // --- New virtual operations, in slot order ----------------------------------------
    // '|' in text separates the header cells; widths as GTableRow::SetCellWidths.
    virtual void SetHeader(const quilbase::clsString& text, int style,
                           const quilbase::clsString& widths, int pictureColumn,
                           AnsiString pictureFile, enPicturePos mode, int pictureWidthDmm,
                           int pictureMarginDmm);
    virtual void SetFooter(const quilbase::clsString& text, int style, AnsiString pictureFile,
                           enPicturePos mode, int pictureWidthDmm, int pictureMarginDmm);
    virtual void SetMemo(const quilbase::clsString& text, int style);

    // --- Published properties ---------------------------------------------------------
    int SelRowIndex() const { return selRowIndex_; }
    void SetSelRowIndex(int value) { selRowIndex_ = value; }
    int SelColIndex() const { return selColIndex_; }
    void SetSelColIndex(int value) { selColIndex_ = value; }
    int GetSelRowIndex() const { return selRowIndex_; }
    int GetSelColIndex() const { return selColIndex_; }
    int TitleRows() const { return titleRows_; }
    void SetTitleRows(int value);
    int GetTitleRows() const { return titleRows_; }
    int TitleColumns() const { return titleColumns_; }
    void SetTitleColumns(int value);
    int GetTitleColumns() const { return titleColumns_; }
    int FixedColumns() const { return fixedColumns_; }
    void SetFixedColumns(int value) { fixedColumns_ = value; }
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value) { fixedRows_ = value; }
    int GridTopDmm() const { return gridTopDmm_; }
    void SetGridTopDmm(int value) { gridTopDmm_ = value; }
    bool GridTopFirstPage() const { return gridTopFirstPage_; }
    void SetGridTopFirstPage(bool value) { gridTopFirstPage_ = value; }
    bool GrayMode() const { return grayMode_; }
    void SetGrayMode(bool value) { grayMode_ = value; }
    int HideZeroFrom() const { return hideZeroFrom_; }
    void SetHideZeroFrom(int value) { hideZeroFrom_ = value; }
    int HideZeroTo() const { return hideZeroTo_; }
    void SetHideZeroTo(int value) { hideZeroTo_ = value; }
    lgrdAutoAlign AutoAlignMode() const { return autoAlignMode_; }
    lgrdAutoAlign GetAutoAlignMode() const { return autoAlignMode_; }
    void SetAutoAlignMode(lgrdAutoAlign value) { autoAlignMode_ = value; }
    lgrdAutoDim AutoDimMode() const { return autoDimMode_; }
    lgrdAutoDim GetAutoDimMode() const { return autoDimMode_; }
    void SetAutoDimMode(lgrdAutoDim value) { autoDimMode_ = value; }

    TQuilCellEvent OnClickCell;
    TQuilCellEvent OnDblClickCell;
    TQuilCellEvent OnMouseMoveOnCell;
    TQuilCellEvent OnCellMoved;

    // --- Structure --------------------------------------------------------------------
    GTableColumn* Column(int i);
    GTableRow* Row(int i);
    int GetColumns() const { return FColumns.Count(); }
    int GetRows() const { return FRows.Count(); }
    int GetColumnWidthDmm(int i);
    int GetColumnWidth(int i);
    int GetGridWidthDmm() const;
    void SetColumnWidthDmm(int column, int width);
    void SetColumnsWidthDmm(int count, int width);
    // With widths, column i takes widths[i]; without, the content width is
    // shared by count columns (every column when count < 1).
    void SetColumnsWidthDmm(int count, const int* widths);
    void SetColumnStyle(int column, int style);
    void SetColumnsStyle(int count, int style);
    GTableCell* SetCellText(int row, int column, const quilbase::clsString& text);
    GTableCell* SetCell(int row, int column, const quilbase::clsString& text, int style);
    // Piece i of text (split at separator) into cell i of the row; answers
    // the number of pieces.
    int SetRowText(int row, const quilbase::clsString& text, const char separator);
    int AddRow(const quilbase::clsString& text, char separator);
    void DestroyRows();
    void RemoveRow(int i);
    void RemoveLastRow() { RemoveRow(GetRows() - 1); }
    void RemoveFromRow(GTableRow* row);
    bool MoveColumn(int from, int to);

    // --- Building row by row -------------------------------------------------------------
    GTableCell* SelectFirstCell();
    GTableCell* AddCell(const quilbase::clsString& text, int style, int widthDmm);
    // count -1: up to the last column.
    GTableCell* AddCells(int count, int style, const quilbase::clsString& text, int widthDmm);
    GTableCell* AddEmptyCell(int style) { return AddCell(quilbase::clsString(), style, -1); }
    // How the next row starts: at the first column again, on a page of its
    // own, after that much space (tenths of a millimetre).
    struct NextRowOptions {
        bool resetColumn = false;
        bool pageBreak = false;
        int spaceBeforeDmm = 0;
    };
    GTableRow* SelectNextRow(NextRowOptions options);
    GTableRow* SelectNextPage() { return SelectNextRow({.resetColumn = true, .pageBreak = true}); }
    GTableCell* SelectCell(int column);
    GTableCell* SelectNextCell();

    // --- Header, footer, memo, free cells --------------------------------------------
    GTableRow* Header() { return &FHeader; }
    GTableCell* Footer() { return &FFooter; }
    GTableCell* Memo() { return &FMemo; }
    // Null for page < -1; page -1 keeps the cell out of every page.
    GTableCell* AddFreeCell(const quilbase::clsString& text, int page, int freeCellPage,
                            TRect rectDmm, int style, int sourceId, int recordNumber,
                            const quilbase::clsString& pictureFile);
    int GetFreeCellPage();
    // Why a picture the print names (the header's, the footer's, a free
    // cell's) is missing from it: the first such reason; empty when every
    // one decoded.
    quilbase::clsString PictureFailure() const;
    // What the print leaves out of its pages, by kind: the cells of a bar
    // code style that draw no bars, the table's then the free ones (their
    // text holds what Code 39 has not, or they have no room for them,
    // measured on the grid's canvas), and the free cells the sheet's edge
    // cuts (placed past it, beside the margins' corner). Each kind found
    // says why of its first cell and counts the others; none when every
    // cell is whole.
    struct TLeftOut {
        enum Kind { kBarCode, kCut } kind;
        quilbase::clsString why;
        int others = 0;
    };
    std::vector<TLeftOut> LeftOut();
    // How the first cell (the table's, then the free ones) of a bar code
    // style that writes small letters as capitals writes its text; empty
    // when none does.
    quilbase::clsString BarCodeCapitals();
    // A cell about to go: the grid's clicked and found cells forget it.
    void ForgetCell(const GTableCell* cell);
    // The free cells of page - 1 (list index page).
    int FreeCellLists() const { return FFreeCells.Count(); }
    quilbase::clsPCollection<GTableCell>* FreeCells(int list) const { return FFreeCells.Get(list); }

    // --- Layout --------------------------------------------------------------------------
    // Header, footer, memo and rows area heights; answers the footer's.
    int CalcolaHeights(TCanvas* canvas);
    void SetMaxColumnsWidth(TCanvas* canvas);
    // Widens the columns firstColumn..lastColumn so that the cells of rows
    // firstRow..lastRow fit them without a word cut: each line whole, or
    // with words set each word whole (the line may break at its blanks).
    // Measured at the styles' own point sizes, whatever canvas the grid is
    // later drawn on, with the cell's paddings and frame margins. A cell
    // spanning columns widens the last of them; a column of width 0 stays
    // hidden; no column is narrowed, and none is widened so far that the
    // columns of a cell pass limitDmm together.
    void WidenColumns(int firstRow, int lastRow, int firstColumn, int lastColumn, bool words,
                      int limitDmm = std::numeric_limits<int>::max());
    // Breaks the lines of the cells of rows firstRow..lastRow, columns
    // firstColumn..lastColumn, that would not fit the cell's width (as
    // WidenColumns measures it) where the text drawing breaks them: at the
    // last blank that fits, and a word longer than the cell inside the word.
    // The breaks stand in the text, so every canvas draws the lines the
    // layout measured. Answers the number of cells changed.
    int BreakLines(int firstRow, int lastRow, int firstColumn, int lastColumn);
    // The width a horizontal page gives the columns, dmm: the page as it
    // lies, at its zoom, less the side margins.
    int PageRoomDmm() const;
    void SetDirty(int value) { FDirty = value; }
    int Dirty() const { return FDirty; }

    // --- Search, selection, output ---------------------------------------------------
    int CheckCells(const quilbase::clsString& text);
    int UnCheckCells();
    // direction 1 or -1.
    GTableCell* SelectChecked(int direction);
    GTableCell* SelectCheckedNext() { return SelectChecked(1); }
    GTableCell* SelectCheckedPrevious() { return SelectChecked(-1); }
    GTableCell* SelectCheckedFirst();
    GTableCell* SelectCheckedLast();
    GTableCell* GetCellAt(int x, int y);
    GTableCell* SelectedCell() const { return FSelectedCell; }
    // Rows as lines of tab-ended cells; with the configuration, its XML and
    // each cell's style name first.
    quilbase::clsString Export(bool withConfiguration, const quilbase::clsString& moduleName);
    // The text shown for a spreadsheet: the rows as lines of TAB-ended
    // cells, then the free cells, a line per band of each page (a slip's).
    // False, and the clipboard left as it was, when the print holds no text.
    bool CopyToClipBoard();
    void ShowGrid(TStringGrid* grid);
    int GetNotZeroCount(quilbase::clsCInts& counts);
    bool HideZeroColumns(int from, int to);
    // The placement rectangle of the auto modes, dmm.
    void SetAutoRect(const TRect& rectDmm) { FAutoRect = rectDmm; }
    TRect AutoRect() const { return FAutoRect; }

    // The room a cell keeps between its lines and its text, dmm: at the left
    // and the right, and at the top and the bottom.
    int CellPaddingXDmm = 1;
    int CellPaddingYDmm = 1;

protected:
    void Click() override;
    void DblClick() override;
    void MouseMove(TShiftState shift, int x, int y) override;

    quilbase::clsPCollection<GTableColumn> FColumns{1};
    quilbase::clsPCollection<GTableRow> FRows{1};
    quilbase::clsPCollection<quilbase::clsPCollection<GTableCell>> FFreeCells{1};
    quilbase::clsString FHeaderWidths;
    GTableRow FHeader{this};
    GTableCell FFooter{this};
    GTableCell FMemo{this};
    int FHeaderHeight = 0;
    int FFooterHeight = 0;
    int FMemoHeight = 0;
    int FGridTop = 0;
    int FRowsAreaHeight = 0;
    int FGridWidth = 0;
    GTableCell* FSelectedCell = nullptr;
    GTableCell* FCheckedCursor = nullptr;
    TRect FAutoRect;
    int FDirty = 1;

private:
    // Calls visit(cell, free) on every cell the print draws: the table's,
    // then the free ones, page by page.
    template <class Visit>
    void EachDrawnCell(Visit visit);

    bool DrawPageContent(TCanvas* canvas, int page);
    void DrawAutoGuides();
    void PageTexts(quilbase::clsString& text, int page) const;
    void ApplyAutoModes(GTableCell* cell);
    void ShowCurrentPage();

    int selRowIndex_ = 0;
    int selColIndex_ = 0;
    int titleRows_ = 0;
    int titleColumns_ = 0;
    int fixedColumns_ = 0;
    int fixedRows_ = 0;
    int gridTopDmm_ = 10;
    bool gridTopFirstPage_ = false;
    bool grayMode_ = false;
    int hideZeroFrom_ = -1;
    int hideZeroTo_ = -1;
    // The centring shift of each horizontal page, pixels: title columns sit
    // at page 0's and move by the difference on the others.
    std::vector<int> pageShifts_;
    lgrdAutoAlign autoAlignMode_ = gaNone;
    lgrdAutoDim autoDimMode_ = adNone;
};

// A cell's text as a sentence names it: its first line in guillemets, cut
// at 40 characters ("\xABTotale da pagare\xBB"); empty for a text of blanks.
quilbase::clsString CellTextName(const quilbase::clsString& text);

namespace Quilgrid {
// The unit's palette registration: there is no palette here.
void Register();
} // namespace Quilgrid
