// Zorvgrid: TZorvGrid, a grid that holds no cell data. It asks virtual
// operations for each cell's text and hands edited texts back through
// virtual operations, so a descendant decides where the cells come from.
// The grid keeps only the geometry (a width per column, one height for all
// rows, the scroll position), the current cell, a bitset of selected rows
// and the in-place editor laid over the current cell. It paints everything
// itself, through TextDraw, into the free area of its scrolling base.
//
// Painting, by cell:
//
//   cell                      background
//   header row                0x00C8C8C8 (the column picked for a move
//                             0x0000FFFF)
//   row header                0x0000FFFF selected, else 0x00C8C8C8
//   data cell                 0x00DCD296 current row, 0x00E6E6E6 odd rows,
//                             0x00FFFFFF even rows (left unfilled: the
//                             grid's Color shows)
//
// Selection bitset: word i holds rows 32 i .. 32 i + 31, row r is bit r mod
// 32 of word r / 32; a word that does not exist reads 0 and is not written.
//
// Invariants:
//   1. Only the rows and columns that fit into GridHeight and GridWidth are
//      asked for their text; RePaint(true) asks none (headers only).
//   2. One painting flag and one first-row flag are shared by every grid of
//      the process: while any grid paints, a paint of any grid is dropped;
//      a nested first-row change of any grid is ignored.
//   3. The current cell lies inside the grid or at (0, 0); a shown editor
//      lies over it, and moving the cell writes a pending edit back first.
//   4. The bitset never shrinks except at Reload, which forgets the
//      selection and the column widths (FirstRow and the headers stay).
//   5. Nearly every operation runs inside an exception guard and answers
//      false, 0 or does nothing when the cell callbacks or the layer throw.
//   6. A text the cell refused (SaveCellText answers false, after its
//      warning) keeps the editor, its text and the focus on the current
//      cell: no move, scroll, appended row or maximize toggle happens, and a
//      key that would leave the cell asks the cell once. Escape then brings
//      back the cell's value; a data cursor moved from elsewhere brings it
//      back too (Zorvedit invariant 5).
//
// The user's commands (keys in the editor, mouse, wheel, the copy and paste
// menu, deleting rows) are in Zorvgridops.cpp.
// Left out: the palette registration of a form designer.
#pragma once

#include "QuilBase/Clscstrings.h"
#include "QuilBase/Clsstring.h"
#include "QuilBase/Clsstrings.h"
#include "components/controls/Zorvscrolling.h"

#include <functional>

class TPopupMenu;

enum TZorvGridOption {
    mgLeftLines,
    mgTopLines,
    mgRightLines,
    mgBottomLines,
    mgEditing,
    mgCanSelectRow,
    mgNoRowHeaders,
    mgNoColumnHeaders,
    mgLineFeedByRow,
    mgNoAutomaticAddRow,
    mgScroll,
    mgRowHeadersStartFromOne,
};
using TZorvGridOptions = TSet<TZorvGridOption>;

// (Sender, previous row, previous column, new row, new column).
using TZorvRowColChangedEvent =
    std::function<void(TObject* Sender, int Value, int Max, int SubValue, int SubMax)>;

// The colours of the painting table above.
inline constexpr TColor kZorvHeaderColor = 0x00C8C8C8;
inline constexpr TColor kZorvSelectedColor = 0x0000FFFF;
inline constexpr TColor kZorvCurrentRowColor = 0x00DCD296;
inline constexpr TColor kZorvOddRowColor = 0x00E6E6E6;
inline constexpr TColor kZorvEvenRowColor = 0x00FFFFFF;

class TZorvGrid : public TZorvScrolling {
public:
    explicit TZorvGrid(TComponent* owner);
    ~TZorvGrid() override;

