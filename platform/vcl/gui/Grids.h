// Grids: TCustomGrid, the layer's own custom-painted grid on a Qt scroll
// area, and its in-place editors TInplaceEdit (a line edit) and
// TInplaceEditList (the same with a drop-down button and a pick list).
//
// Invariants:
//   1. The grid stores no texts: the editor is filled from GetEditText and
//      hands its text to SetEditText at every change the user makes and once
//      when it closes; Escape hands back the text the editor opened with and
//      closes it without a further hand-over.
//   2. Every move of the current cell - keys, a click, a notch of the wheel
//      (one row, as the VCL grid turns it), Row, Col or Selection set in
//      code - asks SelectCell first; a refusal leaves the cell, the selection
//      and the editor as they were. Only the structure moves it without
//      asking: a smaller ColCount or RowCount that cuts it off, and a new
//      FixedCols or FixedRows (the cursor starts again at the first scrolling
//      cell).
//   3. Fixed rows and columns stay put; TopRow and LeftCol name the first
//      scrolling row and column shown. The scroll bars count rows and
//      columns (value = TopRow - FixedRows), never pixels.
//   4. Paint draws the visible cells that meet the damaged area only: each
//      gets the default background (with DefaultDrawing), then DrawCell, then
//      the fixed cells' raised edge and the focus frame. The grid lines are
//      one pixel to the right of and below each cell, outside CellRect.
//   5. Every change of a column width or a row height, in code or by the
//      user's drag, calls ColWidthsChanged or RowHeightsChanged once; a value
//      set equal to the present one is no change.
//   6. Keys reach the grid's KeyDown and KeyPress (the subclass's first, then
//      the base's navigation); while the editor is open it passes the moving
//      keys (Up, Down, page keys, Escape, Tab, Ctrl+Delete, Ctrl+Home/End)
//      and the keys the grid keeps from the window's short cuts (KeepsKey)
//      to the grid's KeyDown and every character to the grid's KeyPress, so
//      Enter reaches the grid as #13.
//   9. Tab and Shift+Tab move cell by cell along the rows with goTabs, and
//      also without it while the editor is open (from its pick list too,
//      which then takes its item), the editor then open in the next cell: a
//      value being typed never sends the focus out of the grid. With the
//      editor closed and no goTabs, Tab leaves.
//   7. A moved column or row carries its width or height along; ColumnMoved
//      and RowMoved run after the move (the texts are the subclass's to
//      move).
//   8. The pick list asks OnGetPickListItems at every drop-down and shows at
//      most DropDownRows rows (fewer items: as many rows as items).
//  10. A click that would take the focus from another control which keeps
//      it (its text refused as it was left) moves nothing: no cell, no
//      editor, no drag.
#pragma once

#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Stdctrls.h"

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;
class QToolButton;
class TCustomGrid;

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
using TGridOptions = TSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateItem>;

struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend constexpr bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// Columns Left..Right and rows Top..Bottom, both ends included.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend constexpr bool operator==(const TGridRect&, const TGridRect&) = default;
};

enum TEditStyle { esSimple, esEllipsis, esPickList };

using TOnGetPickListItems = std::function<void(int col, int row, TStrings* items)>;

class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
};

// The grid's line edit over the current cell.
class TInplaceEdit : public TCustomEdit {
public:
    explicit TInplaceEdit(TComponent* owner);
    ~TInplaceEdit() override;

    TCustomGrid* Grid() const { return grid_; }
    // The cell the editor is open on.
    int EditCol() const { return col_; }
    int EditRow() const { return row_; }

    // The keys its grid keeps (invariant 6).
    bool KeepsKey(WORD key, TShiftState shift) override;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void Change() override;
    void WndProc(TMessage& message) override;
    // Fills the editor from the grid for its current cell (no hand-over).
    virtual void UpdateContents();
    // The editor has been placed at r (client coordinates of the grid).
    virtual void BoundsChanged() {}
    // The text is being given back or the editor closes: drop-downs close.
    virtual void Closing() {}
    // Puts text into the editor without handing it to the grid.
    void PutQuietly(const AnsiString& text);

private:
    friend class TCustomGrid;
    TCustomGrid* grid_ = nullptr;
    int col_ = -1, row_ = -1;
    AnsiString opening_;
    bool quiet_ = false;
};