    // --- Virtual operations, in slot order ----------------------------------
    virtual void RefreshRow(int ARow);
    virtual void RefreshCurrentRow();
    virtual void DrawCell(int ACol, int ARow, int Left, int Top, int Right, int Bottom,
                          TColor Color);
    virtual quilbase::clsString GetColHeader(int ACol) const;
    virtual void DrawColHeaderCell(int ACol, int Left, int Top, int Right, int Bottom,
                                   TColor Color);
    virtual quilbase::clsString GetRowHeader(int ARow) const;
    virtual void DrawRowHeaderCell(int ARow, int Left, int Top, int Right, int Bottom,
                                   TColor Color);
    // TextDraw's frame bits for the cells.
    virtual int GetFrame() const;
    // The cell under a point; a point in the row-header column gives
    // FirstCol - 1.
    virtual bool GetCell(int X, int Y, int& ACol, int& ARow) const;
    virtual int GetRowAt(int Y) const;
    virtual bool ChangeColWidth(const int ACol, const int Delta);
    // Writes the editor's text into the cell; false only when the cell
    // refused the text (invariant 6), true when it took it or had nothing
    // to take.
    virtual bool SaveCellText(int ACol, int ARow, const quilbase::clsString& Text);
    virtual void RowColChanged(int OldCol, int OldRow);
    virtual void ExchangeColumns(int From, int To);
    virtual void MoveColumn(int From, int To);
    virtual void RePaint(bool headersOnly);
    virtual quilbase::clsString GetCellText(int ACol, int ARow);
    virtual void SetCellText(int ACol, int ARow, const quilbase::clsString& Text);
    virtual bool GetCellRect(TRect& Rect, int ACol, int ARow);
    // Appends a row for ARow = RowCount unless mgNoAutomaticAddRow.
    virtual bool SelectCell(int ACol, int ARow, bool Edit);
    // True only when the editor took the focus there, or kept it on the
    // current cell because the cell refused its text (invariant 6).
    virtual bool SetCellFocus(int ACol, int ARow);
    virtual bool SaveText();
    virtual void SetText();
    virtual void ToggleRow(int ARow);
    virtual void SelectRow(int ARow);
    virtual void UnSelectRow(int ARow);
    virtual void SelectAllRows();
    virtual void UnSelectAllRows();
    virtual void ToggleAllRows();
    virtual void SelectDuplicatedRows(const quilbase::clsString& Columns);
    virtual int GetSelectedRows(quilbase::clsCInts& Rows);
    virtual bool RowIsSelected(int ARow) const;
    virtual bool AddRows(int Count);
    virtual int DeleteSelectedRows();
    virtual int DuplicateSelectedRows();
    // How rows are written as text: cells trimmed, mode 0 TAB or 1 ";", a
    // line of field names first.
    struct RowTextOptions {
        bool trim = false;
        int mode = 0;
        bool header = false;
    };
    virtual int CopySelectedRows(quilbase::clsStrings& List, RowTextOptions options);
    virtual int SaveSelectedRows(const quilbase::clsString& FileName, RowTextOptions options);
    // Action 0 deletes, 1 saves to a file, 2 copies into List.
    virtual int ExecuteOnSelectedRows(int Action, const quilbase::clsString& FileName,
                                      quilbase::clsStrings& List, RowTextOptions options);
    virtual int DuplicateRow(const int ARow);
    virtual int DeleteRow(const int ARow);
    virtual int DeleteRows(const quilbase::clsCInts& Rows);
    // The rows of Rows as text, from the descendant that holds them (none
    // here: false).
    virtual bool SaveToList(quilbase::clsStrings& List, const quilbase::clsCInts& Rows,
                            RowTextOptions options);
    virtual bool SaveToTxt(const quilbase::clsString& FileName, const quilbase::clsCInts& Rows,
                           RowTextOptions options) const;

    // --- Overrides of the bases ------------------------------------------------------
    void DataChanged(const clsNotifyMessage* message) override;
    void CursorChanged(const clsNotifyMessage* message) override;
    void CursorWillChange(const clsNotifyMessage* message) override;
    bool Reload(const bool connect) override;
    AnsiString GetSourceText() override;
    bool SetSourceText(AnsiString text) override;
    AnsiString GetEditText() override;
    void SetEditText(AnsiString text) override;
    TRect GetEditorFrame() override;
    // The editor takes the grid's font and shows its text where the cell
    // draws it (InsideMargin from the cell's left and top).
    void EditorResized(const TRect& frame) override;
    bool EditorKeyDown(WORD& Key, TShiftState Shift) override;
    bool EditorKeyPress(char& Key) override;
    void HorizontalScrollBarChanged(TObject* Sender) override;
    void VerticalScrollBarChanged(TObject* Sender) override;
    // The editor takes the focus; the grid itself only without one.
    void SetFocus();

    // The handler of both menu items: Tag 0 copies, Tag 1 pastes.
    virtual void PopupCommand(TObject* Sender);
    // The pasted lines, cut at TAB, into the cells from (ACol, ARow) on;
    // unheld names the characters of the pasted text that Windows-1252
    // cannot hold (they read as '?'). Here one piece a cell through
    // SetCellText, rows appended as needed.
    virtual void PasteLines(const quilbase::clsStrings& lines, int ACol, int ARow,
                            const AnsiString& unheld);