// The editor with a drop-down button: esPickList drops a list of the texts
// OnGetPickListItems gives, esEllipsis calls OnEditButtonClick.
class TInplaceEditList : public TInplaceEdit {
public:
    explicit TInplaceEditList(TComponent* owner);
    ~TInplaceEditList() override;

    TEditStyle EditStyle() const { return editStyle_; }
    int DropDownRows() const { return dropDownRows_; }
    // Below 1 shows the default of 7 rows.
    void SetDropDownRows(int value) { dropDownRows_ = value; }
    TCustomListBox* PickList() const { return pickList_.get(); }
    bool ListVisible() const;
    // Fills the list through OnGetPickListItems and shows it under the editor.
    void DropDown();
    // Hides the list; with accept the chosen item becomes the editor's text.
    void CloseUp(bool accept);
    // The button's width in pixels (0 for esSimple).
    int ButtonWidth() const;

    TOnGetPickListItems OnGetPickListItems;
    TNotifyEvent OnEditButtonClick;

protected:
    void KeyDown(WORD& key, TShiftState shift) override;
    void UpdateContents() override;
    void BoundsChanged() override;
    void Closing() override;
    virtual void EditButtonClick();

private:
    void SetEditStyle(TEditStyle style);
    void ButtonPressed();
    TEditStyle editStyle_ = esSimple;
    int dropDownRows_ = 7;
    std::unique_ptr<TCustomListBox> pickList_;
    QToolButton* button_ = nullptr; // child of the edit's widget
};

class TCustomGrid : public TCustomControl {
public:
    explicit TCustomGrid(TComponent* owner);
    ~TCustomGrid() override;

    int ColCount() const { return static_cast<int>(colWidths_.size()); }
    void SetColCount(int value);
    int RowCount() const { return static_cast<int>(rowHeights_.size()); }
    void SetRowCount(int value);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int value);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int value);
    int Col() const { return current_.X; }
    void SetCol(int value);
    int Row() const { return current_.Y; }
    void SetRow(int value);
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int DefaultColWidth() const { return defaultColWidth_; }
    // Sets every column to the new width.
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    // Sets every row to the new height.
    void SetDefaultRowHeight(int value);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool value);
    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions value);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor value);
    TGridRect Selection() const;
    // The bottom-right corner becomes the current cell (SelectCell asked when
    // it moves), the top-left the anchor.
    void SetSelection(const TGridRect& value);
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    int TopRow() const { return topLeft_.Y; }
    void SetTopRow(int value);
    int LeftCol() const { return topLeft_.X; }
    void SetLeftCol(int value);
    // Scrolling rows and columns wholly in view.
    int VisibleRowCount() const;
    int VisibleColCount() const;
    TInplaceEdit* InplaceEditor() const { return editor_; }

    // The cell's rectangle within the client area, grid lines excluded; empty
    // when the cell is not in view.
    TRect CellRect(int col, int row) const;
    // The cell under (x, y) of the client area; -1, -1 outside every cell.
    void MouseToCell(int x, int y, int& col, int& row) const;
    TGridCoord MouseCoord(int x, int y) const;

    void InvalidateCell(int col, int row);
    void InvalidateRow(int row);
    void InvalidateCol(int col);
    void InvalidateGrid() { Invalidate(); }

    // Opens the editor on the current cell (with goEditing, on a scrolling
    // cell); closes it with the final hand-over.
    void ShowEditor();
    void HideEditor();
    // An open editor whose text is still the one it opened with reads its
    // cell again (that text becomes the one Escape gives back); an edited
    // one keeps the person's text.
    void InvalidateEditor();

    // Layer use: a key typed on a cell that is not being edited opens its
    // editor emptied, to take what was typed; false when no editor opened.
    bool OpenEditorForTyping();
    // Layer use: the viewport changed size; a scroll bar moved.
    void ViewportResized();
    void BarMoved(bool vertical, int value);

protected:
    friend class TInplaceEdit;
    friend class TInplaceEditList;

    virtual bool SelectCell(int col, int row);
    virtual void DrawCell(int col, int row, const TRect& rect, TGridDrawState state);
    virtual AnsiString GetEditText(int col, int row);
    virtual void SetEditText(int col, int row, const AnsiString& value);
    virtual TEditStyle GetEditStyle(int col, int row);
    // The editor the grid opens; it is made once, on the first opening.
    virtual TInplaceEdit* CreateEditor();
    // May the editor open on the current cell?
    virtual bool CanEditShow();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void ColumnMoved(int fromIndex, int toIndex);
    virtual void RowMoved(int fromIndex, int toIndex);
    // Moves column (row) from to index to, the widths along, then
    // ColumnMoved (RowMoved).
    void MoveColumn(int fromIndex, int toIndex);
    void MoveRow(int fromIndex, int toIndex);

    void Paint() override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(TShiftState shift, const TPoint& mousePos) override;
    bool DoMouseWheelUp(TShiftState shift, const TPoint& mousePos) override;
    void WndProc(TMessage& message) override;
    void Resize() override;
    void FontChanged() override;

private:
    enum class TGridState { Normal, Selecting, ColSizing, RowSizing, ColMoving, RowMoving };

    // Moves the current cell (SelectCell asked); moveAnchor: the selection
    // becomes that cell alone, else it stretches from the anchor.
    bool FocusCell(int col, int row, bool moveAnchor);
    // Scrolls so that the cell at is wholly in view (as far as it fits).
    void ClampInView(TGridCoord at);
    void UpdateScrollBars();
    int MaxTopRow() const;
    int MaxLeftCol() const;
    // Pixel line widths after scrolling and fixed cells.
    int LineX(bool fixed) const;
    int LineY(bool fixed) const;
    // Left edge of a shown column (or top of a shown row); -1 when hidden.
    int ColumnX(int col) const;
    int RowY(int row) const;
    // The cell's rectangle whether or not it fits the client area; empty when
    // its column or row is scrolled away.
    TRect CellBox(int col, int row) const;
    int FixedWidth() const;
    int FixedHeight() const;
    void DrawOneCell(TCanvas* canvas, int col, int row, const TRect& rect);
    bool IsSelected(int col, int row) const;
    void PlaceEditor();
    void EditorKeyDown(WORD& key, TShiftState shift);
    void EditorKeyPress(char& key);
    void EditorChanged(const AnsiString& text);
    void CancelEdit();
    void HideEditorWith(bool handOver);
    // A border of a column (row) within 4 pixels of x (y) in the fixed row
    // (column): its index, or -1.
    int SizingColAt(int x, int y) const;
    int SizingRowAt(int x, int y) const;
    void MoveBy(int dCol, int dRow, TShiftState shift);

    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    int fixedCols_ = 1, fixedRows_ = 1;
    int defaultColWidth_ = 64, defaultRowHeight_ = 24;
    TGridCoord current_{1, 1};
    TGridCoord anchor_{1, 1};
    TGridCoord topLeft_{1, 1};
    bool defaultDrawing_ = true;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TColor fixedColor_ = clBtnFace;
    TScrollStyle scrollBars_ = ssBoth;
    bool editorMode_ = false;
    TInplaceEdit* editor_ = nullptr; // owned by the grid as a child control
    bool updatingBars_ = false;
    TGridState state_ = TGridState::Normal;
    int dragIndex_ = -1; // the column or row sized or moved
    int dragOrigin_ = 0; // its width or height, or the mouse position, at the press
    int dragStart_ = 0;  // the mouse x or y at the press
};

// A grid that keeps a text per cell: Cells(col, row). Texts outside the
// present columns and rows are kept and show again when the grid grows; the
// editor reads and writes them.
class TStringGrid : public TCustomGrid {
public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;

    // Empty for a cell that holds no text or a negative index.
    AnsiString Cells(int col, int row) const;
    // Negative indexes are ignored.
    void SetCells(int col, int row, const AnsiString& value);

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    AnsiString GetEditText(int col, int row) override;
    void SetEditText(int col, int row, const AnsiString& value) override;

private:
    std::vector<std::vector<AnsiString>> texts_; // by row, then column
};