    // --- Current cell and properties ---------------------------------------------------
    bool SetColRow(int ACol, int ARow, bool Edit);
    quilbase::clsString GetCurrentCellText() { return GetCellText(Col, Row); }
    void SetCurrentCellText(const quilbase::clsString& text) { SetCellText(Col, Row, text); }
    void SetCol(int value) { SetColRow(value, Row, false); }
    int GetCol() const { return Col; }
    void SetRow(int value) { SetColRow(Col, value, false); }
    int GetRow() const { return Row; }
    void SetFirstCol(int value);
    int GetFirstCol() const { return FirstCol; }
    void SetFirstRow(int value);
    int GetFirstRow() const { return FirstRow; }
    void SetRowCount(int value);
    int GetRowCount() const { return RowCount; }
    void SetColCount(int value);
    int GetColCount() const { return ColCount; }
    void SetInsideMargin(int value);
    int GetInsideMargin() const { return InsideMargin; }
    void SetFixedColWidth(int value) { FixedColWidth = value; }
    int GetFixedColWidth() const { return FixedColWidth; }
    void SetOptions(TZorvGridOptions value);
    TZorvGridOptions GetOptions() const { return Options; }
    void SetRowHeight(int value) { RowHeight = value; }
    int GetRowHeight() const { return RowHeight; }
    int GetGridHeight() const { return GridHeight; }
    int GetGridWidth() const { return GridWidth; }
    int GetVisibleRows() const { return VisibleRows; }
    int GetLastVisibleRow() const { return LastVisibleRow; }
    int GetLastVisibleColumn() const { return LastVisibleColumn; }
    int GetHeaderHeight() const { return FHeaderHeight; }
    TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
    // The mouse state of the commands.
    int GetMovingCol() const { return FMovingCol; }
    int GetDragCol() const { return FDragCol; }
    int GetDragRow() const { return FDragRow; }

    // The geometry a descendant fills (a reload clears the widths).
    quilbase::clsStrings& ColHeaders() { return FColHeaders; }
    quilbase::clsCInts& ColWidths() { return FColWidths; }
    quilbase::clsCInts& SelectedWords() { return FSelectedWords; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, const TPoint& MousePos) override;

    // The width of a column, 0 when it has none.
    int ColWidth(int ACol) const;
    // The geometry a paint finds (GridWidth, GridHeight, RowHeight,
    // VisibleRows, LastVisibleRow, FixedColWidth, the header height and
    // LastVisibleColumn) from the control's size and font, without painting;
    // moving the current cell and placing the editor measure first.
    void Measure();
    // The grid shows at least one data row and some of a data column.
    bool HasRoom() const;
    bool ShowsRowHeaders() const { return !Options.Contains(mgNoRowHeaders); }
    bool ShowsColumnHeaders() const { return !Options.Contains(mgNoColumnHeaders); }
    // TextDraw of one cell with the grid's fixed parameters.
    void DrawText(const quilbase::clsString& text, int style, int Left, int Top, int Right,
                  int Bottom, TColor background);
    // Replies of the menu's questions: Yes or not.
    static bool Ask(const char* question);
    // The copy and paste menu, made once.
    void MakePopupMenu();
    enum class TRowBitChange { Flip, Set, Clear };
    // A row below RowCount changes its bit (when its word exists) and is
    // redrawn; errors swallowed.
    void ChangeRowBit(int ARow, TRowBitChange change);
    void CopyAllRows();
    void PasteFromClipboard();

    // The members, in their order.
    int FBitMask[32] = {};

public:
    int InsideMargin = 1;
    int FixedColWidth = 0;

protected:
    TZorvGridOptions Options;
    int RowHeight = 0;
    int VisibleRows = 0;
    int LastVisibleRow = -1;
    int GridHeight = 0;
    int GridWidth = 0;

public:
    bool AutoSizeFixedCol = true;

protected:
    int LastVisibleColumn = -1;

public:
    TZorvRowColChangedEvent OnRowColChanged;
    int EditColumn = -1;
    AnsiString TextAskDeleteRow = "Delete row #row#?";

protected:
    int Col = 0;
    int Row = 0;
    int FirstCol = 0;
    int FirstRow = 0;
    int FHeaderHeight = 0;
    int ColCount = 0;
    int RowCount = 0;
    int FMovingCol = -1;
    int FDragCol = -1;
    int FDragRow = -1;
    int FDragFirstRow = -1;
    int FDragX = -1;
    int FDragY = -1;
    quilbase::clsStrings FColHeaders;
    quilbase::clsCInts FColWidths;
    quilbase::clsCInts FSelectedWords;
    TPopupMenu* FPopupMenu = nullptr;
};
